#pragma once
// TRenderImage: the live front panel of a Kova rack (900 x 247) in its
// configuration window, and TRenderImage_Button, the configure and revert
// buttons over an edited tile. The panel's state and drawing plan live in
// TKova_Front_Panel; this control paints the plan with the panel pictures,
// passes the mouse on and runs the 1-second flash clock.
#include "kova/Kova_Front_Panel.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class TKova;

// procedure(Slot_ID, Confirm) of the configure and revert buttons.
using TSlotStandardEvent = std::function<void(int slot, bool confirm)>;

class TRenderImage_Button : public QWidget {
    Q_OBJECT
public:
    TRenderImage_Button(bool reconfigure, int slot, QWidget* parent);
    bool Reconfigure_Button() const { return m_reconfigure; }
    int Slot_ID() const { return m_slot; }
    TSlotStandardEvent OnMouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool m_reconfigure;
    int m_slot;
    QImage m_picture;
    QImage m_largePicture;
};

class TRenderImage : public QWidget {
    Q_OBJECT
public:
    explicit TRenderImage(TKova* kova, QWidget* parent);
    ~TRenderImage() override;

    // The panel pictures, shared by every panel: loaded once when the
    // program starts, never by a panel (each missing or unreadable file is
    // named on the console and the others still load). Answers the number
    // of pictures that could not be read.
    static int LoadPanelBitmaps();
    static void FreePanelBitmaps();
    static bool PanelBitmapsLoaded();
    static const QImage& PanelPicture(int picture);

    TKova_Front_Panel& Panel() { return m_panel; }
    const TKova_Front_Panel& Panel() const { return m_panel; }

    // Published options of the panel.
    void SetOnTileSelection(std::function<bool(int)> handler) { m_panel.OnTileSelection = std::move(handler); }
    void SetAutoClearAlarms(bool value) { m_panel.AutoClearAlarms = value; }
    void SetIPStreamingStatusSupport(bool value) { m_panel.IPStreamingStatusSupport = value; }
    void SetPhaseLockEnabled(bool value);
    void SetButtonHandlers(TSlotStandardEvent configure, TSlotStandardEvent revert);

    // The records of a status reply (200 bytes); updates the latches and repaints.
    void StatusReceived(const uint8_t* wire);
    void SelectControlCardTile();
    int GetSelectedSlot() const { return m_panel.GetSelectedSlot(); }
    void ShowSlotButtons(int slot);
    void HideSlotButtons(int slot);
    TRenderImage_Button* SlotButton(int slot, bool configure) const;

    // One tick of the flash clock (the timer calls it every second).
    void FlashTimerTimer();
    // Draws the panel into its off-screen picture (as a repaint does).
    void RenderFrame();
    const QImage& Frame() const { return m_buffer; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    TKova_Front_Panel m_panel;
    QImage m_buffer;
    QTimer m_flashTimer;
    TSlotStandardEvent m_configure;
    TSlotStandardEvent m_revert;
    std::array<std::array<QPointer<TRenderImage_Button>, 2>, 10> m_buttons{};
};
