// The audio codec card: placing its chips, the refresh timer, the commit of
// its settings and what it gives back when it goes.
#include "kova/tsa/TSA_Audio_Card.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Master.h"
#include "util/Console.h"

namespace tsa {

// The card class of kinds 1-6 (the card factory's built-in maker).
std::unique_ptr<TTSA_Contribution_Card> MakeAudioCard(uint8_t)
{
    return std::make_unique<TTSA_Contribution_Audio_Card>();
}

TTSA_Contribution_Audio_Card::TTSA_Contribution_Audio_Card()
{
    // The timer is only set up here, not started.
    m_timer.setInterval(RefreshInterval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { RefreshTimerTick(); });
}

TTSA_Contribution_Audio_Card::~TTSA_Contribution_Audio_Card()
{
    m_timer.stop();
    // Settings edited here and never committed go back out of the unit's
    // block (a card that edited nothing leaves a block a reply replaced alone).
    if (AllowModeChange() && m_edited)
        if (TKova_Codec_Configuration* codec = UnitCodec())
            if (TTSA_Audio_Settings::Of(*codec) != CommittedSettings)
                CommittedSettings.WriteTo(*codec);
    if (Transport()) {
        ReserveTimeSlot16(false);
        ReleaseChips();
    }
}

TTSA_Color TTSA_Contribution_Audio_Card::SlotColour(int slot)
{
    return CardSlotColour(slot).value_or(Colors::Chip);
}

TKova_Codec_Configuration* TTSA_Contribution_Audio_Card::UnitCodec() const
{
    // Null without a live unit or for a slot outside 1 to 9; RefreshTimerTick then shows the card
    // as removed and ConfigureCard fails.
    TKova* unit = LiveUnit();
    return unit && SlotID >= 1 && SlotID <= 9 ? unit->Model().GetCodecConfiguration(SlotID) : nullptr;
}

bool TTSA_Contribution_Audio_Card::Feature(int feature) const
{
    TKova* unit = LiveUnit();
    return unit && SlotID >= 1 && SlotID <= 9 && unit->HasFeature(SlotID, feature);
}

uint16_t TTSA_Contribution_Audio_Card::SupportedAlgorithms() const
{
    return m_codec.AlgorithmMask;
}

QByteArray TTSA_Contribution_Audio_Card::CountLabel() const
{
    if (m_removed)
        return "Removed";
    return "[" + QByteArray::number(RequiredSlots()) + " TSA's]";
}

QByteArray TTSA_Contribution_Audio_Card::CardPicture() const
{
    switch (m_codec.CardType) {
    case 1: case 2: case 3: case 21: return "Slot Icon - Digital - 20x64.bmp";
    case 4: case 5: case 6: case 22: return "Slot Icon - Analogue - 20x64.bmp";
    default: return {};
    }
}

void TTSA_Contribution_Audio_Card::Error(const QByteArray& text) const
{
    // The first handler that is set takes the text, so an error is reported once.
    if (ShowError)
        ShowError(text);
    else if (Holder() && Holder()->ShowError)
        Holder()->ShowError(text);
    else
        Console().AddError(text);
}

bool TTSA_Contribution_Audio_Card::ChannelsPaired() const
{
    const TTSA_Audio_Settings s = Settings();
    if (IsMpegAlgorithm(s.Algorithm))
        return s.MpegChannelMode != 2;
    return IsStereoMode(s.AudioMode);
}

bool TTSA_Contribution_Audio_Card::MutingAllowed() const
{
    // This is the one MPEG case in which ChannelsPaired is false, so MPEG channels can be muted
    // only as pairs.
    const TTSA_Audio_Settings s = Settings();
    return !(IsMpegAlgorithm(s.Algorithm) && s.MpegChannelMode == 2);
}

// ---- Chips -----------------------------------------------------------------------------

void TTSA_Contribution_Audio_Card::AdoptChip(TTSA_Chip* chip, int index)
{
    chip->SlotColor = CardColor;
    chip->SlotID = SlotID;
    chip->OwnerKind = SlotID;
    chip->TDMBusB = m_codec.Bus.Bus == 1;
    ClaimChip(chip, index);
}

void TTSA_Contribution_Audio_Card::ReleaseSlots()
{
    // With the count at zero, the next AllocateSlots sees a difference for any layout that needs
    // slots and places the chips again.
    ReleaseChips();
    SetRequiredSlots(0);
    if (Transport())
        Transport()->UpdateSlotGroups();
}

void TTSA_Contribution_Audio_Card::ReserveTimeSlot16(bool j57Rule)
{
    TTSA_Transport_Model* view = Transport();
    if (!view)
        return;
    const TTSA_Row row = Row();
    const TKova_E1T1_Configuration* e1 = LiveUnit() ? E1T1Configuration() : nullptr;
    const uint8_t use = e1 ? e1t1::TS16Use(*e1, Master() ? Master()->Line() : 1) : 0;
    const auto reserve = [view, row](bool j41, bool cas) {
        if (TTSA_Chip* chip = view->AddTimeSlotAt(16, row)) {
            chip->SlotID = -1;
            chip->Reserved = true;
            chip->J41Reserved = j41;
            chip->VoiceSignallingReserved = cas;
        }
    };
    // Use 1 marks the reservation as J.41 and use 2 as voice signalling. Any other use reserves
    // the slot only when the global flag is on; the leading :: is needed because this method has
    // the same name.
    if ((use == 1 || use == 2) && view->IsPositionFree(16, row))
        reserve(use == 1, use == 2);
    else if (use != 1 && use != 2 && ::ReserveTimeSlot16 && view->IsPositionFree(16, row))
        reserve(false, false);
    // This holds position 16 only while the chips are being placed; AllocateSlots takes the
    // reservation away again afterwards.
    if (j57Rule && m_codec.Algorithm == 4 && view->IsPositionFree(16, row))
        reserve(false, false);
}

bool TTSA_Contribution_Audio_Card::PatternFree(TTSA_Row row, int pattern) const
{
    if (!Transport() || (pattern != 1 && pattern != 2))
        return false;
    const int first = pattern == 1 ? 1 : 7;
    for (int p = first; p < first + 6; ++p)
        if (!Transport()->IsPositionFree(p, row) || !Transport()->IsPositionFree(p + 16, row))
            return false;
    return true;
}

int TTSA_Contribution_Audio_Card::PatternOffset(int index, int perChannel) const
{
    // Guards the division below for a layout without channel blocks.
    if (perChannel <= 0)
        return 0;
    // The chip belongs to the k-th enabled channel, and m becomes that channel's number from 1 to
    // 4. With A and C on, B off and perChannel 3, index 4 gives k = 2 and m = 3; one disabled
    // channel lies before it, so the offset is 3 and the chip goes to pattern cell 4 + 3 + 1 = 8.
    // An index past the last enabled channel leaves m at 0 and the offset at 0.
    const int k = index / perChannel + 1;
    int m = 0;
    for (int c = 0, found = 0; c < 4; ++c)
        if (ChannelEnabled[size_t(c)] && ++found == k) {
            m = c + 1;
            break;
        }
    int q = perChannel;
    // In these bandwidth modes a disabled channel of a four-channel card counts for half its
    // slots: with perChannel 6 it shifts the later chips by 3.
    if (IsFourChannelCard(m_codec.CardType) && m_codec.BandwidthMode >= 8 && m_codec.BandwidthMode <= 13)
        q /= 2;
    int disabled = 0;
    for (int c = 0; c + 1 < m; ++c)
        disabled += ChannelEnabled[size_t(c)] ? 0 : 1;
    return q * disabled;
}

int TTSA_Contribution_Audio_Card::UsablePattern(const TTSA_Audio_Layout& layout) const
{
    // Pattern 1 is tried first and wins when both would do.
    for (int pattern : {1, 2}) {
        if (!PatternFree(Row(), pattern))
            continue;
        // Every chip needs a cell of the pattern, on the line and free: a
        // card needing more cells than the pattern holds places contiguously.
        bool fits = true;
        for (int i = 0; i < layout.Required && fits; ++i) {
            // The cell number must be worked out exactly as in the placing loop of AllocateSlots,
            // or the cells tested here are not the ones used there. Cells count from 1, hence the
            // + 1.
            const int position
                = TTSA_Transport_Model::PatternPosition(i + PatternOffset(i, layout.PerChannel) + 1, pattern);
            fits = position >= 0 && position <= Transport()->MaxE1T1Slots()
                && Transport()->IsPositionFree(position, Row());
        }
        if (fits)
            return pattern;
    }
    return 0;
}

void TTSA_Contribution_Audio_Card::NumberChips(const TTSA_Audio_Layout& layout)
{
    const uint8_t type = m_codec.CardType;
    for (int i = 0; i < 32; ++i) {
        TTSA_Chip* chip = OwnChip(i);
        if (!chip)
            continue;
        const TTSA_Chip_Numbering n = NumberChip(type, layout, i);
        if (n.Set) {
            chip->SlotIdentificationNumber = n.Number;
            chip->ChannelID = n.ChannelID;
            chip->IdentifyChannels = n.IdentifyChannels;
        }
        if (m_gpiSelectors) {
            // Selector numbers start at 1 and the array at 0; a selector with nothing chosen (a
            // negative ItemIndex) gives GPI 0.
            const int selector = GpiSelectorOf(type, layout, GpiLayout, i);
            if (selector >= 1 && selector <= 4)
                chip->GPI = std::max(0, GpiSelectors[size_t(selector - 1)].ItemIndex);
        }
    }
}

void TTSA_Contribution_Audio_Card::AllocateSlots()
{
    if (m_removed || !Transport())
        return;
    const TTSA_Audio_Layout layout = AudioLayout(m_codec.CardType, Settings(), ChannelEnabled);
    // An equal count does not prove an equal layout, since the channel split may have changed;
    // callers that know of such a change set RelayoutPending to get past this exit.
    if (layout.Required == RequiredSlots() && !RelayoutPending) {
        Repaint();
        return;
    }
    SetRequiredSlots(layout.Required);
    RelayoutPending = false;
    TTSA_Transport_Model& view = *Transport();
    const TTSA_Row row = Row();
    // The card's own chips go first, so that their cells count as free when the patterns are
    // tested and the new chips placed.
    for (int i = 0; i < 32; ++i)
        RemoveOwnChip(i);
    // Reserving comes before placing, while position 16 can still be free.
    ReserveTimeSlot16(true);

    int pattern = 0;
    // Only algorithm 5 with the registry setting on uses a pattern. Pattern 0 means contiguous
    // placing, which is also the fallback when neither pattern fits.
    if (m_codec.Algorithm == 5
        && ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("J41SettingG735"), false)) {
        pattern = UsablePattern(layout);
        if (pattern == 0)
            Note(G735FallbackText);
    }
    // The limit of 32 matches the index range that the removal above and NumberChips walk; a chip
    // beyond it would be neither renumbered nor removed there.
    for (int i = 0; i < layout.Required && i < 32; ++i) {
        TTSA_Chip* chip = pattern
            ? view.AddTimeSlotByPattern(row, i + PatternOffset(i, layout.PerChannel) + 1, pattern)
            : view.AddTimeSlot(row);
        if (chip) // a full row leaves the card short; the upload's count refuses it
            AdoptChip(chip, i);
    }
    NumberChips(layout);
    // J.57 uses time slot 16: its reservation goes.
    if (m_codec.Algorithm == 4)
        if (const TTSA_Chip* at16 = view.FindTimeSlot(16, row); at16 && at16->Reserved)
            view.RemoveTimeSlot(at16, row);
    view.UpdateSlotGroups();
    Repaint();
}

// ---- Following the unit ----------------------------------------------------------------

void TTSA_Contribution_Audio_Card::RefreshTimerTick()
{
    const TKova_Codec_Configuration* codec = UnitCodec();
    if (!codec) {
        // The flag makes the card repaint once when the block disappears, not on every tick.
        if (!m_removed) {
            m_removed = true;
            Repaint();
        }
        return;
    }
    // The copy is renewed before Settings() is called, because Settings() reads the copy and not
    // the unit's block.
    m_codec = *codec;
    if (m_removed) {
        m_removed = false;
        Repaint();
    }
    const TTSA_Audio_Settings now = Settings();
    if (now == SeenSettings)
        return;
    // Going from audio mode 3 to 9, for example, or from an MPEG algorithm to another kind,
    // switches all channels on. This has to happen before AllocateSlots, whose layout depends on
    // ChannelEnabled.
    const bool toStereo = SeenSettings.AudioMode <= 5 && now.AudioMode >= 8 && now.AudioMode <= 13;
    const bool fromMpeg = IsMpegAlgorithm(SeenSettings.Algorithm) && !IsMpegAlgorithm(now.Algorithm);
    if (toStereo || fromMpeg)
        AllChannelsOn();
    SeenSettings = now;
    // Forces new chips even when the new settings need the same number of slots. Without a
    // transport AllocateSlots returns early and the flag stays set for a later call.
    RelayoutPending = true;
    AllocateSlots();
    Repaint();
}

bool TTSA_Contribution_Audio_Card::ConfigureCard()
{
    if (!AllowModeChange())
        return true;
    if (m_removed)
        return false;
    const TKova_Codec_Configuration* codec = UnitCodec();
    if (!codec)
        return false;
    // The unit's own block is compared, not the card's copy, because the block holds what a commit
    // would send.
    if (TTSA_Audio_Settings::Of(*codec) == CommittedSettings)
        return true;
    TKova* unit = LiveUnit();
    const TKova_Commit_Outcome outcome = unit->CommitConfiguration(SlotID, false);
    // A commit the unit refused, or that did not go out, is no success.
    if (outcome.FailedCheck != 0 || !outcome.Sent) {
        if (!outcome.Error.isEmpty())
            Console().AddError("The codec card of slot " + QByteArray::number(SlotID)
                + " was not configured: " + outcome.Error);
        return false;
    }
    codec = UnitCodec(); // the commit waited: the block may have been replaced
    // A block that reads as the old committed settings again means the edit did not last, so the
    // commit counts as failed.
    if (!codec || TTSA_Audio_Settings::Of(*codec) == CommittedSettings)
        return false;
    // Both are updated only on success. After a failed commit m_edited stays as it was, so the
    // destructor can still put the last committed settings back into the block.
    CommittedSettings = TTSA_Audio_Settings::Of(*codec);
    m_edited = false;
    return true;
}

bool TTSA_Contribution_Audio_Card::IsConfigurationChanged()
{
    // Compares the block with the copy last read, not with CommittedSettings, so a difference
    // lasts only until the copy is renewed, as RefreshTimerTick does. Without a block the answer
    // is false.
    const TKova_Codec_Configuration* codec = UnitCodec();
    return codec && TTSA_Audio_Settings::Of(*codec) != Settings();
}

void TTSA_Contribution_Audio_Card::RevertCard() { RefreshOwnSlot(); }

} // namespace tsa
