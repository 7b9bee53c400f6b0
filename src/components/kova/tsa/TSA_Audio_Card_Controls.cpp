// The audio codec card's controls: the four setting lists, their handlers,
// the mapping from the lists to the codec codes, the GPI selectors and the
// channel switches.
#include "kova/tsa/TSA_Audio_Card.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"

namespace tsa {

namespace {

// MPEG bit rate codes count in steps of 64 kbps, so code 3 gives "192 kbps". The text has to match
// the list items letter for letter, because the rate is found again by text.
QByteArray Kbps(int code) { return QByteArray::number(code * 64) + " kbps"; }

// Replaces the whole list, then selects. Callers pass -1 as the selection when a stored audio mode
// has no matching item.
void SetItems(TTSA_Audio_List& list, std::initializer_list<const char*> items, int selected = 0)
{
    list.Clear();
    for (const char* item : items)
        list.Items << item;
    list.Select(selected);
}

bool OneOf(const QByteArray& text, std::initializer_list<const char*> texts)
{
    for (const char* t : texts)
        if (text == t)
            return true;
    return false;
}

} // namespace

// The index of an item is one less than the number it shows, from "2" at index 1 on.
// RestoreGpiSelectors selects by index.
void TTSA_Contribution_Audio_Card::FillGpiItems(TTSA_Audio_List& selector) const
{
    SetItems(selector, {"-", "2", "3", "4", "5", "6", "7", "8"});
}

void TTSA_Contribution_Audio_Card::AllChannelsOn() { ChannelEnabled = {true, true, true, true}; }

// Mode item 0 is ST, 1 is JS and the rest is MO. The old rate is carried over by its text because
// its position differs between modes: "192 kbps" is item 1 in ST but item 2 in MO. A rate the new
// mode lacks, such as "384 kbps" in JS, falls back to the first item.
void TTSA_Contribution_Audio_Card::FillMpeg1BitRates(int modeItem, const QByteArray& keep)
{
    BitRateList.Clear();
    if (modeItem == 0) {
        BitRateList.Items << "128 kbps" << "192 kbps" << "256 kbps";
        // This optional item moves "384 kbps" from index 3 to index 4, which is why StoreSettings
        // decodes the stereo rates by text and not by position.
        if (Feature(86))
            BitRateList.Items << "320 kbps";
        BitRateList.Items << "384 kbps";
    } else if (modeItem == 1) {
        BitRateList.Items << "128 kbps" << "192 kbps";
    } else {
        BitRateList.Items << "64 kbps" << "128 kbps" << "192 kbps";
    }
    BitRateList.Select(std::max(0, BitRateList.IndexOf(keep)));
}

// Bandwidth item 0 is 24kHz, which also offers 128 kbps; 16kHz has 64 kbps alone, so a kept "128
// kbps" drops to 64 there.
void TTSA_Contribution_Audio_Card::FillMpeg2BitRates(int bandwidthItem, const QByteArray& keep)
{
    BitRateList.Clear();
    BitRateList.Items << "64 kbps";
    if (bandwidthItem == 0)
        BitRateList.Items << "128 kbps";
    BitRateList.Select(std::max(0, BitRateList.IndexOf(keep)));
}

// Fills the items but selects none, so the caller must select afterwards. The positions are a
// contract with StoreSettings, which decodes the mode by index: DM and QM must both stay at index
// 1.
void TTSA_Contribution_Audio_Card::FillModeItems(const QByteArray& algorithm)
{
    ModeList.Clear();
    if (algorithm == "Mpeg 1 L2") {
        ModeList.Items << "ST" << "JS" << "MO";
        return;
    }
    if (algorithm == "Mpeg 2 L2") {
        ModeList.Items << "MO";
        return;
    }
    ModeList.Items << "ST";
    if (algorithm != "J.57") {
        if (IsTwoChannelCard(m_codec.CardType))
            ModeList.Items << "DM";
        else if (IsFourChannelCard(m_codec.CardType))
            ModeList.Items << "QM";
    }
}

// Turning changes on rebuilds the four lists from the stored settings, the reverse of
// StoreSettings. Turning them off resets the lists. A repeated value, a removed card and card type
// 22 are ignored.
void TTSA_Contribution_Audio_Card::SetAllowModeChange(bool value)
{
    if (value == AllowModeChange() || m_removed || m_codec.CardType == 22)
        return;
    if (!value) {
        for (TTSA_Audio_List* list : {&AlgorithmList, &BandwidthList, &ModeList, &BitRateList})
            *list = {};
        TTSA_Contribution_Card::SetAllowModeChange(false);
        return;
    }
    const auto place = [](TTSA_Audio_List& list, int left, int top, int width) {
        list = {};
        list.Exists = true;
        list.Left = left;
        list.Top = top;
        list.Width = width;
    };
    place(AlgorithmList, 23, 3, 72);
    place(BandwidthList, 96, 3, 52);
    place(ModeList, 23, 27, 40);
    place(BitRateList, 64, 27, 84);
    // The algorithms the card supports, in the list's order.
    const uint16_t bits = SupportedAlgorithms();
    // The first number is a bit in the supported mask, not an algorithm code: bit 8 offers "Linear
    // 20", whose code is 6. Bit 6 offers both MPEG entries. The array order is the order in the
    // list.
    const std::pair<int, const char*> offered[] = {{0, "16-Bit"}, {1, "24-Bit"}, {2, "Linear 16"}, {8, "Linear 20"},
        {7, "Linear 24"}, {3, "J.57"}, {5, "J.41"}, {6, "Mpeg 1 L2"}, {6, "Mpeg 2 L2"}};
    for (const auto& [bit, text] : offered)
        if (bits & (1u << bit))
            AlgorithmList.Items << text;

    const TTSA_Audio_Settings s = Settings();
    const uint8_t a = s.Algorithm;
    ModeList.Items << "ST";
    ModeList.Select(0);
    // J.57 has the single mode ST, and the two MPEG algorithms replace the mode list further down,
    // so none of them gets a second item here.
    if (a != 4 && a != 8 && a != 9) {
        if (IsTwoChannelCard(m_codec.CardType))
            ModeList.Items << "DM";
        else if (IsFourChannelCard(m_codec.CardType))
            ModeList.Items << "QM";
        // Without a second item the list stays on ST whatever the stored mode is, so the stereo
        // branch below can also meet a mode such as 3.
        if (ModeList.Items.size() > 1)
            ModeList.Select(IsStereoMode(s.AudioMode) ? 0 : 1);
    }
    BitRateList.Visible = false;
    if (a == 8) {
        AlgorithmList.SelectText("Mpeg 1 L2");
        SetItems(ModeList, {"ST", "JS", "MO"});
        SetItems(BandwidthList, {"48kHz"});
        // The channel mode codes 0, 1 and 2 are also the positions of ST, JS and MO; a higher
        // stored code is shown as ST.
        const int modeItem = s.MpegChannelMode <= 2 ? s.MpegChannelMode : 0;
        ModeList.Select(modeItem);
        FillMpeg1BitRates(modeItem, Kbps(s.MpegBitRate));
        BitRateList.SelectText(Kbps(s.MpegBitRate));
        BitRateList.Visible = true;
    } else if (a == 9) {
        AlgorithmList.SelectText("Mpeg 2 L2");
        SetItems(ModeList, {"MO"});
        // No bandwidth is chosen until the audio mode names one: 9 is 16kHz and 10 is 24kHz. With
        // another mode the bit rate list stays empty.
        SetItems(BandwidthList, {"24kHz", "16kHz"}, -1);
        if (s.AudioMode == 9) {
            BandwidthList.SelectText("16kHz");
            FillMpeg2BitRates(1, "64 kbps");
        } else if (s.AudioMode == 10) {
            BandwidthList.SelectText("24kHz");
            FillMpeg2BitRates(0, Kbps(s.MpegBitRate));
            BitRateList.SelectText(Kbps(s.MpegBitRate));
        }
        BitRateList.Visible = true;
    } else if (ModeList.ItemIndex == 0) {
        const uint8_t m = s.AudioMode;
        switch (a) {
        case 1:
            SetItems(BandwidthList, {"3.5K", "7K", "10K", "15K", "22K"}, -1);
            // Turns the mode code into a list position, the inverse of the code list in
            // StoreSettings: mode 10 selects item 2, "10K". An unknown mode selects -1.
            BandwidthList.Select(m == 8 ? 0 : m == 9 ? 1 : m == 10 ? 2 : m == 11 ? 3 : m == 13 ? 4 : -1);
            break;
        case 2: case 3: case 6:
            // The linear algorithms read "15K" and "22K" here but "15kHz" and "22kHz" after
            // AlgorithmChange. StoreSettings goes by position, so both decode to the modes 11 and
            // 13.
            SetItems(BandwidthList, {"15K", "22K"}, m == 11 ? 0 : m == 13 ? 1 : -1);
            ModeList.Visible = a == 2;
            break;
        case 4:
            SetItems(BandwidthList, {"H12"}, m == 13 ? 0 : -1);
            ModeList.Visible = false;
            break;
        case 5:
            // Mode 3 counts as 15K here too, for cards whose mode list holds ST alone.
            SetItems(BandwidthList, {"15K"}, m == 3 || m == 11 ? 0 : -1);
            ModeList.Visible = true;
            break;
        case 7:
            SetItems(BandwidthList, {"15K"}, 0);
            ModeList.Visible = false;
            break;
        default: break;
        }
        AlgorithmList.SelectText(AlgorithmText(a));
    } else if (ModeList.ItemIndex == 1) {
        // DM or QM is selected here, so the mode is one of the non-stereo codes: 1, 3 and 5 stand
        // for 7K, 15K and 22K.
        const uint8_t m = s.AudioMode;
        if (a == 1)
            SetItems(BandwidthList, {"7K", "15K", "22K"}, m == 1 ? 0 : m == 3 ? 1 : m == 5 ? 2 : -1);
        else if (a == 2)
            SetItems(BandwidthList, {"15K"}, m == 3 ? 0 : -1);
        else if (a == 5)
            SetItems(BandwidthList, {"15K"}, m == 3 || m == 11 ? 0 : -1);
        AlgorithmList.SelectText(AlgorithmText(a));
    }
    // The flag goes up once the lists are complete, since StoreSettings writes to the codec as
    // soon as it is set. The selectors follow because their layout depends on the chosen texts.
    TTSA_Contribution_Card::SetAllowModeChange(true);
    UpdateGpiSelectors();
    AllocateSlots();
    Repaint();
}

// Rebuilds the dependent lists from the chosen algorithm, then stores the result and allocates
// slots. ModeChange runs through here as well, so the mode index must survive the rebuild wherever
// it still applies.
void TTSA_Contribution_Audio_Card::AlgorithmChange()
{
    if (m_removed || !AlgorithmList.Exists)
        return;
    const QByteArray chosen = AlgorithmList.Text();
    const bool mpeg = chosen == "Mpeg 1 L2" || chosen == "Mpeg 2 L2";
    TKova* unit = LiveUnit();
    // MPEG needs feature 1, except while the unit is loading a configuration. A refusal puts the
    // list back to the algorithm in m_codec and leaves before anything is marked as changed.
    if (mpeg && !Feature(1) && !(unit && unit->Model().Configuration_Loading)) {
        Error(MpegNotSupportedText);
        AlgorithmList.SelectText(AlgorithmText(m_codec.Algorithm));
        Repaint();
        return;
    }
    SetChanged(true);
    TTSA_Contribution_Card::SetSelected(true);
    int remembered = ModeList.ItemIndex;
    FillModeItems(chosen);
    const bool seenMpeg = IsMpegAlgorithm(SeenSettings.Algorithm);
    // Crossing between MPEG and the other algorithms drops the remembered mode, because the same
    // index means something else: item 1 is JS in one and DM or QM in the other.
    if (seenMpeg && !mpeg) {
        AllChannelsOn();
        remembered = 0;
    }
    if (!seenMpeg && mpeg)
        remembered = 0;
    if (chosen == "Mpeg 2 L2")
        remembered = 0;
    // The new list may be shorter: going from DM to J.57 leaves the remembered index 1 outside a
    // list with one item, so ST is taken.
    ModeList.Select(remembered >= 0 && remembered < ModeList.Items.size() ? remembered : 0);
    const int modeItem = ModeList.ItemIndex;
    BandwidthList.Clear();
    if (chosen == "16-Bit") {
        if (modeItem == 1)
            SetItems(BandwidthList, {"7K", "15K", "22K"});
        else
            SetItems(BandwidthList, {"3.5K", "7K", "10K", "15K", "22K"});
        ModeList.Visible = true;
    } else if (chosen == "24-Bit") {
        if (modeItem == 1)
            SetItems(BandwidthList, {"15K"});
        else
            SetItems(BandwidthList, {"15K", "22K"});
        ModeList.Visible = true;
    } else if (chosen == "Linear 16" || chosen == "Linear 20") {
        SetItems(BandwidthList, {"15kHz", "22kHz"});
        ModeList.Visible = false;
    } else if (chosen == "Linear 24") {
        SetItems(BandwidthList, {"15kHz"});
        ModeList.Visible = false;
    } else if (chosen == "J.57") {
        SetItems(BandwidthList, {"H12"});
        ModeList.Visible = false;
    } else if (chosen == "J.41") {
        SetItems(BandwidthList, {"15K"});
        ModeList.Visible = true;
    }
    BitRateList.Visible = false;
    // The rate text has to be read before the fill methods below clear the list.
    const QByteArray keep = BitRateList.Text();
    if (chosen == "Mpeg 1 L2") {
        SetItems(BandwidthList, {"48kHz"});
        ModeList.Visible = BitRateList.Visible = true;
        FillMpeg1BitRates(modeItem, keep);
    } else if (chosen == "Mpeg 2 L2") {
        SetItems(BandwidthList, {"24kHz", "16kHz"});
        ModeList.Select(0);
        ModeList.Visible = BitRateList.Visible = true;
        // SetItems has just selected item 0, 24kHz, so both rates are on offer and a kept "128
        // kbps" survives.
        FillMpeg2BitRates(BandwidthList.ItemIndex, keep);
    }
    UpdateGpiSelectors();
    StoreSettings();
    AllocateSlots();
}

// With MPEG 2 the rates on offer depend on the bandwidth, so they are refilled before the settings
// are stored; otherwise a stale rate index could be decoded.
void TTSA_Contribution_Audio_Card::BandwidthChange()
{
    if (m_removed || !AlgorithmList.Exists)
        return;
    SetChanged(true);
    TTSA_Contribution_Card::SetSelected(true);
    const QByteArray chosen = AlgorithmList.Text();
    if (chosen == "Mpeg 1 L2")
        FillMpeg1BitRates(ModeList.ItemIndex, BitRateList.Text());
    else if (chosen == "Mpeg 2 L2")
        FillMpeg2BitRates(BandwidthList.ItemIndex, BitRateList.Text());
    StoreSettings();
    AllocateSlots();
}

// The slots are released while m_codec still holds the old mode, and the switches go back on
// because the channel grouping changes with the mode. AlgorithmChange then picks up the new index
// from the mode list.
void TTSA_Contribution_Audio_Card::ModeChange()
{
    if (m_removed || !AlgorithmList.Exists)
        return;
    ReleaseSlots();
    AllChannelsOn();
    AlgorithmChange();
}

void TTSA_Contribution_Audio_Card::BitRateChange()
{
    if (m_removed || !AlgorithmList.Exists)
        return;
    SetChanged(true);
    TTSA_Contribution_Card::SetSelected(true);
    StoreSettings();
    AllocateSlots();
}

// StoreSettings does not read the GPI selectors, so the codec settings show no trace of this
// change; RelayoutPending is raised before AllocateSlots to record it.
void TTSA_Contribution_Audio_Card::GpiSelectorChange()
{
    if (m_removed)
        return;
    SetChanged(true);
    RelayoutPending = true;
    StoreSettings();
    AllocateSlots();
}

// Decodes the lists into codec codes. It starts from the settings already in the unit's codec
// block, so a field that no branch sets keeps its value. Does nothing unless mode changes are
// allowed and the unit has a codec block.
void TTSA_Contribution_Audio_Card::StoreSettings()
{
    if (!AllowModeChange() || m_removed)
        return;
    TKova_Codec_Configuration* codec = UnitCodec();
    if (!codec)
        return;
    TTSA_Audio_Settings s = TTSA_Audio_Settings::Of(*codec);
    const QByteArray chosen = AlgorithmList.Text();
    const int mi = ModeList.ItemIndex, bi = BandwidthList.ItemIndex, ri = BitRateList.ItemIndex;
    // An index outside the codes, including -1 for no selection, leaves the stored value alone. In
    // 16-Bit ST, index 2 gives mode 10.
    const auto pick = [](int index, std::initializer_list<int> codes, uint8_t& out) {
        if (index >= 0 && index < int(codes.size()))
            out = uint8_t(codes.begin()[index]);
    };
    if (chosen == "16-Bit") {
        s.Algorithm = 1;
        if (mi == 0)
            pick(bi, {8, 9, 10, 11, 13}, s.AudioMode);
        else if (mi == 1)
            pick(bi, {1, 3, 5}, s.AudioMode);
    } else if (chosen == "24-Bit") {
        s.Algorithm = 2;
        if (mi == 0)
            pick(bi, {11, 13}, s.AudioMode);
        else if (mi == 1)
            pick(bi, {3}, s.AudioMode);
    } else if (OneOf(chosen, {"Linear 16", "Linear 20"})) {
        s.Algorithm = chosen == "Linear 16" ? 3 : 6;
        pick(bi, {11, 13}, s.AudioMode);
    } else if (chosen == "Linear 24") {
        s.Algorithm = 7;
        pick(bi, {11}, s.AudioMode);
    } else if (chosen == "J.57") {
        s.Algorithm = 4;
        pick(bi, {13}, s.AudioMode);
    } else if (chosen == "J.41") {
        s.Algorithm = 5;
        if (bi == 0 && mi == 0)
            s.AudioMode = 11;
        else if (bi == 0 && mi == 1)
            s.AudioMode = 3;
    } else if (chosen == "Mpeg 1 L2") {
        s.Algorithm = 8;
        s.AudioMode = 13;
        if (mi == 0) {
            s.MpegChannelMode = 0;
            // The fixed list holds 320 kbps whether or not the card offers it, so positions are
            // stable. "256 kbps" is at 2 and gives code 4, which is 4 * 64.
            const int at = QByteArrayList{"128 kbps", "192 kbps", "256 kbps", "320 kbps", "384 kbps"}.indexOf(
                BitRateList.Text());
            if (at >= 0)
                s.MpegBitRate = uint8_t(at + 2);
        } else if (mi == 1) {
            s.MpegChannelMode = 1;
            pick(ri, {2, 3}, s.MpegBitRate);
        } else if (mi == 2) {
            s.MpegChannelMode = 2;
            // These codes follow the item order of FillMpeg1BitRates for MO, as the pair above
            // does for JS; the two must change together.
            pick(ri, {1, 2, 3}, s.MpegBitRate);
        }
    } else if (chosen == "Mpeg 2 L2") {
        s.Algorithm = 9;
        s.MpegChannelMode = 2;
        if (bi == 0) {
            s.AudioMode = 10;
            pick(ri, {1, 2}, s.MpegBitRate);
        } else if (bi == 1) {
            s.AudioMode = 9;
            s.MpegBitRate = 1;
        }
    }
    s.WriteTo(*codec);
    // The card's copy is taken after the write, so that m_codec and the unit's block agree before
    // callers go on to AllocateSlots.
    m_codec = *codec;
    m_edited = true;
    if (Master())
        Master()->Changed = true;
}

// Derives GpiLayout from the list texts and not from m_codec, so it can run before StoreSettings.
// Combinations not listed here, for example card types 2 and 5, keep the previous layout.
void TTSA_Contribution_Audio_Card::UpdateGpiSelectors()
{
    if (!m_gpiSelectors)
        return;
    const QByteArray chosen = AlgorithmList.Text();
    const int mi = ModeList.ItemIndex;
    const uint8_t type = m_codec.CardType;
    // Types 1 and 4 use layout 2 for QM, one selector per channel, and layout 1 for ST, one per
    // channel pair.
    if (type == 1 || type == 4) {
        if (OneOf(chosen, {"16-Bit", "24-Bit", "J.41"}))
            GpiLayout = mi == 1 ? 2 : mi == 0 ? 1 : GpiLayout;
        else if (chosen == "Mpeg 1 L2")
            GpiLayout = 1;
    } else if (IsTwoChannelCard(type) || type == 21) {
        if (OneOf(chosen, {"16-Bit", "24-Bit", "Linear 16", "Linear 20", "Linear 24", "J.41"}))
            GpiLayout = mi == 1 ? 1 : mi == 0 ? 0 : GpiLayout;
        else if (OneOf(chosen, {"J.57", "Mpeg 1 L2"}))
            GpiLayout = 0;
    }
    // Layouts 0, 1 and 2 show one, two and four selectors, at the left edges 23, 59, 95 and 131.
    const int shown = GpiLayout == 2 ? 4 : GpiLayout == 1 ? 2 : 1;
    for (int i = 0; i < 4; ++i) {
        GpiSelectors[size_t(i)].Left = 23 + 36 * i;
        GpiSelectors[size_t(i)].Visible = i < shown;
    }
    Repaint();
}

// A switch changes how many slots the card needs, so the old ones are released before new ones are
// allocated. Codec settings are not touched.
void TTSA_Contribution_Audio_Card::SwitchChannel(int channel, bool on)
{
    if (m_removed || channel < 0 || channel > 3 || !MutingAllowed())
        return;
    ChannelEnabled[size_t(channel)] = on;
    // Flipping the lowest bit finds the partner: 0 with 1, and 2 with 3.
    if (ChannelsPaired())
        ChannelEnabled[size_t(channel ^ 1)] = on;
    ReleaseSlots();
    AllocateSlots();
}

} // namespace tsa
