/*
 * Does the calculations behind an IP card's pages without touching a widget: it decodes status
 * bytes and link words into lamps and texts, maps list indexes to stored codes and back, checks
 * typed numbers and answers questions about the streams. State stays with the caller:
 * ShowPortLink() takes what is on show and returns what to show next, and SyncStatisticsRows()
 * edits the list it is given. RunFillSteps() works through a list of fill steps, and
 * TDelayed_Refill holds a pending refill until its time has come.
 */
#include "kova/Kova_IP_Card.h"
#include "util/Bits.h"

#include "util/Console.h"

#include <cmath>
#include <exception>

namespace KovaIP {

namespace {


TKova_Lamp RedIf(bool raised) { return raised ? TKova_Lamp::Red : TKova_Lamp::Green; }

// A whole number as the operator typed it (optional sign, digits only).
std::optional<qlonglong> WholeNumber(const QByteArray& text)
{
    // Surrounding blanks are dropped; empty text, other characters or a number beyond 64 bits
    // leave ok false.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TQuick_Statistics QuickStatistics(const std::array<uint8_t, 7>& b)
{
    TQuick_Statistics q;
    q.CpuLoad = b[0];
    // Each value is two bytes, low byte first: 0x34, 0x12 reads as 0x1234.
    q.VcxoHighMark = uint16_t(b[1] | (b[2] << 8));
    q.VcxoLowMark = uint16_t(b[3] | (b[4] << 8));
    q.VcxoValue = uint16_t(b[5] | (b[6] << 8));
    return q;
}

// ---- Port speeds -------------------------------------------------------------------------

const QByteArrayList& PortSpeedItems()
{
    static const QByteArrayList items{"10 Mb Full", "10 Mb Half", "100 Mb Full", "100 Mb Half", "1000 Mb Full",
        "1000 Mb Half", "Auto"};
    return items;
}

namespace {
// Stored code by list index, in the order of PortSpeedItems(). The last three run backwards: index
// 4 stores 6 and index 6 stores 4. No code occurs twice, so PortSpeedIndex() can turn each one
// back.
constexpr uint8_t SpeedCodes[7] = {0, 1, 2, 3, 6, 5, 4};
}

uint8_t PortSpeedCode(int listIndex) { return listIndex >= 0 && listIndex < 7 ? SpeedCodes[listIndex] : 0; }

int PortSpeedIndex(uint8_t code)
{
    for (int i = 0; i < 7; ++i)
        if (SpeedCodes[i] == code)
            return i;
    return -1;
}

// ---- Link words --------------------------------------------------------------------------

TLink_State LinkState(uint16_t word, int port)
{
    // Port 0 has its state in bits 14 and 15, the other port in bits 6 and 7; the speed and duplex
    // fields in LinkText() are eight bits apart in the same way.
    switch ((word >> (port == 0 ? 14 : 6)) & 3) {
    case 0: return TLink_State::NotInitialised;
    case 1: return TLink_State::Up;
    case 2: return TLink_State::Down;
    default: return TLink_State::NoChange;
    }
}

QByteArray LinkText(uint16_t word, int port)
{
    static const char* const speeds[4] = {"10 Mbps ", "100 Mbps ", "1 Gbps ", ""};
    // Speed value 3 has an empty text, so the duplex part stands alone. For port 0 the word 0x4C00
    // holds state 1, speed 2 and a set bit 11: up, with "1 Gbps Full Duplex".
    const int speed = (word >> (port == 0 ? 9 : 1)) & 3;
    const bool full = IsBitSet(word, port == 0 ? 11 : 3);
    return QByteArray(speeds[speed]) + (full ? "Full Duplex" : "Half Duplex");
}

TPort_Display ShowPortLink(uint16_t word, int port, const TPort_Display& shown)
{
    TPort_Display out = shown;
    switch (LinkState(word, port)) {
    case TLink_State::NotInitialised:
        // Lamp and text are replaced only when the lamp changes, so a text already shown beside a
        // gray lamp stays; the down case does the same for red. Up is rewritten each time, since
        // speed or duplex can change while the lamp stays green.
        if (shown.Lamp != TKova_Lamp::Gray)
            out = {TKova_Lamp::Gray, "Interface not initialised"};
        break;
    case TLink_State::Up:
        out.Lamp = TKova_Lamp::Green;
        out.Text = LinkText(word, port);
        break;
    case TLink_State::Down:
        if (shown.Lamp != TKova_Lamp::Red)
            out = {TKova_Lamp::Red, "Interface down"};
        break;
    case TLink_State::NoChange: break;
    }
    return out;
}

// ---- Status ------------------------------------------------------------------------------

TStatus_Display StatusDisplay(const TKova_Card_Status& s, const TKova_IP_Configuration& c)
{
    // The short names cross the field numbers: f2 is ExtraStatus2 and f3 is ExtraStatus1.
    const uint8_t f1 = s.StatusFlags, f2 = s.ExtraStatus2, f3 = s.ExtraStatus1, levels2 = s.Indicator2;
    TStatus_Display d;
    d.JitterExceeding = RedIf(IsBitSet(f3, 2));
    d.LargeSequenceError = RedIf(IsBitSet(f3, 5));
    d.AudioMisconfiguration = RedIf(IsBitSet(f3, 3));
    d.TransmitInactive = RedIf(IsBitSet(f3, 0));
    d.ReceiveInactive = RedIf(IsBitSet(f3, 1));
    d.PacketDrop = RedIf(IsBitSet(f3, 4));
    if (c.DualPortBackup) {
        d.PrimaryBackup = RedIf(IsBitSet(f1, 4));
        d.SecondaryBackup = IsBitSet(f1, 5) ? TKova_Lamp::Green : TKova_Lamp::Gray;
    }
    d.LossOfRoutedConnection = TKova_Lamp::Green;
    d.LossOfPhysicalConnection = RedIf(IsBitSet(f1, 0));
    const uint8_t clock = ClockSource(c);
    // With clock source 0 these three keep their defaults. Relocking is enabled only while bit 7
    // is set and bit 6, which turns the PllLock lamp red, is clear.
    if (clock != 0) {
        d.PllLock = RedIf(IsBitSet(f1, 6));
        d.FallBack = IsBitSet(f1, 7) ? TKova_Lamp::Green : TKova_Lamp::Gray;
        d.RelockEnabled = IsBitSet(f1, 7) && !IsBitSet(f1, 6);
    }
    // The summary is written in stages and a later one replaces an earlier one, so the order of
    // these blocks matters. Values 1-6 are slots and 7-13 virtual slots, so 9 reads as Virtual
    // Slot 3; 14-254 set no text here.
    if (levels2 == 0 || levels2 == 255)
        d.SyncSummary = QByteArray("Network slave not sync'd to any stream");
    else if (levels2 <= 6)
        d.SyncSummary = "Network slave sync'd on stream assigned to slot " + QByteArray::number(levels2);
    else if (levels2 <= 13)
        d.SyncSummary = "Network slave sync'd on stream assigned to Virtual Slot " + QByteArray::number(levels2 - 6);
    // Drops the network slave text for any other clock source, before the AES block below may fill
    // in its own.
    if (clock != 0)
        d.SyncSummary = QByteArray("");
    if (!c.VcxoMaster) {
        d.ReferenceSync = SyncStream(c) == 0 ? TKova_Lamp::Gray : RedIf(IsBitSet(f1, 3));
        d.BackupSync = BackupSyncStream(c) == 0 ? TKova_Lamp::Gray : RedIf(IsBitSet(f2, 0));
    }
    if (c.VcxoMaster && clock == 0)
        d.SyncSummary = QByteArray("Network Master");
    if (clock == 1) {
        // Bit 7 is tested first, so the fallback texts win over the lock state. With bit 7 clear
        // and bit 6 set the summary stays empty.
        if (IsBitSet(f1, 7)) {
            if (c.VcxoMaster)
                d.SyncSummary = QByteArray("AES Sync failed, using internal clock");
            else if (levels2 == 255)
                d.SyncSummary = QByteArray("AES Sync failed, not sync'd to any stream");
            else if (levels2 < 7)
                d.SyncSummary = "AES Sync failed, sync'd to fallback stream assigned to slot " + QByteArray::number(levels2);
            else
                d.SyncSummary = "AES Sync failed, sync'd to fallback stream assigned to Virtual Slot "
                    + QByteArray::number(levels2 - 6);
        } else if (!IsBitSet(f1, 6)) {
            d.SyncSummary = QByteArray("Sync'd via the AES reference clock");
        }
    }
    return d;
}

TKova_Lamp ResequencerLamp(bool resequencerEnabled, const std::array<uint8_t, 32>& alarms)
{
    if (!resequencerEnabled)
        return TKova_Lamp::Gray;
    // Entries 24 to 31 are not looked at; one raised bit among the first 24 is enough for red.
    for (int i = 0; i < 24; ++i)
        if (alarms[size_t(i)] & 32)
            return TKova_Lamp::Red;
    return TKova_Lamp::Green;
}

// ---- Plots -------------------------------------------------------------------------------

int VcxoPlotPosition(uint16_t highMark, uint16_t lowMark, uint16_t value)
{
    // The scale of 100 spans twice the distance between the marks, which puts the low mark at 25
    // and the high mark at 75. With marks 1000 and 3000, d is 4000, b is 0 and s is 40, so a value
    // of 2000 gives 50. Nothing is clamped: 6000 gives 150.
    const int d = 2 * (int(highMark) - int(lowMark));
    const int b = int(lowMark) - d / 4;
    const double s = d / 100.0;
    // Equal or swapped marks leave no usable scale to divide by.
    if (!(s > 0))
        return 0;
    const double p = std::nearbyint((int(value) - b) / s); // halves to even
    if (!std::isfinite(p))
        return 0;
    return int(p);
}

// ---- Clock and synchronisation -------------------------------------------------------------

QByteArrayList ClockSourceItems(bool aes, bool gps)
{
    QByteArrayList items{"Internal"};
    if (aes)
        items << "AES";
    if (gps)
        items << "GPS";
    return items;
}

QByteArrayList SyncStreamItems(bool virtualCards)
{
    QByteArrayList items{"To Any Slot"};
    for (int n = 1; n <= 6; ++n)
        items << "To Slot " + QByteArray::number(n);
    if (virtualCards)
        for (int n = 1; n <= 7; ++n)
            items << "Virtual Card " + QByteArray::number(n);
    return items;
}

QByteArrayList BackupSyncStreamItems(bool virtualCards)
{
    // "None" comes last, so its index moves: 7 without virtual cards, 14 with them. The
    // conversions below therefore need the same virtualCards as the list was built with.
    QByteArrayList items = SyncStreamItems(virtualCards);
    items << "None";
    return items;
}

uint32_t SyncStreamValue(int index)
{
    // The "To Any Slot" entry is stored as 255, and so is a list without a selection.
    if (index <= 0)
        return 255;
    return uint32_t(index); // 1..6 slots, 7..13 virtual cards 1..7 stored as 6 + n
}

uint32_t BackupSyncStreamValue(int index, bool virtualCards)
{
    if (index == 0)
        return 255;
    if (index >= 1 && index <= 6)
        return uint32_t(index);
    // Index 7 is Virtual Card 1 in the long list and "None" in the short one. Index 14 and a
    // missing selection fall through to 0, no backup.
    if (index == 7)
        return virtualCards ? 7 : 0;
    if (index >= 8 && index <= 13)
        return uint32_t(index);
    return 0;
}

int SyncStreamIndex(uint32_t value)
{
    if (value <= 13)
        return int(value);
    if (value == 255)
        return 0;
    return -1;
}

int BackupSyncStreamIndex(uint32_t value, bool virtualCards)
{
    // The list lengths: 1 + 6 + 7 + 1 = 15 entries with virtual cards, 1 + 6 + 1 = 8 without. A
    // stored 0 selects the last entry.
    const int count = virtualCards ? 15 : 8;
    if (value == 0)
        return count - 1;
    if (value == 255)
        return 0;
    if (value <= 13 && int(value) < count)
        return int(value);
    return -1;
}

bool IsSyncStreamAvailable(const std::array<TKova_IP_Route, 32>& streams, int n, bool isVirtual)
{
    for (const TKova_IP_Route& s : streams) {
        if (!IsStreamEnabled(s))
            continue;
        const uint32_t direction = s.U32(KovaRoute::Direction);
        if (direction != 1 && direction != 2)
            continue;
        if (s.U32(KovaRoute::PayloadType) != 0)
            continue;
        // A virtual card is matched by its bridge number, 177 for n = 2; a slot by the first byte
        // of its 8-byte row in the channel map, offset 16 for n = 3. The range check on n keeps
        // that offset inside the map.
        if (isVirtual ? StreamBridgeChannel(s) == 175 + n
                      : (n >= 1 && n <= 8 && s.Data[size_t(KovaRoute::ChannelMap + 8 * (n - 1))] == 255))
            return true;
    }
    return false;
}

std::optional<QByteArray> ReferenceStreamText(uint32_t v)
{
    if (v >= 1 && v <= 6)
        return "Reference stream set: Sync on stream assigned to slot " + QByteArray::number(v);
    if (v >= 7 && v <= 13)
        return "Reference stream set: Sync on stream assigned to Virtual Slot " + QByteArray::number(v - 6);
    if (v == 255)
        return QByteArray("Reference stream set: Sync on stream assigned to any slot ");
    // 0 gets no text here, whereas BackupStreamText() words it as no backup stream.
    return std::nullopt;
}

std::optional<QByteArray> BackupStreamText(uint32_t v)
{
    if (v == 0)
        return QByteArray("Backup stream set: No backup stream selected");
    if (v >= 1 && v <= 6)
        return "Backup stream set: Stream assigned to slot " + QByteArray::number(v);
    if (v >= 7 && v <= 13)
        return "Backup stream set: Stream assigned to Virtual Slot " + QByteArray::number(v - 6);
    if (v == 255)
        return QByteArray("Backup stream set: Sync on stream assigned to any slot ");
    return std::nullopt;
}

// ---- Streams -----------------------------------------------------------------------------

bool IsStreamEnabled(const TKova_IP_Route& s) { return s.U32(KovaRoute::Enabled) != 0; }

// The bridge channel is the last byte of the 8 x 8 channel map, offset 63.
uint8_t StreamBridgeChannel(const TKova_IP_Route& s) { return s.Data[size_t(KovaRoute::ChannelMap + 7 * 8 + 7)]; }

int StreamCardIndex(const TKova_IP_Route& s)
{
    const int v = StreamBridgeChannel(s);
    // Bridge numbers 176-182 become card indexes 6-12, so 178 gives 8.
    return v >= 176 && v <= 182 ? v - 170 : -1;
}

std::array<bool, 7> LockedBridgeRows(const std::array<TKova_IP_Route, 32>& streams)
{
    std::array<bool, 7> locked{};
    for (const TKova_IP_Route& s : streams) {
        const int card = StreamCardIndex(s);
        // The test against 6 also keeps the -1 of a stream without a bridge channel from indexing
        // the array; cards 6-12 become rows 0-6.
        if (IsStreamEnabled(s) && card >= 6)
            locked[size_t(card - 6)] = true;
    }
    return locked;
}

bool IsPort1InUse(const TKova_IP_Configuration& config, const std::array<TKova_IP_Route, 32>& streams)
{
    if (config.DualPortBackup)
        return true;
    for (const TKova_IP_Route& s : streams) {
        const uint32_t port = s.U32(KovaRoute::EthernetPort);
        if (IsStreamEnabled(s) && (port == 1 || port == 128 || port == 129))
            return true;
    }
    return false;
}

bool CheckPort1Addresses(const TKova_IP_Configuration& config, const std::array<TKova_IP_Route, 32>& streams)
{
    // A port the card reports unset arrives as 0.0.0.0.
    auto unset = [](const QByteArray& text) {
        const QByteArray t = text.trimmed();
        return t.isEmpty() || t == "0.0.0.0";
    };
    // False needs all three fields unset and the port unused; one filled field or one enabled
    // stream on the port is enough for true.
    const TKova_IP_Port& p = config.Ports[1];
    const bool empty = unset(p.Address) && unset(p.SubnetMask) && unset(p.Gateway);
    return !empty || IsPort1InUse(config, streams);
}

bool AnySipStream(const std::array<TKova_IP_Route, 32>& streams)
{
    // Looks at the first 24 streams only and does not ask whether a stream is enabled.
    for (int i = 0; i < 24; ++i)
        if (streams[size_t(i)].U32(KovaRoute::Addressing) == 1)
            return true;
    return false;
}

// ---- SAP ---------------------------------------------------------------------------------

int SapSessionOf(const TKova_Sap_Session_Info& sessions, const TKova_IP_Route& stream)
{
    if (stream.U32(KovaRoute::Addressing) != 2 || stream.U32(KovaRoute::Direction) != 1)
        return -1;
    const uint16_t id = stream.U16(KovaRoute::SapId);
    // Identifier 0 counts as none, so it cannot match a session that holds 0 as well.
    if (id == 0)
        return -1;
    for (int i = 0; i < int(sessions.Sessions.size()); ++i) {
        const TKOVA_Sap_Info_Struct& s = sessions.Sessions[size_t(i)];
        if (s.Present && s.Identifier == id)
            return i;
    }
    return -1;
}

QByteArray SapAddressText(const TKOVA_Sap_Info_Struct& session)
{
    return session.SessionName + " - " + QByteArray::number(session.Identifier);
}

// ---- Ping --------------------------------------------------------------------------------

bool ParsePingPacketSize(const QByteArray& text, uint16_t& size, QByteArray& error)
{
    // A failure leaves size as it was and a success leaves error as it was, so the caller has to
    // go by the answer.
    const std::optional<qlonglong> n = WholeNumber(text);
    if (!n || *n < 0 || *n > 65535) {
        error = "'" + text + "' is not a valid packet size. Please enter a whole number from 0 to 65535.";
        return false;
    }
    size = uint16_t(*n);
    return true;
}

QByteArray MillisecondText(uint32_t ms) { return ms == 0 ? QByteArray("<1") : QByteArray::number(ms); }

QByteArrayList PingResultLines(const TKova_Ping_Result& result, const QByteArray& address, const QByteArray& sizeText)
{
    QByteArrayList lines{"Pinging " + address + " with " + sizeText + " bytes of data:", ""};
    static const char* const unreachable[16] = {"Bad Net", "Bad Host", "Bad Protocol", "Bad Port",
        "IP_DF Caused Drop", "Src Route Failed", "Unknown Net", "Unknown Host", "Src Host Isolated",
        "Prohibited Access", "Prohibited Access", "Bad TOS For Net", "Bad TOS For Host", "Admin Prohibited",
        "Host Precedence Vio.", "Precedence Cutoff"};
    static const char* const parameter[3] = {"Error At Parameter Ptr", "Request Option Absent",
        "Bad Parameter Length"};
    const int count = std::min<int>(result.Filled, 4);
    int received = 0;
    uint32_t total = 0, maximum = 0, minimum = 0;
    for (int k = 0; k < count; ++k) {
        const TKova_Ping_Reply_Entry& e = result.Replies[size_t(k)];
        switch (e.IcmpType) {
        case 0:
            lines << "Reply from " + address + ": bytes=" + sizeText + " time=" + MillisecondText(e.RoundTrip)
                    + "ms TTL=" + MillisecondText(e.TTL);
            // The first reply sets the minimum; compared with the initial 0 it would stay 0 for
            // good.
            minimum = received == 0 ? e.RoundTrip : std::min<uint32_t>(minimum, e.RoundTrip);
            maximum = std::max<uint32_t>(maximum, e.RoundTrip);
            total += e.RoundTrip;
            ++received;
            break;
        case 3:
            // Keeps the code inside the text table. A higher code prints no line but still counts
            // as lost below.
            if (e.IcmpCode < 16)
                lines << QByteArray("Destination Unreachable: ") + unreachable[e.IcmpCode];
            break;
        case 11:
            if (e.IcmpCode == 0)
                lines << "Timeout Exceeded: TTL=0 In Transit";
            else if (e.IcmpCode == 1)
                lines << "Timeout Exceeded: TTL=0 In Reass";
            break;
        case 12:
            if (e.IcmpCode < 3)
                lines << parameter[e.IcmpCode];
            break;
        case 19: lines << "Request timed out."; break;
        default: break;
        }
    }
    // The summary is written only with four entries, and everything but an echo reply (type 0)
    // counts as lost: 3 replies give 1 lost and 25% loss.
    if (count == 4) {
        const int lost = 4 - received;
        const int loss = int(std::lround(lost / 4.0 * 100));
        lines << "" << "Ping statistics for " + address + ":"
              << "  Sent = 4, Received = " + QByteArray::number(received) + ", Lost = " + QByteArray::number(lost)
                + " (" + QByteArray::number(loss) + "% loss),";
        // Without a reply the average would divide by zero. It drops its fraction: 10, 11, 12 and
        // 12 ms give 45 / 4 = 11.
        if (received > 0)
            lines << "Approximate round trip times in milli-seconds:"
                  << "  Minimum = " + MillisecondText(minimum) + "ms, Maximum = " + MillisecondText(maximum)
                    + "ms, Average = " + MillisecondText(total / uint32_t(received)) + "ms";
    }
    return lines;
}

// ---- Multicast back-up -----------------------------------------------------------------------

std::optional<uint16_t> KeepAlivePort(const QByteArray& text)
{
    const std::optional<qlonglong> n = WholeNumber(text);
    if (!n || *n < 0)
        return std::nullopt;
    // Larger numbers are lowered, not refused. The limit has to come before the cast: 70000
    // becomes 65530, where the cast alone would give 4464.
    return uint16_t(std::min<qlonglong>(*n, 65530));
}

std::optional<uint8_t> KeepAliveDropLimit(const QByteArray& text)
{
    const std::optional<qlonglong> n = WholeNumber(text);
    if (!n || *n < 0)
        return std::nullopt;
    // 300 becomes 255; the cast alone would make it 44.
    return uint8_t(std::min<qlonglong>(*n, 255));
}

const QByteArrayList& KeepAlivePacketSizes()
{
    static const QByteArrayList sizes{"32", "64", "128", "258", "384", "512", "768", "1024", "1200", "1400", "2000"};
    return sizes;
}

// ---- Feature visibility ----------------------------------------------------------------------

std::vector<TVisibility> FeatureVisibility(const std::function<bool(int)>& has)
{
    struct TRow {
        int Feature;
        bool Inverted;
        std::initializer_list<const char*> Controls;
    };
    // Feature 8 has two rows, one of them inverted, so either the resequencer warning or the
    // sequence error panel shows, not both.
    static const TRow rows[] = {
        {3, false, {"gbxPingPort0", "gbxPingPort1", "gbxPingResults"}},
        {4, false, {"gbxPortSpeed"}},
        {74, false, {"gbxEth0Status", "gbxEth1Status"}},
        {60, false, {"pnlJitterToleranceAlm"}},
        {8, false, {"gbxResequencerWarning"}},
        {8, true, {"pnlLargeSeqError"}},
        {12, false, {"IP_SipUsers_Tabsheet"}},
        {25, false, {"gbxCardAutoCodecConfig"}},
        {18, false, {"gbxNetworkSlave", "gbxNetworkSync"}},
        {72, false, {"IP_Card_Port0_Mac_Address_label", "IP_Card_Port1_Mac_Address_label", "lbl_IP_Card_Eth0_MAC",
                        "lbl_IP_Card_Eth1_MAC"}},
        {77, false, {"pnlRouteAlarms"}},
        {19, false, {"pnlAutoRelockClock"}},
    };
    std::vector<TVisibility> out;
    // Comparing with Inverted flips the answer: in an inverted row a present feature gives true !=
    // true, hidden.
    for (const TRow& row : rows)
        for (const char* control : row.Controls)
            out.push_back({control, has(row.Feature) != row.Inverted});
    // Depends on either of two features, which a table row cannot express.
    out.push_back({"tshAutoCodecConfiguration", has(25) || has(37)});
    return out;
}

bool FirmwareTabShown(bool engineerMode, bool cardFeature28, bool controlCardFeature15)
{
    // The tab is hidden only when engineer mode is off and both features are present.
    return engineerMode || !cardFeature28 || !controlCardFeature15;
}

// ---- Statistics rows -----------------------------------------------------------------------

void SyncStatisticsRows(const QList<int>& streamRows, QList<int>& statisticsRows)
{
    // Rows already listed keep their order and new ones go to the end: with streams 2, 7 and rows
    // 5, 2 the list becomes 5, 2, 7 and then 2, 7.
    for (int stream : streamRows)
        if (!statisticsRows.contains(stream))
            statisticsRows.append(stream);
    // Runs backwards, so that removing a row does not shift those still to be checked.
    for (qsizetype i = statisticsRows.size() - 1; i >= 0; --i)
        if (!streamRows.contains(statisticsRows[i]))
            statisticsRows.removeAt(i);
}

// ---- Fill --------------------------------------------------------------------------------

int RunFillSteps(const std::vector<TFill_Step>& steps, const QByteArray& context)
{
    int failures = 0;
    for (const TFill_Step& step : steps) {
        // Each step has its own try, so one that throws is logged and counted and the next still
        // runs. What it did before throwing is not undone.
        try {
            step.Run();
        } catch (const std::exception& e) {
            ++failures;
            Console().AddError(context + ": step \"" + step.Name + "\" failed (" + e.what() + "); the fill goes on");
        } catch (...) {
            ++failures;
            Console().AddError(context + ": step \"" + step.Name + "\" failed; the fill goes on");
        }
    }
    return failures;
}

bool TDelayed_Refill::TakeDue(quint64 now)
{
    // A time equal to m_due is already due. Clearing the flag below makes one pending refill
    // answer true once.
    if (!m_pending || now < m_due)
        return false;
    m_pending = false;
    return true;
}

} // namespace KovaIP
