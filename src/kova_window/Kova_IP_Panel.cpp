/*
 * Runs the tabbed panel of an IP card: a tile selection or a card event leads to an ordered fill
 * of the pages from one copy of the card's record, and a page change decides which timers run. The
 * constructor builds and places the pages; after that TileSelected, IPCardEvent and PageChanged
 * are the main ways in, the first two hooked to the window by InstallKovaIPPages. They share the
 * slot being selected, the current and previous page, the waiting refill and the unit's loading
 * flag. Hiding the panel or closing the window stops the timers, and the next selection starts
 * those its page needs.
 */
#include "kova_window/Kova_IP_Panel.h"

#include "kova_window/Kova_IP_Bridge_Page.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
#include "platform/Registry.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Scope_Widget.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

namespace {

// A frameless scroll box that gives its page the box's width and scrolls
// the page when the panel is too short for its rows.
QScrollArea* PageScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

} // namespace

TKovaIPPanel::TKovaIPPanel(TKova_Form& form) : QObject(&form), m_form(form), m_unit(form.Unit())
{
    setObjectName(QStringLiteral("KovaIPPanel"));
    m_panel = form.Panel(TKova_Status_Panel::IPTransport);
    IP_PageControl = form.PageControl(TKova_Status_Panel::IPTransport);
    IP_Status_TabSheet = form.StatusPage(TKova_Status_Panel::IPTransport);
    IP_PageControl->setUsesScrollButtons(false);
    // The status page's three columns scroll when the panel is too short
    // for them, rather than squeezing their rows onto one another.
    delete IP_Status_TabSheet->layout();
    // Qt refuses a second layout on a widget, so the old one has to be deleted before this one is
    // made; the sheet's child widgets survive that.
    auto* outer = new QVBoxLayout(IP_Status_TabSheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = PageScroll(IP_Status_TabSheet);
    outer->addWidget(scroll);
    StatusPage = new TKovaIPStatusPage(*this);
    scroll->setWidget(StatusPage);
    TabSheet8 = NetworkPage = new TKovaIPNetworkPage(*this);
    // The operational parameters' clock and back-up groups scroll as the
    // status page's columns do.
    OperationalPage = new TKovaIPOperationalPage(*this);
    // Made without a parent; addTab in PlacePages gives it to the page control.
    auto* operational = PageScroll(nullptr);
    operational->setObjectName(QStringLiteral("TabSheet5"));
    operational->setWidget(OperationalPage);
    // As with the status sheet, the tab's widget is the box around the page and not the page
    // itself: compare tabs with TabSheet5, call OperationalPage.
    TabSheet5 = operational;
    IP_Routing_TabSheet = StreamTablePage = new TKovaIPStreamTablePage(*this);
    IP_SipUsers_Tabsheet = SipPage = new TKovaIPSipPage(*this);
    tshSapSessions = SapPage = new TKovaIPSapPage(*this);
    IP_Performance_Monitoring_TabSheet = GeneralPage = new TKovaIPGeneralPage(*this);
    IP_Performance_Monitoring_Routes_TabSheet = StatisticsPage = new TKovaIPStatisticsPage(*this);
    tshAutoCodecConfiguration = AutoConfigPage = new TKovaIPAutoConfigPage(*this);
    PlacePages();
    RegisterSipChecks();

    struct TTimerRow {
        QTimer* Timer;
        int Interval;
        void (TKovaIPPanel::*Handler)();
    };
    // Only intervals and handlers are set here and nothing starts yet: the page timers wait for a
    // page change, the refill timer for a stream entry event.
    const TTimerRow timers[] = {
        {&IP_Quick_Stats_Timer, 1000, &TKovaIPPanel::IP_Quick_Stats_TimerTimer},
        {&IP_Stats_Timer, 1000, &TKovaIPPanel::IP_Stats_TimerTimer},
        {&tmrIPRouteAlarms, 200, &TKovaIPPanel::tmrIPRouteAlarmsTimer},
        {&tmrSapSessions, 3000, &TKovaIPPanel::tmrSapSessionsTimer},
        {&tmrSipStats, 1000, &TKovaIPPanel::tmrSipStatsTimer},
        {&tmrUpdateIPSheet, int(TDelayed_Refill::DelayMs), &TKovaIPPanel::tmrUpdateIPSheetTimer},
    };
    for (const TTimerRow& row : timers) {
        row.Timer->setInterval(row.Interval);
        connect(row.Timer, &QTimer::timeout, this, row.Handler);
    }
    // Connected after PlacePages, so moving the tabs about does not count as a page change. The
    // current page is then noted by hand, which gives the first real change a page to go back to.
    connect(IP_PageControl, &QTabWidget::currentChanged, this, &TKovaIPPanel::PageChanged);
    m_currentPage = IP_PageControl->currentWidget();
    // Leaving the panel or closing the window stops every timer of the
    // panel, so none fires into a closed window.
    m_panel->installEventFilter(this);
    m_form.installEventFilter(this);
}

TKovaIPPanel::~TKovaIPPanel()
{
    StopTimers();
    ReleaseSipChecks();
}

// Only watches: each event still goes on to its receiver. Showing the window also makes the next
// stream statistics request a forced one.
bool TKovaIPPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_form && event->type() == QEvent::Show) {
        StreamTablePage->ResetStreamTableState();
        ForcedStatistics = true;
    }
    if ((watched == m_panel && event->type() == QEvent::Hide) || (watched == &m_form && event->type() == QEvent::Close)
        || (watched == &m_form && event->type() == QEvent::Hide)) {
        StopTimers();
        // The column editors go with the panel's own hide, not with the window's close;
        // TileSelected builds new ones for its slot.
        if (watched == m_panel) {
            m_routeColumns.reset();
            m_statsColumns.reset();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TKovaIPPanel::StopTimers()
{
    for (QTimer* t : {&IP_Quick_Stats_Timer, &IP_Stats_Timer, &tmrIPRouteAlarms, &tmrSapSessions, &tmrSipStats,
             &tmrUpdateIPSheet})
        t->stop();
    // The timer and the waiting refill are one state in two places. With only the timer stopped,
    // m_refill would still report a fill as pending.
    m_refill.Cancel();
    if (GeneralPage)
        GeneralPage->SetScopesActive(false);
}

// The two graphs count as timers here because StopTimers halts them too. A timer added to one of
// the two lists belongs in the other as well.
bool TKovaIPPanel::AnyTimerRunning() const
{
    for (const QTimer* t : {&IP_Quick_Stats_Timer, &IP_Stats_Timer, &tmrIPRouteAlarms, &tmrSapSessions,
             &tmrSipStats, &tmrUpdateIPSheet})
        if (t->isActive())
            return true;
    return GeneralPage && (GeneralPage->IP_VCXO_SimScope->Active() || GeneralPage->scCpuUtilization->Active());
}

void TKovaIPPanel::PlacePages()
{
    // The pages installed before this panel (the bridge page after the
    // operational parameters, the firmware page last) take their places
    // among this panel's own.
    tshFirmwareUpdate = m_form.IP_Upload_Progress_Label ? m_form.IP_Upload_Progress_Label->parentWidget() : nullptr;
    QWidget* bridges = KovaIPBridgePage(m_form);
    // removeTab takes a page off the control without deleting it, so the same widget can be added
    // again in its new place.
    for (QWidget* page : {tshFirmwareUpdate, bridges})
        if (page)
            IP_PageControl->removeTab(IP_PageControl->indexOf(page));
    // The order of this table is the order of the tabs. A window without a bridge page skips that
    // entry and the Stream Table moves one place to the left, which is why tabs are looked up by
    // widget and not by a fixed index.
    const std::pair<QWidget*, const char*> pages[] = {
        {TabSheet8, "Network Configuration"}, {TabSheet5, "Operational Parameters"},
        {bridges, "Bridge Configuration"}, {IP_Routing_TabSheet, "Stream Table"}, {IP_SipUsers_Tabsheet, "SIP"}, {tshSapSessions, "SAP Sessions"},
        {IP_Performance_Monitoring_TabSheet, "PM (General)"},
        {IP_Performance_Monitoring_Routes_TabSheet, "PM (Streams/SIP)"},
        {tshAutoCodecConfiguration, "SIP Auto Config Options"}};
    for (const auto& [page, caption] : pages)
        if (page)
            IP_PageControl->addTab(page, QLatin1String(caption));
    if (tshFirmwareUpdate)
        IP_PageControl->addTab(tshFirmwareUpdate, QStringLiteral("Firmware Update"));
}

// While TileSelected runs, its slot wins over the form's: with 8 being selected and the form still
// reporting 7, the answer is 8. Zero in m_selectingSlot means no selection is running, and zero as
// the result means there is no unit.
int TKovaIPPanel::Slot() const { return !m_unit ? 0 : m_selectingSlot ? m_selectingSlot : m_form.SelectedSlot(); }

// The fill dereferences the card's record on the strength of this test alone, so it must stay at
// least this strict: slot 7 or 8, a configuration present, and card type 9.
bool TKovaIPPanel::IsIPSelected() const
{
    const int slot = Slot();
    return (slot == 7 || slot == 8) && m_unit && m_unit->Model().HasConfiguration(slot)
        && m_unit->GetCardType(slot) == 9;
}

bool TKovaIPPanel::Has(int feature) const { return m_unit && m_unit->HasFeature(Slot(), feature); }

// Without a window box nothing is shown and the answer is No, so a caller that waits for a Yes
// goes no further.
QMessageBox::StandardButton TKovaIPPanel::Box(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    return m_form.ShowBox ? m_form.ShowBox(icon, text, buttons) : QMessageBox::No;
}


void TKovaIPPanel::TileSelected(int slot)
{
    // Holds the new slot for the whole selection, so that every Slot() call of the pages agrees.
    // The destructor sets it back to 0 even when a fill throws; a slot left behind would hide all
    // later selections of the form.
    struct TSelecting {
        int& Slot;
        TSelecting(int& s, int slot) : Slot(s) { Slot = slot; }
        ~TSelecting() { Slot = 0; }
    } selecting(m_selectingSlot, slot);
    // The editors belong to the application, not to the window.
    m_routeColumns = std::make_unique<TRouteColumnsConfig_Form>(slot, m_unit);
    m_statsColumns = std::make_unique<TIPStatsColumnsConfig_Form>(slot, m_unit);
    // Gives the editors' questions the same box as the pages. Without a window box they keep the
    // Ask they were built with.
    if (m_form.ShowBox) {
        for (TKova_IP_Columns_Form* f : {static_cast<TKova_IP_Columns_Form*>(m_routeColumns.get()),
                 static_cast<TKova_IP_Columns_Form*>(m_statsColumns.get())})
            f->Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
                return Box(icon, text, buttons);
            };
    }
    StatisticsPage->ApplyIPStatsColumns();
    StreamTablePage->ApplyRouteColumns();
    ShowIPTransportConfiguration();
    // Selecting a tile need not change the tab, so no signal may come. The direct call starts the
    // timers again that hiding the panel had stopped.
    IP_PageControlChange();
}

void TKovaIPPanel::ShowIPTransportConfiguration()
{
    if (!m_unit)
        return;
    // Counts every call that has a unit, also those that end below because no IP card is selected.
    ++m_fillCount;
    // Step 1; step 27 (the guard's end) runs on every path.
    struct TFillGuard {
        TKova_Form& Form;
        TKova* Unit;
        bool WasLoading;
        bool WasUpdating;
        TWait_Cursor Busy { false };
        // Remembers both former states instead of assuming them. A fill that starts inside another
        // load finds the flag true and leaves it true, so the outer load stays marked; updates
        // that were already off stay off as well.
        TFillGuard(TKova_Form& form, TKova* unit)
            : Form(form), Unit(unit), WasLoading(std::exchange(unit->Model().Configuration_Loading, true)),
              WasUpdating(form.updatesEnabled())
        {
            Form.setUpdatesEnabled(false);
            Busy.Set(true);
        }
        ~TFillGuard()
        {
            Busy.Set(false);
            Unit->Model().Configuration_Loading = WasLoading;
            Form.setUpdatesEnabled(WasUpdating);
        }
    } guard(m_form, m_unit);
    // This fill shows the newest record, so a refill still waiting from earlier stream entries
    // would only repeat it.
    tmrUpdateIPSheet.stop();
    m_refill.Cancel();

    const int slot = Slot();
    if (!IsIPSelected())
        return;
    // A copy, so that all steps show the same record even if the model's own changes meanwhile.
    // The steps capture it and the slot by reference and therefore have to run before this method
    // returns.
    const TKova_IP_Configuration c = *m_unit->Model().GetIPConfiguration(slot);
    // The bridge rows are written by their own page's fill; the PM
    // (General) groups close up by themselves when the synchronisation
    // group is hidden.
    const std::vector<TFill_Step> steps{
        {"status", [&] { ShowIPTransportStatus(slot); }},
        {"bus", [&] {
             StatusPage->FillBus(c);
             // Feature 2 chooses between the two bus groups: exactly one of them is set visible.
             StatusPage->grpIPDualBus->setVisible(Has(2));
             StatusPage->grpIPBus->setVisible(!Has(2));
         }},
        {"board", [&] { StatusPage->ShowBoard(c); }},
        {"addresses", [&] { NetworkPage->FillNetwork(c); }},
        {"network master", [&] { OperationalPage->FillNetworkMaster(c); }},
        {"auto-configuration", [&] { AutoConfigPage->FillAutoConfiguration(c); }},
        {"multicast back-up", [&] { OperationalPage->FillBackup(c); }},
        {"bridges", [&] { LockBridgeRows(); }},
        {"SIP users", [&] { SipPage->FillSipPage(); }},
        {"stream list", [&] {
             StreamTablePage->ShowStreamTable();
             StreamTablePage->lvStreams->clearSelection();
         }},
        {"bus enables", [&] { StatusPage->EnableBusControls(slot); }},
        {"port speeds", [&] { NetworkPage->FillPortSpeeds(c); }},
        {"visibility", [&] { ApplyVisibility(slot); }},
        {"clock sources", [&] {
             OperationalPage->FillClockSources();
             StatusPage->ShowClockAlarms(Has(5) || Has(59), Has(18));
         }},
        {"DNS", [&] { NetworkPage->ShowDns(Has(6)); }},
        {"clock", [&] { OperationalPage->FillClock(c); }},
        {"firmware tab", [&] {
             // The last feature is asked of slot 9, whichever card is selected, so it cannot go
             // through Has(), which uses the panel's slot. The short statistics intervals below
             // are decided the same way.
             if (tshFirmwareUpdate)
                 IP_PageControl->setTabVisible(IP_PageControl->indexOf(tshFirmwareUpdate),
                     FirmwareTabShown(EngineerMode, Has(28), m_unit->HasFeature(9, 15)));
         }},
        {"port options", [&] {
             // These two controls may be absent and are then passed over, whereas ApplyVisibility
             // treats a missing control as an error.
             if (auto* g = m_panel->findChild<QWidget*>(QStringLiteral("gbxAutoPortOptions")))
                 g->setVisible(Has(37));
             if (auto* b = m_panel->findChild<QWidget*>(QStringLiteral("imgBraidcast")))
                 b->setVisible(Has(68));
         }},
        {"sync streams", [&] { OperationalPage->FillSyncStreams(c); }},
        {"resequencer", [&] {
             StreamTablePage->ShowResequencer(ResequencerEnabled(c));
             StreamTablePage->pnlResequencerEnabled->setVisible(Has(40));
         }},
        {"statistics intervals", [&] {
             if (m_unit->HasFeature(9, 79))
                 StatisticsPage->AddShortIntervals();
         }},
        {"CPU graph", [&] {
             if (auto* g = m_panel->findChild<QWidget*>(QStringLiteral("gbxCpuUtilization")))
                 g->setVisible(Has(84));
         }},
        {"statistics, SIP states and SAP sessions", [&] {
             StatisticsPage->ShowIPStreamStatistics();
             ShowStreamSIPStatus();
             SapPage->ShowSAPSessions();
         }},
    };
    RunFillSteps(steps, "Kova " + m_unit->IPAddress() + " IP card panel of slot " + QByteArray::number(slot));
}

void TKovaIPPanel::ApplyVisibility(int slot)
{
    for (const TVisibility& v : FeatureVisibility([this, slot](int f) { return m_unit->HasFeature(slot, f); })) {
        const QString name = Text(v.Control);
        // These two names are pages of the tab control. Their tab has to be hidden through the
        // control, since hiding the page widget alone would leave the tab in the bar.
        if (QWidget* page = name == QLatin1String("IP_SipUsers_Tabsheet") ? IP_SipUsers_Tabsheet
                : name == QLatin1String("tshAutoCodecConfiguration")       ? tshAutoCodecConfiguration
                                                                           : nullptr) {
            IP_PageControl->setTabVisible(IP_PageControl->indexOf(page), v.Visible);
            continue;
        }
        // Several controls may carry the same name, and all of them follow the entry. A name that
        // finds none throws, so a renamed control shows up at once instead of keeping a stale
        // visibility.
        const auto found = m_panel->findChildren<QWidget*>(name);
        if (found.isEmpty())
            throw std::runtime_error("no control " + v.Control.toStdString());
        for (QWidget* w : found)
            w->setVisible(v.Visible);
    }
}

// Works the locks out from the stream table at each call and stores nothing, so it can be repeated
// freely; the fill and each page change both do so.
void TKovaIPPanel::LockBridgeRows()
{
    if (!IsIPSelected())
        return;
    if (TKovaIPBridgePage* bridge = KovaIPBridgePage(m_form))
        bridge->LockBridgeRows(LockedBridgeRows(m_unit->IPTables(Slot()).Streams));
}

// Also called by the window's status refresher, so a report for another slot than the panel's is
// dropped, as is one for a slot without an IP record. One computed display then feeds three pages:
// the lamps, the relock button and the synchronisation summary.
void TKovaIPPanel::ShowIPTransportStatus(int slot)
{
    if (!m_unit || slot != Slot() || !m_unit->Model().HasConfiguration(slot))
        return;
    const TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(slot);
    if (!ip)
        return;
    const TStatus_Display d = StatusDisplay(m_unit->CardStatus(slot), *ip);
    StatusPage->ShowStatus(m_unit->CardStatus(slot), d);
    OperationalPage->btnReLockIPClock->setEnabled(d.RelockEnabled);
    // An empty summary means no new text, and the label keeps what it shows.
    if (d.SyncSummary)
        GeneralPage->lblNetworkSyncSummary->setText(Text(*d.SyncSummary));
}

// Both pages are noted even during a refusal, so they stay true to the control; only the follow-up
// work is held back then. The index is ignored because the widget identifies the page.
void TKovaIPPanel::PageChanged(int)
{
    m_previousPage = m_currentPage;
    m_currentPage = IP_PageControl->currentWidget();
    if (!m_pageChanging)
        IP_PageControlChange();
}

void TKovaIPPanel::IP_PageControlChange()
{
    if (!m_unit)
        return;
    // Goes back to the page shown before. From Status to a refused Stream Table, PageChanged has
    // noted previous Status and current Stream Table; setCurrentWidget then runs PageChanged
    // again, and m_pageChanging keeps that from entering this method a second time. The box comes
    // last, when the page state is settled.
    auto refuse = [this](const char* text) {
        m_pageChanging = true;
        IP_PageControl->setCurrentWidget(m_previousPage ? m_previousPage : IP_Status_TabSheet);
        m_currentPage = IP_PageControl->currentWidget();
        m_pageChanging = false;
        Box(QMessageBox::Information, QLatin1String(text), QMessageBox::Ok);
    };
    if (IP_PageControl->currentWidget() == IP_Routing_TabSheet && !m_unit->Model().IsStreamTableRetrieved())
        refuse(StreamTableRefusal);
    // The current page is read afresh, because the first refusal may have gone back to the SIP
    // page, which has its own condition.
    if (IP_PageControl->currentWidget() == IP_SipUsers_Tabsheet && !m_unit->Model().IsSipAddressBookRetrieved())
        refuse(SipUsersRefusal);
    // Taken after both refusals, so the timers below are set for the page really shown and not for
    // the one refused.
    QWidget* page = IP_PageControl->currentWidget();
    const bool general = page == IP_Performance_Monitoring_TabSheet;
    const bool streams = page == IP_Performance_Monitoring_Routes_TabSheet;
    GeneralPage->SetScopesActive(general);
    if (general) {
        IP_Quick_Stats_Timer.start();
        GeneralPage->ShowSyncStreamSettings();
    } else {
        IP_Quick_Stats_Timer.stop();
    }
    const bool autoUpdate = platform::TRegistryKey::ReadBool(QStringLiteral("GUI"), QStringLiteral("AutoUpdateIPPM"), true);
    {
        // The unit is marked as loading while the box is set, so that its handler can tell this
        // from a click by the user.
        TLoading loading(m_unit);
        StatisticsPage->IP_PM_AutoUpdate_CheckBox->setChecked(autoUpdate);
    }
    if (autoUpdate && streams) {
        IP_Stats_Timer.start();
        StatisticsPage->ReloadStatisticsCountdown();
        StatisticsPage->ShowCountdown();
        // Asks at once instead of waiting for the first countdown to end. The forced flag serves
        // one visit to this page and is cleared until the window is shown again.
        if (IsIPSelected())
            m_unit->RequestStreamStatistics(Slot(), ForcedStatistics);
        ForcedStatistics = false;
    } else {
        IP_Stats_Timer.stop();
        // With automatic update on, leaving the page resets the countdown and labels it disabled;
        // with it off, the countdown and label are left alone here.
        if (autoUpdate) {
            StatisticsPage->ReloadStatisticsCountdown();
            StatisticsPage->IP_PM_Update_Label->setText(QStringLiteral("Next Update Due : (disabled)."));
        }
    }
    if (page == IP_Routing_TabSheet || page == tshSapSessions)
        tmrSapSessions.start();
    else
        tmrSapSessions.stop();
    if (streams || page == IP_Status_TabSheet) {
        tmrIPRouteAlarms.start();
        // Run once by hand, so the page does not wait the first 200 ms for its alarms.
        tmrIPRouteAlarmsTimer();
    } else {
        tmrIPRouteAlarms.stop();
    }
    UpdateSipStatsTimer();
    // Bridge rows: those of enabled streams locked, the others free.
    LockBridgeRows();
    IP_PageControl->update();
}

void TKovaIPPanel::IP_Quick_Stats_TimerTimer()
{
    QWidget* page = IP_PageControl->currentWidget();
    // The timer ends itself when its reason is gone, for instance when the card was removed while
    // the page stayed open; the next page change or selection starts it again.
    if (m_panel->isHidden()
        || (page != IP_Performance_Monitoring_TabSheet && page != IP_Performance_Monitoring_Routes_TabSheet)
        || !IsIPSelected()) {
        IP_Quick_Stats_Timer.stop();
        return;
    }
    m_unit->RequestIPQuickStatistics(Slot());
}

// The timer only wakes this method, and m_refill decides whether the fill is due. If it came
// early, it sleeps for the time left: 40 ms remaining starts it with 40, and 0 becomes 1, since a
// zero interval would fire on every turn of the event loop.
void TKovaIPPanel::tmrUpdateIPSheetTimer()
{
    const quint64 now = platform::GetTickCount64();
    if (m_refill.TakeDue(now)) {
        tmrUpdateIPSheet.stop();
        ShowIPTransportConfiguration();
    } else if (m_refill.Pending()) {
        tmrUpdateIPSheet.start(int(std::max<quint64>(1, m_refill.Remaining(now))));
    } else {
        tmrUpdateIPSheet.stop();
    }
}

void TKovaIPPanel::IPCardEvent(TKova_IP_Event event, int slot)
{
    // Events for a hidden panel or another slot are dropped without a note, because the next
    // selection fills everything from the record anyway.
    if (!m_unit || m_panel->isHidden() || slot != Slot())
        return;
    switch (event) {
    case TKova_IP_Event::StreamEntry:
        // Stream entries can come in bursts. Each one starts the delay again, so twenty entries
        // that follow one another faster than DelayMs lead to one fill after the last, not to
        // twenty. The delay is passed explicitly because a shortened restart changes the timer's
        // interval.
        m_refill.Touch(platform::GetTickCount64());
        tmrUpdateIPSheet.start(int(TDelayed_Refill::DelayMs));
        break;
    case TKova_IP_Event::Statistics: StatisticsPage->ShowIPStreamStatistics(); break;
    case TKova_IP_Event::PingResult: NetworkPage->ShowPingResult(); break;
    case TKova_IP_Event::PortRanges: AutoConfigPage->ShowDynamicPortRanges(); break;
    case TKova_IP_Event::SapSessions: SapPage->ShowSAPSessions(); break;
    case TKova_IP_Event::StreamAlarms: StatusPage->ShowResequencerDisabledAlarm(); break;
    case TKova_IP_Event::Configuration: ShowIPTransportConfiguration(); break;
    case TKova_IP_Event::SipStatistics: ShowStreamSIPStatus(); break;
    }
}

// Call it after the bridge and firmware pages are installed, since the panel looks for them once,
// while it is built. The form owns the panel, and the handlers keep a plain pointer to it.
void InstallKovaIPPages(TKova_Form& form)
{
    auto* panel = new TKovaIPPanel(form);
    form.AddFill(TKova_Status_Panel::IPTransport, [panel](int slot) { panel->TileSelected(slot); });
    form.SetStatusRefresher(TKova_Status_Panel::IPTransport, [panel](int slot) { panel->ShowIPTransportStatus(slot); });
    form.SetIPEventHandler([panel](TKova_IP_Event event, int slot) { panel->IPCardEvent(event, slot); });
    // The panel follows a configuration reply through the card's event
    // (above); only the bridge rows fill again from the new record.
    form.SetConfigurationRefresher(TKova_Status_Panel::IPTransport, [&form](int, bool) {
        if (TKovaIPBridgePage* bridge = KovaIPBridgePage(form))
            bridge->FillBridgeRows();
    });
}

// Finds the panel by the object name set in its constructor; null for a window in which it was not
// installed.
TKovaIPPanel* KovaIPPanel(const TKova_Form& form) { return form.findChild<TKovaIPPanel*>(QStringLiteral("KovaIPPanel")); }
