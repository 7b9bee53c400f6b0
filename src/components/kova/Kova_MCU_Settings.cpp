/*
 * Holds the logic behind the control card's settings pages: conversions between shown and stored
 * values, the rules that tie backup options together, the relay alarm lists, and operations that
 * act on the rack at once. The conversions work on the value or record they are given and keep no
 * state. Operations that change the rack at a user's request ask Refused first and return false
 * when it refuses. TKova_Relay_Assignment does keep state: its constructor splits the alarms into
 * available and assigned, Assign and Unassign move them across, and Entries turns the assigned
 * ones back into ten codes.
 */
#include "kova/Kova_MCU_Settings.h"

#include "kova/Kova_Alarm_Catalogue.h"
#include "kova/Kova_MCU_Status.h"
#include "kova/Kova_Object.h"
#include "stores/Log_Object_Global.h"
#include "util/Console.h"

#include <algorithm>
#include <cmath>

namespace {

// The read-only view refuses the operation, with a console line.
bool Refused(const TKova& unit, const char* what)
{
    if (!McuViewReadOnly(unit))
        return false;
    Console().AddWarning(QByteArray(what) + " refused for " + unit.IPAddress() + ": the view is read-only");
    return true;
}

// Relays count from 1. Callers must run this before they subtract 1, because relay 0 would turn
// into the largest size_t and index far outside the array.
void CheckRelay(int relay)
{
    if (relay < 1 || relay > RelayCount)
        throw ERangeError("Relay " + std::to_string(relay) + " out of range");
}

} // namespace

// ---- Editing the record -------------------------------------------------------------------

bool McuViewReadOnly(const TKova& unit)
{
    return unit.ViewShowsOnly();
}

bool EditMcuConfiguration(TKova& unit, const std::function<void(TKova_MCU_Configuration&)>& edit)
{
    return unit.Model().EditSelected<TKova_MCU_Configuration>(edit);
}

bool SetMcuNewPassword(TKova& unit, int which, const QByteArray& text)
{
    if (Refused(unit, "Unit password change") || (which != 1 && which != 2))
        return false;
    unit.Model().SetNewUnitPassword(which, text);
    return true;
}

// ---- Network and SNMP fields ---------------------------------------------------------------

QByteArray& TrapDestination(TKova_MCU_Configuration& rec, int n)
{
    if (n < 1 || n > 4)
        throw ERangeError("Trap destination " + std::to_string(n) + " out of range");
    // The four destinations lie in two fields of the record: 1 is Address158, and 2 to 4 are
    // positions 0 to 2 of Addresses180. The result is a reference, so callers can write through
    // it.
    return n == 1 ? rec.Address158 : rec.Addresses180[size_t(n - 2)];
}

const QByteArray& TrapDestination(const TKova_MCU_Configuration& rec, int n)
{
    // Casting const away is sound here: the other overload just picks a reference and writes
    // nothing, and the result is const again.
    return TrapDestination(const_cast<TKova_MCU_Configuration&>(rec), n);
}

QByteArray& NatAddress(TKova_MCU_Configuration& rec, int n)
{
    if (n < 1 || n > 4)
        throw ERangeError("NAT address " + std::to_string(n) + " out of range");
    return rec.Addresses559[size_t(n - 1)];
}

QByteArray StoredEditText(const QByteArray& typed, int limit)
{
    return typed.left(limit);
}

// ---- Settings page -------------------------------------------------------------------------

QByteArray LogSizeItemText(int item)
{
    if (item < 0 || item >= int(KovaLogSizes.size()))
        return {};
    return QByteArray::number(KovaLogSizes[size_t(item)]) + " Entries";
}

int LogSizeItem(uint16_t value)
{
    // A stored value that matches none of the offered sizes selects the first item.
    const auto it = std::find(KovaLogSizes.begin(), KovaLogSizes.end(), value);
    return it == KovaLogSizes.end() ? 0 : int(it - KovaLogSizes.begin());
}

bool LogSizeOfItem(int item, uint16_t& value)
{
    if (item < 0 || item >= int(KovaLogSizes.size()))
        return false;
    // Value is written on success alone; after false it still holds what the caller put in.
    value = KovaLogSizes[size_t(item)];
    return true;
}

uint8_t GmtOffsetByte(int hours)
{
    // A negative offset is stored in two's complement: -5 becomes 251, and GmtOffsetHours turns
    // 251 back into -5.
    return uint8_t(int8_t(std::clamp(hours, -12, 12)));
}

int GmtOffsetHours(uint8_t stored)
{
    // Limited on reading too, as the stored byte may hold anything: 200 reads as -56 and is shown
    // as -12.
    return std::clamp(int(int8_t(stored)), -12, 12);
}

// ---- Firmware check ------------------------------------------------------------------------

TKova_Mcu_Firmware_Check CheckMcuFirmware(const QByteArray& revision)
{
    TKova_Mcu_Firmware_Check check;
    // Without a revision there is nothing to judge, so the check goes back with its default
    // verdict and no message.
    if (revision.isEmpty())
        return check;
    // The number is floating-point, hence the 0.00001 added in the test below: a 1.30 that
    // converts to slightly less than 1.3 still passes, while 1.29 fails.
    check.Number = TAbstractQelUnit::VersionTextToNumber(revision, false);
    const QByteArray quoted = "\"" + revision + "\"";
    // A text without digits reads as -1: an old card like any other.
    if (check.Number + 0.00001 < 1.3) {
        check.Verdict = TKova_Mcu_Firmware_Verdict::TooOld;
        check.Message = "Warning - This GUI only supports contact with Kova's with MCU Version 1.30 or later.\n"
                        "The version of this unit's MCU firmware is "
            + quoted + " (" + QByteArray::number(check.Number, 'g', 6)
            + ")\nPlease upgrade the MCU using the previous/correct GUI before using this GUI to contact the MCU!";
        return check;
    }
    check.Verdict = TKova_Mcu_Firmware_Verdict::Supported;
    return check;
}

// ---- Backup page ---------------------------------------------------------------------------

int BackupPresetLimit(const TKova& unit)
{
    return unit.HasFeature(9, 14) ? 30 : 20;
}

// Automatic backup and dual E1 hot standby exclude each other. Switching one on clears the other,
// but switching one off leaves the other alone, so both can be off. Writing either flag directly
// would bypass this rule.
void SetAutoBackup(TKova_MCU_Configuration& rec, bool on)
{
    rec.AutoBackup = on;
    if (on)
        rec.DualE1InstantBackup = false;
}

void SetDualE1HotStandby(TKova_MCU_Configuration& rec, bool on)
{
    rec.DualE1InstantBackup = on;
    if (on)
        rec.AutoBackup = false;
}

bool& HotStandbyLineFlag(TKova_MCU_Configuration& rec, int index)
{
    if (index < 0 || index >= 10)
        throw ERangeError("Hot standby line flag " + std::to_string(index) + " out of range");
    // Even indexes belong to the first trigger set and odd ones to the second, while half the
    // index picks the flag: index 7 is RAI (7 / 2 = 3) of the second set.
    TKova_Hot_Standby_Triggers& t = rec.HotStandbyTriggers[size_t(index % 2)];
    bool* const flags[5] = { &t.LOS, &t.AIS, &t.LOF, &t.RAI, &t.TBER };
    return *flags[index / 2];
}

// ---- Relays --------------------------------------------------------------------------------

QByteArray GroupAlarmText(uint16_t code)
{
    switch (code) {
    case CriticalGroupCode: return "CRITICAL ALARM GROUP";
    case MajorGroupCode: return "MAJOR ALARM GROUP";
    case MinorGroupCode: return "MINOR ALARM GROUP";
    case AcoBuzzerCode: return "ACO BUZZER";
    default: return {};
    }
}

namespace {

// The log codes the simple relay lists offer.
bool InRelayList(int code)
{
    // Codes 2 and 3 are left out. That leaves 27 codes, so RelayAlarmListTexts returns 30 texts
    // with the three groups.
    return code == 1 || (code >= 4 && code <= 29);
}

} // namespace

QList<QByteArray> RelayAlarmListTexts()
{
    QList<QByteArray> texts;
    for (int code = 1; code <= 29; ++code)
        if (InRelayList(code))
            texts.append(AlarmTypeName(code));
    for (uint8_t group : { MajorGroupCode, MinorGroupCode, CriticalGroupCode })
        texts.append(GroupAlarmText(group));
    return texts;
}

QByteArray RelayAlarmText(uint8_t code)
{
    if (code == CriticalGroupCode || code == MajorGroupCode || code == MinorGroupCode)
        return GroupAlarmText(code);
    return InRelayList(code) ? AlarmTypeName(code) : QByteArray();
}

bool RelayAlarmCode(const QByteArray& text, uint8_t& code)
{
    // The reverse of RelayAlarmText. The comma expression in the return stores the code and then
    // yields true; when no text matches, code keeps its old value.
    for (uint8_t group : { CriticalGroupCode, MajorGroupCode, MinorGroupCode })
        if (text == GroupAlarmText(group))
            return code = group, true;
    for (int c = 1; c <= 29; ++c)
        if (InRelayList(c) && text == AlarmTypeName(c))
            return code = uint8_t(c), true;
    return false;
}

TKova_Relay_Settings RelaySettings(const TKova_MCU_Configuration& rec, int relay)
{
    CheckRelay(relay);
    const size_t r = size_t(relay - 1);
    const TKova_External_Preset_Switch& p = rec.PresetSwitches[r];
    // The braces fill the result by position, so this order must match the members of
    // TKova_Relay_Settings; two swapped values of the same type would compile unnoticed.
    // SetRelaySettings depends on position in the same way.
    return { rec.Flags526[r], p.Code, p.Flag, p.Flag2, p.Flag3, p.Code2, p.Code3 };
}

void SetRelaySettings(TKova_MCU_Configuration& rec, int relay, const TKova_Relay_Settings& s)
{
    CheckRelay(relay);
    const size_t r = size_t(relay - 1);
    rec.Flags526[r] = s.Invert;
    rec.PresetSwitches[r] = { s.Preset, s.Revert, s.FailTimeOn, s.RevertTimeOn, s.FailTime, s.RevertTimeout };
}

QByteArray CardAlarmText(const TKova& unit, uint16_t entry)
{
    QByteArray text;
    TCardSpecificAlarmCollection(unit).GetAlarmText(entry, text);
    // An entry carries the slot in its high byte and the alarm id in its low byte: 773 (0x0305) is
    // alarm 5 of slot 3.
    if (!text.isEmpty())
        return text;
    // An alarm the catalogue does not list for that slot keeps its code and
    // shows its vocabulary name.
    const int id = entry & 0xFF;
    text = AlarmTypeName(id);
    if (text.isEmpty())
        text = "Unknown alarm " + QByteArray::number(id);
    // A high byte of 0 means the entry names no slot, so no suffix is added.
    if (entry >> 8)
        text += " [Slot " + QByteArray::number(entry >> 8) + "]";
    return text;
}

TKova_Relay_Assignment::TKova_Relay_Assignment(TKova& unit, const std::array<uint16_t, 10>& entries)
{
    // Decides the form of the codes offered: with card-specific alarms they carry a slot,
    // otherwise the high byte is 0. Entries are matched on all 16 bits, so 5 and 773 are different
    // alarms.
    if (unit.CardSpecificAlarmsEnabled()) {
        const TCardSpecificAlarmCollection catalogue(unit);
        for (int i = 0; i < catalogue.Count(); ++i) {
            const TCardSpecificAlarmItem& item = catalogue.GetItem(i);
            TKova_Relay_Alarm alarm;
            item.GetDisplayText(alarm.Text);
            alarm.Code = CardAlarmEntry(item.Slot, item.AlarmId);
            m_available.append(alarm);
        }
    } else {
        const int count = unit.GetAlarmTypeCount();
        for (int i = 0; i < count; ++i) {
            TAlarmType type;
            unit.GetAlarmType(i, type);
            m_available.append({ type.Name, uint16_t(type.Code & 0xFF) });
        }
    }
    for (uint8_t group : { CriticalGroupCode, MajorGroupCode, MinorGroupCode, AcoBuzzerCode })
        m_available.append({ GroupAlarmText(group), group });
    // An alarm without a code cannot be assigned: it would read as empty.
    m_available.removeIf([](const TKova_Relay_Alarm& a) { return (a.Code & 0xFF) == 0; });

    for (uint16_t entry : entries) {
        // A low byte of 0 marks an unused position, even if the high byte names a slot.
        if ((entry & 0xFF) == 0)
            continue;
        const auto it = std::find_if(m_available.begin(), m_available.end(),
            [entry](const TKova_Relay_Alarm& a) { return a.Code == entry; });
        if (it != m_available.end()) {
            // Moving the alarm keeps it in one list at a time. The copy has to come before the
            // erase, which makes the iterator invalid. A repeated entry is then no longer
            // available but already assigned, so it is dropped.
            m_assigned.append(*it);
            m_available.erase(it);
        } else if (std::none_of(m_assigned.begin(), m_assigned.end(),
                       [entry](const TKova_Relay_Alarm& a) { return a.Code == entry; })) {
            // An entry the unit does not offer is kept as assigned, so that Entries writes it back
            // instead of losing it.
            m_assigned.append({ CardAlarmText(unit, entry), entry });
        }
    }
    Sort(m_available);
    Sort(m_assigned);
}

void TKova_Relay_Assignment::Sort(QList<TKova_Relay_Alarm>& list)
{
    // Equal texts are ordered by code, so alarms that share a name still appear in a fixed order.
    std::stable_sort(list.begin(), list.end(), [](const TKova_Relay_Alarm& a, const TKova_Relay_Alarm& b) {
        const int byText = QString::compare(QString::fromLatin1(a.Text), QString::fromLatin1(b.Text),
            Qt::CaseInsensitive);
        return byText != 0 ? byText < 0 : a.Code < b.Code;
    });
}

// Moves all the requested alarms or none. Codes that are not available are ignored, and a request
// that leaves nothing to move succeeds.
bool TKova_Relay_Assignment::Assign(const QList<uint16_t>& codes, QByteArray& error)
{
    QList<TKova_Relay_Alarm> moving;
    for (const TKova_Relay_Alarm& a : m_available)
        if (codes.contains(a.Code))
            moving.append(a);
    if (moving.isEmpty())
        return true;
    // Tested before either list changes, so a refusal leaves both as they were. RelayAlarmLimit
    // must not exceed 10, the number of positions Entries can fill.
    if (m_assigned.size() + moving.size() > RelayAlarmLimit) {
        error = RelayLimitText;
        return false;
    }
    m_available.removeIf([&codes](const TKova_Relay_Alarm& a) { return codes.contains(a.Code); });
    m_assigned += moving;
    // Removal keeps the available list in order, so sorting is needed just for the list that grew.
    Sort(m_assigned);
    return true;
}

void TKova_Relay_Assignment::Unassign(const QList<uint16_t>& codes)
{
    // The alarms are copied across before they are removed, since afterwards their texts would be
    // gone.
    for (const TKova_Relay_Alarm& a : m_assigned)
        if (codes.contains(a.Code))
            m_available.append(a);
    m_assigned.removeIf([&codes](const TKova_Relay_Alarm& a) { return codes.contains(a.Code); });
    Sort(m_available);
}

std::array<uint16_t, 10> TKova_Relay_Assignment::Entries() const
{
    // Starts as all zeros, so positions left over read as unused when the entries are loaded
    // again. The codes follow the sorted order of the list, not the positions they were loaded
    // from.
    std::array<uint16_t, 10> entries {};
    for (int i = 0; i < m_assigned.size() && i < RelayAlarmLimit; ++i)
        entries[size_t(i)] = m_assigned[i].Code;
    return entries;
}

// ---- Operations run at once ----------------------------------------------------------------

bool RestorePrimaryLink(TKova& unit)
{
    if (Refused(unit, "Restore to primary"))
        return false;
    unit.RestorePrimary();
    return true;
}

bool SendClearAlarms(TKova& unit)
{
    if (Refused(unit, "Clear alarms"))
        return false;
    unit.ClearAlarms();
    return true;
}

bool ForceCardReboot(TKova& unit, int slot)
{
    // The slot is tested first, so a number outside 1 to 8 returns false without a console line.
    if (slot < 1 || slot > 8 || Refused(unit, "Card reboot"))
        return false;
    unit.RebootCard(slot);
    return true;
}

bool SetRackTime(TKova& unit)
{
    if (Refused(unit, "Setting the rack's time"))
        return false;
    unit.UpdateUnitTime();
    unit.RefreshUnitTime();
    return true;
}

bool RefreshRackTime(TKova& unit)
{
    // Does not ask Refused: the rack's time may be fetched in a read-only view too.
    unit.RefreshUnitTime();
    return true;
}

void ApplyAutoClearAlarms(TKova& unit)
{
    TKova_MCU_Configuration rec;
    // Does nothing, and writes no console line, when there is no record or the model refuses
    // edits. The record must be fetched first, as it supplies the flag that is passed on.
    if (unit.Model().GetMCUConfiguration(rec) && !unit.Model().EditsRefused())
        unit.SetAutoClearAlarms(rec.HardwareAlarmsAutoClear);
}
