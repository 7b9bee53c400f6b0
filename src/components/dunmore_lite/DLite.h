#pragma once
// TDLite: the Dunmore Lite unit (model utZenthar).
//
// The class is written in topics, each in a marked block below with its
// own source file: records (DLite_Records.h, DLite_Sip_Records.h), the
// message set (DLite_Messages.cpp), status and alarms (DLite_Status.cpp),
// the unit object with its defaults and capabilities (DLite_Object.cpp),
// the emulator (DLite_Emulator.cpp) and the tree node (DLite_Node.cpp).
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

public:
    // ---- Records and pending configurations
    // ---- end of records and pending configurations

public:
    // ---- Message set (DLite_Messages.cpp)
    // ---- end of message set

public:
    // ---- Status and alarms (DLite_Status.cpp)
    // ---- end of status and alarms

public:
    // ---- Unit object, defaults and capabilities (DLite_Object.cpp)
    // ---- end of unit object, defaults and capabilities

public:
    // ---- Emulator and tree node (DLite_Emulator.cpp, DLite_Node.cpp)
    // ---- end of emulator and tree node
};
