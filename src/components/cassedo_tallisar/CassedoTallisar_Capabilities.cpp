// What a unit's firmware offers: pure queries over the version text and the
// feature words of message 44 and, for units that send no message 44, the
// MCU record's revision text.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

namespace {

// The revision limits, kept as extended values: a revision number is
// compared with them at that precision, so "V1.10" (1.1) is below 1.1099.
constexpr long double TooOldLimit = 1.1099L;
constexpr long double SnmpLimit = 1.1399L;
constexpr long double PerformanceLimit = 1.1599L;
constexpr long double NoVersionLimit = 0.001L;

// Feature word 2 bit n offers this algorithm type.
constexpr int AlgorithmByFeatureBit[22] = { 0, 1, 2, 3, 5, 8, 7, 10, 11, 15, 17, 13, 18, 12, 14, 6, 9, 4, 16, 19, 20,
    21 };

using CassedoTallisarModes::ModeIP;
using CassedoTallisarModes::ModeIsdn;
using CassedoTallisarModes::ModeSip;
using CassedoTallisarModes::ModeStandby;
using CassedoTallisarModes::ModeX21;

} // namespace

// Translates a position in feature word 2 into an algorithm type, and the two differ: bit 4 gives
// type 5 and bit 5 gives type 8. A bit outside 0 to 21 gives -1, so callers must test for that
// before using the result as an index.
int TCassedoTallisar_Capabilities::AlgorithmOfFeatureBit(int bit)
{
    return bit >= 0 && bit < 22 ? AlgorithmByFeatureBit[bit] : -1;
}

// Reads the table backwards: type 8 stands at index 5, so bit 5 of feature word 2 decides. Each
// type from 0 to 21 stands in the table once, so the first match settles the answer; a type not
// listed gives false.
bool TCassedoTallisar_Capabilities::SupportsAlgorithm(int algorithm) const
{
    for (int bit = 0; bit < 22; ++bit) {
        if (AlgorithmByFeatureBit[bit] == algorithm)
            return SupportsAlgorithmBit(bit);
    }
    return false;
}

double TCassedoTallisar::FirmwareVersionNumber() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (!mcu)
        return -1;
    return VersionTextToNumber(mcu->UnitRevision.trimmed(), false);
}

// Answers true only on evidence: no version text, a revision text that is present, and a number
// above 0.001 but not above 1.1099. So 1.10 is too old and 1.11 is not, while a missing record
// gives false.
bool TCassedoTallisar::IsFirmwareTooOld() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (!VersionText.isEmpty() || !mcu || mcu->UnitRevision.trimmed().isEmpty())
        return false;
    const long double v = FirmwareVersionNumber();
    return v > NoVersionLimit && v <= TooOldLimit;
}

bool TCassedoTallisar::SupportsSnmp() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (!VersionText.isEmpty() || !mcu || mcu->UnitRevision.trimmed().isEmpty())
        return true;
    const long double v = FirmwareVersionNumber();
    return v > SnmpLimit || v <= NoVersionLimit;
}

bool TCassedoTallisar::SupportsPerformanceMonitoring() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (QelUnitType() == utPellaro || QelUnitType() == utMivane || DualDestinationReceived || !mcu
        || mcu->UnitRevision.trimmed().isEmpty())
        return true;
    const long double v = FirmwareVersionNumber();
    return v > PerformanceLimit || v <= NoVersionLimit;
}

bool TCassedoTallisar::IsLinearAudioInIP() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration();
    // A pending primary mode of 0 or more goes before the record's, so the answer follows a mode
    // choice that the record does not hold yet.
    int mode = PendingPrimaryMode;
    if (mode < 0)
        mode = mcu ? mcu->PrimaryMode : -1;
    if (mode != ModeIP && mode != ModeSip)
        return false;
    const int algorithm = codec ? codec->CodecSettings.Algorithm : -1;
    return algorithm == 15 || algorithm == 17;
}

bool TCassedoTallisar::IsInActiveConnection()
{
    // One running-call test per mode (the call control's), by the mode the
    // unit's status reports: a mode changed at the front panel counts at
    // once, before its configuration record comes.
    bool active = false;
    switch (GetPrimaryMode()) {
    case ModeX21: active = Calls().IsX21CallRunning(); break;
    case ModeIP: active = Calls().IsIPCallRunning(); break;
    case ModeIsdn: active = Calls().IsIsdnCallRunning(); break;
    case ModeSip: active = Calls().IsSipCallRunning(); break;
    default: active = false; break;
    }
    // A held codec record with LogsEnabled at 0 turns a running call into "not active"; without a
    // codec record the call test alone decides.
    if (const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration())
        active = active && codec->LogsEnabled != 0;
    return active;
}

bool TCassedoTallisar::IsStreamActive() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (mcu && mcu->PrimaryMode == ModeSip)
        return IsSipCallStateSet();
    const TCassedoTallisar_IP_Card_Configuration* ip = IPCardConfiguration();
    if (!mcu || !ip)
        return false;
    return ip->ReceiveEnabled != 0 || ip->TxRoutes[0].Enabled != 0;
}

bool TCassedoTallisar::IsInStandby() const
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    return mcu && mcu->PrimaryMode == ModeStandby;
}

// Both outputs are set even when the answer is false. "31" gives level 3, set 1 and true; "72"
// keeps level 1, takes set 2 and gives false; a text shorter than two characters leaves 1 and 2.
bool TCassedoTallisar_Capabilities::ParseVersionText(int& hardwareLevel, int& algorithmSet) const
{
    hardwareLevel = 1;
    algorithmSet = 2;
    if (VersionText.size() < 2)
        return false;
    const char first = VersionText.at(0);
    const bool levelKnown = first >= '0' && first <= '4';
    if (levelKnown)
        hardwareLevel = first - '0';
    const char second = VersionText.at(1);
    if (second < '0' || second > '3')
        return false;
    algorithmSet = second - '0';
    return levelKnown;
}

// DisabledAlgorithms is indexed by algorithm type. For the first two unit types a clear bit must
// go through the table, so a clear bit 5 disables type 8; for the others, bit n of the mask is
// type n itself.
void TCassedoTallisar::UpdateDisabledAlgorithms()
{
    DisabledAlgorithms.reset();
    if (QelUnitType() == utPellaro || QelUnitType() == utMivane) {
        for (int bit = 0; bit < 22; ++bit) {
            if (!SupportsAlgorithmBit(bit))
                DisabledAlgorithms.set(size_t(AlgorithmByFeatureBit[bit]));
        }
        return;
    }
    const quint32 mask = OfferedAlgorithmMask();
    for (int type = 0; type < 22; ++type) {
        if (!((mask >> type) & 1u))
            DisabledAlgorithms.set(size_t(type));
    }
}

quint32 TCassedoTallisar_Capabilities::OfferedAlgorithmMask() const
{
    if (VersionText.isEmpty())
        return SupportedAlgorithmMask(0, true);
    int level = 0;
    int algorithmSet = 0;
    // The answer is not needed, because the algorithm set is usable even when parsing reports
    // false; the level is read only to satisfy the call.
    ParseVersionText(level, algorithmSet);
    return SupportedAlgorithmMask(algorithmSet, false);
}
