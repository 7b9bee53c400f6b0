#pragma once
// TKova_Form, "Kova view..": the configuration and status window of one Kova
// rack. One panel per card kind above the rack's live front panel; the
// operator picks a tile and the window shows that card's panel, filled
// from the unit's records. Edits go into the unit's records through its
// Get and Set accessors under the edit/apply rule and reach the rack only
// through the tile's configure button. The window holds no settings of its
// own: the unit owns every record, and the window is its TKova_View while
// open. The unit window frame holds what every family's window does
// (opening, caption, the panels by id, read-only, lock-out, FTP progress).
#include "kova/Kova_Object.h"
#include "kova/Kova_Performance_Autosave.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>
#include <functional>

class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TRenderImage;
class TKovaCardFirmwarePage;
class TKovaControlCardStatusPage;

class TKova_Form : public TUnit_Window_Frame, public TKova_View {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Kova view..";
    static constexpr int RefreshCountdownStart = 20;

    TKova_Form(TKova& unit, TUnit_Window_Host host, QWidget* parent = nullptr);
    ~TKova_Form() override;

    // The main caption while a unit is viewed.
    static QString ViewingCaption(const TKova& unit);

    TKova* Unit() const { return m_unit; }
    TRenderImage* FrontPanel() const { return m_frontPanel; }
    // Called when the unit's preset names change (arrived, edited, reset).
    void AddPresetNamesShow(std::function<void()> show) { m_presetNameShows.push_back(std::move(show)); }
    // Told what the rack's IP cards send (the IP panel plugs in here).
    void SetIPEventHandler(std::function<void(TKova_IP_Event, int slot)> handler) { m_ipEvents = std::move(handler); }
    TKovaControlCardStatusPage* ControlCardStatusPage() const { return m_mcuStatus; }
    // The rack's time has arrived (the control card's date and time pickers).
    std::function<void(const QDateTime&)> OnUnitTime;
    // The "Firmware Update" page of a card panel (none for the control card
    // and the IP card).
    TKovaCardFirmwarePage* FirmwarePage(TKova_Status_Panel panel) const { return m_firmware[size_t(panel)]; }

    // The tile selection handler of the front panel (the unit's slot test).
    bool IsSlotOccupied(int slot);

    // Timers and handlers.
    void tmrUpdateUnitDateTimeTimer();
    void AutoSave_TimerTimer();
    void Refresh_PM_DS1E_ButtonClick();
    void Clear_PM_DS1E_ButtonClick();
    void RefreshTimerTimer();
    void ClearTimerTimer();

    QTimer tmrUpdateUnitDateTime;
    QTimer AutoSave_Timer;
    QTimer RefreshTimer;
    QTimer ClearTimer;

    QLabel* Upload_Progress_Label = nullptr;
    QLabel* IP_Upload_Progress_Label = nullptr;
    QTableWidget* PM_Quarter_Hour_DS1E_StringGrid = nullptr;
    QTableWidget* PM_Daily_DS1E_StringGrid = nullptr;
    QPushButton* Refresh_PM_DS1E_Button = nullptr;
    QPushButton* Clear_PM_DS1E_Button = nullptr;
    // What the performance page's Refresh and Clear ask of the rack (set by
    // the E1/T1 panel); the countdowns run here.
    std::function<void()> PerformanceRefreshRequest;
    std::function<void()> PerformanceClearRequest;

    // ---- TKova_View ----
    int SelectedSlot() const override;
    void SelectSlot(int slot) override;
    bool PhaseLockOn() const override;
    void ShowStatus(TKova_Status_Panel panel, int slot) override;
    void StatusReceived(const TKova_Wire_Status& wire) override;
    void UnitTimeReceived(const QDateTime& time) override
    {
        tmrUpdateUnitDateTimeTimer();
        if (OnUnitTime)
            OnUnitTime(time);
    }
    void SetAutoClearAlarms(bool value) override;
    void CardRemoved(int slot) override;
    void RedrawTile(int slot) override;
    void SetPhaseLockEnabled(bool on) override;
    void PresetNamesRetrievedChanged() override;
    void ShowSlotButtons(int slot) override;
    void HideSlotButtons(int slot) override;
    void IPCardEvent(TKova_IP_Event event, int slot) override
    {
        if (m_ipEvents)
            m_ipEvents(event, slot);
    }

protected:
    void AttachToUnit() override;
    void DetachFromUnit() override;
    // Opening creates the front panel, selects the control card's tile,
    // asks for the preset state and follows slot 1's phase lock.
    void OpenContents() override;
    QString ViewingCaptionText() const override;
    bool SetLoading(bool on) override;
    bool ViewReadOnly() const override;
    void SetViewReadOnly(bool on) override;
    bool PanelForSlot(int slot, int& id) const override;

private:
    void BuildPanels();
    void BuildPerformancePage();
    void AddFirmwarePage(TKova_Status_Panel panel, const char* tab, const char* button, bool forceCardType = false);

    QPointer<TKova> m_unit;
    TRenderImage* m_frontPanel = nullptr;
    TKovaControlCardStatusPage* m_mcuStatus = nullptr;
    std::array<TKovaCardFirmwarePage*, 8> m_firmware{};
    std::vector<std::function<void()>> m_presetNameShows;
    int m_countdown = 0;
    TKova_Performance_Autosave m_autoSave;
    std::function<void(TKova_IP_Event, int)> m_ipEvents;
};
