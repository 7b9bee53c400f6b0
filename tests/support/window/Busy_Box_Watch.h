#pragma once
// While it lives, records every "Please wait" box shown: its text and
// caption, and what a file held when the box appeared and when it went, so
// a test sees that the file was rewritten while the box was up.
#include "ui/widgets/Please_Wait_Form.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <functional>

class TBusyBoxWatch : public QObject {
public:
    struct TBox {
        QString Text;
        QString Caption;
        QByteArray FileWhenShown;
        QByteArray FileWhenGone;
        bool Gone = false;
        // Up while the file changed, and gone afterwards.
        bool CoveredARewrite() const { return Gone && FileWhenShown != FileWhenGone; }
    };

    explicit TBusyBoxWatch(QString path)
        : m_path(std::move(path))
    {
        qApp->installEventFilter(this);
    }
    ~TBusyBoxWatch() override { qApp->removeEventFilter(this); }
    TBusyBoxWatch(const TBusyBoxWatch&) = delete;
    TBusyBoxWatch& operator=(const TBusyBoxWatch&) = delete;

    QList<TBox> Boxes;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<TPlease_Wait_Form*>(object)) {
                m_shown.append(object);
                Boxes.append({ box->Text(), box->windowTitle(), FileText(), {}, false });
            }
        } else if (event->type() == QEvent::Hide) {
            // A box hides as it is freed; only its address is left to match.
            const qsizetype i = m_shown.indexOf(object);
            if (i >= 0) {
                Boxes[i].FileWhenGone = FileText();
                Boxes[i].Gone = true;
                m_shown[i] = nullptr;
            }
        }
        return false;
    }

private:
    QByteArray FileText() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString m_path;
    QList<QObject*> m_shown;
};

// Answers the next modal dialog of type D (a window's own exec()) with
// Choose, from inside its loop; any other modal dialog is cancelled, so a
// test never hangs on it.
template <class D>
void AnswerNextModal(std::function<void(D&)> choose)
{
    QTimer::singleShot(0, qApp, [choose = std::move(choose)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<D*>(modal))
            choose(*dialog);
        else if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    });
}
