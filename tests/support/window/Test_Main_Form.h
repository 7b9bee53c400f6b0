#pragma once
// The main window as window tests run it: a user of Level (an
// administrator unless set) signed in without the login dialog, every box
// recorded and answered with Answer, every dialog's caption recorded and
// the dialog driven by Drive instead of shown (none: rejected), and the
// program not ended when the window closes.
#include "Main_Window.h"

#include <QStringList>
#include <functional>

class TTestMain_Form : public TMain_Form {
public:
    QStringList Messages;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    TUser_Type Level = utAdmin;
    QStringList Dialogs;
    // Drives a dialog (through its widgets); answers its result.
    std::function<int(QDialog&)> Drive;

protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = "op";
        CurrentUserLevel = Level;
        return true;
    }
    // Every box of the window, over it or over a window it opened.
    QMessageBox::StandardButton ShowMessageBoxOver(QWidget*, QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Messages << text;
        return Answer;
    }
    void TerminateApplication() override { }
    int RunDialog(QDialog& dialog) override
    {
        Dialogs << dialog.windowTitle();
        return Drive ? Drive(dialog) : int(QDialog::Rejected);
    }
};
