// The three configuration records the program writes back to a unit with
// message type 5: the MCU record (card slot 9), the IP card record (slot 8)
// and the codec record (slot 1). Each builder zero-fills its record and
// writes only what the program may change; the unit's own reports
// (revisions, serial numbers, states) go back as zeros or fixed values.
//
// The builders work from the held records. A builder answers false, Record
// empty and a console line written, when its record is not held or a model
// value does not fit its wire field; bytes it does not name stay 0. The
// relay bytes of the codec record go out only once the unit's version text
// is known. Record bytes never reach the console (the MCU record carries
// the SNMP communities and the sign-in switch).
#include "cassedo_tallisar/CassedoTallisar_Uploads.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "util/Console.h"

namespace R = CassedoTallisarRecords;
using namespace CassedoTallisarWire;

namespace {

// name, type, datagram length, bytes 6-7, waits for the client
const TCassedoTallisar_Message SendMcuRecord { "SendMcuConfiguration", 5, 412, 0x01, 0x9C, true };
const TCassedoTallisar_Message SendIPCardRecord { "SendIPCardConfiguration", 5, 121, 0x00, 0x7A, true };
const TCassedoTallisar_Message SendCodecRecord { "SendCodecConfiguration", 5, 1123, 0x04, 0x64, true };

// The value the unit's records give a set Boolean in the two encodings.
char OneOrZero(int value) { return char(value ? 1 : 0); }
char FFOrZero(int value) { return char(value ? 0xFF : 0); }

// Writes the refusal (never the record's bytes) and leaves Record empty.
bool RecordRefused(QByteArray& record, const char* builder, const QByteArray& unit, const QByteArray& why)
{
    record.clear();
    Console().AddError(QByteArray(builder) + " for " + unit + ": " + why + "; nothing sent");
    return false;
}

QByteArray DoesNotFit(const char* field, qint64 value)
{
    return QByteArray(field) + " " + QByteArray::number(value) + " does not fit its field";
}

// The fixed block the write puts where the reply carries a revision text.
void PutRevisionPlaceholder(QByteArray& out, int offset) { out[offset] = char(63); }

// Audio loopback as the unit codes it: a local loop on an ISDN unit is 4.
quint8 LoopbackCode(int loopback, int primaryMode)
{
    switch (loopback) {
    case 1: return primaryMode == 3 ? 4 : 1;
    case 2: return 2;
    default: return 0;
    }
}

} // namespace

// ---- MCU record ------------------------------------------------------------------

bool TCassedoTallisar_Messages::BuildMcuRecord(QByteArray& record) const
{
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> held = m_unit.m_mcu.Shared();
    if (!held)
        return RecordRefused(record, "BuildMcuRecord", m_unit.IPAddress(), "no MCU record has been received");
    return BuildMcuRecord(*held, record);
}

bool TCassedoTallisar_Messages::BuildMcuRecord(const TCassedoTallisar_MCU_Configuration& m, QByteArray& record) const
{
    constexpr const char* builder = "BuildMcuRecord";
    const qint64 count = qint64(m.PassThroughCount) * 12;
    if (count < 0 || count > 0xFFFF)
        return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit("pass-through count", m.PassThroughCount));
    const struct {
        const char* Name;
        int32_t Value;
    } bytes[] = { { "port fallback", m.PortFallback }, { "port control", m.PortControl },
        { "port setting", m.PortSetting } };
    for (const auto& b : bytes)
        if (b.Value < 0 || b.Value > 255)
            return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit(b.Name, b.Value));

    QByteArray out(R::McuConfigurationBytes, '\0');
    PutRevisionPlaceholder(out, 2);
    PutRevisionPlaceholder(out, 12);
    PutAddress(out, 24, m.UnitIPAddress);
    PutAddress(out, 28, m.SubnetMask);
    PutAddress(out, 32, m.Gateway);
    for (int i = 0; i < 7; ++i)
        out[36 + i] = char(m.PassThroughBytes[size_t(i)]);
    out[90] = OneOrZero(m.PassThroughFlagA);
    PutWord(out, 91, int(count));
    for (int i = 0; i < 20; ++i) {
        out[93 + i] = char(m.CriticalAlarmCodes[size_t(i)]);
        out[113 + i] = char(m.MajorAlarmCodes[size_t(i)]);
        out[133 + i] = char(m.MinorAlarmCodes[size_t(i)]);
    }
    out[153] = char(m.PassThroughFlagB ? 0 : 1);
    out[154] = char(m.PassThroughByteA);
    PutWord(out, 155, m.PassThroughWord);
    out[157] = char(m.PassThroughByteB);
    out[160] = char(m.PrimaryMode);
    out[161] = char(m.BackupMode);
    out[164] = char(m.PrimarySelection);
    out[165] = char(m.BackupSelection);
    out[167] = char(m.X21AudioProfile);
    out[168] = char(m.IPProfileChoice);
    out[169] = char(m.SpeedDialChoice);
    out[170] = char(m.AudioProfile);
    out[193] = OneOrZero(m.PassThroughFlagC);
    quint8 trapsEnabled = 0;
    for (int k = 0; k < 5; ++k) {
        PutAddress(out, 234 + 4 * k, m.TrapDestinations[size_t(k)]);
        if (m.TrapEnabled[size_t(k)])
            trapsEnabled |= quint8(1u << k);
    }
    out[254] = char(trapsEnabled);
    PutAddress(out, 255, m.PreferredDNS);
    PutAddress(out, 259, m.AlternateDNS);
    out[275] = OneOrZero(m.NtpEnabled);
    out[276] = char(m.NtpGmtOffset);
    PutAddress(out, 277, m.NtpPrimaryAddress);
    PutAddress(out, 281, m.NtpSecondaryAddress);
    PutLong(out, 285, m.NtpSyncTime);
    out[290] = char(m.PortFallback);
    out[291] = char(m.PortControl);
    out[292] = char(m.PortSetting);
    PutAddress(out, 293, m.IPAddress2);
    PutAddress(out, 297, m.SubnetMask2);
    PutAddress(out, 301, m.Gateway2);
    PutText(out, 334, 32, m.SnmpReadCommunity);
    PutText(out, 366, 32, m.SnmpWriteCommunity);
    out[398] = FFOrZero(m.SuppressPsu2Alarms);
    out[399] = FFOrZero(m.AuthenticationRequired);
    out[400] = FFOrZero(m.SwitchoverEnabled);
    out[401] = char(m.SwitchoverSeconds & 0xFF);
    out[402] = FFOrZero(m.SuppressFanAlarms);
    record = out;
    out.fill('\0'); // the communities do not outlive the copy handed back
    return true;
}

// ---- IP card record ---------------------------------------------------------------

bool TCassedoTallisar_Messages::BuildIPCardRecord(int slot, QByteArray& record) const
{
    Q_UNUSED(slot); // the unit has one IP card; every caller names slot 8
    const std::shared_ptr<const TCassedoTallisar_IP_Card_Configuration> held = m_unit.m_ipCard.Shared();
    if (!held)
        return RecordRefused(record, "BuildIPCardRecord", m_unit.IPAddress(), "no IP card record has been received");
    return BuildIPCardRecord(*held, record);
}

bool TCassedoTallisar_Messages::BuildIPCardRecord(
    const TCassedoTallisar_IP_Card_Configuration& c, QByteArray& record) const
{
    constexpr const char* builder = "BuildIPCardRecord";
    if (c.RouteDirection < 0 || c.RouteDirection > 255)
        return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit("route direction", c.RouteDirection));

    // Only the SIP, FEC and clock settings: the stream settings reach the
    // unit with the IP profile and the IP connect.
    QByteArray out(R::IPCardConfigurationBytes, '\0');
    out[0] = char(9); // the unit expects 9 here, not the card's slot
    out[31] = OneOrZero(c.MasterRxMode);
    for (int i = 0; i < 8; ++i)
        out[88 + i] = char(c.SipDestinations[size_t(i)]);
    out[96] = char(c.SipModeByte);
    out[97] = char(c.RouteDirection);
    out[99] = char(c.SipOptionFlag);
    out[100] = char(c.SipQos);
    PutWord(out, 101, c.SipPacketSize);
    PutWord(out, 103, c.SipLatency);
    PutWord(out, 105, c.SipIPPort);
    out[107] = char(c.ResequencerEnabled);
    out[108] = char(c.FecEnabled);
    out[109] = char(c.FecStandardMode);
    PutWord(out, 110, c.SipReregTime);
    record = out;
    return true;
}

// ---- Codec record ---------------------------------------------------------------------

bool TCassedoTallisar_Messages::BuildCodecRecord(int slot, QByteArray& record) const
{
    constexpr const char* builder = "BuildCodecRecord";
    if (slot != TCassedoTallisar::CodecSlot)
        return RecordRefused(
            record, builder, m_unit.IPAddress(), "slot " + QByteArray::number(slot) + " holds no codec record");
    const std::shared_ptr<const TCassedoTallisar_CODEC_Configuration> held = m_unit.m_codec.Shared();
    if (!held)
        return RecordRefused(record, builder, m_unit.IPAddress(), "no codec record has been received");
    const TCassedoTallisar_CODEC_Configuration& c = *held;

    const qint64 audioIO = m_unit.SupportsSeparateImpedances()
        ? qint64(c.InputSelect) + 2 * (c.LinkInputOutput ? 0 : 1) + 4 * qint64(c.OutputImpedance)
            + 8 * qint64(c.InputImpedance) + 16 * qint64(c.DigitalOutputFso)
        : qint64(c.InputSelect) + 4 * qint64(c.IOImpedance) + 16 * qint64(c.DigitalOutputFso);
    if (audioIO < 0 || audioIO > 255)
        return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit("audio input/output setting", audioIO));
    const auto& levels = c.AudioActivityLevels;
    const qint64 outputLevels = 16 * qint64(levels[0]) + levels[1];
    const qint64 inputLevels = 16 * qint64(levels[2]) + levels[3];
    for (int32_t level : levels)
        if (level < 0 || level > 15)
            return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit("audio activity level", level));
    // The clip codes carry the window's list index in their low byte.
    const int inputClip = 207 + c.InputClipLevel;
    const int outputClip = 255 - c.OutputClipLevel;
    if (c.InputClipLevel < 0 || inputClip > 255)
        return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit("input clip level", c.InputClipLevel));
    if (c.OutputClipLevel < 0 || outputClip < 0)
        return RecordRefused(record, builder, m_unit.IPAddress(), DoesNotFit("output clip level", c.OutputClipLevel));

    QByteArray out(R::CodecConfigurationBytes, '\0');
    out[0] = char(3);
    out[35] = char(audioIO);
    out[37] = char(1);
    out[38] = char(0);
    for (int k = 0; k < 8; ++k) {
        PutText(out, 72 + 32 * k, 32, c.IsdnNumbers[size_t(k)]);
        PutText(out, 328 + 32 * k, 32, c.IsdnSpids[size_t(k)]);
    }
    static const quint8 activityBits[4] = { 0x80, 0x40, 0x20, 0x10 };
    quint8 activity = 0;
    for (int i = 0; i < 4; ++i)
        if (c.AudioActivity[size_t(i)])
            activity |= activityBits[i];
    out[51] = char(activity);
    out[52] = char(outputLevels);
    out[53] = char(inputLevels);
    out[54] = char(c.OutputActivityTimeout & 0xFF);
    PutWord(out, 70, c.RedialAttempts);
    out[664] = char(c.FixedIsdn);
    PutWord(out, 670, c.MonoLR);
    PutLong(out, 675, quint32(c.DialTimeout));
    PutWord(out, 681, c.IsdnDiagnosticsEnabled);
    PutWord(out, 683, c.CallingOn);
    PutWord(out, 685, c.LogsEnabled ? 0 : 1);
    out[687] = char(1);
    PutWord(out, 1030, c.SpeedDialRedial);
    out[1034] = char(c.AuxControl);
    out[1035] = char(10);
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
    out[1036] = char(LoopbackCode(c.AudioLoopback, mcu ? mcu->PrimaryMode : 0));
    out[1037] = char(c.AuxChannelControl);
    PutLong(out, 1038, quint32(c.IsdnCountry));
    out[1046] = char(c.PanicDialNumber);
    PutWord(out, 1051, c.Layer1TeiDrop);
    // Older firmware (no version text yet) reads these bytes otherwise.
    const bool relaysKnown = !m_unit.LacksVersionText();
    out[1053] = char(relaysKnown ? c.RelayControl : 0);
    PutLong(out, 1054, quint32(c.IsdnNetwork));
    PutWord(out, 1062, c.BackupClockMaster ? 1 : 0);
    PutWord(out, 1064, c.CodecSettings.Imux);
    out[1066] = char(c.PanicDialEnabled);
    out[1069] = char(relaysKnown ? c.RelayOutputs : 0);
    out[1079] = char(c.NetworkFailTime);
    out[1080] = char(c.NetworkRestoreTime);
    out[1083] = char(c.InputSilenceTimeout & 0xFF);
    out[1084] = char(c.DigitalInputLossAlarm);
    out[1085] = char(c.DataOverVoice);
    PutWord(out, 1086, inputClip | 0x100);
    PutWord(out, 1088, outputClip | 0x100);
    for (int k = 0; k < 8; ++k) {
        out[1090 + k] = char(c.PanicDialInterface[size_t(k)]);
        out[1098 + k] = char(c.PanicDialEntry[size_t(k)]);
        out[1106 + k] = char(c.PanicDialMasterSlave[size_t(k)]);
    }
    record = out;
    return true;
}

// ---- Senders ------------------------------------------------------------------------------

TCassedoTallisar_Send TCassedoTallisar_Messages::SendMcuConfiguration(int slot, const QByteArray& record)
{
    Q_UNUSED(slot); // the MCU record always goes to slot 9
    const QByteArray head(1, char(TCassedoTallisar::McuSlot));
    return SendRecordCommand(SendMcuRecord, "slot", TCassedoTallisar::McuSlot, head, record, R::McuConfigurationBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendIPCardConfiguration(int slot, const QByteArray& record)
{
    return SendRecordCommand(
        SendIPCardRecord, "slot", slot, QByteArray(1, char(slot)), record, R::IPCardConfigurationBytes);
}

TCassedoTallisar_Send TCassedoTallisar_Messages::SendCodecConfiguration(int slot, const QByteArray& record)
{
    return SendRecordCommand(
        SendCodecRecord, "slot", slot, QByteArray(1, char(slot)), record, R::CodecConfigurationBytes);
}
