#pragma once
// A graphic push button with a glyph and a caption, momentary or latching.
// Momentary (tbmNormal): Activate(true) on the press, Activate(false) on the
// release, Click() when released inside. Latching (tbmToggle): each click
// completed inside flips Down and reports Activate(new Down) once; no
// Click(). With ColorsEnabled the face takes one colour up and another down.
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QShortcut;

enum TToggleButtonMode { tbmNormal, tbmToggle };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TToggleButton : public QWidget {
    Q_OBJECT
public:
    // The visual state; the glyph strip holds one image per state in this order.
    enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

    explicit TToggleButton(QWidget* parent = nullptr);

    bool Down() const { return m_down; }
    void SetDown(bool value);
    TToggleButtonMode Mode() const { return m_mode; }
    void SetMode(TToggleButtonMode value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    QColor ButtonColorUp() const { return m_colorUp; }
    void SetButtonColorUp(const QColor& value);
    QColor ButtonColorDown() const { return m_colorDown; }
    void SetButtonColorDown(const QColor& value);
    bool ColorsEnabled() const { return m_colorsEnabled; }
    void SetColorsEnabled(bool value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& value);
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap& value);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int value);         // 1 to 4; above 4 becomes 4
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return m_margin; }
    void SetMargin(int value);            // -1 centres; below -1 refused
    int Spacing() const { return m_spacing; }
    void SetSpacing(int value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);

    TButtonState State() const { return m_state; }
    // The glyph image shown in a state (null without a glyph).
    QPixmap GlyphFor(TButtonState state) const;
    // The face's bevel colours: each channel + 64 (255 above 190), - 64 (0 at 64 or below).
    static QColor Lighter(const QColor& c);
    static QColor Darker(const QColor& c);

signals:
    void Activate(bool down);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Inside(const QPointF& pos) const;
    void SetState(TButtonState state);
    void UpdateMouseOver(bool over);
    void UpdateAccelerator();
    void Accelerated();
    void DrawBevel(QPainter& p, const QRect& r, const QColor& face, bool sunken) const;
    void DrawContent(QPainter& p, const QRect& content, bool pressed) const;

    bool m_down = false;
    bool m_downAtPress = false;
    bool m_tracking = false;
    bool m_mouseInControl = false;
    TButtonState m_state = bsUp;
    TToggleButtonMode m_mode = tbmNormal;
    QString m_caption;
    QColor m_colorUp;
    QColor m_colorDown;
    QColor m_color;
    bool m_colorsEnabled = false;
    bool m_flat = false;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
    bool m_transparent = true;
    QShortcut* m_accelerator = nullptr;
};
