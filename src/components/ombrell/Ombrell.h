#pragma once
// The Ombrell models, as far as the core framework uses them.
#include "base/Unit_Model_Base.h"

class TOmbrell : public TUnitModelBase {
    Q_OBJECT
public:
    TOmbrell(QObject* owner, TQelUnitType unitType)
        : TUnitModelBase(owner, unitType, TUnitPictureNames(), int(unitType))
    {
    }
    bool SupportsSip() override { return false; }
    void BuildPopupMenu() override
    {
        const bool first = !m_menuBuilt;
        TUnitModelBase::BuildPopupMenu();
        if (first)
            m_menuItems.append("Identify Unit...");
    }
};

class TZentharNG : public TOmbrell {
    Q_OBJECT
public:
    explicit TZentharNG(QObject* owner) : TOmbrell(owner, utZentharNG) { }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Zenthar Ombrell"; }
};

class TFerrowick : public TOmbrell {
    Q_OBJECT
public:
    explicit TFerrowick(QObject* owner) : TOmbrell(owner, utFerrowick) { }
};

class TPewtraIn : public TOmbrell {
    Q_OBJECT
public:
    explicit TPewtraIn(QObject* owner) : TOmbrell(owner, utPewtraStreamIn) { }
};

class TPewtraOut : public TOmbrell {
    Q_OBJECT
public:
    explicit TPewtraOut(QObject* owner) : TOmbrell(owner, utPewtraStreamOut) { }
};

class TKovaAoIP : public TOmbrell {
    Q_OBJECT
public:
    explicit TKovaAoIP(QObject* owner) : TOmbrell(owner, utKovaAoIP) { }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Kova AoIP Card"; }
};

class TBraidcaster : public TOmbrell {
    Q_OBJECT
public:
    explicit TBraidcaster(QObject* owner) : TOmbrell(owner, utBraidcaster) { }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Braidcaster"; }
};
