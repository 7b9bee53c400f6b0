#pragma once
// The rules of the E1/T1 card panel that need no window: the texts and
// lists, the loopback and clock radios a record selects, the checks that
// refuse a time-slot-16 reservation or an aux mode change, the bus change
// questions, the bus radios left free by the other transport card, and the
// performance grids with their CSV export.
#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Messages.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QList>
#include <array>
#include <optional>

namespace e1t1 {

// ---- Texts ----
QByteArray CardTypeLabel(uint8_t type);            // "" for other types
extern const std::array<const char*, 8> BuildOutItems;
extern const std::array<const char*, 3> LockingModeItems;
constexpr const char* TS16InUseText
    = "Unable to reserve timeslot 16 as it is currently in use. Please free the timeslot and try again.";
constexpr const char* AuxModeInUseText
    = "Unable to change aux mode while an aux card is assigned to the TSA configuration. Please remove all aux "
      "cards from the TSA configurations before continuing.";
constexpr const char* SwitchBusText
    = "Switching bus will cause the timeslot allocation to be cleared. Do you want to continue?";
constexpr const char* OffBusText
    = "Changing bus without clearing the existing TSA configuration may result in undesired operation. Do you "
      "want to clear the TSA configuration now?";
constexpr const char* BackupWarningText
    = "Warning.. By enabling this feature you will cause the TSA of Line 2 to become redundant - Are you sure you "
      "wish to do this?";
constexpr const char* TxMonitorWarningText
    = "Warning.. Enabling this feature may affect Line to Line backup behaviour - Are you sure you wish to do this?";

// ---- Loopbacks ----
enum TLoopback : uint8_t { lbNone, lbLocal, lbRemote, lbBackplane };
struct TLoopbackRadios {
    TLoopback Line1 = lbNone;
    TLoopback Line2 = lbNone;
    bool operator==(const TLoopbackRadios&) const = default;
};
// The radios a loopbacks byte checks; nothing for a byte the panel does not
// know (the radios then stay as they were).
std::optional<TLoopbackRadios> LoopbackRadios(uint8_t value);
// The byte the two lines' radios store (the backplane loopback is never chosen).
uint8_t LoopbackValue(TLoopback line1, TLoopback line2);

// ---- Maps ----
bool PrimaryMapsInUse(const TRecord& r);
void ClearPrimaryMaps(TRecord& r);
// Entry 16 of the line's four maps has its in-use flag.
bool TimeSlot16InUse(const TRecord& r, int line);
// Some entry of line 1's four maps decodes as an aux slot.
bool AuxSlotsAssigned(const TRecord& r, bool feature20);

// ---- Bus ----
// The question a bus radio asks before it stores (none: store at once).
enum class TBusQuestion { None, SwitchClears, OffBusClear };
TBusQuestion BusChangeQuestion(const TRecord& r);

// Which of the two on-bus radios the other transport card leaves free.
struct TBusRadios {
    bool OnBusA = true;
    bool OnBusB = true;
};
struct TOtherTransport {
    uint8_t SelectedType = 0;   // the selected card's type
    uint8_t OtherType = 0;      // 0: the other slot is empty
    bool BothHaveFeature23 = false;
    bool OtherOnBusA = false;
    bool OtherOnBusB = false;
};
// Nothing when the rule leaves the radios as they are.
std::optional<TBusRadios> BusConflictRadios(const TOtherTransport& t);

// ---- Performance ----
using TGridRows = QList<QByteArrayList>;       // rows of six cells
// The quarter-hour (8 rows) and day (7 rows) grids at the rack's clock.
TGridRows QuarterHourRows(const TKova_E1T1_Counters& counters, const QDateTime& kovaTime);
TGridRows DayRows(const TKova_E1T1_Counters& counters, const QDate& kovaDate);
// The export file: the header line, then one line per row, CR LF ended.
QByteArray PerformanceCsv(const TGridRows& rows);
constexpr const char* ExportFailedText
    = "Failed to open file for creation. Please make sure the file and/or directory are not read-only.";
constexpr const char* ExportDoneText = "Export Completed. PM information was correctly exported to the CSV File.";

} // namespace e1t1
