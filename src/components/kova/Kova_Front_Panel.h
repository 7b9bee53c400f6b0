#pragma once
// The front panel of a Kova rack as a picture of 900 x 247 pixels: one tile
// per card slot, the two power supplies and the control card. This is the
// panel's state and its drawing plan without any widget: the ten status
// records as the last status reply carried them, the alarm latches, the
// hover and selection flags, the flash phase and the edited-slot button
// pairs. The window's front panel control (TRenderImage) feeds it mouse
// events, status replies and its flash clock, and paints the list of
// drawing steps that Compose() answers with the panel pictures.
//
// The latches are updated when a status reply arrives (StatusReceived), so
// that painting never changes state.
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TKova;
enum class TKova_Status_Panel;

// The panel the configuration window shows for a selected tile: slots 1-6
// by card kind, slots 7 and 8 for IP and E1/T1 cards, slot 9 the control
// card. False: no panel (a transport slot with another card type).
bool KovaPanelForCard(int slot, uint8_t type, TKova_Status_Panel& panel);

// The panel pictures, in loading order; KovaPanelPictureFile() names each.
enum TKova_Panel_Picture : int {
    kpEmpty,
    kpMcu, kpMcuSelected, kpMcuAlarm,
    kpPsu, kpPsuAlarm,
    kpCodec78, kpCodec58, kpCodecSelected78, kpCodecSelected58, kpCodecAlarm78, kpCodecAlarm58,
    kpACodec, kpACodecSelected, kpACodecAlarm,
    kpEncoder, kpEncoderSelected, kpEncoderAlarm,
    kpDecoder, kpDecoderSelected, kpDecoderAlarm,
    kpAEncoder, kpAEncoderSelected, kpAEncoderAlarm,
    kpADecoder, kpADecoderSelected, kpADecoderAlarm,
    kpVoice, kpVoiceSelected, kpVoiceAlarm,
    kpFourWire, kpFourWireSelected, kpFourWireAlarm,
    kpFxs, kpFxsSelected, kpFxsAlarm,
    kpFxo, kpFxoSelected, kpFxoAlarm,
    kpJ2kEncoder, kpJ2kEncoderSelected, kpJ2kEncoderAlarm,
    kpJ2kDecoder, kpJ2kDecoderSelected, kpJ2kDecoderAlarm,
    kpE1T1, kpE1T1Selected, kpE1T1Alarm,
    kpIP, kpIPSelected, kpIPAlarm,
    kpAuxData, kpAuxDataSelected, kpAuxDataAlarm,
    kpLevelGreen, kpLevelRed,
    kpRemoveAlarm,
    kpGreenLed, kpRedLed, kpOrangeLed, kpYellowLed,
    kpPLoop, kpPLoopSelected, kpPLoopAlarm,
    kpStandby, kpStandbySelected, kpStandbyAlarm,
    kpSlave, kpSlaveAlarm, kpSlaveSelected,
    kpCardUnavailable,
    kpPictureCount
};
const char* KovaPanelPictureFile(int picture);
// The size in the file name (the pictures are stretched into their tiles).
QSize KovaPanelPictureSize(int picture);
// The configure and revert button pictures: narrow (below 78 pixels) and large.
const char* KovaSlotButtonPictureFile(bool configure, bool large);

// One step of the drawing plan.
struct TKova_Panel_Step {
    enum Kind : uint8_t {
        Stretch,    // the whole picture stretched into Rect
        AtPoint,    // the picture at Rect's top-left, its own size, transparent
        Icon29,     // the picture's top-left 29 x 29 pixels into Rect
        DarkenAnd,  // the picture stretched into Rect, combined by AND
        Frame,      // the white selection frame of the tile Rect (left, top, right, bottom)
        Caption     // Text centred in Rect's width at Rect's top
    };
    Kind What = Stretch;
    int Picture = kpEmpty;
    QRect Rect;
    QString Text;
    bool operator==(const TKova_Panel_Step&) const = default;
};

// A panel rectangle as left, top, right, bottom.
struct TKova_Panel_Rect {
    int Left, Top, Right, Bottom;
    // Strict containment, as the mouse tests use.
    bool Contains(int x, int y) const { return Left < x && x < Right && Top < y && y < Bottom; }
    QRect ToRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    int Width() const { return Right - Left; }
};

class TKova_Front_Panel {
public:
    static constexpr int Width = 900;
    static constexpr int Height = 247;
    static constexpr int RecordSize = 20;
    static constexpr int FlashIntervalMs = 1000;

    static TKova_Panel_Rect TileRect(int slot);          // slots 1-9
    static TKova_Panel_Rect TransportTileRect(int slot); // slots 7, 8
    static TKova_Panel_Rect AlarmSquare(int slot);       // slots 1-9
    static TKova_Panel_Rect PsuRect(int psu);            // 1, 2
    // Left and width of a slot's configure and revert buttons in the
    // window's coordinates.
    static int ButtonLeft(int slot);
    static int ButtonWidth(int slot);

    explicit TKova_Front_Panel(TKova* kova = nullptr);

    // ---- Options ----
    TKova* Kova = nullptr;
    bool AutoClearAlarms = false;
    bool IPStreamingStatusSupport = false;
    bool SupportsResequencer = false;
    bool DisplaySlotNumbers = false;
    bool DisplayBusAssignment = false;
    // Asked when the operator selects a tile; False refuses the selection.
    std::function<bool(int tile)> OnTileSelection;
    bool PhaseLockEnabled() const { return m_phaseLock; }
    // Answers true when the panel is to be repainted.
    bool SetPhaseLockEnabled(bool value);

    // ---- Status ----
    // The 200 bytes of one status reply (ten 20-byte records, slot 0
    // first); updates the alarm latches.
    void StatusReceived(const uint8_t* wire);
    uint8_t Byte(int slot, int index) const { return m_wire[size_t(slot * RecordSize + index)]; }
    bool Latched(int slot) const { return m_latch[size_t(slot)]; }
    bool FlashPhase() const { return m_flashPhase; }
    // One tick of the flash clock; true when the phase flipped.
    bool FlashTick();

    // ---- Mouse ----
    // Answers true when the panel is to be repainted.
    bool MouseDown(int x, int y, bool leftButton);
    bool MouseMove(int x, int y);
    bool Hover(int slot) const { return m_hover[size_t(slot)]; }
    bool Selected(int slot) const { return m_selected[size_t(slot)]; }
    // The lowest selected slot 1-9, or -1.
    int GetSelectedSlot() const;
    // Fires OnTileSelection with 9 (its answer ignored) and selects the
    // control card's tile.
    void SelectControlCardTile();
    // Forgets every selection and selects the slot (no event).
    void Select(int slot);

    // ---- Edited slots ----
    // True when the slot's pair was not shown yet.
    bool ShowSlotButtons(int slot);
    // True when the slot's pair was shown.
    bool HideSlotButtons(int slot);
    bool ButtonsShown(int slot) const { return m_buttons[size_t(slot)]; }

    // ---- Drawing ----
    std::vector<TKova_Panel_Step> Compose() const;
    // The level meter segments a 4-bit meter of value v draws at x, on a tile
    // whose top is y0 (for the tests and the drawing plan).
    static void AddLevel4(std::vector<TKova_Panel_Step>& out, int x, int tileTop, int value);
    static void AddLevel2(std::vector<TKova_Panel_Step>& out, int x, int rowStart, int value);

    static bool IsAudioCodecType(uint8_t type);

private:
    void UpdateLatch(int slot);
    bool HasFeature(int slot, int feature) const;
    bool CodecBlockOf(int slot, struct TKova_Codec_View& out) const;
    void ComposeMcu(std::vector<TKova_Panel_Step>& out) const;
    void ComposeSlot(std::vector<TKova_Panel_Step>& out, int slot) const;
    void ComposeTransport(std::vector<TKova_Panel_Step>& out, int slot) const;
    void ComposeTexts(std::vector<TKova_Panel_Step>& out) const;
    bool Shaded(int slot) const;
    int Variant(int slot, int normal, int selected, int alarm) const;
    bool SelectTile(int clicked);

    std::array<uint8_t, 200> m_wire{};
    std::array<bool, 10> m_hover{};
    std::array<bool, 10> m_selected{};
    std::array<bool, 10> m_latch{};
    std::array<bool, 10> m_buttons{};
    bool m_flashPhase = false;
    bool m_phaseLock = false;
};
