/*
 * Translates the bridge page's list choices into the codes of a stored channel and back, and works
 * out how many time slots each channel takes. A choice goes in through AlgorithmCode(),
 * CardTypeCode() and StoreBandwidth(), and RowStateOf() finds the list indexes again. Slot counts
 * come by two paths: ChannelSlots() starts from the row indexes and supplies BuildBridgePreview(),
 * while ChannelStartSlot() adds up what ChannelDepth() reads from the stored codes. Several tables
 * share the order of the list entries, so they have to change together.
 */
#include "kova/Kova_IP_Bridge.h"

namespace bridge {

// Byte 0 is the channel type, bytes 1 and 2 the algorithm and bandwidth;
// byte 3 holds the MPEG bit rate and mode as two nibbles on an audio
// channel and the aux channel otherwise; the extra code is the card type.
uint8_t ChannelType(const TKova_IP_Bridge& b) { return b.Mode; }
uint8_t Algorithm(const TKova_IP_Bridge& b) { return b.Code1; }
uint8_t Bandwidth(const TKova_IP_Bridge& b) { return b.Code2; }
uint8_t MpegBitRate(const TKova_IP_Bridge& b) { return b.NibbleLow; }
uint8_t MpegMode(const TKova_IP_Bridge& b) { return b.NibbleHigh; }
uint8_t AuxChannel(const TKova_IP_Bridge& b) { return b.Code3; }
uint8_t CardType(const TKova_IP_Bridge& b) { return b.ExtraCode; }
// Outside an audio channel byte 3 is no bit rate, so the answer is 0 rather than a nibble of the
// aux channel.
uint8_t SlotCountCode(const TKova_IP_Bridge& b) { return b.Mode == 1 ? b.NibbleLow : 0; }
void SetChannelType(TKova_IP_Bridge& b, uint8_t v) { b.Mode = v; }
void SetAlgorithm(TKova_IP_Bridge& b, uint8_t v) { b.Code1 = v; }
void SetAuxChannel(TKova_IP_Bridge& b, uint8_t v) { b.Code3 = v; }
void SetCardType(TKova_IP_Bridge& b, uint8_t v) { b.ExtraCode = v; }

const QByteArrayList TypeItems = {"Not Used", "Audio Channel"};
const QByteArrayList CardTypeItems = {"Duplex Audio", "Audio Encoder", "Audio Decoder"};
const QByteArrayList AuxChannelItems
    = {"Aux Channel 1", "Aux Channel 2", "Aux Channel 3", "Aux Channel 4", "Aux Channel 5", "Contact Closure"};

// The two entries that need no feature come first, so an index means the same algorithm with or
// without feature48. The order is that of Tables() and AlgorithmCodes.
QByteArrayList AlgorithmItems(bool feature48)
{
    QByteArrayList items = {"eRURa 16-Bit", "eRURa 24-Bit"};
    if (feature48)
        items += QByteArrayList{"J.41", "MPEG 1 Layer II", "MPEG 2 Layer II"};
    return items;
}

namespace {

struct TBandwidthRow {
    const char* Text;
    uint8_t Bandwidth;
    uint8_t BitRate;   // MPEG only
    uint8_t Mode;      // MPEG only
};
struct TAlgorithmTable {
    const char* Text;
    std::vector<TBandwidthRow> Rows;
    int DefaultIndex;
    bool Mpeg;
};

// A row's position is its list index. RowStateOf() and the table in AudioRowSlots() repeat this
// order by hand; moving a row here alone would select the wrong entry or count the wrong slots.
const std::array<TAlgorithmTable, 5>& Tables()
{
    static const std::array<TAlgorithmTable, 5> tables = {{
        {"eRURa 16-Bit",
         {{"7.5 kHz - Mono - 64 kbps", 1, 0, 0}, {"15 kHz - Mono - 128 kbps", 3, 0, 0},
          {"22 kHz - Mono - 192 kbps", 5, 0, 0}, {"3.5 kHz - Stereo - 64 kbps", 8, 0, 0},
          {"7.5 kHz - Stereo - 128 kbps", 9, 0, 0}, {"10 kHz - Stereo - 192 kbps", 10, 0, 0},
          {"15 kHz - Stereo - 256 kbps", 11, 0, 0}, {"22 kHz - Stereo - 384 kbps", 13, 0, 0}},
         6, false},
        {"eRURa 24-Bit",
         {{"15 kHz - Mono - 192 kbps", 3, 0, 0}, {"15 kHz - Stereo - 384 kbps", 11, 0, 0},
          {"22 kHz - Stereo - 576 kbps", 13, 0, 0}},
         1, false},
        {"J.41", {{"15 kHz - Stereo - 768 kbps", 11, 0, 0}, {"15 kHz - Mono - 768 kbps", 3, 0, 0}}, 0, false},
        {"MPEG 1 Layer II",
         {{"48 kHz - Mono - 64 kbps", 13, 1, 2}, {"48 kHz - Mono - 128 kbps", 13, 2, 2},
          {"48 kHz - Mono - 192 kbps", 13, 3, 2}, {"48 kHz - Joint Stereo - 128 kbps", 13, 2, 1},
          {"48 kHz - Joint Stereo - 192 kbps", 13, 3, 1}, {"48 kHz - Stereo - 128 kbps", 13, 2, 0},
          {"48 kHz - Stereo - 192 kbps", 13, 3, 0}, {"48 kHz - Stereo - 256 kbps", 13, 4, 0},
          {"48 kHz - Stereo - 320 kbps", 13, 5, 0}, {"48 kHz - Stereo - 384 kbps", 13, 6, 0}},
         9, true},
        {"MPEG 2 Layer II",
         {{"24 kHz - Mono - 64 kbps", 10, 1, 2}, {"24 kHz - Mono - 128 kbps", 10, 2, 2},
          {"16 kHz - Mono - 64 kbps", 9, 1, 2}},
         1, true},
    }};
    return tables;
}

// Stored codes by list index. They have gaps: index 2 is code 5 and index 3 is code 8.
constexpr uint8_t AlgorithmCodes[5] = {1, 2, 5, 8, 9};

} // namespace

std::optional<TBandwidthList> BandwidthItems(const QByteArray& algorithmText)
{
    for (const TAlgorithmTable& t : Tables())
        if (algorithmText == t.Text) {
            TBandwidthList list;
            for (const TBandwidthRow& row : t.Rows)
                list.Items.append(row.Text);
            list.DefaultIndex = t.DefaultIndex;
            return list;
        }
    return std::nullopt;
}

uint8_t AlgorithmCode(int index) { return index >= 0 && index < 5 ? AlgorithmCodes[index] : 0; }

// Index 0, no selection (-1) and anything out of range all become 3. RowStateOf() turns every
// audio card type but 1 and 2 back into index 0.
uint8_t CardTypeCode(int index) { return index == 1 ? 1 : index == 2 ? 2 : 3; }

// Both indexes are checked before the first write, so a refused call leaves the record whole. The
// algorithm code is not written here. Algorithm index 3 with bandwidth index 4 stores bandwidth
// 13, bit rate 3 and mode 1.
bool StoreBandwidth(TKova_IP_Bridge& b, int algorithmIndex, int bandwidthIndex)
{
    if (algorithmIndex < 0 || algorithmIndex >= 5)
        return false;
    const TAlgorithmTable& t = Tables()[size_t(algorithmIndex)];
    if (bandwidthIndex < 0 || bandwidthIndex >= int(t.Rows.size()))
        return false;
    const TBandwidthRow& row = t.Rows[size_t(bandwidthIndex)];
    b.Code2 = row.Bandwidth;
    // Other algorithms leave the nibbles as they were; RowStateOf() and ChannelDepth() use them
    // only for codes 8 and 9.
    if (t.Mpeg) {
        b.NibbleLow = row.BitRate;
        b.NibbleHigh = row.Mode;
    }
    return true;
}

TRowState RowStateOf(const TKova_IP_Bridge& b)
{
    TRowState s;
    const uint8_t type = ChannelType(b);
    if (type == 0 || type == 1)
        s.TypeIndex = type;
    // TypeItems has no aux entry, so TypeIndex stays -1. Together with the stored type 2 that is
    // how ChannelSlots() recognises an aux row.
    if (type == 2) {
        s.Aux = true;
        if (AuxChannel(b) >= 1 && AuxChannel(b) <= 6)
            s.AlgorithmIndex = AuxChannel(b) - 1;
        return s;
    }
    if (type != 1)
        return s;
    for (int i = 0; i < 5; ++i)
        if (AlgorithmCodes[i] == Algorithm(b))
            s.AlgorithmIndex = i;
    const uint8_t bw = Bandwidth(b), rate = MpegBitRate(b), mode = MpegMode(b);
    // Gives the position of a code in the list, which has to follow the row order of Tables(), or
    // -1.
    auto indexOf = [](std::initializer_list<int> codes, int code) {
        int i = 0;
        for (int c : codes) {
            if (c == code)
                return i;
            ++i;
        }
        return -1;
    };
    switch (Algorithm(b)) {
    case 1: s.BandwidthIndex = indexOf({1, 3, 5, 8, 9, 10, 11, 13}, bw); break;
    case 2: s.BandwidthIndex = indexOf({3, 11, 13}, bw); break;
    case 5: s.BandwidthIndex = indexOf({11, 3}, bw); break;
    // Every row of this algorithm stores bandwidth 13, so mode and rate find the row: mono rates
    // 1-3 give 0-2, joint stereo 2-3 give 3-4, stereo 2-6 give 5-9. Stereo at rate 4 is row 7, 256
    // kbps.
    case 8:
        if (mode == 2 && rate >= 1 && rate <= 3)
            s.BandwidthIndex = rate - 1;
        else if (mode == 1 && (rate == 2 || rate == 3))
            s.BandwidthIndex = rate + 1;
        else if (mode == 0 && rate >= 2 && rate <= 6)
            s.BandwidthIndex = rate + 3;
        break;
    case 9:
        // Bandwidth 9 has a single row, so the rate is not looked at; it only tells the two rows
        // of bandwidth 10 apart.
        if (bw == 9)
            s.BandwidthIndex = 2;
        else if (bw == 10 && (rate == 1 || rate == 2))
            s.BandwidthIndex = rate - 1;
        break;
    default: break;
    }
    s.CardTypeIndex = CardType(b) == 1 ? 1 : CardType(b) == 2 ? 2 : 0;
    return s;
}

// Each table entry is the row's bit rate divided by 64 kbps, so 384 kbps takes 6 slots, or 12 with
// an encoder or decoder card type.
int AudioRowSlots(int typeIndex, int algorithmIndex, int bandwidthIndex, int cardTypeIndex)
{
    int counts = 255;
    if (typeIndex == 0)
        counts = 0;
    else if (typeIndex == 1) {
        static const std::vector<std::vector<int>> table = {
            {1, 2, 3, 1, 2, 3, 4, 6},
            {3, 6, 9},
            {12, 12},
            {1, 2, 3, 2, 3, 2, 3, 4, 5, 6},
            {1, 2, 1},
        };
        if (algorithmIndex >= 0 && algorithmIndex < int(table.size()) && bandwidthIndex >= 0
            && bandwidthIndex < int(table[size_t(algorithmIndex)].size()))
            counts = table[size_t(algorithmIndex)][size_t(bandwidthIndex)];
    }
    if (cardTypeIndex == 1 || cardTypeIndex == 2)
        counts *= 2;
    return counts;
}

std::array<int, Channels> ChannelSlots(const std::array<TRowView, Channels>& rows,
                                       const std::array<TKova_IP_Bridge, Channels>& stored)
{
    std::array<int, Channels> counts{};
    bool auxSeen = false;
    for (int n = 0; n < Channels; ++n) {
        const TRowView& row = rows[size_t(n)];
        // Both tests are needed: the row alone cannot tell an aux channel from a row without a
        // type, and once a type is picked in the row the stored one no longer counts.
        if (row.TypeIndex < 0 && ChannelType(stored[size_t(n)]) == 2) {
            // A stored aux channel: the first one carries all aux data in one slot.
            const int one = auxSeen ? 0 : 1;
            auxSeen = true;
            counts[size_t(n)] = (row.CardTypeIndex == 1 || row.CardTypeIndex == 2) ? 2 * one : one;
            continue;
        }
        counts[size_t(n)] = AudioRowSlots(row.TypeIndex, row.AlgorithmIndex, row.BandwidthIndex, row.CardTypeIndex);
    }
    return counts;
}

// Reaches the counts of AudioRowSlots() from the stored codes, so the two have to be kept in step.
// Codes without a known depth give 0, and an aux channel returns before the doubling.
int ChannelDepth(const TKova_IP_Bridge& b)
{
    const uint8_t use = ChannelType(b);
    if (use == 2)
        return 1;
    if (use != 1)
        return 0;
    const uint8_t bandwidth = Bandwidth(b);
    int depth = 0;
    switch (Algorithm(b)) {
    case 1:
        switch (bandwidth) {
        case 1: case 8: depth = 1; break;
        case 3: case 9: depth = 2; break;
        case 5: case 10: depth = 3; break;
        case 11: depth = 4; break;
        case 13: depth = 6; break;
        default: break;
        }
        break;
    case 2: depth = bandwidth == 3 ? 3 : bandwidth == 11 ? 6 : bandwidth == 13 ? 9 : 0; break;
    // Both bandwidths offered for this code run at 768 kbps, so the bandwidth is not looked at.
    case 5: depth = 12; break;
    case 8: case 9: {
        const uint8_t count = SlotCountCode(b);
        depth = count >= 1 && count <= 6 ? count : 0;
        break;
    }
    default: break;
    }
    const uint8_t cardType = CardType(b);
    return cardType == 1 || cardType == 2 ? 2 * depth : depth;
}

// Adds up the channels before the one asked for. With channel 1 at depth 4, channel 2 aux and
// channel 3 at depth 6, channel 4 starts at 1 + 4 + 1 + 6 = 12.
int ChannelStartSlot(const std::array<TKova_IP_Bridge, Channels>& bridges, int channel, bool reserveTimeSlot16)
{
    if (channel < 1 || channel > Channels)
        return 0;
    int start = 1;
    bool auxSeen = false;
    for (int n = 0; n < channel - 1; ++n) {
        const TKova_IP_Bridge& b = bridges[size_t(n)];
        if (ChannelType(b) == 2) {
            start += auxSeen ? 0 : 1;
            auxSeen = true;
        } else {
            start += ChannelDepth(b);
        }
    }
    // A start of 15 stays, 16 becomes 17 and 20 becomes 21.
    if (reserveTimeSlot16 && start >= 16)
        ++start;
    return start;
}

tsa::TTSA_Transport_Model BuildBridgePreview(const std::array<int, Channels>& counts,
                                             const tsa::TTSA_Reservations& reservations)
{
    using namespace tsa;
    static const TTSA_Color colours[Channels]
        = {Colors::Red, Colors::Blue, Colors::LightGray, Colors::Teal, Colors::Olive, Colors::Green, Colors::Navy};
    TTSA_Transport_Model view;
    view.PreviewMode = true;
    view.PreviewModeLineNumber = 1;
    view.E1IPBridge = true;
    view.SetMaxE1T1Slots(31);
    view.AttachToMaster(reservations);
    for (int n = 0; n < Channels; ++n)
        for (int i = 0; i < counts[size_t(n)]; ++i) {
            TTSA_Chip* chip = view.AddTimeSlot(mTransmit);
            // A null chip ends only this channel's loop; the channels after it are still tried.
            if (!chip)
                break;
            chip->SlotColor = colours[n];
            chip->SlotID = n + 1;
            chip->PreviewMode = true;
            chip->OwnerKind = n == 0 ? 1 : 2;
        }
    view.UpdateSlotGroups();
    return view;
}

} // namespace bridge
