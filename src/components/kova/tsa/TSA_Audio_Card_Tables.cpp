// The slot tables of the audio codec cards: how many time slots a card
// needs, how they split into channel blocks, how its chips are numbered,
// and how a stored map is read back.
#include "kova/tsa/TSA_Audio_Card.h"

#include <algorithm>

namespace tsa {

// The values are matched by position, so their order must follow the fields of the struct.
// AudioMode lives in the codec's BandwidthMode.
TTSA_Audio_Settings TTSA_Audio_Settings::Of(const TKova_Codec_Configuration& codec)
{
    return {codec.Algorithm, codec.BandwidthMode, codec.MpegBitRate, codec.MpegChannelMode};
}

// Touches these four fields and leaves the rest of the codec block as it is.
void TTSA_Audio_Settings::WriteTo(TKova_Codec_Configuration& codec) const
{
    codec.Algorithm = Algorithm;
    codec.BandwidthMode = AudioMode;
    codec.MpegBitRate = MpegBitRate;
    codec.MpegChannelMode = MpegChannelMode;
}

// Types 21 and 22 belong to neither group and are tested by number where they matter.
bool IsTwoChannelCard(uint8_t t) { return t == 3 || t == 6; }
bool IsFourChannelCard(uint8_t t) { return t == 1 || t == 2 || t == 4 || t == 5; }
bool IsStereoMode(uint8_t m) { return m == 8 || m == 9 || m == 10 || m == 11 || m == 13; }
bool IsMpegAlgorithm(uint8_t a) { return a == 8 || a == 9; }

// The texts double as keys: the lists are selected and decoded by them, so they must equal the
// items offered in SetAllowModeChange. Codes above 9 give a null text.
QByteArray AlgorithmText(uint8_t algorithm)
{
    static const char* const texts[10] = {"", "16-Bit", "24-Bit", "Linear 16", "J.57", "J.41", "Linear 20",
        "Linear 24", "Mpeg 1 L2", "Mpeg 2 L2"};
    return algorithm <= 9 ? QByteArray(texts[algorithm]) : QByteArray();
}

namespace {

// The audio mode columns of the tables.
constexpr uint8_t Modes[9] = {0, 1, 3, 5, 8, 9, 10, 11, 13};
// Returns -1 for a mode without a column, since 0 is a real column.
int ModeColumn(uint8_t mode)
{
    for (int i = 0; i < 9; ++i)
        if (Modes[i] == mode)
            return i;
    return -1;
}

// Two-channel cards by algorithm 1-7 (0: no entry).
constexpr int TwoChannel[8][9] = {
    {},
    {1, 2, 4, 6, 1, 2, 3, 4, 6},   // 16-Bit
    {0, 0, 6, 0, 0, 0, 0, 6, 9},   // 24-Bit
    {0, 0, 0, 0, 0, 0, 0, 16, 24}, // Linear 16
    {0, 0, 24, 30, 0, 0, 0, 24, 30}, // J.57
    {0, 0, 12, 0, 0, 0, 0, 12, 0}, // J.41
    {0, 0, 0, 0, 0, 0, 0, 20, 30}, // Linear 20
    {0, 0, 0, 0, 0, 0, 0, 24, 0},  // Linear 24
};
// Four-channel cards by algorithm 1-5.
constexpr int FourChannel[6][9] = {
    {},
    {2, 4, 8, 12, 2, 4, 6, 8, 12}, // 16-Bit
    {0, 0, 12, 0, 0, 0, 0, 12, 18}, // 24-Bit
    {},
    {},
    {0, 0, 24, 0, 0, 0, 0, 24, 0}, // J.41
};

} // namespace

// Gives the slots needed with every channel on. An empty result means the combination has no
// entry, which StoredLayout tells apart through Listed.
TTSA_Slot_Count LayoutSlotCount(uint8_t t, const TTSA_Audio_Settings& s)
{
    if (t == 22)
        return {4, true};
    if (t == 21) {
        switch (s.AudioMode) {
        case 8: return {4, true};
        case 9: return {8, true};
        case 10: return {12, true};
        case 11: return {16, true};
        case 13: return {24, true};
        default: return {};
        }
    }
    const bool two = IsTwoChannelCard(t);
    if (!two && !IsFourChannelCard(t))
        return {};
    if (IsMpegAlgorithm(s.Algorithm)) {
        // Codes 1 to 6 are 64 to 384 kbps at 64 kbps per slot. A four-channel card needs double:
        // code 3 takes 3 slots on a two-channel card and 6 here.
        if (s.MpegBitRate < 1 || s.MpegBitRate > 6)
            return {};
        return {two ? s.MpegBitRate : 2 * s.MpegBitRate, true};
    }
    const int column = ModeColumn(s.AudioMode);
    if (column < 0)
        return {};
    // For example, a two-channel card with algorithm 6 and mode 13 reads column 8 and needs 30
    // slots. A zero in the table is reported as not listed.
    int n = 0;
    if (two && s.Algorithm >= 1 && s.Algorithm <= 7)
        n = TwoChannel[s.Algorithm][column];
    else if (!two && s.Algorithm >= 1 && s.Algorithm <= 5)
        n = FourChannel[s.Algorithm][column];
    return n > 0 ? TTSA_Slot_Count{n, true} : TTSA_Slot_Count{};
}

// The end of a block is exclusive, and a negative start marks a channel without a block. With
// PerChannel at 0 nothing matches.
int TTSA_Channel_Blocks::ChannelOf(int index) const
{
    for (int c = 0; c < 4; ++c)
        if (BlockStart[size_t(c)] >= 0 && index >= BlockStart[size_t(c)]
            && index < BlockStart[size_t(c)] + PerChannel)
            return c;
    return -1;
}

// Works out the slots to allocate with the present switches and where each channel's block begins
// among them. Required ends up as the table count less the blocks that are switched off.
TTSA_Audio_Layout AudioLayout(uint8_t t, const TTSA_Audio_Settings& s, const std::array<bool, 4>& enabled)
{
    TTSA_Audio_Layout l;
    l.ChannelMarking = s.Algorithm != 4 && s.AudioMode < 6;
    int n = LayoutSlotCount(t, s).N;
    // One block per enabled channel of the first Channels, in order, P
    // apart; each disabled channel takes P off the count.
    const auto split = [&l, &n, &enabled](int channels) {
        // The block size is fixed before anything is taken off the count. A two-channel card in
        // 16-Bit mode 3 has 4 slots, 2 per channel; with channel 0 off, channel 1 starts at 0 and
        // 2 slots remain.
        l.PerChannel = n / channels;
        for (int c = 0, next = 0; c < channels; ++c) {
            if (!enabled[size_t(c)]) {
                n -= l.PerChannel;
                continue;
            }
            l.BlockStart[size_t(c)] = next;
            next += l.PerChannel;
        }
    };
    if (IsTwoChannelCard(t)) {
        split(2);
    } else if (IsFourChannelCard(t) || t == 22) {
        if (IsStereoMode(s.AudioMode)) {
            // Two pairs: A with B, C with D.
            l.PerChannel = n / 2;
            // A pair is given up only when both of its channels are off. In 16-Bit mode 11 the
            // count is 8, so losing one pair leaves 4.
            if (!enabled[0] && !enabled[1])
                n -= l.PerChannel;
            if (!enabled[2] && !enabled[3])
                n -= l.PerChannel;
            int next = 0;
            if (enabled[0]) {
                l.BlockStart[0] = 0;
                next = l.PerChannel;
            }
            if (enabled[2])
                l.BlockStart[2] = next;
        } else {
            split(4);
        }
    } else if (t == 21) {
        // Type 21 gets a block size but no block starts, and its switches do not reduce the count.
        l.PerChannel = n / 2;
    }
    l.Required = n;
    return l;
}

// Turns the index among the allocated chips into the number the chip would have with every channel
// on. Numbers therefore do not shift when a channel is off, and StoredLayout can recover the
// channel from the number alone.
TTSA_Chip_Numbering NumberChip(uint8_t t, const TTSA_Audio_Layout& l, int i)
{
    const bool numbered = (t >= 1 && t <= 6) || t == 21 || t == 22;
    if (!numbered)
        return {};
    if (l.ChannelMarking && t != 21) {
        const int c = l.ChannelOf(i);
        if (c < 0)
            return {};
        // With 2 slots per channel and channel 0 off, index 0 belongs to channel 1 and gets number
        // 2.
        return {true, c * l.PerChannel + (i - l.BlockStart[size_t(c)]), c, true};
    }
    if (IsTwoChannelCard(t) || t == 21)
        return {true, i, 0, false};
    const int c = l.ChannelOf(i);
    if (c == 0)
        return {true, i, 0, false};
    // The second pair is numbered after the first even when that one is off: with 4 per pair,
    // index 0 becomes number 4.
    if (c == 2)
        return {true, l.PerChannel + (i - l.BlockStart[2]), 2, false};
    return {};
}

// Returns a selector counted from 1, or 0 for none. Marked channels have one selector each;
// otherwise gpiLayout decides whether the pairs of a four-channel card share selector 1 or use 1
// and 2.
int GpiSelectorOf(uint8_t t, const TTSA_Audio_Layout& l, int gpiLayout, int i)
{
    if (l.ChannelMarking && t != 21) {
        const int c = l.ChannelOf(i);
        return c < 0 ? 0 : c + 1;
    }
    if (IsTwoChannelCard(t) || t == 21)
        return 1;
    if (!IsFourChannelCard(t) && t != 22)
        return 0;
    if (gpiLayout == 0)
        return 1;
    if (gpiLayout == 1) {
        const int c = l.ChannelOf(i);
        return c == 0 ? 1 : c == 2 ? 2 : 0;
    }
    return 0;
}

// StoredLayout falls back on this count where LayoutSlotCount has no entry, as with J.57 on a
// four-channel card: mode 13 has no table row there and gives 30.
int StoredSlotCount(uint8_t t, const TTSA_Audio_Settings& s)
{
    const TTSA_Slot_Count layout = LayoutSlotCount(t, s);
    if (IsTwoChannelCard(t)) {
        if (s.Algorithm == 4)
            return s.AudioMode == 13 ? 30 : 0;
        if (s.Algorithm == 7)
            return 24;
    }
    if (IsFourChannelCard(t)) {
        if (s.Algorithm == 4) {
            switch (s.AudioMode) {
            case 3: case 11: return 24;
            case 5: case 13: return 30;
            default: return 0;
            }
        }
        if (s.Algorithm == 5 && layout.Listed)
            return 12;
    }
    return layout.Listed ? layout.N : 0;
}

// The basis is the spacing of 18 numbers per card slot used in InitialiseCard, widened for layouts
// that need more. Linear 20 on a two-channel card reaches 20 in mode 11 and 36 in mode 13.
int StoredRangeLength(uint8_t t, const TTSA_Audio_Settings& s)
{
    if (IsFourChannelCard(t) && s.Algorithm == 4)
        return 30;
    int extra = 0;
    if (IsTwoChannelCard(t)) {
        switch (s.Algorithm) {
        case 3: extra = s.AudioMode == 13 ? 6 : 0; break;
        case 6: extra = s.AudioMode == 11 ? 2 : s.AudioMode == 13 ? 18 : 0; break;
        case 7: extra = 6; break;
        case 4: extra = s.AudioMode == 13 ? 12 : 0; break;
        default: break;
        }
    }
    return 18 + extra;
}

// Describes the stored numbering with every channel on, whatever the switches were, because
// NumberChip leaves gaps for missing channels.
TTSA_Stored_Layout StoredLayout(uint8_t t, const TTSA_Audio_Settings& s)
{
    const TTSA_Slot_Count layout = LayoutSlotCount(t, s);
    // The blocks follow the table AllocateSlots numbers by wherever it has
    // an entry; elsewhere the stored-map count.
    const int stored = StoredSlotCount(t, s);
    const int n = layout.Listed ? layout.N : stored;
    TTSA_Stored_Layout r;
    // The table count can be larger than the range: J.41 on a four-channel card in mode 11 has a
    // range of 18 but 24 slots, so 24 numbers are accepted.
    r.Accepted = std::max(StoredRangeLength(t, s), layout.N);
    if (IsTwoChannelCard(t) || t == 21) {
        r.PerChannel = n / 2;
        r.BlockStart = {0, r.PerChannel, -1, -1};
    } else if (t == 22) {
        r.PerChannel = 1;
        r.BlockStart = {0, 1, 2, 3};
    } else if (IsFourChannelCard(t) && IsStereoMode(s.AudioMode)) {
        r.PerChannel = n / 2;
        // Stereo pairs are entered under channels 0 and 2, matching the channels NumberChip gives
        // them.
        r.BlockStart = {0, -1, r.PerChannel, -1};
    } else if (IsFourChannelCard(t)) {
        r.PerChannel = n / 4;
        r.BlockStart = {0, r.PerChannel, 2 * r.PerChannel, 3 * r.PerChannel};
    }
    // Without a usable block size there are no channels, so ChannelOf answers -1 for every number.
    if (r.PerChannel <= 0)
        r.BlockStart = {-1, -1, -1, -1};
    return r;
}

} // namespace tsa
