/*
 * Works out the values the control card's status page shows, reading the unit through const
 * references and returning fresh structs or texts. The alarm lamps come straight from the card
 * status flags; the other display fields are filled only after a copy of the control card's record
 * has been fetched, and when that fails the struct goes back early with HasRecord still false. The
 * clock and the forced-card-type check need no record.
 */
#include "kova/Kova_MCU_Status.h"
#include "util/Bits.h"

#include "kova/Kova_Object.h"

namespace {

TKova_Lamp RedWhen(bool set) { return set ? TKova_Lamp::Red : TKova_Lamp::Green; }
constexpr int NoRemotePreset = 99;

} // namespace

TKova_MCU_Status_Display KovaMCUStatusDisplay(const TKova& unit)
{
    TKova_MCU_Status_Display d;
    const quint8 f = unit.Model().CardStatus(TKova_Card_Model::McuSlot).StatusFlags;
    d.Minor = RedWhen(IsBitSet(f, 0));
    d.Major = RedWhen(IsBitSet(f, 1));
    d.Critical = RedWhen(IsBitSet(f, 2));
    d.Fan = RedWhen(IsBitSet(f, 3));
    d.PsuA = RedWhen(IsBitSet(f, 4));
    d.PsuB = RedWhen(IsBitSet(f, 5));
    TKova_MCU_Configuration mcu;
    if (!unit.Model().GetMCUConfiguration(mcu))
        return d;
    d.HasRecord = true;
    d.Temperature = QByteArray::number(mcu.FrameTemperature);
    // Bit 6 counts only while one of the two backup modes is on; with both off the lamp is gray
    // whatever the bit says.
    if (mcu.AutoBackup || mcu.IPAutoBackup) {
        d.BackupLabel = "Primary Mode Active:";
        d.Backup = RedWhen(IsBitSet(f, 6));
    } else {
        d.BackupLabel = "Backup Not Active :";
        d.Backup = TKova_Lamp::Gray;
    }
    return d;
}

TKova_MCU_Board_Display KovaMCUBoardDisplay(const TKova& unit)
{
    TKova_MCU_Board_Display d;
    TKova_MCU_Configuration mcu;
    if (!unit.Model().GetMCUConfiguration(mcu))
        return d;
    d.HasRecord = true;
    d.RevisionText = "Card Revision : V" + mcu.FirmwareVersionText;
    d.SerialText = "Card Serial Number : " + mcu.SecondVersionText;
    if (unit.PresetSwitchingEnabled() != 0) {
        d.PresetActive = TKova_Lamp::Green;
        d.PresetNumberText = "Preset Number : " + QByteArray::number(unit.ActivePreset());
    } else {
        d.PresetActive = TKova_Lamp::Red;
        d.PresetNumberText = "Preset Number : N/A";
    }
    if (mcu.RemotePresetNumber == NoRemotePreset) {
        d.RemotePreset = TKova_Lamp::Red;
        d.RemotePresetText = "Preset Number: N/A";
    } else {
        d.RemotePreset = TKova_Lamp::Green;
        d.RemotePresetText = "Preset Number: " + QByteArray::number(mcu.RemotePresetNumber);
    }
    return d;
}

QByteArray KovaPresetNameText(const TKova& unit)
{
    const bool retrieved = unit.Model().PresetNamesRetrieved;
    const qint32 active = unit.ActivePreset();
    // The range test runs before GetPresetName, so a number outside 1 to PresetCount is never
    // looked up.
    if (unit.PresetSwitchingEnabled() != 0 && retrieved && active >= 1 && active <= TKova_Card_Model::PresetCount)
        return "Preset Name: " + unit.GetPresetName(active);
    return retrieved ? "Preset Name: N/A" : "Preset Name: Not Retrieved";
}

QDateTime KovaRunningDateTime(const TKova& unit, const QDateTime& now)
{
    const QDateTime reported = unit.UnitTime();
    const QDateTime arrived = unit.UnitTimeArrived();
    if (!reported.isValid() || !arrived.isValid())
        return {};
    // Only the span since arrival is taken from now: a report of 12:00:00 that arrived 15 seconds
    // before now gives 12:00:15, even if the two clocks disagree.
    return reported.addMSecs(arrived.msecsTo(now));
}

bool KovaCanForceCardType(const TKova& unit, int slot)
{
    return unit.HasFeature(slot, 67) && unit.HasFeature(TKova_Card_Model::McuSlot, 66);
}
