#pragma once
// What the backup window tests share: a session with Kova racks in it, a
// scripted box and input box, and a way to act on a modal dialog once its
// loop runs.
#include "Session_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs Act on the next dialog of type T that is shown, from inside its
// modal loop. Gives up after five seconds.
template <class T>
void WhenShown(std::function<void(T&)> act)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                delete clock;
                act(*dialog);
                return;
            }
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start(5);
}

// A box that records what it was shown and answers from a script (Yes or
// OK when the script is empty).
struct TScriptedBox {
    struct TShown {
        QMessageBox::Icon Icon;
        QString Text;
    };
    QList<TShown> Shown;
    QList<QMessageBox::StandardButton> Answers;

    TMessageBoxFunction Function()
    {
        return [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
            Shown.append({ icon, text });
            if (!Answers.isEmpty())
                return Answers.takeFirst();
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TShown& s : Shown)
            texts.append(s.Text);
        return texts;
    }
};

// A test on a session of its own (data and settings folders of its own).
class BackupWindowTest : public ::testing::Test {
protected:
    BackupWindowTest() { ResetDataFolderCache(); }
    ~BackupWindowTest() override { ResetDataFolderCache(); }
    TempProgramFolders folders;
    std::unique_ptr<TestSession> session = std::make_unique<TestSession>(utAdmin);
    TUnit_Factory& factory = *session->UnitFactory();
    TBackup_Groups& groups = *session->BackupGroups();
    TScriptedBox box;

    // A unit of the type at Address with Serial, in Group (-1 none).
    TAbstractQelUnit* AddUnit(const QByteArray& address, const QByteArray& serial, int group = -1,
        int type = utKova)
    {
        TAbstractQelUnit* unit = factory.CreateUnit(type);
        unit->SetIPAddress(address);
        unit->SetSerialNumber(serial);
        unit->SetAutoBackupGroup(group);
        return unit;
    }
    QStringList GroupLines() const
    {
        QStringList lines;
        for (int i = 0; i < groups.AutoBackupGroupCount(); ++i)
            lines.append(QString::fromLatin1(groups.AutoBackupGroupLine(i)));
        return lines;
    }
};
