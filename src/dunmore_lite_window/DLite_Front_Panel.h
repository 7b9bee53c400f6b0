#pragma once
// The Dunmore Lite unit window's front panel: TRenderImage (900 x 94, at 63,
// 450 of the window) with four card tiles (system control 9, audio 1, IP
// transport 8, aux data 6), four audio level meters, two LEDs and the
// firmware text; TRenderImage_Button, the apply (tick) and revert (cross)
// buttons above its right end while settings are edited. The classes live
// in namespace DunmoreLite: the Kova rack's panel has classes of the same
// names.
//
// The panel draws into an off-screen picture (RenderFrame, Frame) that a
// repaint copies to the screen and tests probe. Its pictures come from the
// graphics folder, looked up by file name without regard to letter case; a
// picture that cannot be read is named on the console and the panel is
// painted without it.
#include "dunmore_lite/DLite.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

namespace DunmoreLite {

// procedure(Slot_ID, Confirm) of the apply and revert buttons.
using TSlotStandardEvent = std::function<void(int slot, bool confirm)>;
// function(Tile): Boolean; the result is ignored.
using TTileSelectionEvent = std::function<bool(int tile)>;
using TRenderBtnAlarmType = TDLite::TRenderBtnAlarmType;

// The class pictures every panel shares, in the order they are loaded.
enum TPanelPicture {
    ppMcu,
    ppMcuSelected,
    ppAudio,
    ppAudioSelected,
    ppAudioWarning,
    ppAudioAlarm,
    ppIP,
    ppIPSelected,
    ppIPWarning,
    ppIPAlarm,
    ppAux,
    ppAuxSelected,
    ppMcuAlarm,        // loaded, not drawn
    ppLevelGreen,
    ppLevelRed,
    ppRemoveAlarm,     // loaded, not drawn
    ppGreenLed,
    ppRedLed,
    PanelPictureCount
};
const char* PanelPictureFile(int picture);
// The empty panel of the model: the [UnitNames] name of the model (key
// "UnitType" and the model's number + 1; the model's own name when the key
// is missing) followed by " Front Panel - Empty - 900 x 90.bmp".
QByteArray BackgroundPictureFile(TQelUnitType model);
// The empty panel the program draws (the model's own name).
inline constexpr const char* DefaultBackgroundPictureFile = "Zenthar Front Panel - Empty - 900 x 90.bmp";
constexpr int BackgroundWidth = 900;
constexpr int BackgroundHeight = 90;

class TRenderImage_Button : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 100;
    static constexpr int ButtonHeight = 24;
    // Reconfigure: the apply button (tick); else the revert button (cross).
    TRenderImage_Button(bool reconfigure, QWidget* parent);
    bool Reconfigure_Button() const { return m_reconfigure; }
    int Slot_ID() const { return 0; }
    TSlotStandardEvent OnMouseDown;
    // The button as painted.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool m_reconfigure;
    QImage m_picture;
};

class TRenderImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelWidth = 900;
    static constexpr int PanelHeight = 94;
    // Where the unit window puts the panel.
    static constexpr int PanelLeft = 63;
    static constexpr int PanelTop = 450;

    explicit TRenderImage(QWidget* parent, TQelUnitType model = utZenthar);
    ~TRenderImage() override;

    // The class pictures, loaded once for every panel. Each file that cannot
    // be read is named on the console and the others still load; answers the
    // number that could not be read.
    static int LoadPanelButtonBitmaps();
    static void FreePanelButtonBitmaps();
    static bool PanelButtonBitmapsLoaded();
    static const QImage& PanelPicture(int picture);

    TTileSelectionEvent OnTileSelection;
    bool AutoClearAlarms = false;
    // Red LED from slot 9's status (bit 2 of byte 4) instead of the
    // system-control record's PanelLedFlags bit 0.
    bool UseExtendedLedStatus = false;
    // The unit's pending system-control record, read while painting; the
    // LEDs are drawn only while it answers one.
    std::function<const TDLite_MCU_Configuration*()> McuRecord;

    TRenderBtnAlarmType AudioAlarm() const { return m_audioAlarm; }
    TRenderBtnAlarmType ConnectionAlarm() const { return m_connectionAlarm; }
    // Repaint only on a change.
    void SetAudioAlarm(TRenderBtnAlarmType value);
    void SetConnectionAlarm(TRenderBtnAlarmType value);
    QByteArray UnitFirmware() const { return m_unitFirmware; }
    void SetUnitFirmware(const QByteArray& text);
    // Nothing is painted while the view is not active.
    bool ViewActive() const { return m_viewActive; }
    void SetViewActive(bool value);

    // The card status records (12 bytes per slot 0..9).
    void SetCardStatus(const std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots>& table);
    const std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots>& CardStatus() const { return m_cardStatus; }

    // The apply and revert buttons: handlers for buttons made later; showing
    // twice makes one pair, hiding frees them.
    void SetApplyHandlers(TSlotStandardEvent revert, TSlotStandardEvent apply);
    void ShowApplyButtons();
    void HideApplyButtons();
    bool ApplyButtonsShown() const { return m_applyButton || m_revertButton; }
    TRenderImage_Button* ApplyButton() const { return m_applyButton; }
    TRenderImage_Button* RevertButton() const { return m_revertButton; }

    void SetSelectedTile(int slot);
    int GetSelectedTile() const { return m_selected; }
    // OnTileSelection(9), then tile 9 selected.
    void SelectSystemTile();
    int HoveredTile() const { return m_hovered; }

    // A tile's rectangle (left, top, right, bottom as the hit test reads
    // them, a point on the border outside); empty for any other number.
    static QRect TileRect(int slot);
    // The tile a point lies strictly inside, tried in the order 9, 8, 1, 6;
    // 0 when none.
    static int TileAt(int x, int y);
    // The pointer moved: the hovered tile follows; true when it changed (the
    // panel repaints).
    bool MouseMove(int x, int y);
    // A click: only the left button, only on a tile, reaches OnTileSelection.
    void MouseDown(int x, int y, bool leftButton);

    // Draws the panel into its off-screen picture, as a repaint does.
    void RenderFrame();
    const QImage& Frame() const { return m_canvas; }
    const QImage& BackgroundPicture() const { return m_background; }
    // The level meters' left edges and the lowest segment's top.
    static constexpr int MeterXs[4] = { 527, 556, 609, 638 };
    static constexpr int MeterBottomTop = 76;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void Repaint();

    TQelUnitType m_model;
    QImage m_canvas;
    QImage m_background;
    TRenderBtnAlarmType m_audioAlarm = TDLite::raOK;
    TRenderBtnAlarmType m_connectionAlarm = TDLite::raOK;
    QByteArray m_unitFirmware;
    bool m_viewActive = false;
    int m_hovered = 0;
    int m_selected = 0;
    std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots> m_cardStatus {};
    TSlotStandardEvent m_revertHandler;
    TSlotStandardEvent m_applyHandler;
    QPointer<TRenderImage_Button> m_applyButton;
    QPointer<TRenderImage_Button> m_revertButton;
};

} // namespace DunmoreLite
