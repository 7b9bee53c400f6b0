/*
 * Shows the unit's streaming statistics and handles the clicks of the window's maintenance, SIP,
 * call-profile and algorithm-preference buttons. Figures arrive as one view for audio and one for
 * aux; the form adds what the unit supports and hands them to the page, which turns them into
 * label texts and buffer bars. A click handler checks the unit's state, asks or warns through the
 * replaceable ShowBox, calls one of the unit's collaborators and reports the result. The controls
 * must be built before the buttons are connected, and handlers that need the unit do nothing while
 * m_unit is null.
 */
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"
#include "cassedo_tallisar_window/CassedoTallisar_Maintenance_Pages.h"

#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"

#include "platform/System_Info.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Buffer_Level_Bars.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Refusal_Box.h"
#include "util/Console.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---- Texts of the performance page ------------------------------------------------------------

namespace CassedoTallisarPerformance {

QString CountText(qint64 count) { return QString::number(count); }

// Two decimals are kept even for whole values, so 12 gives "12.00 kB".
QString KilobytesText(double kilobytes) { return QString::number(kilobytes, 'f', 2) + QStringLiteral(" kB"); }

// A negative rate stands for no figure and gives an empty text, while 0 is a real rate and gives
// "0 Kb/s". Other values are rounded to whole numbers: 63.7 gives "64 Kb/s".
QString BitRateText(double kbps)
{
    return kbps < 0 ? QString() : QString::number(kbps, 'f', 0) + QStringLiteral(" Kb/s");
}

} // namespace CassedoTallisarPerformance

using namespace CassedoTallisarPerformance;

namespace {

const QString NotActive = QStringLiteral("Not Active");

// The object name lets the label be found by name from elsewhere in the window. The minimum width
// keeps the value column at 90 pixels or more while its labels are still empty.
QLabel* Value(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(90);
    return label;
}

// "Not Active", replaced by the count when it is known and 0 or more.
void ShowAbsent(QLabel* label, bool known, qint64 count)
{
    // Both conditions are needed: a known 0 is shown as "0", but a 0 that is not known, or a known
    // -1, stays "Not Active".
    label->setText(known && count >= 0 ? CountText(count) : NotActive);
}

// The same rule as ShowAbsent for a size, so a known 0 is shown as "0.00 kB".
void ShowAbsentKilobytes(QLabel* label, bool known, double kilobytes)
{
    label->setText(known && kilobytes >= 0 ? KilobytesText(kilobytes) : NotActive);
}

// The transmit rows of a stream (audio or aux, by the same rules).
void ShowTransmit(const TCassedoTallisar_Stream_Statistics_View& s, QLabel* packets, QLabel* bytes, QLabel* rate)
{
    // With the block present the figures are written as they come, with no test for a negative
    // count. Without it they must pass the known and 0-or-more tests of the ShowAbsent helpers.
    if (s.TransmitPresent) {
        packets->setText(CountText(s.TransmittedPackets));
        bytes->setText(KilobytesText(s.TransmittedKilobytes));
        rate->setText(BitRateText(s.TransmitBitRate));
    } else {
        ShowAbsent(packets, s.TransmitKnown, s.TransmittedPackets);
        ShowAbsentKilobytes(bytes, s.TransmitKnown, s.TransmittedKilobytes);
        // A rate has no "Not Active" text; it is emptied so that the last rate does not stay
        // beside counts that are no longer running.
        rate->clear();
    }
}

} // namespace

// Lays the page out as a grid: the refresh note on top, then audio, aux and the buffer bars side
// by side. The value labels of a group are made before its rows are laid out, because the row
// lists hold the addresses of the label members and read them at that moment.
TCassedoTallisar_Performance_Page::TCassedoTallisar_Performance_Page(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPerformanceMonitoring"));
    auto* top = new QGridLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(new QLabel(QStringLiteral("Refresh 1 per second"), this), 0, 0, 1, 3);

    // A group of caption and value rows; a caption given a name is a label
    // the page changes.
    auto rows = [](QGroupBox* group, std::initializer_list<std::pair<const char*, QLabel**>> list,
                std::initializer_list<std::pair<const char*, QLabel**>> captions = {}) {
        auto* grid = new QGridLayout(group);
        grid->setVerticalSpacing(1);
        int row = 0;
        // Each entry takes one grid row, with the caption in column 0 and the value in column 1.
        // The row number moves on only after both are placed.
        for (const auto& [caption, value] : list) {
            auto* text = new QLabel(QString::fromLatin1(caption), group);
            for (const auto& [named, out] : captions)
                if (named == caption)
                    *out = text;
            grid->addWidget(text, row, 0);
            grid->addWidget(*value, row++, 1);
        }
        // After the loop, row is the number of entries and so the first empty row. Stretching it
        // takes up the spare height and keeps the rows together at the top: the six aux entries
        // fill rows 0 to 5 and row 6 stretches.
        grid->setRowStretch(row, 1);
    };

    auto* audio = new QGroupBox(QStringLiteral("Audio Statistics..."), this);
    audio->setObjectName(QStringLiteral("gbxAudioStatistics"));
    Transmitted_Packet_Count_Label = Value(audio, "Transmitted_Packet_Count_Label");
    Transmit_Byte_Count_Label = Value(audio, "Transmit_Byte_Count_Label");
    Transmit_Bitrate_Label = Value(audio, "Transmit_Bitrate_Label");
    Receive_Packet_Count_Label = Value(audio, "Receive_Packet_Count_Label");
    Receive_Byte_Count_Label = Value(audio, "Receive_Byte_Count_Label");
    Receive_Bitrate_Label = Value(audio, "Receive_Bitrate_Label");
    Sequence_Errors_Label = Value(audio, "Sequence_Errors_Label");
    Loss_Of_Connection_Error_Count_Label = Value(audio, "Loss_Of_Connection_Error_Count_Label");
    Misconfigured_Packet_Count_Label = Value(audio, "Misconfigured_Packet_Count_Label");
    Resequencing_Activity_Count_Label = Value(audio, "Resequencing_Activity_Count_Label");
    Flooded_Buffer_Count_Label = Value(audio, "Flooded_Buffer_Count_Label");
    lblFecUnrecoveredCount = Value(audio, "lblFecUnrecoveredCount");
    lblFecRecoveredCount = Value(audio, "lblFecRecoveredCount");
    lblAudioBuffMs = Value(audio, "lblAudioBuffMs");
    // The captions in the second list are handed back through their pointers because Show changes
    // or hides them later; the other captions stay fixed.
    rows(audio,
        { { "Transmitted Packets :", &Transmitted_Packet_Count_Label },
            { "Transmitted Bytes :", &Transmit_Byte_Count_Label }, { "Transmit Bit Rate :", &Transmit_Bitrate_Label },
            { "Received Packets :", &Receive_Packet_Count_Label }, { "Received Bytes :", &Receive_Byte_Count_Label },
            { "Receive Bit Rate :", &Receive_Bitrate_Label }, { "Sequence Errors :", &Sequence_Errors_Label },
            { "Loss Of Connection :", &Loss_Of_Connection_Error_Count_Label },
            { "Misconfigured Packets :", &Misconfigured_Packet_Count_Label },
            { "Resequencing Activity :", &Resequencing_Activity_Count_Label },
            { "Flooded Buffer Count :", &Flooded_Buffer_Count_Label },
            { "FEC Unrecovered :", &lblFecUnrecoveredCount }, { "FEC Recovered :", &lblFecRecoveredCount },
            { "Audio Buffer :", &lblAudioBuffMs } },
        { { "Sequence Errors :", &lblSequenceErrors }, { "Resequencing Activity :", &lblReseqActivityCount },
            { "Flooded Buffer Count :", &lblFloodBufferCount } });
    lblSequenceErrors->setObjectName(QStringLiteral("lblSequenceErrors"));
    lblReseqActivityCount->setObjectName(QStringLiteral("lblReseqActivityCount"));
    lblFloodBufferCount->setObjectName(QStringLiteral("lblFloodBufferCount"));
    // The audio group covers grid rows 1 and 2, as the bars do, while the shorter aux group takes
    // row 1 only.
    top->addWidget(audio, 1, 0, 2, 1);

    auto* aux = new QGroupBox(QStringLiteral("Aux and Relay Statistics..."), this);
    aux->setObjectName(QStringLiteral("gbxAuxStatistics"));
    Aux_Transmitted_Packet_Count_Label = Value(aux, "Aux_Transmitted_Packet_Count_Label");
    Aux_Transmit_Byte_Count_Label = Value(aux, "Aux_Transmit_Byte_Count_Label");
    Aux_Transmit_Bitrate_Label = Value(aux, "Aux_Transmit_Bitrate_Label");
    Aux_Receive_Packet_Count_Label = Value(aux, "Aux_Receive_Packet_Count_Label");
    Aux_Receive_Byte_Count_Label = Value(aux, "Aux_Receive_Byte_Count_Label");
    Aux_Receive_Bitrate_Label = Value(aux, "Aux_Receive_Bitrate_Label");
    rows(aux,
        { { "Transmitted Packets :", &Aux_Transmitted_Packet_Count_Label },
            { "Transmitted Bytes :", &Aux_Transmit_Byte_Count_Label },
            { "Transmit Bit Rate :", &Aux_Transmit_Bitrate_Label },
            { "Received Packets :", &Aux_Receive_Packet_Count_Label },
            { "Received Bytes :", &Aux_Receive_Byte_Count_Label },
            { "Receive Bit Rate :", &Aux_Receive_Bitrate_Label } });
    top->addWidget(aux, 1, 1);

    // Two bars in panels of the same height, filled from the bottom.
    BufferBars = MakeBufferLevelBars(this, BarPanelHeight);
    top->addWidget(BufferBars.Group, 1, 2, 2, 1);
    // Column 3 holds nothing. Giving it the stretch sends the spare width there, so the three
    // groups stay at the left.
    top->setColumnStretch(3, 1);
}

// Rewrites the page from one pair of views. Each stream's receive and transmit sides are handled
// apart, since either block can be present without the other. extendedIP and sip choose which rows
// are visible and which counters are used.
void TCassedoTallisar_Performance_Page::Show(const TCassedoTallisar_Stream_Statistics_View& audio,
    const TCassedoTallisar_Stream_Statistics_View& aux, bool extendedIP, bool sip)
{
    // The caption and its value are separate labels in the grid, so both must be hidden together
    // or half a row would remain.
    lblReseqActivityCount->setVisible(extendedIP);
    Resequencing_Activity_Count_Label->setVisible(extendedIP);
    // Replaces the "Sequence Errors :" caption the row was built with. The figure beneath it still
    // comes from the SequenceErrors field.
    lblSequenceErrors->setText(QStringLiteral("Dropped Packet Count :"));
    lblFloodBufferCount->setVisible(sip);
    Flooded_Buffer_Count_Label->setVisible(sip);

    // Audio receive.
    if (audio.ReceivePresent) {
        // A size of 0 leaves the bar as it is.
        if (audio.ReceiveBufferSize != 0)
            BufferBars.Audio.Show(audio.ReceiveBufferSize, audio.ReceiveBufferLevel);
        else
            BufferBars.Audio.ShowSize(0);
        Receive_Packet_Count_Label->setText(CountText(audio.ReceivedPackets));
        Receive_Byte_Count_Label->setText(KilobytesText(audio.ReceivedKilobytes));
        Sequence_Errors_Label->setText(CountText(audio.SequenceErrors));
        Loss_Of_Connection_Error_Count_Label->setText(CountText(audio.LossOfConnection));
        // The two kinds of unit deliver misconfigured packets in different fields. The
        // resequencing and FEC labels are written only with extendedIP; otherwise this branch
        // leaves their texts alone.
        if (extendedIP) {
            Misconfigured_Packet_Count_Label->setText(CountText(audio.ExtendedMisconfiguredPackets));
            Resequencing_Activity_Count_Label->setText(CountText(audio.ResequencingActivity));
            // The packets FEC could not recover are its total less the recovered ones: 10 packets
            // with 7 recovered show 3. Both are widened to signed 64 bits before the subtraction,
            // so a recovered count above the total gives a negative number instead of wrapping
            // round.
            lblFecUnrecoveredCount->setText(CountText(qint64(audio.FecPackets) - qint64(audio.FecRecoveredPackets)));
            lblFecRecoveredCount->setText(CountText(audio.FecRecoveredPackets));
        } else {
            Misconfigured_Packet_Count_Label->setText(CountText(audio.MisconfiguredPackets));
        }
        Flooded_Buffer_Count_Label->setText(CountText(audio.FloodedBuffers));
        Receive_Bitrate_Label->setText(BitRateText(audio.ReceiveBitRate));
        if (sip) {
            // The latency is shown only for units with the SIP feature. The same text goes to the
            // labels on the other pages, so the figures cannot differ by rounding or by time of
            // reading.
            const QString latency = QString::number(audio.AudioBufferLatency) + QStringLiteral(" ms");
            lblAudioBuffMs->setText(latency);
            // The connection pages show the same figure where they have it.
            for (const char* name : { "labBufLevelLatency", "labSipBufLevelLatency" })
                if (auto* other = window()->findChild<QLabel*>(QString::fromLatin1(name)))
                    other->setText(latency);
        }
    } else {
        // First sets every receive count to "Not Active", then the calls below put back the
        // figures that are known. The order matters: without extendedIP nothing below touches the
        // resequencing, flooded-buffer and FEC labels, so this reset is what removes their old
        // counts.
        for (QLabel* l : { Receive_Packet_Count_Label, Receive_Byte_Count_Label, Receive_Bitrate_Label,
                 Sequence_Errors_Label, Loss_Of_Connection_Error_Count_Label, Misconfigured_Packet_Count_Label,
                 Resequencing_Activity_Count_Label, Flooded_Buffer_Count_Label, lblFecRecoveredCount,
                 lblFecUnrecoveredCount })
            l->setText(NotActive);
        // The block can be absent while its figures are still known; those counts then stay
        // readable although the stream is not being received.
        const bool known = audio.ReceiveKnown;
        ShowAbsent(Receive_Packet_Count_Label, known, audio.ReceivedPackets);
        ShowAbsentKilobytes(Receive_Byte_Count_Label, known, audio.ReceivedKilobytes);
        ShowAbsent(Sequence_Errors_Label, known, audio.SequenceErrors);
        ShowAbsent(Loss_Of_Connection_Error_Count_Label, known, audio.LossOfConnection);
        if (extendedIP) {
            ShowAbsent(Misconfigured_Packet_Count_Label, known, audio.ExtendedMisconfiguredPackets);
            ShowAbsent(Resequencing_Activity_Count_Label, known, audio.ResequencingActivity);
            ShowAbsent(Flooded_Buffer_Count_Label, known, audio.FloodedBuffers);
            // Without the block the FEC count is shown as it came.
            ShowAbsent(lblFecUnrecoveredCount, known, audio.FecPackets);
            ShowAbsent(lblFecRecoveredCount, known, audio.FecRecoveredPackets);
        } else {
            ShowAbsent(Misconfigured_Packet_Count_Label, known, audio.MisconfiguredPackets);
        }
        // Must come after the loop above, which also wrote "Not Active" into the rate label; an
        // absent rate is shown as empty, as on the transmit side.
        Receive_Bitrate_Label->clear();
        BufferBars.Audio.Clear();
    }

    // Runs whether or not audio is being received, because the transmit side has its own present
    // and known flags.
    ShowTransmit(audio, Transmitted_Packet_Count_Label, Transmit_Byte_Count_Label, Transmit_Bitrate_Label);

    // Aux receive; its bar has the audio bar's panel height.
    if (aux.ReceivePresent) {
        if (aux.ReceiveBufferSize != 0)
            BufferBars.Aux.Show(aux.ReceiveBufferSize, aux.ReceiveBufferLevel);
        else
            BufferBars.Aux.ShowSize(0);
        Aux_Receive_Packet_Count_Label->setText(CountText(aux.ReceivedPackets));
        Aux_Receive_Byte_Count_Label->setText(KilobytesText(aux.ReceivedKilobytes));
        Aux_Receive_Bitrate_Label->setText(BitRateText(aux.ReceiveBitRate));
    } else {
        // No reset loop is needed here as for audio: both counts always get a text from these two
        // calls, and the rate is cleared.
        ShowAbsent(Aux_Receive_Packet_Count_Label, aux.ReceiveKnown, aux.ReceivedPackets);
        ShowAbsentKilobytes(Aux_Receive_Byte_Count_Label, aux.ReceiveKnown, aux.ReceivedKilobytes);
        BufferBars.Aux.Clear();
        Aux_Receive_Bitrate_Label->clear();
    }

    ShowTransmit(
        aux, Aux_Transmitted_Packet_Count_Label, Aux_Transmit_Byte_Count_Label, Aux_Transmit_Bitrate_Label);
}

// ---- The window's part ------------------------------------------------------------------------

void TCassedoTallisar_Form::BuildMaintenanceControls()
{
    // Gives the control its parent, which then owns it, and its object name. It returns the
    // pointer with its own type, so the result can be assigned straight to the member.
    auto make = [](auto* w, QWidget* parent, const char* name) {
        w->setParent(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // Test aids at the top of the window.
    btnFCL = make(new QPushButton(QStringLiteral("FCL")), this, "btnFCL");
    // These four have fixed places rather than a layout, each starting 5 pixels after the one
    // before. This button ends at PanelLeft + 540 and the next begins at 545; a change of one
    // width means moving those to its right.
    btnFCL->setGeometry(PanelLeft + 500, 4, 40, 22);
    btnModified = make(new QPushButton(QStringLiteral("Mod")), this, "btnModified");
    btnModified->setGeometry(PanelLeft + 545, 4, 40, 22);
    memDDInfoDebug = make(new QPlainTextEdit, this, "memDDInfoDebug");
    memDDInfoDebug->setGeometry(PanelLeft + 590, 2, 170, 28);
    memAudInfoDebug = make(new QPlainTextEdit, this, "memAudInfoDebug");
    memAudInfoDebug->setGeometry(PanelLeft + 765, 2, 170, 28);
    // An explicit hide is needed, since child widgets would otherwise appear together with the
    // window. The list type is spelled out because the pointers are of different classes.
    for (QWidget* w : std::initializer_list<QWidget*> { btnFCL, btnModified, memDDInfoDebug, memAudInfoDebug })
        w->hide();

    // Performance Monitoring: the figures, then the two buttons.
    PerformancePage = new TCassedoTallisar_Performance_Page(tshPerformanceMonitoring);
    // The tab page must already have its layout, which is used without a check. The figures are
    // added before the button row, and that order puts the buttons below them.
    tshPerformanceMonitoring->layout()->addWidget(PerformancePage);
    auto* buttons = new QWidget(tshPerformanceMonitoring);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 0, 4, 0);
    Manual_PM_Update_Button = make(new QPushButton(QStringLiteral("&Manual Refresh")), buttons, "Manual_PM_Update_Button");
    btnResetStats = make(new QPushButton(QStringLiteral("&Reset Statistics")), buttons, "btnResetStats");
    btnResetStats->setToolTip(QStringLiteral("Reset statistics on the Unit"));
    // Starts disabled and is switched through EnableResetStatistics.
    btnResetStats->setEnabled(false);
    row->addWidget(Manual_PM_Update_Button);
    row->addWidget(btnResetStats);
    row->addStretch();
    tshPerformanceMonitoring->layout()->addWidget(buttons);
}

// Ties each button to its handler. It reads the button members as they are now, so it must run
// after the controls and SystemPages exist; a button that is still null is passed over and would
// stay without a handler.
void TCassedoTallisar_Form::ConnectMaintenanceButtons()
{
    // Taking QAbstractButton and a member pointer without arguments lets one helper serve every
    // button here; the checked state that clicked carries is dropped.
    auto on = [this](QAbstractButton* button, void (TCassedoTallisar_Form::*handler)()) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    auto named = [this](const char* name) { return Control<QAbstractButton>(name); };
    TCassedoTallisar_Firmware_Page* firmware = SystemPages->Firmware;
    TCassedoTallisar_Defaults_Page* defaults = SystemPages->Defaults;
    on(defaults->Restore_Defaults_Button, &TCassedoTallisar_Form::Restore_Defaults_ButtonClick);
    on(defaults->btnDeleteConfigFiles, &TCassedoTallisar_Form::btnDeleteConfigFilesClick);
    on(defaults->btnDeleteConfigFilesOK, &TCassedoTallisar_Form::btnDeleteConfigFilesOKClick);
    on(defaults->btnDeleteConfigFilesCancel, &TCassedoTallisar_Form::btnDeleteConfigFilesCancelClick);
    on(firmware->btnFirmwarePathBrowse, &TCassedoTallisar_Form::btnFirmwarePathBrowseClick);
    on(firmware->btnUpgradePkg, &TCassedoTallisar_Form::btnUpgradePkgClick);
    on(btnSipDial, &TCassedoTallisar_Form::btnSipDialClick);
    on(btnSipDrop, &TCassedoTallisar_Form::btnSipDropClick);
    on(btnSetProfilesOnUnit, &TCassedoTallisar_Form::btnSetProfilesOnUnitClick);
    on(named("btnAddAlgorithmPref"), &TCassedoTallisar_Form::btnAddAlgorithmPrefClick);
    on(named("btnDeleteAlgorithmPref"), &TCassedoTallisar_Form::btnDeleteAlgorithmPrefClick);
    on(named("btnPromoteAlgorithm"), &TCassedoTallisar_Form::btnPromoteAlgorithmClick);
    on(named("btnDemoteAlgorithm"), &TCassedoTallisar_Form::btnDemoteAlgorithmClick);
    on(btnResetStats, &TCassedoTallisar_Form::btnResetStatsClick);
    on(btnModified, &TCassedoTallisar_Form::btnModifiedClick);
    on(btnFCL, &TCassedoTallisar_Form::btnFCLClick);

    // Cancel of a running firmware upload, beside its progress line.
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), firmware);
    cancel->setObjectName(QStringLiteral("btnCancelFirmwareUpload"));
    // Takes a copy of the label's place before the label is narrowed, because the button is set
    // against the old right edge. With a label at x 10 and 300 wide, the label shrinks to 210 (10
    // to 219) and the button takes 225 to 308, leaving a gap of 5 pixels. It also stands 2 pixels
    // taller above and below.
    const QRect progress = firmware->Upload_Progress_Label->geometry();
    firmware->Upload_Progress_Label->resize(progress.width() - 90, progress.height());
    cancel->setGeometry(progress.right() - 84, progress.top() - 2, 84, progress.height() + 4);
    cancel->hide();
    on(cancel, &TCassedoTallisar_Form::btnCancelFirmwareUploadClick);
    // The button follows the upload check timer: each tick shows it while an upload is pending or
    // running and hides it otherwise, also when the unit is gone. Naming cancel as the context
    // ends the connection when the button is destroyed, so the captured pointer is not used after
    // that.
    connect(&tmrFirmwareUploadCheck, &QTimer::timeout, cancel, [this, cancel] {
        cancel->setVisible(m_unit && (m_unit->FirmwareUploadPending || m_unit->Maintenance().FirmwareUploadRunning()));
    });
}

void TCassedoTallisar_Form::ShowIPStatistics(
    TCassedoTallisar_Stream_Statistics_View audio, TCassedoTallisar_Stream_Statistics_View aux)
{
    // The page exists only once BuildMaintenanceControls has run; statistics that come earlier are
    // dropped.
    if (!m_unit || !PerformancePage)
        return;
    PerformancePage->Show(audio, aux, m_unit->SupportsExtendedIP(), m_unit->SupportsSipFeature());
}

void TCassedoTallisar_Form::EnableResetStatistics(bool on)
{
    if (btnResetStats)
        btnResetStats->setEnabled(on);
}

// ---- Tool buttons -------------------------------------------------------------------------------

namespace {

// Without a box function nothing is shown and the answer is NoButton. The questions in this code
// go on only on Yes, so a missing box counts as a refusal and never as consent.
QMessageBox::StandardButton Box(const TMessageBoxFunction& box, QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    return box ? box(icon, text, buttons) : QMessageBox::NoButton;
}

} // namespace

// Asks twice before the restore, and anything but Yes to either question ends it. A unit whose
// status is still awaited is turned away before the first question.
void TCassedoTallisar_Form::Restore_Defaults_ButtonClick()
{
    if (!m_unit)
        return;
    if (m_unit->WaitingForStatus) {
        Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("You cannot restore factory defaults on a Unit while the system is waiting for its status"));
        return;
    }
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    if (Box(ShowBox, QMessageBox::Warning, QStringLiteral("Are you sure you wish to restore factory defaults?"), yesNo)
        != QMessageBox::Yes)
        return;
    if (Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("This will erase all existing settings and restore factory defaults? Are you sure?? "
                           "(final warning)"),
            yesNo)
        != QMessageBox::Yes)
        return;
    // The unit is looked at again because it may have been cleared while the questions were open.
    if (!m_unit)
        return;
    // Only the emulated case gets a message here; every other result returns without a box.
    if (m_unit->Maintenance().RestoreFactoryDefaults() == TCassedoTallisar_Maintenance::TRestoreResult::Emulated)
        Box(ShowBox, QMessageBox::Warning, QStringLiteral("Defaults cannot be restored on an emulated unit"));
}

void TCassedoTallisar_Form::btnDeleteConfigFilesClick()
{
    TCassedoTallisar_Defaults_Page* page = SystemPages->Defaults;
    // An open panel makes a second click do nothing, which keeps the ticks already made. isHidden
    // is used rather than the visible state because it tells whether the panel itself was hidden,
    // even while its tab is not the one on show.
    if (!m_unit || !page->gpxDeleteconfigFiles->isHidden())
        return;
    if (m_unit->WaitingForStatus) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("You cannot perform this operation on a Unit while the system is waiting for its status"));
        return;
    }
    if (!m_unit->IsInStandby()) {
        platform::Beep();
        Box(ShowBox, QMessageBox::NoIcon, QStringLiteral("Please switch unit to Standby mode before performing this operation"));
        return;
    }
    // Opening the panel always begins from nothing ticked and with OK disabled, so a choice from
    // an earlier run cannot be carried out by mistake.
    page->gpxDeleteconfigFiles->show();
    page->btnDeleteConfigFiles->setEnabled(false);
    for (QCheckBox* box : { page->chkClearConfigFiles, page->chkClearAudioProfiles, page->chkClearIPProfiles,
             page->chkClearISDNProfiles, page->chkClearLogs })
        box->setChecked(false);
    page->btnDeleteConfigFilesOK->setEnabled(false);
}

void TCassedoTallisar_Form::btnDeleteConfigFilesCancelClick()
{
    SystemPages->Defaults->gpxDeleteconfigFiles->hide();
    SystemPages->PageControl2Change();
}

void TCassedoTallisar_Form::btnDeleteConfigFilesOKClick()
{
    // The deletes wait for the unit with the events running: no second run
    // meanwhile.
    if (!m_unit || DeletingConfigFiles)
        return;
    // Standby was checked when the panel was opened, but the unit may have left it since, so it is
    // checked again before anything is deleted.
    if (!m_unit->IsInStandby()) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Warning, QStringLiteral("The Unit is not in Standby mode"));
        return;
    }
    if (Box(ShowBox, QMessageBox::Question,
            QStringLiteral("Are you sure you want to clear the selected configuration files on the Unit?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    TCassedoTallisar_Defaults_Page* page = SystemPages->Defaults;
    // The array starts all false and is filled by the collaborator's own indexes, so the order of
    // the check boxes on the page does not matter.
    TCassedoTallisar_Maintenance::TConfigFileBoxes boxes {};
    boxes[TCassedoTallisar_Maintenance::cfbConfigurationFiles] = page->chkClearConfigFiles->isChecked();
    boxes[TCassedoTallisar_Maintenance::cfbAudioProfiles] = page->chkClearAudioProfiles->isChecked();
    boxes[TCassedoTallisar_Maintenance::cfbIPProfiles] = page->chkClearIPProfiles->isChecked();
    boxes[TCassedoTallisar_Maintenance::cfbIsdnProfiles] = page->chkClearISDNProfiles->isChecked();
    boxes[TCassedoTallisar_Maintenance::cfbLogs] = page->chkClearLogs->isChecked();
    // Set before the call that runs the events, so that a further OK click returns at the guard
    // above. Both panel buttons are disabled for the same time, which also keeps Cancel from
    // closing the panel during the deletes.
    DeletingConfigFiles = true;
    page->btnDeleteConfigFilesOK->setEnabled(false);
    page->btnDeleteConfigFilesCancel->setEnabled(false);
    const TCassedoTallisar_Maintenance::TConfigFilesResult result = m_unit->Maintenance().DeleteConfigFiles(boxes);
    DeletingConfigFiles = false;
    page->btnDeleteConfigFilesOK->setEnabled(true);
    page->btnDeleteConfigFilesCancel->setEnabled(true);
    // A refusal returns here, ahead of the closing notice about rebooting or upgrading.
    if (result.Refused) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("The configuration files cannot be cleared: %1.").arg(QString::fromLatin1(result.Error)));
        return;
    }
    // At most one of these two messages appears: the list of files left on the unit is looked at
    // only when the connection was made.
    if (!result.Connected) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Critical, QStringLiteral("FTP connection to the Unit failed"));
    } else if (!result.NotDeleted.isEmpty()) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("These files were not deleted on the Unit:\r\n\r\n")
                + QString::fromLatin1(result.NotDeleted.join("\r\n")));
    }
    platform::Beep();
    Box(ShowBox, QMessageBox::Warning, QStringLiteral("You must either reboot the Unit or upgrade the Firmware now."));
}

void TCassedoTallisar_Form::btnFirmwarePathBrowseClick()
{
    TCassedoTallisar_Firmware_Page* page = SystemPages->Firmware;
    const QString title = QStringLiteral("Select path to Firmware upgrade files...");
    const QString start = page->Firmware_Path_EditBox->text();
    // A supplied ChooseFolder takes the place of the system's folder dialog, which otherwise runs
    // inside InModalLoop. Either way the dialog starts from the path now in the edit box.
    const QString folder = ChooseFolder
        ? ChooseFolder(title, start)
        : InModalLoop([&] { return QFileDialog::getExistingDirectory(this, title, start); });
    // An empty result means the dialog was cancelled; the old path and what was found for it stay
    // as they are.
    if (folder.isEmpty())
        return;
    page->Firmware_Path_EditBox->setText(folder);
    page->ExamineFirmwareFolder(folder);
}

void TCassedoTallisar_Form::btnUpgradePkgClick()
{
    if (!m_unit)
        return;
    const QString file = SystemPages->Firmware->edtFirmwarePackage->text();
    // Checks the file before the unit's state. A path that no longer exists or that names a folder
    // is refused with the same message as an empty one.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        Box(ShowBox, QMessageBox::Critical, QStringLiteral("Please select an System Release file"));
        return;
    }
    if (m_unit->WaitingForStatus) {
        Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("You cannot Update Firmware on a Unit while the system is waiting for its status"));
        return;
    }
    if (!m_unit->IsInStandby()) {
        platform::Beep();
        Box(ShowBox, QMessageBox::NoIcon,
            QStringLiteral("Please switch unit to Standby mode before performing firmware updates"));
        return;
    }
    // The update itself is run by whatever the host opens. A host without that function leads to a
    // console warning only, with no message box.
    if (Host().OpenFirmwareUpdate)
        Host().OpenFirmwareUpdate(*m_unit, file);
    else
        Console().AddWarning("Firmware update of " + m_unit->IPAddress() + ": no firmware update window to open");
}

void TCassedoTallisar_Form::btnSipDialClick() { SipCallButtonClick(true); }

void TCassedoTallisar_Form::btnSipDropClick() { SipCallButtonClick(false); }

// Both SIP buttons rest for the dial/drop delay once the unit took the
// request; the statistics and the meters of the route's direction run while
// a call is up.
void TCassedoTallisar_Form::SipCallButtonClick(bool dial)
{
    // Any result but Sent leaves the buttons, the meters and the statistics timer as they were.
    if (!m_unit || m_unit->Maintenance().SipCallButton(dial) != TCassedoTallisar_Send::Sent)
        return;
    tmrDialDropDelay.start();
    btnSipDial->setEnabled(false);
    btnSipDrop->setEnabled(false);
    if (dial) {
        // Route direction 0 transmits, 1 receives, 2 does both.
        const TCassedoTallisar_IP_Card_Configuration* card = m_unit->IPCardConfiguration();
        // Without an IP card record the direction counts as 0, so only the transmit meters are
        // shown.
        const int direction = card ? card->RouteDirection : 0;
        // Direction 2 meets both conditions and 1 only the receive one; a value outside 0 to 2
        // would show neither side.
        ShowSipMeters(true, direction == 0 || direction == 2, direction == 1 || direction == 2);
        Performance_Monitoring_Update_Timer.start();
    } else {
        Performance_Monitoring_Update_Timer.stop();
        ShowSipMeters(false, false, false);
    }
}

void TCassedoTallisar_Form::btnSetProfilesOnUnitClick()
{
    if (!m_unit)
        return;
    if (!m_unit->IsIPMode()) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Critical, QStringLiteral("The Unit is Not in IP mode"));
        return;
    }
    // A list entry is its number, a full stop and its name.
    auto number = [this](const char* list, int& out) {
        // Reads the number in front of the first full stop, so "12.Studio" gives 12. An entry that
        // is empty or does not start with a digit returns false and leaves out unchanged; a
        // missing list is treated as an empty entry.
        auto* box = Control<QComboBox>(list);
        const QString text = box ? box->currentText() : QString();
        if (text.isEmpty() || !text.at(0).isDigit())
            return false;
        out = text.section(QLatin1Char('.'), 0, 0).toInt();
        return true;
    };
    // Both numbers are read before anything goes to the unit, so a bad second choice cannot leave
    // it with only the first one set.
    int ipProfile = 0, audioProfile = 0;
    if (!number("cbxIPConnectProfile", ipProfile)) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Critical, QStringLiteral("The selected IP Speed Dial has no name and cannot be set"));
        return;
    }
    if (!number("cbxIPAudioProfile", audioProfile)) {
        platform::Beep();
        Box(ShowBox, QMessageBox::Critical, QStringLiteral("The selected Audio Profile has no name and cannot be set"));
        return;
    }
    // A true result means the change was refused, and nothing is set.
    if (m_unit->Maintenance().RefuseLockedOut("Setting the IP call profiles"))
        return;
    m_unit->Calls().SetIPCallChoices(ipProfile, audioProfile);
}

void TCassedoTallisar_Form::ShowProfileHints(qint32 packetSize, qint32 latency, double factor)
{
    // Collects the entries of a list in their order as Latin-1 text. A list that is not found
    // gives no entries instead of an error.
    auto texts = [this](const char* list) {
        QList<QByteArray> items;
        if (auto* box = Control<QComboBox>(list))
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i).toLatin1());
        return items;
    };
    const QByteArray text = TCassedoTallisar_Maintenance::ProfileHintText(
        packetSize, latency, factor, texts("cbxIPProfilePktSz"), texts("cbxIPProfileRxLatency"));
    Box(ShowBox, QMessageBox::NoIcon, QString::fromLatin1(text));
}

namespace {

// The selected line of the algorithm preference list (-1: none) and all
// selected lines.
int PreferenceLine(QWidget* window, QList<int>* selected = nullptr)
{
    // Looks the list up by name at each call and reports a missing one as -1, the same value as
    // for no current line.
    auto* list = window->findChild<QListWidget*>(QStringLiteral("lbAlgorithmPreferences"));
    if (!list)
        return -1;
    // The selection and the current row are separate in Qt: with several lines selected only one
    // is current, and the current one need not be selected. The rows are added in the order the
    // selection model gives them, which need not be ascending.
    if (selected)
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            selected->append(index.row());
    return list->currentRow();
}

} // namespace

// The unit refuses a change of the list by raising (a read-only view, a
// lock of another copy, a full list): the refusal is shown, and the
// handler returns as usual.
void TCassedoTallisar_Form::btnAddAlgorithmPrefClick()
{
    if (m_unit)
        RunShowingRefusal("Algorithm preference change", ShowBox, [this] { m_unit->Sip().AddAlgorithmPreference(); });
}

void TCassedoTallisar_Form::btnDeleteAlgorithmPrefClick()
{
    // The lines are read before the unit is asked to delete, while the row numbers still match
    // what the user sees.
    QList<int> selected;
    const int line = PreferenceLine(this, &selected);
    if (!m_unit)
        return;
    // Filled in by the call below with the line to stand on afterwards. It is used only when the
    // delete was not refused; after a refusal the current row is left alone.
    int next = -1;
    if (!RunShowingRefusal("Algorithm preference change", ShowBox,
            [&] { next = m_unit->Sip().DeleteAlgorithmPreferences(line, selected); }))
        return;
    if (auto* list = findChild<QListWidget*>(QStringLiteral("lbAlgorithmPreferences")))
        list->setCurrentRow(next);
}

void TCassedoTallisar_Form::btnPromoteAlgorithmClick()
{
    // Without a current line this is -1, which is passed on to the unit as it is.
    const int line = PreferenceLine(this);
    if (m_unit)
        RunShowingRefusal(
            "Algorithm preference change", ShowBox, [&] { m_unit->Sip().PromoteAlgorithmPreference(line); });
}

void TCassedoTallisar_Form::btnDemoteAlgorithmClick()
{
    const int line = PreferenceLine(this);
    if (m_unit)
        RunShowingRefusal(
            "Algorithm preference change", ShowBox, [&] { m_unit->Sip().DemoteAlgorithmPreference(line); });
}

void TCassedoTallisar_Form::btnResetStatsClick()
{
    if (m_unit)
        m_unit->IPStatistics().ResetStatistics();
}

void TCassedoTallisar_Form::btnModifiedClick()
{
    if (m_unit)
        Box(ShowBox, QMessageBox::NoIcon, QString::fromLatin1(m_unit->Maintenance().ModifiedSectionsText()));
}

void TCassedoTallisar_Form::btnFCLClick()
{
    if (!m_unit)
        return;
    QString path;
    QByteArray error;
    // FclClock, when set, supplies the time in place of the system clock.
    const QDateTime now = FclClock ? FclClock() : QDateTime::currentDateTime();
    // Path and error are filled in by the call, and success is silent. Both texts go into one arg
    // call, which replaces them in a single pass, so a "%2" inside the path is not taken for a
    // placeholder.
    if (!m_unit->Maintenance().SaveTraceLines(now, path, error))
        Box(ShowBox, QMessageBox::Warning,
            QStringLiteral("The trace could not be written to %1: %2").arg(path, QString::fromLocal8Bit(error)));
}

// Asks no question and leaves the button in place; the upload check timer hides it once no upload
// is pending or running.
void TCassedoTallisar_Form::btnCancelFirmwareUploadClick()
{
    if (m_unit)
        m_unit->Maintenance().CancelFirmwareUpload();
}
