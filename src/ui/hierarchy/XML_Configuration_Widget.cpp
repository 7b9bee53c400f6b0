/*
 * Asks the operator whether to load a unit whose IP address is already in the configuration, and
 * translates the pressed button into the reply the loader expects.
 */
#include "ui/hierarchy/XML_Configuration_Widget.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QMessageBox>

TDuplicateAddressReply TXML_Configuration_Dialogs::AskDuplicateAddress(const QByteArray& address)
{
    QApplication::beep();
    switch (ShowMessageBox(m_owner, QMessageBox::Warning, QApplication::applicationName(),
        "A duplicate Unit IP Address: " + QString::fromLatin1(address) + " in configuration.\r\n"
            + "Do you want to load the Unit with a duplicate IP Address?",
        QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll)) {
    case QMessageBox::Yes: return daYes;
    case QMessageBox::YesToAll: return daYesToAll;
    case QMessageBox::NoToAll: return daNoToAll;
    // Any other result counts as No for this one address.
    default: return daNo;
    }
}
