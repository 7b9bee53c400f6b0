#pragma once
// The contribution card of one audio codec card of the rack (kinds 1-6, the
// kind being the codec card's slot), without its tile widget.
//
// How many time slots the card takes follows from the codec card's
// settings as the unit holds them (card type, algorithm, audio mode and,
// for MPEG, the bit rate) and from which of its audio channels are on. The
// card edits "the four settings" (algorithm, audio mode, MPEG bit rate,
// MPEG channel mode) in the unit's own codec block while the editor is
// open, commits them before the maps go to the unit, and follows changes
// that reach the block from elsewhere through its 150 ms refresh timer.
//
// The unit replaces a slot's block on every configuration reply, so the
// card never keeps a pointer to one: it keeps the slot and a copy of what
// it last read, and asks the unit for the block again by slot each time.
// A slot without a codec block shows the card as "Removed".
//
// The tile's lists (algorithm, bandwidth, mode, bit rate) and GPI
// selectors are kept here as plain list states; the tile widget
// (kova_window/tsa/TSA_Audio_Card_Tile.h) shows them and hands the operator's
// choices to the handlers below.
#include "kova/Kova_Records.h"
#include "kova/tsa/TSA_Contribution_Card.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>

namespace tsa {

// ---- The four settings and the slot tables ---------------------------------

struct TTSA_Audio_Settings {
    uint8_t Algorithm = 0;
    uint8_t AudioMode = 0;
    uint8_t MpegBitRate = 0;
    uint8_t MpegChannelMode = 0;
    bool operator==(const TTSA_Audio_Settings&) const = default;
    static TTSA_Audio_Settings Of(const TKova_Codec_Configuration& codec);
    void WriteTo(TKova_Codec_Configuration& codec) const;
};

bool IsTwoChannelCard(uint8_t cardType);  // 3 "Digital Duplex", 6 "Analog Duplex"
bool IsFourChannelCard(uint8_t cardType); // 1, 2, 4, 5 (encoders and decoders)
bool IsStereoMode(uint8_t audioMode);     // 8, 9, 10, 11, 13
bool IsMpegAlgorithm(uint8_t algorithm);  // 8, 9
// The algorithm list's text of an algorithm code ("" for none).
QByteArray AlgorithmText(uint8_t algorithm);

// The time slots a codec card needs with all channels on, from the slot
// tables by card type, algorithm and audio mode. Listed is false for a
// combination without an entry (which takes 6).
struct TTSA_Slot_Count {
    int N = 6;
    bool Listed = false;
};
TTSA_Slot_Count LayoutSlotCount(uint8_t cardType, const TTSA_Audio_Settings& settings);

// Channel blocks: P slots per channel, each channel A-D starting at a
// chip index (or a number), -1 for none.
struct TTSA_Channel_Blocks {
    int PerChannel = 0; // slots per channel, P
    std::array<int, 4> BlockStart{-1, -1, -1, -1};
    // The channel 0-3 whose block holds I, -1 for none.
    int ChannelOf(int index) const;
};

// The split of a card's slots into channel blocks of chip indexes.
struct TTSA_Audio_Layout : TTSA_Channel_Blocks {
    int Required = 0; // the card's RequiredSlots
    bool ChannelMarking = false;
};
TTSA_Audio_Layout AudioLayout(uint8_t cardType, const TTSA_Audio_Settings& settings,
    const std::array<bool, 4>& channelEnabled);

// What a chip of index I is numbered (its SlotIdentificationNumber, which
// the map's owner byte carries as (slot - 1) * 18 + number).
struct TTSA_Chip_Numbering {
    bool Set = false; // false: the chip keeps its number
    int Number = 0;
    int ChannelID = 0;
    bool IdentifyChannels = false;
};
TTSA_Chip_Numbering NumberChip(uint8_t cardType, const TTSA_Audio_Layout& layout, int index);
// The GPI selector (1-4) whose number a chip of index I carries, 0 for none.
int GpiSelectorOf(uint8_t cardType, const TTSA_Audio_Layout& layout, int gpiLayout, int index);

// How a stored map is read back: the numbers (counted from the card
// slot's first owner number) a chip of the card may carry, and the channel
// blocks that tell which channel a number belongs to.
struct TTSA_Stored_Layout : TTSA_Channel_Blocks {
    int Accepted = 0; // numbers 0 .. Accepted - 1 are the card's
};
// The count the stored-map reading has always used for a combination
// (0 for none) and its owner range length; both differ from the layout
// table for a few combinations (see StoredLayout).
int StoredSlotCount(uint8_t cardType, const TTSA_Audio_Settings& settings);
int StoredRangeLength(uint8_t cardType, const TTSA_Audio_Settings& settings);
// A chip is accepted when its number lies in the range of either table
// (the layout's count or the stored-map range), and its channel is told by
// the layout's blocks wherever the layout table has an entry, so a map
// written by AllocateSlots comes back chip for chip.
TTSA_Stored_Layout StoredLayout(uint8_t cardType, const TTSA_Audio_Settings& settings);

// ---- A list of the tile -------------------------------------------------------

using TTSA_Audio_List = TTSA_List;

// ---- The card ----------------------------------------------------------------------

class TTSA_Contribution_Audio_Card : public TTSA_Contribution_Card {
public:
    static constexpr int RefreshInterval = 150;
    static constexpr const char* G735FallbackText
        = ".:[ Required slots unavailable to implement J.41 in G.735 configuration. Reverting to contiguous setup ]:.";
    static constexpr const char* MpegNotSupportedText = "MPEG modes are not supported by the current MCU revison.";

    TTSA_Contribution_Audio_Card();
    ~TTSA_Contribution_Audio_Card() override;

    // Binds to the unit's codec and E1/T1 blocks and puts back the chips the
    // stored map gives the card (a conflict places fresh ones with a note).
    // True when a stored chip was restored.
    bool InitialiseCard(TKova* unit, TTSA_Contribution_Holder* holder, TTSA_Master* master,
        TTSA_Transport_Model* transport) override;
    // Commits the edited codec settings (message 5). True when there was
    // nothing to send or the unit took them; false for a removed card and a
    // commit that did not go out.
    bool ConfigureCard() override;
    bool IsConfigurationChanged() override;
    // Asks the unit for the codec card's configuration again.
    void RevertCard() override;
    // Builds (true) or frees (false) the four setting lists.
    void SetAllowModeChange(bool value) override;

    // Recomputes RequiredSlots and, when it changed or RelayoutPending is
    // set, places the chips afresh.
    void AllocateSlots();
    // Removes every chip of the card from both rows.
    void ReleaseSlots();
    bool ChannelsPaired() const;
    bool MutingAllowed() const;
    // Pattern 1: positions 1-6 and 17-22 of the row free; pattern 2: 7-12
    // and 23-28.
    bool PatternFree(TTSA_Row row, int pattern) const;
    // The slots of disabled channels before the channel of chip index I.
    int PatternOffset(int index, int perChannel) const;
    // The refresh timer's work: reads the block again by slot and lays the
    // card out afresh when its settings changed.
    void RefreshTimerTick();
    QTimer& RefreshTimer() { return m_timer; }

    // What the card read of the codec block when it last bound to it.
    uint8_t CodecCardType() const { return m_codec.CardType; }
    uint8_t CodecBus() const { return m_codec.Bus.Bus; }
    TTSA_Audio_Settings Settings() const { return TTSA_Audio_Settings::Of(m_codec); }
    // The supported-algorithm bits the card reported.
    uint16_t SupportedAlgorithms() const;
    TTSA_Audio_Settings CommittedSettings;
    TTSA_Audio_Settings SeenSettings;
    std::array<bool, 4> ChannelEnabled{true, true, true, true};
    bool RelayoutPending = false;
    bool CardRemoved() const { return m_removed; }
    // "[n TSA's]", or "Removed".
    QByteArray CountLabel() const;
    // The card's picture ("Slot Icon - ..."), empty for none.
    QByteArray CardPicture() const;
    // The chip colour of a card slot.
    static TTSA_Color SlotColour(int slot);

    // ---- The tile's controls ----
    TTSA_Audio_List AlgorithmList, BandwidthList, ModeList, BitRateList;
    std::array<TTSA_Audio_List, 4> GpiSelectors;
    bool HasGpiSelectors() const { return m_gpiSelectors; }
    int GpiLayout = 0;
    void AlgorithmChange();
    void BandwidthChange();
    void ModeChange();
    void BitRateChange();
    void GpiSelectorChange();
    // Writes the lists into the unit's codec block.
    void StoreSettings();
    void UpdateGpiSelectors();
    void FillGpiItems(TTSA_Audio_List& selector) const;
    int AlgorithmIndex(const QByteArray& text) const { return AlgorithmList.IndexOf(text); }
    void DisableChannelClick(int channel) { SwitchChannel(channel, false); }
    void EnableChannelClick(int channel) { SwitchChannel(channel, true); }

    // An error box for the operator; without one it goes to the console.
    std::function<void(const QByteArray& text)> ShowError;

private:
    TKova_Codec_Configuration* UnitCodec() const;
    void AdoptChip(TTSA_Chip* chip, int index);
    void ReserveTimeSlot16(bool j57Rule);
    void NumberChips(const TTSA_Audio_Layout& layout);
    // The pattern (1, 2) every chip of the layout fits into, free cells
    // only; 0 for none.
    int UsablePattern(const TTSA_Audio_Layout& layout) const;
    void Error(const QByteArray& text) const;
    void AllChannelsOn();
    // A channel (and its pair partner when paired) on or off, then the
    // chips placed afresh; nothing where muting is not allowed.
    void SwitchChannel(int channel, bool on);
    void FillModeItems(const QByteArray& algorithm);
    void FillMpeg1BitRates(int modeItem, const QByteArray& keep);
    void FillMpeg2BitRates(int bandwidthItem, const QByteArray& keep);
    bool Feature(int feature) const;
    void RestoreGpiSelectors(const TTSA_Slot_Map& transmit, const TTSA_Stored_Layout& stored, int low);

    TKova_Codec_Configuration m_codec; // the copy of the block last read
    bool m_removed = false;
    bool m_gpiSelectors = false;
    // The card wrote settings into the unit's block since its last commit.
    bool m_edited = false;
    QTimer m_timer;
};

} // namespace tsa
