/*
 * Draws a button and turns presses, hovering and a caption mnemonic into its signals. m_down is
 * the logical value and m_state the look: a press sets both and starts m_tracking, and the release
 * settles m_down from m_downAtPress and the mode, then emits. Painting reads the fields afresh:
 * paintEvent draws the face and hands the inner area to DrawContent, which fetches its image from
 * GlyphFor. Disabling shows bsDisabled but leaves m_down alone, so enabling can rebuild the look
 * from it.
 */
#include "ui/widgets/Toggle_Button.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <algorithm>

TToggleButton::TToggleButton(QWidget* parent) : QWidget(parent)
{
    resize(23, 22);
    // Copied from the palette once: a later palette change does not reach these three colours,
    // while the caption and the flat border read the palette at each painting.
    m_color = palette().color(QPalette::Button);
    m_colorUp = m_color;
    m_colorDown = palette().color(QPalette::Light);
}

// ---- Properties ------------------------------------------------------------------------------

void TToggleButton::SetDown(bool value)
{
    if (value == m_down)
        return;
    m_down = value;
    if (value) {
        // A disabled button keeps bsDisabled and only stores the value; changeEvent turns it into
        // bsExclusive once the button is enabled.
        if (m_state == bsUp)
            SetState(bsExclusive);
        else if (m_state != bsDisabled)
            m_state = bsExclusive;
    } else {
        SetState(isEnabled() ? bsUp : bsDisabled);
        // Painted at once, not queued: mouseReleaseEvent calls this before it emits Click(), so
        // the button already looks up while a slow handler runs.
        repaint();
    }
}

void TToggleButton::SetMode(TToggleButtonMode value)
{
    if (value == m_mode)
        return;
    m_mode = value;
    // A momentary button has no latched state, so a toggle left down is released and its listeners
    // are told.
    if (value == tbmNormal && m_down) {
        SetDown(false);
        emit Activate(false);
    }
}

void TToggleButton::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    UpdateAccelerator();
    update();
}

#define TOGGLE_SETTER(name, member, type)                                                                              \
    void TToggleButton::name(type value)                                                                               \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        update();                                                                                                      \
    }
TOGGLE_SETTER(SetButtonColorUp, m_colorUp, const QColor&)
TOGGLE_SETTER(SetButtonColorDown, m_colorDown, const QColor&)
TOGGLE_SETTER(SetColorsEnabled, m_colorsEnabled, bool)
TOGGLE_SETTER(SetColor, m_color, const QColor&)
TOGGLE_SETTER(SetFlat, m_flat, bool)
TOGGLE_SETTER(SetLayout, m_layout, TButtonLayout)
TOGGLE_SETTER(SetSpacing, m_spacing, int)
TOGGLE_SETTER(SetTransparent, m_transparent, bool)
#undef TOGGLE_SETTER

void TToggleButton::SetGlyph(const QPixmap& value)
{
    m_glyph = value;
    update();
}

void TToggleButton::SetNumGlyphs(int value)
{
    // At least 1, as GlyphFor divides by it; at most 4, one image per state.
    value = std::clamp(value, 1, 4);
    if (value == m_numGlyphs)
        return;
    m_numGlyphs = value;
    update();
}

void TToggleButton::SetMargin(int value)
{
    if (value < -1 || value == m_margin)
        return;
    m_margin = value;
    update();
}

void TToggleButton::SetState(TButtonState state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

// ---- Mouse ---------------------------------------------------------------------------------------

bool TToggleButton::Inside(const QPointF& pos) const
{
    const int x = int(pos.x()), y = int(pos.y());
    return x >= 0 && x < width() && y >= 0 && y <= height();
}

void TToggleButton::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Saved before the press sets m_down: the release needs the earlier value to flip or restore
    // it.
    m_downAtPress = m_down;
    if (!m_down) {
        m_down = true;
        SetState(bsDown);
    }
    m_tracking = true;
    if (m_mode == tbmNormal)
        emit Activate(true);
}

void TToggleButton::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_tracking) {
        TButtonState state = bsUp;
        if (m_down)
            state = bsExclusive;
        else if (Inside(event->position()))
            state = bsDown;
        SetState(state);
    } else if (m_flat) {
        UpdateMouseOver(rect().contains(event->position().toPoint()));
    }
}

void TToggleButton::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    const bool inside = Inside(event->position());
    if (m_mode == tbmNormal) {
        // Down is false before either signal goes out, so a handler reading Down() sees the
        // released button. Activate(false) also follows a release outside, to pair with the press.
        SetDown(false);
        if (inside)
            emit Click();
        emit Activate(false);
    } else if (inside) {
        // Up before the press: m_down is already true, so SetDown(true) returns at once and
        // SetState makes the look bsExclusive. Down before it: SetDown(false) does the work and
        // SetState finds bsUp in place.
        SetDown(!m_downAtPress);
        SetState(m_down ? bsExclusive : bsUp);
        emit Activate(m_down);
    } else {
        // A release outside cancels the press: Down goes back to its earlier value and no Activate
        // is sent.
        m_down = m_downAtPress;
        SetState(m_down ? bsDown : bsUp);
    }
    if (m_flat)
        UpdateMouseOver(rect().contains(event->position().toPoint()));
}

void TToggleButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double click comes before its press is handled, as the second press.
    if (event->button() == Qt::LeftButton && m_down)
        emit DblClick();
    // Qt sends the double click in place of the second press; passing it on starts the tracking
    // that the second release needs to count as a click.
    mousePressEvent(event);
}

void TToggleButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    UpdateMouseOver(true);
}

void TToggleButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    UpdateMouseOver(false);
}

void TToggleButton::UpdateMouseOver(bool over)
{
    if (over == m_mouseInControl)
        return;
    m_mouseInControl = over;
    // Hovering changes the painting of a flat, enabled button only; the flag is stored in the
    // other cases too, for a later SetFlat(true).
    if (m_flat && isEnabled())
        update();
}

void TToggleButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            m_tracking = false;
            m_state = bsDisabled;
        } else {
            m_state = m_down ? bsExclusive : bsUp;
        }
        repaint();
    } else if (event->type() == QEvent::FontChange) {
        update();
    }
}

// ---- Accelerator ------------------------------------------------------------------------------------

void TToggleButton::UpdateAccelerator()
{
    // An ampersand marks the key: "&Run" gives Alt+R. A caption without one gives an empty
    // sequence, and the earlier caption's shortcut goes.
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (key.isEmpty()) {
        delete m_accelerator;
        m_accelerator = nullptr;
        return;
    }
    // Made and connected once, then only given new keys, so one key press calls Accelerated once
    // however often the caption changes.
    if (!m_accelerator) {
        m_accelerator = new QShortcut(this);
        m_accelerator->setContext(Qt::WindowShortcut);
        connect(m_accelerator, &QShortcut::activated, this, &TToggleButton::Accelerated);
    }
    m_accelerator->setKey(key);
}

void TToggleButton::Accelerated()
{
    if (isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible())
        emit Click();
}

// ---- Painting ------------------------------------------------------------------------------------------

QColor TToggleButton::Lighter(const QColor& c)
{
    auto up = [](int v) { return v > 190 ? 255 : v + 64; };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

QColor TToggleButton::Darker(const QColor& c)
{
    auto down = [](int v) { return v <= 64 ? 0 : v - 64; };
    return QColor(down(c.red()), down(c.green()), down(c.blue()));
}

// The glyph's transparent colour is its bottom-left pixel.
static QPixmap WithTransparentCorner(const QPixmap& image)
{
    if (image.isNull())
        return image;
    const QImage source = image.toImage().convertToFormat(QImage::Format_ARGB32);
    // Pixels are compared with their alpha, so only exact matches are cleared. GlyphFor cuts out
    // one image first, so each image of a strip has its own key.
    const QRgb key = source.pixel(0, source.height() - 1);
    QImage out = source;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == key)
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(out);
}

QPixmap TToggleButton::GlyphFor(TButtonState state) const
{
    if (m_glyph.isNull())
        return {};
    // Whole division: a 70-pixel strip of 4 gives 17 each, and the last 2 columns are not used.
    const int w = m_glyph.width() / m_numGlyphs;
    // A state past the end of the strip takes the first image: with 2 glyphs, bsDisabled (1) has
    // its own and bsDown (2) shows image 0. Only a single-image strip needs the generated disabled
    // image.
    const int index = int(state) < m_numGlyphs ? int(state) : 0;
    const QPixmap image = WithTransparentCorner(m_glyph.copy(index * w, 0, w, m_glyph.height()));
    if (state != bsDisabled || index == int(bsDisabled))
        return image;
    // Generated disabled image: the image's dark shape embossed, highlight
    // one pixel right and down under the shadow colour.
    const QImage source = image.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shape(source.size(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            // Light parts drop out with the transparent ones: grey 191 stays in the shape, 192
            // does not.
            if (qAlpha(p) > 0 && qGray(p) < 192)
                shape.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    QImage out(source.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    auto tinted = [&](const QColor& colour) {
        QImage t = shape;
        QPainter tp(&t);
        // SourceIn keeps the alpha already there, so the fill colours the shape and leaves the
        // rest transparent.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(t.rect(), colour);
        return t;
    };
    // The highlight goes first, so the shadow covers all but its right and lower rims.
    p.drawImage(1, 1, tinted(palette().color(QPalette::Light)));
    p.drawImage(0, 0, tinted(palette().color(QPalette::Dark)));
    p.end();
    return QPixmap::fromImage(out);
}

void TToggleButton::DrawBevel(QPainter& p, const QRect& r, const QColor& face, bool sunken) const
{
    const QColor frame = Qt::black;
    // Two one-pixel rings lit from the top left; sunken swaps the sides. Raised, with a face of
    // grey 100: 164 outside and 100 inside at the top left, black outside and 36 inside at the
    // bottom right.
    const QColor outerTL = sunken ? frame : Lighter(face);
    const QColor outerBR = sunken ? Lighter(face) : frame;
    const QColor innerTL = sunken ? Darker(face) : face;
    const QColor innerBR = sunken ? face : Darker(face);
    auto ring = [&](const QRect& q, const QColor& tl, const QColor& br) {
        p.setPen(tl);
        p.drawLine(q.left(), q.top(), q.right(), q.top());
        p.drawLine(q.left(), q.top(), q.left(), q.bottom());
        p.setPen(br);
        p.drawLine(q.left(), q.bottom(), q.right(), q.bottom());
        p.drawLine(q.right(), q.top(), q.right(), q.bottom());
    };
    ring(r, outerTL, outerBR);
    ring(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

void TToggleButton::DrawContent(QPainter& p, const QRect& content, bool pressed) const
{
    QRect area = content;
    if (pressed)
        area.translate(1, 1);
    const QPixmap glyph = GlyphFor(m_state);
    const QSize glyphSize = glyph.isNull() ? QSize(0, 0) : glyph.size();
    const QFontMetrics fm(font());
    const QSize textSize = m_caption.isEmpty()
        ? QSize(0, 0)
        : fm.size(Qt::TextShowMnemonic, m_caption);
    const bool horizontal = m_layout == blGlyphLeft || m_layout == blGlyphRight;
    const int client = horizontal ? area.width() : area.height();
    const int g = horizontal ? glyphSize.width() : glyphSize.height();
    const int t = horizontal ? textSize.width() : textSize.height();
    // With only a glyph or only a caption there is no gap, even when m_spacing is -1.
    int spacing = (t == 0 || g == 0) ? 0 : m_spacing;
    int margin = m_margin;
    // Take client 100, g 16, t 40. Margin -1 with spacing 4 centres the pair: (100 - 60 + 1) / 2 =
    // 20. Both -1 share the free 44 in three: 14 before, 14 between, the remaining 16 after.
    // Margin 10 with spacing -1 centres the text in what the glyph leaves: (100 - 26 - 40) / 2 =
    // 17.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (client - (g + t)) / 3;
            spacing = margin;
        } else {
            margin = (client - (g + spacing + t) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (client - (margin + g) - t) / 2;
    }
    QPoint glyphPos, textPos;
    if (horizontal) {
        glyphPos.setY((area.height() - glyphSize.height() + 1) / 2);
        textPos.setY((area.height() - textSize.height() + 1) / 2);
        if (m_layout == blGlyphLeft) {
            glyphPos.setX(margin);
            textPos.setX(margin + g + spacing);
        } else {
            // Counted from the far edge: client 100, margin 10, g 16, spacing 4 and t 40 put the
            // glyph at 74 and the text at 30.
            glyphPos.setX(client - margin - g);
            textPos.setX(glyphPos.x() - spacing - t);
        }
    } else {
        glyphPos.setX((area.width() - glyphSize.width() + 1) / 2);
        textPos.setX((area.width() - textSize.width() + 1) / 2);
        if (m_layout == blGlyphTop) {
            glyphPos.setY(margin);
            textPos.setY(margin + g + spacing);
        } else {
            glyphPos.setY(client - margin - g);
            textPos.setY(glyphPos.y() - spacing - t);
        }
    }
    if (!glyph.isNull())
        p.drawPixmap(area.topLeft() + glyphPos, glyph);
    if (m_caption.isEmpty())
        return;
    const QRect textRect(area.topLeft() + textPos, textSize);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (m_state == bsDisabled) {
        // Embossed like the generated glyph: a light copy one pixel right and down, then the dark
        // text over it.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), flags, m_caption);
        p.setPen(palette().color(QPalette::Dark));
    } else {
        p.setPen(palette().color(QPalette::ButtonText));
    }
    p.drawText(textRect, flags, m_caption);
}

void TToggleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool pressed = m_state == bsDown || m_state == bsExclusive;
    const bool over = m_mouseInControl && isEnabled();
    QRect face = rect();
    QRect content;
    if (m_flat) {
        if (pressed || over) {
            if (!m_transparent)
                p.fillRect(face, m_color);
            const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
            p.setPen(pressed ? dark : light);
            p.drawLine(face.topLeft(), face.topRight());
            p.drawLine(face.topLeft(), face.bottomLeft());
            p.setPen(pressed ? light : dark);
            p.drawLine(face.bottomLeft(), face.bottomRight());
            p.drawLine(face.topRight(), face.bottomRight());
        } else if (!m_transparent) {
            p.fillRect(face, m_color);
        }
        // The inset is the same with and without the border, so hovering does not move the
        // content.
        content = face.adjusted(1, 1, -1, -1);
    } else {
        const QColor f = m_colorsEnabled ? (pressed ? m_colorDown : m_colorUp) : m_color;
        p.fillRect(face, f);
        DrawBevel(p, face, f, pressed);
        // Two pixels of bevel and one of plain face stay clear of the content.
        content = face.adjusted(3, 3, -3, -3);
    }
    // Without its own colours, a pressed face gets a half-tone of Light over Button. It fills the
    // content area only, so the border drawn before survives, and it must come before DrawContent.
    if (pressed && !m_colorsEnabled && !(m_flat && over)) {
        p.fillRect(content, palette().color(QPalette::Button));
        p.fillRect(content, QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
    }
    DrawContent(p, content, pressed);
}
