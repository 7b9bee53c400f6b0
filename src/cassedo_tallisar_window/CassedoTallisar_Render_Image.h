#pragma once
// TCassedoTallisar_Render_Image: the front-panel tile of a codec unit
// (937 x 97) along the bottom of the unit window. Four buttons select the
// panel the window edits (MCU 9, Audio 1, IP 8 and the fourth, Aux 6 or the
// Connection Wizard); the tile shows the level meters, the button states,
// the LEDs and the revision text, and keeps the commit and revert buttons
// above its right end while the configuration is modified.
//
// The tile draws into an off-screen picture (RenderFrame, Frame) and copies
// it to the screen while painting is on.
#include "cassedo_tallisar/CassedoTallisar_View.h"
#include "settings/Unit_Types.h"
#include "ui/widgets/Panel_Commit_Button.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

class QPainter;

// procedure(Slot_ID, Confirm) of the commit and revert buttons.
using TCassedoTallisar_Button_Event = std::function<void(int slot, bool confirm)>;

// Draws four LED bars (the nibbles of two level bytes: A low, A high, B low,
// B high) with their left edges at Xs and the lowest LED's top at BottomY;
// LEDs from the 15th take the overload picture.
void DrawLevelMeters(QPainter& painter, quint8 levelsA, quint8 levelsB, const QImage& overloadLed,
    const QImage& led, const int (&xs)[4], int bottomY);
// One such bar of Count LEDs (any count; from the 15th the overload picture).
void DrawLevelMeter(QPainter& painter, int count, const QImage& overloadLed, const QImage& led, int x, int bottomY);
// A picture of the graphics folder; a file that cannot be read is named on
// the console and gives a null picture.
QImage LoadCodecGraphic(const QByteArray& name);

// The commit (tick) or revert (cross) button over the tile, 100 x 24.
class TCassedoTallisar_Render_Button : public TPanel_Commit_Button {
    Q_OBJECT
public:
    TCassedoTallisar_Render_Button(bool reconfigure, QWidget* parent);
};

class TCassedoTallisar_Render_Image : public QWidget, public ICassedoTallisar_Tile {
    Q_OBJECT
public:
    static constexpr int TileWidth = 937;
    static constexpr int TileHeight = 97;
    // Where the unit window puts the tile.
    static constexpr int TileLeft = 63;
    static constexpr int TileTop = 430;

    TCassedoTallisar_Render_Image(QWidget* parent, TQelUnitType model);
    ~TCassedoTallisar_Render_Image() override;

    // The pictures every tile shares, loaded by the first tile: each file
    // that cannot be read is named on the console and the others still
    // load. Answers the number of pictures that could not be read.
    static int LoadTileBitmaps();
    static void FreeTileBitmaps();
    static bool TileBitmapsLoaded();
    static const QImage& TilePicture(int picture);

    // function(TileID): Boolean; the unit's tile selection.
    std::function<bool(int)> OnTileSelection;
    // Whether the unit ignores a click now: the wizard's button then keeps
    // the frame where it was.
    std::function<bool()> ClickIgnored;
    void SetButtonHandlers(TCassedoTallisar_Button_Event revert, TCassedoTallisar_Button_Event commit);

    TQelUnitType Model() const { return m_model; }
    // Stores the model and loads its front panel picture.
    void SetModel(TQelUnitType model);

    // The rectangle of a button (9, 1, 8 or 6; left, top, right, bottom as
    // the hit test reads them); an empty one for any other number.
    static QRect ButtonRect(int button);
    // The button a point lies strictly inside: 9, 1, 8, 6 or 0.
    static int ButtonAt(int x, int y);
    // The pointer moved; answers whether the hovered button changed (the
    // tile then redraws).
    bool MouseMove(int x, int y);
    // A click at a point.
    void MouseDown(int x, int y, bool leftButton);

    // ICassedoTallisar_Tile
    void Redraw() override;
    void SelectButton(int slot) override;
    int SelectedButton() const override { return m_selected; }
    void LeaveSlotPage() override;
    void SetRevisionText(const QByteArray& text) override { m_revisionText = text; }
    void SetPaintingEnabled(bool enabled) override;
    void SetFourthButtonVisible(bool visible) override;
    bool WizardMode() const override { return m_wizardMode; }
    void SetMcuButtonState(int state) override { m_mcuState = state; }
    void SetAudioButtonState(int state) override;
    void SetIPButtonState(int state) override;
    void SetConnectionActive(int active) override { m_connectionActive = active; }
    void SetStatusRecord(int slot, const quint8* bytes12) override;
    void ShowCommitButtons() override;
    void HideCommitButtons() override;
    void SetMcuRecordHeld(bool held) override { m_mcuRecordHeld = held; }
    bool CommitButtonsShown() const override { return m_commitButton || m_revertButton; }

    int HoveredButton() const { return m_hovered; }
    bool PaintingEnabled() const { return m_paintingEnabled; }
    bool FourthButtonVisible() const { return m_fourthButtonVisible; }
    QByteArray RevisionText() const { return m_revisionText; }
    // The revision text's colour and the point its right edge ends at.
    QColor RevisionColour() const;
    QPoint RevisionAnchor() const;
    // Draws the tile into its off-screen picture, as a repaint does while
    // painting is on.
    void RenderFrame();
    const QImage& Frame() const { return m_canvas; }
    const QImage& FourthButtonPicture() const { return m_fourthPicture; }
    const QImage& FourthButtonSelectedPicture() const { return m_fourthSelectedPicture; }
    const QImage& PanelPicture() const { return m_panelPicture; }
    TCassedoTallisar_Render_Button* CommitButton() const { return m_commitButton; }
    TCassedoTallisar_Render_Button* RevertButton() const { return m_revertButton; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void Select(int button);
    void DrawButton(QPainter& painter, int button, const QImage& picture) const;
    void DrawFrame(QPainter& painter, int button) const;

    TQelUnitType m_model;
    QByteArray m_revisionText;
    QImage m_canvas;
    QImage m_panelPicture;
    QImage m_fourthPicture;
    QImage m_fourthSelectedPicture;
    int m_hovered = 0;
    int m_selected = 0;
    bool m_paintingEnabled = false;
    bool m_fourthButtonVisible = true;
    bool m_wizardMode = false;
    bool m_mcuRecordHeld = false;
    int m_mcuState = 0;
    int m_audioState = 0;
    int m_ipState = 0;
    int m_connectionActive = 0;
    std::array<std::array<quint8, 12>, 10> m_statusRecords {};
    TCassedoTallisar_Button_Event m_commitHandler;
    TCassedoTallisar_Button_Event m_revertHandler;
    QPointer<TCassedoTallisar_Render_Button> m_commitButton;
    QPointer<TCassedoTallisar_Render_Button> m_revertButton;
};
