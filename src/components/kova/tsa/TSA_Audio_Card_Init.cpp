// The audio codec card's initialisation: binding to the unit's blocks and
// putting back the chips the stored map gives the card.
#include "kova/tsa/TSA_Audio_Card.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

// Returns true when at least one chip was put back from the stored map. A missing codec block
// gives false, and so does the conflict case, although that one allocates slots itself.
bool TTSA_Contribution_Audio_Card::InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder,
    TTSA_Master* master, TTSA_Transport_Model* transport)
{
    TTSA_Contribution_Card::InitialiseCard(unit, holder, master, transport);
    // GPI selectors: a transmit card in the alternate map.
    m_gpiSelectors = master && master->GpiMode == gmAlternate && Contribution_Card_Mode == cmTransmit;
    // The selectors all start at the same left edge; UpdateGpiSelectors spreads them out and hides
    // the spare ones.
    for (int i = 0; i < 4; ++i) {
        TTSA_Audio_List& selector = GpiSelectors[size_t(i)];
        selector = {};
        selector.Exists = m_gpiSelectors;
        selector.Top = 51;
        selector.Width = 35;
        selector.Left = 23;
        if (m_gpiSelectors) {
            FillGpiItems(selector);
            selector.Select(0);
        }
    }
    CardColor = SlotColour(SlotID);
    ChannelEnabled = {true, true, true, true};
    m_timer.start();

    const TKova_Codec_Configuration* codec = UnitCodec();
    if (!codec) {
        // The slot lost its codec card before the card was made: shown as
        // removed until the unit reports one again.
        m_removed = true;
        SetChanged(false);
        Repaint();
        return false;
    }
    m_codec = *codec;
    CommittedSettings = Settings();
    const TTSA_Audio_Settings settings = Settings();
    const uint8_t type = m_codec.CardType;
    const TTSA_Stored_Layout stored = StoredLayout(type, settings);
    // Chip numbers are spaced 18 per card slot, so slot 3 starts at 36.
    const int low = (SlotID - 1) * 18;
    const TTSA_Row row = Row();

    TTSA_Slot_Map transmitMap{}, cardMap{};
    if (master) {
        transmitMap = master->StoredMap(mTransmit);
        cardMap = master->StoredMap(row);
    }
    // Gives the chip number of an entry within this card, or -1 if it belongs elsewhere. For slot
    // 2 an owner with 20 in its low seven bits is chip 2. The upper limit is stored.Accepted,
    // which can exceed 18 for the larger layouts.
    const auto numberOf = [&](const TTSA_Slot_Entry& e) {
        if ((e.Flags & 0x1D) != InUseBit || e.Owner >= LineOneOwnerBase)
            return -1;
        const int n = (e.Owner & 0x7F) - low;
        return n >= 0 && n < stored.Accepted ? n : -1;
    };

    int restored = 0;
    if (transport) {
        // The positions are checked before any chip is added, so one occupied position leads to a
        // fresh allocation and not to a half-restored card.
        bool conflict = false;
        for (int p = 0; p <= LastChipIndex && p < 32 && !conflict; ++p)
            conflict = numberOf(cardMap[size_t(p)]) >= 0 && transport->FindTimeSlot(p, row);
        if (conflict) {
            AllocateSlots();
            Note(ConflictText);
        } else {
            // The same condition as ChannelMarking in AudioLayout.
            const bool marking = settings.Algorithm != 4 && settings.AudioMode <= 5;
            const bool numbered = IsTwoChannelCard(type) || IsFourChannelCard(type) || type == 21 || type == 22;
            std::array<bool, 4> found{};
            for (int p = 0; p < 32 && restored < 32; ++p) {
                const TTSA_Slot_Entry& e = cardMap[size_t(p)];
                const int n = numberOf(e);
                if (n < 0)
                    continue;
                TTSA_Chip* chip = transport->AddTimeSlotAt(p, row);
                if (!chip)
                    break;
                AdoptChip(chip, restored);
                if (row == mTransmit)
                    chip->GPI = EntryGpi(e);
                // The number comes from the stored entry and not from the count so far, so gaps
                // left by switched-off channels survive.
                chip->SlotIdentificationNumber = n;
                const int c = stored.ChannelOf(n);
                if (numbered && c >= 0) {
                    chip->ChannelID = c;
                    chip->IdentifyChannels = marking;
                    found[size_t(c)] = true;
                }
                ++restored;
                transport->UpdateSlotGroups();
            }
            if (settings.Algorithm == 4)
                if (const TTSA_Chip* at16 = transport->FindTimeSlot(16, row); at16 && at16->Reserved)
                    transport->RemoveTimeSlot(at16, row);
            // A stereo pair has one state, so channels 1 and 3 take over what was found for 0 and
            // 2.
            if (IsStereoMode(settings.AudioMode)) {
                found[1] = found[0];
                found[3] = found[2];
            }
            // With nothing restored the switches stay on, as set above; otherwise an empty map
            // would turn every channel off.
            if (restored > 0)
                ChannelEnabled = found;
            SetRequiredSlots(restored);
        }
        transport->UpdateSlotGroups();
    }
    // Must follow the restore, because it ends in AllocateSlots, and precede RestoreGpiSelectors,
    // because it settles GpiLayout through UpdateGpiSelectors.
    if (Contribution_Card_Mode == cmTransmit && type != 22)
        SetAllowModeChange(true);
    if (m_gpiSelectors)
        RestoreGpiSelectors(transmitMap, stored, low);
    // AlgorithmChange compares against these settings to notice a move into or out of MPEG.
    if (restored > 0)
        SeenSettings = settings;
    SetChanged(false);
    m_removed = false;
    Repaint();
    return restored > 0;
}

// Reads each selector back from the transmit entries of this card. Several entries can map to one
// selector, and the last one in map order decides.
void TTSA_Contribution_Audio_Card::RestoreGpiSelectors(const TTSA_Slot_Map& transmit, const TTSA_Stored_Layout& stored,
    int low)
{
    const uint8_t type = m_codec.CardType;
    for (const TTSA_Slot_Entry& e : transmit) {
        if ((e.Flags & 0x1D) != InUseBit || e.Owner >= LineOneOwnerBase)
            continue;
        const int n = (e.Owner & 0x7F) - low;
        if (n < 0 || n >= stored.Accepted)
            continue;
        const int c = stored.ChannelOf(n);
        // Selectors count from 1, and 0 means the entry has none. On a four-channel card, channel
        // 2 goes to selector 2 in layout 1, where pairs share one, and to selector 3 otherwise.
        int selector = 0;
        if (IsTwoChannelCard(type) || type == 21)
            selector = c == 0 ? 1 : c == 1 ? 2 : 0;
        else if (c >= 0)
            selector = GpiLayout == 1 ? (c <= 1 ? 1 : 2) : c + 1;
        if (selector > 0)
            GpiSelectors[size_t(selector - 1)].Select(EntryGpi(e));
    }
}

} // namespace tsa
