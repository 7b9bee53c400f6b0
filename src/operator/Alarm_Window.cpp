/*
 * Builds the alarm table window and runs its filters, refresh, sorting, export, delete and purge.
 * A filter button changes m_view and calls DisplayAlarms, which may first download unit logs or
 * read the database devices and then has m_model rebuild the rows. Long steps let events run, so
 * one handler can start inside another; m_busy, m_sorting, m_exporting and m_pickerGuard mark what
 * is under way. The stores, the database and the mode have to be set before the window is shown,
 * because showEvent already fills the table.
 */
#include "operator/Alarm_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include "database/Unit_Logs_DB.h"
#include "base/Unit_Factory.h"
#include "operator/fmPurgeLogsDlg.h"
#include "operator_tools/Log_Devices.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "stores/Record_File.h"
#include "ui/widgets/Log_Scan_Progress.h"
#include "ui/widgets/Please_Wait_Form.h"
#include "ui/widgets/PrintQelUtil.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Report_Print.h"
#include "ui/widgets/Title_Button.h"
#include "ui/widgets/Owned_Window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A QButtonGroup is exclusive by default, so checking one button of a group releases the others.
// Severity and date buttons get separate groups and can therefore be combined, such as "Major"
// with "On Date".
QToolButton* GroupedFilterButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                         QButtonGroup* group)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    group->addButton(b);
    return b;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}
} // namespace

TAlarm_Form::TAlarm_Form(QWidget* parent) : QWidget(parent, OwnedWindowFlags())
{
    setObjectName(QStringLiteral("Alarm_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Alarm Information Window"));
    resize(996, 597);
    // The size must be set before this, since rect() supplies half of it. With a free area of 1920
    // x 1040 at the origin, the centre (959, 519) minus (497, 298) puts the window at (462, 221).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Must exist before BuildControls, which hands m_model to the table and connects to its
    // signal.
    m_model = new TAlarmViewModel(m_view, this);
    BuildControls();
    AddPrintButton(this, [](QWidget* form) { return PrintForm(form); });
}

TAlarm_Form::~TAlarm_Form() = default;

void TAlarm_Form::BuildControls()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(35);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);

    Refresh_Alarm_Button = Button(panel, "Refresh_Alarm_Button", QStringLiteral("Refresh"),
                                  QStringLiteral("Refreshes the current alarms to catch any new entries.."));
    Refresh_Alarm_Button->setFlat(true);
    row->addWidget(Refresh_Alarm_Button);
    row->addWidget(new QLabel(QStringLiteral("Alarm Filter :"), panel));

    auto* severity = new QButtonGroup(this);
    Disable_Filter_SpeedButton = GroupedFilterButton(panel, "Disable_Filter_SpeedButton", QStringLiteral("All"),
                                              QStringLiteral("Apply no severity filters to the alarm "), severity);
    SpeedButton1 = GroupedFilterButton(panel, "SpeedButton1", QStringLiteral("Critical"),
                                QStringLiteral("Show only critical alarms..."), severity);
    SpeedButton2 = GroupedFilterButton(panel, "SpeedButton2", QStringLiteral("Major"),
                                QStringLiteral("Show only major alarms"), severity);
    SpeedButton4 = GroupedFilterButton(panel, "SpeedButton4", QStringLiteral("Minor"),
                                QStringLiteral("Show only minor alarms..."), severity);
    Disable_Filter_SpeedButton->setChecked(true);
    for (QToolButton* b : {Disable_Filter_SpeedButton, SpeedButton1, SpeedButton2, SpeedButton4})
        row->addWidget(b);

    auto* dates = new QButtonGroup(this);
    SpeedButton3 = GroupedFilterButton(panel, "SpeedButton3", QStringLiteral("Any Date"),
                                QStringLiteral("Apply no date filter to the alarms... "), dates);
    SpeedButton5 = GroupedFilterButton(panel, "SpeedButton5", QStringLiteral("On Date"),
                                QStringLiteral("Show only alarms for a specific date..."), dates);
    // Matches the filter that showEvent sets. The check alone filters nothing, because setChecked
    // does not emit clicked.
    SpeedButton5->setChecked(true);
    row->addWidget(SpeedButton3);
    row->addWidget(SpeedButton5);
    row->addWidget(new QLabel(QStringLiteral("Date Filter :"), panel));
    DateTimePicker = new TDateTimePicker(QDate::currentDate(), panel);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    row->addWidget(DateTimePicker);

    BitBtn1 = Button(panel, "BitBtn1", QStringLiteral("&Print"), QStringLiteral("Print the alarms..."));
    BitBtn2 = Button(panel, "BitBtn2", QStringLiteral("E&xport"), QStringLiteral("Export the alarms to a CSV file..."));
    bbtErase = Button(panel, "bbtErase", QStringLiteral("&Erase"), QStringLiteral("Purge stored alarms..."));
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addWidget(bbtErase);
    UpdateTime_Label = new QLabel(QStringLiteral("Auto Update In 0 Secs"), panel);
    UpdateTime_Label->setObjectName(QStringLiteral("UpdateTime_Label"));
    UpdateTime_Label->hide();
    row->addWidget(UpdateTime_Label);
    row->addStretch();

    ListView = new QTableView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // Also gives the table its selection model, which the RowsReplaced handler and DeleteSelected
    // rely on.
    ListView->setModel(m_model);
    // As after a reset: a selection is dropped when its rows show other alarms.
    connect(m_model, &TAlarmViewModel::RowsReplaced, ListView, [this] { ListView->selectionModel()->clear(); });
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(true);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setDefaultSectionSize(ListView->fontMetrics().height() + 4);
    ListView->horizontalHeader()->setSectionsClickable(true);
    ListView->horizontalHeader()->setHighlightSections(false);
    // Pixel widths in column order, 990 in all for a window 996 wide. The last section stretches,
    // so its 345 is only a starting value. If AlarmColumnCount grows without a new entry here, the
    // added column gets width 0.
    const int widths[AlarmColumnCount] = {100, 100, 150, 80, 175, 40, 345};
    for (int c = 0; c < AlarmColumnCount; ++c)
        ListView->setColumnWidth(c, widths[c]);
    ListView->horizontalHeader()->setStretchLastSection(true);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);

    mnuAlarms = new QMenu(this);
    mniDelete = mnuAlarms->addAction(QStringLiteral("Delete"));
    // Qt::WidgetShortcut limits the Delete key to times when the table itself has the focus, so
    // pressing it in the date picker deletes no alarms.
    auto* del = new QShortcut(QKeySequence::Delete, ListView, nullptr, nullptr, Qt::WidgetShortcut);

    // Ticks once a second for the countdown label. It is not started here; showEvent starts it
    // when AutoClearLogs is set.
    Update_Timer = new QTimer(this);
    Update_Timer->setInterval(1000);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(ListView);

    connect(Refresh_Alarm_Button, &QPushButton::clicked, this, [this] { DisplayAlarms(true); });
    connect(Disable_Filter_SpeedButton, &QToolButton::clicked, this, [this] { SetSeverity(cNone); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SetSeverity(cCritical); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SetSeverity(cMajor); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SetSeverity(cMinor); });
    // "Any Date" switches the date filter off but passes the old day back in, so the view keeps
    // it.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        m_view.SetDateFilter(false, m_view.FilterDay());
        DisplayAlarms(false);
    });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] {
        m_view.SetDateFilter(true, DateTimeToDayNumber(DateTimePicker->date().startOfDay()));
        DisplayAlarms(false);
    });
    // A typed date applies when the calendar closes up (or with "On Date").
    connect(DateTimePicker, &TDateTimePicker::CloseUp, this, &TAlarm_Form::DateTimePickerCloseUp);
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TAlarm_Form::ColumnClicked);
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuAlarms->popup(ListView->viewport()->mapToGlobal(p)); });
    connect(mniDelete, &QAction::triggered, this, &TAlarm_Form::DeleteSelected);
    connect(del, &QShortcut::activated, this, &TAlarm_Form::DeleteSelected);
    connect(BitBtn1, &QPushButton::clicked, this, &TAlarm_Form::PrintAlarms);
    connect(BitBtn2, &QPushButton::clicked, this, &TAlarm_Form::ExportCsv);
    connect(bbtErase, &QPushButton::clicked, this, &TAlarm_Form::Purge);
    connect(Update_Timer, &QTimer::timeout, this, &TAlarm_Form::TimerTick);
}

// The log and the factory stay with the window for downloads and for the database device list; the
// alarm store goes straight to the view.
void TAlarm_Form::SetStores(TLog* log, TAlarm* alarms, TUnit_Factory* factory)
{
    m_log = log;
    m_factory = factory;
    m_view.SetAlarms(alarms);
}

void TAlarm_Form::SetDatabase(TdtmNMS_DB_Connect* db)
{
    m_db = db;
    m_view.SetQuery(LogsQueryOn(db));
}

void TAlarm_Form::SetFromDB(bool value)
{
    m_view.SetFromDB(value);
    // Purge also returns at once in database mode, so the rule holds for calls that do not come
    // from the button.
    bbtErase->setEnabled(!value);
}

void TAlarm_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not reset the operator's filters and sort order or start another
    // download.
    if (event->spontaneous())
        return;
    m_busy = false;
    // Downloads over a unit's audio link can disturb a call in progress.
    const QList<TAbstractQelUnit*> active = AllowLogDownloads(m_factory);
    // Downloads have already been allowed at this point, and AllowLogDownloads has returned the
    // units with active connections. Any answer but Yes takes the permission back for those units
    // only. Database mode asks nothing, since it downloads nothing.
    if (!m_view.FromDB() && !active.isEmpty()
        && Ask(QMessageBox::Warning, QString::fromLatin1(kActiveConnectionDownloadQuestion),
               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        ForbidLogDownloads(active);
    m_model->Reset([this] { m_view.ResetSort(); });
    // Held until the first fill is done. DisplayAlarms lets events run, and a calendar closing
    // meanwhile would otherwise start a second rebuild inside the first.
    m_pickerGuard = true;
    DateTimePicker->setDate(QDate::currentDate());
    SpeedButton5->setChecked(true);
    // Set by hand because checking SpeedButton5 from code does not run its clicked handler. Each
    // opening therefore starts with today's alarms.
    m_view.SetDateFilter(true, DateTimeToDayNumber(QDate::currentDate().startOfDay()));
    DisplayAlarms(true);
    m_pickerGuard = false;
    if (AutoClearLogs) {
        m_autoRefresh.Restart(LogUpdateTime);
        UpdateTime_Label->show();
        Update_Timer->start();
    } else {
        UpdateTime_Label->hide();
        Update_Timer->stop();
    }
}

// Passing cNone lifts the severity filter. The rows are rebuilt without a download, as a filter
// only chooses among alarms already held.
void TAlarm_Form::SetSeverity(TAlarm_Category category)
{
    m_view.SetSeverityFilter(category);
    DisplayAlarms(false);
}

void TAlarm_Form::DateTimePickerCloseUp()
{
    if (m_pickerGuard)
        return;
    m_pickerGuard = true;
    const double day = DateTimeToDayNumber(DateTimePicker->date().startOfDay());
    // The day is stored even while the date filter is off, but the rows are rebuilt only when it
    // is on, since otherwise they would not change.
    m_view.SetDateFilter(m_view.DateFilter(), day);
    if (m_view.DateFilter())
        DisplayAlarms(false);
    m_pickerGuard = false;
}

void TAlarm_Form::DownloadUnitLogs()
{
    // A refresh can be asked for while a scan is letting events run; it then skips the download
    // and DisplayAlarms goes on with the alarms at hand.
    if (!m_factory || m_factory->LogScanRunning())
        return;
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    // The cancel handler captures the factory pointer itself, not the window. The progress object
    // lives on this stack frame, so ScanForNewLogs must be finished with it when it returns.
    TLog_Scan_Progress progress(*Progress_Form, [factory = m_factory] { factory->CancelLogScan(); });
    m_factory->ScanForNewLogs(&progress);
}

void TAlarm_Form::ReadDatabaseDevices()
{
    // Without a log the view gets an empty device list, which replaces the devices of an earlier
    // read.
    m_view.SetDevices(m_log ? BuildDatabaseDevices(*m_log, m_factory) : QList<TDevice_Entry>());
}

// Download matters in file mode only; in database mode the device list is read again on every
// call, filter changes included.
void TAlarm_Form::DisplayAlarms(bool Download)
{
    m_busy = true;
    if (m_view.FromDB())
        ReadDatabaseDevices();
    else if (Download)
        DownloadUnitLogs();
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    // Set by the progress form's cancel handler and read after each progress step, where the
    // callback returns false once the operator has cancelled.
    bool stop = false;
    Progress_Form->BeginOperation(QStringLiteral("Operation : Updating alarms.."), 100,
                                  [&stop](QObject*) { stop = true; });
    platform::TWaitHelper::ProcessMessages(this);
    m_model->Rebuild([&](int done, int total) {
        // Turns the row count into a percentage: 50 of 200 gives 5000 / 200 = 25. The 64-bit
        // product avoids overflow from about 21 million rows on, and qMax keeps an empty total
        // from dividing by zero.
        Progress_Form->ProgressBar->setValue(int(qint64(done) * 100 / qMax(1, total)));
        platform::TWaitHelper::ProcessMessages(this);
        return !stop;
    });
    // The handler holds a reference to the local stop, while Progress_Form outlives this call. It
    // has to be removed before the function returns, or a later cancel would write to a dead
    // variable.
    Progress_Form->SetOnCancel(nullptr);
    // The finished bar stays in sight a moment.
    platform::TWaitHelper::Pause(20, 10, this);
    Progress_Form->EndOperation();
    m_busy = false;
    // Restarted after the work, so the wait for the next automatic refresh counts from the end of
    // this one, whatever started it.
    m_autoRefresh.Restart(LogUpdateTime);
}

void TAlarm_Form::ColumnClicked(int column)
{
    // A long sort lets events run between its steps; a click meanwhile
    // waits its turn, so every click sorts the order the one before left.
    m_pendingClicks.append(column);
    // The running call further up the stack takes the queued click. If column 2 is being sorted
    // and clicks on 5 and 1 arrive, both calls return here and the outer loop sorts by 5, then by
    // 1.
    if (m_sorting)
        return;
    m_sorting = true;
    // The sort may have started inside another operation that lets events run, so the earlier
    // value is put back instead of false.
    const bool wasBusy = m_busy;
    m_busy = true;
    while (!m_pendingClicks.isEmpty())
        m_model->ColumnClicked(m_pendingClicks.takeFirst(), [this](int, int) {
            platform::TWaitHelper::ProcessMessages(this);
            return true;
        });
    m_busy = wasBusy;
    m_sorting = false;
}

// Acts on whole selected rows and passes their row numbers to the view. A read-only user is turned
// away before the question appears, and the user level also goes to the view with the request.
void TAlarm_Form::DeleteSelected()
{
    QList<int> rows;
    for (const QModelIndex& index : ListView->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    if (CurrentUserLevel == utReadOnly) {
        Ask(QMessageBox::Warning, QStringLiteral("A read-only user cannot delete alarms."));
        return;
    }
    // Database rows are only hidden from this view; say so.
    const QString question = m_view.FromDB()
        ? QStringLiteral("Hide the selected alarms from this view? They stay in the database.")
        : QStringLiteral("Permanently deleted selected alarms?");
    if (Ask(QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_busy = true;
    {
        // Alarm.dat is rewritten (file mode) under the box.
        std::unique_ptr<TPlease_Wait_Form> box;
        if (!m_view.FromDB())
            box = TPlease_Wait_Form::Show(QStringLiteral("Purging the alarms... Please wait"),
                QStringLiteral("Purging the alarms..."), this);
        // The view drops rows here, so the change runs inside Reset to keep the model and the
        // table in step with it. The surrounding block closes the wait box before m_busy is
        // cleared.
        m_model->Reset([&] { m_view.Delete(rows, CurrentUserLevel); });
    }
    m_busy = false;
}

void TAlarm_Form::ExportCsv()
{
    // Writing the file lets events run, so a second click on Export can arrive before the first
    // export has ended; it is ignored.
    if (m_exporting)
        return;
    if (m_view.RowCount() == 0) {
        Ask(QMessageBox::Information, QStringLiteral("Could not export, there are no alarms to export."));
        return;
    }
    const QString path = AskSaveFileName();
    if (path.isEmpty())
        return;
    // Counted before writing starts; the closing message quotes this number.
    const int lines = m_view.RowCount();
    m_exporting = true;
    const bool wasBusy = m_busy;
    m_busy = true;
    // The callback keeps the window responsive and returns true each time, so the operator has no
    // way to cancel an export.
    const bool written = m_view.ExportCsv(path, [this](int, int) {
        platform::TWaitHelper::ProcessMessages(this);
        return true;
    });
    m_busy = wasBusy;
    m_exporting = false;
    if (!written) {
        Ask(QMessageBox::Critical, QStringLiteral("Failed to open file for creation. Please make sure the file "
                                                  "and/or directory are not read-only."));
        return;
    }
    Ask(QMessageBox::Information,
        QStringLiteral("Export Completed. %1 lines were exported to the CSV File.").arg(lines));
}

void TAlarm_Form::PrintAlarms()
{
    if (m_view.RowCount() == 0) {
        Ask(QMessageBox::Information, QStringLiteral("Could not print, there are no alarms to print."));
        return;
    }
    // ReportPreview returns a function, which is called at once with the layout and rows built
    // from the current view. Filters and sort order therefore apply to the report too. The title
    // button's print handler passes the whole form to PrintForm instead.
    ReportPreview()(AlarmReportLayout(), AlarmReportRows(m_view), this);
}

void TAlarm_Form::Purge()
{
    if (m_view.FromDB())
        return;
    if (CurrentUserLevel == utReadOnly) {
        Ask(QMessageBox::Warning, QStringLiteral("A read-only user cannot purge alarms."));
        return;
    }
    // Stays set while the dialog is open and during the purge, and TimerTick passes it on to the
    // auto refresh countdown.
    m_busy = true;
    if (!frmPurgeLogsDlg)
        frmPurgeLogsDlg = new TfrmPurgeLogsDlg(this);
    TfrmPurgeLogsDlg* dlg = frmPurgeLogsDlg;
    dlg->SetupForAlarms();
    if (ExecModal(*dlg) == QDialog::Accepted) {
        m_pickerGuard = true;
        const bool force = dlg->chkPurgeCurrentAlarms->isChecked();
        // OlderThan stands unless one of the two other radio buttons is checked. The day count and
        // both dates are passed to the view in every case, with kind telling which of them
        // matters.
        TAlarmView::TPurge kind = TAlarmView::TPurge::OlderThan;
        if (dlg->rbtAll->isChecked())
            kind = TAlarmView::TPurge::All;
        else if (dlg->rbtDateRange->isChecked())
            kind = TAlarmView::TPurge::DateRange;
        const double from = DateTimeToDayNumber(dlg->edtFromDate->date().startOfDay());
        const double to = DateTimeToDayNumber(dlg->edtToDate->date().startOfDay());
        {
            const auto box = TPlease_Wait_Form::Show(QStringLiteral("Purging the alarm entries.. Please wait"),
                QStringLiteral("Purging the alarm entries.."), this);
            // The dialog's day count is read inside this call, so the dialog must not be deleted
            // before the purge has run.
            m_model->Reset([&] { m_view.Purge(kind, dlg->GetPurgeDays(), from, to, force, CurrentUserLevel); });
        }
        m_pickerGuard = false;
    }
    // The dialog serves one purge only. Clearing the global pointer makes the next call build a
    // new one instead of using the deleted one.
    delete dlg;
    frmPurgeLogsDlg = nullptr;
    m_busy = false;
}

void TAlarm_Form::TimerTick()
{
    bool due = false;
    UpdateTime_Label->setText(m_autoRefresh.Tick(m_busy, LogUpdateTime, due));
    if (!due)
        return;
    // DisplayAlarms lets events run, so a live timer would tick again inside the refresh. The
    // table is disabled for the same reason: the operator cannot select or delete rows while they
    // are being replaced.
    Update_Timer->stop();
    ListView->setEnabled(false);
    DisplayAlarms(true);
    ListView->setEnabled(true);
    Update_Timer->start();
}

QMessageBox::StandardButton TAlarm_Form::Ask(QMessageBox::Icon icon, const QString& text,
                                             QMessageBox::StandardButtons buttons)
{
    return ShowMessageBox(this, icon, windowTitle(), text, buttons);
}

// Returns an empty string when the operator cancels, which ExportCsv takes as the end of the
// matter. A name typed without an extension gets the default suffix, so "alarms" becomes
// "alarms.CSV".
QString TAlarm_Form::AskSaveFileName()
{
    QFileDialog dialog(this, QStringLiteral("Export current alarms to a CSV File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Comma Separated Values File (*.CSV *.csv)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    return ExecModal(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
