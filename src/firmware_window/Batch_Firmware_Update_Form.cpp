/*
 * Updates the firmware of a batch of units through a four-page wizard: choose release and units,
 * wait for a scan, settle an action per card, then upload and watch. Entering a page does that
 * page's work in PageChanged, and validateCurrentPage holds the questions that can stop a step.
 * Unit items live in m_units, their actions point into m_packages, and the list rows refer to
 * both, so clearing follows that order. Progress callbacks only mark rows; timers redraw them and
 * close the batch. Units created just for the batch are deleted from the factory with their last
 * item.
 */
#include "firmware_window/Batch_Firmware_Update_Form.h"

#include "Main_Window_Rules.h"
#include "base/Abstract_Qel_Unit.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "firmware_window/Release_Loading.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "settings/KCS_Global.h"
#include "util/uIPUtils.h"
#include "ui/widgets/Owned_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// A page whose Next (or Finish, on the last page) follows a rule of the window.
class TBatchWizardPage : public QWizardPage {
public:
    TBatchWizardPage(const QString& title, const QString& subTitle)
    {
        setTitle(title);
        setSubTitle(subTitle);
    }
    // An unset rule counts as complete, so the welcome and summary pages keep Next enabled and
    // leave their checks to validateCurrentPage.
    bool isComplete() const override { return !Complete || Complete(); }
    // QWizard asks isComplete again only on this signal, so call it after changing anything that
    // Complete reads.
    void Changed() { emit completeChanged(); }
    std::function<bool()> Complete;
};

// The cast holds because each page of this window is built as a TBatchWizardPage by the Build
// functions; a plain QWizardPage must not be passed here.
void PageChangedOf(QWizardPage* page)
{
    static_cast<TBatchWizardPage*>(page)->Changed();
}

// The small icons of the lists and the menu.
enum TBatchIcon {
    // The values are indexes into m_icons, filled once by the constructor. Numbers may be skipped
    // (2 and 6 are), but the highest must stay below the size of m_icons.
    biUnit = 0, biUpgrade = 1, biDoNothing = 3, biDone = 4, biFailed = 5, biWarning = 7, biCard = 8,
    biNoFirmware = 9, biUnitUpload = 10, biPending = 11, biBusy = 12, biLocked = 13
};

QIcon MakeBatchIcon(TBatchIcon icon)
{
    QStyle* style = QApplication::style();
    switch (icon) {
    case biUnit: return style->standardIcon(QStyle::SP_ComputerIcon);
    case biUpgrade: return style->standardIcon(QStyle::SP_ArrowUp);
    case biDoNothing: return style->standardIcon(QStyle::SP_ArrowRight);
    case biDone: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case biFailed: return style->standardIcon(QStyle::SP_DialogCancelButton);
    case biWarning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case biCard: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case biNoFirmware: return style->standardIcon(QStyle::SP_MediaSeekForward);
    case biUnitUpload: return style->standardIcon(QStyle::SP_FileDialogToParent);
    case biPending: return style->standardIcon(QStyle::SP_BrowserReload);
    case biBusy: return style->standardIcon(QStyle::SP_MediaPlay);
    case biLocked: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    }
    // Indexes without an enumerator, such as 2 and 6, end here with a null icon, which lets the
    // constructor run through the whole range.
    return {};
}

// Failed shares the final return with any value outside the enumeration, so an unexpected status
// shows as a failure and not as a good connection.
TBatchIcon StatusIcon(TBatchStatusIcon icon)
{
    switch (icon) {
    case TBatchStatusIcon::Connected: return biDone;
    case TBatchStatusIcon::Locked: return biLocked;
    case TBatchStatusIcon::Warning: return biWarning;
    case TBatchStatusIcon::Failed: break;
    }
    return biFailed;
}

// State 0 and any number not listed count as pending; FillProcessingList and RefreshProcessingList
// both map the row's state through here, so the two stay alike.
TBatchIcon ProgressIcon(int state)
{
    switch (state) {
    case 1: return biBusy;
    case 2: return biDone;
    case 3: return biFailed;
    }
    return biPending;
}

TBatchIcon ActionIcon(TUpgradeAction action)
{
    switch (action) {
    case uaUpgrade: return biUpgrade;
    case uaDoNothing: return biDoNothing;
    case uaNoFirmware: break;
    }
    return biNoFirmware;
}

// Latin-1 maps each byte to one character, so no byte can fail to convert; text in another
// encoding would come out as wrong characters.
QString Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Each column is a caption and a width in pixels; a width of 0 keeps Qt's default width, as the
// Slot columns do.
QTreeWidget* MakeList(QWidget* parent, const char* name, const QList<std::pair<const char*, int>>& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(16, 16));
    QStringList captions;
    for (const auto& column : columns)
        captions << QString::fromLatin1(column.first);
    // The header labels also set the number of columns, so they come before the widths.
    list->setHeaderLabels(captions);
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].second > 0)
            list->setColumnWidth(c, columns[c].second);
    return list;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The dialogs' filters ("Caption|pattern|..." pairs) as Qt writes them.
QString QtFilter(const char* filter)
{
    // "Text Files|*.txt|All Files|*.*" splits into four parts and becomes "Text Files (*.txt);;All
    // Files (*.*)". Several patterns in one part are separated by semicolons, which Qt wants as
    // spaces.
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    QStringList out;
    // Steps by pairs; a last caption without a pattern is dropped instead of being read past the
    // end.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

constexpr const char* UnitListFilter = "Text Files|*.txt|All Files|*.*";
// One role with three uses: the item pointer in lvUnits, the index into m_actionRows in
// lvActionPlan, and the last drawn state in column 4 of lvProcessing.
constexpr int ItemRole = Qt::UserRole;

} // namespace

// A given unit makes this a single-unit window: only that unit is listed and UpdateButtons never
// enables Back. Without one, the list starts with the factory's units. Engineer mode is read once
// here, so a later change does not reach an open window.
TBatch_Firmware_Update_Form::TBatch_Firmware_Update_Form(TUnit_Factory* unitFactory,
    TComputer_Factory* computerFactory, TAbstractQelUnit* unit, TBatchFirmwareHost host, QWidget* parent)
    : QWizard(parent, OwnedWindowFlags())
    , m_unitFactory(unitFactory)
    , m_computerFactory(computerFactory)
    , m_host(std::move(host))
    , m_singleUnit(unit != nullptr)
    , m_engineer(GetEngineerMode())
{
    setObjectName(QStringLiteral("Batch_Firmware_Update_Form"));
    setWindowTitle(QStringLiteral("Firmware Update"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveCustomButton1);
    setOption(QWizard::HaveCustomButton2);
    setOption(QWizard::HaveCustomButton3);
    setOption(QWizard::HaveHelpButton);
    setOption(QWizard::NoBackButtonOnStartPage);
    // QWizard's own Back button is left out, because its step to the previous page is not wanted:
    // the custom button in its place returns to the welcome page.
    setButtonLayout({ QWizard::Stretch, QWizard::CustomButton2, QWizard::CustomButton3, QWizard::CustomButton1,
        QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton, QWizard::HelpButton });
    setButtonText(QWizard::CustomButton2, QStringLiteral("To &Start Page"));
    setButtonText(QWizard::CustomButton3, QStringLiteral("To &Last Page"));
    setButtonText(QWizard::CustomButton1, QStringLiteral("< &Back"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Next >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Finish"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Cancel"));
    setButtonText(QWizard::HelpButton, QStringLiteral("&Help"));
    button(QWizard::CustomButton1)->setObjectName(QStringLiteral("btnBack"));
    button(QWizard::CustomButton2)->setObjectName(QStringLiteral("btnToStartPage"));
    button(QWizard::CustomButton3)->setObjectName(QStringLiteral("btnToLastPage"));

    Box = m_host.Box ? m_host.Box.Over(this) : MessageBoxFunction(this);
    // The three choosers are replaceable functions, and the click handlers test them before the
    // call. A cancelled dialog gives an empty string, which the handlers take as no choice.
    AskAddress = [this] {
        return InModalLoop([&] {
            return QInputDialog::getText(this, QStringLiteral("IP Address"), QStringLiteral("Please Enter Unit IP Address"));
        });
    };
    ChooseUnitListFile = [this](bool save) {
        const QString filter = QtFilter(UnitListFilter);
        if (!save)
            return InModalLoop([&] { return QFileDialog::getOpenFileName(this, QString(), QString(), filter); });
        QString file = InModalLoop([&] { return QFileDialog::getSaveFileName(this, QString(), QString(), filter); });
        // Only a name without a suffix is completed: "units" becomes "units.txt", while
        // "units.csv" stays as typed.
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".txt");
        return file;
    };
    ChooseReleaseFile = [this] {
        return InModalLoop([&] {
            return QFileDialog::getOpenFileName(this, QString(), ReleaseFile(), QtFilter(SystemReleaseFilter));
        });
    };

    // The icons come before the pages, since BuildSummaryPage already takes two of them for its
    // menu.
    for (int i = 0; i < int(m_icons.size()); ++i)
        m_icons[size_t(i)] = MakeBatchIcon(TBatchIcon(i));
    BuildWelcomePage();
    BuildScanningPage();
    BuildSummaryPage();
    BuildProcessingPage();
    setPage(wpWelcome, pgWelcome);
    setPage(wpScanning, pgScanning);
    setPage(wpActionSummary, pgActionSummary);
    setPage(wpActionProcessing, pgActionProcessing);

    // The callbacks are in place before restart() below, whose page change starts the first of
    // these timers.
    tmrUnitStatus.OnTimer = [this] { tmrUnitStatusTimer(); };
    tmrScanning.OnTimer = [this] { tmrScanningTimer(); };
    tmrUpdateComplete.OnTimer = [this] { tmrUpdateCompleteTimer(); };
    tmrProcessingRefresh.OnTimer = [this] { RefreshProcessingList(); };

    // Connected before restart(), so that showing the first page also runs PageChanged.
    connect(this, &QWizard::currentIdChanged, this, &TBatch_Firmware_Update_Form::PageChanged);
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which == QWizard::CustomButton1)
            btnBackClick();
        else if (which == QWizard::CustomButton2)
            btnToStartPageClick();
        else if (which == QWizard::CustomButton3)
            btnToLastPageClick();
    });
    connect(this, &QWizard::helpRequested, this, &TBatch_Firmware_Update_Form::btnHelpClick);

    // The unit list can be filled only now, because AddRow writes into lvUnits, which
    // BuildWelcomePage creates.
    if (unit)
        AddExistingUnit(unit);
    else
        FillUnitsFromFactory();

    resize(760, 560);
    // Without a primary screen the window stays where the system places it.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Shows the welcome page and so reaches PageChanged, which starts the status timer and sets
    // the buttons.
    restart();
}

TBatch_Firmware_Update_Form::~TBatch_Firmware_Update_Form()
{
    // The timers stop first, so none of their callbacks can run while the lists they walk are
    // being taken down.
    tmrUnitStatus.Stop();
    tmrScanning.Stop();
    tmrUpdateComplete.Stop();
    tmrProcessingRefresh.Stop();
    // Goes row by row, which also deletes the temporary units from the factory; clearing m_units
    // alone would leave them there.
    ClearUnitList();
    // The items go before the release their actions point into.
    m_units.Clear();
}

// ---- pages -------------------------------------------------------------------

void TBatch_Firmware_Update_Form::BuildWelcomePage()
{
    auto* page = new TBatchWizardPage(QStringLiteral("Welcome"),
        QStringLiteral("Welcome To The Firmware Update Wizard. This wizard will guide you through updating the "
                       "firmware of your Qel units."));
    pgWelcome = page;
    page->setObjectName(QStringLiteral("wpWelcome"));
    auto* layout = new QVBoxLayout(page);

    auto* firmware = new QGroupBox(QStringLiteral("Firmware"), page);
    auto* firmwareLayout = new QVBoxLayout(firmware);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Select Firmware:"), firmware));
    edtFirmwareFilename = new QLineEdit(firmware);
    edtFirmwareFilename->setObjectName(QStringLiteral("edtFirmwareFilename"));
    fileRow->addWidget(edtFirmwareFilename, 1);
    btnBrowseFirmware = MakeButton(firmware, "btnBrowseFirmware", "...");
    fileRow->addWidget(btnBrowseFirmware);
    firmwareLayout->addLayout(fileRow);
    lblFirmwareDetails = new QLabel(firmware);
    lblFirmwareDetails->setObjectName(QStringLiteral("lblFirmwareDetails"));
    lblFirmwareDetails->setWordWrap(true);
    firmwareLayout->addWidget(lblFirmwareDetails);
    layout->addWidget(firmware);

    auto* units = new QGroupBox(QStringLiteral("Units To Update"), page);
    auto* unitsLayout = new QHBoxLayout(units);
    lvUnits = MakeList(units, "lvUnits", { { "IP Address", 240 }, { "Status", 200 } });
    // Several rows may be chosen at once, because btnRemoveClick removes the whole selection.
    lvUnits->setSelectionMode(QAbstractItemView::ExtendedSelection);
    unitsLayout->addWidget(lvUnits, 1);
    auto* buttons = new QVBoxLayout;
    btnAdd = MakeButton(units, "btnAdd", "Add...");
    btnRemove = MakeButton(units, "btnRemove", "Remove");
    btnImport = MakeButton(units, "btnImport", "Import...");
    btnExport = MakeButton(units, "btnExport", "Export...");
    for (QPushButton* b : { btnAdd, btnRemove, btnImport, btnExport })
        buttons->addWidget(b);
    buttons->addStretch();
    unitsLayout->addLayout(buttons);
    layout->addWidget(units, 1);
    chkUseConnectedUnits = new QCheckBox(QStringLiteral("Update units currently connected to NMS"), page);
    chkUseConnectedUnits->setObjectName(QStringLiteral("chkUseConnectedUnits"));
    chkUseConnectedUnits->setChecked(true);
    layout->addWidget(chkUseConnectedUnits);

    // Typing and SetReleaseFile both arrive here through textChanged, so the release is examined
    // the same way for either.
    connect(edtFirmwareFilename, &QLineEdit::textChanged, this, [this] { ReleaseFileChanged(); });
    connect(btnBrowseFirmware, &QPushButton::clicked, this, [this] {
        const QString file = ChooseReleaseFile ? ChooseReleaseFile() : QString();
        if (!file.isEmpty())
            SetReleaseFile(file);
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    // Uses clicked, which only the operator causes. The setChecked(false) calls after adding,
    // removing or importing therefore do not run the handler.
    connect(chkUseConnectedUnits, &QCheckBox::clicked, this, [this] { chkUseConnectedUnitsClick(); });
}

void TBatch_Firmware_Update_Form::BuildScanningPage()
{
    auto* page = new TBatchWizardPage(QStringLiteral("Scanning Units"),
        QStringLiteral("Please wait while the Firmware Update wizard scans the configuration and current firmware "
                       "versions of the selected units."));
    pgScanning = page;
    page->setObjectName(QStringLiteral("wpScanning"));
    // Next waits for the scan's end, which moves on by itself.
    page->Complete = [] { return false; };
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    aniScanning = new QProgressBar(page);
    aniScanning->setObjectName(QStringLiteral("aniScanning"));
    aniScanning->setTextVisible(false);
    // With the range 0 to 1 the bar stands still; PageChanged sets 0 to 0 during the scan, which
    // Qt draws as a busy bar.
    aniScanning->setRange(0, 1);
    aniScanning->setFixedWidth(200);
    layout->addWidget(aniScanning, 0, Qt::AlignHCenter);
    lblScanning = new QLabel(QStringLiteral("Scanning units... Please wait..."), page);
    lblScanning->setObjectName(QStringLiteral("lblScanning"));
    layout->addWidget(lblScanning, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void TBatch_Firmware_Update_Form::BuildSummaryPage()
{
    auto* page = new TBatchWizardPage(QStringLiteral("Update Actions"),
        QStringLiteral("Please check the summary of the update actions to be performed. You can change the action if "
                       "required."));
    pgActionSummary = page;
    page->setObjectName(QStringLiteral("wpActionSummary"));
    auto* layout = new QVBoxLayout(page);
    // UpdateActionRow writes its icon to column 5, the Action column, by number; a column added or
    // moved here has to be followed there.
    lvActionPlan = MakeList(page, "lvActionPlan",
        { { "Unit", 180 }, { "Slot", 0 }, { "Card Type", 150 }, { "Current Version", 120 }, { "New Version", 120 },
            { "Action", 120 } });
    lvActionPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only engineers can choose several rows, which is what btnUpdateSelected works on. Update and
    // Skip act on one row, the first selected one that has an action.
    lvActionPlan->setSelectionMode(
        m_engineer ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    lvActionPlan->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lvActionPlan, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnUpdate = MakeButton(page, "btnUpdate", "Update");
    btnUpdate->setToolTip(QStringLiteral("Force application of new firmware"));
    btnSkip = MakeButton(page, "btnSkip", "Skip");
    btnSkip->setToolTip(QStringLiteral("Skip updating selected firmware"));
    btnUpdateSelected = MakeButton(page, "btnUpdateSelected", "Update Selected");
    btnUpdateSelected->setVisible(m_engineer);
    buttons->addWidget(btnUpdateSelected);
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnSkip);
    layout->addLayout(buttons);

    pmActions = new QMenu(this);
    pmActions->setObjectName(QStringLiteral("pmActions"));
    mniUpdate = pmActions->addAction(QStringLiteral("Update"));
    mniUpdate->setObjectName(QStringLiteral("mniUpdate"));
    mniUpdate->setIcon(Icon(biUpgrade));
    mniSkip = pmActions->addAction(QStringLiteral("Skip"));
    mniSkip->setObjectName(QStringLiteral("mniSkip"));
    mniSkip->setIcon(Icon(biDoNothing));

    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { btnSkipClick(); });
    connect(btnUpdateSelected, &QPushButton::clicked, this, [this] { btnUpdateSelectedClick(); });
    connect(mniUpdate, &QAction::triggered, this, [this] { btnUpdateClick(); });
    connect(mniSkip, &QAction::triggered, this, [this] { btnSkipClick(); });
    // A scroll area reports the menu position in the coordinates of its viewport, so the viewport
    // does the mapping; mapping from the list itself would be off by the header.
    connect(lvActionPlan, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { ExecMenu(*pmActions, lvActionPlan->viewport()->mapToGlobal(at)); });
    connect(lvActionPlan, &QTreeWidget::itemSelectionChanged, this, [this] { ActionSelectionChanged(); });
}

void TBatch_Firmware_Update_Form::BuildProcessingPage()
{
    auto* page = new TBatchWizardPage(QStringLiteral("Updating In Progress"),
        QStringLiteral("Please wait while the firmware update wizard updates the units."));
    pgActionProcessing = page;
    page->setObjectName(QStringLiteral("wpActionProcessing"));
    // Finish waits for the end of the batch.
    page->Complete = [this] { return m_finished; };
    auto* layout = new QVBoxLayout(page);
    // Progress is column 4, which FillProcessingList and RefreshProcessingList address by number.
    lvProcessing = MakeList(page, "lvProcessing",
        { { "Unit", 180 }, { "Slot", 0 }, { "Card Type", 150 }, { "Action", 120 }, { "Progress", 240 } });
    // The list only reports, so no row can be selected.
    lvProcessing->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(lvProcessing, 1);
}

// ---- page changes ------------------------------------------------------------

void TBatch_Firmware_Update_Form::PageChanged(int id)
{
    // QWizard reports -1 while it resets itself, as in restart(); no page is shown then and the
    // page of the new start follows in a second call.
    if (id < 0)
        return;
    // The summary page turns Next into Update with a warning icon, so both are put back on each
    // change before the page gets its own look.
    setButtonText(QWizard::NextButton, QStringLiteral("&Next >"));
    button(QWizard::NextButton)->setIcon(QIcon());
    // The status column is visible on the welcome page only, so the units are polled only there.
    if (id == wpWelcome)
        tmrUnitStatus.Start();
    else
        tmrUnitStatus.Stop();
    // Covers each way out of the scanning page, so that a scan left early cannot turn a page
    // later.
    if (id != wpScanning) {
        tmrScanning.Stop();
        aniScanning->setRange(0, 1);
    }
    switch (id) {
    case wpWelcome:
        tmrProcessingRefresh.Stop();
        // From now on late reports of a finished batch are ignored by EndTest until
        // StartProcessing sets the flag again.
        m_processingStarted = false;
        break;
    case wpScanning:
        aniScanning->setRange(0, 0);
        // An item may have lost its unit, so the pointer is tested before the request goes out.
        for (int i = 0; i < m_units.Count(); ++i)
            if (TAbstractQelUnit* unit = m_units.GetItem(i)->Unit)
                unit->RequestAllConfiguration();
        // The scan lasts as long as this timer: its end turns the page, and the plan is then made
        // from what the units hold at that moment.
        tmrScanning.Start();
        break;
    case wpActionSummary:
        // The plan comes first, because the rows of the list point to the actions it creates.
        PlanActions();
        FillActionList();
        setButtonText(QWizard::NextButton, QStringLiteral("&Update"));
        button(QWizard::NextButton)->setIcon(Icon(biWarning));
        break;
    case wpActionProcessing:
        StartProcessing();
        break;
    default:
        break;
    }
    // Comes last, since the buttons depend on m_finished, which StartProcessing has just reset on
    // the processing page.
    UpdateButtons();
}

void TBatch_Firmware_Update_Form::UpdateButtons()
{
    // Back is allowed in two cases, both needing a window opened for the whole batch: on the
    // summary, and on the processing page once m_finished is set. During an upload, and in a
    // single-unit window, it stays off.
    bool back = false;
    switch (currentId()) {
    case wpActionSummary: back = !m_singleUnit; break;
    case wpActionProcessing: back = m_finished && !m_singleUnit; break;
    default: break;
    }
    button(QWizard::CustomButton1)->setEnabled(back);
    // Back returns to the welcome page, so the start page is the same step.
    // The last page is one checked step away only from the action summary:
    // from the earlier pages it would start a batch nothing was planned for.
    button(QWizard::CustomButton2)->setEnabled(back);
    button(QWizard::CustomButton3)->setEnabled(currentId() == wpActionSummary);
    // The processing page shows only Back, Finish and Cancel.
    const bool processing = currentId() == wpActionProcessing;
    for (QWizard::WizardButton which : { QWizard::CustomButton2, QWizard::CustomButton3, QWizard::HelpButton })
        button(which)->setVisible(!processing);
}

// QWizard calls this from next() and from Finish, and false keeps the page. Because next() passes
// here too, OpenForUnit and the last-page button cannot get round the questions.
bool TBatch_Firmware_Update_Form::validateCurrentPage()
{
    switch (currentId()) {
    case wpWelcome: return WelcomeChecks();
    case wpActionSummary: return Ask(QStringLiteral("Proceed with firmware update?"));
    default: return QWizard::validateCurrentPage();
    }
}

void TBatch_Firmware_Update_Form::cleanupPage(int)
{
    // The pages keep what they show until they are entered again.
}

void TBatch_Firmware_Update_Form::btnBackClick()
{
    // Tests the enabled state again, so that UpdateButtons remains the one place that decides when
    // going back is allowed.
    if (!button(QWizard::CustomButton1)->isEnabled())
        return;
    // Back always returns to the welcome page; a later Next plans afresh.
    restart();
}

void TBatch_Firmware_Update_Form::btnToStartPageClick()
{
    if (button(QWizard::CustomButton2)->isEnabled())
        restart();
}

void TBatch_Firmware_Update_Form::btnToLastPageClick()
{
    // The same checked step as Update: the question comes first.
    if (button(QWizard::CustomButton3)->isEnabled() && currentId() == wpActionSummary)
        next();
}

void TBatch_Firmware_Update_Form::btnHelpClick()
{
    const QString failure = OpenApplicationHelp();
    if (!failure.isEmpty())
        Show(QMessageBox::Information, failure);
}

// An error ends the check at once; the standby and active stream questions follow, and the first
// No keeps the operator on the welcome page.
bool TBatch_Firmware_Update_Form::WelcomeChecks()
{
    QList<TAbstractQelUnit*> units;
    // Reads m_units and not the visible rows, so addresses listed with an unknown unit type take
    // no part in the check. The list may hold null for an item whose unit is gone.
    for (int i = 0; i < m_units.Count(); ++i)
        units.append(m_units.GetItem(i)->Unit.data());
    const TBatchWelcomeCheck check = CheckBatchWelcome(ReleaseFile(), units);
    if (!check.Error.isEmpty()) {
        Show(QMessageBox::Critical, check.Error);
        return false;
    }
    if (check.AskStandby && !Ask(QString::fromLatin1(StandbyQuestion)))
        return false;
    if (check.AskActiveStream && !Ask(QString::fromLatin1(ActiveStreamQuestion)))
        return false;
    return true;
}

// Acts as if the operator had chosen the file and pressed Next, with the same checks. If the
// window is already past the welcome page, only the file name changes, and no page is turned.
void TBatch_Firmware_Update_Form::OpenForUnit(const QString& releaseFile)
{
    SetReleaseFile(releaseFile);
    if (currentId() == wpWelcome)
        next();
}

void TBatch_Firmware_Update_Form::CheckTimers()
{
    tmrUnitStatus.Check();
    tmrScanning.Check();
    tmrUpdateComplete.Check();
    tmrProcessingRefresh.Check();
}

void TBatch_Firmware_Update_Form::reject()
{
    // Nothing is asked once the batch has ended, nor when the program's waits are cancelled, where
    // a question would hold things up. Otherwise a No leaves the window and the batch as they are.
    if (!m_finished && !platform::TWaitHelper::WaitsCancelled()) {
        const bool running = currentId() == wpActionProcessing;
        const QString question = running
            ? QStringLiteral("Firmware update is currently in progress. Are you sure you want to cancel?\r\n"
                             "Please note, aborting the firmware update will stop any more cards being programmed, "
                             "although the card currently programming will complete.")
            : QStringLiteral("Cancel firmware updating?");
        if (!Ask(question))
            return;
    }
    tmrUnitStatus.Stop();
    // Removes the temporary units from the factory on cancel already, without waiting for the
    // window to be destroyed.
    ClearUnitList();
    QWizard::reject();
}

void TBatch_Firmware_Update_Form::Show(QMessageBox::Icon icon, const QString& text)
{
    // Without a box function the message is dropped.
    if (Box)
        Box(icon, text, QMessageBox::Ok);
    BackInFront();
}

bool TBatch_Firmware_Update_Form::Ask(const QString& text)
{
    // Anything but a clear Yes counts as No, including a missing box function, so a step that
    // needs consent is not taken without it.
    const bool yes = Box && Box(QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    BackInFront();
    return yes;
}

void TBatch_Firmware_Update_Form::BackInFront()
{
    // A box of the program's hands the activation back to the main window
    // when it closes; this window stays where the operator was working.
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

// ---- welcome page ------------------------------------------------------------

QString TBatch_Firmware_Update_Form::ReleaseFile() const
{
    return edtFirmwareFilename->text();
}

void TBatch_Firmware_Update_Form::SetReleaseFile(const QString& fileName)
{
    // setText emits textChanged only for a different text. For the same name the handler is called
    // directly, so that choosing a file again also reads it again.
    if (edtFirmwareFilename->text() == fileName)
        ReleaseFileChanged();
    else
        edtFirmwareFilename->setText(fileName);
}

void TBatch_Firmware_Update_Form::ReleaseFileChanged()
{
    const QString file = ReleaseFile();
    // Runs on each keystroke, so a half-typed name is the normal case here: it is passed over
    // without a message and the details keep their last text.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    QFile release(file);
    // Only a file that opens and starts with these eight bytes has its header read; a shorter or
    // different file leaves the label as it was.
    if (release.open(QIODevice::ReadOnly) && release.read(8) == "qelkovar")
        lblFirmwareDetails->setText(Text(ReadSystemReleaseHeader(file).ContentDescription));
    FallbackIsdnCheck(file);
}

// A Cassedo in the batch and a release for it, but no fallback ISDN
// protocol set: the operator may set it now.
void TBatch_Firmware_Update_Form::FallbackIsdnCheck(const QString& fileName)
{
    // With a protocol set there is nothing to ask, and the release need not be loaded.
    if (!IsdnProtocols.isEmpty())
        return;
    // The package unit types of the models in the batch that may fall back.
    QList<QByteArray> unitTypes;
    for (int i = 0; i < m_units.Count(); ++i) {
        const TAbstractQelUnit* unit = m_units.GetItem(i)->Unit;
        if (!unit)
            continue;
        const TQelUnitType type = unit->QelUnitType();
        // The planner is chosen by the unit's type and also names the unit type as packages write
        // it. The same type may be appended twice, which does no harm, as the list is only
        // searched.
        if (UnitFirmwarePlanner(type).UsesFallbackIsdnProtocol(type))
            unitTypes.append(UnitFirmwarePlanner(type).PackageUnitType(type));
    }
    // Ends here when no unit of the batch uses the fallback, before the whole release is loaded.
    if (unitTypes.isEmpty())
        return;
    // This copy serves the question only and is dropped at the end; PlanActions loads the release
    // again for the batch.
    TSystemReleaseRead release;
    LoadSystemReleaseWithProgress(fileName, release, this);
    bool fallbackPackage = false;
    // The package's type is put in upper case before the search, so the names in unitTypes must be
    // in upper case to match. After the first match the remaining packages are not compared.
    for (const auto& item : release.Packages)
        fallbackPackage
            = fallbackPackage || (item->Package && unitTypes.contains(item->Package->Info.UnitType.toUpper()));
    if (!fallbackPackage)
        return;
    if (Ask(QStringLiteral("The fallback Cassedo ISDN protocol selection is not set. This protocol select is used when "
                           "the NMS is unable to identify which ISDN protocols the Cassedo is using. Would you like to "
                           "configure this now?"))
        && m_host.OpenSettings)
        m_host.OpenSettings();
}

const QIcon& TBatch_Firmware_Update_Form::Icon(int index) const
{
    return m_icons.at(size_t(index));
}

TUpgradeUnitItem* TBatch_Firmware_Update_Form::RowItem(QTreeWidgetItem* row) const
{
    // The row holds a bare pointer, stored as a number, and does not own the item. It is valid
    // while m_units keeps the item, which is why RemoveRow takes both away together. A row added
    // without an item stores 0 and gives null.
    return row ? reinterpret_cast<TUpgradeUnitItem*>(row->data(0, ItemRole).value<quintptr>()) : nullptr;
}

// A null item makes a row for display only: it gets the failed icon, and the status timer, export
// and batch pass over it.
void TBatch_Firmware_Update_Form::AddRow(TUpgradeUnitItem* item, const QByteArray& caption, const QByteArray& status)
{
    auto* row = new QTreeWidgetItem(lvUnits, { Text(caption), Text(status) });
    row->setIcon(0, Icon(biUnit));
    row->setData(0, ItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    if (!item)
        row->setIcon(1, Icon(biFailed));
}

void TBatch_Firmware_Update_Form::AddExistingUnit(TAbstractQelUnit* unit)
{
    // The status text is a placeholder until the next tick of tmrUnitStatus puts the real one in
    // its place.
    AddRow(m_units.Add(unit), unit->ShortDescription(), "Connecting...");
}

bool TBatch_Firmware_Update_Form::IsTemporaryUnit(const TAbstractQelUnit* unit) const
{
    // Entries clear themselves when their unit is deleted, so a null argument could match one of
    // them; callers test the unit first.
    for (const QPointer<TAbstractQelUnit>& temporary : m_temporary)
        if (temporary == unit)
            return true;
    return false;
}

// Creates a unit that exists for this batch only, and returns null if that is refused. The
// operator has then been told why, except when the window has no factory at all.
TAbstractQelUnit* TBatch_Firmware_Update_Form::CreateTemporaryUnit(TQelUnitType type, const QByteArray& address)
{
    if (!m_unitFactory)
        return nullptr;
    // Temporary units take places in the factory like any others, so the limit is tested before
    // one is created.
    if (m_unitFactory->Kova_Unit_Count() >= TUnit_Factory::MaxUnits) {
        Show(QMessageBox::Warning, UnitLimitText());
        return nullptr;
    }
    TAbstractQelUnit* unit = m_unitFactory->CreateUnit(type);
    if (!unit) {
        Show(QMessageBox::Warning, QStringLiteral("This application cannot add a unit of this type."));
        return nullptr;
    }
    // The address is trimmed, turned into a number and written back, so that it is stored in one
    // form however it was typed. It is set before the unit is attached and made active.
    unit->SetIPAddress(IPToText(IPTextToLongWord(address.trimmed())));
    if (TComputer* computer = m_computerFactory ? m_computerFactory->GetComputer() : nullptr)
        unit->AttachToComputer(computer, true);
    unit->SetParentNode(m_host.CurrentBranch ? m_host.CurrentBranch() : nullptr);
    unit->SetParentId(0);
    unit->SetActive(true);
    // The profile does not keep it.
    unit->setProperty("BatchOnly", true);
    // This list is what tells the window's own units from the operator's: RemoveRow deletes from
    // the factory only what is noted here.
    m_temporary.append(unit);
    return unit;
}

// Takes an address into the batch. The detected type matters only when the factory has no unit at
// the address; null then means that the type is not known. FactoryFull stands for each failure of
// CreateTemporaryUnit, not just for the limit.
TBatch_Firmware_Update_Form::TAddResult TBatch_Firmware_Update_Form::AddUnitToBatch(const QByteArray& address,
    const TQelUnitType* detected)
{
    // A unit of the factory at this address (however it is written) is the
    // one to update: a second object for the same address would take its
    // place in the address index.
    if (TAbstractQelUnit* unit = m_unitFactory ? m_unitFactory->FindUnitByNormalisedIPAddress(address) : nullptr) {
        AddExistingUnit(unit);
        return TAddResult::Added;
    }
    if (!detected) {
        // Listed for the operator to see; the batch does not take it.
        AddRow(nullptr, address, UnitTypeUnknownText);
        return TAddResult::Unknown;
    }
    TAbstractQelUnit* unit = CreateTemporaryUnit(*detected, address);
    if (!unit)
        return TAddResult::FactoryFull;
    AddExistingUnit(unit);
    return TAddResult::Added;
}

void TBatch_Firmware_Update_Form::RemoveRow(QTreeWidgetItem* row)
{
    // The item is read before the row is deleted, since the row holds the only link to it.
    // Deleting the row also takes it out of the list.
    TUpgradeUnitItem* item = RowItem(row);
    delete row;
    if (!item)
        return;
    // Kept apart from the item, which is gone after Remove, and guarded in case the unit goes with
    // it.
    const QPointer<TAbstractQelUnit> unit = item->Unit;
    m_units.Remove(m_units.IndexOf(item));
    // A unit can be in the batch through more than one item. With two, removing the first still
    // finds the second and keeps the unit; removing the second deletes it.
    if (unit && IsTemporaryUnit(unit) && !m_units.FirstItemOf(unit)) {
        // Taken off the list while the pointer still names the unit, before the factory deletes
        // it.
        m_temporary.removeAll(unit);
        if (m_unitFactory)
            m_unitFactory->DeleteUnit(unit);
    }
}

void TBatch_Firmware_Update_Form::ClearUnitList()
{
    // Takes the top row each time, because the rows below move up. The loop ends because RemoveRow
    // deletes the row even when it has no item.
    while (lvUnits->topLevelItemCount() > 0)
        RemoveRow(lvUnits->topLevelItem(0));
}

void TBatch_Firmware_Update_Form::FillUnitsFromFactory()
{
    if (!m_unitFactory)
        return;
    for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i)
        if (TAbstractQelUnit* unit = m_unitFactory->GetUnit(i))
            AddExistingUnit(unit);
}

void TBatch_Firmware_Update_Form::btnAddClick()
{
    const QByteArray address = (AskAddress ? AskAddress() : QString()).trimmed().toLatin1();
    if (address.isEmpty())
        return;
    // A unit the factory already has needs no detection, so its address can be added even while
    // the unit does not answer.
    const bool known = m_unitFactory && m_unitFactory->FindUnitByNormalisedIPAddress(address);
    TQelUnitType type = DefaultUnitType;
    if (!known) {
        if (!m_computerFactory || !m_computerFactory->DetectUnitType(address, type)) {
            Show(QMessageBox::Critical, QString::fromLatin1(UnitTypeUnknownText));
            return;
        }
    }
    // A known address is passed without a type, because the start value in type was never detected
    // and must not be used.
    if (AddUnitToBatch(address, known ? nullptr : &type) != TAddResult::Added)
        return;
    // The list no longer matches the connected units, so the box is cleared; the units already
    // listed stay.
    chkUseConnectedUnits->setChecked(false);
}

void TBatch_Firmware_Update_Form::btnRemoveClick()
{
    // The selection is a copy, so deleting rows in the loop below does not disturb it.
    const QList<QTreeWidgetItem*> rows = lvUnits->selectedItems();
    if (rows.isEmpty()) {
        Show(QMessageBox::Critical, QStringLiteral("Please select units to remove"));
        return;
    }
    for (QTreeWidgetItem* row : rows)
        RemoveRow(row);
    chkUseConnectedUnits->setChecked(false);
}

void TBatch_Firmware_Update_Form::btnImportClick()
{
    const QString fileName = ChooseUnitListFile ? ChooseUnitListFile(false) : QString();
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // The file is opened before the list is cleared, so a file that cannot be opened leaves the
    // batch as it was.
    if (!file.open(QIODevice::ReadOnly)) {
        Show(QMessageBox::Warning, QStringLiteral("Unable to import the unit list %1: %2").arg(fileName, file.errorString()));
        return;
    }
    const QList<QByteArray> addresses = ParseUnitList(file.readAll());
    // Import replaces the list. Clearing also deletes earlier temporary units, so an imported
    // address no longer finds one of those in the factory.
    ClearUnitList();
    chkUseConnectedUnits->setChecked(false);
    // No type is detected here: an address the factory does not know is listed as unknown and
    // stays out of the batch, while the rest of the file is still read.
    for (const QByteArray& address : addresses)
        AddUnitToBatch(address);
}

void TBatch_Firmware_Update_Form::btnExportClick()
{
    const QString fileName = ChooseUnitListFile ? ChooseUnitListFile(true) : QString();
    if (fileName.isEmpty())
        return;
    QList<QByteArray> addresses;
    for (int r = 0; r < lvUnits->topLevelItemCount(); ++r) {
        const TUpgradeUnitItem* item = RowItem(lvUnits->topLevelItem(r));
        // Rows of unknown type have no item and are not exported, so importing the file again can
        // give a shorter list.
        if (item && item->Unit)
            addresses.append(item->Unit->IPAddress());
    }
    // QSaveFile replaces the target only in commit(), so a failure in any of the three steps
    // leaves an existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(UnitListText(addresses)) < 0 || !file.commit())
        Show(QMessageBox::Warning, QStringLiteral("Unable to export the unit list %1: %2").arg(fileName, file.errorString()));
}

void TBatch_Firmware_Update_Form::chkUseConnectedUnitsClick()
{
    // Clearing the box changes nothing in the list; only ticking it rebuilds the list.
    if (!chkUseConnectedUnits->isChecked())
        return;
    // Clearing first deletes the temporary units from the factory; otherwise the refill would
    // bring them back as if they were connected units.
    ClearUnitList();
    FillUnitsFromFactory();
}

void TBatch_Firmware_Update_Form::tmrUnitStatusTimer()
{
    for (int r = 0; r < lvUnits->topLevelItemCount(); ++r) {
        QTreeWidgetItem* row = lvUnits->topLevelItem(r);
        const TUpgradeUnitItem* item = RowItem(row);
        if (!item || !item->Unit)
            continue;
        // The icon is derived from the very text shown beside it, so the two cannot disagree.
        const QByteArray status = BatchUnitStatusText(*item->Unit);
        row->setText(1, Text(status));
        row->setIcon(1, Icon(StatusIcon(BatchUnitStatusIcon(status))));
    }
}

void TBatch_Firmware_Update_Form::tmrScanningTimer()
{
    // A tick that arrives after the page was left must not turn another page.
    if (currentId() == wpScanning)
        next();
}

// ---- action summary ----------------------------------------------------------

void TBatch_Firmware_Update_Form::PlanActions()
{
    // The actions point into the release: they go before it does.
    for (int i = 0; i < m_units.Count(); ++i) {
        m_units.GetItem(i)->Files.Clear();
        m_units.GetItem(i)->Actions.Clear();
    }
    TSystemReleaseRead release;
    LoadSystemReleaseWithProgress(ReleaseFile(), release, this);
    // Taken over even when the load failed, so the packages of an earlier release do not linger.
    // The actions were cleared above and stay empty in that case.
    m_packages = std::move(release.Packages);
    if (!release.Ok()) {
        Show(QMessageBox::Critical, Text(release.Error));
        return;
    }
    // Copied right before planning, so a protocol set in the settings since the last plan is used.
    Planner.FallbackIsdnProtocol = IsdnProtocols;
    QByteArray error;
    // A plan that fails without an error text passes without a message, and the list shows
    // whatever was planned.
    if (!Planner.PlanActions(m_units, m_packages, &error) && !error.isEmpty())
        Show(QMessageBox::Critical, Text(error));
}

void TBatch_Firmware_Update_Form::FillActionList()
{
    // Clearing the list can change the selection; the flag keeps ActionSelectionChanged from
    // reading m_actionRows while they are being replaced.
    m_selecting = true;
    lvActionPlan->clear();
    // These rows point to the actions in m_units, so they have to be built again after each
    // PlanActions.
    m_actionRows = BuildActionRows(m_units);
    // An index from the previous list could name another card, so no row counts as chosen yet; -1
    // stands for that.
    m_lastActionRow = -1;
    for (int i = 0; i < m_actionRows.size(); ++i) {
        QStringList cells;
        for (const QByteArray& cell : m_actionRows[i].Cells())
            cells << Text(cell);
        auto* row = new QTreeWidgetItem(lvActionPlan, cells);
        // Position in the list and index in m_actionRows must stay equal, since other methods use
        // one for the other. Sorting the list would break this.
        row->setData(0, ItemRole, i);
        if (m_actionRows[i].FirstOfUnit)
            row->setIcon(0, Icon(biUnit));
        UpdateActionRow(i);
    }
    m_selecting = false;
}

void TBatch_Firmware_Update_Form::UpdateActionRow(int index)
{
    QTreeWidgetItem* row = lvActionPlan->topLevelItem(index);
    const TBatchActionRow& actionRow = m_actionRows.at(index);
    // The empty row after a unit has no action, and an absent card has nothing to update; neither
    // gets an icon.
    if (!row || !actionRow.Action || !actionRow.Action->CardPresent)
        return;
    row->setIcon(5, Icon(ActionIcon(actionRow.Action->UserAction)));
    row->setToolTip(5, Text(UpgradeActionText(actionRow.Action->UserAction)));
    row->setTextAlignment(5, Qt::AlignCenter);
}

TBatchActionRow* TBatch_Firmware_Update_Form::SelectedActionRow()
{
    // With several rows selected the topmost one with an action wins. The pointer leads into
    // m_actionRows and is good only until FillActionList runs again.
    for (int i = 0; i < lvActionPlan->topLevelItemCount(); ++i)
        if (lvActionPlan->topLevelItem(i)->isSelected() && m_actionRows[i].Action)
            return &m_actionRows[i];
    return nullptr;
}

void TBatch_Firmware_Update_Form::ActionSelectionChanged()
{
    if (m_selecting)
        return;
    // setSelected below emits the same signal again, and the flag ends that nested call at once.
    m_selecting = true;
    bool emptyChosen = false;
    for (QTreeWidgetItem* row : lvActionPlan->selectedItems()) {
        const int index = row->data(0, ItemRole).toInt();
        if (m_actionRows.value(index).Action) {
            m_lastActionRow = index;
        } else {
            row->setSelected(false);
            emptyChosen = true;
        }
    }
    // The empty row after a unit stands for nothing: the last action row
    // chosen is chosen again.
    if (emptyChosen && m_lastActionRow >= 0)
        if (QTreeWidgetItem* last = lvActionPlan->topLevelItem(m_lastActionRow)) {
            last->setSelected(true);
            lvActionPlan->setCurrentItem(last);
        }
    m_selecting = false;
}

void TBatch_Firmware_Update_Form::btnUpdateClick()
{
    TBatchActionRow* row = SelectedActionRow();
    if (!row) {
        Show(QMessageBox::Critical, QStringLiteral("Please select an action to update before proceeding"));
        return;
    }
    TUpgradeActionItem& action = *row->Action;
    // ForceRule decides how far the operator may go: uaDoNothing needs a confirmation,
    // uaNoFirmware refuses, and any other value is carried out without a question.
    if (action.ForceRule == uaDoNothing) {
        if (!Ask(Text(action.Message) + QStringLiteral("\r\nAre you sure you want to force this update?")))
            return;
    } else if (action.ForceRule == uaNoFirmware) {
        Show(QMessageBox::Critical, Text(action.Message) + QStringLiteral("\r\nYou cannot force an update of this item."));
        return;
    }
    // Only UserAction changes; the recommendation and the rule stay, so the same checks apply when
    // the operator changes the row again.
    action.UserAction = uaUpgrade;
    // The distance from the start of the list is the row's index: a pointer to the fifth element
    // gives 4.
    UpdateActionRow(int(row - m_actionRows.data()));
}

void TBatch_Firmware_Update_Form::btnSkipClick()
{
    TBatchActionRow* row = SelectedActionRow();
    if (!row) {
        Show(QMessageBox::Critical, QStringLiteral("Please select an action to update before proceeding"));
        return;
    }
    TUpgradeActionItem& action = *row->Action;
    // An action that is already skipped, or has no firmware, is left alone without a question.
    if (action.UserAction != uaUpgrade)
        return;
    if (!Ask(QStringLiteral("Skipping the update of a card may result in undesired operation. Are you sure you want "
                            "to skip this firmware update?")))
        return;
    action.UserAction = uaDoNothing;
    UpdateActionRow(int(row - m_actionRows.data()));
}

void TBatch_Firmware_Update_Form::btnUpdateSelectedClick()
{
    // The button is merely hidden outside engineer mode, so the handler tests the mode itself.
    if (!m_engineer)
        return;
    for (int i = 0; i < lvActionPlan->topLevelItemCount(); ++i) {
        TUpgradeActionItem* action = m_actionRows[i].Action;
        if (!lvActionPlan->topLevelItem(i)->isSelected() || !action)
            continue;
        // Works without questions: rows that need a confirmation under btnUpdateClick are set
        // directly, while those without firmware, by recommendation or by rule, are passed over.
        if (action->RecommendedAction != uaNoFirmware && action->ForceRule != uaNoFirmware) {
            action->UserAction = uaUpgrade;
            UpdateActionRow(i);
        }
    }
    lvActionPlan->clearSelection();
}

// ---- processing --------------------------------------------------------------

void TBatch_Firmware_Update_Form::FillProcessingList()
{
    // The list takes its rows in the order of m_processingRows, so the index that a progress
    // report returns is also the row's position in the list.
    m_processingRows.Build(m_units);
    lvProcessing->clear();
    const QColor grey(0xEE, 0xEE, 0xEE);
    for (const TBatchProcessingRow& r : m_processingRows.Rows()) {
        auto* row = new QTreeWidgetItem(lvProcessing,
            { Text(r.Unit), QString::number(r.Slot), Text(r.CardType), Text(r.Action), Text(r.Progress) });
        row->setIcon(0, Icon(r.UnitRow ? biUnitUpload : biCard));
        row->setIcon(4, Icon(ProgressIcon(r.State)));
        // Remembers the state that was drawn, for RefreshProcessingList to compare with.
        row->setData(4, ItemRole, r.State);
        if (r.Group == 1)
            for (int c = 0; c < lvProcessing->columnCount(); ++c)
                row->setBackground(c, grey);
    }
    // One flag for each row, all clear, because the fill has just shown the current values.
    m_processingDirty = QList<bool>(m_processingRows.Count(), false);
}

void TBatch_Firmware_Update_Form::StartProcessing()
{
    // Set before the uploads start, because EndTest ignores all reports without it.
    m_processingStarted = true;
    m_finished = false;
    // A second batch in the same window finds Finish enabled from the first; this makes QWizard
    // ask again and disable it.
    PageChangedOf(pgActionProcessing);
    // Built now and not at planning time, when the operator had yet to make the Update and Skip
    // choices of the summary page.
    Planner.BuildFileLists(m_units);
    FillProcessingList();
    tmrProcessingRefresh.Start();
    for (int i = 0; i < m_units.Count(); ++i) {
        TUpgradeUnitItem* item = m_units.GetItem(i);
        // The callbacks hold this window's pointer, so the items must not outlive it; the
        // destructor clears m_units for that reason too.
        item->OnUploadProgress = [this](TUpgradeUnitItem& it, int percent) { UnitUploadProgress(it, percent); };
        item->OnActionProgress = [this](TUpgradeUnitItem& it, int slot, int status, int attempt, int percent) {
            UnitActionProgress(it, slot, status, attempt, percent);
        };
    }
    // Started once every item has its events: an item may report at once.
    for (int i = 0; i < m_units.Count(); ++i)
        if (TUpgradeUnitItem* item = m_units.GetItem(i))
            item->StartUpload();
    // With nothing to process the batch ends now.
    EndTest();
}

void TBatch_Firmware_Update_Form::UnitUploadProgress(TUpgradeUnitItem& item, int percent)
{
    // Only the row's flag is set here and the redraw is left to the timer: fifty reports between
    // two ticks cost one redraw. An index outside the list, such as -1, belongs to no row and is
    // ignored.
    const int row = m_processingRows.UploadProgress(item, percent);
    if (row >= 0 && row < m_processingDirty.size())
        m_processingDirty[row] = true;
    EndTest();
}

void TBatch_Firmware_Update_Form::UnitActionProgress(TUpgradeUnitItem& item, int slot, int status, int attempt,
    int percent)
{
    // Reports of a single card take the same path as those of the upload, with the slot to find
    // the row and the attempt as further detail.
    const int row = m_processingRows.ActionProgress(item, slot, status, attempt, percent);
    if (row >= 0 && row < m_processingDirty.size())
        m_processingDirty[row] = true;
    EndTest();
}

void TBatch_Firmware_Update_Form::RefreshProcessingList()
{
    const QList<TBatchProcessingRow>& rows = m_processingRows.Rows();
    for (int r = 0; r < m_processingDirty.size() && r < rows.size(); ++r) {
        if (!m_processingDirty[r])
            continue;
        // The flag is cleared first, so a report that comes after this point marks the row again
        // for the next tick.
        m_processingDirty[r] = false;
        QTreeWidgetItem* row = lvProcessing->topLevelItem(r);
        if (!row)
            continue;
        const QString text = Text(rows[r].Progress);
        // An unchanged text is not set again, which spares the list a needless repaint.
        if (row->text(4) != text)
            row->setText(4, text);
        // The icon changes with the state only.
        if (row->data(4, ItemRole).toInt() != rows[r].State) {
            row->setData(4, ItemRole, rows[r].State);
            row->setIcon(4, Icon(ProgressIcon(rows[r].State)));
        }
    }
}

void TBatch_Firmware_Update_Form::EndTest()
{
    // Called after every report, so it must start the closing timer just once: not before the
    // start, not after the end, and not while the timer already runs.
    if (!m_processingStarted || m_finished || tmrUpdateComplete.IsActive())
        return;
    // The end goes through a timer, so the result box opens outside the progress callback of the
    // item that finished last.
    if (m_processingRows.AllFinished())
        tmrUpdateComplete.Start();
}

QString TBatch_Firmware_Update_Form::ReportFileName()
{
    return QDir(GetDataFolder()).filePath(QString::fromLatin1(BatchReportFileName));
}

void TBatch_Firmware_Update_Form::tmrUpdateCompleteTimer()
{
    raise();
    activateWindow();
    // Set before the calls below, which read it to enable Finish and Back. From here on EndTest
    // returns at once, and closing the window asks nothing.
    m_finished = true;
    PageChangedOf(pgActionProcessing);
    UpdateButtons();
    // The periodic redraw ends here, so one last call shows what changed since its latest tick
    // before the boxes open.
    tmrProcessingRefresh.Stop();
    RefreshProcessingList();
    QString error;
    // A report that cannot be written brings a warning only; the result of the batch is still
    // shown after it.
    if (!m_processingRows.WriteReport(ReportFileName(), &error))
        Show(QMessageBox::Warning,
            QStringLiteral("Unable to write the firmware update report %1: %2").arg(ReportFileName(), error));
    Show(QMessageBox::Information,
        QString::fromLatin1(m_processingRows.AllSucceeded() ? BatchSucceededText : BatchFailedText));
}
