#pragma once
// The rules of the control card's settings pages, worked out without a
// window: the list items and the values they store, the firmware check of
// the fill, the relay alarm codes and their texts, the relay settings kept
// in the record, and the operations the pages run at once (restore to
// primary, clear alarms, card reboots), each refused in a read-only view.
//
// Edits follow the edit/apply rule: EditMcuConfiguration copies the
// control card's record out of the unit, changes it and stores it back;
// the store does nothing while the window fills or in a read-only view.
#include "kova/Kova_Records.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <functional>

class TKova;

// The rack is shown read-only (a read-only user, another copy of the
// program configures it, or the unit's view was made read-only): nothing
// is stored or sent from its pages.
bool McuViewReadOnly(const TKova& unit);

// ---- Editing the record -------------------------------------------------------------------

// False (nothing stored) without a control-card record, while the window
// fills or in a read-only view.
bool EditMcuConfiguration(TKova& unit, const std::function<void(TKova_MCU_Configuration&)>& edit);
// The password edits hand their texts to the unit (Which: 1 the password,
// 2 its confirmation); refused in a read-only view. The text is kept by the
// unit until the commit and never logged.
bool SetMcuNewPassword(TKova& unit, int which, const QByteArray& text);

// ---- Network and SNMP fields ---------------------------------------------------------------

// Trap destination N (1-4) and NAT traversal address N (1-4) of the record.
QByteArray& TrapDestination(TKova_MCU_Configuration& rec, int n);
const QByteArray& TrapDestination(const TKova_MCU_Configuration& rec, int n);
QByteArray& NatAddress(TKova_MCU_Configuration& rec, int n);
// Texts typed into an address, name or NTP edit keep their first 255
// characters; communities their first 32; the unit name its first 19.
QByteArray StoredEditText(const QByteArray& typed, int limit = 255);
constexpr int CommunityLength = 32;
constexpr int UnitNameLength = 19;

constexpr const char* DuplexQuestion = "Changing this setting will require a reboot. Do you want to continue?";
constexpr std::array<const char*, 3> DuplexItems = { "Half Duplex", "Full Duplex", "Phy Default" };

// ---- Settings page -------------------------------------------------------------------------

constexpr std::array<uint16_t, 6> KovaLogSizes = { 250, 500, 1000, 2000, 5000, 10000 };
// "250 Entries" .. "10000 Entries".
QByteArray LogSizeItemText(int item);
// The item of a stored size; a size the list does not hold shows item 0
// ("250 Entries") while the record keeps what the rack sent.
int LogSizeItem(uint16_t value);
// False for an item outside the list.
bool LogSizeOfItem(int item, uint16_t& value);

// The GMT offset in hours (-12 to 12) as the record's signed byte, and back.
uint8_t GmtOffsetByte(int hours);
int GmtOffsetHours(uint8_t stored);

constexpr int NtpSyncRateMin = 30, NtpSyncRateMax = 32000;
constexpr int LifeSignMinutesMin = 1, LifeSignMinutesMax = 255;

// ---- Firmware check of the fill ------------------------------------------------------------

enum class TKova_Mcu_Firmware_Verdict {
    NotReported, // empty revision text: nothing to check
    Supported,
    TooOld,      // below 1.30, or no number in the text (-1): the view closes after the warning
};
struct TKova_Mcu_Firmware_Check {
    TKova_Mcu_Firmware_Verdict Verdict = TKova_Mcu_Firmware_Verdict::NotReported;
    double Number = 0;
    QByteArray Message; // the box text for TooOld
};
TKova_Mcu_Firmware_Check CheckMcuFirmware(const QByteArray& revision);

// ---- Backup page ---------------------------------------------------------------------------

constexpr const char* DualE1Question = "Enabling dual hot standby instant backup requires configuration of the TSA "
                                       "entries for both transport cards. Continue?";
constexpr const char* RestorePrimaryQuestion = "Are you sure you wish to restore the primary link?";
constexpr std::array<const char*, 3> LineTriggerItems = { "Main Line", "D&I Line", "Main or D&I" };
constexpr std::array<const char*, 2> DualE1ModeItems
    = { "Both E1 cards on the same bus using the same E1 lines", "Both E1 cards on the same bus using separate E1 lines" };
constexpr std::array<const char*, 2> DualE1BusItems = { "Bus A", "Bus B" };
constexpr std::array<const char*, 2> PreferredStartupItems = { "Slot 7", "Slot 8" };
// The preferred start-up card as its item (0 "Slot 7", 1 "Slot 8") and back.
inline int PreferredStartupItem(const TKova_MCU_Configuration& rec) { return rec.PreferSlot8AtStartUp ? 1 : 0; }
inline int PreferredStartupSlot(int item) { return item + 7; }
// The highest preset the backup spin edits take (30 with feature 14).
int BackupPresetLimit(const TKova& unit);
// Auto Backup on: dual E1 hot standby off, and the other way round.
void SetAutoBackup(TKova_MCU_Configuration& rec, bool on);
void SetDualE1HotStandby(TKova_MCU_Configuration& rec, bool on);
// The ten advanced line flags in page order: LOS 1, LOS 2, AIS 1, AIS 2,
// LOF 1, LOF 2, RAI 1, RAI 2, TBER 1, TBER 2.
bool& HotStandbyLineFlag(TKova_MCU_Configuration& rec, int index);

// ---- Relays --------------------------------------------------------------------------------

constexpr uint8_t CriticalGroupCode = 255, MajorGroupCode = 254, MinorGroupCode = 253, AcoBuzzerCode = 252;
constexpr int RelayCount = 7;
constexpr int RelayAlarmLimit = 10;
constexpr const char* RelayLimitText = "A maximum of 10 alarms can be assigned to a relay.";
constexpr const char* ClearAlarmsSentText = "Alarm clear message has been sent to the Kova unit";

// Texts of the group codes 252-255 (empty for any other code).
QByteArray GroupAlarmText(uint16_t code);
// The items of the seven simple relay lists, unsorted: the log codes 1 and
// 4 to 29, then the major, minor and critical groups.
QList<QByteArray> RelayAlarmListTexts();
// The text a relay code selects in a simple list; empty when the list has
// no such entry (252, a log code outside the list).
QByteArray RelayAlarmText(uint8_t code);
// The code of a list text; false for a text the list does not hold.
bool RelayAlarmCode(const QByteArray& text, uint8_t& code);

// A card-specific list entry: low byte the alarm code, high byte the slot.
constexpr uint16_t CardAlarmEntry(int slot, uint8_t code) { return uint16_t((slot << 8) | code); }

// One relay's settings as the record keeps them.
struct TKova_Relay_Settings {
    bool Invert = false;
    uint8_t Preset = 0;         // 0 disabled, 1-30
    bool Revert = false;
    bool FailTimeOn = false;
    bool RevertTimeOn = false;
    uint8_t FailTime = 0;       // seconds
    uint8_t RevertTimeout = 0;  // seconds
    bool operator==(const TKova_Relay_Settings&) const = default;
};
// Relay 1-7; range error otherwise.
TKova_Relay_Settings RelaySettings(const TKova_MCU_Configuration& rec, int relay);
void SetRelaySettings(TKova_MCU_Configuration& rec, int relay, const TKova_Relay_Settings& settings);

// The display text of a card-specific entry; for an alarm the rack's
// catalogue does not list, its vocabulary name (or "Unknown alarm <code>")
// with " [Slot n]".
QByteArray CardAlarmText(const TKova& unit, uint16_t entry);

// The relay assignment dialog's lists. Every item carries its code, so two
// alarms with the same text keep their own codes, and OK writes codes,
// never texts looked up again.
struct TKova_Relay_Alarm {
    QByteArray Text;
    uint16_t Code = 0;
    bool operator==(const TKova_Relay_Alarm&) const = default;
};
class TKova_Relay_Assignment {
public:
    // The rack's alarm types (with the card-specific alarms on: every
    // catalogue alarm with its slot), then the four groups; the relay's
    // non-empty entries are assigned and left out of the available list.
    TKova_Relay_Assignment(TKova& unit, const std::array<uint16_t, 10>& entries);

    // Both lists sorted by text.
    const QList<TKova_Relay_Alarm>& Available() const { return m_available; }
    const QList<TKova_Relay_Alarm>& Assigned() const { return m_assigned; }
    // Moves the alarms with these codes; false with the limit text when the
    // relay would hold more than 10 (nothing moves then).
    bool Assign(const QList<uint16_t>& codes, QByteArray& error);
    void Unassign(const QList<uint16_t>& codes);
    // The relay's ten entries in the assigned list's order, the rest 0.
    std::array<uint16_t, 10> Entries() const;

private:
    static void Sort(QList<TKova_Relay_Alarm>& list);
    QList<TKova_Relay_Alarm> m_available;
    QList<TKova_Relay_Alarm> m_assigned;
};

// ---- Operations run at once ----------------------------------------------------------------

// Each answers false (with a console line) in a read-only view.
bool RestorePrimaryLink(TKova& unit);           // message 55
bool SendClearAlarms(TKova& unit);              // message 7
bool ForceCardReboot(TKova& unit, int slot);    // message 6, slots 1-8
bool SetRackTime(TKova& unit);                  // message 4 from KovaTime, then message 1
bool RefreshRackTime(TKova& unit);              // message 1
// The auto-clear flag of the record passed to the unit.
void ApplyAutoClearAlarms(TKova& unit);

// The release file hand-over of the firmware page.
constexpr const char* MissingReleaseText = "Please select an Kova System Release file";
constexpr const char* ReleaseFileFilter = "Kova System Release (*.kvr);;All files (*)";
