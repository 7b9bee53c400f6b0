#pragma once
// What the control card's status page shows, worked out from the unit: the
// lamps of the rack flags, the frame temperature and backup state of the
// control card's record, the board texts, the preset state and the preset
// name. The page copies these onto its controls and decides nothing itself.
#include <QByteArray>

class TKova;
class TAbstractQelUnit;

enum class TKova_Lamp { Green, Red, Gray };

// Written on every status reply of the rack.
struct TKova_MCU_Status_Display {
    TKova_Lamp Critical = TKova_Lamp::Green;   // rack flags bit 2
    TKova_Lamp Major = TKova_Lamp::Green;      // bit 1
    TKova_Lamp Minor = TKova_Lamp::Green;      // bit 0
    TKova_Lamp Fan = TKova_Lamp::Green;        // bit 3
    TKova_Lamp PsuA = TKova_Lamp::Green;       // bit 4
    TKova_Lamp PsuB = TKova_Lamp::Green;       // bit 5
    // The fields below hold values only when the unit has the control
    // card's record; otherwise the page leaves its controls as they are.
    bool HasRecord = false;
    QByteArray Temperature;
    QByteArray BackupLabel;
    TKova_Lamp Backup = TKova_Lamp::Gray;      // bit 6, when a backup mode is on
};
TKova_MCU_Status_Display KovaMCUStatusDisplay(const TKova& unit);

// Written by the control card's fill (only with the control card's record).
struct TKova_MCU_Board_Display {
    bool HasRecord = false;
    QByteArray RevisionText;
    QByteArray SerialText;
    TKova_Lamp PresetActive = TKova_Lamp::Red;
    QByteArray PresetNumberText;
    TKova_Lamp RemotePreset = TKova_Lamp::Red;
    QByteArray RemotePresetText;
};
TKova_MCU_Board_Display KovaMCUBoardDisplay(const TKova& unit);

// The preset name line. An active preset number outside 1-30 has no name
// and reads as none.
QByteArray KovaPresetNameText(const TKova& unit);

// The rack's running clock: the time it last reported plus the time passed
// since that report arrived (invalid before the first report).
class QDateTime;
QDateTime KovaRunningDateTime(const TKova& unit, const QDateTime& now);

// ---- Card firmware --------------------------------------------------------------------------

// The card types a codec card's firmware can be forced to, in list order,
// with the code the rack takes for each.
struct TKova_Forced_Card_Type {
    const char* Name;
    quint8 Code;
};
constexpr TKova_Forced_Card_Type KovaForcedCardTypes[] = {
    { "FULL_BUILD_ENCODER", 2 },
    { "FULL_BUILD_DECODER", 10 },
    { "ANALOG_ENCODER", 4 },
    { "ANALOG_DECODER", 6 },
    { "ANALOG_DUPLEX", 0 },
    { "DIGITAL_ENCODER", 12 },
    { "DIGITAL_DECODER", 14 },
    { "DIGITAL_DUPLEX", 8 },
};
// The codec card in Slot takes a forced card type: it has feature 67 and
// the control card feature 66.
bool KovaCanForceCardType(const TKova& unit, int slot);
