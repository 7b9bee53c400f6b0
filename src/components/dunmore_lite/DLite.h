#pragma once
// TDLite: the Dunmore Lite unit (model utZenthar), as far as the core
// framework uses it.
#include "base/Unit_Model_Base.h"

class TDLite : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TDLite(QObject* owner)
        : TUnitModelBase(owner, utZenthar, TUnitPictureNames(), int(utZenthar))
    {
    }

    QByteArray EmulatedSerialNumber() const override { return "Emulated Zenthar"; }
    // Bit 7 of the unit's 32-bit feature word.
    bool SupportsSip() override { return (FeatureWord & 0x80u) != 0; }
    quint32 FeatureWord = 0;
};
