/*
 * Builds and runs the codec unit's window: four panels of tab pages, the title line, the timers
 * and the unit's button tile. The constructor creates panels first and controls second, because
 * the controls are parented to panels and pages that must already exist. The unit then drives the
 * window through the setters and ApplyControlSettings, while the window asks the unit what to show
 * through m_unit. AttachToUnit and DetachFromUnit tie and loosen that bond, and BindUnit swaps one
 * unit for another in the same window. User level and the unit's read-only state decide which tabs
 * are hidden and which inputs are disabled, and the codec rules further down keep dependent
 * choices consistent.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Audio_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Window_Text.h"
#include "settings/KCS_Global.h"
#include "ui/unit_window/Unit_Control_Settings_Apply.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "util/Console.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Position of the tile in window coordinates. CreateTile makes it 97 high, so it ends at 430 + 97
// = 527, just inside the minimum window height of 530 set in the constructor; a change to one
// needs the others checked.
constexpr int TileLeft = 63, TileTop = 430;

using CassedoTallisarWindowText::Texts;

} // namespace

TCassedoTallisar_Form::TCassedoTallisar_Form(TCassedoTallisar& unit, TUnit_Window_Host host, QWidget* parent)
    : TUnit_Window_Frame(unit, std::move(host), parent), m_unit(&unit)
{
    setObjectName(QStringLiteral("CassedoTallisar_Form"));
    // A navy child window without border.
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);
    setAutoFillBackground(true);
    setMinimumSize(PanelLeft + PanelWidth, 530);

    labTitle = new QLabel(this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    labTitle->move(PanelLeft, 8);
    labWaitingStatus = new QLabel(QStringLiteral("Waiting for unit status!"), this);
    labWaitingStatus->setObjectName(QStringLiteral("labWaitingStatus"));
    labWaitingStatus->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
    labWaitingStatus->adjustSize();
    labWaitingStatus->move(PanelLeft + 300, 8);
    labWaitingStatus->hide();

    BuildPanels();
    BuildControls();
    InstallSystemPages(*this);

    struct TTimerRow {
        QTimer* Timer;
        int Interval;
        bool Running;
    };
    // All six timers get their interval here, but just the first two start with the window. The
    // others wait for an event: SetStatusTimer starts tmrSipStats and SetPerformanceRefresh starts
    // Performance_Monitoring_Update_Timer, and both rely on the interval given here.
    const TTimerRow timers[] = {
        {&AutoSave_Timer, AutoSaveIntervalMs, true},
        {&tmrFirmwareUploadCheck, 1000, true},
        {&Performance_Monitoring_Update_Timer, 1000, false},
        {&tmrAutoConnect, 17000, false},
        {&tmrSipStats, 1000, false},
        {&tmrDialDropDelay, 3000, false},
    };
    for (const TTimerRow& row : timers) {
        row.Timer->setInterval(row.Interval);
        if (row.Running)
            row.Timer->start();
    }
    connect(&AutoSave_Timer, &QTimer::timeout, this, &TCassedoTallisar_Form::AutoSave_TimerTimer);
    ConnectConnectionPages();
    // The one unit window of the program.
    TCassedoTallisar::SetUnitWindow(this);
}

TCassedoTallisar_Form::~TCassedoTallisar_Form()
{
    // The registration is cleared just when it still names this window, so a window that has
    // registered itself in the meantime keeps its place.
    if (TCassedoTallisar::UnitWindow() == this)
        TCassedoTallisar::SetUnitWindow(nullptr);
    // Freed with the main window's work area: the main window is going and
    // is not told.
    Detach(false);
}

// ---- Panels -------------------------------------------------------------------------------------

QWidget* TCassedoTallisar_Form::PageByCaption(QTabWidget* pages, const QString& caption)
{
    // The null test sits in the loop condition, so a null tab widget ends in the same nullptr as
    // an unknown caption. SetPageVisible accepts that null, which lets callers chain the two
    // without a check.
    for (int i = 0; pages && i < pages->count(); ++i)
        if (pages->tabText(i) == caption)
            return pages->widget(i);
    return nullptr;
}

// Climbs the parents because QTabWidget keeps its pages in an inner stacked widget, so the page's
// direct parent is not the tab widget itself. The climb stops at the nearest tab widget even if
// the page is not found in it. The tab is hidden rather than removed, so the indexes of the other
// pages stay as they were.
void TCassedoTallisar_Form::SetPageVisible(QWidget* page, bool visible)
{
    if (!page)
        return;
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto* pages = qobject_cast<QTabWidget*>(w)) {
            const int index = pages->indexOf(page);
            if (index >= 0)
                pages->setTabVisible(index, visible);
            return;
        }
    }
}

void TCassedoTallisar_Form::BuildPanels()
{
    // Page is the address of the form's member pointer, so that the loop in BuildPanels can fill
    // in the member after creating the page. Name becomes the object name and Caption the tab
    // text; FormShow looks tabs up by that caption, so the two places must be changed together.
    struct TPageRow {
        QWidget** Page;
        const char* Name;
        const char* Caption;
    };
    // One panel with its tab widget and pages. The rows are in the order in which the pages are
    // added, and ActiveConnectionPage hands the tab index on as the page number, so moving a row
    // in the connection panel changes which page the unit is told to refresh.
    struct TPanelRow {
        TPanelId Id;
        const char* Name;
        const char* Pages;
        QFrame** Panel;
        QTabWidget** PageControl;
        std::initializer_list<TPageRow> Rows;
    };
    // The first row of each panel is the page the frame makes first.
    const TPanelRow panels[] = {
        {TPanelId::Mcu, "MCU_Panel", "PageControl2", &MCU_Panel, &PageControl2,
            {{&tshMcuStatus, "tshMcuStatus", "Status"}, {&tshIPInterfaces, "tshIPInterfaces", "IP Interfaces"},
                {&tshTime, "tshTime", "Time"}, {&tshPasswords, "tshPasswords", "Passwords"},
                {&TabSheet5, "TabSheet5", "Firmware"}, {&TabSheet6, "TabSheet6", "Factory Defaults"},
                {&tshSnmpSettings, "tshSnmpSettings", "SNMP Settings"},
                {&tshUnitSettings, "tshUnitSettings", "Unit Settings"}}},
        {TPanelId::Aux, "Aux_Panel", "pgcAux", &Aux_Panel, &pgcAux,
            {{&tshAuxData, "tshAuxData", "Aux Data"}, {&tshRelays, "tshRelays", "Relays"},
                {&tshOptoRemote, "tshOptoRemote", "Opto/Remote"}}},
        {TPanelId::Connection, "Connection_Panel", "pgcConnectionSetup", &Connection_Panel, &pgcConnectionSetup,
            {{&tshModeStatus, "tshModeStatus", "Mode / Status"}, {&tshX21, "tshX21", "X21"},
                {&tshIPConnect, "tshIPConnect", "IP Connect"}, {&tshSIPConnect, "tshSIPConnect", "SIP Connect"},
                {&tshISDNDirect, "tshISDNDirect", "ISDN Connect"}, {&tshISDNDirect2, "tshISDNDirect2", "ISDN Call 2"},
                {&tshIPProfiles, "tshIPProfiles", "IP Profiles"},
                {&tshSpeedDials, "tshSpeedDials", "ISDN Speed Dials"},
                {&tshIsdnSettings, "tshIsdnSettings", "ISDN Settings"},
                {&tshPerformanceMonitoring, "tshPerformanceMonitoring", "Performance Monitoring"},
                {&tshDebug, "tshDebug", "Debug..."}, {&tbshtSIP, "tbshtSIP", "SIP Settings"},
                {&tshSIPAddressBook, "tshSIPAddressBook", "SIP Address Book"},
                {&tshPanicDial, "tshPanicDial", "Panic Dial"}}},
        {TPanelId::AudioCodec, "Audio_Codec_Panel", "pgcAudioSetup", &Audio_Codec_Panel, &pgcAudioSetup,
            {{&tshAudioStatus, "tshAudioStatus", "Status"}, {&TabSheet15, "TabSheet15", "Audio IO"},
                {&TabSheet2, "TabSheet2", "Audio Profiles"}, {&TabSheet3, "TabSheet3", "Alarm Config"}}},
    };
    const QRect geometry(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    for (const TPanelRow& panel : panels) {
        // MakePanel already creates the panel, its tab widget and one page, so the first row is
        // not created again: its pointer is fetched with StatusPage and just its caption is set.
        // The loop below therefore starts at the second row.
        const TPageRow& first = *panel.Rows.begin();
        *panel.Panel = MakePanel(panel.Id, panel.Name, panel.Pages, first.Name, geometry);
        *panel.PageControl = PageControl(panel.Id);
        *first.Page = StatusPage(panel.Id);
        (*panel.PageControl)->setTabText(0, QString::fromLatin1(first.Caption));
        for (auto row = panel.Rows.begin() + 1; row != panel.Rows.end(); ++row) {
            auto* page = new QWidget;
            page->setObjectName(QString::fromLatin1(row->Name));
            // The layout installs itself on the page. BuildControls later finds it through
            // page->layout() to add the closing stretch.
            new QVBoxLayout(page);
            *row->Page = page;
            AddPage(panel.Id, page, QString::fromLatin1(row->Caption));
        }
    }
    // Hidden tabs: the front-panel passwords and the debugging page.
    SetPageVisible(tshPasswords, false);
    SetPageVisible(tshDebug, false);
}

// ---- Controls the frame's steps name ------------------------------------------------------------

void TCassedoTallisar_Form::BuildControls()
{
    // Hands back the widget with its own type, so creation, parenting and naming fit in one
    // assignment to a typed member. Parenting to a page or panel also gives Qt the ownership.
    auto make = [](auto* w, QWidget* parent, const char* name) {
        w->setParent(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // The connection setup pages (CassedoTallisar_Connection_Pages.cpp).
    BuildConnectionPages();
    BuildMaintenanceControls();
    labConnectionSetup = make(new QLabel(QStringLiteral("Connection Setup")), Connection_Panel, "labConnectionSetup");
    labConnectionSetup->hide();

    // The test panel beside the connection pages (test mode only).
    panAutoTest = make(new QWidget, Connection_Panel, "panAutoTest");
    auto* autoTest = new QVBoxLayout(panAutoTest);
    autoTest->setContentsMargins(0, 0, 0, 0);
    edtAutoTestMode = make(new QLineEdit, panAutoTest, "edtAutoTestMode");
    edtAutoTestIPAlarms = make(new QLineEdit, panAutoTest, "edtAutoTestIPAlarms");
    edtAutoTestGenAlarms = make(new QLineEdit, panAutoTest, "edtAutoTestGenAlarms");
    for (QLineEdit* e : {edtAutoTestMode, edtAutoTestIPAlarms, edtAutoTestGenAlarms})
        autoTest->addWidget(e);
    // Places the test fields right of the narrowed tab widget with a gap of 2 pixels on both
    // sides: the left edge is TestModePageWidth + 2, and adding the width gives a right edge of
    // TestModePanelWidth - 2.
    panAutoTest->setGeometry(TestModePageWidth + 2, 24, TestModePanelWidth - TestModePageWidth - 4, 90);
    panAutoTest->hide();
    BuildConnectionTestControls();

    // IP Profiles, ISDN Speed Dials, ISDN Settings, SIP Settings, SIP Address Book, Panic Dial.
    BuildPresetPages();
    BuildAlgorithmPreferences();

    // The audio codec and aux panels' pages.
    InstallAudioPages(*this);

    // Runs after the page builders above, because the stretch has to be the last item of the
    // layout to push the controls to the top. A control appended to one of these pages later would
    // land below the stretch. Pages whose layout is not a box layout are skipped.
    for (QWidget* page : {tshIPConnect, tshISDNDirect, tshSIPConnect, tshPerformanceMonitoring, tshIPProfiles,
             tshSpeedDials, TabSheet15, TabSheet2, tshAuxData, tshRelays, tshOptoRemote})
        if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
            box->addStretch();
}

// ---- The frame's questions ----------------------------------------------------------------------

void TCassedoTallisar_Form::AttachToUnit()
{
    // The frame's unit: the one opened for, or the one rebound to.
    m_unit = qobject_cast<TCassedoTallisar*>(UnitBase());
    // The cast gives null when the frame has no unit or one of another class. The window then
    // stays unattached, which is why the other methods test m_unit before using it.
    if (!m_unit)
        return;
    m_unit->AttachView(this);
    // The callback captures this window, so it must not outlive the attachment; DetachFromUnit
    // resets it.
    m_unit->OnCommitPrompt = [this](const TUnit_Commit_Prompt& prompt) { return AskCommitPrompt(prompt); };
    // The lock belongs to the unit shown: a read-only user's or a remotely
    // locked unit's view refuses every edit and send in the unit itself.
    if (m_unit->ReadOnlyAccess())
        m_unit->SetReadOnlyView(true);
}

// Undoes AttachToUnit. The tile goes first, while m_unit still names the unit whose Tile pointer
// FreeTile has to clear.
void TCassedoTallisar_Form::DetachFromUnit()
{
    FreeTile();
    // The wait belongs to the unit the window lets go of.
    ShowWaitingForStatus(false);
    if (!m_unit)
        return;
    m_unit->OnCommitPrompt = nullptr;
    m_unit->DetachView(this);
}

QString TCassedoTallisar_Form::ViewingCaptionText() const
{
    if (!m_unit)
        return QString();
    return MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + QStringLiteral(" - Viewing ")
        + QString::fromLatin1(TCassedoTallisar::ModelWord(m_unit->QelUnitType())) + QStringLiteral(" : ")
        + QString::fromLatin1(m_unit->IPAddress());
}

// ---- Opening, showing another unit, closing -----------------------------------------------------

void TCassedoTallisar_Form::FreeTile()
{
    // The unit's pointer is cleared just when it refers to this window's tile, so a tile set by
    // someone else is left in place. It is cleared before DropTile, so that the unit does not keep
    // a pointer to a tile that has been let go.
    if (m_unit && m_tile && m_unit->Tile == m_tile.data())
        m_unit->Tile = nullptr;
    DropTile(m_tile);
}

void TCassedoTallisar_Form::CreateTile()
{
    if (!m_unit)
        return;
    FreeTile();
    auto* tile = new TCassedoTallisar_Render_Image(this, m_unit->QelUnitType());
    m_tile = ShowTile(tile, *m_unit, QRect(TileLeft, TileTop, 937, 97),
        &TCassedoTallisar_Render_Image::SetButtonHandlers);
    // Captures the unit itself instead of reading m_unit at click time, so the tile goes on
    // answering for the unit it was made for. DetachFromUnit frees the tile before the window lets
    // go of that unit.
    tile->ClickIgnored = [unit = m_unit] { return unit && unit->IgnoresTileClicks(); };
    m_unit->Tile = tile;
}

// Swaps the shown unit. ConnectionPagesUnitChanged runs while m_unit still names the old unit;
// after Rebind, m_unit is read again and names the new one, so the waiting and read-only state
// below belong to that unit. Binding the unit already shown does nothing, which keeps its panel
// and tile.
void TCassedoTallisar_Form::BindUnit(TCassedoTallisar& unit)
{
    if (m_unit == &unit)
        return;
    ConnectionPagesUnitChanged();
    // The tile belongs to the unit shown: the old unit's goes with it.
    Rebind(unit);
    ShownSlot = 0;
    // The waiting state of the unit now shown.
    ShowWaitingForStatus(m_unit && m_unit->WaitingForStatus);
    if (m_unit && m_unit->ReadOnlyView()) {
        ReadOnlyTimer.start();
        DisableInputControls(this);
    } else {
        ReadOnlyTimer.stop();
    }
}

void TCassedoTallisar_Form::FormCloseQuery()
{
    ShowIPDropWait(0);
    if (m_unit)
        m_unit->UnitWindowClosing();
}

// Gives the unit two notices in a fixed order, UnitWindowClosing through FormCloseQuery and then
// UnitWindowClose, before the frame handles the event. FormCloseQuery returns nothing, so it
// cannot stop the closing.
void TCassedoTallisar_Form::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    if (m_unit)
        m_unit->UnitWindowClose();
    TUnit_Window_Frame::closeEvent(event);
}

// ---- Lock-down ----------------------------------------------------------------------------------

void TCassedoTallisar_Form::FormShow()
{
    // Looks controls up by object name and passes over names that are not found. A misspelled or
    // renamed control is therefore skipped without a sign and stays enabled.
    auto disable = [this](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (QWidget* w = Control(name))
                w->setEnabled(false);
    };
    // The captions must match those in BuildPanels letter for letter; one that is not found leaves
    // its tab visible, since SetPageVisible ignores the resulting null.
    auto hideTabs = [](QTabWidget* pages, std::initializer_list<const char*> captions) {
        for (const char* caption : captions)
            SetPageVisible(PageByCaption(pages, QString::fromLatin1(caption)), false);
    };
    // The journalist view takes precedence over the read-only list in the other branch. The
    // read-only level is tested again on its own further down, so a user to whom both apply gets
    // the journalist's hidden tabs as well as the general disabling.
    if (JournalistOnlyView()) {
        hideTabs(PageControl2, {"Time", "Firmware", "Factory Defaults", "IP Interfaces"});
        hideTabs(pgcAudioSetup, {"Alarm Config"});
        disable({"rgpAudioIpSelect", "rgpIOImpedance", "rgpInputImpedance", "rgpOutputImpedance",
            "cbxImpLinkOutputInput", "rgpDigitalOpFso", "GroupBox9", "rgrAudioLoopBack"});
        edtTemplateDesc->setReadOnly(true);
        disable({"ckxISDNCompatible", "GroupBox15", "rgpImux", "rgpMpegModes", "rgpMpegRates"});
        hideTabs(pgcConnectionSetup,
            {"X21", "IP Connect", "ISDN Connect", "IP Profiles", "ISDN Speed Dials", "Performance Monitoring"});
        disable({"rgpMasterSlaveMode", "rgpPrimarySel", "gpxBackup", "gbxX21Backup", "gbxISDNBackup", "gbxIPbackup",
            "edtActiveDestName"});
    } else if (CurrentUserLevel == utReadOnly) {
        disable({"GroupBox2", "GroupBox19", "GroupBox17", "GroupBox18", "Restore_Defaults_Button",
            "rgpMasterSlaveMode", "GroupBox7", "gpxEnableTx", "edtIPProfileName", "GroupBox14", "cbxIPProfilePort",
            "edtISDNDestName", "cbxSpeedDialsAudio", "sbtISDNSpeedDialClr", "edtISDNDial1", "edtISDNDial2",
            "edtISDNDial3", "edtISDNDial4", "edtISDNDial5", "edtISDNDial6", "edtISDNDial7", "edtISDNDial8",
            "TabSheet3", "TabSheet15", "GroupBox15", "rgpImux", "rgpMpegModes", "rgpMpegRates", "ckxISDNCompatible",
            "edtTemplateDesc", "pnlAux_AuxData", "pnlAux_Relays", "pnlAux_Opto"});
    }
    rgpChannelSetup->hide();
    if (CurrentUserLevel == utReadOnly) {
        // The unit refuses every edit and send of a read-only view; the
        // inputs stay disabled on top of that.
        SetViewReadOnly(true);
        // The refresh button has to be enabled after DisableInputControls, which would otherwise
        // switch it off again; refreshing the measurements remains open to a read-only user.
        ReadOnlyTimer.start();
        DisableInputControls(this);
        Manual_PM_Update_Button->setEnabled(true);
    }
    // "ISDN Call 2" only once the unit reports a dual-destination line.
    ShowDualDestination(false);
    ShownRelayBits = 0;
    Line1FlashTime = Line2FlashTime = LastIsdnDropTime = 0;
}

// Repeats the disabling that FormShow and BindUnit do once, so inputs enabled since then go off
// again. On the performance page it stops early and leaves the manual refresh button usable.
void TCassedoTallisar_Form::ReadOnlyTimerTimer()
{
    if (pgcConnectionSetup->currentWidget() == tshPerformanceMonitoring) {
        DisableInputControls(this);
        Manual_PM_Update_Button->setEnabled(true);
        return;
    }
    // The general disabling comes first and the exceptions last: the three number boxes enabled at
    // the end would be switched off if the order were reversed.
    DisableInputControls(this);
    for (QWidget* w : std::initializer_list<QWidget*> {sbtIPConnect, sbtIPDrop, spdDoDial, spdDoDisconnect, btnSipDial,
             btnSipDrop, rgpAuxDataEnables, rgpRelayMode})
        w->setEnabled(false);
    btnSetProfilesOnUnit->hide();
    // A read-only user still browses the profiles and speed dials.
    for (QSpinBox* number : {speAudioProfileNo, speIPProfileNo, speISDNSpeedDialNo})
        number->setEnabled(true);
}

void TCassedoTallisar_Form::AutoSave_TimerTimer()
{
    // The file name is read anew on each tick, so a changed setting takes effect without reopening
    // the window. An empty name turns the writing off.
    const QString name = ReadRegistryString(QStringLiteral("GUI"), QStringLiteral("AutoSave"), QString());
    if (name.isEmpty())
        return;
    static const char heading[] = "Time, CV, ES, SES, UAS, VALIDITY\n";
    // The chain stops at the first step that fails. The flush belongs to it because writes are
    // buffered, so a full disk may show up just there. The size less one leaves out the string's
    // terminating zero.
    QFile file(name);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append)
        && file.write(heading, qint64(sizeof heading - 1)) == qint64(sizeof heading - 1) && file.flush();
    if (written || AutoSaveFailureReported)
        return;
    // Set before the message goes out, so a file that stays unwritable gives one console error
    // instead of one per tick.
    AutoSaveFailureReported = true;
    Console().AddError("Statistics file " + name.toLocal8Bit() + " could not be written: "
        + file.errorString().toLocal8Bit());
}

// ---- Layout and enabling steps ------------------------------------------------------------------

QString TCassedoTallisar_Form::CheckDialNumbers() const
{
    // Uses isHidden, the field's own state, rather than isVisible, so the fields count even while
    // their page is not on screen. Text of blanks alone counts as missing. An empty result means
    // that the numbers are complete.
    for (const QLineEdit* number : panPreSelDialNumbers->findChildren<QLineEdit*>())
        if (!number->isHidden() && number->text().trimmed().isEmpty())
            return QString::fromLatin1(DialNumbersMissingText);
    return QString();
}

// Spreads the shown buttons over the height of the group and closes the gaps of hidden ones. With
// a height of 120 and three buttons the step is 120 / 4 = 30, giving tops of 19, 49 and 79. The
// added one also keeps the division valid when no button is shown.
void TCassedoTallisar_Form::SpaceBackupButtons(QWidget* group)
{
    QList<QWidget*> visible;
    for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            visible.append(w);
    const int step = group->height() / int(visible.size() + 1);
    for (int i = 0; i < visible.size(); ++i)
        visible[i]->move(visible[i]->x(), 19 + i * step);
}

// A single ISDN lines group serves three pages and is moved to whichever of them is current. Qt
// hides a widget when its parent changes, so show() is needed after each move. On other pages the
// group stays where it last was.
void TCassedoTallisar_Form::ArrangeModeStatusLayout()
{
    QWidget* page = pgcConnectionSetup->currentWidget();
    if (page == tshModeStatus) {
        SpaceBackupButtons(gpxBackup);
        gpxISDNLines->setParent(tshModeStatus);
        gpxISDNLines->move(8, 144);
        gpxISDNLines->show();
    } else if (page == tshISDNDirect || page == tshISDNDirect2) {
        gpxISDNLines->setParent(page);
        gpxISDNLines->move(16, 84);
        gpxISDNLines->show();
    }
}

// Enables the MPEG rates that fit the multiplexing choice and the algorithm. Both values are -1
// when they do not count: the algorithm when nothing is selected, the multiplexing when its group
// or the rate group is hidden. A value of -1 blocks neither the first nor the third rate but
// leaves the fourth disabled.
void TCassedoTallisar_Form::UpdateMpegRateAvailability()
{
    const TAlgorithmSet excluded = m_unit ? TAlgorithmSet(m_unit->DisabledAlgorithms) : TAlgorithmSet();
    const int a = cbxCodecAlgorithm->currentIndex() >= 0
        ? AlgoTypeFromVisualControl(cbxCodecAlgorithm->currentIndex(), excluded)
        : -1;
    // "Shown" is the control's own visibility, whatever its panel's.
    const bool imuxCounts = !rgpImux->isHidden() && !rgpMpegRates->isHidden();
    const int imux = imuxCounts ? rgpImux->ItemIndex() : -1;
    // For example, multiplexing 6 with algorithm 3 disables the first, third and fourth rates,
    // while algorithm 14 without multiplexing disables the first and enables the fourth.
    if (QRadioButton* first = rgpMpegRates->Item(0))
        first->setEnabled(!(imux == 4 || imux == 6 || imux == 7) && a != 8 && a != 9 && a != 14);
    if (QRadioButton* third = rgpMpegRates->Item(2))
        third->setEnabled(imux != 6);
    if (QRadioButton* fourth = rgpMpegRates->Item(3))
        fourth->setEnabled(a == 14);
    // A disabled rate never stays chosen.
    if (AudioPages)
        AudioPages->SelectEnabledMpegRate();
}

// Fixes the codec rate for one combination: algorithm 3 with multiplexing item 4 shown and chosen.
// Any other combination releases the rate box but keeps the rate that was set.
void TCassedoTallisar_Form::UpdateCodecRateLock()
{
    const TAlgorithmSet excluded = m_unit ? TAlgorithmSet(m_unit->DisabledAlgorithms) : TAlgorithmSet();
    const int a = cbxCodecAlgorithm->currentIndex() >= 0
        ? AlgoTypeFromVisualControl(cbxCodecAlgorithm->currentIndex(), excluded)
        : -1;
    const bool imuxShown = !rgpImux->isHidden();
    if (imuxShown && a == 3 && rgpImux->ItemIndex() == 4) {
        // Needs at least two entries so that index 1 exists. OnCodecRateChange is called just when
        // the index really moves, and after it has moved, so a repeated or nested run finds index
        // 1 and does not report again.
        if (cbxCodecRate->count() > 1 && cbxCodecRate->currentIndex() != 1) {
            cbxCodecRate->setCurrentIndex(1);
            if (OnCodecRateChange)
                OnCodecRateChange();
        }
        cbxCodecRate->setEnabled(false);
    } else {
        cbxCodecRate->setEnabled(true);
    }
    if (imuxShown && !ckxCodecAutoSyncEnabled->isHidden()) {
        // Auto sync is a free choice with the first multiplexing item alone; with any other it is
        // ticked and locked. A hidden check box is left untouched.
        const bool enabled = rgpImux->ItemIndex() == 0;
        ckxCodecAutoSyncEnabled->setEnabled(enabled);
        if (!enabled)
            ckxCodecAutoSyncEnabled->setChecked(true);
    }
}

// ---- Panels, title and test mode ----------------------------------------------------------------

void TCassedoTallisar_Form::HideAllPanels()
{
    TUnit_Window_Frame::HideAllPanels();
    ShownPanelWidth = 0;
    ShownPanelHeight = 0;
}

// Shows the panel whose TPanelId equals slot. Everything is hidden first, so an unknown slot ends
// with no panel on screen, although ShownSlot has already taken the number.
void TCassedoTallisar_Form::ShowSlotPanel(int slot)
{
    ShownSlot = slot;
    QWidget* standby = Control("bbtSwitchToStandby");
    if (standby)
        standby->hide();
    HideAllPanels();
    // With firmware that is too old, other panels stay closed and just the notice appears. The MCU
    // panel still opens, with the standby button shown and the restoring of defaults disabled.
    // During setup this check is skipped.
    if (m_unit && m_unit->IsFirmwareTooOld() && !SettingUp) {
        QApplication::beep();
        m_unit->ShowFirmwareTooOld();
        if (slot != int(TPanelId::Mcu)) {
            MCU_Panel->hide();
            update();
            return;
        }
        if (standby)
            standby->show();
        if (QWidget* restore = Control("Restore_Defaults_Button"))
            restore->setEnabled(false);
    }
    QFrame* panel = nullptr;
    QTabWidget* pages = nullptr;
    switch (slot) {
    case int(TPanelId::AudioCodec): panel = Audio_Codec_Panel, pages = pgcAudioSetup; break;
    case int(TPanelId::Aux): panel = Aux_Panel, pages = pgcAux; break;
    case int(TPanelId::Connection): panel = Connection_Panel, pages = pgcConnectionSetup; break;
    case int(TPanelId::Mcu): panel = MCU_Panel, pages = PageControl2; break;
    default: return;
    }
    panel->move(PanelLeft, MCU_Panel->y());
    panel->show();
    panel->raise();
    // Must be read before the index is set to 0. Qt reports a page change just when the index
    // really changes, so this tells whether the refresh has to be called by hand below.
    const bool pageChanges = pages->currentIndex() != 0;
    pages->setCurrentIndex(0);
    // A page that was already current is refreshed all the same (its change
    // handler refreshes the others).
    if (slot == int(TPanelId::Connection) && !pageChanges && m_unit)
        m_unit->Calls().RefreshConnectionPage(ActiveConnectionPage());
    ShownPanelWidth = panel->width();
    ShownPanelHeight = panel->height();
    // The first page is current by now, so this takes the Mode / Status branch and brings the ISDN
    // lines group back from a call page.
    if (slot == int(TPanelId::Connection))
        ArrangeModeStatusLayout();
}

// The label is resized before the waiting note is placed, because the note follows its width: a
// title 200 pixels wide puts the note 240 pixels right of the title's left edge.
void TCassedoTallisar_Form::SetTitle(const QByteArray& text)
{
    setWindowTitle(QString::fromLatin1(text));
    labTitle->setText(QString::fromLatin1(text));
    labTitle->adjustSize();
    labWaitingStatus->move(labTitle->x() + labTitle->width() + 40, labWaitingStatus->y());
}

void TCassedoTallisar_Form::SetNoIPBackup()
{
    rbtBackupIP->hide();
}

void TCassedoTallisar_Form::SetTestMode(bool on)
{
    TestMode = on;
    // The window is as wide as its connection panel.
    setMinimumWidth(PanelLeft + (on ? TestModePanelWidth : PanelWidth));
    GrowToMinimumSize();
    if (on) {
        Connection_Panel->resize(TestModePanelWidth, Connection_Panel->height());
        panAutoTest->show();
        pgcConnectionSetup->setFixedWidth(TestModePageWidth);
    } else {
        Connection_Panel->resize(PanelWidth, Connection_Panel->height());
        panAutoTest->hide();
        // setFixedWidth set both the minimum and the maximum, so both have to be released;
        // otherwise the tab widget would keep its test mode width.
        pgcConnectionSetup->setMinimumWidth(0);
        pgcConnectionSetup->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    for (QWidget* w : std::initializer_list<QWidget*> {btnFCL, btnModified, memDDInfoDebug, memAudInfoDebug})
        w->setVisible(on);
}

void TCassedoTallisar_Form::ShowAutoTestStatus(int mode, int ipAlarms, int generalAlarms)
{
    edtAutoTestMode->setText(QString::number(mode));
    edtAutoTestIPAlarms->setText(QString::number(ipAlarms));
    edtAutoTestGenAlarms->setText(QString::number(generalAlarms));
}

int TCassedoTallisar_Form::ActiveConnectionPage() const
{
    // The index is -1 when there is no current tab; the first page stands in, so callers get a
    // usable page number.
    const int index = pgcConnectionSetup->currentIndex();
    return index < 0 ? cpModeStatus : index;
}

void TCassedoTallisar_Form::SetAuxPagesVisible(bool visible)
{
    SetPageVisible(tshRelays, visible);
    SetPageVisible(tshOptoRemote, visible);
    if (QRadioButton* ipAux = rgpAuxDataEnables->Item(2))
        ipAux->setVisible(visible);
}

void TCassedoTallisar_Form::SetEntryLimits(int audioProfiles, int ipProfiles, int speedDials)
{
    speAudioProfileNo->setMaximum(audioProfiles);
    speIPProfileNo->setMaximum(ipProfiles);
    speISDNSpeedDialNo->setMaximum(speedDials);
}

void TCassedoTallisar_Form::SetIPPortList(const QList<int>& ports)
{
    cbxIPProfilePort->clear();
    for (int port : ports)
        cbxIPProfilePort->addItem(QString::number(port));
}

void TCassedoTallisar_Form::SetAlgorithmList(const QList<QByteArray>& names)
{
    // Refilling drops the earlier selection. The position in this list is what the rate rules
    // above turn back into an algorithm type, so the order of the names matters.
    cbxCodecAlgorithm->clear();
    cbxCodecAlgorithm->addItems(Texts(names));
}

// Replaces the two limits that SetEntryLimits gave the IP profiles and speed dials, so the later
// call wins; the audio profile limit stays. A spin box above its new maximum is pulled down to it:
// 40 becomes 32 when the maximum is 32.
void TCassedoTallisar_Form::SetPresetNumberMaximum(int maximum)
{
    speIPProfileNo->setMaximum(maximum);
    speISDNSpeedDialNo->setMaximum(maximum);
}

void TCassedoTallisar_Form::SetStatusTimer(bool on)
{
    // Starting a running QTimer begins its interval again, so repeated calls with true could put
    // off the tick time after time. The early return prevents that.
    if (on == tmrSipStats.isActive())
        return;
    if (on)
        tmrSipStats.start();
    else
        tmrSipStats.stop();
}

void TCassedoTallisar_Form::SetPerformanceRefresh(bool on)
{
    if (on == Performance_Monitoring_Update_Timer.isActive())
        return;
    if (on)
        Performance_Monitoring_Update_Timer.start();
    else
        Performance_Monitoring_Update_Timer.stop();
}

void TCassedoTallisar_Form::SetSnmpPageVisible(bool visible)
{
    SetPageVisible(tshSnmpSettings, visible);
}

void TCassedoTallisar_Form::ShowAutoDisconnecting()
{
    ShowConnectionSetupNote(QStringLiteral("Connection Setup - Auto-Disconnecting the call..."));
}

void TCassedoTallisar_Form::ShowQueuedConnectionStarting()
{
    ShowConnectionSetupNote(QStringLiteral("Connection Setup - Initiating a Queued Connection..."));
}

void TCassedoTallisar_Form::ShowConnectionSetupCaption()
{
    // Resets the text and the red colour that a note left, but not the visibility: a note that was
    // shown leaves the plain caption on screen.
    labConnectionSetup->setText(QStringLiteral("Connection Setup"));
    labConnectionSetup->setStyleSheet(QString());
}

void TCassedoTallisar_Form::ShowConnectionSetupNote(const QString& text)
{
    labConnectionSetup->setText(text);
    labConnectionSetup->setStyleSheet(QStringLiteral("color: red;"));
    labConnectionSetup->show();
}

// ---- Control settings the unit's fills hand over ------------------------------------------------

void TCassedoTallisar_Form::ApplyControlSettings(const TControlSettings& settings)
{
    // Settings are applied in list order, so a group's items must come before the index or text
    // that selects among them. A setting for an unknown control is skipped and the rest still
    // apply.
    for (const TControlSetting& setting : settings) {
        QWidget* w = Control(setting.Control.constData());
        if (!w)
            continue;
        const QByteArray& p = setting.Property;
        const QVariant& v = setting.Value;
        // The codec's radio groups take their items by caption; every other
        // control as any unit window's.
        auto* group = qobject_cast<TCassedoTallisar_Radio_Group*>(w);
        if (!group) {
            ApplyControlSetting(w, p, v);
        } else if (p == "currentIndex") {
            group->SetItemIndex(v.toInt());
        } else if (p == "currentText") {
            // A text that is not among the items gives -1 from indexOf, and that is passed on as
            // the index.
            group->SetItemIndex(int(group->Items().indexOf(v.toString())));
        } else if (p == "items") {
            group->SetItems(v.toStringList());
        } else if (p == "addItem") {
            // An item already present is not added twice, so the same setting can be applied
            // repeatedly.
            if (!group->Items().contains(v.toString()))
                group->SetItems(group->Items() << v.toString());
        } else if (p == "removeItem") {
            QStringList items = group->Items();
            // Removes all equal captions, and sets the items again just when something was really
            // removed.
            if (items.removeAll(v.toString()) > 0)
                group->SetItems(items);
        } else {
            ApplyControlSetting(w, p, v);
        }
    }
}
