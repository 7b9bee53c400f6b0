#pragma once
// The unit class table: one row per unit model, in the order of
// TQelUnitType. The factory creates units through it, the profile names
// models by it, the Current Alarms list, the stores and the model detection
// read their names, serial prefixes and capabilities from it. A new model is
// a row here (and its family's folder and window registration), nothing else.
#include "base/Unit_Types.h"

#include <QByteArray>
#include <QString>

class QObject;
class TAbstractQelUnit;

enum class TUnitFamily { Kova, CassedoTallisar, DunmoreLite, Ombrell };

// What a model has or does that others do not.
enum TUnitCapability : unsigned {
    // A rack of card slots: its alarms name a slot and the profile keeps the
    // cards in its slots.
    ucCardSlots = 1u << 0,
    // Grades its alarms through the category lists it reads from the unit.
    ucAlarmGradingLists = 1u << 1,
    // Reaches and is reached through in-band links (children, reconnection).
    ucInBand = 1u << 2,
    // Keeps a clock: asked for its time when its window opens.
    ucUnitClock = 1u << 3,
    // Status flag 4 marks a critical alarm.
    ucCriticalStatusFlag = 1u << 4,
    // The connection wizard works with it.
    ucConnectionWizard = 1u << 5,
    // Its log codes are named from the alarm-type vocabulary.
    ucAlarmTypeLogCodes = 1u << 7,
    // Its log codes are the Cassedo/Tallisar ones (offset 0x4000 in the
    // alarm history).
    ucCassedoTallisarLogCodes = 1u << 6,
};

struct TUnitClass {
    TQelUnitType Type;
    TUnitFamily Family;
    // The model's name in the profile ("utKova").
    const char* ProfileIdentifier;
    // The model's display name ("Kova").
    const char* ModelName;
    // First letters of the model's serial numbers.
    const char* SerialPrefixes;
    // Creates a unit of the model, owned by Owner.
    TAbstractQelUnit* (*Create)(QObject* owner);
    unsigned Capabilities;

    bool Has(TUnitCapability capability) const { return (Capabilities & capability) != 0; }
};

// The row of a model; nullptr for a value outside TQelUnitType.
const TUnitClass* FindUnitClass(int type);
// True when the model has the capability (false for an unknown value).
bool UnitTypeHas(int type, TUnitCapability capability);
// The row named in the profile; nullptr for an identifier this version
// does not know.
const TUnitClass* UnitClassOfProfileIdentifier(const QByteArray& identifier);
// The model a serial number belongs to by its first letter; serials of no
// other model's prefix are Dunmore Lite (Zenthar) units.
TQelUnitType UnitTypeOfSerialNumber(const QByteArray& serial);

// Display names indexed by TQelUnitType (read from the table).
struct TUnitModelNames {
    const char* operator[](int type) const;
};
extern const TUnitModelNames UnitModelNames;
// The model of a display name (letter case counts); utZenthar when unknown.
TQelUnitType UnitTypeFromModelName(const QString& name);
