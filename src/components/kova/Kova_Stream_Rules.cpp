/*
 * Checks a card's table of IP streams before upload and turns its entries into the texts, filter
 * items, sort order and pair colours of a stream list. StreamTableOf gathers entries, call states,
 * SAP sessions and ports from the unit into one TStream_Table, and the checks and the cell texts
 * work from that table. The checks look at each entry through AsUploaded, so an entry marked for
 * deletion is judged as the default entry that replaces it. Errors come from CheckStreamTable and
 * warnings from CheckStreamWarnings, and both return an empty text when there is nothing to
 * report. Feature 68 decides which of the two reports a channel received twice.
 */
#include "kova/Kova_Stream_Rules.h"

#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova/Kova_Stream_Dialog_Rules.h"
#include "util/uIPUtils.h"

#include <algorithm>
#include <set>
#include <utility>

namespace KovaStreamRules {

namespace KS = KovaStream;
using R = TKova_IP_Route;

namespace {
// Message lines end in one of two byte orders, line feed first here and carriage return first in
// CrLf. Each rule picks its own, so code that splits or compares these texts has to accept both.
const QByteArray LfCr("\n\r");
const QByteArray CrLf("\r\n");

QByteArray Num(qint64 v) { return QByteArray::number(v); }

// Any nonzero value counts as enabled, which covers the -1 that the field stores for an enabled
// stream.
bool Enabled(const R& s) { return KS::Enabled(s) != 0; }
bool IsAudio(const R& s) { return KS::StreamType(s) == KS::TypeAudio; }

// The entries as the upload would send them, 0..23.
std::array<R, StreamCount> Uploaded(const TStream_Table& t)
{
    std::array<R, StreamCount> out;
    for (int n = 0; n < StreamCount; ++n)
        out[size_t(n)] = AsUploaded(t.Streams[size_t(n)]);
    return out;
}

// Rule 1b (an error without feature 68, a warning with it): every enabled
// audio stream that receives claims its channel.
QByteArray ChannelClaims(const std::array<R, StreamCount>& streams)
{
    QByteArray text;
    std::set<int> claimed;
    for (int n = 0; n < StreamCount; ++n) {
        const R& s = streams[size_t(n)];
        // ChannelIndex puts slots at 0..5 and bridge channels at 6..12, so both kinds share one
        // set without colliding. A stream that carries no channel gives -1 and claims nothing.
        const int index = ChannelIndex(s);
        if (!Enabled(s) || !IsAudio(s) || KS::Direction(s) == KS::Transmit || index < 0)
            continue;
        // The number in the message is the combined index plus one: slot 3 has index 2 and reads
        // 3, while bridge channel 1 has index 6 and reads 7.
        const int c = index + 1;
        // The first stream to claim a channel passes silently, and each later one adds a line.
        // With streams 2, 5 and 9 receiving on slot 1, lines appear for 5 and 9.
        if (claimed.insert(c).second)
            continue;
        text += (KS::Direction(s) == KS::BiDirectional ? "Activated bidirectional stream " : "Activated receive stream ")
            + Num(n) + " is using a channel (" + Num(c) + ") this has already been streamed!" + LfCr;
    }
    return text;
}

// The stored levels are not consecutive (0, 1, 4, 8), so the value cannot serve as an index into a
// list of names.
QByteArray LevelText(uint32_t level)
{
    switch (level) {
    case 0: return "Off";
    case 1: return "Level I";
    case 4: return "Level II";
    case 8: return "Level III";
    default: return "Unknown";
    }
}

// Each sub-channel has its own bit: A 128, B 64, C 32, D 16. The pairs are sums, 128 + 64 = 192
// for A&B and 32 + 16 = 48 for C&D. Other combinations give an empty text, which ChannelsText
// takes as a sign to show the slot alone.
QByteArray SubChannelText(uint8_t mask)
{
    switch (mask) {
    case 0: return "All";
    case 16: return "Ch D";
    case 32: return "Ch C";
    case 48: return "Ch C&D / Ch C";
    case 64: return "Ch B";
    case 128: return "Ch A";
    case 192: return "Ch A&B / Ch A";
    case 255: return "All";
    default: return QByteArray();
    }
}

// The addressing mode decides what stands for the address: the address-book name for SIP, the
// session for a SAP stream that does not transmit, and otherwise the dotted address. A
// transmitting SAP stream therefore shows its destination address.
QByteArray AddressText(const TStream_Table& t, const R& s)
{
    const uint32_t mode = KS::AddressingMode(s);
    const uint32_t direction = KS::Direction(s);
    if (mode == KS::ModeSIP)
        return t.SipName(KS::SipUserIndex(s));
    if (mode == KS::ModeSAP && direction != KS::Transmit) {
        // This text stays when no present session has the stream's id, for instance after the
        // session has gone from the card's list.
        QByteArray text = "Unknown Session";
        for (const TKOVA_Sap_Info_Struct& session : t.SapSessions.Sessions)
            if (session.Present && session.Identifier == KS::SapSessionId(s))
                text = session.SessionName + " - " + Num(session.Identifier);
        return text;
    }
    // A unicast receiver has no destination to show, so its cell is empty. A multicast receiver
    // goes on to the last line and shows its group address.
    if (mode == KS::ModeIP && direction == KS::Receive && KS::CastingMode(s) == KS::Unicast)
        return QByteArray();
    return IPToText(KS::IPAddress(s));
}

// A whole number (optionally signed, nothing else).
std::optional<qint64> Integer(const QByteArray& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // toLongLong skips surrounding white space, so the comparison with the trimmed text is what
    // rejects a value such as " 50".
    if (!ok || text.trimmed() != text || text.isEmpty())
        return std::nullopt;
    return v;
}
} // namespace

// Gives an empty name when no lookup is set or the index lies outside 0..252. The range test has
// to come before the call, because the lookup made by StreamTableOf indexes the address book
// without a check of its own, and a negative index would turn into a huge size_t.
QByteArray TStream_Table::SipName(int index) const
{
    if (!AddressBookName || index < 0 || index > 252)
        return QByteArray();
    return AddressBookName(index);
}

// Only slots 7 and 8 are read; any other slot gives a default table with no lookups set.
TStream_Table StreamTableOf(const TKova& unit, int slot)
{
    TStream_Table t;
    if (slot != 7 && slot != 8)
        return t;
    const TKova_Card_Model& model = unit.Model();
    const TKova_IP_Tables& tables = model.IPTables(slot);
    t.Streams = tables.Streams;
    t.States = tables.StreamStates;
    t.SapSessions = tables.SapSessions;
    // Both lookups below keep this pointer and read the unit when they are called, so the table's
    // lookups must not be used after the unit is gone.
    const TKova* u = &unit;
    t.HasFeature = [u, slot](int feature) { return u->HasFeature(slot, feature); };
    t.AddressBookName = [u, slot](int index) {
        return AddressBookText(u->Model().IPTables(slot).AddressBook[size_t(index)]);
    };
    if (model.HasConfiguration(slot))
        if (const auto* ip = std::get_if<TKova_IP_Configuration>(&model.Configuration(slot)))
            for (int n = 0; n < 32; ++n)
                if (ip->Statistics.size() >= (n + 1) * StreamStatisticsSize)
                    t.PortsInUse[size_t(n)] = uint16_t(StreamStatisticsValue(
                        ip->Statistics.mid(n * StreamStatisticsSize, StreamStatisticsSize), 64, 2));
    return t;
}

// ---- Derived values ------------------------------------------------------------------------

int ChannelIndex(const R& s)
{
    // The bridge byte is looked at first, so a bridge channel wins over any slot in the same map.
    // 176 gives index 6 and 182 gives 12, directly after the slot indexes 0..5.
    const uint8_t bridge = KS::BridgeChannel(s);
    if (bridge >= 176 && bridge <= 182)
        return bridge - 170;
    for (int n = 1; n <= 6; ++n)
        if (KS::ChannelUsed(s, n))
            return n - 1;
    return -1;
}

// A configured port wins; port 0 means automatic, and then the port from the card's statistics
// stands in. The result is 0 only when neither is known. The entry is taken as uploaded, so a
// stream marked for deletion does not answer with its old port. The caller must pass an n within
// the table, as it is not checked here.
uint16_t PortInUse(const TStream_Table& t, int n)
{
    const uint16_t port = KS::Port(AsUploaded(t.Streams[size_t(n)]));
    return port != 0 ? port : t.PortsInUse[size_t(n)];
}

// A stream marked for deletion is replaced by the default entry, so it no longer holds on to its
// old port, channel or destination in the checks.
R AsUploaded(const R& s)
{
    return KS::DeleteMark(s) ? TKova_Card_Model::GetDefaultStreamEntry() : s;
}

// ---- The checks --------------------------------------------------------------------------------

QByteArray CheckStreamTable(const TStream_Table& t)
{
    // The rules name a stream by its position n and not by its stored number, so messages stay
    // right for entries that were replaced by the default one.
    const std::array<R, StreamCount> streams = Uploaded(t);
    QByteArray text;
    auto each = [&](const std::function<void(int n, const R& s)>& rule) {
        for (int n = 0; n < StreamCount; ++n)
            rule(n, streams[size_t(n)]);
    };

    // 1a and 1b: bridge channels and receive channels.
    if (!t.Has(48)) {
        std::set<int> claimed;
        each([&](int n, const R& s) {
            // Index 6 is the first bridge channel, so b runs from 1 to 7. The enabled flag plays
            // no part in this rule: a disabled receive stream claims its bridge channel too.
            const int index = ChannelIndex(s);
            if (KS::Direction(s) != KS::Receive || index < 6)
                return;
            const int b = index - 5;
            if (!claimed.insert(b).second)
                text += "Receive stream " + Num(n) + " is using bridge channel (" + Num(b)
                    + ") this channel is already in use!" + LfCr;
        });
    }
    if (!t.Has(68))
        text += ChannelClaims(streams);
    if (!text.isEmpty())
        return text;

    using TRule = std::function<void(int n, const R& s)>;
    // The groups run in this order, and the first one that finds anything ends the check, so the
    // user sees errors of one kind at a time. The claimed sets live inside the lambdas: they last
    // over all streams of one run and start empty on the next call, because the vector is built
    // anew each time. Keep it local, or claims would carry over from one check to the next.
    const std::vector<TRule> groups = {
        // 2: automatic ports.
        [&](int n, const R& s) {
            const uint32_t mode = KS::AddressingMode(s);
            // An automatic port that the card has already resolved passes, since PortInUse then
            // returns the reported port. Only a transmit or bidirectional IP stream with no known
            // port is reported.
            if (PortInUse(t, n) == 0 && mode != KS::ModeSIP && mode != KS::ModeSAP && KS::Direction(s) != KS::Receive)
                text += "Stream " + Num(n) + ": Auto port negotiation can only be used with SIP or Rx SAP streams"
                    + LfCr;
        },
        // 3: the port range.
        [&](int n, const R&) {
            const uint16_t p = PortInUse(t, n);
            // Port 0 is left out because it stands for an automatic port without a known value;
            // both ends of the range are allowed.
            if (p != 0 && (p < 4000 || p > 5998))
                text += "Stream " + Num(n) + " has illegal IP Port specified must be in the range 4000 to 5998."
                    + LfCr;
        },
        // 4: a transmit stream needs a destination.
        [&](int n, const R& s) {
            if (Enabled(s) && KS::AddressingMode(s) == KS::ModeIP && KS::Direction(s) == KS::Transmit
                && IPToPaddedText(KS::IPAddress(s)) == "000.000.000.000")
                text += "Stream " + Num(n) + " has illegal IP address set..." + LfCr;
        },
        // 5: duplicated ports need the card's support.
        [&](int n, const R& s) {
            const uint32_t e = KS::EthernetPort(s);
            // 128 and 129 are the duplicated forms of Ethernet ports 0 and 1, shown as "0 (Dup)"
            // and "1 (Dup)" in the list. Feature 58 is what permits them.
            if (!t.Has(58) && Enabled(s) && (e == 128 || e == 129))
                text += "IP card does not support duplicate streams - first request -> Stream " + Num(n) + LfCr;
        },
        // 6: receiving unicast audio streams claim their port per physical port.
        [&, claimed = std::set<std::pair<uint32_t, uint16_t>>()](int n, const R& s) mutable {
            const uint16_t p = PortInUse(t, n);
            if (!Enabled(s) || !IsAudio(s) || KS::CastingMode(s) != KS::Unicast || KS::Direction(s) == KS::Transmit
                || p == 0)
                return;
            const uint32_t e = KS::EthernetPort(s);
            // The key is the pair of physical and IP port, so two receivers may both use 5000 when
            // one is on physical port 0 and the other on 1.
            if (claimed.insert({e, p}).second)
                return;
            text += (KS::Direction(s) == KS::Receive ? "Activated receive stream " : "Activated bi-directional stream ")
                + Num(n) + " is using the same IP port (" + Num(p) + ") and physical port (" + Num(e)
                + ") as another active stream!!" + LfCr;
        },
        // 7: transmitting audio streams claim their destination.
        [&, claimed = std::set<std::pair<QByteArray, uint16_t>>()](int n, const R& s) mutable {
            if (!Enabled(s) || !IsAudio(s) || KS::Direction(s) != KS::Transmit)
                return;
            const QByteArray a = IPToPaddedText(KS::IPAddress(s));
            const uint16_t p = PortInUse(t, n);
            // Address and port together form the destination: two streams may send to the same
            // address on ports 5000 and 5002, but not both on 5000.
            if (!claimed.insert({a, p}).second)
                text += "Activated transmit stream " + Num(n) + " is already transmitting to \"" + a + "\" ("
                    + Num(p) + ") on a different stream!!" + LfCr;
        },
        // 8: SIP receive streams claim their address-book entry.
        [&, claimed = std::set<int>()](int n, const R& s) mutable {
            const bool anySip = std::any_of(streams.begin(), streams.end(),
                [](const R& o) { return Enabled(o) && KS::AddressingMode(o) == KS::ModeSIP; });
            if (!anySip || !Enabled(s) || KS::AddressingMode(s) != KS::ModeSIP || KS::Direction(s) != KS::Receive)
                return;
            const int u = KS::SipUserIndex(s);
            if (!claimed.insert(u).second)
                text += "Activated transmit stream " + Num(n) + " is already configured to receive from "
                    + t.SipName(u) + " !!" + CrLf;
        },
        // 9-11: SAP streams.
        [&](int n, const R& s) {
            if (Enabled(s) && KS::AddressingMode(s) == KS::ModeSAP && KS::CastingMode(s) == KS::Unicast)
                text += "SAP streams can only be multicast streams (Stream " + Num(n) + ")" + CrLf;
        },
        [&](int n, const R& s) {
            if (Enabled(s) && KS::AddressingMode(s) == KS::ModeSAP && KS::Direction(s) == KS::BiDirectional)
                text += "SAP streams cannot be bi-directional (Stream " + Num(n) + ")" + CrLf;
        },
        [&](int n, const R& s) {
            // The configured port is tested here and not PortInUse, which would put the card's
            // current port in place of 0 and so refuse a running stream that is correctly set to
            // automatic.
            if (Enabled(s) && KS::AddressingMode(s) == KS::ModeSAP && KS::Direction(s) == KS::Receive
                && KS::Port(s) != 0)
                text += "SAP receive stream must use auto port negotiation (Stream " + Num(n) + ")" + CrLf;
        },
        // 12: aux data only one way.
        [&](int n, const R& s) {
            if (Enabled(s) && KS::StreamType(s) == KS::TypeAux && KS::Direction(s) == KS::BiDirectional)
                text += "Stream " + Num(n) + " cannot use Aux data over a bi-directional stream" + LfCr;
        },
        // 13: SIP only on Ethernet port 0.
        [&](int n, const R& s) {
            if (Enabled(s) && KS::AddressingMode(s) == KS::ModeSIP && KS::EthernetPort(s) == 1)
                text += "Stream " + Num(n) + " cannot use SIP on ETH1" + LfCr;
        },
    };
    // Passing the stored rule by reference matters: each calls this very object for every stream,
    // so its claimed set fills up from one stream to the next.
    for (const TRule& rule : groups) {
        each(rule);
        if (!text.isEmpty())
            return text;
    }
    return text;
}

QByteArray CheckStreamWarnings(const TStream_Table& t, bool duplicatePortWarning)
{
    const std::array<R, StreamCount> streams = Uploaded(t);
    QByteArray text;
    for (int n = 0; n < StreamCount; ++n) {
        const R& s = streams[size_t(n)];
        // The limit itself is accepted: 50 ms gives no warning, 49 ms does.
        if (Enabled(s) && IsAudio(s) && KS::Direction(s) == KS::Receive && KS::RxLatency(s) < 50)
            text += "Stream " + Num(n) + " has low latency (" + Num(KS::RxLatency(s)) + " ms) set."
                + "It is recommended for low latency links to use smaller packet sizes to maintain accurate latency "
                  "(however this causes greater CPU loading)."
                + LfCr;
    }
    if (duplicatePortWarning)
        text += QByteArray(DuplicatePortWarning) + LfCr;
    // This is the counterpart of the test in CheckStreamTable. With feature 68 a shared receive
    // channel is allowed but mentioned, so the same claims appear in only one of the two texts.
    if (t.Has(68))
        text += ChannelClaims(streams);
    return text;
}

// Names the streams whose edit would touch a call in progress, taken as call states 1 to 4. An
// empty result means that no edited stream is in a call.
QByteArray SipCallLines(const TStream_Table& t)
{
    QByteArray text;
    for (int n = 0; n < StreamCount; ++n) {
        const uint32_t state = t.States[size_t(n)].CallState;
        // The flag is read from the table's own entry and not from AsUploaded, which would return
        // the default entry for a deleted stream and hide that the user's edit affects its call.
        if (KS::IsEdited(t.Streams[size_t(n)]) && state >= 1 && state <= 4)
            text += "Stream " + Num(n) + " is currently in a SIP call" + CrLf;
    }
    return text;
}

QByteArray UploadErrorText(const QByteArray& errors)
{
    return "Could not commit the streams to the IP transport card due to the following reasons : " + LfCr + LfCr
        + errors + LfCr + "Please correct these errors or revert to a last known good configuration..";
}

QByteArray UploadWarningText(const QByteArray& warnings)
{
    return "The following warnings have been generated by the specified streams : " + LfCr + LfCr + warnings + LfCr
        + "These warnings may result in incorrect operation of the IP transport card. Are you sure you wish to "
          "upload these to the IP Transport card?";
}

QByteArray SipCallRefusalText(const QByteArray& lines)
{
    return "The following streams have active SIP calls: " + CrLf + CrLf + lines + CrLf
        + "These SIP calls must be disconnected before proceeding.";
}

QByteArray DeleteQuestion(int selectedRows)
{
    return QByteArray("Delete selected stream") + (selectedRows > 1 ? "s" : "") + "?";
}

// ---- Row texts ------------------------------------------------------------------------------------

std::optional<QByteArray> ChannelsText(const R& s, bool subChannelFeature)
{
    // A bridge channel wins over slots here as in ChannelIndex. The low four bits count from 0:
    // 181 & 15 is 5, which reads "Bridge Ch 6".
    if (KS::HasBridgeChannel(s))
        return "Bridge Ch " + Num((KS::BridgeChannel(s) & 15) + 1);
    const int k = KS::FirstChannel(s);
    if (k == 0)
        return std::nullopt;
    switch (KS::StreamType(s)) {
    case KS::TypeAudio: {
        QByteArray text = "Slot " + Num(k);
        const QByteArray sub = SubChannelText(KS::SubChannelMask(s, k));
        // The sub-channel is added only for a transmitting audio stream on a card with the
        // feature. Slot 2 with mask 128 reads "Slot 2 Ch A", and with mask 255 "Slot 2 All".
        if (subChannelFeature && KS::Direction(s) == KS::Transmit && !sub.isEmpty())
            text += ' ' + sub;
        return text;
    }
    // The sixth aux channel is the contact closure, so it has a name in place of a number.
    case KS::TypeAux: return k == 6 ? QByteArray("Contact Closure") : "Channel " + Num(k);
    default: return std::nullopt;
    }
}

// No value means that the column does not apply to this stream or that the field holds a value
// without a text, for example TTL on a receive stream. This differs from an empty text, which a
// stream without a name gives.
std::optional<QByteArray> ColumnText(const TStream_Table& t, const R& s, int id)
{
    const uint32_t direction = KS::Direction(s);
    const bool receive = direction == KS::Receive;
    auto pick = [](uint32_t v, std::initializer_list<const char*> texts) -> std::optional<QByteArray> {
        // A value past the end of the list gives no text, so an unexpected field value from the
        // card cannot read beyond the array.
        if (v >= texts.size())
            return std::nullopt;
        return QByteArray(texts.begin()[v]);
    };
    switch (id) {
    case 0: return Num(KS::Number(s));
    case 1: return KS::Name(s);
    case 2: return pick(KS::StreamType(s), {"Audio", "Aux", "Audio + Aux"});
    case 3: return pick(direction, {"Transmit", "Receive", "Bi"});
    case 4: return pick(KS::CastingMode(s), {"Unicast", "Multicast"});
    case 5: return receive ? std::nullopt : std::optional(Num(KS::TTL(s)));
    case 6: return receive ? std::nullopt : std::optional(LevelText(KS::BraidcastLevel(s)));
    case 7: return direction == KS::Transmit ? std::nullopt : std::optional(Num(KS::RxLatency(s)));
    case 8: return receive ? std::nullopt : std::optional(Num(KS::QoS(s)));
    case 9:
        if (receive)
            return std::nullopt;
        return KS::PacketSize(s) == 0 ? QByteArray("Auto") : Num(KS::PacketSize(s));
    case 10:
        // IP mode is handled before the list because the legacy flag splits it into two texts.
        // "IP" stays in the list below to keep SIP at index 1 and SAP at 2.
        if (KS::AddressingMode(s) == KS::ModeIP)
            return QByteArray(KS::IPLegacy(s) == 1 ? "IP Legacy" : "IP");
        return pick(KS::AddressingMode(s), {"IP", "SIP", "SAP"});
    case 11: return AddressText(t, s);
    case 12: return Num(KS::Port(s));
    case 13: return ChannelsText(s, t.Has(73));
    case 14:
        switch (KS::EthernetPort(s)) {
        case 0: return QByteArray("0");
        case 1: return QByteArray("1");
        case 128: return QByteArray("0 (Dup)");
        case 129: return QByteArray("1 (Dup)");
        default: return std::nullopt;
        }
    case 15:
        if (KS::AddressingMode(s) != KS::ModeSIP)
            return std::nullopt;
        // The state is found by the entry's stored number, which could be anything, so it is
        // clamped to 0..31 before it is used as an index.
        return StreamStateText(t.States[size_t(std::clamp(KS::Number(s), 0, 31))]);
    case 16:
        if (KS::AlarmsDisabled(s) == 255)
            return QByteArray("Yes");
        if (KS::AlarmsDisabled(s) == 0)
            return QByteArray("No");
        return std::nullopt;
    default: return std::nullopt;
    }
}

// ---- Channel filter -------------------------------------------------------------------------------

QByteArrayList StreamFilterCaptions(const QByteArrayList& texts)
{
    QByteArrayList slotTexts, bridges, channels;
    for (const QByteArray& text : texts) {
        // Six characters keep "Slot 3" of "Slot 3 Ch A", so one filter item covers all
        // sub-channels of a slot.
        if (text.contains("Slot"))
            slotTexts << text.left(6);
        if (text.contains("Bridge"))
            bridges << text;
        if (text.contains("Channel") || text.contains("Contact Closure"))
            channels << text;
    }
    // Each group is sorted by itself, which keeps slots before bridge channels before aux
    // channels. Repeated captions remain in the result; UpdateStreamFilterMenu drops them.
    for (QByteArrayList* group : {&slotTexts, &bridges, &channels})
        std::sort(group->begin(), group->end());
    return slotTexts + bridges + channels;
}

// Adds only captions that the menu lacks, checked, so new channels start out visible and the
// user's existing ticks are kept. Items are never removed here, even when no stream uses their
// channel any more. The search covers items added a moment ago, so a repeated caption goes in
// once.
void UpdateStreamFilterMenu(std::vector<TFilter_Item>& items, const QByteArrayList& texts)
{
    for (const QByteArray& caption : StreamFilterCaptions(texts))
        if (std::none_of(items.begin(), items.end(), [&](const TFilter_Item& i) { return i.Caption == caption; }))
            items.push_back({caption, true});
}

bool IsStreamFilteredOut(const std::vector<TFilter_Item>& items, const QByteArray& text)
{
    bool hidden = false;
    for (const TFilter_Item& item : items)
        if (text.startsWith(item.Caption))
            hidden = !item.Checked;
    return hidden;
}

bool IsFiltered(const std::vector<TFilter_Item>& items)
{
    // An empty menu counts as unfiltered, and the button then reads "Showing All".
    return std::any_of(items.begin(), items.end(), [](const TFilter_Item& i) { return !i.Checked; });
}

QByteArray FilterButtonCaption(const std::vector<TFilter_Item>& items)
{
    return IsFiltered(items) ? "Filtered" : "Showing All";
}

// ---- Sorting --------------------------------------------------------------------------------------

bool IsNumericStreamColumn(int id) { return id == 0 || id == 5 || id == 7 || id == 8 || id == 9 || id == 12; }

// In numeric columns numbers compare by value, so 9 comes before 10, and a text that is no number
// comes before every number, as "Auto" does among packet sizes. Two texts that are both no numbers
// fall through to the byte comparison used for the other columns.
int CompareStreamTexts(int id, const QByteArray& a, const QByteArray& b)
{
    if (IsNumericStreamColumn(id)) {
        const std::optional<qint64> x = Integer(a), y = Integer(b);
        if (x && y)
            return *x < *y ? -1 : *x > *y ? 1 : 0;
        if (x || y)
            return x ? 1 : -1;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// ---- Dual streams -------------------------------------------------------------------------------

bool IsStreamPair(const R& a, const R& b)
{
    if (KS::Number(a) == KS::Number(b) || !KS::SameChannelMap(a, b))
        return false;
    const uint32_t da = KS::Direction(a), db = KS::Direction(b);
    // Two bidirectional streams must match in both latency and packet size. If at least one only
    // transmits, packet size alone decides; in the remaining cases latency does. Two receivers of
    // slot 1 at 100 ms are a pair, at 100 and 50 ms they are not.
    if (da == KS::BiDirectional && db == KS::BiDirectional)
        return KS::RxLatency(a) == KS::RxLatency(b) && KS::PacketSize(a) == KS::PacketSize(b);
    if (da == KS::Transmit || db == KS::Transmit)
        return KS::PacketSize(a) == KS::PacketSize(b);
    return KS::RxLatency(a) == KS::RxLatency(b);
}

bool HasStreamPair(const std::array<R, 32>& streams, int n)
{
    if (n < 0 || n >= StreamCount)
        return false;
    for (int i = 0; i < StreamCount; ++i)
        if (i != n && !TKova_Card_Model::IsStreamEmpty(streams[size_t(i)])
            && IsStreamPair(streams[size_t(n)], streams[size_t(i)]))
            return true;
    return false;
}

int PairColourIndex(const R& s)
{
    // Bridge channels alternate between two colours: 176 gives 1, 177 gives 2, 178 gives 1 again.
    // Slots use their own number, a seventh group wraps round to 1, and a stream with no channel
    // gives 0, which PairColour shows as black.
    int k = KS::HasBridgeChannel(s) ? (KS::BridgeChannel(s) & 1) + 1 : KS::FirstChannel(s);
    while (k > 6)
        k -= 6;
    return k;
}

TRgb PairColour(int index)
{
    static const TRgb colours[7] = {
        {0, 0, 0}, {0, 148, 255}, {0, 38, 255}, {72, 0, 255}, {178, 0, 255}, {255, 106, 0}, {0, 255, 255}};
    // Indexes outside the table are pulled to its nearest end: -1 gives black and 9 gives the last
    // colour.
    return colours[size_t(std::clamp(index, 0, 6))];
}

// ---- Edits ---------------------------------------------------------------------------------------

int FirstEmptyStream(const std::array<R, 32>& streams)
{
    for (int n = 0; n < StreamCount; ++n)
        if (TKova_Card_Model::IsStreamEmpty(streams[size_t(n)]))
            return n;
    // No entry among the first StreamCount is free; callers must test for -1 before using the
    // result as an index.
    return -1;
}

// True only for the step into duplication: 0 to 128 counts, while 128 to 129 does not because the
// stream was duplicated before.
bool BecameDuplicated(const R& before, const R& after)
{
    auto dup = [](const R& s) { return KS::EthernetPort(s) == 128 || KS::EthernetPort(s) == 129; };
    return dup(after) && !dup(before);
}

} // namespace KovaStreamRules
