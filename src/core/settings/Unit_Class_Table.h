#pragma once
// The unit class table: one row per unit model, in the order of
// TQelUnitType. The factory creates units through it, the profile names
// models by it, the Current Alarms list, the stores and the model detection
// read their names, serial prefixes and capabilities from it. A new model is
// a row here (and its family's folder and window registration), nothing else.
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QString>

class QObject;
class TAbstractQelUnit;

// The families of the program; a family registered while the program runs
// (RegisterExtraUnitClass) takes a value from FirstExtraUnitFamily on.
enum class TUnitFamily { Kova, CassedoTallisar, DunmoreLite, Ombrell };
inline constexpr TUnitFamily FirstExtraUnitFamily = TUnitFamily(64);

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
    // Its log codes are its family's own: offset 0x4000 in the alarm
    // history, parameters of codes 14 and 15 named, its log downloads
    // allowed by the log devices.
    ucOffsetLogCodes = 1u << 6,
    // The model whose object probes an address for the model detection.
    ucDetectionProbe = 1u << 8,
    // A backup of its configuration also needs feature 63 of slot 9.
    ucBackupFeatureCheck = 1u << 9,
    // With feature 56 of slot 9 its name is at most 19 characters.
    ucShortNameFeature = 1u << 10,
    // Its log is downloaded over FTP and imported.
    ucUnitLogDownload = 1u << 11,
    // Its log lines' first parameter is mapped by log code.
    ucMappedLogParameters = 1u << 12,
    // An emulated unit of the model is given its cards (and sign-in) when added.
    ucEmulatedCards = 1u << 13,
    // A serial number of no other model's prefix is this model's.
    ucSerialFallback = 1u << 14,
    // Its E1/T1 time-slot allocation is viewed and altered in the time-slot
    // editor (the main window's "TSA" button).
    ucTimeSlotEditor = 1u << 15,
};

// How the SIP windows treat a model.
struct TUnitSipTraits {
    // How the dialler decides whether the unit speaks SIP.
    enum TDialer : unsigned char {
        DialerAsksUnit,      // the unit answers (SupportsSip)
        DialerAlways,        // always
        DialerSlotFeature12, // feature 12 of one of its SIP slots
    };
    // The highest address-book index the settings window checks.
    int HighestCheckedBookIndex = 249;
    // The address book holds one entry.
    bool SingleEntryAddressBook = false;
    // The stream settings offer the codec lists (ports 5000..5020).
    bool CodecRouteLists = false;
    // Bit n: slot n carries SIP user agents (its local users name the unit,
    // its statistics are asked for).
    unsigned SlotMask = 0;
    TDialer Dialer = DialerAsksUnit;
    bool HasSlot(int slot) const { return slot >= 0 && slot < 16 && (SlotMask & (1u << slot)) != 0; }
};

// How the program's pictures draw a model.
struct TUnitLook {
    enum TShape : unsigned char { OneU, Rack, Portable, Card };
    TShape Shape = OneU;
    unsigned FaceRgb = 0x000000; // 0xRRGGBB
};

struct TUnitClass {
    TQelUnitType Type;
    TUnitFamily Family;
    // The model's name in the profile ("ut" and the model's name).
    const char* ProfileIdentifier;
    // The model's display name ("Kova").
    const char* ModelName;
    // First letters of the model's serial numbers.
    const char* SerialPrefixes;
    // Creates a unit of the model, owned by Owner.
    TAbstractQelUnit* (*Create)(QObject* owner);
    unsigned Capabilities;
    TUnitSipTraits Sip {};
    TUnitLook Look {};
    // The network scan mode whose probe the model is (-1: none).
    int ScanMode = -1;
    // The model's choice in the New Unit window.
    const char* NewUnitText = "";

    bool Has(TUnitCapability capability) const { return (Capabilities & capability) != 0; }
};

// Takes the rows of every model, in the order of TQelUnitType (one per
// value); false, keeping the rows there were, when they are not.
bool RegisterUnitClasses(const TUnitClass* rows, int count);
// The rows have been registered.
bool UnitClassesRegistered();
// Adds the row of a model registered while the program runs: its type is a
// value from QelExtraUnitTypeFirst below QelUnitTypeLimit that no row holds
// yet. False, adding nothing, otherwise (or before RegisterUnitClasses).
// Every lookup below finds it after the rows of TQelUnitType.
bool RegisterExtraUnitClass(const TUnitClass& row);
// Takes such a row out again.
void UnregisterExtraUnitClass(int type);

// The row of a model; nullptr for a value of no registered row (or before
// the rows are registered).
const TUnitClass* FindUnitClass(int type);
// True when the model has the capability (false for an unknown value).
bool UnitTypeHas(int type, TUnitCapability capability);
// The row named in the profile; nullptr for an identifier this version
// does not know.
const TUnitClass* UnitClassOfProfileIdentifier(const QByteArray& identifier);
// The model a serial number belongs to by its first letter; serials of no
// other model's prefix belong to the model with ucSerialFallback.
TQelUnitType UnitTypeOfSerialNumber(const QByteArray& serial);

// Display names indexed by TQelUnitType (read from the table).
struct TUnitModelNames {
    const char* operator[](int type) const;
};
extern const TUnitModelNames UnitModelNames;
// The model of a display name (letter case counts); the ucSerialFallback
// model when unknown.
TQelUnitType UnitTypeFromModelName(const QString& name);
// The first model with the capability; nullptr when none has it.
const TUnitClass* FirstUnitClassWith(TUnitCapability capability);
// The model that probes addresses in the network scan mode; nullptr when none.
const TUnitClass* UnitClassOfScanMode(int mode);
// The SIP traits of a model (the defaults for an unknown value).
TUnitSipTraits UnitSipTraits(int type);
// The profile identifier of a model ("" for an unknown value).
const char* UnitProfileIdentifier(int type);
