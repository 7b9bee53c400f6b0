// Decoding of the records a Cassedo/Tallisar unit sends: the three card
// records, the presets and their name pages, the port ranges, the
// algorithm preferences and the SIP line states. Every decoder checks the
// record's length before it reads; a short record changes nothing.
#include "cassedo_tallisar/CassedoTallisar_Decode.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Sip.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "util/Console.h"

namespace {

// Reads a record whose length was checked against the largest offset read.
class TWireRecord {
public:
    // Keeps a view and copies nothing, so the record's bytes must outlive this object. The
    // decoders below hold it only as a local.
    explicit TWireRecord(QByteArrayView record) : m_r(record) {}
    // The cast to quint8 comes before any shift: a plain char may be signed, and a byte of 0xF0
    // would then widen to a negative number and spoil the results of Word, Long and the bit tests.
    quint8 Byte(int at) const { return quint8(m_r[at]); }
    quint8 Flag(int at) const { return Byte(at) != 0 ? 1 : 0; }
    // High byte first: the bytes 0x01 0x2C give 300.
    quint16 Word(int at) const { return quint16(Byte(at) << 8 | Byte(at + 1)); }
    // The high word is widened to quint32 before the shift, so a set top bit does not run into the
    // sign of an int.
    quint32 Long(int at) const { return quint32(Word(at)) << 16 | Word(at + 2); }
    // The characters up to the first NUL within Size bytes.
    QByteArray Text(int at, int size) const
    {
        // sliced requires At + Size to lie inside the record; nothing is checked here, so the
        // decoder's length check has to cover the field.
        const QByteArrayView field = m_r.sliced(at, size);
        const qsizetype end = field.indexOf('\0');
        // A field without a NUL is taken at its full size. The result is a deep copy, so the text
        // may outlive the record.
        return (end < 0 ? field : field.first(end)).toByteArray();
    }
    // Four bytes, first octet first.
    QByteArray Address(int at) const
    {
        return QByteArray::number(Byte(at)) + '.' + QByteArray::number(Byte(at + 1)) + '.'
            + QByteArray::number(Byte(at + 2)) + '.' + QByteArray::number(Byte(at + 3));
    }
    // The number of bytes read follows the size of the target array, so resizing such a member
    // also changes which part of the record is read.
    template <size_t N>
    void Raw(int at, std::array<uint8_t, N>& to) const
    {
        for (size_t i = 0; i < N; ++i)
            to[i] = Byte(at + int(i));
    }

private:
    QByteArrayView m_r;
};

// The MPEG rate of the sample-rate bits S: as is, except for types 14 and
// 4, where 0-2 are mapped and 3 answers Unchanged.
quint8 MpegRateOf(int type, int s, quint8 unchanged)
{
    static constexpr quint8 type14[3] = {3, 1, 2};
    static constexpr quint8 type4[3] = {4, 3, 5};
    if (type != 14 && type != 4)
        return quint8(s);
    // Keeps the index inside the three-entry tables; callers pass a two-bit value, so only 3 ends
    // here.
    if (s > 2)
        return unchanged;
    return type == 14 ? type14[s] : type4[s];
}

// Remote hardware byte into the legacy and third-party flags; others leave
// both.
void SplitRemoteHardware(quint8 value, uint8_t& legacy, uint8_t& thirdParty)
{
    switch (value) {
    case 0: legacy = 1; thirdParty = 0; break;
    case 1: legacy = 1; thirdParty = 1; break;
    case 2: legacy = 0; thirdParty = 0; break;
    default: break;
    }
}

} // namespace

// True means the record is to be dropped, so callers return false on it. A record longer than
// needed is accepted and its extra bytes are ignored. The console line names the unit and both
// lengths.
bool TCassedoTallisar_Decoder::RefuseRecord(const char* what, QByteArrayView record, int needed) const
{
    if (record.size() >= needed)
        return false;
    Console().AddError(QByteArray(what) + " from " + m_unit.IPAddress() + " dropped: " + QByteArray::number(record.size())
        + " bytes, " + QByteArray::number(needed) + " needed");
    return true;
}

// Decodes into a local record, copies what the unit keeps outside of it, rates the alarm codes and
// only then stores the record, so a refused record leaves the held one alone. The tile and the
// status part are told after the store.
bool TCassedoTallisar_Decoder::ProcessMcuRecord(int, QByteArrayView record)
{
    if (RefuseRecord("MCU record", record, CassedoTallisarRecords::McuConfigurationBytes))
        return false;
    // Taken before the new record is stored, because it asks whether one was held before this
    // arrival; the countdown at the end depends on it.
    const bool isNew = !m_unit.m_mcu.Held();
    m_unit.AddTraceLine("7,12 - MCU Cfg Received, bNewActive=" + QByteArray(isNew ? "1" : "0") + ": "
        + TCassedoTallisar::TraceTime());
    const TWireRecord r(record);
    TCassedoTallisar_MCU_Configuration m;
    m.UnitRevision = r.Text(2, 10);
    m.SerialNumber = r.Text(12, 10);
    m.UnitIPAddress = r.Address(24);
    m.SubnetMask = r.Address(28);
    m.Gateway = r.Address(32);
    r.Raw(36, m.PassThroughBytes);
    // Signed: a byte of 0xFF is stored as -1.
    m.ReportedByteA = int8_t(r.Byte(48));
    // The word is divided by 12 with the remainder dropped: 36 gives 3, 40 also gives 3.
    m.PassThroughCount = r.Word(91) / 12;
    r.Raw(93, m.CriticalAlarmCodes);
    r.Raw(113, m.MajorAlarmCodes);
    r.Raw(133, m.MinorAlarmCodes);
    // Inverted: a zero byte gives 1, any other value gives 0.
    m.PassThroughFlagB = r.Byte(153) == 0 ? 1 : 0;
    m.PassThroughByteA = r.Byte(154);
    m.PassThroughWord = r.Word(155);
    m.PassThroughByteB = r.Byte(157);
    m.ReportedByteB = r.Byte(158);
    m.PrimaryMode = r.Byte(160);
    m.BackupMode = r.Byte(161);
    m.PrimarySelection = r.Byte(164);
    m.BackupSelection = r.Byte(165);
    m.X21AudioProfile = r.Byte(167);
    m.IPProfileChoice = r.Byte(168);
    m.SpeedDialChoice = r.Byte(169);
    m.AudioProfile = r.Byte(170);
    // The Audio Profiles page follows the profile the unit runs.
    m_unit.SelectAudioProfileForEdit(m.AudioProfile);
    m.ReportedAudioProfile = r.Byte(171);
    m.ReportedByteC = r.Byte(172);
    m.ManualAudio = r.Byte(174);
    m.MACAddress = r.Text(175, 18);
    m.PassThroughFlagC = r.Flag(193);
    m.IsdnRevision = r.Text(204, 30);
    for (int i = 0; i < 5; ++i) {
        // The five addresses lie four bytes apart from 234 to 253. Their enable flags share byte
        // 254, lowest bit first: 0x05 enables the first and the third destination.
        m.TrapDestinations[size_t(i)] = r.Address(234 + 4 * i);
        m.TrapEnabled[size_t(i)] = (r.Byte(254) >> i) & 1;
    }
    m.PreferredDNS = r.Address(255);
    m.AlternateDNS = r.Address(259);
    m.DspRevision = r.Text(263, 12);
    m.NtpEnabled = r.Flag(275);
    // The offset is signed, so 0xFB is read as -5.
    m.NtpGmtOffset = int8_t(r.Byte(276));
    m.NtpPrimaryAddress = r.Address(277);
    m.NtpSecondaryAddress = r.Address(281);
    m.NtpSyncTime = r.Long(285);
    m.PortFallback = r.Byte(290);
    m.PortControl = r.Byte(291);
    m.PortSetting = r.Byte(292);
    m.IPAddress2 = r.Address(293);
    m.SubnetMask2 = r.Address(297);
    m.Gateway2 = r.Address(301);
    m.MACAddress2 = r.Text(305, 18);
    m.ReportedText = r.Text(323, 10);
    m.SnmpReadCommunity = r.Text(334, 32);
    m.SnmpWriteCommunity = r.Text(366, 32);
    m.SuppressPsu2Alarms = r.Flag(398);
    m.AuthenticationRequired = r.Flag(399);
    m.SwitchoverEnabled = r.Flag(400);
    m.SwitchoverSeconds = r.Byte(401);
    m.SuppressFanAlarms = r.Flag(402);

    // These copies read m and therefore have to stay above the std::move that stores it.
    m_unit.SetIPTransportCard_IPAddress(m.UnitIPAddress);
    m_unit.ReportedAddress1 = m.UnitIPAddress;
    m_unit.ReportedAddress2 = m.IPAddress2;
    m_unit.AuthenticationRequired = m.AuthenticationRequired != 0;
    m_unit.ReportedPrimaryMode = m.PrimaryMode;
    m_unit.ReportedBackupMode = m.BackupMode;
    // A code in several lists ends with the highest category; 0 is a free
    // place.
    ResetAlarmCodeSeverity();
    // The order of the lists sets the rank: minor 1, major 2, critical 3. A code in both the minor
    // and the critical list is first set to 1 and then overwritten with 3. Codes in no list keep
    // the 255 of the reset.
    const std::array<const std::array<uint8_t, 20>*, 3> lists {
        &m.MinorAlarmCodes, &m.MajorAlarmCodes, &m.CriticalAlarmCodes};
    for (size_t severity = 0; severity < lists.size(); ++severity)
        for (const uint8_t code : *lists[severity])
            if (code != 0)
                m_unit.AlarmCodeSeverity[code] = quint8(severity + 1);
    // Both values are saved here because m is moved from in the next step and the tile still needs
    // them.
    const QByteArray revision = m.UnitRevision;
    const bool redrawTile = m.ReportedByteB != 0;
    m_unit.StoreReceivedMcuConfiguration(std::move(m));
    // A unit may have no tile; the record is stored either way.
    if (m_unit.Tile) {
        m_unit.Tile->SetMcuRecordHeld(true);
        m_unit.Tile->SetRevisionText(revision);
        if (redrawTile)
            m_unit.Tile->Redraw();
    }
    m_unit.Status().McuRecordArrived();
    // Only the first record starts this countdown; later ones leave it running as it is.
    if (isNew) {
        m_unit.UnitStatusCountdown = 10;
        m_unit.AddTraceLine("8 - ReqStatCt=10 (Process_MCU_struct): " + TCassedoTallisar::TraceTime());
    }
    return true;
}

// Fills two records from one: the codec settings, and the aux settings derived from the control
// bytes just decoded. Both are stored before the status part and the Connection Wizard are told.
bool TCassedoTallisar_Decoder::ProcessCodecRecord(int, QByteArrayView record)
{
    if (RefuseRecord("Codec record", record, CassedoTallisarRecords::CodecConfigurationBytes))
        return false;
    const TWireRecord r(record);
    TCassedoTallisar_CODEC_Configuration c;
    c.Slot = r.Byte(0);
    c.Valid = r.Flag(1);
    const QByteArray date = r.Text(22, 10);
    // Turns the six leading characters around in pairs: "240315" becomes "15/03/24". A shorter
    // text leaves the date at its default.
    if (date.size() >= 6)
        c.RevisionDate = date.mid(4, 2) + '/' + date.mid(2, 2) + '/' + date.mid(0, 2);
    TCassedoTallisar_Codec_Settings& s = c.CodecSettings;
    // The algorithm has to be decoded first, since the rate and the MPEG rate below are worked out
    // from it.
    s.Algorithm = quint8(AlgoIndexToAlgoType(r.Byte(33)));
    const quint8 mode = r.Byte(34);
    // The mode byte is shared: bits 0-2 go into the rate, bits 4-5 are the MPEG mode and bits 6-7
    // the MPEG rate. With 0x93 these are 3, 1 and 2, and the last becomes 5 for type 4 but stays 2
    // for type 14.
    s.Rate = quint8(RateFromModeSettings(s.Algorithm, r.Byte(36), mode & 7));
    s.MpegMode = (mode >> 4) & 3;
    // The record is a fresh one with no earlier rate to keep, so the unmapped value 3 falls back
    // to 0.
    s.MpegRate = MpegRateOf(s.Algorithm, mode >> 6, 0);
    const quint8 io = r.Byte(35);
    c.InputSelect = io & 1;
    // Inverted: a set bit means not linked.
    c.LinkInputOutput = (io & 2) ? 0 : 1;
    // One bit sets both fields; the input impedance has its own bit, the next one up.
    c.IOImpedance = c.OutputImpedance = (io >> 2) & 1;
    c.InputImpedance = (io >> 3) & 1;
    c.DigitalOutputFso = (io >> 4) & 3;
    const quint8 activity = r.Byte(51);
    // Highest bit first: 0x80 marks only the first of the four as active. The low four bits are
    // not used.
    for (int i = 0; i < 4; ++i)
        c.AudioActivity[size_t(i)] = (activity >> (7 - i)) & 1;
    // Each byte holds two levels, high half first: 0x5A gives 5 and 10.
    c.AudioActivityLevels = {int32_t(r.Byte(52) >> 4), int32_t(r.Byte(52) & 15), int32_t(r.Byte(53) >> 4), int32_t(r.Byte(53) & 15)};
    c.OutputActivityTimeout = r.Byte(54);
    c.RedialAttempts = r.Word(70);
    // Two blocks of eight 32-byte texts: the numbers fill 72 to 327, the SPIDs follow from 328 to
    // 583.
    for (int i = 0; i < 8; ++i) {
        c.IsdnNumbers[size_t(i)] = r.Text(72 + 32 * i, 32);
        c.IsdnSpids[size_t(i)] = r.Text(328 + 32 * i, 32);
    }
    c.FixedIsdn = r.Flag(664);
    c.MonoLR = r.Word(670) != 0;
    c.DialTimeout = int32_t(r.Long(675));
    c.IsdnDiagnosticsEnabled = r.Word(681) != 0;
    c.CallingOn = r.Word(683) != 0;
    // Inverted, unlike the words around it: zero means the logs are enabled.
    c.LogsEnabled = r.Word(685) == 0;
    s.IsdnRate = r.Byte(1029);
    c.SpeedDialRedial = r.Word(1030) != 0;
    c.AuxControl = r.Byte(1034);
    const quint8 loopback = r.Byte(1036);
    // 1 and 4 both count as loopback 1 and 2 stays 2; any other value, 3 included, turns it off.
    c.AudioLoopback = (loopback == 1 || loopback == 4) ? 1 : loopback == 2 ? 2 : 0;
    c.AuxChannelControl = r.Byte(1037);
    c.IsdnCountry = int32_t(r.Long(1038));
    c.PanicDialNumber = r.Byte(1046);
    c.Layer1TeiDrop = r.Word(1051) != 0;
    c.RelayControl = r.Byte(1053);
    c.IsdnNetwork = int32_t(r.Long(1054));
    c.BackupClockMaster = r.Word(1062) != 0 ? 255 : 0;
    s.Imux = r.Byte(1065);
    c.PanicDialEnabled = r.Flag(1066);
    c.RelayOutputs = r.Byte(1069);
    // Laid out like the mode byte above, but the rate bits are stored as they come, without
    // MpegRateOf.
    s.IsdnMpegMode = (r.Byte(1078) >> 4) & 3;
    s.IsdnMpegRate = r.Byte(1078) >> 6;
    c.NetworkFailTime = r.Byte(1079);
    c.NetworkRestoreTime = r.Byte(1080);
    c.InputSilenceTimeout = r.Byte(1083);
    c.DigitalInputLossAlarm = r.Flag(1084);
    c.DataOverVoice = r.Flag(1085);
    // Shifted to a signed level: 207 gives 0, 0 gives -207 and 255 gives 48.
    c.InputClipLevel = int(r.Byte(1087)) - 207;
    // Runs the other way round: 255 gives 0 and 0 gives 255.
    c.OutputClipLevel = 255 - int(r.Byte(1089));
    r.Raw(1090, c.PanicDialInterface);
    r.Raw(1098, c.PanicDialEntry);
    r.Raw(1106, c.PanicDialMasterSlave);

    // The aux settings travel in the same record; units without a version
    // text know only the embedded aux data.
    TCassedoTallisar_Aux_Configuration a;
    const quint8 aux = c.AuxControl;
    // The aux control byte holds the baud rate in bits 0-3, the aux mode in bits 4-6 and Re66x in
    // bit 7. For a unit with a version text, 0x25 gives baud rate 5, mode bits 2, aux data enabled
    // and AuxDataMode 1.
    const int auxBits = (aux >> 4) & 7;
    // Without a version text only the lowest mode bit counts: mode bits of 2 mean disabled there,
    // but enabled on other units.
    a.AuxDataEnabled = m_unit.LacksVersionText() ? (aux >> 4) & 1 : (auxBits != 0 ? 1 : 0);
    // Codes from 10 up are folded to 3, so the stored value lies in 0 to 9.
    a.BaudRate = quint8((aux & 15) == 3 || (aux & 15) >= 10 ? 3 : aux & 15);
    a.ChannelSetup = (c.AuxChannelControl >> 4) & 1;
    a.Re66x = (aux >> 7) & 1;
    if (m_unit.LacksVersionText()) {
        // The relay, opto input and remote control fields are not read for such a unit and keep
        // their defaults.
        a.AuxDataMode = a.AuxDataEnabled ? 2 : 0;
    } else {
        // The numbering is crossed: 1 on the wire is mode 2 and 2 is mode 1. Other bit patterns
        // give mode 0, even where aux data counts as enabled.
        a.AuxDataMode = auxBits == 1 ? 2 : auxBits == 2 ? 1 : 0;
        const int relayMode = c.RelayControl & 3;
        // The two bits can also hold 3, which is stored as 0.
        a.RelayMode = relayMode == 1 || relayMode == 2 ? quint8(relayMode) : 0;
        a.RemoteControlMode = (c.RelayControl >> 2) & 1;
        a.OptoInputsActiveHigh = (c.RelayControl >> 3) & 1;
        for (int i = 0; i < 7; ++i)
            a.Relays[size_t(i)] = (c.RelayOutputs >> i) & 1;
        a.PulseStretching = (c.RelayControl >> 5) & 1;
    }
    // The aux settings are read out of c, so they have to be complete before c is moved away here.
    m_unit.StoreReceivedCodecConfiguration(std::move(c));
    m_unit.StoreReceivedAuxConfiguration(std::move(a));
    m_unit.Status().CodecRecordArrived();
    // The wizard is given the unit's held record, since c is already moved from.
    if (m_unit.ConnectionWizard && m_unit.HasCodecConfiguration())
        m_unit.ConnectionWizard->ShowCurrentCodec(m_unit.CodecConfiguration()->CodecSettings);
    return true;
}

bool TCassedoTallisar_Decoder::ProcessIPCardRecord(int, QByteArrayView record)
{
    // Decoded into a record of its own: the held one is replaced only by a
    // complete record.
    if (RefuseRecord("IP card record", record, CassedoTallisarRecords::IPCardConfigurationBytes))
        return false;
    const TWireRecord r(record);
    TCassedoTallisar_IP_Card_Configuration p;
    p.Valid = r.Flag(1);
    p.FpgaRevision = r.Text(16, 11);
    p.ReceiveEnabled = r.Flag(28);
    p.RxLatency = r.Word(29);
    p.MasterRxMode = r.Flag(31);
    // Counting from 1 puts the eight flags at 32 to 39 and the addresses at 40 to 71, right before
    // the UDP port.
    for (int i = 1; i <= 8; ++i) {
        p.TxRoutes[size_t(i - 1)].Enabled = r.Flag(31 + i);
        p.TxRoutes[size_t(i - 1)].Address = r.Address(36 + 4 * i);
    }
    p.UdpPort = r.Word(72);
    p.PacketSize = r.Word(74);
    p.Qos = r.Byte(76);
    p.MulticastReceive = r.Flag(77);
    p.MulticastTransmit = r.Flag(78);
    p.MulticastReceiveAddress = r.Address(80);
    p.SipStateFlag = r.Flag(84);
    p.SipStateA = r.Byte(85);
    p.SipStateB = r.Byte(86);
    r.Raw(88, p.SipDestinations);
    p.SipModeByte = r.Byte(96);
    p.RouteDirection = r.Byte(97);
    p.SipOptionFlag = r.Flag(99);
    p.SipQos = r.Byte(100);
    p.SipPacketSize = r.Word(101);
    p.SipLatency = r.Word(103);
    p.SipIPPort = r.Word(105);
    p.ResequencerEnabled = r.Flag(107);
    p.FecEnabled = r.Flag(108);
    p.FecStandardMode = r.Flag(109);
    p.SipReregTime = r.Word(110);
    m_unit.StoreReceivedIPCardConfiguration(std::move(p));
    m_unit.Status().IPCardRecordArrived();
    return true;
}

bool TCassedoTallisar_Decoder::ProcessAudioProfile(int number, QByteArrayView record)
{
    // The number is used as a table index, so it is checked before anything else; a bad one is
    // dropped without a console line.
    if (number < 0 || number >= TCassedoTallisar::AudioProfileCount)
        return false;
    if (RefuseRecord("Audio profile", record, CassedoTallisarRecords::AudioProfileBytes))
        return false;
    const TWireRecord r(record);
    // Unlike the card records, a preset is decoded in place: fields that are not assigned below
    // keep their earlier values.
    TAudioProfile& p = m_unit.m_audioProfiles[size_t(number)];
    p.Number = number;
    p.AesMode = r.Byte(1);
    p.Name = r.Text(2, 21);
    // Either of the two bytes being non-zero switches it on.
    p.AutoSync = (r.Byte(24) | r.Byte(25)) != 0;
    p.Algorithm = quint8(AlgoIndexToAlgoType(r.Byte(26)));
    const quint8 mode = r.Byte(28);
    p.Rate = quint8(RateFromModeSettings(p.Algorithm, r.Byte(27), mode & 7));
    p.MpegMode = (mode >> 4) & 3;
    // For types 14 and 4 the unmapped value 3 keeps the rate the preset already had.
    p.MpegRate = MpegRateOf(p.Algorithm, mode >> 6, p.MpegRate);
    p.Imux = r.Byte(29);
    p.IsdnApplicable = r.Flag(30);
    if (number == m_unit.ShownAudioProfile)
        m_unit.ShowEditedAudioProfile(number);
    m_unit.WaitingCountdown = 5;
    return true;
}

bool TCassedoTallisar_Decoder::ProcessSpeedDial(int number, QByteArrayView record)
{
    if (number < 0 || number >= m_unit.MaxSpeedDials())
        return false;
    if (RefuseRecord("Speed dial", record, CassedoTallisarRecords::SpeedDialBytes))
        return false;
    const TWireRecord r(record);
    TISDN_SpeedDial& d = m_unit.m_speedDials[size_t(number)];
    // The table is numbered from the start, so the first arrival of an
    // entry is remembered apart.
    if (number == m_unit.Calls().CallSpeedDial && !m_speedDialsReceived.test(size_t(number)))
        m_unit.Calls().CallDialAudioProfile = r.Byte(1);
    // Marked only after the test above; set earlier, the first arrival would look like a repeat
    // and the call would not get its audio profile. Later arrivals leave the call's profile alone.
    m_speedDialsReceived.set(size_t(number));
    d.Number = number;
    d.AudioProfile = r.Byte(1);
    d.Name = r.Text(2, 21);
    for (int i = 0; i < 8; ++i)
        d.DialNumbers[size_t(i)] = r.Text(23 + 21 * i, 21);
    m_unit.ReceivedSpeedDial = number;
    return true;
}

bool TCassedoTallisar_Decoder::ProcessIPProfile(int number, QByteArrayView record)
{
    if (number < 0 || number >= m_unit.MaxIPProfiles())
        return false;
    if (RefuseRecord("IP profile", record, CassedoTallisarRecords::IPProfileBytes))
        return false;
    const TWireRecord r(record);
    TIPProfile& p = m_unit.m_ipProfiles[size_t(number)];
    p.Number = number;
    p.AudioProfile = r.Byte(1);
    p.Name = r.Text(2, 21);
    p.ReceiveEnabled = r.Flag(23);
    p.RxLatency = r.Word(24);
    p.MasterRxMode = r.Flag(26);
    // The same scheme as in the IP card record at other offsets: flags at 28 to 35, addresses at
    // 36 to 67.
    for (int i = 1; i <= 8; ++i) {
        p.TxRoutes[size_t(i - 1)].Enabled = r.Flag(27 + i);
        p.TxRoutes[size_t(i - 1)].Address = r.Address(32 + 4 * i);
    }
    p.TransmitEnabled = r.Flag(28);
    p.UdpPort = r.Word(68);
    p.PacketSize = r.Word(70);
    p.Qos = r.Byte(72);
    p.MulticastReceive = r.Flag(73);
    p.MulticastTransmit = r.Flag(74);
    p.MulticastReceiveAddress = r.Address(76);
    p.AutodetectHardware = r.Flag(80);
    // A hardware byte above 2 leaves the two flags as the preset last had them, because the preset
    // is updated in place.
    SplitRemoteHardware(r.Byte(81), p.RemoteRxLegacy, p.RemoteRxThirdParty);
    SplitRemoteHardware(r.Byte(82), p.RemoteTxLegacy, p.RemoteTxThirdParty);
    m_unit.IPProfileReplyIndex = number;
    m_unit.IPProfileWaitIndex = number;
    m_unit.Calls().RefreshIPConnectionDisplay();
    return true;
}

bool TCassedoTallisar_Decoder::ProcessAudioProfileNames(QByteArrayView record)
{
    if (RefuseRecord("Audio profile names", record, AudioProfileNamesBytes))
        return false;
    const TWireRecord r(record);
    // Only the names change; the other fields of each profile stay as last decoded.
    for (int i = 0; i < TCassedoTallisar::AudioProfileCount; ++i)
        m_unit.m_audioProfiles[size_t(i)].Name = r.Text(21 * i, 21);
    m_unit.ShowEditedAudioProfile(m_unit.ShownAudioProfile);
    return true;
}

// Shared by the IP profiles and the speed dials, whose tables differ only in the preset type.
// Answers false, with a console line, for a bad page or a short record.
template <class Preset>
bool TCassedoTallisar_Decoder::DecodeNamePage(const char* what, int page, QByteArrayView record, Preset& presets)
{
    // Pages count from 1. Page 0 would give a negative first index below, so the check has to come
    // before any access to the table.
    if (page < 1 || page > 6) {
        Console().AddError(QByteArray(what) + " from " + m_unit.IPAddress() + " dropped: page " + QByteArray::number(page));
        return false;
    }
    if (RefuseRecord(what, record, PresetNamesBytes))
        return false;
    const TWireRecord r(record);
    const int first = NamesPerPage * (page - 1);
    // The second condition stops a page that reaches past the table at its last entry; the names
    // left over are ignored.
    for (int i = 0; i < NamesPerPage && first + i < TCassedoTallisar::PresetTableSize; ++i)
        presets[size_t(first + i)].Name = r.Text(21 * i, 21);
    return true;
}

bool TCassedoTallisar_Decoder::ProcessIPProfileNames(int page, QByteArrayView record)
{
    if (!DecodeNamePage("IP profile names", page, record, m_unit.m_ipProfiles))
        return false;
    // Set after each accepted page, not only after the last one, and not for a refused page.
    m_unit.IPProfilesReloaded = true;
    return true;
}

bool TCassedoTallisar_Decoder::ProcessSpeedDialNames(int page, QByteArrayView record)
{
    if (!DecodeNamePage("Speed dial names", page, record, m_unit.m_speedDials))
        return false;
    m_unit.SpeedDialsReloaded = true;
    return true;
}

bool TCassedoTallisar_Decoder::ProcessPortRanges(QByteArrayView record)
{
    if (RefuseRecord("Port ranges", record, CassedoTallisarRecords::PortRangesBytes))
        return false;
    const TWireRecord r(record);
    for (int i = 0; i < 6; ++i)
        m_unit.m_portRanges[size_t(i)] = r.Word(2 * i);
    m_unit.Status().ShowPortRanges();
    return true;
}

bool TCassedoTallisar_Decoder::ProcessAlgorithmPreferences(QByteArrayView record)
{
    if (RefuseRecord("Algorithm preferences", record, CassedoTallisarRecords::AlgorithmPreferencesBytes))
        return false;
    const TWireRecord r(record);
    // The entries lie eight bytes apart, of which the first six are read: the entry with index 2
    // starts at 16 and has its bit rate at 18 and 19.
    for (int k = 0; k < TCassedoTallisar::AlgorithmPreferenceCount; ++k) {
        TCassedoTallisar_Algorithm_Preference& p = m_unit.m_algorithmPreferences[size_t(k)];
        p.Used = r.Byte(8 * k);
        // Stored as sent, without the AlgoIndexToAlgoType conversion that the codec record and the
        // audio profiles go through.
        p.Algorithm = r.Byte(8 * k + 1);
        p.BitRate = r.Word(8 * k + 2);
        p.SamplingValue = r.Byte(8 * k + 4);
        p.ChannelMode = r.Byte(8 * k + 5);
    }
    if (m_unit.IsShownInWindow())
        m_unit.Sip().RefreshAlgorithmPreferenceList();
    return true;
}

bool TCassedoTallisar_Decoder::ProcessSipLineStates(int, QByteArrayView record)
{
    if (RefuseRecord("SIP line states", record, 4 * TCassedoTallisar::SipLineCount))
        return false;
    const TWireRecord r(record);
    // Four bytes a line: two single bytes, then a word. The braces fill the state by position, so
    // reordering its fields would mix up the values.
    for (int i = 0; i < TCassedoTallisar::SipLineCount; ++i)
        m_unit.SipLineStates[size_t(i)] = {r.Byte(4 * i), r.Byte(4 * i + 1), r.Word(4 * i + 2)};
    // The unit's single call state mirrors the first line, so it is copied after the loop has
    // refreshed that line.
    m_unit.SipCallState = {m_unit.SipLineStates[0].CallState, m_unit.SipLineStates[0].ErrorCode, m_unit.SipLineStates[0].Value};
    m_unit.Status().ShowSipLineStates();
    return true;
}

// 255 stands for a code in no alarm list; the MCU record decoder then writes 1 to 3 over it for
// the listed codes.
void TCassedoTallisar_Decoder::ResetAlarmCodeSeverity() { m_unit.AlarmCodeSeverity.fill(255); }

// Overwrites the caller's text in both cases: without a held MCU record it becomes empty.
void TCassedoTallisar::GetConfiguredIPAddress(QByteArray& text)
{
    text = m_mcu.Held() ? m_mcu.Get()->UnitIPAddress : QByteArray();
}
