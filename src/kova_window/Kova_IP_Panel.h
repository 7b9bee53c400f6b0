#pragma once
// The IP transport card's panel (slots 7 and 8) of the Kova window: the
// page control with the pages of Kova_IP_Pages.h (Status, Network
// Configuration, Operational Parameters, Stream Table, SIP, SAP Sessions,
// PM (General), PM (Streams/SIP), SIP Auto Config Options) and the Bridge
// Configuration and Firmware Update pages installed before it; the panel
// fill in its fixed steps, the page changes with their per-page timers, the
// delayed refill after stream entries, the status fill, the unit's events
// for the card, and the commit's SIP checks. Every rule it shows comes from
// kova/Kova_IP_Card.h; edits go into the unit's IP record under the
// edit/apply rule (TKovaIPPage).
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_IP_Pages.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QTabWidget;
class QWidget;
class TIPStatsColumnsConfig_Form;
class TKova_Form;
class TRouteColumnsConfig_Form;

class TKovaIPPanel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* StreamTableRefusal
        = "The NMS is still retreiving the streaming table. Please try again in a moment.";
    static constexpr const char* SipUsersRefusal
        = "The NMS is still retreiving the SIP users. Please try again in a moment.";

    explicit TKovaIPPanel(TKova_Form& form);
    ~TKovaIPPanel() override;

    // ---- Fills ----
    // The whole panel for the selected slot, in its fixed steps.
    void ShowIPTransportConfiguration();
    void ShowIPTransportStatus(int slot);
    // The SIP call states of the selected card into the stream list and the
    // statistics list.
    void ShowStreamSIPStatus();
    // What an IP card sent (the unit's events, through the window).
    void IPCardEvent(TKova_IP_Event event, int slot);
    // The tile of an IP card was selected.
    void TileSelected(int slot);
    int FillCount() const { return m_fillCount; }

    // ---- Page changes ----
    void IP_PageControlChange();
    QWidget* PreviousIPPage() const { return m_previousPage; }
    // The page change's SIP steps: the address-book edits enabled, and
    // tmrSipStats started on the stream pages while a stream uses SIP.
    void UpdateSipStatsTimer();
    // The next statistics request asks the card for fresh figures.
    bool ForcedStatistics = false;

    // ---- Timers (all stop when the panel or its page is left) ----
    void IP_Quick_Stats_TimerTimer();
    void IP_Stats_TimerTimer();
    void tmrIPRouteAlarmsTimer();
    void tmrSapSessionsTimer();
    void tmrSipStatsTimer();
    void tmrUpdateIPSheetTimer();
    QTimer IP_Quick_Stats_Timer;
    QTimer IP_Stats_Timer;
    QTimer tmrIPRouteAlarms;
    QTimer tmrSapSessions;
    QTimer tmrSipStats;
    QTimer tmrUpdateIPSheet;
    // Every timer and scope of the panel stopped.
    void StopTimers();
    bool AnyTimerRunning() const;

    // ---- The page control and its pages ----
    QTabWidget* IP_PageControl = nullptr;
    QWidget* IP_Status_TabSheet = nullptr;
    QWidget* TabSheet8 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* IP_Routing_TabSheet = nullptr;
    QWidget* IP_SipUsers_Tabsheet = nullptr;
    QWidget* tshSapSessions = nullptr;
    QWidget* IP_Performance_Monitoring_TabSheet = nullptr;
    QWidget* IP_Performance_Monitoring_Routes_TabSheet = nullptr;
    QWidget* tshAutoCodecConfiguration = nullptr;
    QWidget* tshFirmwareUpdate = nullptr;
    // The pages go with the window's widgets, before the panel itself.
    QPointer<TKovaIPStatusPage> StatusPage;
    QPointer<TKovaIPNetworkPage> NetworkPage;
    QPointer<TKovaIPOperationalPage> OperationalPage;
    QPointer<TKovaIPStreamTablePage> StreamTablePage;
    QPointer<TKovaIPSipPage> SipPage;
    QPointer<TKovaIPSapPage> SapPage;
    QPointer<TKovaIPGeneralPage> GeneralPage;
    QPointer<TKovaIPStatisticsPage> StatisticsPage;
    QPointer<TKovaIPAutoConfigPage> AutoConfigPage;

    // ---- What the pages ask of the panel ----
    TKova_Form& Form() const { return m_form; }
    // While a tile is being selected the front panel still names the
    // previous one: the panel works on the slot being selected.
    int Slot() const;
    bool IsIPSelected() const;
    bool Has(int feature) const;
    QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons b);
    TRouteColumnsConfig_Form* RouteColumns() const { return m_routeColumns.get(); }
    TIPStatsColumnsConfig_Form* IPStatsColumns() const { return m_statsColumns.get(); }

    // What the commit asks of the window for the slot (each line without
    // its line break).
    QByteArrayList CheckSIPUserNames(int slot) const;
    QByteArrayList CheckRTPPortRange(int slot) const;
    // The unit's commit stops asking this window (the window goes).
    void ReleaseSipChecks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePages();
    // The unit's commit asks this window for its two SIP checks.
    void RegisterSipChecks();
    void ApplyVisibility(int slot);
    void LockBridgeRows();
    void PageChanged(int index);

    TKova_Form& m_form;
    QPointer<TKova> m_unit;
    QWidget* m_panel = nullptr;
    QWidget* m_previousPage = nullptr;
    QWidget* m_currentPage = nullptr;
    bool m_pageChanging = false;
    KovaIP::TDelayed_Refill m_refill;
    int m_fillCount = 0;
    int m_selectingSlot = 0;
    std::unique_ptr<TRouteColumnsConfig_Form> m_routeColumns;
    std::unique_ptr<TIPStatsColumnsConfig_Form> m_statsColumns;
};

// Builds the IP card's pages into the window's IP panel.
void InstallKovaIPPages(TKova_Form& form);
// The window's IP panel (nullptr before InstallKovaIPPages).
TKovaIPPanel* KovaIPPanel(const TKova_Form& form);
