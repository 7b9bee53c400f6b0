#pragma once
// The main window as window tests run it: a user of Level (an
// administrator unless set) signed in without the login dialog, every box
// recorded and answered with Answer, no dialog run, and the program not
// ended when the window closes.
#include "Main_Window.h"

#include <QStringList>

class TTestMain_Form : public TMain_Form {
public:
    QStringList Messages;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    TUser_Type Level = utAdmin;

protected:
    bool RunLoginDialog() override
    {
        CurrentUserName = "op";
        CurrentUserLevel = Level;
        return true;
    }
    QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon, const QString& text,
        QMessageBox::StandardButtons) override
    {
        Messages << text;
        return Answer;
    }
    void TerminateApplication() override { }
    int RunDialog(QDialog&) override { return QDialog::Rejected; }
};
