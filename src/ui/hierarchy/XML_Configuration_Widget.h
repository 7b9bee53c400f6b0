#pragma once
// The profile as the program loads it: the duplicate-address question is
// asked with a beep and a warning box in front of the owner window.
#include "hierarchy/XML_Configuration_Object.h"

#include <QPointer>
#include <QWidget>

class TXML_Configuration_Dialogs : public TXML_Configuration {
public:
    explicit TXML_Configuration_Dialogs(QWidget* owner) : m_owner(owner) { }

protected:
    TDuplicateAddressReply AskDuplicateAddress(const QByteArray& address) override;

private:
    QPointer<QWidget> m_owner;
};
