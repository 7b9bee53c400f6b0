/*
 * Draws lamps, a tally LED, a level meter and a buffer gauge from a few stored numbers. A setter
 * stores a changed value and, where the look depends on it, asks for a repaint; the paint event
 * later draws from the stored state alone. The two lamps share pictures that StatusPicture builds
 * once and hands out by reference. The SIP lamp blinks by its own timer, while the LED counts
 * ticks that its owner must deliver through FlashTick. The meter and the gauge paint through
 * static functions that take their values as arguments, so another painter can draw them without a
 * widget.
 */
#include "ui/widgets/Status_Indicators.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstring>

// ---- Pictures -------------------------------------------------------------------------------

namespace {

constexpr int LampSize = 24;

QImage Blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is drawn on
    // it.
    image.fill(Qt::transparent);
    return image;
}

QImage Tick(const QColor& colour)
{
    QImage image = Blank(LampSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The 4-pixel pen reaches 2 pixels beyond these points, so the stroke covers about 2 to 22
    // across and 3 to 21 down and is not cut off at the picture's edge.
    p.drawPolyline(QPolygonF({ QPointF(4, 12), QPointF(10, 19), QPointF(20, 5) }));
    return image;
}

QImage Cross(const QColor& colour)
{
    QImage image = Blank(LampSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(19, 19));
    p.drawLine(QPointF(19, 5), QPointF(5, 19));
    return image;
}

// The round SIP icon: a disc of the colour with a white handset stroke.
QImage SipIcon(const QColor& colour)
{
    QImage image = Blank(LampSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200 degrees over 140 the stroke ends at 340, an arc centred on the bottom (270) of the disc.
    p.drawArc(QRectF(6, 6, 12, 12), 200 * 16, 140 * 16);
    return image;
}

QImage Arrow()
{
    QImage image = Blank(7);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The repeated last point closes the shape to a triangle with its tip down at x = 3, the
    // middle column. The gauge relies on that column when it places the arrow.
    p.drawPolygon(QPolygon({ QPoint(0, 0), QPoint(7, 0), QPoint(3, 7), QPoint(3, 7) }));
    return image;
}

} // namespace

const QImage& StatusPicture(const char* name)
{
    // Filled on the first call and constant from then on. The references handed out point into
    // this table, so it must not be changed later: an insertion could move the images.
    static const QHash<QByteArray, QImage> pictures = [] {
        QHash<QByteArray, QImage> h;
        h.insert("green", Tick(QColor(0, 160, 0)));
        h.insert("red", Cross(QColor(220, 0, 0)));
        h.insert("gray", Cross(QColor(128, 128, 128)));
        h.insert("orange", Cross(QColor(255, 140, 0)));
        h.insert("redtick", Tick(QColor(220, 0, 0)));
        h.insert("sip_gray", SipIcon(QColor(150, 150, 150)));
        h.insert("sip_green", SipIcon(QColor(0, 170, 0)));
        h.insert("sip_blue", SipIcon(QColor(0, 80, 220)));
        h.insert("sip_red", SipIcon(QColor(220, 0, 0)));
        h.insert("buffer_level_arrow", Arrow());
        return h;
    }();
    static const QImage none;
    const auto it = pictures.constFind(QByteArray(name));
    return it == pictures.constEnd() ? none : *it;
}

// ---- TStatusIndicator -----------------------------------------------------------------------------

TStatusIndicator::TStatusIndicator(QWidget* parent) : QWidget(parent) { setFixedSize(LampSize, LampSize); }

void TStatusIndicator::SetStatus(TStatusIndication value)
{
    if (value == m_status)
        return;
    m_status = value;
    update();
}

// siNone shares the return after the switch with any value outside the enum.
const QImage& TStatusIndicator::PictureOf(TStatusIndication status)
{
    switch (status) {
    case siGreen: return StatusPicture("green");
    case siRed: return StatusPicture("red");
    case siGray: return StatusPicture("gray");
    case siOrange: return StatusPicture("orange");
    case siRedTick: return StatusPicture("redtick");
    case siNone: break;
    }
    return StatusPicture("");
}

void TStatusIndicator::paintEvent(QPaintEvent*)
{
    const QImage& picture = PictureOf(m_status);
    if (!picture.isNull())
        QPainter(this).drawImage(0, 0, picture);
}

// ---- TSipStatusIndicator -----------------------------------------------------------------------------

TSipStatusIndicator::TSipStatusIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(LampSize, LampSize);
    m_blink.setInterval(BlinkIntervalMs);
    connect(&m_blink, &QTimer::timeout, this, &TSipStatusIndicator::BlinkTick);
}

// The blink starts afresh with each new status: the timer is stopped and the phase set to 0 first,
// so going from ringing to trying shows a full 500 ms of the grey phase. Setting the same status
// again returns early and leaves a running blink undisturbed.
void TSipStatusIndicator::SetSipStatus(TSipStatusIndication value)
{
    if (value == m_status)
        return;
    m_blink.stop();
    m_phase = 0;
    m_status = value;
    if (value == ssiRinging || value == ssiTrying || value == ssiBusy)
        m_blink.start();
    update();
}

void TSipStatusIndicator::BlinkTick()
{
    m_phase ^= 1;
    update();
}

// Phase 0 is the grey picture for the three blinking statuses, phase 1 their other look. The
// steady statuses ignore the phase, and the grey set at the start also serves the disconnected
// one.
const QImage& TSipStatusIndicator::PictureOf(TSipStatusIndication status, int phase)
{
    const char* name = "sip_gray";
    switch (status) {
    case ssiDisconnected: break;
    case ssiRinging: name = phase ? "sip_green" : "sip_gray"; break;
    case ssiTrying: name = phase ? "sip_blue" : "sip_gray"; break;
    case ssiConnected: name = "sip_green"; break;
    case ssiBusy: name = phase ? "" : "sip_gray"; break;
    case ssiError: name = "sip_red"; break;
    }
    return StatusPicture(name);
}

void TSipStatusIndicator::paintEvent(QPaintEvent*)
{
    const QImage& picture = PictureOf(m_status, m_phase);
    if (!picture.isNull())
        QPainter(this).drawImage(0, 0, picture);
}

// ---- TKWLed ---------------------------------------------------------------------------------------

TKWLed::TKWLed(QWidget* parent) : QWidget(parent) { resize(m_diameter, m_diameter); }

bool TKWLed::Lit() const
{
    // A flashing or pulsing LED is lit exactly while its on-counter runs. For the other states the
    // counters may hold leftovers, which do not matter here.
    return m_state == tsOn || ((m_state == tsFlash || m_state == tsPulse) && m_onCount > 0);
}

void TKWLed::SetTallyState(TTallyState value)
{
    if (value == tsPulse && m_state == tsPulse) {
        m_onCount = m_onDur; // a repeated pulse lasts from the new request
        return;
    }
    if (value == m_state)
        return;
    m_state = value;
    // Both states begin with the lit part at its full length. Clearing the off-counter drops what
    // an earlier flash may have left, so only one counter runs at a time.
    if (value == tsFlash || value == tsPulse) {
        m_onCount = m_onDur;
        m_offCount = 0;
    }
    update();
}

// Counts down the running part of a flash or pulse. With the default 5 and 5, the fifth tick turns
// a flash dark and loads the off-counter, and the tenth lights it again. A pulse goes to tsOff on
// its fifth tick instead, so the next tsPulse request starts a new one. The signal comes last,
// when Lit() already gives the new answer.
void TKWLed::FlashTick()
{
    if (m_state != tsFlash && m_state != tsPulse)
        return;
    bool changed = false;
    if (m_onCount > 0) {
        if (--m_onCount == 0) {
            if (m_state == tsFlash)
                m_offCount = m_offDur;
            else
                m_state = tsOff;
            changed = true;
        }
    } else if (m_offCount > 0) {
        if (--m_offCount == 0) {
            m_onCount = m_onDur;
            changed = true;
        }
    }
    if (changed) {
        update();
        emit OnFlashChange(this);
    }
}

// A lit part that is running starts over with the new length: with 2 ticks left, setting 8 gives 8
// more. Otherwise the value counts from the next lit part.
void TKWLed::SetFlashOnDur(int value)
{
    if (value == m_onDur)
        return;
    m_onDur = value;
    if (m_onCount > 0)
        m_onCount = value;
}

void TKWLed::SetFlashOffDur(int value)
{
    if (value == m_offDur)
        return;
    m_offDur = value;
    // As with the on-time, a dark part in progress is restarted at the new length, not shortened
    // or extended by the difference.
    if (m_offCount > 0)
        m_offCount = value;
}

void TKWLed::SetLedColor(const QColor& value)
{
    if (value == m_on)
        return;
    m_on = value;
    update();
}

void TKWLed::SetLedOffColor(const QColor& value)
{
    if (value == m_off)
        return;
    m_off = value;
    update();
}

void TKWLed::SetDiameter(int value)
{
    if (value == m_diameter)
        return;
    m_diameter = value;
    resize(value, value);
    // A layout may hold the widget at its old size, and the white glint is placed by the diameter,
    // so a repaint is asked for even if the resize changes nothing.
    update();
}

void TKWLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    // Ellipses span the rectangle (left, top) to (right - 1, bottom - 1).
    p.setPen(Qt::black);
    p.setBrush(QColor(128, 128, 128));
    p.drawEllipse(QRect(0, 0, w - 1, h - 1));
    const QColor c = Lit() ? m_on : m_off;
    p.setPen(c);
    p.setBrush(c);
    p.drawEllipse(QRect(2, 2, w - 5, h - 5));
    // The glint sits up and left of the centre by a quarter of the diameter. For a 16-pixel LED d
    // is 4 and x and y are both 4, which gives a short line from (4, 5) to (5, 3).
    const int d = m_diameter / 4;
    const int x = (w - 2) / 2 + 1 - d;
    const int y = (h - 2) / 2 + 1 - d;
    p.setPen(Qt::white);
    p.drawLine(x, y + 1, x + 1, y - 1);
}

// ---- TLevelBar ---------------------------------------------------------------------------------------

TLevelBar::TLevelBar(QWidget* parent) : QWidget(parent) { resize(10, 100); }

void TLevelBar::SetLevel(int value)
{
    if (value > m_total || value == m_level)
        return;
    m_level = value;
    update();
}

void TLevelBar::SetRedLevels(int value)
{
    if (value > m_total || value == m_red)
        return;
    m_red = value;
    update();
}

// When total and level both grow, the total has to be set first: SetLevel and SetRedLevels compare
// with the total in force, so level 20 is dropped while the total is still 16.
void TLevelBar::SetTotalLevels(int value)
{
    if (value == m_total)
        return;
    m_total = value;
    update();
}

void TLevelBar::SetMargin(int value)
{
    if (value == m_margin)
        return;
    m_margin = value;
    update();
}

void TLevelBar::Paint(QPainter& painter, const QRect& rect, int level, int totalLevels, int redLevels, int margin)
{
    if (totalLevels <= 0)
        return; // no segment height to divide into
    // The gaps are taken off before dividing, and the remainder stays empty at the top. A height
    // of 100 with 16 levels and margin 1 gives (100 - 15) / 16 = 5 pixels a segment; all 16 take
    // 95 pixels and leave 5 free.
    const int h = (rect.height() - (totalLevels - 1) * margin) / totalLevels;
    int b = rect.height();
    for (int k = 1; k <= level; ++k) {
        // With 16 levels and 3 red ones, segments 14 to 16 are red. The colour goes by position,
        // so a low level shows green only.
        const QColor colour = k > totalLevels - redLevels ? QColor(255, 0, 0) : QColor(0, 128, 0);
        painter.fillRect(QRect(rect.left(), rect.top() + b - h, rect.width(), h), colour);
        b -= h + margin;
    }
}

void TLevelBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(p, rect(), m_level, m_total, m_red, m_margin);
}

// ---- TBufferLevelIndicator ------------------------------------------------------------------------------

TBufferLevelIndicator::TBufferLevelIndicator(QWidget* parent) : QWidget(parent)
{
    // The gauge draws with this copy, so a later setFont on the widget does not change its texts.
    m_font = font();
    m_font.setPointSize(7);
    resize(160, 38);
}

void TBufferLevelIndicator::SetBufferLevel(int value)
{
    if (value == m_level)
        return;
    m_level = value;
    update();
}

void TBufferLevelIndicator::SetBufferThreshold(int value)
{
    if (value == m_threshold)
        return;
    m_threshold = value;
    update();
}

void TBufferLevelIndicator::SetLatency(int value)
{
    if (value == m_latency)
        return;
    m_latency = value;
    update();
}

QString TBufferLevelIndicator::CurrentText(int level, int threshold, int latency)
{
    if (threshold <= 0)
        return QStringLiteral("0ms");
    // Half the threshold stands for the latency. Threshold 200, latency 50 and level 120 give 50 /
    // 100 * 120 = 60, shown as "60ms". The doubles keep the fraction until the final rounding.
    const double ms = double(latency) / (double(threshold) / 2.0) * double(level);
    return QString::number(qRound64(ms)) + QStringLiteral("ms");
}

int TBufferLevelIndicator::MarkerOffset(int level, int threshold, int barWidth)
{
    if (threshold == 0)
        return 0;
    // Level 120 of threshold 200 on a 154-pixel bar gives 92.4, rounded to 92. The result is not
    // limited to the bar: a level above the threshold lands beyond its right end.
    return int(qRound64(double(level) / double(threshold) * double(barWidth)));
}

void TBufferLevelIndicator::Paint(QPainter& painter, const QRect& rect, const QFont& font, int level, int threshold,
    int latency)
{
    // Saved here and restored at the end, so a caller that draws more with the same painter gets
    // back its origin, font, pen and brush.
    painter.save();
    painter.translate(rect.topLeft());
    painter.setFont(font);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    const QFontMetrics fm(font);
    const int W = rect.width(), H = rect.height();
    const QString current = CurrentText(level, threshold, latency);
    // Full scale is twice the latency, as half the scale is 100 %. The 64-bit product cannot
    // overflow for a large latency.
    const QString maximum = QString::number(qint64(latency) * 2) + QStringLiteral("ms");
    // The 7 pixels between the upper text and the bar are the height of the arrow picture.
    const int barTop = fm.height() + 7;
    const int barBottom = H - fm.height() + 1;
    const int w = W - 6;
    const int p = MarkerOffset(level, threshold, w);
    const int cw = fm.horizontalAdvance(current);
    QRect currentRect(p - cw / 2, 0, cw, fm.height());
    auto text = [&](int x, int y, const QString& s) {
        painter.drawText(QRect(x, y, fm.horizontalAdvance(s) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, s);
    };
    const QRect zeroRect(0, 0, fm.horizontalAdvance(QStringLiteral("0ms")), fm.height());
    // The end labels give way to the current value: one that its text would overlap is not drawn.
    if (!zeroRect.intersects(currentRect))
        text(0, 0, QStringLiteral("0ms"));
    const QRect maxRect(W - fm.horizontalAdvance(maximum), 0, fm.horizontalAdvance(maximum), fm.height());
    if (!maxRect.intersects(currentRect))
        text(maxRect.left(), 0, maximum);
    const int scaleY = H - fm.height() + 1;
    text(0, scaleY, QStringLiteral("0%"));
    text((W - fm.horizontalAdvance(QStringLiteral("100%"))) / 2, scaleY, QStringLiteral("100%"));
    text(W - fm.horizontalAdvance(QStringLiteral("200%")) + 1, scaleY, QStringLiteral("200%"));
    if (currentRect.left() < 0)
        currentRect.moveLeft(0);
    // QRect::right() is the last column inside the rectangle, hence the + 1 before comparing with
    // the width.
    if (currentRect.right() + 1 > W)
        currentRect.moveLeft(W - currentRect.width());
    text(currentRect.left(), 0, current);

    const int half = w / 2;
    // Keeps the ramp from dividing by zero in a very narrow gauge, and skips the bar when the two
    // text rows leave no height for it.
    if (half > 0 && barBottom > barTop) {
        // Each pass paints two mirrored columns, from red at the ends to green in the middle. At a
        // width of 160, half is 77: i = 0 paints columns 3 and 156 pure red, i = 77 paints 80 and
        // 79 pure green.
        for (int i = 0; i <= half; ++i) {
            const QColor c(int(std::lround(255.0 - 255.0 * i / half)), int(std::lround(255.0 * i / half)), 0);
            painter.fillRect(QRect(3 + i, barTop, 1, barBottom - barTop), c);
            painter.fillRect(QRect(W - 4 - i, barTop, 1, barBottom - barTop), c);
        }
    }
    const QImage& arrow = StatusPicture("buffer_level_arrow");
    // Half of 7 is 3 in whole numbers, so the arrow's tip column falls on 3 + p, the bar's start
    // plus the offset.
    painter.drawImage(3 + p - arrow.width() / 2, barTop - arrow.height(), arrow);
    painter.restore();
}

void TBufferLevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(p, rect(), m_font, m_level, m_threshold, m_latency);
}

void TBufferLevelIndicator::mousePressEvent(QMouseEvent* event)
{
    // The gauge takes its clicks; they do not fall through to what lies under it.
    event->accept();
    if (!m_embedded)
        return;
    // Inside a list row: the row under the cursor becomes the selected one.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // indexAt expects viewport coordinates, while the event's own position is relative to
            // the gauge, so it goes by way of the screen. Where there is no row, the index is
            // invalid and the current row stays.
            const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(event->globalPosition().toPoint()));
            if (index.isValid())
                view->setCurrentIndex(index);
            return;
        }
    }
}
