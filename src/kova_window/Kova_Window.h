#pragma once
// TKova_Form, "Kova view..": the configuration and status window of one Kova
// rack. One panel per card kind above the rack's live front panel; the
// operator picks a tile and the window shows that card's panel, filled
// from the unit's records. Edits go into the unit's records through its
// Get and Set accessors under the edit/apply rule and reach the rack only
// through the tile's configure button. The window holds no settings of its
// own: the unit owns every record, and the window is its TKova_View while
// open.
#include "kova/Kova_Object.h"
#include "kova/Kova_Performance_Autosave.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "ui/widgets/Modal_Loop.h"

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

class TKova_Form : public QWidget, public TKova_View {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Kova view..";
    static constexpr const char* LockOutText = TAbstractQelUnit::LockOutText;
    static constexpr const char* LockOutAnonymousText = TAbstractQelUnit::LockOutAnonymousText;
    static constexpr int RefreshCountdownStart = 20;

    TKova_Form(TKova& unit, TKova_Window_Host host, QWidget* parent = nullptr);
    ~TKova_Form() override;

    // The unit's side of opening: attaches the window to the unit, names the
    // unit in the main caption, creates the front panel, selects the
    // control card's tile, asks for the preset state and follows slot 1's
    // phase lock.
    void Open();
    // The main caption while a unit is viewed.
    static QString ViewingCaption(const TKova& unit);

    TKova* Unit() const { return m_unit; }
    TRenderImage* FrontPanel() const { return m_frontPanel; }
    QFrame* Panel(TKova_Status_Panel panel) const { return m_panels[size_t(panel)].Frame; }
    QTabWidget* PageControl(TKova_Status_Panel panel) const { return m_panels[size_t(panel)].Pages; }
    QWidget* StatusPage(TKova_Status_Panel panel) const { return m_panels[size_t(panel)].Status; }
    // The panel shown now (false: none).
    bool VisiblePanel(TKova_Status_Panel& panel) const;
    // Puts a page into a panel's page control (the card pages plug in here).
    void AddPage(TKova_Status_Panel panel, QWidget* page, const QString& title);
    // Called for a panel's status page whenever the unit shows its status.
    void SetStatusRefresher(TKova_Status_Panel panel, std::function<void(int slot)> refresher);
    // Called (under Configuration_Loading) when the panel is shown for a slot.
    void AddFill(TKova_Status_Panel panel, std::function<void(int slot)> fill);
    // Called when the unit's preset names change (arrived, edited, reset).
    void AddPresetNamesShow(std::function<void()> show) { m_presetNameShows.push_back(std::move(show)); }
    // Told what the rack's IP cards send (the IP panel plugs in here).
    void SetIPEventHandler(std::function<void(TKova_IP_Event, int slot)> handler) { m_ipEvents = std::move(handler); }
    TKovaControlCardStatusPage* ControlCardStatusPage() const { return m_mcuStatus; }
    // Runs the fills of the panel shown for Slot again (under
    // Configuration_Loading), keeping the page the operator is on; nothing
    // when another slot is selected.
    void RefillPanel(int slot);
    // The rack's time has arrived (the control card's date and time pickers).
    std::function<void(const QDateTime&)> OnUnitTime;
    const TKova_Window_Host& Host() const { return m_host; }
    // The "Firmware Update" page of a card panel (none for the control card
    // and the IP card).
    TKovaCardFirmwarePage* FirmwarePage(TKova_Status_Panel panel) const { return m_panels[size_t(panel)].Firmware; }

    // The tile selection handler of the front panel (the unit's slot test).
    bool IsSlotOccupied(int slot);

    // Timers and handlers.
    void FormShow();
    void tmrUpdateUnitDateTimeTimer();
    void AutoSave_TimerTimer();
    void Refresh_PM_DS1E_ButtonClick();
    void Clear_PM_DS1E_ButtonClick();
    void RefreshTimerTimer();
    void ClearTimerTimer();
    void ReadOnlyTimerTimer();
    void tmrUnitLockOutTimer();
    void IdFTPWork(qint64 workCount);

    QTimer tmrUpdateUnitDateTime;
    QTimer AutoSave_Timer;
    QTimer RefreshTimer;
    QTimer ClearTimer;
    QTimer ReadOnlyTimer;
    QTimer tmrUnitLockOut;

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

    // Shows a box to the operator and answers the button pressed (tests
    // replace it).
    TMessageBoxFunction ShowBox;
    // Answers a question of the commit (the secure-link question, the
    // change confirmation, the preset question) from this window.
    bool AskCommitPrompt(const TUnit_Commit_Prompt& prompt);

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
    void SetBounds(int left, int top, int width, int height) override;
    void RemoteLockDetected() override;
    void ShowSlotButtons(int slot) override;
    void HideSlotButtons(int slot) override;
    void ConfigurationReceived(int slot, bool countersOnly) override;
    // Called when a configuration reply for the panel's shown slot arrives
    // (without one, a configuration reply runs the panel's fills again).
    void SetConfigurationRefresher(TKova_Status_Panel panel, std::function<void(int slot, bool countersOnly)> refresher);
    void ShowWindow() override;
    void Close() override;
    void IPCardEvent(TKova_IP_Event event, int slot) override
    {
        if (m_ipEvents)
            m_ipEvents(event, slot);
    }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TPanel {
        QFrame* Frame = nullptr;
        QTabWidget* Pages = nullptr;
        QWidget* Status = nullptr;
        TKovaCardFirmwarePage* Firmware = nullptr;
        std::function<void(int)> Refresher;
        std::function<void(int, bool)> ConfigurationRefresher;
        std::vector<std::function<void(int)>> Fills;
    };
    void BuildPanels();
    void BuildPerformancePage();
    QFrame* MakePanel(TKova_Status_Panel panel, const char* name, const char* pages, const char* status,
        int left, int width, QWidget* statusPage = nullptr);
    void AddFirmwarePage(TKova_Status_Panel panel, const char* tab, const char* button, bool forceCardType = false);
    void HideAllPanels();
    // Runs a panel's fills for a slot under the unit's loading flag.
    void RunFills(TPanel& panel, int slot);
    // Leaves the unit; the main window gets its navigation and caption back.
    void Detach(bool restoreMainWindow = true);

    QPointer<TKova> m_unit;
    TKova_Window_Host m_host;
    TRenderImage* m_frontPanel = nullptr;
    TKovaControlCardStatusPage* m_mcuStatus = nullptr;
    std::array<TPanel, 8> m_panels{};
    std::vector<std::function<void()>> m_presetNameShows;
    int m_countdown = 0;
    bool m_shown = false;
    bool m_inFtpWork = false;
    bool m_detached = false;
    TKova_Performance_Autosave m_autoSave;
    std::function<void(TKova_IP_Event, int)> m_ipEvents;
};
