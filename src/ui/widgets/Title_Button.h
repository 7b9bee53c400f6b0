#pragma once
// "Print current screen" and its sisters: a small button at the top right of
// a window's client area (the window manager owns the title bar). A click is
// a press and a release on the button; a release elsewhere does nothing, and
// moving off and back on before releasing still clicks once. After every
// release the button is up again. Buttons of one window with the same group
// number form a group: a click puts the others of its group up.
#include <QToolButton>
#include <functional>

class TTitleButton : public QToolButton {
    Q_OBJECT
public:
    // Sits on Form, which it follows when Form is resized.
    explicit TTitleButton(QWidget* form);

    // Width in pixels; 0 means the standard caption-button width.
    int ButtonWidth() const { return m_width; }
    void SetButtonWidth(int width);
    // Distance from the button's left edge to the client area's right edge;
    // 0 means the width + 1. Values below 0 are ignored; the button never
    // reaches past the right edge.
    int Position() const { return m_position; }
    void SetPosition(int position);
    // Tip shown while the pointer rests on the button; a blank one shows none.
    QString TipText() const { return m_tipText; }
    void SetTipText(const QString& text) { m_tipText = text; }

    // Group rules: Down is kept only by a grouped button that allows all up
    // (any value) or not (always true); an ungrouped one never stays down.
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int group);

    // The button's place in the form for its present width.
    QRect ButtonRect() const;
    static int StandardWidth();
    static const char* const PrintTipText; // "Print current screen"

signals:
    void MouseDown(QWidget* form);
    void MouseMove(QWidget* form, int x, int y);
    // A click (press and release on the button): fires once per click.
    void MouseUp(QWidget* form);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Place();
    void GroupNotice(int reason);
    void GroupNoticed(TTitleButton* sender, int reason);

    QWidget* m_form;
    int m_width = 0;
    int m_position = 0;
    QString m_tipText;
    bool m_down = false;
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
    bool m_hintSuppressed = false;
};

// Puts the standard print button on Form: a printer, tip "Print current
// screen", position PrintButtonPosition, group 1 with all up allowed; a click
// prints Form through Print.
constexpr int PrintButtonPosition = 20;
TTitleButton* AddPrintButton(QWidget* form, std::function<bool(QWidget*)> print);
