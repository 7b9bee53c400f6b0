#pragma once
// The stay-on-top box without buttons that long steps of the main thread
// show ("... Please wait"); freed at the end of the step.
#include <QDialog>
#include <memory>

class QLabel;

class TPlease_Wait_Form : public QDialog {
    Q_OBJECT
public:
    TPlease_Wait_Form(const QString& text, const QString& caption, QWidget* parent = nullptr);
    void SetText(const QString& text);
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Text() const;

    // Shows a box and lets it paint.
    static std::unique_ptr<TPlease_Wait_Form> Show(const QString& text, const QString& caption = QString(),
        QWidget* parent = nullptr);

private:
    QLabel* m_label = nullptr;
};
