/*
 * Paints a line's time slots as two rows of cells, transmit above receive, from a copy of the
 * transport model. Each paint starts afresh: it sets the scale, draws the empty cells with their
 * numbers, then lays the visible chips over them. In preview mode each row also gets a label per
 * block of chips, and transmit blocks with a GPI get a hatched strip. Nothing is written back to
 * the model, so a change shows only after another SetModel.
 */
#include "ui/tsa/TSA_Transport_View.h"

#include <QPainter>

#include <algorithm>

using namespace tsa;

namespace {
constexpr int Left = 60;      // left margin of the cells
constexpr int Pitch = 25;     // preview cell pitch
// Two less than the pitch, which leaves a one-pixel border on each side of a chip.
constexpr int Chip = 23;      // preview chip size
constexpr int TxTop = 22;
constexpr int RxTop = 78;
constexpr int DesignWidth = 1006; // the strip as drawn at full size
constexpr int DesignHeight = 128;

QColor ToQColor(const TTSA_Color& c) { return QColor(c.R, c.G, c.B); }

void ShadowText(QPainter& p, int x, int y, const QString& text, const QColor& color = Qt::white)
{
    p.setPen(QColor(32, 32, 32));
    p.drawText(x + 1, y + 1, text);
    p.setPen(color);
    p.drawText(x, y, text);
}
} // namespace

TTSA_Transport_E1T1::TTSA_Transport_E1T1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TTSA_Transport_E1T1"));
    resize(DesignWidth, DesignHeight);
}

void TTSA_Transport_E1T1::SetModel(const TTSA_Transport_Model& model)
{
    // The widget keeps its own copy, so later changes to the caller's model do not reach it.
    m_model = model;
    update();
}

void TTSA_Transport_E1T1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(96, 96, 96));
    // A strip given less room than its full size is drawn scaled down, the
    // whole line in view.
    const qreal scale = std::min({1.0, qreal(width()) / DesignWidth, qreal(height()) / DesignHeight});
    if (scale < 1.0)
        p.scale(scale, scale);
    if (m_model.DisableLine2) {
        p.setPen(Qt::white);
        p.drawText(300, 55, QStringLiteral("Line 2 has been disabled due to backup being enabled."));
        // A disabled line shows only this message, without cells or chips.
        return;
    }
    if (!m_model.E1IPBridge) {
        ShadowText(p, 8, TxTop + 16, QStringLiteral("Transmit"));
        ShadowText(p, 8, RxTop + 16, QStringLiteral("Receive"));
    }
    if (m_model.PreviewMode) {
        p.setPen(QColor(128, 0, 0));
        p.drawText(8, 12, QStringLiteral("Line %1").arg(m_model.PreviewModeLineNumber));
    }
    const int last = m_model.MaxE1T1Slots();
    // The model's last slot is inclusive, so 31 gives 32 cells; the second test caps the row at
    // 32.
    for (int i = 0; i <= last && i < 32; ++i) {
        for (int top : {TxTop, RxTop}) {
            const QRect cell(Left + i * Pitch, top, Chip + 2, Chip + 2);
            p.fillRect(cell, Qt::black);
            p.setPen(Qt::white);
            p.drawLine(cell.topLeft(), cell.topRight());
            p.drawLine(cell.topLeft(), cell.bottomLeft());
        }
        p.setPen(Qt::white);
        // One set of numbers, under the transmit row, serves both rows.
        p.drawText(QRect(Left + i * Pitch, TxTop + Chip + 4, Chip, 24), Qt::AlignCenter, QString::number(i));
    }
    for (TTSA_Row row : {mTransmit, mReceive}) {
        const int top = row == mTransmit ? TxTop : RxTop;
        for (const TTSA_Chip* chip : m_model.Chips(row)) {
            if (!chip->Visible || chip->Position < 0 || chip->Position > 31)
                continue;
            // Position 3 starts at 60 + 3 * 25 + 1 = 136, one pixel inside its cell.
            const QRect face(Left + chip->Position * Pitch + 1, top + 1, Chip, Chip);
            p.fillRect(face, ToQColor(chip->SlotColor));
            QFont small = font();
            small.setPointSize(7);
            p.setFont(small);
            p.setPen(Qt::white);
            if (chip->OwnerKind == 60)
                p.drawText(face, Qt::AlignCenter, QStringLiteral("X.21"));
            else if (chip->OwnerKind == 61 || chip->OwnerKind == 62)
                p.drawText(face, Qt::AlignCenter, QStringLiteral("Aux"));
            // The marks from here on are separate tests, not alternatives, so a chip can carry
            // several and the later ones are drawn over the earlier.
            if (chip->CrossConnect) {
                p.drawLine(face.topLeft(), face.bottomRight());
                p.drawLine(face.topRight(), face.bottomLeft());
                p.drawText(face, Qt::AlignCenter, QString::number(chip->LineNumber));
            }
            // The range test also guards the four-entry colour table. The inset of 7 leaves a
            // 9-pixel square in the middle of the chip.
            if (chip->IdentifyChannels && chip->ChannelID >= 0 && chip->ChannelID <= 3) {
                static const QColor channel[4] = {Qt::white, Qt::red, Qt::green, Qt::blue};
                p.fillRect(face.adjusted(7, 7, -7, -7), channel[chip->ChannelID]);
            }
            if (chip->DropAndInsert)
                p.drawText(face, Qt::AlignCenter, QStringLiteral("D/I"));
            // Drawn last so that the reservation stays on top. When several reasons are set,
            // in-band comes before J.41, and J.41 before voice signalling.
            if (chip->Reserved) {
                p.setPen(QPen(Qt::red, 2, Qt::DashDotDotLine));
                p.drawRect(face.adjusted(1, 1, -1, -1));
                p.drawLine(face.topLeft(), face.bottomRight());
                p.drawLine(face.topRight(), face.bottomLeft());
                p.setPen(Qt::white);
                if (chip->InBandReserved)
                    p.drawText(face, Qt::AlignCenter, QStringLiteral("IB"));
                else if (chip->J41Reserved)
                    p.drawText(face, Qt::AlignCenter, QStringLiteral("J.41\nAux"));
                else if (chip->VoiceSignallingReserved)
                    p.drawText(face, Qt::AlignCenter, QStringLiteral("CAS"));
            }
            // Undoes the small chip font, so the block labels below use the widget's own.
            p.setFont(font());
        }
        // Block labels of a preview, and the GPI strip under switched blocks.
        if (!m_model.PreviewMode)
            continue;
        for (int i = 0; i <= last && i < 32; ++i) {
            const TTSA_Chip* chip = m_model.FindTimeSlot(i, row);
            // Only a chip with no left group starts a block; empty and reserved slots get no
            // label.
            if (!chip || chip->Reserved || chip->LeftGroupID >= 0)
                continue;
            const std::vector<int> block = m_model.GetSlotGroup(i, row);
            const int width = int(block.size()) * Pitch;
            const int x = Left + i * Pitch;
            // Transmit labels go above their row, with their box starting at y 4, and receive
            // labels below theirs, starting at y 103.
            const int y = row == mTransmit ? TxTop - 4 : RxTop + Chip + 16;
            p.setPen(Qt::white);
            // The 40 extra pixels on each side let a label be wider than a narrow block and still
            // be centred on it.
            p.drawText(QRect(x - 40, y - 14, width + 80, 16), Qt::AlignCenter,
                QString::fromLatin1(BlockLabel(*chip, int(block.size()), row)));
            if (row == mTransmit && chip->GPI > 0) {
                const QRect strip(x, TxTop + Chip + 2, width - 4, 5);
                p.fillRect(strip, QBrush(Qt::red, Qt::BDiagPattern));
                p.setPen(Qt::red);
                p.drawRect(strip);
            }
            // Jumps over the rest of the block: one of 3 slots starting at 4 leaves i at 6, and
            // the loop goes on with 7.
            i += int(block.size()) - 1;
        }
    }
}
