#include "ui/hierarchy/XML_Configuration_Widget.h"

#include "hierarchy/XML_Configuration_Object.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

void InstallProfileUi(TXML_Configuration& profile, QWidget* owner)
{
    QPointer<QWidget> window(owner);
    profile.OnDuplicateAddress = [window](const QByteArray& address) {
        QApplication::beep();
        QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
            "A duplicate Unit IP Address: " + QString::fromLatin1(address) + " in configuration.\r\n"
                + "Do you want to load the Unit with a duplicate IP Address?",
            QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll, window);
        switch (box.exec()) {
        case QMessageBox::Yes: return daYes;
        case QMessageBox::YesToAll: return daYesToAll;
        case QMessageBox::NoToAll: return daNoToAll;
        default: return daNo;
        }
    };
    profile.OnError = [window](const QByteArray& text) {
        QMessageBox::critical(window, QApplication::applicationName(), QString::fromLatin1(text));
    };
    profile.OnInformation = [window](const QByteArray& text) {
        QMessageBox::information(window, QApplication::applicationName(), QString::fromLatin1(text));
    };
    profile.OnProcessMessages = [] { platform::TWaitHelper::ProcessMessages(); };
}
