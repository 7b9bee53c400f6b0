/*
 * Draws the transmit and receive rows of line time slots and turns mouse input into drags and lock
 * toggles. m_shown points at the model in use, either the widget's own copy (SetModel) or a
 * caller's model (AttachModel), and painting and hit testing read it. Everything is laid out in
 * full-size model coordinates: Scale shrinks the painting for a smaller widget, and ToModel takes
 * mouse points back the other way before m_drag gets them. PaintChip draws the single chips for
 * paintEvent.
 */
#include "kova_window/tsa/TSA_Transport_View.h"

#include "ui/widgets/Modal_Loop.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace tsa;

namespace {
constexpr int DesignWidth = 1006;        // the strip as drawn at full size
// PreviewMode chooses between the two heights; Scale must divide by the one the drawing is laid
// out for.
constexpr int EditHeight = 100;
constexpr int TransportPreviewHeight = 128;

QColor ToQColor(const TTSA_Color& c) { return QColor(c.R, c.G, c.B); }

// The dark copy goes down first, one pixel right and below, so the coloured text lies over it. The
// pen is left at the text colour.
void ShadowText(QPainter& p, int x, int y, const QString& text, const QColor& color = Qt::white)
{
    p.setPen(QColor(32, 32, 32));
    p.drawText(x + 1, y + 1, text);
    p.setPen(color);
    p.drawText(x, y, text);
}

QFont Tahoma(int points, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Uses the painter's current pen, so set colour and width before the call.
void CrossOut(QPainter& p, const QRect& face)
{
    p.drawLine(face.topLeft(), face.bottomRight());
    p.drawLine(face.topRight(), face.bottomLeft());
}
} // namespace

TTSA_Transport_E1T1::TTSA_Transport_E1T1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TTSA_Transport_E1T1"));
    resize(DesignWidth, TransportPreviewHeight);
}

// Ends a drag still under way while the members it may refer to still exist.
TTSA_Transport_E1T1::~TTSA_Transport_E1T1()
{
    m_drag.Cancel();
}

// Shows a copy of the model held in m_own. The copy's hooks are cleared because they belong to the
// source's owner, such as the holder's Repaint, and must not be called from here.
void TTSA_Transport_E1T1::SetModel(const TTSA_Transport_Model& model)
{
    m_drag.SetView(m_own);
    m_own = model;
    m_own.Hooks = {};
    m_shown = &m_own;
    update();
}

// Shows the caller's model itself, which must live as long as it is attached; null goes back to
// the widget's own copy. A drag is cancelled first, as its chip belongs to the model shown before.
void TTSA_Transport_E1T1::AttachModel(TTSA_Transport_Model* model)
{
    m_drag.Cancel();
    m_shown = model ? model : &m_own;
    m_drag.SetView(*m_shown);
    // The constructor starts at the preview height, so only an edit model needs the lower one.
    if (!m_shown->PreviewMode)
        resize(DesignWidth, EditHeight);
    update();
}

qreal TTSA_Transport_E1T1::Scale() const
{
    // A strip given less room than its full size is drawn scaled down, the
    // whole line in view.
    const int height = m_shown->PreviewMode ? TransportPreviewHeight : EditHeight;
    // The tightest of the three limits wins, and 1.0 stops a larger widget from enlarging the
    // strip. An edit strip of 503 x 100 gives min(1, 0.5, 1) = 0.5.
    return std::min({1.0, qreal(width()) / DesignWidth, qreal(this->height()) / height});
}

// Undoes the scaling of paintEvent: at scale 0.5 a click at (100, 20) means the model point (200,
// 40).
QPoint TTSA_Transport_E1T1::ToModel(const QPoint& point) const
{
    const qreal scale = Scale();
    return QPoint(qRound(point.x() / scale), qRound(point.y() / scale));
}

// Takes a point in widget coordinates and scales it itself, so pass the raw mouse position.
// Reserved chips are found too; callers that do not want them must test for that.
TTSA_Chip* TTSA_Transport_E1T1::ChipAt(const QPoint& point)
{
    const QPoint at = ToModel(point);
    // A chip is two pixels smaller than its cell: 27 for a slot width of 29. PaintChip uses the
    // same size, so hits match the drawing.
    const int size = m_shown->SlotWidth() - 2;
    // The dragged chip is on top; after it the later places.
    if (m_drag.Active()) {
        auto* dragged = const_cast<TTSA_Chip*>(m_drag.Chip());
        if (const auto row = m_shown->RowOf(dragged))
            if (QRect(dragged->Left, m_shown->ChipTop(*row), size, size).contains(at))
                return dragged;
    }
    for (TTSA_Row row : {mTransmit, mReceive}) {
        std::vector<TTSA_Chip*> chips = m_shown->Chips(row);
        // Runs backwards because painting runs forwards: where chips overlap, the one painted last
        // is seen and must be hit first.
        for (auto it = chips.rbegin(); it != chips.rend(); ++it)
            if ((*it)->Visible && QRect((*it)->Left, m_shown->ChipTop(row), size, size).contains(at))
                return *it;
    }
    return nullptr;
}

// Goes the other way from ToModel, from model to widget coordinates. With Left 100, size 27 and
// scale 0.5 the x is 100 + 13 = 113, then 56.5, rounded to 57. A chip found in neither row is
// placed as if it were in the transmit row.
QPoint TTSA_Transport_E1T1::ChipCentre(const TTSA_Chip& chip) const
{
    const auto row = m_shown->RowOf(&chip);
    const int size = m_shown->SlotWidth() - 2;
    const qreal scale = Scale();
    const QPoint centre(chip.Left + size / 2, m_shown->ChipTop(row.value_or(mTransmit)) + size / 2);
    return QPoint(qRound(centre.x() * scale), qRound(centre.y() * scale));
}

void TTSA_Transport_E1T1::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag works in model coordinates, so it gets the converted point, while ChipAt gets the
    // unconverted one.
    const QPoint at = ToModel(event->position().toPoint());
    if (TTSA_Chip* chip = ChipAt(event->position().toPoint()))
        m_drag.Press(*chip, at.x(), at.y(), event->modifiers() & Qt::ShiftModifier);
}

// Qt's default handler would pass a double click on as another press, so it needs its own. Shift
// is not passed on here.
void TTSA_Transport_E1T1::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click selects a selectable chip again but starts no drag.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = ToModel(event->position().toPoint());
    if (TTSA_Chip* chip = ChipAt(event->position().toPoint()))
        m_drag.Press(*chip, at.x(), at.y(), false, true);
}

void TTSA_Transport_E1T1::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() names no button; the held ones are in buttons().
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = ToModel(event->position().toPoint());
    m_drag.Move(at.x(), at.y());
}

void TTSA_Transport_E1T1::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_drag.Release();
}

// Offers the lock toggle for a chip that may be changed: not a reserved one, not in a preview and
// not during a drag.
void TTSA_Transport_E1T1::contextMenuEvent(QContextMenuEvent* event)
{
    TTSA_Chip* chip = ChipAt(event->pos());
    if (!chip || chip->Reserved || chip->PreviewMode || m_shown->PreviewMode || m_drag.Active())
        return;
    // Position and row are kept because the chip pointer may be dead once the menu closes.
    const int position = chip->Position;
    const auto row = m_shown->RowOf(chip);
    QMenu menu(this);
    QAction* toggle = menu.addAction(QString::fromLatin1(ToggleLockCaption));
    // The chip is found again after the menu's loop: the model may have
    // been rebuilt meanwhile.
    if (ExecMenu(menu, event->globalPos()) != toggle || !row)
        return;
    // The chip now at that place may have become reserved, so that is tested again.
    if (TTSA_Chip* again = m_shown->FindTimeSlot(position, *row); again && !again->Reserved)
        ToggleLock(*m_shown, *again);
}

// Paints one chip in layers, each over the one before: face, slot number, lock frame, selection,
// invalid drop, cross connection, channel mark, "D/I" and last the reserved marks. Changing the
// order changes which mark stays readable.
void TTSA_Transport_E1T1::PaintChip(QPainter& p, const TTSA_Chip& chip, TTSA_Row row)
{
    const TTSA_Transport_Model& m = *m_shown;
    const bool preview = m.PreviewMode || chip.PreviewMode;
    const int size = m.SlotWidth() - 2;
    // A hidden chip (beyond a shorter line's slot count) is not drawn at all.
    if (!chip.Visible)
        return;
    const QRect face(chip.Left, m.ChipTop(row), size, size);
    p.fillRect(face, ToQColor(chip.SlotColor));
    p.setPen(Qt::white);
    // These owner kinds are finished here with their text and return, so none of the marks further
    // down is drawn on them.
    if (chip.OwnerKind == 60 || chip.OwnerKind == 61 || chip.OwnerKind == 62) {
        p.setFont(Tahoma(preview ? 7 : 8));
        const bool aux = chip.OwnerKind != 60;
        // "Aux" is centred in a box 8 pixels shorter, which lifts it to leave room for the number
        // below.
        p.drawText(face.adjusted(0, 0, 0, aux && !preview ? -8 : 0), Qt::AlignCenter,
            aux ? QStringLiteral("Aux") : QStringLiteral("X.21"));
        if (aux && !preview) {
            const int n = chip.SlotIdentificationNumber;
            QString number = QString::number(n);
            // An enhanced chip carries a pair of numbers: n = 0 gives "1/2" and n = 1 gives "3/4".
            // Owner kind 61 with n = 2 gives a single "5" instead of "5/6". This case is tested
            // before the J.41 one and wins when both flags are set.
            if (chip.EnhancedAuxModeTimeslot)
                number = chip.OwnerKind == 61 && n == 2 ? QStringLiteral("5")
                                                        : QStringLiteral("%1/%2").arg(2 * n + 1).arg(2 * n + 2);
            else if (chip.J41AuxTimeSlot)
                number = m.EditedLine() == 2 ? QStringLiteral("3/4") : QStringLiteral("1/2");
            p.setFont(Tahoma(7));
            p.drawText(face.adjusted(0, size / 2, -2, 0), Qt::AlignRight | Qt::AlignVCenter, number);
        }
        return;
    }
    // Cross-connect chips are left out here because they can show their number in the circle
    // below.
    if (!preview && !chip.CrossConnect && !chip.Reserved) {
        p.setFont(Tahoma(6));
        p.drawText(face.adjusted(2, 1, 0, 0), chip.DropAndInsert ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignTop,
            QString::number(chip.SlotIdentificationNumber));
    }
    if (chip.Locked) {
        p.setPen(QPen(Qt::white, 3, Qt::DashDotDotLine));
        p.drawRect(face.adjusted(1, 1, -2, -2));
    }
    // A selected chip that is not selectable gets a dashed frame in the inverse of its face
    // colour: (200, 50, 0) gives (55, 205, 255). A selectable one gets the hatch below instead.
    if (chip.Selected && !chip.Selectable) {
        const QColor c = ToQColor(chip.SlotColor);
        p.setPen(QPen(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()), 2, Qt::DashLine));
        p.drawRect(face.adjusted(1, 1, -1, -1));
    }
    if (chip.Selected && chip.Selectable)
        p.fillRect(face, QBrush(Qt::black, Qt::DiagCrossPattern));
    if (chip.InvalidDrop) {
        p.setPen(QPen(Qt::black, 2));
        CrossOut(p, face);
    }
    if (chip.CrossConnect) {
        p.setPen(Qt::white);
        CrossOut(p, face);
        // The circle is drawn over the cross and covers its middle. With size 27 the inset is 27 /
        // 4 = 6 on each side, which leaves 15 pixels.
        const QRect circle = face.adjusted(size / 4, size / 4, -size / 4, -size / 4);
        p.setBrush(ToQColor(chip.SlotColor));
        p.drawEllipse(circle);
        // The brush must be reset, or the frame of a reserved chip below would be filled with the
        // slot colour.
        p.setBrush(Qt::NoBrush);
        p.setFont(Tahoma(6));
        p.drawText(face.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(chip.LineNumber));
        if (m.SlotWidth() == 29 && !preview)
            p.drawText(circle, Qt::AlignCenter, QString::number(chip.SlotIdentificationNumber));
    }
    // The range test keeps the ID inside the table of four colours. With size 27 the mark is a
    // square of 9 pixels in the middle of the chip.
    if (chip.IdentifyChannels && chip.ChannelID >= 0 && chip.ChannelID <= 3) {
        static const QColor channel[4] = {Qt::white, Qt::red, Qt::green, Qt::blue};
        p.fillRect(face.adjusted(size / 3, size / 3, -size / 3, -size / 3), channel[chip.ChannelID]);
    }
    if (chip.DropAndInsert) {
        p.setPen(Qt::white);
        p.setFont(Tahoma(7));
        p.drawText(face, Qt::AlignCenter, QStringLiteral("D/I"));
    }
    if (chip.Reserved) {
        p.setPen(QPen(Qt::red, 2, Qt::DashDotDotLine));
        p.drawRect(face.adjusted(1, 1, -1, -1));
        CrossOut(p, face);
        p.setPen(Qt::white);
        // One text at most is shown, and the first flag that is set wins; with none set the chip
        // has just the red cross and frame.
        if (chip.InBandReserved) {
            p.setFont(Tahoma(preview ? 9 : 12, true));
            p.drawText(face, Qt::AlignCenter, QStringLiteral("IB"));
        } else if (chip.J41Reserved) {
            p.setFont(Tahoma(preview ? 6 : 8, true));
            p.drawText(face, Qt::AlignCenter, QStringLiteral("J.41\nAux"));
        } else if (chip.VoiceSignallingReserved) {
            p.setFont(Tahoma(preview ? 6 : 8, true));
            p.drawText(face, Qt::AlignCenter, QStringLiteral("CAS"));
        }
    }
}

// Draws the background, the empty cells with their numbers, the chips and then a mark or label for
// each block. The model is only read here.
void TTSA_Transport_E1T1::paintEvent(QPaintEvent*)
{
    const TTSA_Transport_Model& m = *m_shown;
    QPainter p(this);
    p.fillRect(rect(), QColor(96, 96, 96));
    const qreal scale = Scale();
    // Scaling starts after the background fill, so the grey covers the whole widget whatever the
    // scale.
    if (scale < 1.0)
        p.scale(scale, scale);
    if (m.DisableLine2) {
        p.setPen(Qt::white);
        p.drawText(300, 55, QStringLiteral("Line 2 has been disabled due to backup being enabled."));
        return;
    }
    const int pitch = m.SlotWidth();
    // The last cell number is included: a maximum of 24 draws cells 0 to 24, and anything above 31
    // stops at 31.
    const int last = std::min(m.MaxE1T1Slots(), 31);
    std::vector<TTSA_Row> rows{mTransmit, mReceive};
    if (m.CrossConnectionVisualisationMode) {
        // One row of cells; the pick dialogs' chips stand in the receive row below it.
        rows = {mTransmit};
        ShadowText(p, 4, m.ChipTop(mTransmit) + 16,
            m.DropAndInsertVisualisationMode ? QStringLiteral("D&I Line") : QStringLiteral("X Line1"));
    } else {
        if (!m.E1IPBridge) {
            ShadowText(p, 4, m.ChipTop(mTransmit) + 16, QStringLiteral("Transmit"));
            ShadowText(p, 4, m.ChipTop(mReceive) + 16, QStringLiteral("Receive"));
        }
        if (m.PreviewMode) {
            p.setPen(QColor(128, 0, 0));
            p.drawText(4, 12, QStringLiteral("Line %1").arg(m.PreviewModeLineNumber));
        }
    }
    for (int i = 0; i <= last; ++i) {
        for (TTSA_Row row : rows) {
            // The cell begins one pixel above the chip and is two pixels larger than it, so a
            // black and white border stays visible around the face.
            const QRect cell(TTSA_Transport_Model::BoundaryLeft + i * pitch, m.ChipTop(row) - 1, pitch, pitch);
            p.fillRect(cell, Qt::black);
            p.setPen(Qt::white);
            p.drawLine(cell.topLeft(), cell.topRight());
            p.drawLine(cell.topLeft(), cell.bottomLeft());
        }
        p.setPen(Qt::white);
        p.setFont(font());
        // With a single row the numbers stand right below its cells; otherwise the model tells
        // where they go.
        const int numbers = m.CrossConnectionVisualisationMode ? m.ChipTop(mTransmit) + pitch : m.NumbersTop() - 4;
        p.drawText(QRect(TTSA_Transport_Model::BoundaryLeft + i * pitch, numbers, pitch, 16), Qt::AlignCenter,
            QString::number(i));
    }
    for (TTSA_Row row : {mTransmit, mReceive}) {
        // The dragged chip is skipped here and painted after the rest of its row, so that its
        // neighbours do not cover it. Chips with a position outside 0 to 31 are not drawn.
        for (const TTSA_Chip* chip : m.Chips(row))
            if (chip != m_drag.Chip() && chip->Position >= 0 && chip->Position <= 31)
                PaintChip(p, *chip, row);
        if (m_drag.Active() && m.RowOf(m_drag.Chip()) == row)
            PaintChip(p, *m_drag.Chip(), row);
        if (m.CrossConnectionVisualisationMode)
            continue;
        for (int i = 0; i <= last; ++i) {
            const TTSA_Chip* chip = m.FindTimeSlot(i, row);
            // A block is marked from a chip with a negative LeftGroupID; the other chips in it are
            // passed over.
            if (!chip || chip->Reserved || chip->LeftGroupID >= 0 || !chip->Visible)
                continue;
            const std::vector<int> block = m.GetSlotGroup(i, row);
            if (block.empty())
                continue;
            // The width comes from the first and last slot, not from the count. For slots 3 to 6
            // at a pitch of 29 it is 4 * 29 = 116, starting 3 * 29 = 87 right of BoundaryLeft.
            const int width = (block.back() - block.front() + 1) * pitch;
            const int x = TTSA_Transport_Model::BoundaryLeft + block.front() * pitch;
            const int top = m.ChipTop(row);
            if (!m.PreviewMode) {
                // The bracket from the block towards its link-line strip.
                p.setPen(Qt::white);
                // For the transmit row the bar lies 3 pixels above the chips and its ends point up
                // to 7 above; for the receive row it lies below the cells and its ends point down.
                const int y = row == mTransmit ? top - 3 : top + pitch + 1;
                const int tip = row == mTransmit ? y - 4 : y + 4;
                p.drawLine(x + 2, tip, x + 2, y);
                p.drawLine(x + 2, y, x + width - 3, y);
                p.drawLine(x + width - 3, y, x + width - 3, tip);
            } else {
                const int y = row == mTransmit ? top - 18 : top + pitch + 1;
                p.setPen(Qt::white);
                // The text box reaches 40 pixels past the block on both sides, so a label can be
                // wider than a short block: one slot of 29 gives it 109 pixels.
                p.drawText(QRect(x - 40, y, width + 80, 16), Qt::AlignCenter,
                    QString::fromLatin1(BlockLabel(*chip, int(block.size()), row)));
                if (row == mTransmit && chip->GPI > 0) {
                    const QRect strip(x, top + pitch - 1, width - 4, 5);
                    // The hatch leaves gaps between its strokes, so the strip is first cleared
                    // with the background colour to hide what lies under it.
                    p.fillRect(strip, QColor(96, 96, 96));
                    p.fillRect(strip, QBrush(Qt::red, Qt::BDiagPattern));
                    p.setPen(Qt::red);
                    p.drawRect(strip);
                }
            }
            // Jumps to the block's last slot, and the loop's own step then goes on behind it, so a
            // block is marked once. The max keeps i from moving back, which could repeat the loop
            // without end.
            i = std::max(i, block.back());
        }
    }
}
