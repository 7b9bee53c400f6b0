/*
 * Shows one Dunmore Lite unit in a window of four tabbed card panels and a front-panel tile, and
 * keeps it up to date. The constructor builds the panels and gives their controls object names, by
 * which later code finds them, so building has to come before connecting and filling. Data goes
 * from the unit's records through the page objects, or through a list of named settings that
 * ApplyControlSettings writes to the widgets. Timers and page changes ask the unit for statistics,
 * which come back by signal. In a read-only view, fills and page changes end in a sweep that
 * disables the inputs again.
 */
#include "dunmore_lite_window/DunmoreLite_Form.h"

#include "dunmore_lite_window/DLite_Audio_Pages.h"
#include "dunmore_lite_window/DLite_Aux_Pages.h"
#include "dunmore_lite_window/DLite_IP_Pages.h"
#include "dunmore_lite_window/DLite_Layout.h"
#include "dunmore_lite_window/DLite_System_Pages.h"

#include "base/Audio_Threshold_Texts.h"
#include "dunmore_lite/DLite_Statistics.h"
#include "settings/KCS_Global.h"
#include "sip/Sip_Window_Rules.h"
#include "ui/widgets/Buffer_Level_Bars.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/unit_window/Unit_Control_Settings_Apply.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Work_Area.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

using namespace DLiteLayout;

// The order matters here: the panels are built first, because both connect steps look up controls
// by name. The timers come last, as their handlers use m_unit and the firmware button.
TDunmoreLite_Form::TDunmoreLite_Form(TDLite& unit, TUnit_Window_Host host, QWidget* parent)
    : TUnit_Window_Frame(unit, std::move(host), parent), m_unit(&unit)
{
    setObjectName(QStringLiteral("DunmoreLite_Form"));
    setWindowTitle(QStringLiteral("Dunmore Lite view.."));
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);
    setAutoFillBackground(true);
    // Just large enough for the right edge of the panels and the bottom edge of the tile, both of
    // which sit at fixed positions.
    setMinimumSize(PanelLeft + PanelWidth + 2, TileTop + TileHeight + 4);

    labTitle = new QLabel(this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 14px;"));
    labTitle->setGeometry(PanelLeft, 14, PanelWidth, 24);

    BuildPanels();
    ConnectEditHandlers();
    ConnectFirmwareHandlers();

    struct TTimerRow {
        QTimer* Timer;
        int Interval;
        bool Running;
    };
    // The two statistics timers are only given an interval here and stay stopped until
    // EnableStatisticsRefresh or SetSipStatsTimer starts them. The other two run for the life of
    // the window; 7200000 ms is two hours.
    const TTimerRow timers[] = {
        { &Performance_Monitoring_Update_Timer, 5000, false },
        { &tmrSipStats, 1000, false },
        { &AutoSave_Timer, 7200000, true },
        { &tmrFirmwareUploadCheck, 1000, true },
    };
    for (const TTimerRow& row : timers) {
        row.Timer->setInterval(row.Interval);
        if (row.Running)
            row.Timer->start();
    }
    // Asks only; the answer arrives later through IPStatisticsReceived, which AttachToUnit
    // connects to ShowIPStatistics.
    connect(&Performance_Monitoring_Update_Timer, &QTimer::timeout, this, [this] {
        if (m_unit)
            m_unit->RequestIPStatistics();
    });
    // The SIP line states only (message 60); the IP record is not asked for.
    connect(&tmrSipStats, &QTimer::timeout, this, [this] {
        if (m_unit)
            m_unit->RequestSipStatistics(TDLite::IPSlot);
    });
    connect(&tmrFirmwareUploadCheck, &QTimer::timeout, this, [this] {
        if (m_unit)
            UpdateFirmwareButton();
    });
}

TDunmoreLite_Form::~TDunmoreLite_Form()
{
    // The registration is cleared only if it still names this window. A newer window may have
    // registered itself already, and its entry must stay.
    if (TDLite::UnitWindow() == this)
        TDLite::SetUnitWindow(nullptr);
}

QWidget* TDunmoreLite_Form::PageByCaption(QTabWidget* pages, const QString& caption)
{
    if (!pages)
        return nullptr;
    // Compares the whole tab text, case included, and gives null when no tab has it. FormShow
    // relies on the null, as it tries each caption on all four page controls.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == caption)
            return pages->widget(i);
    return nullptr;
}

// ---- Building -----------------------------------------------------------------------------------

void TDunmoreLite_Form::BuildPanels()
{
    // Each page object is made before its panel, since MakePanel takes it as an argument. The pgc
    // pointers are fetched after that, and the Build methods at the end add their pages through
    // them.
    const QRect area(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    SystemPage = new TDLite_System_Page(PagesHost());
    MCU_Panel = MakePanel(TPanelId::Mcu, "MCU_Panel", "pgcSysSetup", "tshSysStatus", area, SystemPage);
    AudioPage = new TDLite_Audio_Page(PagesHost());
    Audio_Codec_Panel
        = MakePanel(TPanelId::Audio, "Audio_Codec_Panel", "pgcAudioSetup", "tshAudioStatus", area, AudioPage);
    IPPage = new TDLite_IP_Page(PagesHost());
    IP_Panel = MakePanel(TPanelId::IP, "IP_Panel", "pgcIPSetup", "tshIPStatus", area, IPPage);
    AuxPage = new TDLite_Aux_Page(PagesHost());
    Aux_Panel = MakePanel(TPanelId::Aux, "Aux_Panel", "pgcAuxSetup", "tshAuxData", area, AuxPage);
    pgcSysSetup = PageControl(TPanelId::Mcu);
    pgcAudioSetup = PageControl(TPanelId::Audio);
    pgcIPSetup = PageControl(TPanelId::IP);
    pgcAuxSetup = PageControl(TPanelId::Aux);
    // The aux panel opens on its aux data page.
    pgcAuxSetup->setTabText(0, QStringLiteral("Aux Data"));
    const std::pair<QFrame*, const char*> captions[] = { { MCU_Panel, "System Setup" },
        { Audio_Codec_Panel, "Audio Codec" }, { IP_Panel, "Connection Setup" },
        { Aux_Panel, "Aux Data / Relay Configuration" } };
    for (const auto& [panel, caption] : captions)
        panel->setToolTip(QString::fromLatin1(caption));
    // PageChanged compares the sender with the pgc pointers and reads the current IP tab, so the
    // pointers have to be set before these connections are made.
    for (QTabWidget* pages : { pgcSysSetup, pgcAudioSetup, pgcIPSetup, pgcAuxSetup })
        connect(pages, &QTabWidget::currentChanged, this, [this, pages](int) { PageChanged(pages); });
    BuildSystemPages();
    BuildIPPages();
    BuildAudioPages();
    BuildAuxPages();
}

void TDunmoreLite_Form::BuildSystemPages()
{
    grpFeaturesEnbaled = SystemPage->Features;
    AddPage(TPanelId::Mcu, SystemPage->Snmp, QStringLiteral("SNMP Settings"));
    QWidget* firmware = NewPage(pgcSysSetup, "tshFirmware", "Firmware");
    Row<QLineEdit>(firmware, 0, 0, "Firmware path", "Firmware_Path_EditBox");
    Put<QPushButton>(firmware, 0, 2, "btnFirmwarePathBrowse", QStringLiteral(".."));
    auto* confirmPath = Put<QToolButton>(firmware, 0, 3, "sbtTextPathOK", QStringLiteral("OK"));
    confirmPath->setToolTip(QStringLiteral("Confirm firmware path"));
    // Hidden until the path text changes; ConnectFirmwareHandlers shows it then.
    confirmPath->hide();
    // It only lists the firmware found in the folder.
    MarkShowsOnly(confirmPath);
    int r = 1;
    // The screen order differs from that of FirmwareRows, which does no harm because the boxes and
    // labels are found by name. The names here and there must agree.
    for (const auto& [box, label, caption] : { std::tuple { "ckxMcuImage", "labMcuImageSize", "MCU Image File" },
             std::tuple { "ckxBootLoader", "labBootLoaderSize", "Boot Loader" },
             std::tuple { "ckxXilinxImage", "labXilinxImageSize", "Xilinx Image File" },
             std::tuple { "ckxDSPImage", "labDSPImageSize", "DSP Image File" } }) {
        Put<QCheckBox>(firmware, r, 0, box, QString::fromLatin1(caption));
        Put<QLabel>(firmware, r, 1, label);
        ++r;
    }
    Put<QPushButton>(firmware, r, 0, "bbtUpdateFirmware", QStringLiteral("Update Firmware"));
    Put<QLabel>(firmware, r, 1, "Upload_Progress_Label");
    Put<QLabel>(firmware, r, 2, "lblFWUploadRebooting", QStringLiteral("Rebooting Unit ... Please wait"))->hide();
    // The four files took rows 1 to 4, so r is 5 by now: the update button and progress labels
    // share row 5 and this group goes below them in row 6.
    auto* package = Put<QGroupBox>(firmware, r + 1, 0, "grpFirmwareUpdatePkg", QStringLiteral("System Release"), 3);
    auto* packageRow = new QHBoxLayout(package);
    auto* packageFile = new QLineEdit(package);
    // These three widgets sit in the group's own row layout and get their object names by hand.
    // ConnectFirmwareHandlers and UpgradePackageClick find them by exactly these names.
    packageFile->setObjectName(QStringLiteral("edtFirmwarePackage"));
    packageRow->addWidget(packageFile);
    auto* upgrade = new QPushButton(QStringLiteral("Update..."), package);
    upgrade->setObjectName(QStringLiteral("btnUpgradePkg"));
    auto* packageBrowse = new QPushButton(QStringLiteral(".."), package);
    packageBrowse->setObjectName(QStringLiteral("btnFirmwarePackageBrowse"));
    packageRow->addWidget(packageBrowse);
    packageRow->addWidget(upgrade);
    // With r at 5 the loop covers rows 1 to 4, the four file boxes. The path row above and the
    // button row below stay as they are.
    for (int n = 1; n < r; ++n) // the file boxes wait for a scanned folder
        if (auto* item = Grid(firmware)->itemAtPosition(n, 0))
            item->widget()->setEnabled(false);
    QWidget* defaults = NewPage(pgcSysSetup, "tshFactoryDefaults", "Factory Defaults");
    Put<QPushButton>(defaults, 0, 0, "Restore_Defaults_Button", QStringLiteral("Restore Factory Defaults"))
        ->setEnabled(false);
    Put<QPushButton>(defaults, 1, 0, "btnDeleteConfigFiles", QStringLiteral("Delete Configuration Files"));
}

void TDunmoreLite_Form::BuildIPPages()
{
    ssiSipStatusR1 = IPPage->SipStatus;
    panReconfigCountdown = IPPage->ReconfigCountdown;
    jvpIPConfigCountdown = IPPage->ReconfigBar;
    jvpIPConfigCountdown->setRange(0, ReconfigBarMaximum);
    // The aux and relay ports follow from the stored port: 5004 gives 5006 for aux data and 5008
    // for relays. The callback captures this window and looks the label up on each call, so the
    // label may be made further down.
    IPPage->PortStored = [this](int port) {
        if (auto* ports = Control<QLabel>("lbPorts"))
            ports->setText(QStringLiteral("( Aux Data Port : %1, Relay Port : %2)").arg(port + 2).arg(port + 4));
    };
    AddPage(TPanelId::IP, IPPage->Setup, QStringLiteral("IP Setup"));
    AddPage(TPanelId::IP, IPPage->Routes, QStringLiteral("IP Route Configuration"));

    QWidget* performance = NewPage(pgcIPSetup, "tshPerformanceMonitoring", "Performance Monitoring");
    AutoUpdate_PM_CheckBox = Put<QCheckBox>(performance, 0, 0, "AutoUpdate_PM_CheckBox", QStringLiteral("Auto Update"));
    AutoUpdate_PM_CheckBox->setChecked(true);
    PM_Update_Time_SpinEdit = Row<QSpinBox>(performance, 0, 1, "Update (ms)", "PM_Update_Time_SpinEdit");
    PM_Update_Time_SpinEdit->setRange(100, 5000);
    PM_Update_Time_SpinEdit->setSingleStep(100);
    PM_Update_Time_SpinEdit->setValue(DefaultStatisticsInterval);
    Manual_PM_Update_Button = Put<QPushButton>(performance, 1, 0, "Manual_PM_Update_Button", QStringLiteral("&Manual Refresh"));
    btnResetStats = Put<QPushButton>(performance, 1, 1, "btnResetStats", QStringLiteral("&Reset Statistics"));
    // The counters: a caption and a value label per row, audio then aux.
    struct TCounterRow {
        const char* Caption;
        const char* Value;
        const char* CaptionName;
    };
    // Rows appear in this order from grid row 2 down. A CaptionName is given only where the
    // caption itself is changed later: PageChanged rewords the sequence error caption, and the
    // last two are shown or hidden together with their values.
    const TCounterRow counters[] = {
        { "Transmitted Packets :", "Transmitted_Packet_Count_Label", nullptr },
        { "Transmitted Bytes :", "Transmit_Byte_Count_Label", nullptr },
        { "Transmit Bit Rate :", "Transmit_Bitrate_Label", nullptr },
        { "Received Packets :", "Receive_Packet_Count_Label", nullptr },
        { "Received Bytes :", "Receive_Byte_Count_Label", nullptr },
        { "Receive Bit Rate :", "Receive_Bitrate_Label", nullptr },
        { "Sequence Errors :", "Sequence_Errors_Label", "lblSequenceErrors" },
        { "Loss Of Connection :", "Loss_Of_Connection_Error_Count_Label", nullptr },
        { "Misconfigured Packets :", "Misconfigured_Packet_Count_Label", nullptr },
        { "Resequencing Activity :", "Resequencing_Activity_Count_Label", "lblReseqActivityCount" },
        { "Flooded Buffers :", "lblFloodedBufferCount", "lblFloodedBuffer" },
    };
    int counterRow = 2;
    for (const TCounterRow& row : counters) {
        auto* caption = Put<QLabel>(performance, counterRow, 0, row.CaptionName ? row.CaptionName : "",
            QString::fromLatin1(row.Caption));
        Put<QLabel>(performance, counterRow, 1, row.Value, QStringLiteral("0"));
        // Wrapping the name in QByteArray compares the text; comparing two const char pointers
        // would compare addresses. Both rows start hidden, caption and value alike, until
        // PageChanged or ShowIPStatistics shows them.
        if (QByteArray(row.Value) == "Resequencing_Activity_Count_Label" || QByteArray(row.Value) == "lblFloodedBufferCount") {
            caption->hide();
            Control(row.Value)->hide();
        }
        ++counterRow;
    }
    const TCounterRow auxCounters[] = {
        { "Aux Transmitted Packets :", "Aux_Transmitted_Packet_Count_Label", nullptr },
        { "Aux Transmitted Bytes :", "Aux_Transmit_Byte_Count_Label", nullptr },
        { "Aux Transmit Bit Rate :", "Aux_Transmit_Bitrate_Label", nullptr },
        { "Aux Received Packets :", "Aux_Receive_Packet_Count_Label", nullptr },
        { "Aux Received Bytes :", "Aux_Receive_Byte_Count_Label", nullptr },
        { "Aux Receive Bit Rate :", "Aux_Receive_Bitrate_Label", nullptr },
    };
    // Starts again at row 2, in columns 2 and 3 beside the audio counters. Six rows leave auxRow
    // at 8, so the buffer text lands in row 9 and the port text in row 10.
    int auxRow = 2;
    for (const TCounterRow& row : auxCounters) {
        Grid(performance)->addWidget(new QLabel(QString::fromLatin1(row.Caption), performance), auxRow, 2);
        Put<QLabel>(performance, auxRow, 3, row.Value, QStringLiteral("0"));
        ++auxRow;
    }
    Put<QLabel>(performance, auxRow + 1, 2, "lblAudioBuffMs");
    Put<QLabel>(performance, auxRow + 2, 2, "lbPorts")->hide();
    // The receive buffer bars beside the counters.
    m_bufferBars = MakeBufferLevelBars(performance, BufferBarPanelHeight);
    // Spans the full height of the audio counters: eleven of them from row 2 leave counterRow at
    // 13, which covers rows 0 to 12.
    Grid(performance)->addWidget(m_bufferBars.Group, 0, 4, counterRow, 1, Qt::AlignTop);
    // clicked fires for the operator's click but not for setChecked, so SetStatisticsInterval can
    // set the tick without starting or stopping the refresh.
    connect(AutoUpdate_PM_CheckBox, &QCheckBox::clicked, this, [this](bool on) { EnableStatisticsRefresh(on); });
    connect(Manual_PM_Update_Button, &QPushButton::clicked, this, [this] {
        if (m_unit)
            m_unit->RequestIPStatistics();
    });

    NetworkPage = new TDLite_Network_Page(PagesHost());
    AddPage(TPanelId::IP, NetworkPage, QStringLiteral("Network Configuration"));

    QWidget* sip = NewPage(pgcIPSetup, "tbsSIP", "SIP Settings");
    Row<QLineEdit>(sip, 0, 0, "SIP server", "edtSipServerAddress");
    // The server password is kept as the unit sends it but not offered.
    Row<QLineEdit>(sip, 1, 0, "Server password", "edtSipServerPassword")->setEchoMode(QLineEdit::Password);
    HideRow(sip, 1);
    Put<QCheckBox>(sip, 2, 0, "chkPeerToPeer", QStringLiteral("Peer to peer"));
    // The limits of 64 and 24 characters match the cuts FillIPPanel makes before it fills these
    // two fields. Change them together.
    Row<QLineEdit>(sip, 3, 0, "Local SIP user", "edtLocalSipUserName")->setMaxLength(64);
    auto* password = Row<QLineEdit>(sip, 4, 0, "Local password", "edtLocalSipPassword");
    password->setMaxLength(24);
    password->setEchoMode(QLineEdit::Password);
    auto* book = Put<QGroupBox>(sip, 0, 2, "grpAddressBook", QStringLiteral("Address Book"));
    // Put gave the group a single cell; adding it again makes it span six rows beside the SIP
    // fields.
    Grid(sip)->addWidget(book, 0, 2, 6, 1);
    auto* bookGrid = new QGridLayout(book);
    for (int n = 0; n <= 13; ++n) {
        auto* entry = new QLineEdit(book);
        entry->setObjectName(QStringLiteral("eSIPUserName_%1").arg(n));
        // Fills downwards, seven entries to a column: entry 9 goes to row 2 of column 1, and entry
        // 13 is the last of the second column. FillIPPanel and PageChanged loop over the same
        // fourteen names.
        bookGrid->addWidget(entry, n % 7, n / 7);
    }
    // The port ranges are spin boxes over the SIP port spans and steps; the
    // aux and FEC ranges are kept as the unit sends them but not offered.
    auto* ranges = Put<QGroupBox>(sip, 5, 0, "grpPortRanges", QStringLiteral("Port Ranges"), 2);
    new QGridLayout(ranges);
    const char* const captions[] = { "RTP ports", "Aux ports", "FEC ports" };
    for (int pair = 0; pair < 3; ++pair) {
        // SipPortSpins holds the from and to entries in turn, so pair 1 uses entries 2 and 3. Its
        // order has to follow the captions above.
        const TSipPortSpin& from = SipPortSpins[2 * pair];
        const TSipPortSpin& to = SipPortSpins[2 * pair + 1];
        auto* fromSpin = Row<QSpinBox>(ranges, pair, 0, captions[pair], from.Name);
        auto* toSpin = Put<QSpinBox>(ranges, pair, 2, to.Name);
        for (const auto& [spin, row] : { std::pair { fromSpin, &from }, std::pair { toSpin, &to } }) {
            spin->setRange(row->Minimum, row->Maximum);
            spin->setSingleStep(row->Step);
        }
        // Only the RTP pair stays visible. The hidden spin boxes still exist, so ShowPortRanges
        // can fill all six.
        if (pair > 0)
            HideRow(ranges, pair);
    }
    Put<QPushButton>(sip, 6, 0, "bUpload_SIPUsers_Button", QStringLiteral("&Upload To Zenthar"))->setEnabled(false);
    Put<QPushButton>(sip, 6, 1, "bRevert_SIPUsers_Button", QStringLiteral("&Revert changes"))->setEnabled(false);
}

void TDunmoreLite_Form::BuildAudioPages()
{
    // The captions are more than labels: PageChanged compares the current tab with "Audio
    // Profile", and FormShow disables pages by caption. A caption changed here has to be changed
    // there as well.
    AddPage(TPanelId::Audio, AudioPage->Profile, QStringLiteral("Audio Profile"));
    AddPage(TPanelId::Audio, AudioPage->Config, QStringLiteral("Audio Config"));
    AddPage(TPanelId::Audio, AudioPage->Test, QStringLiteral("Test"));
}

void TDunmoreLite_Form::BuildAuxPages()
{
    // FormShow finds both pages by these captions to disable them for a read-only user.
    AddPage(TPanelId::Aux, AuxPage->Relays, QStringLiteral("Relays"));
    AddPage(TPanelId::Aux, AuxPage->OptoRemote, QStringLiteral("Opto/Remote"));
}

// Fills in two steps. The reset button and the network page need only the unit, while the IP page
// and the SIP fields wait for an IP record; without one they keep what they show.
void TDunmoreLite_Form::FillIPPanel()
{
    if (!m_unit)
        return;
    TDLite& unit = *m_unit;
    btnResetStats->setEnabled(unit.StatisticsResetOffered());
    NetworkPage->FillFromUnit();
    const TDLite_IP_Configuration* ip = unit.IPConfiguration();
    if (ip) {
        IPPage->FillPanel();
        // An empty revision leaves the label as it was, so no bare caption without a number is
        // shown.
        if (!ip->FpgaRevision.isEmpty())
            Control<QLabel>("CODEC_Xil_Version_Label")->setText(QString::fromLatin1("FPGA Revision : " + ip->FpgaRevision));
        // The SIP settings beside the IP record.
        TUnitControlSettings s;
        s.Text("edtSipServerAddress", unit.SipServer.ServerAddress);
        s.Text("edtSipServerPassword", unit.SipServer.ServerPassword);
        s.Checked("chkPeerToPeer", unit.SipServer.PeerToPeer);
        // Cut to the field's own limit before it is shown; a user name of 70 characters appears as
        // its first 64.
        s.Text("edtLocalSipUserName", unit.LocalSipUser.SipUri.left(64));
        s.Text("edtLocalSipPassword", unit.LocalSipUser.Password.left(24));
        for (int n = 0; n <= 13; ++n)
            s.Text(("eSIPUserName_" + QByteArray::number(n)).constData(), unit.AddressBook[size_t(n)].Entry.SipUri);
        s.Visible("tbsSIP", unit.SipSettingsShown());
        ApplyControlSettings(s);
    }
    // The reset button was enabled directly, past ApplyControlSettings and its own read-only
    // check, so the sweep is needed here too.
    if (ReadOnlyNow())
        SweepReadOnly();
}

// Fills the hidden aux and FEC boxes along with the RTP ones, so the controls hold the complete
// set the unit reported. The names must match those in SipPortSpins.
void TDunmoreLite_Form::ShowPortRanges()
{
    if (!m_unit)
        return;
    const TDLite_Port_Ranges& ranges = m_unit->PortRanges;
    TUnitControlSettings s;
    s.Text("edtFromRtp", QString::number(ranges.RtpFrom));
    s.Text("edtToRtp", QString::number(ranges.RtpTo));
    s.Text("edtFromAux", QString::number(ranges.AuxFrom));
    s.Text("edtToAux", QString::number(ranges.AuxTo));
    s.Text("edtFromFec", QString::number(ranges.FecFrom));
    s.Text("edtToFec", QString::number(ranges.FecTo));
    ApplyControlSettings(s);
}

void TDunmoreLite_Form::ShowPacketSize() { IPPage->ShowPacketSize(); }

void TDunmoreLite_Form::ShowSequenceErrorLamp(bool shown)
{
    Control("LargeSequenceErrorStatus")->setVisible(shown);
    Control("lblLargeSequenceError")->setVisible(shown);
}

// Goes through the settings list rather than straight to the widget, so one call serves any kind
// of control and a name the window lacks is skipped.
void TDunmoreLite_Form::ShowCorrectedText(const char* control, const QString& text)
{
    TUnitControlSettings s;
    s.Text(control, text);
    ApplyControlSettings(s);
}

// Gives the pages their only way back to the window. The callbacks look at m_unit and the
// read-only state when called, not when made, so the pages follow along when the window is bound
// to another unit. They capture this and must not be called once the window is gone.
TDLite_Pages_Host TDunmoreLite_Form::PagesHost()
{
    TDLite_Pages_Host host;
    host.Unit = [this]() -> TDLite* { return m_unit; };
    host.ReadOnly = [this] { return ReadOnlyNow(); };
    host.SweepReadOnly = [this] { SweepReadOnly(); };
    host.Box = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowBox(icon, text, buttons);
    };
    return host;
}

// Sends a slot to the page object that fills it; a slot other than these four does nothing. Only
// the IP case goes through a method of this class, as its SIP, network and version fields are
// spread over several pages.
void TDunmoreLite_Form::FillPanel(int slot)
{
    if (slot == TDLite::IPSlot) {
        FillIPPanel();
    } else if (slot == TDLite::McuSlot) {
        SystemPage->FillPanel();
        if (m_unit)
            ApplyControlSetting(SystemPage->Snmp, "visible", m_unit->SupportsSnmp());
        // The System Release group is hidden in engineer mode. The mode is read on each fill, so a
        // change shows up with the next fill of the system panel.
        Control("grpFirmwareUpdatePkg")->setVisible(!GetEngineerMode());
    } else if (slot == TDLite::AuxSlot)
        AuxPage->FillPanel();
    else if (slot == TDLite::AudioSlot)
        AudioPage->FillPanel();
}

// ---- Binding, opening and closing ---------------------------------------------------------------

void TDunmoreLite_Form::AttachToUnit()
{
    // The cast gives null if the bound unit is of another type. The window then stays without a
    // unit, and the tests of m_unit elsewhere turn its actions into no-ops.
    m_unit = qobject_cast<TDLite*>(UnitBase());
    if (!m_unit)
        return;
    m_unit->AttachView(this);
    TDLite::SetUnitWindow(this);
    // Must be undone in DetachFromUnit: a second connection to the same unit would run
    // ShowIPStatistics twice for each answer.
    connect(m_unit, &TDLite::IPStatisticsReceived, this, &TDunmoreLite_Form::ShowIPStatistics);
}

void TDunmoreLite_Form::DetachFromUnit()
{
    // Comes before the test of m_unit so that the tile is dropped even when the unit is already
    // gone.
    FreeFrontPanelTile();
    if (!m_unit)
        return;
    m_unit->WindowBound = false;
    // Without this the old unit's counters would still arrive in a window that shows another unit.
    disconnect(m_unit, &TDLite::IPStatisticsReceived, this, nullptr);
    m_unit->DetachView(this);
}

void TDunmoreLite_Form::BindUnit(TDLite& unit)
{
    if (m_unit == &unit)
        return;
    Rebind(unit);
    // No panel of the new unit has been shown yet. Clearing m_sweptOnce makes the next
    // ReadOnlyTimerTimer sweep even if its state equals the one last swept for the old unit.
    m_shownSlot = 0;
    m_sweptOnce = false;
    if (ReadOnlyNow()) {
        SetViewReadOnly(true);
        ReadOnlyTimer.start();
        SweepReadOnly();
    }
}

QString TDunmoreLite_Form::ViewingCaptionText() const
{
    if (!m_unit)
        return QString();
    return MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + QStringLiteral(" - Viewing Zenthar : ")
        + QString::fromLatin1(m_unit->IPAddress());
}

bool TDunmoreLite_Form::PanelForSlot(int slot, int& id) const
{
    // The panel id is the slot number itself, so only the four slots that have a panel pass. On
    // false, id is left untouched.
    if (slot != 1 && slot != 6 && slot != 8 && slot != 9)
        return false;
    id = slot;
    return true;
}

// The unit is told first, while the controls can still be read: it is handed the state of the Auto
// Update tick. After that the statistics timers stop, so nothing more is requested for a closed
// window, and the base class handles the event last.
void TDunmoreLite_Form::closeEvent(QCloseEvent* event)
{
    if (m_unit) {
        m_unit->WindowClosing(AutoUpdate_PM_CheckBox->isChecked());
        m_unit->UnitWindowClose();
    }
    Performance_Monitoring_Update_Timer.stop();
    tmrSipStats.stop();
    if (TDLite::UnitWindow() == this)
        TDLite::SetUnitWindow(nullptr);
    TUnit_Window_Frame::closeEvent(event);
}

void TDunmoreLite_Form::SetTitle(const QString& text) { labTitle->setText(text); }

void TDunmoreLite_Form::FocusWindow()
{
    // In the work area the window comes to the front of the other windows.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ShowInFront(frame);
}

void TDunmoreLite_Form::ShowError(const QString& text) { ShowBox(QMessageBox::Critical, text, QMessageBox::Ok); }

// ---- Panels and pages ---------------------------------------------------------------------------

void TDunmoreLite_Form::ShowCardPanel(int slot, int page)
{
    int id = 0;
    // Tested before anything is hidden, so an unknown slot leaves the present panel in view.
    if (!PanelForSlot(slot, id))
        return;
    HideAllPanels();
    // Set before the page is switched below, because setCurrentIndex can call PageChanged, which
    // starts or stops the statistics refresh according to this slot.
    m_shownSlot = slot;
    QFrame* panel = Panel(id);
    panel->move(PanelLeft, PanelTop);
    panel->show();
    panel->raise();
    // A negative page keeps the tab that was last open, and a number past the last tab is ignored.
    if (page >= 0) {
        QTabWidget* pages = PageControl(id);
        if (page < pages->count())
            pages->setCurrentIndex(page);
    }
    if (ReadOnlyNow())
        SweepReadOnly();
}

QString TDunmoreLite_Form::IPPageShown() const { return pgcIPSetup->tabText(pgcIPSetup->currentIndex()); }

bool TDunmoreLite_Form::AutoRefreshTicked() const { return AutoUpdate_PM_CheckBox->isChecked(); }

// Brings the refresh timer and the locks into line with the tab now open. It serves all four page
// controls, so the parts that concern one of them test pages, while the rest is set again on each
// change.
void TDunmoreLite_Form::PageChanged(QTabWidget* pages)
{
    if (!m_unit)
        return;
    m_unit->RequestedPage = pages->currentIndex();
    if (pages == pgcSysSetup)
        UpdateFirmwareButton();
    const QString ipPage = IPPageShown();
    if (pages == pgcIPSetup && ipPage == QLatin1String("IP Route Configuration"))
        m_unit->RequestIPStatistics();
    // With the IP panel in view, the refresh runs only on the two pages that use the statistics
    // and only with the tick set. Opening IP Setup, for instance, stops it.
    if (m_shownSlot == 8)
        EnableStatisticsRefresh((ipPage == QLatin1String("Performance Monitoring")
                                    || ipPage == QLatin1String("IP Route Configuration"))
            && AutoUpdate_PM_CheckBox->isChecked());
    TUnitControlSettings s;
    // The address book is locked while line 1 has a call, the local SIP user
    // while the receive path uses it.
    const TDLite_IP_Configuration* ip = m_unit->IPConfiguration();
    // isVisibleTo disregards whether the window itself is on screen, but a hidden parent between
    // the list and the window still counts as hidden.
    QWidget* sipUsers = Control("cmbSipUserR1");
    const bool localUserInUse
        = ip && ip->ReceiveEnabled && ip->IPMode == 1 && sipUsers && sipUsers->isVisibleTo(this);
    const bool calling = m_unit->SipLineStates[0].CallState != 0;
    for (int n = 0; n <= 13; ++n)
        s.Enabled(("eSIPUserName_" + QByteArray::number(n)).constData(), !calling);
    s.Enabled("edtLocalSipUserName", !localUserInUse);
    s.Enabled("edtLocalSipPassword", !localUserInUse);
    const bool extended = m_unit->HasExtendedPacketSizes();
    if (pages == pgcAudioSetup && pages->tabText(pages->currentIndex()) == QLatin1String("Audio Profile")
        && m_unit->HasFixedLinearAlgorithm())
        AudioPage->FixLinearAlgorithm();
    s.Visible("lblReseqActivityCount", extended);
    s.Visible("Resequencing_Activity_Count_Label", extended);
    // The same counter gets another caption on units with extended packet sizes, where the
    // resequencing row is shown as well.
    s.Text("lblSequenceErrors", extended ? QStringLiteral("Dropped Packet Count :") : QStringLiteral("Sequence Errors :"));
    ApplyControlSettings(s);
}

// Automatic and manual refresh exclude each other: on leaves the interval box usable and the
// manual button disabled, off the reverse. Calling it while the timer already runs starts the
// current interval over.
void TDunmoreLite_Form::EnableStatisticsRefresh(bool on)
{
    if (on)
        Performance_Monitoring_Update_Timer.start();
    else
        Performance_Monitoring_Update_Timer.stop();
    PM_Update_Time_SpinEdit->setEnabled(on);
    Manual_PM_Update_Button->setEnabled(!on);
    StatisticsIntervalChanged();
    // Both controls were set directly above, and one of them is now enabled, so a read-only view
    // has to be swept again.
    if (ReadOnlyNow())
        SweepReadOnly();
}

void TDunmoreLite_Form::SetSipStatsTimer(bool on)
{
    if (on)
        tmrSipStats.start();
    else
        tmrSipStats.stop();
}

void TDunmoreLite_Form::SetStatisticsInterval(int ms, bool autoRefresh)
{
    Performance_Monitoring_Update_Timer.setInterval(ms);
    // Without the blocker, setValue would look like an edit by the operator and trigger whatever
    // listens for a changed interval.
    const QSignalBlocker blockSpin(PM_Update_Time_SpinEdit);
    PM_Update_Time_SpinEdit->setValue(ms);
    AutoUpdate_PM_CheckBox->setChecked(autoRefresh);
}

// Each feature has an Enabled and a Disabled picture, and exactly one of the two is shown. The
// mask 0xF8 covers bits 3 to 7, so BroadcastPackage is on as soon as one of the features below is.
// A word of 0x88 has bits 3 and 7 set and lights SNMP, SIP and BroadcastPackage.
void TDunmoreLite_Form::ShowFeatures(quint32 featureWord)
{
    const auto bit = [featureWord](int n) { return ((featureWord >> n) & 1u) != 0; };
    const std::pair<const char*, bool> rows[] = { { "BroadcastPackage", (featureWord & 0xF8u) != 0 },
        { "SNMP", bit(3) }, { "BandwidthFlexing", bit(4) }, { "MultipleUnicast", bit(5) },
        { "AutoSwitchboxControl", bit(6) }, { "SIP", bit(7) } };
    TUnitControlSettings s;
    for (const auto& [key, on] : rows) {
        s.Visible(QByteArray("imgFE" + QByteArray(key) + "Enabled").constData(), on);
        s.Visible(QByteArray("imgFE" + QByteArray(key) + "Disabled").constData(), !on);
    }
    // HideFeatures may have hidden the group before, so it is shown again together with its new
    // contents.
    s.Visible("grpFeaturesEnbaled", true);
    ApplyControlSettings(s);
}

void TDunmoreLite_Form::HideFeatures() { grpFeaturesEnbaled->hide(); }

void TDunmoreLite_Form::ShowReconfigCountdown(int count)
{
    panReconfigCountdown->setVisible(count > 0);
    // The bar fills while the count falls: a count of ReconfigBarMaximum or more shows it empty,
    // and 0 shows it full. The clamp keeps the value within the range set in BuildIPPages.
    jvpIPConfigCountdown->setValue(ReconfigBarMaximum - qBound(0, count, ReconfigBarMaximum));
    TUnitControlSettings s;
    // Neither stream can be switched while the unit is still counting down; both boxes come back
    // at 0.
    s.Enabled("Enable_Receiver_CheckBox", count == 0);
    s.Enabled("ckxTransmitEnableR1", count == 0);
    ApplyControlSettings(s);
    if (QWidget* setup = Control("tshIPSetup")) {
        if (count > 0)
            setup->setCursor(Qt::WaitCursor);
        else
            setup->unsetCursor();
    }
}

bool TDunmoreLite_Form::ShowSipLine(int line, int state, const QString& hint, bool listEnabled)
{
    auto* lamp = Control<TSipStatusIndicator>(QByteArray("ssiSipStatusR" + QByteArray::number(line)).constData());
    if (!lamp)
        return false;
    // The clamp keeps the cast within the enumeration: a state above ssiError shows as ssiError, a
    // negative one as 0.
    lamp->SetSipStatus(TSipStatusIndication(qBound(0, state, int(ssiError))));
    lamp->setToolTip(hint);
    // The list is set directly, without a sweep afterwards, so the read-only state has to be part
    // of the condition.
    if (auto* list = Control(QByteArray("cmbSipUserR" + QByteArray::number(line)).constData()))
        list->setEnabled(listEnabled && !ReadOnlyNow());
    return true;
}

void TDunmoreLite_Form::ConfigurationReceived(int slot, bool countersOnly)
{
    // A record that brings only counters changes neither the tile's firmware version nor what
    // RecordShown is told.
    if (!m_unit || countersOnly)
        return;
    if (slot == TDLite::McuSlot && m_tile) {
        const TDLite_MCU_Configuration* mcu = m_unit->McuConfiguration();
        // Without an MCU record the tile gets an empty version, which replaces the one it had.
        m_tile->SetUnitFirmware(mcu ? mcu->FirmwareVersion : QByteArray());
    }
    m_unit->RecordShown(slot);
}

void TDunmoreLite_Form::ShowUnitStatus()
{
    if (!m_unit)
        return;
    ShowStatusLamps();
    AudioPage->ShowAlarmPictures();
    if (m_tile) {
        m_tile->SetCardStatus(m_unit->CardStatus);
        m_tile->SetAudioAlarm(m_unit->AudioSeverity);
        m_tile->SetConnectionAlarm(m_unit->ConnectionSeverity);
        m_tile->UseExtendedLedStatus = m_unit->HasExtendedStatus();
        // A card that no longer reports gives way to the system panel (which
        // is not shown again while it is the one shown).
        const int selected = m_tile->GetSelectedTile();
        // The system slot is left out of the test, since it is the one fallen back to.
        if (selected != TDLite::McuSlot && m_unit->SlotPresence(selected) == 0)
            m_tile->SelectSystemTile();
    }
}

// Needs a unit: m_unit is used without a test, which ShowUnitStatus has already made. The lamps
// are collected in one list and written at the end, and as none of these settings enables a
// control, no read-only sweep follows.
void TDunmoreLite_Form::ShowStatusLamps()
{
    const TDLite& unit = *m_unit;
    TUnitControlSettings s;
    if (const TDLite_IP_Configuration* ip = unit.IPConfiguration()) {
        // Bits 0 and 1 mean good when set, bits 2, 3 and 5 mean trouble when set, hence the
        // negation below. With both streams on, 0x03 turns all five lamps green, and 0x07 turns
        // the jitter lamp red. A lamp whose stream is off is gray whatever its bit says.
        const quint8 f = unit.CardStatusByte(TDLite::IPSlot, 4);
        const auto bit = [f](int n) { return ((f >> n) & 1) != 0; };
        const auto lamp = [](bool green) { return green ? QStringLiteral("green") : QStringLiteral("red"); };
        const bool transmit = ip->Routes[0].Enabled && !ip->MulticastTransmit;
        s.Set("IPTxStatus", "lamp", transmit ? lamp(bit(0)) : QStringLiteral("gray"));
        const bool receive = ip->ReceiveEnabled;
        s.Set("IPRxStatus", "lamp", receive ? lamp(bit(1)) : QStringLiteral("gray"));
        s.Set("JitterThresholdStatus", "lamp", receive ? lamp(!bit(2)) : QStringLiteral("gray"));
        s.Set("AudioMismatchStatus", "lamp", receive ? lamp(!bit(3)) : QStringLiteral("gray"));
        s.Set("LargeSequenceErrorStatus", "lamp", receive ? lamp(!bit(5)) : QStringLiteral("gray"));
        // Needs the status bit and feature bit 4 together; ShowFeatures lists that feature as
        // BandwidthFlexing.
        s.Visible("lblReducedBandwidthMode", bit(6) && unit.FeatureBit(4));
    }
    const quint8 opto = unit.CardStatusByte(TDLite::AuxSlot, 8);
    // Bit n belongs to ledOpto n + 1, so 0x05 lights ledOpto1 and ledOpto3.
    for (int n = 0; n < 4; ++n)
        s.Set(("ledOpto" + QByteArray::number(n + 1)).constData(), "lit", ((opto >> n) & 1) != 0);
    s.Visible("lblRelayDescr7", unit.FeatureWordReceived || (unit.CardStatusByte(TDLite::AuxSlot, 9) & 0x40) != 0);
    // With the backup unit switchover on, optos 1 and 2 tell which output
    // is live and whether the switchover is automatic.
    const TDLite_Audio_Configuration* switchoverAudio = unit.GetAudioCardRecord();
    // No audio record counts as switchover off, which hides the group and its labels.
    const bool switchover = switchoverAudio && switchoverAudio->SwitchoverEnabled;
    s.Visible("gbxBackupUnitSwitchoverStatus", switchover);
    const QString output = (opto & 1) ? QStringLiteral("Backup Output") : QStringLiteral("Main Output");
    const QString mode = (opto & 2) ? QStringLiteral("Auto Mode") : QStringLiteral("Manual Mode");
    for (const char* name : {"lblSwitchoverOutput", "lblOptoSwitchoverOutput"})
        s.Visible(name, switchover).Text(name, output);
    for (const char* name : {"lblSwitchoverMode", "lblOptoSwitchoverMode"})
        s.Visible(name, switchover).Text(name, mode);
    // The relays: closed red (set here), closed green (set by the remote
    // unit, relays 1-4 only) or open.
    const quint8 relay = unit.CardStatusByte(TDLite::AuxSlot, 9);
    const bool remote = unit.RelayModeRemoteFlag();
    // Bit n is relay n + 1. With 0x12 and the remote flag set, relay 2 is green and relay 5 red,
    // because the flag counts only for the first four; the other five are gray.
    for (int n = 0; n < 7; ++n) {
        const bool closed = ((relay >> n) & 1) != 0;
        const QString state = !closed ? QStringLiteral("gray")
            : (n < 4 && remote)        ? QStringLiteral("green")
                                       : QStringLiteral("red");
        s.Set(("imgRelayStatus" + QByteArray::number(n + 1)).constData(), "lamp", state);
    }
    ApplyControlSettings(s);
}


// ---- The front-panel tile -----------------------------------------------------------------------

void TDunmoreLite_Form::CreateFrontPanelTile()
{
    // Makes the tile at most once per unit; a further call while it exists changes nothing.
    if (m_tile || !m_unit)
        return;
    auto* tile = new DunmoreLite::TRenderImage(this, m_unit->QelUnitType());
    QPointer<TDLite> unit = m_unit;
    // The tile may ask for the record after the unit is gone. The guarded pointer then gives null,
    // where a plain captured pointer would dangle.
    tile->McuRecord = [unit]() { return unit ? unit->McuConfiguration() : nullptr; };
    const TDLite_MCU_Configuration* mcu = m_unit->McuConfiguration();
    // Version, LED mode and card status are set before ShowTile, so the tile does not first appear
    // with blank contents.
    tile->SetUnitFirmware(mcu ? mcu->FirmwareVersion : QByteArray());
    tile->AutoClearAlarms = m_unit->AutoClearAlarms();
    tile->UseExtendedLedStatus = m_unit->HasExtendedStatus();
    tile->SetCardStatus(m_unit->CardStatus);
    tile->SetViewActive(true);
    m_tile = ShowTile(tile, *m_unit, QRect(TileLeft, TileTop, TileWidth, TileHeight),
        &DunmoreLite::TRenderImage::SetApplyHandlers);
}

void TDunmoreLite_Form::FreeFrontPanelTile()
{
    // The view is switched off before the tile is dropped.
    if (m_tile)
        m_tile->SetViewActive(false);
    DropTile(m_tile);
}

void TDunmoreLite_Form::SelectTile(int slot)
{
    if (m_tile)
        m_tile->SetSelectedTile(slot);
}

void TDunmoreLite_Form::SetPacketSizes(const QStringList& sizes)
{
    auto* box = Control<QComboBox>("cbxPacketSzR1");
    // A new list is no edit of the packet size.
    const QSignalBlocker block(box);
    // Clearing the box would lose the text, so it is saved and put back. A size that is not in the
    // new list stays on show too.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(sizes);
    box->setEditText(shown);
}

// Copies a page of finished texts into the labels, so no counting or formatting is done here. It
// does nothing without a unit or before the unit has a page to offer.
void TDunmoreLite_Form::ShowIPStatistics()
{
    const TDLite::TIPStatisticsPage* page = m_unit ? m_unit->IPStatisticsPage() : nullptr;
    if (!page)
        return;
    TUnitControlSettings s;
    // Holds pointers into the unit's page, not copies. They are good only while page is, which
    // suffices as they are read before this method returns.
    const std::pair<const char*, const QByteArray*> texts[] = {
        { "lblAudioBuffMs", &page->lblAudioBuffMs },
        { "lblSequenceErrors", &page->lblSequenceErrors },
        { "Transmitted_Packet_Count_Label", &page->Transmitted_Packet_Count_Label },
        { "Transmit_Byte_Count_Label", &page->Transmit_Byte_Count_Label },
        { "Transmit_Bitrate_Label", &page->Transmit_Bitrate_Label },
        { "Receive_Packet_Count_Label", &page->Receive_Packet_Count_Label },
        { "Receive_Byte_Count_Label", &page->Receive_Byte_Count_Label },
        { "Receive_Bitrate_Label", &page->Receive_Bitrate_Label },
        { "Sequence_Errors_Label", &page->Sequence_Errors_Label },
        { "Loss_Of_Connection_Error_Count_Label", &page->Loss_Of_Connection_Error_Count_Label },
        { "Misconfigured_Packet_Count_Label", &page->Misconfigured_Packet_Count_Label },
        { "Resequencing_Activity_Count_Label", &page->Resequencing_Activity_Count_Label },
        { "lblFloodedBufferCount", &page->lblFloodedBufferCount },
        { "Aux_Transmitted_Packet_Count_Label", &page->Aux_Transmitted_Packet_Count_Label },
        { "Aux_Transmit_Byte_Count_Label", &page->Aux_Transmit_Byte_Count_Label },
        { "Aux_Transmit_Bitrate_Label", &page->Aux_Transmit_Bitrate_Label },
        { "Aux_Receive_Packet_Count_Label", &page->Aux_Receive_Packet_Count_Label },
        { "Aux_Receive_Byte_Count_Label", &page->Aux_Receive_Byte_Count_Label },
        { "Aux_Receive_Bitrate_Label", &page->Aux_Receive_Bitrate_Label },
        { "lbPorts", &page->lbPorts },
    };
    for (const auto& [name, text] : texts)
        s.Text(name, *text);
    // Caption and value are shown and hidden as a pair, so that neither is left standing alone.
    s.Visible("lblReseqActivityCount", page->ResequencingVisible);
    s.Visible("Resequencing_Activity_Count_Label", page->ResequencingVisible);
    s.Visible("lblFloodedBuffer", page->FloodedBufferVisible);
    s.Visible("lblFloodedBufferCount", page->FloodedBufferVisible);
    s.Visible("lbPorts", page->PortsVisible);
    ApplyControlSettings(s);
    // The bars are empty while their stream does not come in; a size
    // label then stays as it is.
    const struct {
        const TBufferLevelBar& Bar;
        bool Active;
        int Size;
        int Fill;
    } bars[] = { { m_bufferBars.Audio, page->AudioBufferActive, page->AudioBufferSize, page->AudioBufferFill },
        { m_bufferBars.Aux, page->AuxBufferActive, page->AuxBufferSize, page->AuxBufferFill } };
    for (const auto& bar : bars) {
        if (bar.Active)
            bar.Bar.Show(bar.Size, bar.Fill);
        else
            bar.Bar.SetHeight(0);
    }
}


// ---- Filling and read-only ----------------------------------------------------------------------

void TDunmoreLite_Form::ApplyControlSettings(const TUnitControlSettings& settings)
{
    // Writes each setting to the control of that name and skips names the window does not have. A
    // list that enables something is followed by one sweep at the end, not one per control:
    // unlocking the address book in PageChanged causes a sweep, while a list of lamps or texts
    // causes none.
    bool enables = false;
    for (const TUnitControlSetting& setting : settings) {
        if (QWidget* w = NamedControl(setting.Control)) {
            ApplyControlSetting(w, setting.Property, setting.Value);
            enables = enables || (setting.Property == "enabled" && setting.Value.toBool());
        }
    }
    // What a fill enables, a read-only view keeps disabled (lamps and texts
    // enable nothing).
    if (enables && ReadOnlyNow())
        SweepReadOnly();
}

QWidget* TDunmoreLite_Form::NamedControl(const QByteArray& name)
{
    // The controls are made with the window, so a name once looked up
    // stays valid (a control a page never had is remembered as none).
    auto it = m_controls.find(name);
    // A miss is stored as well as a hit. A control made after its name was first asked for would
    // therefore never be found, so new controls belong in the Build methods.
    if (it == m_controls.end())
        it = m_controls.insert(name, Control(name.constData()));
    return it.value();
}

bool TDunmoreLite_Form::ReadOnlyNow() const
{
    // Without a unit the answer is false, so callers need not test for one. Either of the two
    // flags is enough.
    return m_unit && (m_unit->ReadOnlyView() || m_unit->ReadOnlyAccess());
}

void TDunmoreLite_Form::FormShow()
{
    pgcSysSetup->setCurrentIndex(0);
    pgcIPSetup->setCurrentIndex(0);
    pgcAudioSetup->setCurrentIndex(0);
    pgcAuxSetup->setCurrentIndex(0);
    if (CurrentUserLevel == utReadOnly) {
        // Each caption is tried on all four page controls, as the list does not say which of them
        // holds it; the lookups that miss give null and are skipped. Disabling a page also
        // disables the controls on it.
        for (QTabWidget* pages : { pgcSysSetup, pgcIPSetup, pgcAudioSetup, pgcAuxSetup })
            for (const char* caption : { "Firmware", "Factory Defaults", "SNMP Settings", "Network Configuration",
                     "Audio Profile", "Audio Config", "Test", "Relays", "Opto/Remote" })
                if (QWidget* page = PageByCaption(pages, QString::fromLatin1(caption)))
                    page->setEnabled(false);
        for (const char* name : { "grpReceiveRoute", "grpSipCall", "cbxTxIPPortR1" })
            if (QWidget* w = Control(name))
                w->setEnabled(false);
        SetViewReadOnly(true);
        // The timer repeats the check from now on, as the operator can move to panels and pages
        // that later fills have changed.
        ReadOnlyTimer.start();
        SweepReadOnly();
    }
    update();
}

// Disables the inputs of the whole window first and then makes its exceptions, so the order must
// stay. Code that enables controls directly has to call this itself in a read-only view.
void TDunmoreLite_Form::SweepReadOnly()
{
    ++ReadOnlySweeps;
    DisableInputControls(this);
    const bool performance = m_shownSlot == 8 && IPPageShown() == QLatin1String("Performance Monitoring");
    if (performance) {
        // The automatic refresh stays the operator's choice; resetting the
        // unit's counters does not.
        AutoUpdate_PM_CheckBox->setEnabled(true);
        btnResetStats->setEnabled(false);
    }
    // Records what was swept, so that ReadOnlyTimerTimer can skip its turn while the same panel
    // and page are in view.
    m_swept = { true, performance, m_shownSlot };
    m_sweptOnce = true;
}

void TDunmoreLite_Form::ReadOnlyTimerTimer()
{
    if (!ReadOnlyNow())
        return;
    // Only a change of panel, or to or from the Performance Monitoring page, makes a new state.
    // Moving from slot 8 to slot 1 sweeps once, and later ticks return early. A control enabled
    // without such a change goes unnoticed here.
    const TSweepState now { true, m_shownSlot == 8 && IPPageShown() == QLatin1String("Performance Monitoring"),
        m_shownSlot };
    if (m_sweptOnce && now == m_swept)
        return;
    SweepReadOnly();
}
