/*
 * Keeps the last status block of a nine-slot rack and turns it into an ordered list of drawing
 * steps for its front-panel picture. StatusReceived stores the block and updates one alarm latch
 * per slot; the mouse methods change hover, selection and latches, and their return value tells
 * the caller whether to repaint. Compose then reads that state, together with the card
 * configurations of the rack's model, and emits steps from back to front. The per-slot arrays are
 * indexed by slot number 1 to 9. Free functions before the class map picture indices to files and
 * sizes and cards to status panels.
 */
#include "kova/Kova_Front_Panel.h"
#include "util/Bits.h"

#include "kova/Kova_Object.h"

#include <algorithm>

namespace {

// The kp constants index this table, so its order must follow theirs; note that the Slave entries
// run normal, alarm, selected, unlike the other triples. KovaPanelPictureSize parses the
// dimensions at the end of a name, so renaming a file can change the size at which it is drawn.
const char* const PictureFiles[kpPictureCount] = {
    "Kova Front Panel - Empty - 900 x 247.bmp",
    "Kova Panel - MCU - 58 x 247.bmp",
    "Kova Panel - MCU - Selected - 58 x 247.bmp",
    "Kova Panel - MCU - Alarm - 58 x 247.bmp",
    "Kova Panel - PSU - 78 x 248.bmp",
    "Kova Panel - PSU - Alarm - 78 x 248.bmp",
    "Kova Panel - Codec - 78 x 250.bmp",
    "Kova Panel - Codec - 58 x 247.bmp",
    "Kova Panel - Codec - Selected - 78 x 247.bmp",
    "Kova Panel - Codec - Selected - 58 x 247.bmp",
    "Kova Panel - Codec - Alarm - 78 x 247.bmp",
    "Kova Panel - Codec - Alarm - 58 x 247.bmp",
    "Kova Panel - A-Codec - 78 x 250.bmp",
    "Kova Panel - A-Codec - Selected - 78 x 247.bmp",
    "Kova Panel - A-Codec - Alarm - 78 x 247.bmp",
    "Kova Panel - Encoder - 78 x 250.bmp",
    "Kova Panel - Encoder - Selected - 78 x 247.bmp",
    "Kova Panel - Encoder - Alarm - 78 x 247.bmp",
    "Kova Panel - Decoder - 78 x 250.bmp",
    "Kova Panel - Decoder - Selected - 78 x 247.bmp",
    "Kova Panel - Decoder - Alarm - 78 x 247.bmp",
    "Kova Panel - A-Encoder - 78 x 250.bmp",
    "Kova Panel - A-Encoder - Selected - 78 x 247.bmp",
    "Kova Panel - A-Encoder - Alarm - 78 x 247.bmp",
    "Kova Panel - A-Decoder - 78 x 250.bmp",
    "Kova Panel - A-Decoder - Selected - 78 x 247.bmp",
    "Kova Panel - A-Decoder - Alarm - 78 x 247.bmp",
    "Kova Panel - Voice-Communication - 77 x 247.bmp",
    "Kova Panel - Voice-Communication - Selected - 77 x 247.bmp",
    "Kova Panel - Voice-Communication - Alarm - 77 x 247.bmp",
    "Kova Panel - 4-Wire-Communication - 77 x 247.bmp",
    "Kova Panel - 4-Wire-Communication - Selected - 77 x 247.bmp",
    "Kova Panel - 4-Wire-Communication - Alarm - 77 x 247.bmp",
    "Kova Panel - 2W FXS - 78 x 250.bmp",
    "Kova Panel - 2W FXS - Selected - 78 x 247.bmp",
    "Kova Panel - 2W FXS - Alarm - 78 x 247.bmp",
    "Kova Panel - 2W FXO - 78 x 250.bmp",
    "Kova Panel - 2W FXO - Selected - 78 x 247.bmp",
    "Kova Panel - 2W FXO - Alarm - 78 x 247.bmp",
    "Kova Panel - J2K Encoder - 78 x 247.BMP",
    "Kova Panel - J2K Encoder - Selected - 78 x 247.BMP",
    "Kova Panel - J2K Encoder - Alarm - 78 x 247.bmp",
    "Kova Panel - J2K Decoder - 78 x 247.BMP",
    "Kova Panel - J2K Decoder - Selected - 78 x 247.BMP",
    "Kova Panel - J2K Decoder - Alarm - 78 x 247.bmp",
    "Kova Panel - E1T1 - 58 x 247.bmp",
    "Kova Panel - E1T1 - Selected - 58 x 247.bmp",
    "Kova Panel - E1T1 - Alarm - 58 x 247.bmp",
    "Kova Panel - IP - 58 x 247.bmp",
    "Kova Panel - IP - Selected - 58 x 247.bmp",
    "Kova Panel - IP - Alarm - 58 x 247.bmp",
    "Kova Panel - AuxData - 78 x 247.bmp",
    "Kova Panel - AuxData - Selected - 78 x 247.bmp",
    "Kova Panel - AuxData - Alarm - 78 x 247.bmp",
    "Level bar - green - 7x3.bmp",
    "Level bar - red - 7x3.bmp",
    "Remove Alarm State Icon - 30x30.bmp",
    "Green LED.bmp",
    "Red LED.bmp",
    "Orange LED.bmp",
    "Yellow LED.bmp",
    "Kova Panel - P-Loop - 17 x 41.bmp",
    "Kova Panel - P-Loop - Selected - 17 x 41.bmp",
    "Kova Panel - P-Loop - Alarm - 17 x 41.bmp",
    "Kova Panel - Standby - 20 x 20.bmp",
    "Kova Panel - Standby - Selected - 20 x 20.bmp",
    "Kova Panel - Standby - Alarm - 20 x 20.bmp",
    "Kova Panel - Slave - 50 x 20.bmp",
    "Kova Panel - Slave - Alarm - 50 x 20.bmp",
    "Kova Panel - Slave - Selected - 50 x 20.bmp",
    "CardUnavailable.bmp",
};

// Serves both as the rectangle of a lamp step and as the size reported for lamp pictures, whose
// names carry no dimensions.
constexpr int LedSize = 12;


// The picture triples (normal, selected, alarm) of the tile kinds.
struct TKind {
    int Normal, Selected, Alarm;
};
constexpr TKind Codec78{kpCodec78, kpCodecSelected78, kpCodecAlarm78};
constexpr TKind Codec58{kpCodec58, kpCodecSelected58, kpCodecAlarm58};

// Returns false and leaves kind untouched for types without a picture here. Transport types such
// as 7, 9 or 13 end up there, and ComposeTransport draws them instead.
bool KindOf(uint8_t type, int slot, TKind& kind)
{
    // Slot 7 is only 58 pixels wide, so the codec types share one narrow picture there. This test
    // must come before the switch, which would choose the 78-pixel pictures.
    const bool codec = (type >= 1 && type <= 6) || type == 21;
    if (codec && slot == 7) {
        kind = Codec58;
        return true;
    }
    switch (type) {
    case 1: kind = {kpEncoder, kpEncoderSelected, kpEncoderAlarm}; return true;
    case 2: kind = {kpDecoder, kpDecoderSelected, kpDecoderAlarm}; return true;
    case 3:
    case 21: kind = Codec78; return true;
    case 4: kind = {kpAEncoder, kpAEncoderSelected, kpAEncoderAlarm}; return true;
    case 5: kind = {kpADecoder, kpADecoderSelected, kpADecoderAlarm}; return true;
    case 6: kind = {kpACodec, kpACodecSelected, kpACodecAlarm}; return true;
    case 11:
    case 19:
    case 20: kind = {kpAuxData, kpAuxDataSelected, kpAuxDataAlarm}; return true;
    case 22: kind = {kpVoice, kpVoiceSelected, kpVoiceAlarm}; return true;
    case 23: kind = {kpFourWire, kpFourWireSelected, kpFourWireAlarm}; return true;
    case 24: kind = {kpFxs, kpFxsSelected, kpFxsAlarm}; return true;
    case 25: kind = {kpFxo, kpFxoSelected, kpFxoAlarm}; return true;
    case 26: kind = {kpJ2kEncoder, kpJ2kEncoderSelected, kpJ2kEncoderAlarm}; return true;
    case 27: kind = {kpJ2kDecoder, kpJ2kDecoderSelected, kpJ2kDecoderAlarm}; return true;
    default: return false;
    }
}

// Decides which cards can show the payload loop overlay in ComposeSlot and how their remove-alarm
// icon is placed.
bool IsDuplexCodec(uint8_t type) { return type == 3 || type == 21 || type == 6; }
// Wider than the 13 to 16 test in UpdateLatch: types 7 and 8 are drawn as E1/T1 cards, but their
// alarms follow the general rule.
bool IsE1T1Type(uint8_t type) { return type == 7 || type == 8 || (type >= 13 && type <= 16); }
bool IsAuxType(uint8_t type) { return type == 11 || type == 19 || type == 20; }

TKova_Panel_Step Picture(TKova_Panel_Step::Kind what, int picture, const QRect& rect)
{
    return {what, picture, rect, {}};
}

TKova_Panel_Step Led(int picture, int left, int top)
{
    return Picture(TKova_Panel_Step::AtPoint, picture, QRect(left, top, LedSize, LedSize));
}

// A picture at a point, at the size its file name gives.
TKova_Panel_Step At(int picture, int left, int top)
{
    return Picture(TKova_Panel_Step::AtPoint, picture, QRect(QPoint(left, top), KovaPanelPictureSize(picture)));
}

} // namespace

// What the drawing reads of a slot's configuration block.
struct TKova_Codec_View {
    TKova_Bus_Assignment Bus;
    uint8_t Algorithm = 0;
    uint8_t Mode = 0;
    uint8_t CardType = 0;
    bool PayloadLoopBack = false;
};

const char* KovaPanelPictureFile(int picture)
{
    // The range check keeps a stray index from reading outside the table.
    return picture >= 0 && picture < kpPictureCount ? PictureFiles[picture] : "";
}

QSize KovaPanelPictureSize(int picture)
{
    // "... - W x H.bmp" or "... - WxH.bmp"; the lamps and the shading have
    // no size in their names.
    const QString name = QString::fromLatin1(KovaPanelPictureFile(picture));
    // The last separator is the one wanted, because names contain earlier ones. "Kova Panel - MCU
    // - Alarm - 58 x 247.bmp" leaves "58 x 247", which becomes "58x247" without blanks and splits
    // into 58 and 247.
    const int dash = name.lastIndexOf(" - ");
    const int dot = name.lastIndexOf('.');
    if (dash >= 0 && dot > dash) {
        const QStringList parts = name.mid(dash + 3, dot - dash - 3).remove(' ').split('x');
        bool okW = false, okH = false;
        if (parts.size() == 2) {
            const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
            if (okW && okH)
                return {w, h};
        }
    }
    // Reached when the name yields no two numbers. Lamps get their fixed square, and anything else
    // gets the size of a full card tile.
    if (picture >= kpGreenLed && picture <= kpYellowLed)
        return {LedSize, LedSize};
    return {78, 247};
}

const char* KovaSlotButtonPictureFile(bool configure, bool large)
{
    if (configure)
        return large ? "Kova Slot - Configure Button - Large.bmp" : "Kova Slot - Configure Button.bmp";
    return large ? "Kova Slot - Revert Button - Large.bmp" : "Kova Slot - Revert Button.bmp";
}

bool KovaPanelForCard(int slot, uint8_t type, TKova_Status_Panel& panel)
{
    // The controller slot gets its panel whatever type is reported.
    if (slot == 9) {
        panel = TKova_Status_Panel::MCU;
        return true;
    }
    // Only IP and E1/T1 types have a panel in these slots. A codec type in slot 7 returns false
    // and leaves panel unchanged, so callers must test the result before using it.
    if (slot == 7 || slot == 8) {
        if (type == 9)
            panel = TKova_Status_Panel::IPTransport;
        else if (IsE1T1Type(type))
            panel = TKova_Status_Panel::E1T1;
        else
            return false;
        return true;
    }
    if (slot < 1 || slot > 6)
        return false;
    // In slots 1 to 6 every type not listed falls through to the codec panel. That includes type
    // 22, although 23 to 25 go to the voice panel.
    if (type == 11)
        panel = TKova_Status_Panel::Aux10Ch;
    else if (type == 19 || type == 20)
        panel = TKova_Status_Panel::Aux5Ch;
    else if (type >= 23 && type <= 25)
        panel = TKova_Status_Panel::Voice;
    else if (type == 26 || type == 27)
        panel = TKova_Status_Panel::JPEG2000;
    else
        panel = TKova_Status_Panel::Codec;
    return true;
}

// ---- Geometry ----------------------------------------------------------------------------

TKova_Panel_Rect TKova_Front_Panel::TileRect(int slot)
{
    // Slots run from right to left, with slot 1 at the right edge. Slot 6 begins and slot 7 ends
    // at 381; MouseDown tries slots in ascending order, so slot 6 is asked first about that
    // column. Entry 0 is the zero rectangle returned for slots out of range.
    static const TKova_Panel_Rect tiles[10] = {
        {0, 0, 0, 0},
        {771, 0, 849, 247}, {693, 0, 770, 247}, {615, 0, 692, 247}, {537, 0, 614, 247},
        {459, 0, 536, 247}, {381, 0, 458, 247}, {323, 0, 381, 247}, {265, 0, 322, 247},
        {207, 0, 264, 247},
    };
    return slot >= 1 && slot <= 9 ? tiles[slot] : tiles[0];
}

// Same as TileRect for slots 7 and 8, except that slot 7 ends one pixel earlier, at 380, clear of
// slot 6. Any slot other than 7 gets the rectangle of slot 8.
TKova_Panel_Rect TKova_Front_Panel::TransportTileRect(int slot)
{
    return slot == 7 ? TKova_Panel_Rect{323, 0, 380, 247} : TKova_Panel_Rect{265, 0, 322, 247};
}

TKova_Panel_Rect TKova_Front_Panel::AlarmSquare(int slot)
{
    // Left edges of the 30 by 30 squares that are clicked to clear a latch. Each lies inside its
    // slot's tile: slot 1 has 816 to 846 within 771 to 849. Moving a tile therefore means moving
    // its entry here too.
    static const int lefts[9] = {816, 738, 660, 582, 504, 426, 348, 290, 232};
    if (slot < 1 || slot > 9)
        return {0, 0, 0, 0};
    const int left = lefts[slot - 1];
    return {left, 213, left + 30, 243};
}

TKova_Panel_Rect TKova_Front_Panel::PsuRect(int psu)
{
    return psu == 1 ? TKova_Panel_Rect{51, 0, 128, 247} : TKova_Panel_Rect{129, 0, 206, 247};
}

int TKova_Front_Panel::ButtonLeft(int slot)
{
    // Each entry is the tile's left edge plus 63, for example 771 + 63 = 834 for slot 1. With the
    // widths from ButtonWidth the buttons adjoin without gaps: slot 2 starts at 756, and 756 + 78
    // = 834.
    static const int lefts[9] = {834, 756, 678, 600, 522, 444, 386, 328, 270};
    return slot >= 1 && slot <= 9 ? lefts[slot - 1] : 0;
}

int TKova_Front_Panel::ButtonWidth(int slot) { return slot <= 6 ? 78 : 58; }

// Beyond the byte 9 alarm test, this decides whether hovering needs a codec configuration, whether
// a slot can be shaded and whether its bus letter comes from the codec block. Type 12 counts here
// although KindOf has no picture for it.
bool TKova_Front_Panel::IsAudioCodecType(uint8_t type)
{
    return (type >= 1 && type <= 6) || type == 12 || type == 21 || type == 22;
}

TKova_Front_Panel::TKova_Front_Panel(TKova* kova) : Kova(kova) { }

// ---- Status and latches ----------------------------------------------------------------------

bool TKova_Front_Panel::HasFeature(int slot, int feature) const
{
    // Without a rack object no feature is present, so the alarm conditions tied to features 74 and
    // 77 stay off.
    return Kova && Kova->HasFeature(slot, feature);
}

void TKova_Front_Panel::StatusReceived(const uint8_t* wire)
{
    // Copies as many bytes as m_wire holds, so the caller must pass a non-null block of at least
    // that length. The latches are derived from the copy and must be updated after it.
    std::copy(wire, wire + m_wire.size(), m_wire.begin());
    for (int slot = 1; slot <= 9; ++slot)
        UpdateLatch(slot);
}

// Decides from a slot's record whether an alarm is present, then sets or releases its latch. The
// record starts at slot times RecordSize, so slot 1 is the second record in the block.
void TKova_Front_Panel::UpdateLatch(int slot)
{
    uint8_t* r = &m_wire[size_t(slot * RecordSize)];
    const uint8_t type = r[2];
    bool raised = false;
    if (type == 9) {
        // The bit is cleared in the stored copy, not just ignored in the test below, so later
        // readers of byte 8 see it as zero as well.
        if (SupportsResequencer)
            r[8] &= uint8_t(~0x20);
        // The mask 0x2C covers bits 2, 3 and 5 of byte 8. In bytes 18 and 19, bit 7 raises the
        // alarm only while bit 6 is clear; byte 18 counts only with feature 74. Feature 77 adds
        // the mask 0x13 of byte 8 and bit 6 of byte 4.
        raised = IsBitSet(r[4], 5) || (r[8] & 0x2C) != 0
            || (HasFeature(slot, 74) && IsBitSet(r[18], 7) && !IsBitSet(r[18], 6))
            || (IsBitSet(r[19], 7) && !IsBitSet(r[19], 6))
            || (HasFeature(slot, 77) && ((r[8] & 0x13) != 0 || IsBitSet(r[4], 6)))
            || IsBitSet(r[4], 3);
    } else if (type >= 13 && type <= 16) {
        // Byte 8 does not raise an alarm for these types, though ComposeTransport reads its bit 0
        // for the standby overlay.
        raised = r[4] != 0 || (r[6] & 0xF1) != 0;
    } else {
        raised = r[4] != 0 || r[8] != 0 || (IsAudioCodecType(type) && r[9] != 0);
    }
    // Without AutoClearAlarms a latch outlives its cause until MouseDown clears it. If the cause
    // is still there, the next status block sets it again.
    if (raised)
        m_latch[size_t(slot)] = true;
    else if (AutoClearAlarms)
        m_latch[size_t(slot)] = false;
}

bool TKova_Front_Panel::FlashTick()
{
    // One slot with byte 3 at zero is enough to flip the shared phase. The return inside the loop
    // matters: flipping once per such slot would cancel out for an even number. With none found
    // the phase stays put and no repaint is asked for.
    for (int slot = 1; slot <= 8; ++slot) {
        if (Byte(slot, 3) == 0) {
            m_flashPhase = !m_flashPhase;
            return true;
        }
    }
    return false;
}

// ---- Selection and hover -----------------------------------------------------------------------

int TKova_Front_Panel::GetSelectedSlot() const
{
    for (int slot = 1; slot <= 9; ++slot)
        if (m_selected[size_t(slot)])
            return slot;
    return -1;
}

void TKova_Front_Panel::Select(int slot)
{
    // Clearing first keeps at most one slot selected. A number outside 1 to 9 therefore just drops
    // the selection, and GetSelectedSlot then gives -1.
    m_selected.fill(false);
    if (slot >= 1 && slot <= 9)
        m_selected[size_t(slot)] = true;
}

void TKova_Front_Panel::SelectControlCardTile()
{
    // The handler is told before the selection changes and its answer is ignored, so this
    // selection cannot be refused.
    if (OnTileSelection)
        OnTileSelection(9);
    Select(9);
}

bool TKova_Front_Panel::SelectTile(int clicked)
{
    const int previous = GetSelectedSlot();
    // Under phase lock slots 1 to 3 act as one tile: a click on slot 3 selects slot 1, while the
    // handler still receives 3. The selection is set before the handler runs, so the handler sees
    // the new state.
    Select(m_phaseLock && (clicked == 2 || clicked == 3) ? 1 : clicked);
    // A refusal restores the previous selection, or the controller if there was none. True is
    // still returned, so the caller repaints either way.
    if (OnTileSelection && !OnTileSelection(clicked))
        Select(previous == -1 ? 9 : previous);
    return true;
}

bool TKova_Front_Panel::MouseDown(int x, int y, bool leftButton)
{
    if (!leftButton)
        return false;
    bool repaint = false;
    // Latches are cleared before tiles are tested, and the click is not used up by it. The squares
    // lie inside the tiles, so the same click also goes on to select the slot.
    if (!AutoClearAlarms) {
        for (int slot = 1; slot <= 9; ++slot) {
            if (AlarmSquare(slot).Contains(x, y) && m_latch[size_t(slot)]) {
                m_latch[size_t(slot)] = false;
                repaint = true;
            }
        }
    }
    if (TileRect(9).Contains(x, y)) {
        // Here the handler is asked before the selection changes, so a refusal needs no restoring.
        // The result then only reports whether a latch was cleared above.
        if (OnTileSelection && !OnTileSelection(9))
            return repaint;
        Select(9);
        return true;
    }
    for (int slot = 1; slot <= 7; ++slot)
        if (TileRect(slot).Contains(x, y))
            return SelectTile(slot);
    for (int slot = 7; slot <= 8; ++slot)
        if (TransportTileRect(slot).Contains(x, y))
            return SelectTile(slot);
    return repaint;
}

bool TKova_Front_Panel::MouseMove(int x, int y)
{
    // Kept so that a move within the same tile reports no change and causes no repaint.
    const std::array<bool, 10> before = m_hover;
    m_hover[9] = TileRect(9).Contains(x, y);
    for (int slot = 1; slot <= 7; ++slot) {
        // An audio codec card without a configuration block does not react to the pointer.
        bool inside = TileRect(slot).Contains(x, y);
        if (inside && IsAudioCodecType(Byte(slot, 2)) && Kova && !Kova->Model().GetCodecConfiguration(slot))
            inside = false;
        m_hover[size_t(slot)] = inside;
    }
    // Must follow the loop that sets the single flags, since it spreads one of them over the three
    // locked slots.
    if (m_phaseLock && (m_hover[1] || m_hover[2] || m_hover[3]))
        m_hover[1] = m_hover[2] = m_hover[3] = true;
    for (int slot = 7; slot <= 8; ++slot)
        m_hover[size_t(slot)] = TransportTileRect(slot).Contains(x, y);
    return before != m_hover;
}

bool TKova_Front_Panel::SetPhaseLockEnabled(bool value)
{
    m_phaseLock = value;
    // The hover flags date from the last mouse move, so they are adjusted here at once. When the
    // lock is released, the highlight shrinks to slot 1 until the next MouseMove works out the
    // real position.
    if (m_hover[1] || m_hover[2] || m_hover[3]) {
        if (value) {
            m_hover[1] = m_hover[2] = m_hover[3] = true;
            if (m_selected[2] || m_selected[3]) {
                Select(1);
                if (OnTileSelection)
                    OnTileSelection(1);
            }
        } else {
            m_hover[1] = true;
            m_hover[2] = m_hover[3] = false;
        }
    }
    return true;
}

// ---- Buttons ------------------------------------------------------------------------------------

bool TKova_Front_Panel::ShowSlotButtons(int slot)
{
    // True means the state really changed. Showing buttons that are already shown, or naming a
    // slot out of range, returns false; HideSlotButtons mirrors this.
    if (slot < 1 || slot > 9 || m_buttons[size_t(slot)])
        return false;
    m_buttons[size_t(slot)] = true;
    return true;
}

bool TKova_Front_Panel::HideSlotButtons(int slot)
{
    if (slot < 1 || slot > 9 || !m_buttons[size_t(slot)])
        return false;
    m_buttons[size_t(slot)] = false;
    return true;
}

// ---- Drawing --------------------------------------------------------------------------------------

bool TKova_Front_Panel::CodecBlockOf(int slot, TKova_Codec_View& out) const
{
    // Only slots 1 to 6 are looked up. False leaves out untouched, and callers take it as no loop
    // and no shading.
    if (!Kova || slot < 1 || slot > 6)
        return false;
    const TKova_Codec_Configuration* rec = Kova->Model().GetCodecConfiguration(slot);
    if (!rec)
        return false;
    out.Bus = rec->Bus;
    out.Algorithm = rec->Algorithm;
    out.Mode = rec->BandwidthMode;
    out.CardType = rec->CardType;
    out.PayloadLoopBack = rec->Flag48;
    return true;
}

// An alarm latch outranks hovering. The "selected" picture is in fact the hover picture; the
// selected slot is marked by a separate Frame step.
int TKova_Front_Panel::Variant(int slot, int normal, int selected, int alarm) const
{
    if (m_latch[size_t(slot)])
        return alarm;
    return m_hover[size_t(slot)] ? selected : normal;
}

void TKova_Front_Panel::AddLevel4(std::vector<TKova_Panel_Step>& out, int x, int tileTop, int value)
{
    // Bars are 3 pixels high and stack upwards every 4 pixels. A full value of 15 ends with k =
    // 14, the red bar, at 169 - 56 = 113 below the tile's top. Zero draws nothing.
    for (int k = 0; k < value; ++k)
        out.push_back(Picture(TKova_Panel_Step::Stretch, k == 14 ? kpLevelRed : kpLevelGreen,
            QRect(x, tileTop + 169 - 4 * k, 7, 3)));
}

void TKova_Front_Panel::AddLevel2(std::vector<TKova_Panel_Step>& out, int x, int rowStart, int value)
{
    // The coarse meter holds 0 to 3 blocks, 8 pixels high and 9 apart, with the third one red.
    // Three blocks reach 18 pixels above rowStart, which keeps the two rows in ComposeSlot, 30
    // pixels apart, from touching.
    for (int k = 0; k < value; ++k)
        out.push_back(Picture(TKova_Panel_Step::Stretch, k == 2 ? kpLevelRed : kpLevelGreen,
            QRect(x, rowStart - 9 * k, 6, 8)));
}

void TKova_Front_Panel::ComposeMcu(std::vector<TKova_Panel_Step>& out) const
{
    const QRect tile = TileRect(9).ToRect();
    const uint8_t rackFlags = Byte(9, 4);
    if (m_latch[9]) {
        out.push_back(Picture(TKova_Panel_Step::Stretch, kpMcuAlarm, tile));
        // The icon is offered only once byte 4 has returned to zero while the latch still holds.
        // With AutoClearAlarms there is nothing to clear by hand.
        if (!AutoClearAlarms && rackFlags == 0)
            out.push_back(Picture(TKova_Panel_Step::Icon29, kpRemoveAlarm, AlarmSquare(9).ToRect()));
    } else {
        out.push_back(Picture(TKova_Panel_Step::Stretch, m_hover[9] ? kpMcuSelected : kpMcu, tile));
    }
    out.push_back(Led(kpGreenLed, tile.left() + 10, 83));
    // A latch on any slot, not just slot 9, lights the controller's red lamp. Every such step
    // lands on the same spot.
    for (int slot = 1; slot <= 9; ++slot)
        if (m_latch[size_t(slot)])
            out.push_back(Led(kpRedLed, tile.left() + 10, 113));
    if (m_selected[9])
        out.push_back(Picture(TKova_Panel_Step::Frame, 0, tile));
}

// Tells whether the card in the preceding slot also takes up this one. Both must be on the same
// bus, and this slot must report an audio codec type. For example, algorithm 3 with mode 10 in
// slot 2 shades slot 3 if they share a bus, but mode 11 does not.
bool TKova_Front_Panel::Shaded(int slot) const
{
    if (slot < 2 || slot > 7)
        return false;
    TKova_Codec_View previous, self;
    if (!CodecBlockOf(slot - 1, previous) || !IsAudioCodecType(Byte(slot, 2)) || !CodecBlockOf(slot, self))
        return false;
    const uint8_t a = previous.Algorithm;
    const bool usesNext = a == 4 || a == 6 || a == 7 || (a == 3 && previous.Mode != 11)
        || (a == 5 && (previous.CardType == 1 || previous.CardType == 2 || previous.CardType == 4
                          || previous.CardType == 5));
    return usesNext && previous.Bus.OnBus && self.Bus.OnBus && self.Bus.Bus == previous.Bus.Bus;
}

// Steps are added in drawing order: tile, icon, lamp, loop overlay, meters, frame, and shading
// last so that it darkens all of them. A type without a picture can still get the frame.
void TKova_Front_Panel::ComposeSlot(std::vector<TKova_Panel_Step>& out, int slot) const
{
    const uint8_t type = Byte(slot, 2);
    const TKova_Panel_Rect t = TileRect(slot);
    const QRect tile = t.ToRect();
    const QRect square = AlarmSquare(slot).ToRect();
    const bool latched = m_latch[size_t(slot)];
    TKind kind{};
    if (KindOf(type, slot, kind)) {
        out.push_back(Picture(TKova_Panel_Step::Stretch, Variant(slot, kind.Normal, kind.Selected, kind.Alarm), tile));
        const uint8_t b4 = Byte(slot, 4), b8 = Byte(slot, 8);
        // The remove-alarm icon of a latched tile.
        const bool byte4Only = type == 6 || type >= 22;
        if (latched && !AutoClearAlarms && (byte4Only ? b4 == 0 : (b4 == 0 || b8 == 0)))
            out.push_back(Picture(IsDuplexCodec(type) ? TKova_Panel_Step::AtPoint : TKova_Panel_Step::Icon29,
                kpRemoveAlarm, IsDuplexCodec(type) ? QRect(square.topLeft(), QSize(30, 30)) : square));
        // The card's lamp.
        const bool running = Byte(slot, 3) != 0;
        // A latched card shows red, except aux types, which keep the green lamp. When byte 3 is
        // zero, green appears only in one flash phase, so FlashTick makes it blink.
        if (latched && !IsAuxType(type))
            out.push_back(Led(kpRedLed, t.Left + 20, 83));
        else if (running || m_flashPhase)
            out.push_back(Led(kpGreenLed, t.Left + 20, 83));
        // Level meters and the loop overlay.
        uint8_t first = Byte(slot, 5), second = Byte(slot, 6);
        if (IsDuplexCodec(type)) {
            TKova_Codec_View block;
            if (CodecBlockOf(slot, block) && block.PayloadLoopBack) {
                const int picture = Variant(slot, kpPLoop, kpPLoopSelected, kpPLoopAlarm);
                out.push_back(At(picture, t.Left + (t.Width() - 17) / 2, t.Bottom - 40));
                if (picture == kpPLoopAlarm && !AutoClearAlarms)
                    out.push_back(At(kpRemoveAlarm, square.left(), square.top()));
                // While the payload loops back, both pairs of meters show byte 5 and byte 6 is
                // ignored.
                second = first;
            }
        }
        if ((type >= 1 && type <= 6) || type == 21) {
            const int xs[4] = {19, 30, 41, 52};
            // Each byte holds two levels, low nibble first. A first byte of 0x3F gives 15 bars at
            // offset 19, topped with red, and 3 green bars at offset 30.
            const int values[4] = {first & 0x0F, first >> 4, second & 0x0F, second >> 4};
            for (int m = 0; m < 4; ++m)
                AddLevel4(out, t.Left + xs[m], t.Top, values[m]);
        } else if (type == 22 || type == 23) {
            const int xs[4] = {19, 30, 41, 52};
            const uint8_t bytes[2] = {first, second};
            for (int b = 0; b < 2; ++b) {
                for (int c = 0; c < 2; ++c) {
                    const int x = t.Left + xs[b * 2 + c];
                    const uint8_t v = bytes[b];
                    // Each byte packs four 2-bit levels: low nibble for the left column, high
                    // nibble for the right, and within a nibble the lower two bits for the upper
                    // row. 0xE4 gives left 0 above 1 and right 2 above 3.
                    AddLevel2(out, x, t.Top + 134, (v >> (c * 4)) & 3);
                    AddLevel2(out, x, t.Top + 164, (v >> (c * 4 + 2)) & 3);
                }
            }
        }
    }
    // Under phase lock Compose draws one frame around slots 1 to 3 instead.
    if (m_selected[size_t(slot)] && !(slot == 1 && m_phaseLock))
        out.push_back(Picture(TKova_Panel_Step::Frame, 0, tile));
    if (Shaded(slot))
        out.push_back(Picture(TKova_Panel_Step::DarkenAnd, kpCardUnavailable, tile));
}

// Draws IP and E1/T1 cards. Compose also calls it for slot 7 after ComposeSlot, so a codec there
// gets no second picture, only the frame step when selected.
void TKova_Front_Panel::ComposeTransport(std::vector<TKova_Panel_Step>& out, int slot) const
{
    const uint8_t type = Byte(slot, 2);
    const TKova_Panel_Rect t = TransportTileRect(slot);
    const TKova_Panel_Rect slotTile = TileRect(slot);
    const QRect square = AlarmSquare(slot).ToRect();
    const bool latched = m_latch[size_t(slot)];
    const uint8_t b4 = Byte(slot, 4), b6 = Byte(slot, 6), b8 = Byte(slot, 8);
    const bool running = Byte(slot, 3) != 0;
    auto removeIcon = [&] {
        if (latched && !AutoClearAlarms && b4 == 0)
            out.push_back(Picture(TKova_Panel_Step::Icon29, kpRemoveAlarm, square));
    };
    if (type == 9) {
        out.push_back(Picture(TKova_Panel_Step::Stretch, Variant(slot, kpIP, kpIPSelected, kpIPAlarm), t.ToRect()));
        removeIcon();
        if (running || m_flashPhase)
            out.push_back(Led(kpGreenLed, t.Left + 10, 82));
        if (IPStreamingStatusSupport && Byte(slot, 5) != 0)
            out.push_back(Led(kpYellowLed, t.Left + 10, t.Top + 113));
    } else if (IsE1T1Type(type)) {
        out.push_back(Picture(TKova_Panel_Step::Stretch, Variant(slot, kpE1T1, kpE1T1Selected, kpE1T1Alarm), t.ToRect()));
        removeIcon();
        if (running || m_flashPhase)
            out.push_back(Led(kpGreenLed, t.Left + 10, 82));
        if (b4 & 0xE1)
            out.push_back(Led(kpRedLed, t.Left + 10, 103));
        // The mask 0xF1 includes all of 0xE1, so this green lamp and the red one above cannot be
        // lit together.
        if (!(b4 & 0xF1) && !(b6 & 0xF0) && !IsBitSet(b8, 0))
            out.push_back(Led(kpGreenLed, t.Left + 10, 123));
        // The block may be null, either without a rack object or without a configuration; the loop
        // lamp then stays dark.
        const TKova_E1T1_Configuration* block = Kova ? Kova->Model().GetE1T1Configuration(slot) : nullptr;
        bool loopLamp = false;
        if (block) {
            const uint8_t mode = block->Line1Loopback;
            // The mode is compared with exact values, not tested as a bit mask, so 6 or 14 does
            // not light the lamp.
            loopLamp = mode == 2 || mode == 4 || mode == 8 || mode == 10 || mode == 12 || mode == 16 || mode == 18
                || mode == 20;
        }
        if (loopLamp)
            out.push_back(Led(kpGreenLed, t.Left + 10, 143));
        if (IsBitSet(b4, 4) || IsBitSet(b6, 4))
            out.push_back(Led(kpOrangeLed, t.Left + 10, 163));
        // Overlays, each with its own remove-alarm icon in the alarm variant.
        auto overlay = [&](int normal, int selected, int alarm, int left, int top) {
            const int picture = Variant(slot, normal, selected, alarm);
            out.push_back(At(picture, left, top));
            if (picture == alarm && !AutoClearAlarms)
                out.push_back(At(kpRemoveAlarm, square.left(), square.top()));
        };
        if (loopLamp || (block && block->Flag1013))
            overlay(kpPLoop, kpPLoopSelected, kpPLoopAlarm, t.Left + (t.Width() - 17) / 2, t.Bottom - 36);
        if (IsBitSet(b8, 0))
            overlay(kpStandby, kpStandbySelected, kpStandbyAlarm, slotTile.Left + (slotTile.Width() - 20) / 2,
                slotTile.Bottom - 56);
        // Uses the same height as the standby overlay and is wider, so when both apply it covers
        // the standby picture.
        if (type == 16)
            overlay(kpSlave, kpSlaveSelected, kpSlaveAlarm, slotTile.Left + (slotTile.Width() - 50) / 2,
                slotTile.Bottom - 56);
    }
    if (m_selected[size_t(slot)])
        out.push_back(Picture(TKova_Panel_Step::Frame, 0, t.ToRect()));
}

void TKova_Front_Panel::ComposeTexts(std::vector<TKova_Panel_Step>& out) const
{
    auto textRect = [](int slot) {
        return slot == 7 || slot == 8 ? TransportTileRect(slot) : TileRect(slot);
    };
    if (DisplaySlotNumbers) {
        for (int slot = 1; slot <= 9; ++slot) {
            if (!Byte(slot, 1))
                continue;
            const TKova_Panel_Rect r = textRect(slot);
            out.push_back({TKova_Panel_Step::Caption, 0, QRect(r.Left, r.Top + 17, r.Width(), 20), QString::number(slot)});
        }
    }
    if (!DisplayBusAssignment || !Kova)
        return;
    for (int slot = 1; slot <= 8; ++slot) {
        if (!Byte(slot, 1))
            continue;
        const uint8_t type = Byte(slot, 2);
        TKova_Card_Model& model = Kova->Model();
        const TKova_Bus_Assignment* bus = nullptr;
        bool ip = false;
        if (slot <= 6) {
            // The codec block counts only if the reported type is an audio codec. Otherwise the
            // search moves on to the voice and then the aux block, so a codec block kept for a
            // different card is not used.
            if (auto* c = model.GetCodecConfiguration(slot); c && IsAudioCodecType(type))
                bus = &c->Bus;
            else if (auto* v = model.GetVoiceConfiguration(slot))
                bus = &v->Bus;
            else if (auto* a = model.GetAuxConfiguration(slot))
                bus = &a->Bus;
        } else if (auto* e = model.GetE1T1Configuration(slot)) {
            bus = &e->Bus;
        } else if (auto* i = model.GetIPConfiguration(slot)) {
            bus = &i->Bus;
            ip = true;
        }
        if (!bus || !bus->OnBus)
            continue;
        const TKova_Panel_Rect r = textRect(slot);
        auto letter = [&](const char* text, int above) {
            out.push_back({TKova_Panel_Step::Caption, 0, QRect(r.Left, r.Bottom - above, r.Width(), 20), text});
        };
        // Only an IP card can be on both buses, shown as A above B. For other cards a bus value
        // above 1 gives no letter.
        if (ip && bus->Bus == 2) {
            letter("A", 31);
            letter("B", 18);
        } else if (bus->Bus <= 1) {
            letter(bus->Bus == 0 ? "A" : "B", 18);
        }
    }
}

// Builds the whole picture anew on each call without changing any state. The order of the steps is
// the drawing order, so moving a call changes what covers what. Slots whose byte 1 is zero are
// skipped and show the empty rack background.
std::vector<TKova_Panel_Step> TKova_Front_Panel::Compose() const
{
    std::vector<TKova_Panel_Step> out;
    out.reserve(160);
    out.push_back(Picture(TKova_Panel_Step::Stretch, kpEmpty, QRect(0, 0, Width, Height)));
    out.push_back(Picture(TKova_Panel_Step::Stretch, IsBitSet(Byte(9, 4), 4) ? kpPsuAlarm : kpPsu, PsuRect(1).ToRect()));
    out.push_back(Picture(TKova_Panel_Step::Stretch, IsBitSet(Byte(9, 4), 5) ? kpPsuAlarm : kpPsu, PsuRect(2).ToRect()));
    ComposeMcu(out);
    for (int slot = 1; slot <= 7; ++slot)
        if (Byte(slot, 1))
            ComposeSlot(out, slot);
    // Spans from the left edge of slot 3 at 615 to the right edge of slot 1 at 849. It comes after
    // the slot loop so that no tile is painted over it.
    if (m_phaseLock && m_selected[1])
        out.push_back(Picture(TKova_Panel_Step::Frame, 0, QRect(615, 0, 849 - 615, 247)));
    for (int slot = 7; slot <= 8; ++slot)
        if (Byte(slot, 1))
            ComposeTransport(out, slot);
    ComposeTexts(out);
    return out;
}
