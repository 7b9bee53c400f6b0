#include "kova/Kova_TSA_Preview.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/tsa/TSA_Slot_Map.h"

namespace tsa {

namespace {

// The two sets do not overlap, and types 21 and 22 are in neither, so callers test for those
// separately.
bool FourChannelCard(uint8_t type) { return type == 1 || type == 2 || type == 4 || type == 5; }
bool TwoChannelCard(uint8_t type) { return type == 3 || type == 6; }

// A value of a small table: pairs of (key, value), -1 as the key matches any.
int Lookup(std::initializer_list<std::pair<int, int>> table, int key)
{
    // The first match wins, so a -1 key must stand last or it hides the pairs after it. Without a
    // match the result is 0, which CodecSlotCount turns into its default of 6.
    for (const auto& [k, v] : table)
        if (k == key || k == -1)
            return v;
    return 0;
}

std::optional<TTSA_Color> CardColor(int k) { return CardSlotColour(k); }

// The owner numbers a codec card on the E1/T1 card's bus takes beyond its
// 18, and how far the pass-over moves the next card on; nothing for an
// algorithm that keeps to its 18.
struct TPreviewSpan {
    int Extra = 0;
    int PassOver = 0;
};
TPreviewSpan PreviewSpan(const TTSA_Codec_Slot& c)
{
    switch (c.Algorithm) {
    case 3: return c.AudioMode == 13 ? TPreviewSpan{6, 12} : TPreviewSpan{};
    case 4: return {12, 6};
    case 5: return FourChannelCard(c.CardType) ? TPreviewSpan{6, 12} : TPreviewSpan{};
    // Extra and PassOver add up to 18 in the other cases, so a card and the slot it passes over
    // use 36 numbers together. Audio mode 11 here gives 18 + 2 + 12 = 32.
    case 6: return c.AudioMode == 11 ? TPreviewSpan{2, 12} : c.AudioMode == 13 ? TPreviewSpan{12, 6} : TPreviewSpan{};
    case 7: return {6, 12};
    default: return {};
    }
}

// One line's build, with the colour in use carried across the whole page.
struct TLineBuild {
    // The references point at BuildPreview's locals and arguments, so a build must not outlive
    // that call.
    const TTSA_Preview_Input& In;
    TTSA_Color& Colour;
    TTSA_Transport_Model& View;
    const TTSA_Slot_Map& T;
    const TTSA_Slot_Map& R;
    int Line;
    // 0 when no aux card was found on the bus; aux chips then carry SlotID 0.
    int AuxSlot;

    int Kind(const TTSA_Slot_Entry& e) const { return GetTimeSlotKind(e, In.Feature20); }

    // The chip takes the colour in use at this moment, so callers set Colour before they call. The
    // result can be null, and callers test it before filling in the rest.
    TTSA_Chip* Add(int p, TTSA_Row row, const TTSA_Slot_Entry& e)
    {
        TTSA_Chip* chip = View.AddTimeSlotAt(p, row);
        if (chip) {
            chip->SlotColor = Colour;
            chip->PreviewMode = true;
            chip->GPI = EntryGpi(e);
        }
        return chip;
    }

    void CardChips()
    {
        const uint8_t bus = e1t1::Bus(In.E1);
        std::array<TTSA_Codec_Slot, 7> codecs{};
        // Index 0 stays unused so that the index is the card slot number. A slot without a codec
        // record still takes 18 owner numbers in the walk.
        for (int k = 1; k <= 6; ++k)
            if (const auto& c = In.Slots[size_t(k)].Codec)
                codecs[size_t(k)] = TTSA_Codec_Slot{true, c->Bus.Bus, c->Algorithm, c->BandwidthMode, c->CardType};
        const auto ranges = PreviewOwnerRanges(codecs, bus);
        for (int k = 1; k <= 6; ++k) {
            // A slot whose numbers the previous card took has no range of its own and gets no
            // chips.
            if (!ranges[size_t(k)].Walked)
                continue;
            const TTSA_Card_Slot& slot = In.Slots[size_t(k)];
            const TKova_Codec_Configuration* c = slot.Codec ? &*slot.Codec : nullptr;
            const int first = ranges[size_t(k)].First;
            const int last = ranges[size_t(k)].Last;
            const bool identify = c && c->Algorithm != 4 && c->BandwidthMode < 6;
            const TTSA_Channel_Split split = ChannelSplit(slot);
            if (const auto colour = CardColor(k))
                Colour = *colour;
            for (TTSA_Row row : {mTransmit, mReceive}) {
                const TTSA_Slot_Map& map = row == mTransmit ? T : R;
                // Kept per row and set only once a chip of an algorithm 4 card was placed there,
                // so a row without one keeps its reserved chip at 16.
                bool j57 = false;
                // The upper bound is inclusive: the strip's count is also its highest index, at
                // most 31, which is the last of a map's 32 entries.
                for (int p = 0; p <= View.MaxE1T1Slots(); ++p) {
                    const TTSA_Slot_Entry& e = map[size_t(p)];
                    const int owner = EntryOwner(e);
                    if (Kind(e) != ekChannel || owner < first || owner > last)
                        continue;
                    TTSA_Chip* chip = Add(p, row, e);
                    if (!chip)
                        continue;
                    chip->SlotID = k;
                    chip->OwnerKind = k;
                    chip->IdentifyChannels = identify || split.IdentifyByVoice;
                    // The entry's place within the card's own numbers picks the channel. With
                    // First 18 and a width of 3, owner 25 gives 7, which lies in 6 to 8, so
                    // ChannelID is 2. A place outside the channels leaves ChannelID as it was.
                    const int r = (e.Owner & 127) - first;
                    for (int ch = 0; ch < 4; ++ch)
                        if (split.Start[size_t(ch)] >= 0 && r >= split.Start[size_t(ch)]
                            && r < split.Start[size_t(ch)] + split.Width)
                            chip->ChannelID = ch;
                    // This must follow the assignments above, since it replaces the OwnerKind set
                    // to the card slot; SlotID still names the card.
                    if (e.Flags & DropAndInsertBit) {
                        chip->OwnerKind = 50;
                        chip->DropAndInsert = true;
                    }
                    if (c && c->Algorithm == 4)
                        j57 = true;
                }
                // A J.57 card uses time slot 16 itself.
                if (j57)
                    if (const TTSA_Chip* at16 = View.FindTimeSlot(16, row); at16 && at16->Reserved)
                        View.RemoveTimeSlot(at16, row);
            }
        }
    }

    void OtherChips()
    {
        for (TTSA_Row row : {mTransmit, mReceive}) {
            const TTSA_Slot_Map& map = row == mTransmit ? T : R;
            for (int p = 0; p <= View.MaxE1T1Slots(); ++p)
                if (Kind(map[size_t(p)]) == ekX21OverIP) {
                    Colour = Colors::Blue;
                    if (TTSA_Chip* chip = Add(p, row, map[size_t(p)])) {
                        chip->OwnerKind = 60;
                        chip->LineNumber = Line;
                    }
                }
        }
        // Drop-and-insert and cross-connect chips come from the transmit map alone and go to the
        // transmit row only.
        for (int p = 0; p <= View.MaxE1T1Slots(); ++p) {
            const TTSA_Slot_Entry& e = T[size_t(p)];
            if (Kind(e) != ekDropAndInsert)
                continue;
            if (const auto colour = GroupColour(EntryGroup(e)))
                Colour = *colour;
            if (TTSA_Chip* chip = Add(p, mTransmit, e)) {
                chip->GroupNumber = EntryGroup(e);
                chip->OwnerKind = 50;
                chip->DropAndInsert = true;
                chip->LineNumber = Line;
            }
        }
        for (int p = 0; p <= View.MaxE1T1Slots(); ++p) {
            const TTSA_Slot_Entry& e = T[size_t(p)];
            if (e.Owner < LineOneOwnerBase)
                continue;
            if (const auto colour = GroupColour(EntryGroup(e)))
                Colour = *colour;
            if (TTSA_Chip* chip = Add(p, mTransmit, e)) {
                chip->SlotID = EntryGroup(e);
                chip->GroupNumber = EntryGroup(e);
                chip->CrossConnect = true;
                chip->OwnerKind = 20;
                const bool lineOne = e.Owner < LineTwoOwnerBase;
                chip->LineNumber = lineOne ? 1 : 2;
                chip->SlotIdentificationNumber = e.Owner - (lineOne ? LineOneOwnerBase : LineTwoOwnerBase);
            }
        }
        for (TTSA_Row row : {mTransmit, mReceive}) {
            const TTSA_Slot_Map& map = row == mTransmit ? T : R;
            for (int p = 0; p <= View.MaxE1T1Slots(); ++p)
                if (Kind(map[size_t(p)]) == ekAuxData) {
                    // Gray remains the colour in use afterwards, for later chips that find none of
                    // their own.
                    Colour = Colors::Gray;
                    if (TTSA_Chip* chip = Add(p, row, map[size_t(p)])) {
                        chip->SlotID = AuxSlot;
                        chip->OwnerKind = In.E1.TenChannelAux ? 62 : 61;
                        chip->LineNumber = Line;
                    }
                }
        }
    }

    void BridgeChips()
    {
        for (int p = 0; p <= View.MaxE1T1Slots(); ++p) {
            const TTSA_Slot_Entry& e = T[size_t(p)];
            if (e.Owner < LineOneOwnerBase || e.Owner >= LineTwoOwnerBase)
                continue;
            const int g = EntryGroup(e);
            // The optional is read without a test, so GroupColour must have a colour for each
            // group below 8. Higher groups keep the colour in use.
            if (g < 8)
                Colour = *GroupColour(g);
            if (TTSA_Chip* chip = Add(p, mTransmit, e)) {
                chip->SlotID = g;
                chip->GroupNumber = g;
                chip->CrossConnect = true;
                chip->OwnerKind = 70;
                chip->LineNumber = 1;
            }
        }
    }
};

} // namespace

int CodecSlotCount(const TKova_Codec_Configuration* c)
{
    if (!c)
        return 6;
    const int bw = c->BandwidthMode;
    int n = 0;
    // The pairs are bandwidth mode and slot count. For algorithms 1, 2 and 5 a four-channel card
    // takes twice the count of a two-channel card, so the width per channel comes out alike; keep
    // the tables in step.
    if (FourChannelCard(c->CardType)) {
        switch (c->Algorithm) {
        case 1: n = Lookup({{0, 2}, {1, 4}, {3, 8}, {5, 12}, {8, 2}, {9, 4}, {10, 6}, {11, 8}, {13, 12}}, bw); break;
        case 2: n = Lookup({{3, 12}, {11, 12}, {13, 18}}, bw); break;
        case 5: n = Lookup({{3, 24}, {11, 24}}, bw); break;
        default: break;
        }
    } else if (TwoChannelCard(c->CardType)) {
        switch (c->Algorithm) {
        case 1: n = Lookup({{0, 1}, {1, 2}, {3, 4}, {5, 6}, {8, 1}, {9, 2}, {10, 3}, {11, 4}, {13, 6}}, bw); break;
        case 2: n = Lookup({{3, 6}, {11, 6}, {13, 9}}, bw); break;
        case 3: n = Lookup({{11, 16}, {13, 24}}, bw); break;
        case 4: n = Lookup({{3, 24}, {5, 30}, {11, 24}, {13, 30}}, bw); break;
        case 5: n = Lookup({{3, 12}, {11, 12}}, bw); break;
        case 6: n = Lookup({{11, 20}, {13, 30}}, bw); break;
        case 7: n = 24; break;
        default: break;
        }
    } else if (c->CardType == 21) {
        n = Lookup({{8, 4}, {9, 8}, {10, 12}, {11, 16}, {13, 24}}, bw);
    } else if (c->CardType == 22) {
        n = 4;
    }
    return n ? n : 6;
}

std::array<TTSA_Owner_Range, 7> PreviewOwnerRanges(const std::array<TTSA_Codec_Slot, 7>& codecSlots, uint8_t bus)
{
    std::array<TTSA_Owner_Range, 7> ranges{};
    int base = 0;
    int passOver = 0;
    bool skip = false;
    // For example, algorithm 4 on the bus in slot 1 gets 0 to 29, slot 2 is passed over and moves
    // the base from 30 to 36, and slot 3 starts at 36.
    for (int s = 1; s <= 6; ++s) {
        if (skip) {
            // The slot the previous card took the numbers of.
            base += passOver;
            skip = false;
            continue;
        }
        const TTSA_Codec_Slot& c = codecSlots[size_t(s)];
        TTSA_Owner_Range& r = ranges[size_t(s)];
        r.Walked = true;
        r.Contributes = c.Present && c.Bus == bus;
        // An absent card or one on another bus still uses up 18 numbers, so the later slots keep
        // their places.
        const TPreviewSpan span = r.Contributes ? PreviewSpan(c) : TPreviewSpan{};
        r.First = base;
        base += 18 + span.Extra;
        r.Last = base - 1;
        passOver = span.PassOver;
        skip = span.PassOver > 0;
    }
    return ranges;
}

TTSA_Channel_Split ChannelSplit(const TTSA_Card_Slot& slot)
{
    TTSA_Channel_Split split;
    // Voice is tested first, so a codec record in the same slot would have no influence.
    if (slot.Voice) {
        split.Width = 1;
        split.Start = {0, 1, 2, 3};
        split.IdentifyByVoice = true;
        return split;
    }
    const uint8_t type = slot.Codec ? slot.Codec->CardType : 0;
    const int n = CodecSlotCount(slot.Codec ? &*slot.Codec : nullptr);
    if (FourChannelCard(type)) {
        // A count of 12 gives width 3 and starts 0, 3, 6 and 9. The division drops any remainder.
        split.Width = n / 4;
        split.Start = {0, split.Width, 2 * split.Width, 3 * split.Width};
    } else if (TwoChannelCard(type) || type == 21) {
        split.Width = n / 2;
        split.Start = {0, split.Width, -1, -1};
    } else if (type == 22) {
        split.Width = 1;
        split.Start = {0, 1, 2, 3};
    }
    return split;
}

std::array<TTSA_Slot_Map, 4> WorkingMaps(const TTSA_Preview_Input& in)
{
    const auto& maps = in.E1.SlotMaps;
    std::array<TTSA_Slot_Map, 4> w;
    // Transmit goes to index 0 or 2 and receive right after it; BuildPreview relies on this order
    // when it picks w[t] and w[t + 1].
    for (int line = 1; line <= 2; ++line)
        for (bool receive : {false, true})
            w[size_t((line - 1) * 2 + (receive ? 1 : 0))] = maps[size_t(MapIndex(line, receive, in.Alternate))];
    for (int line = 1; line <= 2; ++line) {
        TTSA_Slot_Map& t = w[size_t((line - 1) * 2)];
        // The alternate page shows its own maps without GPI switching; only the low five flag bits
        // of its transmit entries are kept.
        if (in.Alternate) {
            for (TTSA_Slot_Entry& e : t)
                e.Flags &= 0x1F;
            continue;
        }
        // The transmit map as the active GPI inputs switch it.
        const TTSA_Slot_Map& alt = maps[size_t(MapIndex(line, false, true))];
        // An entry is replaced only if its alternate names an active input from 1 to 7. An
        // alternate entry with GPI 0 never replaces the main one.
        for (int p = 0; p < 32; ++p)
            for (int g = 1; g <= 7; ++g)
                if (in.GpiInputActive[size_t(g)] && EntryGpi(alt[size_t(p)]) == g)
                    t[size_t(p)] = alt[size_t(p)];
    }
    return w;
}

int PreviewSlotCount(const TKova_E1T1_Configuration& e1, int line)
{
    if (!e1t1::IsT1Card(e1.CardType))
        return 31;
    return e1t1::AmiLineCode(e1, line) ? 21 : 24;
}

TTSA_Preview BuildPreview(const TTSA_Preview_Input& in)
{
    TTSA_Preview out;
    const auto w = WorkingMaps(in);
    // One owned slot 16 in any of the four working maps lifts the reservation for both lines, so
    // this is settled before either line is built.
    out.ReserveTimeSlot16 = in.ReserveSlot16;
    for (const TTSA_Slot_Map& map : w)
        if (map[16].Owner != 0)
            out.ReserveTimeSlot16 = false;

    // The lowest slot with an aux card on the same bus wins.
    int aux = 0;
    if (e1t1::OnBus(in.E1))
        for (int j = 1; j <= 6 && !aux; ++j)
            if (in.Slots[size_t(j)].Aux && in.Slots[size_t(j)].Aux->Bus.Bus == e1t1::Bus(in.E1))
                aux = j;

    TTSA_Color colour = Colors::Chip;
    for (int line = 1; line <= 2; ++line) {
        TTSA_Transport_Model& view = line == 1 ? out.Line1 : out.Line2;
        view.PreviewMode = true;
        view.PreviewModeLineNumber = line;
        view.CardType = in.E1.CardType;
        view.TransportCardSlotID = in.TransportSlot;
        view.SetMaxE1T1Slots(PreviewSlotCount(in.E1, line));
        view.DisableLine2 = line == 2 && e1t1::LineBackup(in.E1);
        TTSA_Reservations reservations;
        reservations.ReserveSlot0 = in.ReserveSlot0;
        reservations.ReserveSlot16 = out.ReserveTimeSlot16;
        reservations.InbandTimeSlotsPresent = in.InbandTimeSlotsPresent;
        reservations.CardPresent = in.CardPresent;
        reservations.TS16Use = e1t1::TS16Use(in.E1, line);
        view.AttachToMaster(reservations);
        if (view.DisableLine2)
            break;
        const size_t t = size_t((line - 1) * 2);
        // The values are matched to the members by position, so this list must follow their order
        // of declaration.
        TLineBuild build{in, colour, view, w[t], w[t + 1], line, aux};
        build.CardChips();
        build.OtherChips();
        if (line == 1 && in.IPCardInTransportSlot)
            build.BridgeChips();
        view.UpdateSlotGroups();
    }
    return out;
}

} // namespace tsa
