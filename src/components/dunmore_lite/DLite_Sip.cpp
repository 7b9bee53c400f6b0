// The SIP operations of a Dunmore Lite unit (DLite_Sip.h).
#include "dunmore_lite/DLite_Sip.h"

#include "base/Unit_Hourglass.h"
#include "dunmore_lite/DLite.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Local user, port ranges, algorithm preferences and the read-back request go to this slot
// whatever card the caller names. The SIP server and the address-book entries are sent with the
// caller's card argument instead.
constexpr int SipSlot = 8;
constexpr int AudioSlot = 1;

// One coding mode the unit offers.
struct TModeRow {
    const char* Description;
    // In kbps, so "1.536 mbps" is 1536. The largest value in the table, 2304, fits the 16-bit
    // Value of a stored preference.
    int BitRate;
    int Sampling;
    int Channel; // 0 mono, 1 stereo
    const char* Bandwidth;
};
struct TAlgorithmRow {
    // The number used in the option list and the stored preferences. It is not the row's position:
    // the fourth row has Id 6.
    int Id;
    const char* Name;
    bool Linear; // offered only with linear PCM (feature bit 2)
    std::vector<TModeRow> Modes;
};

constexpr int AlgorithmRows = 4;

// Row order matters: GetAlgorithmText takes the audio record's Algorithm minus 1 as the row index,
// so a new row belongs where that code expects it and AlgorithmRows has to grow with it. Within a
// row the first mode becomes the default in GetAlgorithmOptions. The Bandwidth texts must match
// those of BandwidthOfCode exactly, because they are compared as text.
const TAlgorithmRow Algorithms[AlgorithmRows] = {
    { 0, "Enhanced RURa 16-Bit", false,
        { { "3.5 kHz - Mono - 32 kbps", 32, 8, 0, "3.5 kHz" }, { "7.5 kHz - Mono - 64 kbps", 64, 16, 0, "7.5 kHz" },
            { "10 kHz - Mono - 96 kbps", 96, 24, 0, "10 kHz" }, { "15 kHz - Mono - 128 kbps", 128, 32, 0, "15 kHz" },
            { "22 kHz - Mono - 192 kbps", 192, 48, 0, "22 kHz" },
            { "3.5 kHz - Stereo - 64 kbps", 64, 8, 1, "3.5 kHz" },
            { "7.5 kHz - Stereo - 128 kbps", 128, 16, 1, "7.5 kHz" },
            { "10 kHz - Stereo - 192 kbps", 192, 24, 1, "10 kHz" },
            { "15 kHz - Stereo - 256 kbps", 256, 32, 1, "15 kHz" },
            { "22 kHz - Stereo - 384 kbps", 384, 48, 1, "22 kHz" } } },
    { 1, "Enhanced RURa 24-Bit", false,
        { { "15 kHz - Mono - 192 kbps", 192, 32, 0, "15 kHz" }, { "22 kHz - Mono - 288 kbps", 288, 48, 0, "22 kHz" },
            { "15 kHz - Stereo - 384 kbps", 384, 32, 1, "15 kHz" },
            { "22 kHz - Stereo - 576 kbps", 576, 48, 1, "22 kHz" } } },
    { 2, "Linear/PCM 16-Bit", true,
        { { "15 kHz - Mono - 512 kbps", 512, 32, 0, "15 kHz" }, { "22 kHz - Mono - 768 kbps", 768, 48, 0, "22 kHz" },
            { "15 kHz - Stereo - 1.024 mbps", 1024, 32, 1, "15 kHz" },
            { "22 kHz - Stereo - 1.536 mbps", 1536, 48, 1, "22 kHz" } } },
    { 6, "Linear/PCM 24-Bit", true,
        { { "15 kHz - Mono - 768 kbps", 768, 32, 0, "15 kHz" }, { "22 kHz - Mono - 1.152 mbps", 1152, 48, 0, "22 kHz" },
            { "15 kHz - Stereo - 1.536 mbps", 1536, 32, 1, "15 kHz" },
            { "22 kHz - Stereo - 2.304 mbps", 2304, 48, 1, "22 kHz" } } },
};

const TAlgorithmRow& AlgorithmRow(int index) { return Algorithms[index]; }

// The bandwidth text of an audio record's bandwidth code (empty: none).
const char* BandwidthOfCode(int code)
{
    // Code 4 has no text here and falls to the empty string with the unknown codes;
    // GetAlgorithmText then shows the algorithm name without a mode.
    switch (code) {
    case 0: return "3.5 kHz";
    case 1: return "7.5 kHz";
    case 2: return "10 kHz";
    case 3: return "15 kHz";
    case 5: return "22 kHz";
    default: return "";
    }
}

QString Key(const char* name) { return QString::fromLatin1(name); }
int RouteValue(const char* name, int def)
{
    return ReadRegistryInteger(Key(TDLite_Sip::RouteSection), Key(name), def);
}

} // namespace

void TDLite_Sip::RefuseReadOnly(const char* operation) const
{
    // The unit makes the decision and receives the operation name; this method only turns a
    // refusal into an exception. Callers run it first, so nothing has been stored or sent when it
    // throws.
    if (m_unit.RefuseReadOnlyAccess(operation))
        throw ESipError(ReadOnlyText);
}

// ---- Settings held in the unit ------------------------------------------------------------------

void TDLite_Sip::GetSipAddressBook(int, QList<TSipAddressBookEntry>& book)
{
    book.clear();
    for (const TDLite_Address_Book_Slot& slot : m_unit.AddressBook)
        book.append({ slot.Entry.SipUri, slot.Changed, true });
}

void TDLite_Sip::SetSipAddressBook(int, const QList<TSipAddressBookEntry>& book)
{
    // Entries beyond the unit's table are ignored, and a list shorter than the table leaves the
    // remaining slots as they were.
    const int count = std::min<int>(int(book.size()), DLiteSip::AddressBookEntries);
    for (int index = 0; index < count; ++index) {
        TDLite_Address_Book_Slot& slot = m_unit.AddressBook[size_t(index)];
        // The address is cut before the comparison, so an over-long text whose kept part equals
        // the stored one does not count as a change. Changed is only ever set here;
        // ApplySipSettings clears it when it uploads the slot.
        const QByteArray uri = book[index].Address.left(TDLite_SIP_Address_Entry::UriBytes);
        if (uri == slot.Entry.SipUri)
            continue;
        slot.Entry.SipUri = uri;
        slot.Entry.Index = uint32_t(index);
        slot.Changed = true;
    }
}

void TDLite_Sip::GetSipLocalUsers(int, QList<TSipLocalUser>& users)
{
    users = { { m_unit.LocalSipUser.SipUri, m_unit.LocalSipUser.Password } };
}

void TDLite_Sip::SetSipLocalUsers(int, const QList<TSipLocalUser>& users)
{
    // An empty list keeps the stored user. Of a longer list only the first user is taken, as the
    // unit holds one.
    if (users.isEmpty())
        return;
    m_unit.LocalSipUser.SipUri = users.first().Address.left(TDLite_Local_SIP_User_Record::UriBytes);
    m_unit.LocalSipUser.Password = users.first().Password.left(TDLite_Local_SIP_User_Record::PasswordBytes);
}

void TDLite_Sip::GetSipServerSettings(int, QByteArray& address, bool& peerToPeer, QByteArray& password)
{
    address = m_unit.SipServer.ServerAddress;
    peerToPeer = m_unit.SipServer.PeerToPeer;
    password = m_unit.SipServer.ServerPassword;
}

void TDLite_Sip::SetSipServerSettings(int, const QByteArray& address, bool peerToPeer)
{
    // The server password is not a parameter and stays as stored, although GetSipServerSettings
    // returns it.
    m_unit.SipServer.ServerAddress = address;
    m_unit.SipServer.PeerToPeer = peerToPeer;
}

void TDLite_Sip::GetRtpPortRanges(int, TRtpPortRanges& ranges)
{
    const TDLite_Port_Ranges& p = m_unit.PortRanges;
    ranges = { p.RtpFrom, p.RtpTo, p.AuxFrom, p.AuxTo, p.FecFrom, p.FecTo };
}

void TDLite_Sip::SetRtpPortRanges(int, const TRtpPortRanges& ranges)
{
    // Positions 0 to 5 are RTP from and to, aux from and to, FEC from and to, the same order
    // GetRtpPortRanges fills. Both sides have to change together or the ranges trade places.
    m_unit.PortRanges = { ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5] };
}

void TDLite_Sip::GetSipRouteSettings(int& ttl, int& latency, int& qos, int& packetSize, int& ipPort)
{
    ttl = RouteValue("TTL", DefaultTtl);
    ipPort = RouteValue("IPPort", DefaultIPPort);
    TDLite_IP_Configuration ip;
    // Latency, QoS and packet size come from the unit's IP record once there is one, and from the
    // registry before that. Values saved by SetSipRouteSettings go to the registry alone and enter
    // the record when SendSipRoute runs, so until then this method can still report the earlier
    // ones. TTL and port are read from the registry in both cases.
    if (m_unit.GetIPCardConfiguration(ip)) {
        latency = ip.ReceiveLatency;
        qos = ip.QoS;
        packetSize = ip.PacketSize;
    } else {
        latency = RouteValue("Latency", DefaultLatency);
        qos = RouteValue("Qos", DefaultQos);
        packetSize = RouteValue("PacketSize", DefaultPacketSize);
    }
}

void TDLite_Sip::SetSipRouteSettings(int ttl, int latency, int qos, int packetSize, int ipPort)
{
    const QString section = Key(RouteSection);
    WriteRegistryInteger(section, Key("TTL"), ttl);
    WriteRegistryInteger(section, Key("Latency"), latency);
    WriteRegistryInteger(section, Key("Qos"), qos);
    WriteRegistryInteger(section, Key("PacketSize"), packetSize);
    WriteRegistryInteger(section, Key("IPPort"), ipPort);
}

void TDLite_Sip::GetAlgorithmOptions(TAlgoPrefCollection& options)
{
    options.Clear();
    for (const TAlgorithmRow& row : Algorithms) {
        if (row.Linear && !m_unit.SupportsLinearPcm())
            continue;
        TAlgoPrefItem* item = options.Add();
        item->Algorithm = row.Id;
        item->Name = row.Name;
        // Reset for each algorithm, so each one has exactly one default mode: for Id 0 that is 3.5
        // kHz mono at 32 kbps, for Id 6 15 kHz mono at 768 kbps.
        bool first = true;
        for (const TModeRow& m : row.Modes) {
            TAlgoPrefModeItem* mode = item->Modes.Add();
            mode->Description = m.Description;
            mode->BitRate = m.BitRate;
            mode->SamplingRate = m.Sampling;
            mode->ChannelMode = m.Channel;
            mode->Bandwidth = m.Bandwidth;
            mode->IsDefault = first;
            first = false;
        }
    }
}

void TDLite_Sip::GetAlgorithmPreferences(int, int, TAlgoPrefSelectedAlgorithmCollection& list)
{
    list.Clear();
    for (const TDLite_Algorithm_Preference& entry : m_unit.AlgorithmPreferences) {
        if (entry.Used != 1)
            continue;
        TAlgoPrefSelectedAlgorithmItem* item = list.Add();
        item->Algorithm = entry.Algorithm;
        item->BitRate = entry.Value;
        item->SamplingRate = entry.ModeA;
        item->ChannelMode = entry.ModeB;
    }
}

void TDLite_Sip::SetAlgorithmPreferences(int, int, const TAlgoPrefSelectedAlgorithmCollection& list)
{
    // Every item first: a value that does not fit changes nothing.
    if (list.Count() > DLiteSip::PreferenceCount)
        throw std::out_of_range("At most 8 algorithm preferences are kept");
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        if (item->BitRate < 0 || item->BitRate > 65535)
            throw std::out_of_range("Algorithm preference " + std::to_string(i + 1) + ": bit rate out of range");
        if (item->SamplingRate < 0 || item->SamplingRate > 255)
            throw std::out_of_range("Algorithm preference " + std::to_string(i + 1) + ": sampling value out of range");
    }
    // Starts zeroed and replaces the whole stored set, so a shorter list also removes old entries:
    // with two items, entries 0 and 1 get Used 1 and the other six stay at 0, which
    // GetAlgorithmPreferences skips.
    TDLite_Algorithm_Preferences stored {};
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        TDLite_Algorithm_Preference& entry = stored[size_t(i)];
        entry.Used = 1;
        entry.Algorithm = uint8_t(item->Algorithm & 0xFF);
        entry.Value = uint16_t(item->BitRate);
        entry.ModeA = uint8_t(item->SamplingRate);
        entry.ModeB = uint8_t(item->ChannelMode & 0xFF);
    }
    m_unit.AlgorithmPreferences = stored;
}

// ---- Configuration checks ------------------------------------------------------------------------

bool TDLite_Sip::IsSipServerConfigured(int)
{
    const TDLite_SIP_Server_Address_Configuration& server = m_unit.SipServer;
    // An empty address names no server.
    return server.PeerToPeer
        || (!server.ServerAddress.isEmpty() && server.ServerAddress != SipPlaceholder::ServerAddress);
}

bool TDLite_Sip::IsSipAddressBookConfigured(int)
{
    return m_unit.AddressBook[0].Entry.SipUri != FactoryFirstEntryAddress;
}

bool TDLite_Sip::IsAlgorithmPreferenceConfigured(int, int)
{
    for (const TDLite_Algorithm_Preference& entry : m_unit.AlgorithmPreferences)
        if (entry.Used != 0)
            return true;
    return false;
}

bool TDLite_Sip::IsLocalSipUserConfigured(int, int)
{
    const QByteArray& uri = m_unit.LocalSipUser.SipUri;
    return !uri.isEmpty() && uri != SipPlaceholder::LocalUserAddress;
}

// The default of -1 stands for a missing value. SetSipRouteSettings writes PacketSize with the
// other route values, so its presence shows that they were saved. The section is shared, so the
// answer is the same for every unit.
bool TDLite_Sip::IsSipRouteConfigured(int) { return RouteValue("PacketSize", -1) != -1; }

// ---- Sending -------------------------------------------------------------------------------------

bool TDLite_Sip::SendSipRoute(bool receive, int waitSteps)
{
    // Works on a copy of the pending record, so the fields not set below, such as each route's
    // SipEntry, keep their values.
    TDLite_IP_Configuration ip;
    if (!m_unit.GetIPCardConfiguration(ip))
        throw ESipError("The unit's IP transport settings have not been received yet.");
    ip.ReceiveEnabled = receive;
    for (TDLite_IP_Route& route : ip.Routes)
        route.Enabled = false;
    ip.IPMode = 1;
    ip.LegacyMode = 0;
    ip.RouteDirection = 2;
    ip.MulticastTransmit = false;
    ip.MulticastReceive = false;
    // The registry holds plain integers, so they are clamped before narrowing: a latency of 70000
    // becomes 65535 rather than wrapping to 4464, and a QoS of 300 becomes 255 rather than 44.
    ip.ReceiveLatency = uint16_t(std::clamp(RouteValue("Latency", DefaultLatency), 0, 65535));
    ip.QoS = uint8_t(std::clamp(RouteValue("Qos", DefaultQos), 0, 255));
    ip.PacketSize = RouteValue("PacketSize", DefaultPacketSize);
    ip.IPPort = 0;
    // SendIPRecord takes no record, so the changed copy has to be stored as the pending one before
    // the send.
    m_unit.StorePendingIP(ip);
    if (!m_unit.SendIPRecord())
        throw ESipError("The SIP route could not be sent to the unit.");
    return m_unit.Pump(1, waitSteps);
}

bool TDLite_Sip::ApplySipSettings(int card)
{
    RefuseReadOnly("ApplySipSettings");
    if (m_unit.SipCallInProgress())
        throw ESipError(SipCallInProgressText);
    const TUnitHourglassScope hourglass;
    // A failed step ends in one of two ways: a send that returns false raises ESipError, for
    // example "The SIP server could not be sent to the unit.", while a Pump that returns false
    // makes the method return false. Either way the later steps do not run, and what was sent
    // before is not taken back.
    auto sent = [](bool ok, const char* what) {
        if (!ok)
            throw ESipError(QByteArray("The ").append(what).append(" could not be sent to the unit.").toStdString());
    };
    sent(m_unit.SendSipServer(card, m_unit.SipServer), "SIP server");
    if (!m_unit.Pump(1, 50))
        return false;
    sent(m_unit.SendLocalSipUser(SipSlot), "local SIP user");
    if (!m_unit.Pump(1, 50))
        return false;
    for (int index = 0; index < DLiteSip::UploadedAddressBookEntries; ++index) {
        TDLite_Address_Book_Slot& slot = m_unit.AddressBook[size_t(index)];
        // Only slots marked by SetSipAddressBook are uploaded, so applying twice without an edit
        // in between sends no address-book entry the second time.
        if (!slot.Changed)
            continue;
        slot.Changed = false;
        sent(m_unit.SendAddressBookEntry(card, index), "SIP address book");
        if (!m_unit.Pump(1, 50))
            return false;
    }
    sent(m_unit.SendPortRanges(SipSlot, m_unit.PortRanges), "port ranges");
    if (!m_unit.Pump(10, 10))
        return false;
    sent(m_unit.SendAlgorithmPreferences(SipSlot, m_unit.AlgorithmPreferences), "algorithm preferences");
    if (!m_unit.Pump(10, 10))
        return false;
    // Receive is switched off first and on second. The short-circuit keeps the second record from
    // going out when the first Pump returns false.
    if (!SendSipRoute(false, 50) || !SendSipRoute(true, 100))
        return false;
    m_unit.RequestSlotConfiguration(SipSlot);
    return true;
}

// ---- Calls ---------------------------------------------------------------------------------------

int TDLite_Sip::GetSipStreamId(int, int)
{
    const TDLite_IP_Configuration* ip = m_unit.IPConfiguration();
    // 0 is also a valid entry index, so the result does not tell a missing IP record from entry 0.
    return ip ? ip->Routes[0].SipEntry : 0;
}

int TDLite_Sip::AddSipAddressBookEntry(int card, const QByteArray& address)
{
    RefuseReadOnly("AddSipAddressBookEntry");
    // The limit is one below the field size, and a longer address is refused rather than cut, so a
    // typed destination is never dialled in shortened form.
    if (address.size() > TDLite_SIP_Address_Entry::UriBytes - 1)
        throw ESipError(AddressTooLongText);
    // Each typed address overwrites the previous one in this slot. The returned index is what
    // SipDial expects as its entryIndex.
    TDLite_Address_Book_Slot& slot = m_unit.AddressBook[size_t(TypedAddressEntry)];
    slot.Entry.SipUri = address;
    slot.Entry.Index = uint32_t(TypedAddressEntry);
    if (!m_unit.SendAddressBookEntry(card, TypedAddressEntry))
        throw ESipError("The SIP address could not be sent to the unit.");
    m_unit.Pump(1, 50);
    return TypedAddressEntry;
}

void TDLite_Sip::SipListen(int, int)
{
    RefuseReadOnly("SipListen");
    const TDLite_IP_Configuration* ip = m_unit.IPConfiguration();
    if (!ip)
        throw ESipError("The unit's IP transport settings have not been received yet.");
    // The operator is asked because SendSipRoute clears the enable of all eight routes. A refusal
    // returns with nothing sent and the pending record unchanged.
    if (ip->ReceiveEnabled || ip->Routes[0].Enabled) {
        TUnit_Commit_Prompt question;
        question.Kind = TUnit_Box::WarningYesNo;
        question.Text = ActiveRoutesQuestion;
        if (!m_unit.AskCommitPrompt(question))
            return;
    }
    if (SendSipRoute(false, 50) && SendSipRoute(true, 100))
        m_unit.RequestSlotConfiguration(SipSlot);
}

void TDLite_Sip::SipDial(int card, int line, int entryIndex)
{
    RefuseReadOnly("SipDial");
    if (entryIndex < 0 || entryIndex > DLiteSip::LastAddressBookIndex)
        throw ESipError("The SIP address book has no entry " + std::to_string(entryIndex) + ".");
    if (!IsSipCallActive(card, line))
        SipListen(card, line);
    // Read after SipListen, which rewrites the pending record. A copy taken earlier would put the
    // old mode and route settings back when stored below.
    TDLite_IP_Configuration ip;
    if (m_unit.GetIPCardConfiguration(ip) && ip.Routes[0].SipEntry != entryIndex) {
        ip.Routes[0].SipEntry = entryIndex;
        m_unit.StorePendingIP(ip);
        m_unit.SendIPRecord();
        if (!m_unit.Pump(1, 50))
            return;
    }
    // The call command carries no address-book entry; the unit takes it from route 1 of the IP
    // record, which is why that record is sent and pumped first. The second argument is 1 to dial
    // and 0 in SipHangUp.
    m_unit.SendSipCallCommand(0, 1);
}

void TDLite_Sip::SipHangUp(int, int)
{
    RefuseReadOnly("SipHangUp");
    m_unit.SendSipCallCommand(0, 0);
}

void TDLite_Sip::GetSipCallStatus(int, int, TSipCallStatus& status)
{
    // Copies the line state the unit object already holds and sends nothing; RequestSipStatus is
    // the call that asks the unit.
    const TDLite_SIP_Line_State& line = m_unit.SipLineStates[0];
    status.State = line.CallState;
    status.Error = line.ErrorCode;
    status.Attempt = line.Extra;
}

bool TDLite_Sip::IsSipCallActive(int, int)
{
    const TDLite_IP_Configuration* ip = m_unit.IPConfiguration();
    // A transmit-only route (direction 0) does not count as a call here, whereas GetActiveSipCalls
    // does not look at the direction when it decides whether to list one.
    if (!ip || !ip->ReceiveEnabled || ip->IPMode != 1 || ip->RouteDirection == 0)
        return false;
    const int error = m_unit.SipLineStates[0].ErrorCode;
    return error != 1 && error != 2 && error != 17;
}

void TDLite_Sip::GetActiveSipCalls(TSipActiveCallCollection& calls)
{
    const TDLite_IP_Configuration* ip = m_unit.IPConfiguration();
    if (!ip || !ip->ReceiveEnabled || ip->IPMode != 1)
        return;
    const TDLite_SIP_Line_State& line = m_unit.SipLineStates[0];
    // The item is appended and the collection is never cleared here, so a caller that refreshes a
    // list has to empty it first.
    TSipActiveCallItem* item = calls.Add();
    item->Unit = &m_unit;
    item->CallState = line.CallState;
    item->ErrorCode = line.ErrorCode;
    item->Attempt = line.Extra;
    item->Direction = ip->RouteDirection;
    item->RtpPort = ip->IPPort;
    item->LocalUserAgent = m_unit.LocalSipUser.SipUri;
    const int entry = ip->Routes[0].SipEntry;
    // SipEntry is a plain integer from the IP record and is checked before it indexes the address
    // book. Outside the range the item is still listed, with RemoteUserAgent not set.
    if (entry >= 0 && entry <= DLiteSip::LastAddressBookIndex)
        item->RemoteUserAgent = m_unit.AddressBook[size_t(entry)].Entry.SipUri;
    item->AlgorithmText = GetAlgorithmText();
    item->AudioCard = AudioSlot;
}

void TDLite_Sip::RequestSipStatus() { m_unit.RequestSipStatus(); }

QByteArray TDLite_Sip::GetAlgorithmText() const
{
    const TDLite_Audio_Configuration* audio = m_unit.GetAudioCardRecord();
    // Algorithm counts from 1 and the rows from 0. Algorithm 4 with bandwidth code 5 and Stereo 1
    // picks the last row and its 22 kHz stereo mode, giving "Linear/PCM 24-Bit - 22 kHz - Stereo -
    // 2.304 mbps". Algorithm 2 with code 0 finds no 3.5 kHz mode and gives "Enhanced RURa 24-Bit"
    // alone.
    if (!audio || audio->Algorithm < 1 || audio->Algorithm > AlgorithmRows)
        return "Unknown";
    const TAlgorithmRow& row = AlgorithmRow(audio->Algorithm - 1);
    const QByteArray bandwidth = BandwidthOfCode(audio->BandwidthCode);
    const int channel = audio->Stereo > 0 ? 1 : 0;
    for (const TModeRow& mode : row.Modes)
        if (!bandwidth.isEmpty() && bandwidth == mode.Bandwidth && mode.Channel == channel)
            return QByteArray(row.Name) + " - " + mode.Description;
    return row.Name;
}
