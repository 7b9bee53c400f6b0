#pragma once
// Small status controls of the unit windows: lamps, a tally LED, a level
// bar and a receive-buffer gauge. None fills its background: what lies
// under the control is the parent's own. Each repaints only when one of its
// properties actually changes.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

// The lamp and gauge pictures, drawn once by name: "green", "red", "gray",
// "orange", "redtick", "sip_gray", "sip_green", "sip_blue", "sip_red" (24 x
// 24) and "buffer_level_arrow" (7 x 7); transparent where nothing is drawn.
// An unknown name gives a null image.
const QImage& StatusPicture(const char* name);

enum TStatusIndication { siGreen, siRed, siGray, siOrange, siNone, siRedTick };

// A 24 x 24 status lamp.
class TStatusIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TStatusIndicator(QWidget* parent = nullptr);
    TStatusIndication Status() const { return m_status; }
    void SetStatus(TStatusIndication value);
    void SetStatusIf(bool condition, TStatusIndication whenTrue, TStatusIndication whenFalse)
    {
        SetStatus(condition ? whenTrue : whenFalse);
    }
    // The picture shown for a status (null for siNone).
    static const QImage& PictureOf(TStatusIndication status);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TStatusIndication m_status = siGreen;
};

enum TSipStatusIndication { ssiDisconnected, ssiRinging, ssiTrying, ssiConnected, ssiBusy, ssiError };

// A 24 x 24 SIP call lamp; it blinks every 500 ms while a call rings, tries
// or is busy.
class TSipStatusIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int BlinkIntervalMs = 500;
    explicit TSipStatusIndicator(QWidget* parent = nullptr);
    TSipStatusIndication SipStatus() const { return m_status; }
    void SetSipStatus(TSipStatusIndication value);
    int BlinkPhase() const { return m_phase; }
    bool Blinking() const { return m_blink.isActive(); }
    // One blink-timer tick: inverts the phase and repaints.
    void BlinkTick();
    // The picture of a status in a blink phase (null: nothing shown).
    static const QImage& PictureOf(TSipStatusIndication status, int phase);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TSipStatusIndication m_status = ssiDisconnected;
    int m_phase = 0;
    QTimer m_blink;
};

enum TTallyState { tsOff, tsOn, tsFlash, tsPulse };

// A round tally LED. It has no timer: its owner calls FlashTick once per
// tick of its own timer.
class TKWLed : public QWidget {
    Q_OBJECT
public:
    explicit TKWLed(QWidget* parent = nullptr);
    TTallyState TallyState() const { return m_state; }
    void SetTallyState(TTallyState value);
    QColor LedColor() const { return m_on; }
    void SetLedColor(const QColor& value);
    QColor LedOffColor() const { return m_off; }
    void SetLedOffColor(const QColor& value);
    int Diameter() const { return m_diameter; }
    void SetDiameter(int value);
    int FlashOnDur() const { return m_onDur; }
    void SetFlashOnDur(int value);
    int FlashOffDur() const { return m_offDur; }
    void SetFlashOffDur(int value);
    bool Lit() const;
    void FlashTick();

signals:
    // After every lit/dark change made by a tick.
    void OnFlashChange(TKWLed* sender);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TTallyState m_state = tsOff;
    QColor m_on = QColor(255, 0, 0);
    QColor m_off = QColor(128, 0, 0);
    int m_diameter = 16;
    int m_onDur = 5;
    int m_offDur = 5;
    int m_onCount = 0;
    int m_offCount = 0;
};

// A vertical segmented level meter: green segments from the bottom, the
// top RedLevels positions red.
class TLevelBar : public QWidget {
    Q_OBJECT
public:
    explicit TLevelBar(QWidget* parent = nullptr);
    int Level() const { return m_level; }
    void SetLevel(int value);          // refused above TotalLevels
    int TotalLevels() const { return m_total; }
    void SetTotalLevels(int value);
    int RedLevels() const { return m_red; }
    void SetRedLevels(int value);      // refused above TotalLevels
    int Margin() const { return m_margin; }
    void SetMargin(int value);
    // Paints the segments into Rect (its top-left is the bar's origin).
    static void Paint(QPainter& painter, const QRect& rect, int level, int totalLevels, int redLevels, int margin);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_level = 0;
    int m_total = 16;
    int m_red = 3;
    int m_margin = 1;
};

// A horizontal receive-buffer gauge: a red-green-red ramp, an arrow at the
// current level, a millisecond scale above and a percent scale below.
// BufferThreshold is the full-scale level; half of it is 100 % and Latency
// milliseconds.
class TBufferLevelIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TBufferLevelIndicator(QWidget* parent = nullptr);
    int BufferLevel() const { return m_level; }
    void SetBufferLevel(int value);
    int BufferThreshold() const { return m_threshold; }
    void SetBufferThreshold(int value);
    int Latency() const { return m_latency; }
    void SetLatency(int value);
    bool EmbeddedMode() const { return m_embedded; }
    void SetEmbeddedMode(bool value) { m_embedded = value; }
    QFont GaugeFont() const { return m_font; }

    // Paints a gauge of Rect's size at Rect's top-left, for instance inside
    // a list row from an item delegate. With Embedded the background under
    // the gauge is left as it is.
    static void Paint(QPainter& painter, const QRect& rect, const QFont& font, int level, int threshold, int latency);
    // The current-value text ("0ms" without a threshold).
    static QString CurrentText(int level, int threshold, int latency);
    // The arrow's offset from the bar's left end.
    static int MarkerOffset(int level, int threshold, int barWidth);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont m_font;
    int m_level = 0;
    int m_threshold = 0;
    int m_latency = 0;
    bool m_embedded = false;
};
