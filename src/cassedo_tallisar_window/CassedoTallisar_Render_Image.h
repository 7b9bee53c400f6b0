#pragma once
// TCassedoTallisar_Render_Image: the front-panel tile of a codec unit
// (937 x 97) along the bottom of the unit window. Four buttons select the
// panel the window edits (MCU 9, Audio 1, IP 8 and the fourth, Aux 6 or the
// Connection Wizard); the tile shows the level meters, the button states,
// the LEDs and the revision text, and keeps the commit and revert buttons
// above its right end while the configuration is modified.
#include "cassedo_tallisar/CassedoTallisar_View.h"
#include "settings/Unit_Types.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

// procedure(Slot_ID, Confirm) of the commit and revert buttons.
using TCassedoTallisar_Button_Event = std::function<void(int slot, bool confirm)>;

// The commit (tick) or revert (cross) button over the tile, 100 x 24.
class TCassedoTallisar_Render_Button : public QWidget {
    Q_OBJECT
public:
    TCassedoTallisar_Render_Button(bool reconfigure, QWidget* parent);
    bool Reconfigure_Button() const { return m_reconfigure; }
    int Slot_ID() const { return 0; }
    TCassedoTallisar_Button_Event OnMouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    bool m_reconfigure;
    QImage m_picture;
};

class TCassedoTallisar_Render_Image : public QWidget, public ICassedoTallisar_Tile {
    Q_OBJECT
public:
    TCassedoTallisar_Render_Image(QWidget* parent, TQelUnitType model);
    ~TCassedoTallisar_Render_Image() override;

    // function(TileID): Boolean; the unit's tile selection.
    std::function<bool(int)> OnTileSelection;
    void SetButtonHandlers(TCassedoTallisar_Button_Event revert, TCassedoTallisar_Button_Event commit);

    TQelUnitType Model() const { return m_model; }
    void SetModel(TQelUnitType model);

    // ICassedoTallisar_Tile
    void Redraw() override;
    void SelectButton(int slot) override;
    int SelectedButton() const override { return m_selected; }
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

    int HoveredButton() const { return m_hovered; }
    // The off-screen picture of the last redraw.
    const QImage& Frame() const { return m_canvas; }
    TCassedoTallisar_Render_Button* CommitButton() const { return m_commitButton; }
    TCassedoTallisar_Render_Button* RevertButton() const { return m_revertButton; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    TQelUnitType m_model;
    QByteArray m_revisionText;
    QImage m_canvas;
    int m_hovered = 0;
    int m_selected = 0;
    bool m_paintingEnabled = false;
    bool m_fourthButtonVisible = true;
    bool m_wizardMode = false;
    int m_mcuState = 0;
    int m_audioState = 0;
    int m_ipState = 0;
    int m_connectionActive = 0;
    std::array<std::array<quint8, 12>, 10> m_statusRecords{};
    TCassedoTallisar_Button_Event m_commitHandler;
    TCassedoTallisar_Button_Event m_revertHandler;
    QPointer<TCassedoTallisar_Render_Button> m_commitButton;
    QPointer<TCassedoTallisar_Render_Button> m_revertButton;
};
