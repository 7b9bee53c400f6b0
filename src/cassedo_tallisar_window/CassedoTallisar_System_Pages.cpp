/*
 * Builds the system setup pages of the unit window, shows the unit's MCU configuration record in
 * them and turns the operator's changes into edits of that record. A record comes in through the
 * window's ShowMcuConfiguration, which sets Updating and hands it on to the pages; a control's
 * signal goes the other way, through Edit, which refuses while Updating is set so that filling is
 * not taken for typing. The pages reach the window through the callbacks of WindowPagesHost, which
 * share one alive flag that the destructor of TCassedoTallisar_System_Pages clears.
 * InstallSystemPages has to run before the window's show methods at the end, because these use
 * SystemPages without testing it.
 */
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"

#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Window_Text.h"

#include "platform/System_Info.h"
#include "settings/KCS_Global.h"
#include "ui/unit_window/Firmware_File_Row.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Status_Indicators.h"
#include "util/Console.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace CassedoTallisarPages {

// The position in the list is the number kept in PortControl: choosing "Manual" stores 2. "Auto"
// has to stay first, since UpdatePortSpeedControls tests for 0.
const char* const ControlItems[3] = { "Auto", "Restricted Auto", "Manual" };
const char* const SettingItems[4] = { "10 Half Duplex", "10 Full Duplex", "100 Half Duplex", "100 Full Duplex" };
// Stored by position as well: "Default" puts 2 in PortFallback, so reordering the names would
// change the meaning of records already stored.
const char* const FallbackItems[3] = { "Half Duplex", "Full Duplex", "Default" };
// Indexed by TFirmwareFile, so the order must follow that enumeration. The rows on the page and
// the upload use other orders and look the name up by its enumerator.
const char* const FirmwareFileNames[FirmwareFileCount] = { "image.bin", "rom.bin", "main.bit", "dsp.bin", "isdn.s" };

// Only writes the console line; leaving the setting as it was is up to the caller. A control
// "edtNtpGmtOffset" with 200 gives "Range check error: edtNtpGmtOffset value 200 does not fit its
// setting; nothing was changed".
void ReportRangeError(const char* control, qint64 value)
{
    Console().AddError(QByteArray("Range check error: ") + control + " value " + QByteArray::number(value)
        + " does not fit its setting; nothing was changed");
}

} // namespace CassedoTallisarPages

using namespace CassedoTallisarPages;

namespace {

using CassedoTallisarWindowText::Latin1;

// Grid rows of caption and control.
void AddRows(QGridLayout* grid, QWidget* parent, std::initializer_list<std::pair<const char*, QWidget*>> rows)
{
    // Rows go below what the grid already holds, so a grid can be extended by a second call. A new
    // QGridLayout already counts one row, so the first caption of a fresh grid lands in row 1 and
    // row 0 stays empty.
    int row = grid->rowCount();
    for (const auto& [caption, control] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
        // The caption above has used the same row; the increment here moves on to the next pair.
        grid->addWidget(control, row++, 1);
    }
}

// The small clock shown while the Time page follows the PC's clock.
QPixmap ClockPicture()
{
    QPixmap picture(24, 24);
    // A new pixmap has undefined contents, so it is cleared before painting; the corners outside
    // the dial stay transparent.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(2, 2, 20, 20);
    // The dial fills 2 to 22 both ways, so its centre is 12, 12. One hand goes up and the other to
    // the right: three o'clock.
    p.drawLine(12, 12, 12, 6);
    p.drawLine(12, 12, 17, 12);
    return picture;
}

} // namespace

// ---- The pages' common part ----------------------------------------------------------------------

TCassedoTallisar_System_Page::TCassedoTallisar_System_Page(const TCassedoTallisar_Pages_Host& host, const char* objectName)
    : TCassedoTallisar_Record_Page<TCassedoTallisar_MCU_Configuration>(host, objectName, "System setup edit")
{
}

// Runs the edit on the unit's MCU record and answers whether it was taken. The tests stand in this
// order because the later ones need a unit. Callers rely on the answer: the notes about a reboot
// appear after a change that was accepted, and not after one refused because the window was being
// filled.
bool TCassedoTallisar_System_Page::Edit(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& edit)
{
    TCassedoTallisar* unit = Unit();
    // While the window fills its controls their change events are not edits.
    // The MCU record's edit refuses silently while a received configuration
    // is stored, and with a console line in a read-only view.
    return unit && !unit->Destroying() && !Updating() && unit->Presets().ChangeMcu(edit);
}

// ---- Status ----------------------------------------------------------------------------------------

TCassedoTallisar_Status_Page::TCassedoTallisar_Status_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlMcuStatus")
{
    // The captions of the revision and serial number labels are written again, with the value
    // behind them, by ShowMcuConfiguration and ShowFpgaRevision. A caption changed here has to be
    // changed there too.
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    MCU_Card_Code_Version_Label = Add<QLabel>(top, "MCU_Card_Code_Version_Label", QStringLiteral("Unit Revision : "));
    MCU_Card_Serial_Number_Label
        = Add<QLabel>(top, "MCU_Card_Serial_Number_Label", QStringLiteral("Unit Serial Number : "));
    lblISDNRevision = Add<QLabel>(top, "lblISDNRevision", QStringLiteral("ISDN Revision : "));
    lblDspVersion = Add<QLabel>(top, "lblDspVersion", QStringLiteral("DSP Revision : "));
    CODEC_Xil_Version_Label = Add<QLabel>(top, "CODEC_Xil_Version_Label", QStringLiteral("FPGA Revision : "));

    QBoxLayout* status = nullptr;
    gbxUnitStatus = AddGroup(top, "gbxUnitStatus", QStringLiteral("Unit Status"), &status);
    // ShowUnitStatus later sets the whole text of this label and of the two fan speed labels, so
    // the captions given here last until the first status arrives.
    labFrameTemp = Add<QLabel>(status, "labFrameTemp", QStringLiteral("Frame Temp: "));
    labFan1Speed = Add<QLabel>(status, "labFan1Speed", QStringLiteral("Fan 1 Speed: "));
    QBoxLayout* row = nullptr;
    // The second fan's speed sits in a panel of its own so that ShowMcuConfiguration can hide it
    // on a unit without dual power supplies and fans.
    pnlUnitStatusFan2Speed = AddPanel(status, "pnlUnitStatusFan2Speed", &row);
    labFan2Speed = Add<QLabel>(row, "labFan2Speed", QStringLiteral("Fan 2 Speed: "));
    // A lamp with its caption, each in a panel of its own.
    auto lamp = [&](const char* panel, const char* name, const char* caption, QWidget** panelOut) {
        // Builds panel, lamp and caption in one go and answers the lamp. The panel is handed back
        // through panelOut for those callers that hide it later; a null pointer means the caller
        // has no use for it.
        QBoxLayout* inner = nullptr;
        QWidget* w = AddPanel(status, panel, &inner);
        auto* indicator = new TStatusIndicator(w);
        indicator->setObjectName(QString::fromLatin1(name));
        inner->addWidget(indicator);
        inner->addWidget(new QLabel(QString::fromLatin1(caption), w));
        inner->addStretch();
        if (panelOut)
            *panelOut = w;
        return indicator;
    };
    siPsu1 = lamp("pnlUnitStatusPsu1", "siPsu1", "PSU 1", &pnlUnitStatusPsu1);
    siPsu2 = lamp("pnlUnitStatusPsu2", "siPsu2", "PSU 2", &pnlUnitStatusPsu2);
    // Fan 1's panel is not among those hidden for units without dual supplies and fans, so no
    // pointer to it is kept.
    siFan1Stall = lamp("pnlUnitStatusFan1", "siFan1Stall", "Fan 1", nullptr);
    siFan2Stall = lamp("pnlUnitStatusFan2", "siFan2Stall", "Fan 2", &pnlUnitStatusFan2);
    top->addStretch();
}

// ---- IP Interfaces ---------------------------------------------------------------------------------

TCassedoTallisar_Interfaces_Page::TCassedoTallisar_Interfaces_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlIPInterfaces")
{
    // The first interface takes column 0 over two rows; the second interface and the port speed
    // share column 1. The empty row 2 and column 2 get the stretch, which keeps the groups
    // together at the top left when the page grows.
    auto* top = new QGridLayout(this);

    // An interface's address rows and MAC address (the second interface's
    // names carry a 2).
    using R = TCassedoTallisar_MCU_Configuration;
    // Creates the four address rows of one interface. The widget pointers come in by reference, so
    // the page's members are set here, and the member pointers tie the three edits to their fields
    // in the record. The MAC address is a plain label that Fill sets.
    auto addressRows = [this](QGroupBox* group, const char* digit, QLineEdit*& ip, QLineEdit*& mask,
                           QLineEdit*& gateway, QLabel*& mac, QByteArray R::*ipField, QByteArray R::*maskField,
                           QByteArray R::*gatewayField) {
        auto* grid = new QGridLayout(group);
        // Puts the digit in the middle of the name: "IP_Address", "2" and "_EditBox" give
        // IP_Address2_EditBox, and an empty digit gives IP_Address_EditBox.
        auto name = [digit](const char* head, const char* tail) { return QByteArray(head) + digit + tail; };
        // The name is a temporary that lasts to the end of the statement. The pointer from
        // constData is therefore good while AddressRow and AddField run, and must not be kept by
        // hand in a variable before the call.
        ip = AddField<QLineEdit>(group, AddressRow(name("IP_Address", "_EditBox").constData(), ipField));
        mask = AddField<QLineEdit>(group, AddressRow(name("Submask", "_EditBox").constData(), maskField));
        gateway = AddField<QLineEdit>(group, AddressRow(name("GateWay", "_EditBox").constData(), gatewayField));
        mac = Label(group, "", name("staMACAddress", "").constData());
        AddRows(grid, group,
            { { "IP Address :", ip }, { "Subnet Mask :", mask }, { "Gateway :", gateway }, { "MAC Address :", mac } });
        // The grid goes back to the caller so that the first interface can add its DNS panel
        // below; the second call ignores it.
        return grid;
    };
    GroupBox2 = Group("GroupBox2", "Control / Audio Interface");
    QGridLayout* first = addressRows(GroupBox2, "", IP_Address_EditBox, Submask_EditBox, GateWay_EditBox, staMACAddress,
        &R::UnitIPAddress, &R::SubnetMask, &R::Gateway);
    pnlDnsSettings = Make<QWidget>(GroupBox2, "pnlDnsSettings");
    auto* dns = new QGridLayout(pnlDnsSettings);
    dns->setContentsMargins(0, 0, 0, 0);
    edtPreferredDNS = AddField<QLineEdit>(pnlDnsSettings, AddressRow("edtPreferredDNS", &R::PreferredDNS));
    edtAlternateDNS = AddField<QLineEdit>(pnlDnsSettings, AddressRow("edtAlternateDNS", &R::AlternateDNS));
    AddRows(dns, pnlDnsSettings,
        { { "Preferred DNS Server :", edtPreferredDNS }, { "Alternate DNS Server :", edtAlternateDNS } });
    // The address rows occupy rows 1 to 4, so rowCount is 5 and the DNS panel goes into row 5
    // across both columns. The next line then reads 6, the first row below it, and gives that the
    // stretch.
    first->addWidget(pnlDnsSettings, first->rowCount(), 0, 1, 2);
    first->setRowStretch(first->rowCount(), 1);
    top->addWidget(GroupBox2, 0, 0, 2, 1);

    gbxNetwork2 = Group("gbxNetwork2", "Control Interface");
    addressRows(gbxNetwork2, "2", IP_Address2_EditBox, Submask2_EditBox, GateWay2_EditBox, staMACAddress2,
        &R::IPAddress2, &R::SubnetMask2, &R::Gateway2);
    top->addWidget(gbxNetwork2, 0, 1);

    gbxPortSpeed = Group("gbxPortSpeed", "Port Speed Selection");
    auto* speed = new QGridLayout(gbxPortSpeed);
    // For the two lists whose choice needs more than storing a number: the control list switches
    // the other two lists on and off, and the fallback list brings a note about a reboot. The
    // setting list needs neither and is made as a field row.
    auto combo = [this](const char* name, const char* const* items, int count) {
        auto* c = Make<QComboBox>(gbxPortSpeed, name);
        for (int i = 0; i < count; ++i)
            c->addItem(QString::fromLatin1(items[i]));
        return c;
    };
    cmbControl = combo("cmbControl", ControlItems, 3);
    cmbCurrent = AddField<QComboBox>(gbxPortSpeed,
        ChoiceRow("cmbCurrent", { SettingItems[0], SettingItems[1], SettingItems[2], SettingItems[3] }, &R::PortSetting));
    cmbFallback = combo("cmbFallback", FallbackItems, 3);
    lblLinkActive = Label(gbxPortSpeed, "", "lblLinkActive");
    lblLinkSpeed = Label(gbxPortSpeed, "", "lblLinkSpeed");
    AddRows(speed, gbxPortSpeed,
        { { "Control:", cmbControl }, { "Setting:", cmbCurrent }, { "Fallback:", cmbFallback },
            { "Link:", lblLinkActive }, { "Speed:", lblLinkSpeed } });
    top->addWidget(gbxPortSpeed, 1, 1);
    top->setRowStretch(2, 1);
    top->setColumnStretch(2, 1);

    // Lists take the operator's choice only.
    connect(cmbControl, &QComboBox::activated, this, &TCassedoTallisar_Interfaces_Page::cmbControlChange);
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so Fill
    // can set both lists without running their handlers.
    connect(cmbFallback, &QComboBox::activated, this, &TCassedoTallisar_Interfaces_Page::cmbFallbackChange);
}

// Shows the record. The caller is expected to have set Updating, since the field controls may
// signal a change as they are filled.
void TCassedoTallisar_Interfaces_Page::Fill(const TCassedoTallisar_MCU_Configuration& rec)
{
    FillFields(rec);
    staMACAddress->setText(Latin1(rec.MACAddress));
    staMACAddress2->setText(Latin1(rec.MACAddress2));
    // The stored number is used as the list position directly. A number outside the list, such as
    // 7, leaves the list with nothing selected rather than failing.
    cmbFallback->setCurrentIndex(rec.PortFallback);
    cmbControl->setCurrentIndex(rec.PortControl);
    // Comes after the lists are set and reads the record through Record again, so the enabled
    // states follow the unit's record and not the argument.
    UpdatePortSpeedControls();
}

// Lets the operator change only the list that counts in the current mode. With PortControl 0
// (Auto) the fallback list is on and the setting list off; with 1 or 2 it is the other way round.
// Without a record both stay as they are.
void TCassedoTallisar_Interfaces_Page::UpdatePortSpeedControls()
{
    TCassedoTallisar_MCU_Configuration rec;
    if (!Record(rec))
        return;
    cmbCurrent->setEnabled(rec.PortControl != 0);
    cmbFallback->setEnabled(rec.PortControl == 0);
    // Has to follow the two setEnabled calls, which take no account of a read-only view.
    KeepReadOnly();
}

// Stores the choice, then works out the lists from the record and not from the item picked. If
// Edit refused the change, the other two lists therefore keep the state that suits the stored
// mode.
void TCassedoTallisar_Interfaces_Page::cmbControlChange(int item)
{
    Edit([item](TCassedoTallisar_MCU_Configuration& r) { r.PortControl = item; });
    UpdatePortSpeedControls();
}

void TCassedoTallisar_Interfaces_Page::cmbFallbackChange(int item)
{
    if (UnitLoading())
        return;
    // Edit comes first and decides: the note is shown after the record has taken the change, so a
    // refused choice does not announce a reboot.
    if (Edit([item](TCassedoTallisar_MCU_Configuration& r) { r.PortFallback = item; }))
        Warn("Please note: changes to the fallback mode will cause the unit to reboot for the changes to take effect.");
}

// ---- Time ------------------------------------------------------------------------------------------

TCassedoTallisar_Time_Page::TCassedoTallisar_Time_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlTime")
{
    // The PC's time comes through a replaceable function, so that another clock can be put in its
    // place. PcNow copes with an empty one.
    PcClock = [] { return QDateTime::currentDateTime(); };
    auto* top = new QGridLayout(this);

    GroupBox19 = Group("GroupBox19", "Date And Time Settings");
    auto* clock = new QGridLayout(GroupBox19);
    Date_Picker = Make<QDateEdit>(GroupBox19, "Date_Picker");
    Date_Picker->setCalendarPopup(true);
    Time_Picker = Make<QTimeEdit>(GroupBox19, "Time_Picker");
    Time_Picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AddRows(clock, GroupBox19, { { "Date :", Date_Picker }, { "Time :", Time_Picker } });
    ckxSetFromPCClock = Check(GroupBox19, "ckxSetFromPCClock", "Set From PC Clock");
    imgClock = Label(GroupBox19, "", "imgClock");
    imgClock->setPixmap(ClockPicture());
    imgClock->hide();
    Update_Time_Button = Make<QPushButton>(GroupBox19, "Update_Time_Button", QStringLiteral("&Update Unit"));
    // There is nothing to send yet. PickerChange and the PC clock mode turn the button on.
    Update_Time_Button->setEnabled(false);
    Refresh_Time_Button = Make<QPushButton>(GroupBox19, "Refresh_Time_Button", QStringLiteral("&Refresh from Unit"));
    // Read once, before the widgets below are added, because each new row changes rowCount. The
    // two pickers are in rows 1 and 2, so the box and the clock go into row 3 and the buttons into
    // row 4.
    const int row = clock->rowCount();
    clock->addWidget(ckxSetFromPCClock, row, 0);
    clock->addWidget(imgClock, row, 1);
    clock->addWidget(Update_Time_Button, row + 1, 0);
    clock->addWidget(Refresh_Time_Button, row + 1, 1);
    top->addWidget(GroupBox19, 0, 0);

    gbxNtpSettings = Group("gbxNtpSettings", "NTP Settings");
    auto* ntp = new QGridLayout(gbxNtpSettings);
    chkNtpEnabled = Check(gbxNtpSettings, "chkNtpEnabled", "NTP Enabled");
    ntp->addWidget(chkNtpEnabled, 0, 0, 1, 2);
    using R = TCassedoTallisar_MCU_Configuration;
    edtNtpPrimaryAddress = AddField<QLineEdit>(gbxNtpSettings, AddressRow("edtNtpPrimaryAddress", &R::NtpPrimaryAddress));
    edtNtpSecondaryAddress
        = AddField<QLineEdit>(gbxNtpSettings, AddressRow("edtNtpSecondaryAddress", &R::NtpSecondaryAddress));
    // A value too wide for its field is refused (the spins' ranges keep
    // their values inside).
    edtNtpSyncTime = AddField<QSpinBox>(gbxNtpSettings,
        NumberRow(
            "edtNtpSyncTime", [](const R& r) { return int(qMin<uint32_t>(r.NtpSyncTime, 86400)); },
            [](R& r, int value) { FitField(value, r.NtpSyncTime, "edtNtpSyncTime"); }, 30, 86400));
    // Both numbers are shown through a spin box with a fixed range, here -12 to 12. The sync time
    // above is also held to 86400 before it becomes an int: an unsigned 4000000000 would otherwise
    // turn into a negative number and show as the smallest value instead of the largest.
    edtNtpGmtOffset = AddField<QSpinBox>(gbxNtpSettings,
        NumberRow(
            "edtNtpGmtOffset", [](const R& r) { return int(r.NtpGmtOffset); },
            [](R& r, int value) { FitField(value, r.NtpGmtOffset, "edtNtpGmtOffset"); }, -12, 12));
    AddRows(ntp, gbxNtpSettings,
        { { "Primary Server :", edtNtpPrimaryAddress }, { "Secondary Server :", edtNtpSecondaryAddress },
            { "Sync Time (seconds) :", edtNtpSyncTime }, { "GMT Offset (hours) :", edtNtpGmtOffset } });
    top->addWidget(gbxNtpSettings, 0, 1);
    top->setRowStretch(1, 1);
    top->setColumnStretch(2, 1);

    // Both pickers share one handler, which reads date and time together; changing both at once by
    // program therefore runs it twice, the first time with half the new value.
    connect(Date_Picker, &QDateEdit::dateChanged, this, &TCassedoTallisar_Time_Page::PickerChange);
    connect(Time_Picker, &QTimeEdit::timeChanged, this, &TCassedoTallisar_Time_Page::PickerChange);
    connect(ckxSetFromPCClock, &QCheckBox::toggled, this, &TCassedoTallisar_Time_Page::ckxSetFromPCClockClick);
    connect(Update_Time_Button, &QPushButton::clicked, this, &TCassedoTallisar_Time_Page::Update_Time_ButtonClick);
    connect(Refresh_Time_Button, &QPushButton::clicked, this, &TCassedoTallisar_Time_Page::Refresh_Time_ButtonClick);
    connect(chkNtpEnabled, &QCheckBox::toggled, this, &TCassedoTallisar_Time_Page::chkNtpEnabledClick);
}

void TCassedoTallisar_Time_Page::Fill(const TCassedoTallisar_MCU_Configuration& rec)
{
    FillFields(rec);
    // Changing the box emits toggled and so runs chkNtpEnabledClick. Its Edit refuses while the
    // window is filling, so neither a change nor the reboot note follows.
    chkNtpEnabled->setChecked(rec.NtpEnabled != 0);
}

// An empty PcClock falls back on the system clock, since calling an empty std::function would
// throw.
QDateTime TCassedoTallisar_Time_Page::PcNow() const
{
    return PcClock ? PcClock() : QDateTime::currentDateTime();
}

// Setting the pickers runs PickerChange. The window's ShowUnitTime therefore sets Updating around
// this call; called without it, the unit's own time would count as a new entry and turn the update
// button on.
void TCassedoTallisar_Time_Page::ShowUnitTime(const QDateTime& time)
{
    Date_Picker->setDate(time.date());
    Time_Picker->setTime(time.time());
}

// Hands the combined date and time to the unit object and lets the operator send it. Nothing goes
// out here: Update_Time_ButtonClick does the sending, and in PC clock mode it first replaces the
// time stored here.
void TCassedoTallisar_Time_Page::PickerChange()
{
    TCassedoTallisar* unit = Unit();
    if (!unit || Updating())
        return;
    unit->SetKovaTime(QDateTime(Date_Picker->date(), Time_Picker->time()));
    Update_Time_Button->setEnabled(true);
    KeepReadOnly();
}

void TCassedoTallisar_Time_Page::ckxSetFromPCClockClick()
{
    SetPcClockMode(ckxSetFromPCClock->isChecked());
}

// Enters or leaves the mode in which the PC's clock sets the unit's time. A call that changes
// nothing returns at once, so the buttons can switch the mode off without asking whether it was
// on. The pickers take the PC's time once, on entry.
void TCassedoTallisar_Time_Page::SetPcClockMode(bool on)
{
    if (SetFromPcClock == on)
        return;
    SetFromPcClock = on;
    if (on) {
        const QDateTime now = PcNow();
        // Without the blockers each picker would run PickerChange and store a time in the unit,
        // although the time is not read until the update button is clicked. They last to the end
        // of this branch.
        const QSignalBlocker date(Date_Picker);
        const QSignalBlocker time(Time_Picker);
        Date_Picker->setDate(now.date());
        Time_Picker->setTime(now.time());
    } else {
        // The buttons also end the mode, and then the box is still ticked. It is cleared with its
        // signal blocked so that it does not call back into this method.
        const QSignalBlocker box(ckxSetFromPCClock);
        ckxSetFromPCClock->setChecked(false);
    }
    Update_Time_Button->setEnabled(on);
    imgClock->setVisible(on);
    KeepReadOnly();
}

// Sends the unit's time, in PC clock mode after setting it to the PC's time of this moment.
// Otherwise what goes out is the time PickerChange stored last.
void TCassedoTallisar_Time_Page::Update_Time_ButtonClick()
{
    TCassedoTallisar* unit = Unit();
    if (!unit)
        return;
    // The PC's clock at the moment of the click, not what the pickers show.
    if (SetFromPcClock)
        unit->SetKovaTime(PcNow());
    // A true answer means the view is read-only and the sending was refused. The button and the PC
    // clock mode are reset below in either case.
    if (!unit->RefuseReadOnly("Setting the unit's time"))
        unit->SendTime();
    // Needed besides the next call: SetPcClockMode returns early when the mode is already off, and
    // the button would then stay on after a time entered by hand.
    Update_Time_Button->setEnabled(false);
    SetPcClockMode(false);
}

// Asks the unit for its time and drops whatever was entered. The answer is not waited for; the
// pickers change when UnitTimeReceived brings it.
void TCassedoTallisar_Time_Page::Refresh_Time_ButtonClick()
{
    if (TCassedoTallisar* unit = Unit())
        unit->RequestTime();
    Update_Time_Button->setEnabled(false);
    SetPcClockMode(false);
}

void TCassedoTallisar_Time_Page::chkNtpEnabledClick()
{
    if (UnitLoading())
        return;
    const bool on = chkNtpEnabled->isChecked();
    // Edit stands first so that it runs for both states of the box. The note then appears for
    // switching off alone, and not when the change was refused.
    if (Edit([on](TCassedoTallisar_MCU_Configuration& r) { r.NtpEnabled = on ? 1 : 0; }) && !on)
        Warn("Please note: disabling NTP will cause the unit to reboot for the changes to take effect.");
}

// Takes a wide number and narrows it to the 32-bit field. A value such as -1 or 4294967296 does
// not fit, and the record keeps what it had. The limits of 30 and 86400 belong to the spin box and
// are not tested here.
void TCassedoTallisar_Time_Page::edtNtpSyncTimeChange(qint64 value)
{
    uint32_t seconds = 0;
    if (FitField(value, seconds, "edtNtpSyncTime"))
        Edit([seconds](TCassedoTallisar_MCU_Configuration& r) { r.NtpSyncTime = seconds; });
}

// The field is a signed byte: 127 still fits, 200 is refused. A value such as 100 passes here
// although the spin box ends at 12.
void TCassedoTallisar_Time_Page::edtNtpGmtOffsetChange(qint64 value)
{
    int8_t hours = 0;
    if (FitField(value, hours, "edtNtpGmtOffset"))
        Edit([hours](TCassedoTallisar_MCU_Configuration& r) { r.NtpGmtOffset = hours; });
}

// ---- Passwords (front panel) -----------------------------------------------------------------------

TCassedoTallisar_Passwords_Page::TCassedoTallisar_Passwords_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlPasswords")
{
    // These two edits are made without a field row or a handler, so Fill has no part in them.
    // Their texts stay until ClearPasswordTypings of the pages empties them.
    auto* top = new QGridLayout(this);
    Edit1 = LineEdit(this, "Edit1");
    Edit2 = LineEdit(this, "Edit2");
    for (QLineEdit* e : { Edit1, Edit2 })
        e->setEchoMode(QLineEdit::Password);
    AddRows(top, this, { { "Front Panel Password 1 :", Edit1 }, { "Front Panel Password 2 :", Edit2 } });
    top->setRowStretch(top->rowCount(), 1);
    top->setColumnStretch(2, 1);
}

// ---- Firmware ------------------------------------------------------------------------------------

TCassedoTallisar_Firmware_Page::TCassedoTallisar_Firmware_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlFirmware")
{
    // Placed by position: "Switch Unit to Standby" is moved in beside the
    // update button when the page is shown.
    GroupBox17 = Group("GroupBox17", "Path...");
    GroupBox17->setGeometry(8, 4, 560, 52);
    Firmware_Path_EditBox = LineEdit(GroupBox17, "Firmware_Path_EditBox", 32767);
    Firmware_Path_EditBox->setGeometry(10, 20, 460, 24);
    sbtTextPathOK = Make<QToolButton>(GroupBox17, "sbtTextPathOK", QStringLiteral("OK"));
    sbtTextPathOK->setToolTip(QStringLiteral("Confirm firmware path"));
    sbtTextPathOK->setGeometry(474, 20, 36, 24);
    // Appears once the path text changes, since the files shown would then belong to another
    // folder; see Firmware_Path_EditBoxChange.
    sbtTextPathOK->hide();
    // It only lists the firmware found in the folder.
    MarkShowsOnly(sbtTextPathOK);
    btnFirmwarePathBrowse = Make<QPushButton>(GroupBox17, "btnFirmwarePathBrowse", QStringLiteral(".."));
    btnFirmwarePathBrowse->setGeometry(514, 20, 36, 24);

    GroupBox18 = Group("GroupBox18", "Upgrade Information");
    GroupBox18->setGeometry(8, 60, 560, 200);
    struct TRow {
        TFirmwareFile File;
        const char* Check;
        const char* Caption;
        const char* Label;
    };
    // The order of this table is the order on the page. The widgets are stored in m_files by the
    // File enumerator, so rows can be moved here without touching the code that looks them up.
    const TRow rows[] = {
        { RomBin, "ckxBootLoader", "Boot Loader", "labBootLoaderSize" },
        { ImageBin, "ckxMcuImage", "MCU Image File", "labMcuImageSize" },
        { MainBit, "ckxXilinxImage", "Xilinx Image File", "labXilinxImageSize" },
        { DspBin, "ckxDSPImage", "DSP Image File", "labDSPImageSize" },
        { IsdnS, "ckxISDNImage", "ISDN Image File", "labISDNImageSize" },
    };
    // The rows lie 26 apart: 22, 48, 74, 100 and 126. After the loop top is 152, which puts the
    // buttons below at 156; a further row would move them down with it.
    int top = 22;
    for (const TRow& r : rows) {
        QCheckBox* box = Check(GroupBox18, r.Check, r.Caption);
        box->setGeometry(10, top, 150, 22);
        box->setEnabled(false);
        QLabel* size = Label(GroupBox18, "", r.Label);
        size->setGeometry(166, top, 380, 22);
        m_files[r.File] = { box, size };
        top += 26;
    }
    // Second names for widgets that m_files already holds. SetUnitModel uses the two ISDN ones to
    // hide that row.
    ckxBootLoader = m_files[RomBin].Check;
    ckxMcuImage = m_files[ImageBin].Check;
    ckxXilinxImage = m_files[MainBit].Check;
    ckxDSPImage = m_files[DspBin].Check;
    ckxISDNImage = m_files[IsdnS].Check;
    labISDNImageSize = m_files[IsdnS].Size;
    bbtUpdateFirmware = Make<QPushButton>(GroupBox18, "bbtUpdateFirmware", QStringLiteral("Update Firmware"));
    bbtUpdateFirmware->setGeometry(10, top + 4, 140, 28);
    bbtSwitchToStandby
        = Make<QPushButton>(GroupBox18, "bbtSwitchToStandby", QStringLiteral("Switch Unit to Standby"));
    bbtSwitchToStandby->setGeometry(170, top + 4, 170, 28);
    // Hidden until something shows it; PageControl2Change carries this state along when it moves
    // the button between pages.
    bbtSwitchToStandby->hide();
    Upload_Progress_Label = Label(this, "", "Upload_Progress_Label");
    Upload_Progress_Label->setGeometry(8, 264, 560, 20);

    grpFirmwareUpdatePkg = Group("grpFirmwareUpdatePkg", "Firmware Update");
    grpFirmwareUpdatePkg->setGeometry(8, 288, 560, 52);
    edtFirmwarePackage = LineEdit(grpFirmwareUpdatePkg, "edtFirmwarePackage", 32767);
    edtFirmwarePackage->setGeometry(10, 20, 440, 24);
    btnUpgradePkg = Make<QPushButton>(grpFirmwareUpdatePkg, "btnUpgradePkg", QStringLiteral("Update..."));
    btnUpgradePkg->setGeometry(456, 20, 94, 24);
    setMinimumSize(580, 348);

    connect(Firmware_Path_EditBox, &QLineEdit::textChanged, this, &TCassedoTallisar_Firmware_Page::Firmware_Path_EditBoxChange);
    connect(sbtTextPathOK, &QToolButton::clicked, this, &TCassedoTallisar_Firmware_Page::sbtTextPathOKClick);
    connect(bbtUpdateFirmware, &QPushButton::clicked, this, &TCassedoTallisar_Firmware_Page::bbtUpdateFirmwareClick);

    // The button follows the unit's transfers for the life of the window.
    auto* tmrFirmwareUploadCheck = new QTimer(this);
    tmrFirmwareUploadCheck->setObjectName(QStringLiteral("tmrFirmwareUploadCheck"));
    tmrFirmwareUploadCheck->setInterval(1000);
    // Once a second the button is worked out again, which is how it comes back on after a transfer
    // has ended. While there is no unit it is left as it was.
    connect(tmrFirmwareUploadCheck, &QTimer::timeout, this, [this] {
        if (Unit())
            UpdateFirmwareButton();
    });
    tmrFirmwareUploadCheck->start();
}

// Connected to textChanged, so a path put in by the program brings up the OK button just as typing
// does.
void TCassedoTallisar_Firmware_Page::Firmware_Path_EditBoxChange()
{
    sbtTextPathOK->show();
}

void TCassedoTallisar_Firmware_Page::sbtTextPathOKClick()
{
    ExamineFirmwareFolder(Firmware_Path_EditBox->text());
}

// Looks for the firmware files in the folder and fills the rows with what it finds. The sizes are
// set to 0 first, and bbtUpdateFirmwareClick takes 0 to mean that there is no file to send.
void TCassedoTallisar_Firmware_Page::ExamineFirmwareFolder(const QString& folder)
{
    FirmwareFileSizes.fill(0);
    TCassedoTallisar* unit = Unit();
    // The ISDN image belongs to the models with ISDN lines.
    const bool isdn = unit && (unit->QelUnitType() == utCassedo || unit->QelUnitType() == utPellaro);
    const TFirmwareFile order[] = { RomBin, ImageBin, MainBit, DspBin, IsdnS };
    for (TFirmwareFile file : order) {
        const TFileRow& row = m_files[file];
        const QString name = QString::fromLatin1(FirmwareFileNames[file]);
        // For a model without ISDN lines the row is emptied and skipped, and its size stays 0.
        // Clearing the tick matters because the upload goes by the ticks, even where the row
        // itself is hidden.
        if (file == IsdnS && !isdn) {
            row.Check->setChecked(false);
            row.Check->setEnabled(false);
            row.Size->clear();
            continue;
        }
        // The last argument is the text for a missing file, with the full path in the platform's
        // own notation: on Windows, folder C:/fw and rom.bin give "C:\fw\rom.bin - file not found
        // ".
        FirmwareFileSizes[file] = ShowFirmwareFile(row.Check, row.Size, folder, name,
            QDir::toNativeSeparators(QDir(folder).filePath(name)) + QStringLiteral(" - file not found "));
    }
    KeepReadOnly();
}

// Goes through the conditions for an update, asks the operator and hands the selected files to the
// unit's maintenance part. Each failed condition gives its own message and returns before anything
// is sent. The conditions that cost nothing come before the question, so the operator is not asked
// about an update the unit's state rules out.
void TCassedoTallisar_Firmware_Page::bbtUpdateFirmwareClick()
{
    TCassedoTallisar* unit = Unit();
    if (!unit)
        return;
    if (unit->WaitingForStatus) {
        Warn("You cannot Update Firmware on a Unit while the system is waiting for its status");
        return;
    }
    // True when no row has a file. It is tested before the ticks so that an empty folder is
    // reported as such and not as a missing selection.
    if (std::all_of(FirmwareFileSizes.begin(), FirmwareFileSizes.end(), [](qint64 s) { return s == 0; })) {
        platform::Beep();
        Tell(QMessageBox::NoIcon, QStringLiteral("No files have been found for upload"));
        return;
    }
    if (!unit->IsInStandby()) {
        platform::Beep();
        Tell(QMessageBox::NoIcon, QStringLiteral("Please switch unit to Standby mode before performing firmware updates"));
        return;
    }
    // Files were found, but none is ticked.
    if (std::none_of(m_files.begin(), m_files.end(), [](const TFileRow& r) { return r.Check->isChecked(); })) {
        Warn("No files have been selected to upload!");
        return;
    }
    // The kinds in the order they go to the unit, with the page's rows.
    const TFirmwareFile kinds[TCassedoTallisar_Maintenance::FirmwareKindCount] = { RomBin, ImageBin, MainBit, DspBin, IsdnS };
    // The protocol has no content check: the operator sees what goes.
    QString confirm = QStringLiteral("Are you sure you wish to update the unit with the supplied firmware upgrades?\r\n");
    // Adds a line for each ticked file, such as "rom.bin : 1024 Bytes". The name is put in before
    // the size, which works because none of the names contains a percent sign.
    for (TFirmwareFile file : kinds)
        if (m_files[file].Check->isChecked())
            confirm += QStringLiteral("\r\n   %1 : %2 Bytes")
                           .arg(QString::fromLatin1(FirmwareFileNames[file]))
                           .arg(FirmwareFileSizes[file]);
    if (Ask(QMessageBox::Warning, confirm, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Drops the sizes of the files left out, so that the upload gets a size for the selected ones
    // alone. The index here is the file's enumerator, unlike the position in kinds used further
    // down.
    for (int f = 0; f < FirmwareFileCount; ++f)
        if (!m_files[size_t(f)].Check->isChecked())
            FirmwareFileSizes[size_t(f)] = 0;
    if (unit->IsEmulated()) {
        Warn("Firmware update cannot be performed on an emulated unit");
        return;
    }
    TCassedoTallisar_Maintenance::TFTPFilesRequiredStruct files;
    // Translates from the maintenance part's numbering to the page's: position 0 is the first
    // entry of kinds, RomBin, so Selected[0] and Sizes[0] describe rom.bin wherever its enumerator
    // lies.
    for (int kind = 0; kind < TCassedoTallisar_Maintenance::FirmwareKindCount; ++kind) {
        files.Selected[size_t(kind)] = m_files[kinds[kind]].Check->isChecked();
        files.Sizes[size_t(kind)] = FirmwareFileSizes[kinds[kind]];
    }
    files.Folder = Firmware_Path_EditBox->text();
    QByteArray error;
    // On failure the reason is shown and the button stays on, so the operator can try again.
    if (!unit->Maintenance().PrepareFirmwareUpload(files, &error)) {
        Warn(QByteArray("The firmware upload cannot start: " + error + ".").constData());
        return;
    }
    // On again once the transfer has ended (UpdateFirmwareButton).
    bbtUpdateFirmware->setEnabled(false);
}

// The button is on when there is a unit, no transfer runs, reception is not paused, the group is
// enabled and no read-only sweep is under way. The timer, the page change and the window call
// this, so a state set elsewhere lasts until the next call.
void TCassedoTallisar_Firmware_Page::UpdateFirmwareButton()
{
    TCassedoTallisar* unit = Unit();
    // The callback may be empty, and calling an empty std::function throws; hence the test before
    // the call.
    const bool sweep = m_host.ReadOnlySweep && m_host.ReadOnlySweep();
    bbtUpdateFirmware->setEnabled(
        unit && !unit->IsFtpTransferActive() && !unit->ReceptionPaused() && GroupBox18->isEnabled() && !sweep);
}

void TCassedoTallisar_Firmware_Page::ShowUploadProgress(const QString& text)
{
    Upload_Progress_Label->setText(text);
}

// Both standby buttons end up here. The change goes through Edit like any other, so it is refused
// while the window is being filled. With PrimaryMode at 0, the next ShowMcuConfiguration turns the
// firmware page's button off.
void TCassedoTallisar_Firmware_Page::bbtSwitchToStandbyClick()
{
    Edit([](TCassedoTallisar_MCU_Configuration& r) {
        r.PrimaryMode = 0;
        r.PrimarySelection = 0;
        r.BackupMode = 0;
    });
}

// ---- Factory Defaults --------------------------------------------------------------------------------

TCassedoTallisar_Defaults_Page::TCassedoTallisar_Defaults_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlFactoryDefaults")
{
    Restore_Defaults_Button = Make<QPushButton>(this, "Restore_Defaults_Button", QStringLiteral("Restore Defaults"));
    Restore_Defaults_Button->setGeometry(200, 40, 170, 28);
    btnDeleteConfigFiles = Make<QPushButton>(this, "btnDeleteConfigFiles", QStringLiteral("Configuration Control"));
    btnDeleteConfigFiles->setGeometry(200, 120, 170, 28);
    gpxDeleteconfigFiles = Group("gpxDeleteconfigFiles", "Configuration Control");
    gpxDeleteconfigFiles->setGeometry(390, 8, 200, 200);
    // Pairs the address of each member with the object name and caption of its box, so the loop
    // can create the box and set the member in one step.
    const std::pair<QCheckBox**, std::pair<const char*, const char*>> boxes[] = {
        { &chkClearConfigFiles, { "chkClearConfigFiles", "Clear Configuration Files" } },
        { &chkClearAudioProfiles, { "chkClearAudioProfiles", "Clear Audio Profiles" } },
        { &chkClearIPProfiles, { "chkClearIPProfiles", "Clear IP Speed Dials" } },
        { &chkClearISDNProfiles, { "chkClearISDNProfiles", "Clear ISDN Speed Dials" } },
        { &chkClearLogs, { "chkClearLogs", "Clear Logs" } },
    };
    // Same steps as on the firmware page: five boxes from 22 to 126, then 152, so OK and Cancel
    // lie at 156.
    int top = 22;
    for (const auto& [field, names] : boxes) {
        *field = Check(gpxDeleteconfigFiles, names.first, names.second);
        (*field)->setGeometry(10, top, 180, 22);
        connect(*field, &QCheckBox::toggled, this, &TCassedoTallisar_Defaults_Page::chkClearConfigFilesClick);
        top += 26;
    }
    btnDeleteConfigFilesOK = Make<QPushButton>(gpxDeleteconfigFiles, "btnDeleteConfigFilesOK", QStringLiteral("OK"));
    btnDeleteConfigFilesOK->setGeometry(10, top + 4, 80, 26);
    // Stays off until a box is ticked; chkClearConfigFilesClick keeps it in step from then on.
    btnDeleteConfigFilesOK->setEnabled(false);
    btnDeleteConfigFilesCancel
        = Make<QPushButton>(gpxDeleteconfigFiles, "btnDeleteConfigFilesCancel", QStringLiteral("Cancel"));
    btnDeleteConfigFilesCancel->setGeometry(100, top + 4, 80, 26);
    gpxDeleteconfigFiles->hide();
    BitBtn1 = Make<QPushButton>(this, "BitBtn1", QStringLiteral("Switch Unit to Standby"));
    BitBtn1->setGeometry(200, 220, 170, 28);
    BitBtn1->hide();
    setMinimumSize(600, 260);
}

// Shared by the five boxes. It looks at them together rather than at the sender, because OK must
// stay on while another box is still ticked.
void TCassedoTallisar_Defaults_Page::chkClearConfigFilesClick()
{
    const bool any = chkClearConfigFiles->isChecked() || chkClearAudioProfiles->isChecked()
        || chkClearIPProfiles->isChecked() || chkClearISDNProfiles->isChecked() || chkClearLogs->isChecked();
    btnDeleteConfigFilesOK->setEnabled(any);
    // Runs after the button was enabled, as that line does not look at whether the view is
    // read-only.
    KeepReadOnly();
}

// ---- SNMP Settings -------------------------------------------------------------------------------

TCassedoTallisar_Snmp_Page::TCassedoTallisar_Snmp_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlSnmpSettings")
{
    auto* top = new QGridLayout(this);
    QGroupBox* traps = Group("gbxTrapDestinations", "Trap Destinations");
    auto* grid = new QGridLayout(traps);
    using R = TCassedoTallisar_MCU_Configuration;
    // The object names count from 1 and the tags from 0: eTrapDestination1 has Tag 0 and edits
    // TrapDestinations[0].
    for (int tag = 0; tag < 5; ++tag) {
        const QByteArray n = QByteArray::number(tag + 1);
        QLineEdit* edit = LineEdit(traps, QByteArray("eTrapDestination" + n).constData());
        edit->setProperty("Tag", tag);
        QCheckBox* box = Check(traps, QByteArray("cbxEnableTrap" + n).constData(), "Enabled");
        box->setProperty("Tag", tag);
        eTrapDestination[size_t(tag)] = edit;
        cbxEnableTrap[size_t(tag)] = box;
        grid->addWidget(new QLabel(QStringLiteral("Trap Destination %1 :").arg(tag + 1), traps), tag, 0);
        grid->addWidget(edit, tag, 1);
        grid->addWidget(box, tag, 2);
        // The handlers are told the sender and find the entry by its Tag, so one method serves the
        // five rows.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { eTrapDestination1Change(edit); });
        connect(box, &QCheckBox::toggled, this, [this, box] { cbxEnableTrap1Click(box); });
    }
    top->addWidget(traps, 0, 0);

    gbxCommunityStrings = Group("gbxCommunityStrings", "Community Strings");
    auto* communities = new QGridLayout(gbxCommunityStrings);
    edtSNMPReadCommunity
        = AddField<QLineEdit>(gbxCommunityStrings, TextRow("edtSNMPReadCommunity", &R::SnmpReadCommunity, 32));
    edtSNMPWriteCommunity
        = AddField<QLineEdit>(gbxCommunityStrings, TextRow("edtSNMPWriteCommunity", &R::SnmpWriteCommunity, 32));
    AddRows(communities, gbxCommunityStrings,
        { { "Read Community :", edtSNMPReadCommunity }, { "Write Community :", edtSNMPWriteCommunity } });
    top->addWidget(gbxCommunityStrings, 1, 0);
    top->setRowStretch(2, 1);
    top->setColumnStretch(1, 1);
}

void TCassedoTallisar_Snmp_Page::Fill(const TCassedoTallisar_MCU_Configuration& rec)
{
    for (size_t i = 0; i < eTrapDestination.size(); ++i) {
        const QString text = QString::fromLatin1(rec.TrapDestinations[i]);
        // An unchanged text is left alone, because setText would move the cursor to the end and
        // drop the selection while the operator is working in the edit.
        if (eTrapDestination[i]->text() != text)
            eTrapDestination[i]->setText(text);
        cbxEnableTrap[i]->setChecked(rec.TrapEnabled[i] != 0);
    }
    FillFields(rec);
}

// Stores the text of one trap destination, called on every change of the edit, including those
// made by Fill, which Edit then refuses.
void TCassedoTallisar_Snmp_Page::eTrapDestination1Change(QLineEdit* sender)
{
    const int tag = sender->property("Tag").toInt();
    // The tag is used as an index into the record, so anything outside 0 to 4 stops here.
    if (tag < 0 || tag > 4)
        return;
    // The record holds Latin-1 bytes, at most AddressLength of them; the rest of a longer text is
    // cut off.
    const QByteArray text = sender->text().toLatin1().left(AddressLength);
    Edit([tag, &text](TCassedoTallisar_MCU_Configuration& r) { r.TrapDestinations[size_t(tag)] = text; });
}

// Stores the tick as 1 or 0; Fill reads any value other than 0 as ticked.
void TCassedoTallisar_Snmp_Page::cbxEnableTrap1Click(QCheckBox* sender)
{
    const int tag = sender->property("Tag").toInt();
    if (tag < 0 || tag > 4)
        return;
    const uint8_t on = sender->isChecked() ? 1 : 0;
    Edit([tag, on](TCassedoTallisar_MCU_Configuration& r) { r.TrapEnabled[size_t(tag)] = on; });
}

// ---- Unit Settings -----------------------------------------------------------------------------------

TCassedoTallisar_Unit_Settings_Page::TCassedoTallisar_Unit_Settings_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_System_Page(host, "pnlUnitSettings")
{
    auto* top = new QVBoxLayout(this);
    QBoxLayout* inner = nullptr;
    gbxLogSettings = AddGroup(top, "gbxLogSettings", QStringLiteral("Log Settings"), &inner);
    // This setting belongs to the codec record and not to the MCU record, so it is made without a
    // field row and has a handler of its own.
    chkLogsEnabled = Check(gbxLogSettings, "chkLogsEnabled", "Logs Enabled");
    inner->addWidget(chkLogsEnabled);

    gbxAlarmSurpression = AddGroup(top, "gbxAlarmSurpression", QStringLiteral("Alarm Suppression"), &inner);
    QBoxLayout* row = nullptr;
    pnlPsu2AlarmSuppression = AddPanel(inner, "pnlPsu2AlarmSuppression", &row);
    using R = TCassedoTallisar_MCU_Configuration;
    chkSurpressPSU2Alarms = AddField<QCheckBox>(
        pnlPsu2AlarmSuppression, FlagRow("chkSurpressPSU2Alarms", "Suppress PSU 2 Alarms", &R::SuppressPsu2Alarms));
    row->addWidget(chkSurpressPSU2Alarms);
    pnlFanAlarmSuppression = AddPanel(inner, "pnlFanAlarmSuppression", &row);
    chkSuppressFanAlarms = AddField<QCheckBox>(
        pnlFanAlarmSuppression, FlagRow("chkSuppressFanAlarms", "Suppress Fan Alarms", &R::SuppressFanAlarms));
    row->addWidget(chkSuppressFanAlarms);

    pnlUnitPassword = Add<QWidget>(top, "pnlUnitPassword");
    auto* password = new QGridLayout(pnlUnitPassword);
    // The length allowed is one less than UnitPasswordBytes, for both edits alike, so that the
    // confirmation can hold as much as the password.
    edtUnitPassword1 = LineEdit(pnlUnitPassword, "edtUnitPassword1", CassedoTallisarRecords::UnitPasswordBytes - 1);
    edtUnitPassword2 = LineEdit(pnlUnitPassword, "edtUnitPassword2", CassedoTallisarRecords::UnitPasswordBytes - 1);
    for (QLineEdit* e : { edtUnitPassword1, edtUnitPassword2 })
        e->setEchoMode(QLineEdit::Password);
    AddRows(password, pnlUnitPassword,
        { { "Unit Password :", edtUnitPassword1 }, { "Confirm Unit Password :", edtUnitPassword2 } });
    chkAuthenticationRequired = AddField<QCheckBox>(pnlUnitPassword,
        FlagRow("chkAuthenticationRequired", "Unit Password Required", &R::AuthenticationRequired));
    password->addWidget(chkAuthenticationRequired, password->rowCount(), 0, 1, 2);
    top->addStretch();

    connect(chkLogsEnabled, &QCheckBox::toggled, this, &TCassedoTallisar_Unit_Settings_Page::chkLogsEnabledClick);
    // Only what the operator types is a typing; clearing the edits is not.
    connect(edtUnitPassword1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TCassedoTallisar* unit = Unit())
            unit->SetUnitPasswordEntry(1, text.toLatin1());
    });
    // The first argument tells the unit which of the two edits was typed in: 1 for the password, 2
    // for its confirmation.
    connect(edtUnitPassword2, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TCassedoTallisar* unit = Unit())
            unit->SetUnitPasswordEntry(2, text.toLatin1());
    });
}

// Writes to the codec record through ChangeCodec. Since this goes past Edit, the method has to
// make its own tests for a missing unit, for loading and for the window being filled.
void TCassedoTallisar_Unit_Settings_Page::chkLogsEnabledClick()
{
    TCassedoTallisar* unit = Unit();
    if (!unit || UnitLoading() || Updating())
        return;
    const quint8 on = chkLogsEnabled->isChecked() ? 1 : 0;
    unit->Presets().ChangeCodec([on](TCassedoTallisar_CODEC_Configuration& rec) { rec.LogsEnabled = on; });
}

// Empties the two edits with their signals blocked. What was already handed over by
// SetUnitPasswordEntry is not touched here.
void TCassedoTallisar_Unit_Settings_Page::ClearPasswordTypings()
{
    for (QLineEdit* e : { edtUnitPassword1, edtUnitPassword2 }) {
        const QSignalBlocker block(e);
        e->clear();
    }
}

// ---- The MCU panel's pages together ------------------------------------------------------------------

TCassedoTallisar_System_Pages::TCassedoTallisar_System_Pages(TCassedoTallisar_Pages_Host host) : Host(std::move(host))
{
}

// Creates the pages and puts each into its tab. The page pointers are null before this, which is
// what the tests in the show methods look for. The two standby buttons are connected at the end
// because both pages must exist by then.
void TCassedoTallisar_System_Pages::Build(const TCassedoTallisar_Mcu_Sheets& sheets)
{
    Sheets = sheets;
    // Uses the layout the sheet already has or makes one, since a widget can have just one layout.
    // Adding the page gives it the sheet as parent, and the sheet then owns it.
    auto place = [](QWidget* sheet, QWidget* page) {
        if (!sheet->layout())
            new QVBoxLayout(sheet);
        sheet->layout()->setContentsMargins(0, 0, 0, 0);
        sheet->layout()->addWidget(page);
    };
    place(sheets.Status, Status = new TCassedoTallisar_Status_Page(Host));
    place(sheets.Interfaces, Interfaces = new TCassedoTallisar_Interfaces_Page(Host));
    place(sheets.Time, Time = new TCassedoTallisar_Time_Page(Host));
    place(sheets.Passwords, Passwords = new TCassedoTallisar_Passwords_Page(Host));
    place(sheets.Firmware, Firmware = new TCassedoTallisar_Firmware_Page(Host));
    place(sheets.Defaults, Defaults = new TCassedoTallisar_Defaults_Page(Host));
    place(sheets.Snmp, Snmp = new TCassedoTallisar_Snmp_Page(Host));
    place(sheets.UnitSettings, UnitSettings = new TCassedoTallisar_Unit_Settings_Page(Host));

    QObject::connect(sheets.PageControl2, &QTabWidget::currentChanged, Firmware, [this] { PageControl2Change(); });
    for (QPushButton* b : { Firmware->bbtSwitchToStandby, Defaults->BitBtn1 })
        QObject::connect(b, &QPushButton::clicked, Firmware, &TCassedoTallisar_Firmware_Page::bbtSwitchToStandbyClick);
}

// Spreads one record over the pages and shows or hides what depends on the model. The caller has
// to set Updating first, as the window's ShowMcuConfiguration does, because the boxes and edits
// signal their changes while they are filled. Without a unit, or before Build, nothing happens.
void TCassedoTallisar_System_Pages::ShowMcuConfiguration(const TCassedoTallisar_MCU_Configuration& rec)
{
    TCassedoTallisar* unit = Host.Unit ? Host.Unit() : nullptr;
    if (!unit || !Status)
        return;
    Status->MCU_Card_Code_Version_Label->setText(QStringLiteral("Unit Revision : ") + Latin1(rec.UnitRevision));
    Status->MCU_Card_Serial_Number_Label->setText(QStringLiteral("Unit Serial Number : ") + Latin1(rec.SerialNumber));
    Status->lblISDNRevision->setText(QStringLiteral("ISDN Revision : ") + Latin1(rec.IsdnRevision));
    Status->lblISDNRevision->setVisible(unit->IsCassedo() || unit->IsPellaro());
    Status->lblDspVersion->setText(QStringLiteral("DSP Revision : ") + Latin1(rec.DspRevision));
    Status->lblDspVersion->setVisible(unit->IsPellaro() || unit->QelUnitType() == utMivane);
    Snmp->Fill(rec);
    // Standby is offered while the unit is in another mode; 0 is the value that the button itself
    // stores.
    Firmware->bbtSwitchToStandby->setEnabled(rec.PrimaryMode != 0);
    Time->Fill(rec);
    Interfaces->Fill(rec);
    UnitSettings->Fill(rec);
    // The switchover settings sit on the audio panel's alarm page.
    if (QWidget* window = Sheets.PageControl2->window()) {
        // The two controls are found by object name and may be absent, in which case they are
        // passed over. Renaming them would stop the display without an error.
        if (auto* box = window->findChild<QCheckBox*>(QStringLiteral("ckxSwitchoverEnabled")))
            box->setChecked(rec.SwitchoverEnabled != 0);
        if (auto* spin = window->findChild<QSpinBox*>(QStringLiteral("jseSwitchoverSecs")))
            spin->setValue(rec.SwitchoverSeconds);
    }
    Status->gbxUnitStatus->setVisible(unit->IsPellaro() || unit->QelUnitType() == utMivane);
    Interfaces->gbxNetwork2->setVisible(unit->SupportsSecondInterface());
    // The fan 2 speed, both power supplies and the fan 2 lamp are shown together or not at all.
    // They lie inside the Unit Status group, so they are seen only where the group is.
    const bool dual = unit->HasDualPowerAndFans();
    for (QWidget* w :
        { Status->pnlUnitStatusFan2Speed, Status->pnlUnitStatusPsu1, Status->pnlUnitStatusPsu2, Status->pnlUnitStatusFan2 })
        w->setVisible(dual);
    // Comes last because the steps above enable controls, the standby button among them, without
    // regard to a view that only shows.
    if (unit->ViewShowsOnly())
        DisableInputControls(Sheets.PageControl2);
}

// The FPGA revision arrives apart from the MCU record, which is why ShowMcuConfiguration leaves
// this label alone.
void TCassedoTallisar_System_Pages::ShowFpgaRevision(const QByteArray& text)
{
    if (Status)
        Status->CODEC_Xil_Version_Label->setText(QStringLiteral("FPGA Revision : ") + Latin1(text));
}

void TCassedoTallisar_System_Pages::ShowUnitTime(const QDateTime& time)
{
    if (Time)
        Time->ShowUnitTime(time);
}

// Prepares the firmware or the defaults page when its tab is opened, and moves the one standby
// button to whichever of them is shown. Other tabs leave it where it is.
void TCassedoTallisar_System_Pages::PageControl2Change()
{
    if (!Firmware || !Defaults)
        return;
    QPushButton* standby = Firmware->bbtSwitchToStandby;
    // Must be read before setParent, which hides a widget that changes its parent. isHidden is
    // used because isVisible would also be false for a button whose tab is merely not in front.
    const bool shown = !standby->isHidden();
    QWidget* page = Sheets.PageControl2->currentWidget();
    if (page == Sheets.Firmware) {
        Firmware->UpdateFirmwareButton();
        const QRect update = Firmware->bbtUpdateFirmware->geometry();
        standby->setParent(Firmware->GroupBox18);
        // Places the button 20 to the right of the update button: 10 + 140 + 20 = 170, at the same
        // height.
        standby->move(update.left() + update.width() + 20, update.top());
    } else if (page == Sheets.Defaults) {
        // Each visit to the tab begins with the panel closed, even if it was left open.
        Defaults->gpxDeleteconfigFiles->hide();
        Defaults->btnDeleteConfigFiles->setEnabled(
            CurrentUserLevel == utAdmin || CurrentUserLevel == utInstallationAdmin);
        const QRect control = Defaults->btnDeleteConfigFiles->geometry();
        standby->setParent(Defaults);
        // Centred under the Configuration Control button. Both are 170 wide, so the offset is 0
        // and the left edge is 200; 177 lies below that button's lower edge at 148.
        standby->move(control.left() + (control.width() - standby->width()) / 2, 177);
    } else {
        return;
    }
    // Restores the state saved above, so a button that was hidden stays hidden after the move.
    standby->setVisible(shown);
    TCassedoTallisar* unit = Host.Unit ? Host.Unit() : nullptr;
    // After the enabling above, so that a view that only shows has the last word on this page.
    if (unit && unit->ViewShowsOnly())
        DisableInputControls(page);
}

// Empties the password edits of both pages. It is called when the window closes, when the model is
// set and when the pages object is destroyed.
void TCassedoTallisar_System_Pages::ClearPasswordTypings()
{
    if (UnitSettings)
        UnitSettings->ClearPasswordTypings();
    if (Passwords) {
        Passwords->Edit1->clear();
        Passwords->Edit2->clear();
    }
}

// ---- The window's system setup display ------------------------------------------------------------

namespace {

// Forgets the window's password typings when the window closes.
class TTypingsGuard : public QObject {
public:
    // The window owns the guard, so the guard can outlive the pages object; it therefore keeps its
    // own share of the alive flag. The flag is read without a null test, so Alive must be set
    // before the guard is made.
    TTypingsGuard(QWidget* window, TCassedoTallisar_System_Pages& pages)
        : QObject(window), m_pages(pages), m_alive(pages.Alive)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the close before the window does, so the typings go even if the window
        // then decides to stay open. The flag is tested before m_pages is touched.
        if (event->type() == QEvent::Close && *m_alive)
            m_pages.ClearPasswordTypings();
        // Passes the event on, so that closing takes its usual course.
        return QObject::eventFilter(watched, event);
    }

private:
    // A plain reference that may be used only while m_alive holds true.
    TCassedoTallisar_System_Pages& m_pages;
    std::shared_ptr<bool> m_alive;
};

} // namespace

// Gives the pages their access to the window. Each callback holds the form by reference and a
// share of the flag, and looks at the flag before the form, because the widgets can still send
// signals when the form's own members have gone. By then they get no unit, false or NoButton.
TCassedoTallisar_Pages_Host WindowPagesHost(TCassedoTallisar_Form& form, const std::shared_ptr<bool>& alive)
{
    TCassedoTallisar_Pages_Host host;
    host.Unit = [&form, alive]() -> TCassedoTallisar* { return *alive ? form.Unit() : nullptr; };
    host.Updating = [&form, alive] { return *alive && form.Updating; };
    host.ReadOnlySweep = [&form, alive] { return *alive && form.ReadOnlyTimer.isActive(); };
    // With no ShowBox set the answer is NoButton. That is not Yes, so a question put this way
    // counts as not confirmed.
    host.Box = [&form, alive](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return *alive && form.ShowBox ? form.ShowBox(icon, text, buttons) : QMessageBox::NoButton;
    };
    return host;
}

// Creates the pages for a window and connects them to it. The order matters: the alive flag goes
// in before the guard copies it, and the pages are built before the progress label and the tool
// buttons are used.
void InstallSystemPages(TCassedoTallisar_Form& form)
{
    // The pages live as long as the window's widgets; once the window's own
    // part has gone they see no unit and no window.
    auto alive = std::make_shared<bool>(true);
    TCassedoTallisar_Pages_Host host = WindowPagesHost(form, alive);
    // The unit's page fill names the Unit Settings tab by this name.
    form.tshUnitSettings->setObjectName(QStringLiteral("tshLogSettings"));
    form.SystemPages = std::make_unique<TCassedoTallisar_System_Pages>(std::move(host));
    form.SystemPages->Alive = alive;
    // The sheets are given by position, so their order has to match the members of
    // TCassedoTallisar_Mcu_Sheets; two swapped tabs would compile and put the pages in the wrong
    // places.
    form.SystemPages->Build({ form.PageControl2, form.tshMcuStatus, form.tshIPInterfaces, form.tshTime,
        form.tshPasswords, form.TabSheet5, form.TabSheet6, form.tshSnmpSettings, form.tshUnitSettings });
    // The unit's FTP progress shows on the firmware page.
    form.AddFtpProgressLabel(form.SystemPages->Firmware->Upload_Progress_Label);
    // No pointer is kept: the form is its parent and deletes it.
    new TTypingsGuard(&form, *form.SystemPages);
    // Every page is built by now: the tool buttons get their handlers.
    form.ConnectMaintenanceButtons();
}

// The edits must still exist here. That holds when the form is destroyed, because its members go
// before the QWidget part deletes the child widgets. Clearing the flag afterwards cuts the
// remaining widgets off from the unit and the form.
TCassedoTallisar_System_Pages::~TCassedoTallisar_System_Pages()
{
    ClearPasswordTypings();
    if (Alive)
        *Alive = false;
}

// Shows a record with Updating set, so that the signals of the controls are not taken as edits.
void TCassedoTallisar_Form::ShowMcuConfiguration(TCassedoTallisar_MCU_Configuration rec)
{
    // The earlier value is kept and put back, so a call made during another fill does not end that
    // fill's protection early.
    const bool was = std::exchange(Updating, true);
    // Takes the focus away from the control being edited before it is filled. Updating is already
    // set, so what that control signals on losing the focus does not count as an edit.
    if (isVisible())
        setFocus();
    SystemPages->ShowMcuConfiguration(rec);
    Updating = was;
}

void TCassedoTallisar_Form::ShowFpgaRevision(const QByteArray& text)
{
    SystemPages->ShowFpgaRevision(text);
}

void TCassedoTallisar_Form::UnitTimeReceived(const QDateTime& time)
{
    ShowUnitTime(time);
}

// Updating is what keeps PickerChange from storing the received time as if the operator had
// entered it.
void TCassedoTallisar_Form::ShowUnitTime(const QDateTime& time)
{
    const bool was = std::exchange(Updating, true);
    SystemPages->ShowUnitTime(time);
    Updating = was;
}

// Adapts the window to a model, with Updating set because the hidden or refilled controls may
// signal. The typings of the previous unit are cleared first, whatever the model.
void TCassedoTallisar_Form::SetUnitModel(int model)
{
    const bool was = std::exchange(Updating, true);
    UnitModel = model;
    // A window shown for another unit starts without typings.
    SystemPages->ClearPasswordTypings();
    // For this model the ISDN parts are hidden by object name through the settings table; other
    // models leave the controls as they stand.
    if (model == utTallisar) {
        // The Tallisar has no ISDN: its controls and pages go, and the
        // primary mode offers stand-by, X21 and IP only.
        setWindowTitle(QStringLiteral("Tallisar View ..."));
        TControlSettings settings;
        for (const char* name : { "gpxISDNLines", "gbxISDNBackup", "ckxISDNCompatible", "labISDNLinesRqd",
                 "tshISDNDirect", "tshISDNDirect2", "tshSpeedDials", "rbtBackupISDN", "ckxISDNImage", "labISDNImageSize" })
            settings.append({ name, "visible", false });
        settings.append({ "rgpPrimarySel", "items", QStringList { "Standby", "X21", "IP" } });
        ApplyControlSettings(settings);
        // The firmware page's own ISDN row, whoever applies the table.
        SystemPages->Firmware->ckxISDNImage->hide();
        SystemPages->Firmware->labISDNImageSize->hide();
    }
    Updating = was;
}

// The label and the wait cursor go on and off together, so a call with true needs a later one with
// false.
void TCassedoTallisar_Form::ShowWaitingForStatus(bool visible)
{
    labWaitingStatus->setVisible(visible);
    StatusWaitCursor.Set(visible);
}

void TCassedoTallisar_Form::ShowUploadProgress(const QByteArray& text)
{
    SystemPages->Firmware->ShowUploadProgress(QString::fromLatin1(text));
}

void TCassedoTallisar_Form::UpdateFirmwareButton()
{
    SystemPages->Firmware->UpdateFirmwareButton();
}

void TCassedoTallisar_Form::UpdatePortSpeedControls()
{
    SystemPages->Interfaces->UpdatePortSpeedControls();
}

// The texts are shown as they come, without a caption being added. A true flag means a fault and
// turns its lamp red, otherwise green. Lamps in hidden panels are set too, so they are right if
// the panel is shown later.
void TCassedoTallisar_Form::ShowUnitStatus(const QByteArray& frameTemperature, const QByteArray& fan1Speed,
    const QByteArray& fan2Speed, bool psu1Fail, bool psu2Fail, bool fan1Stall, bool fan2Stall)
{
    TCassedoTallisar_Status_Page* status = SystemPages->Status;
    status->labFrameTemp->setText(Latin1(frameTemperature));
    status->labFan1Speed->setText(Latin1(fan1Speed));
    status->labFan2Speed->setText(Latin1(fan2Speed));
    status->siPsu1->SetStatusIf(psu1Fail, siRed, siGreen);
    status->siPsu2->SetStatusIf(psu2Fail, siRed, siGreen);
    status->siFan1Stall->SetStatusIf(fan1Stall, siRed, siGreen);
    status->siFan2Stall->SetStatusIf(fan2Stall, siRed, siGreen);
}

// Both texts replace the whole label, whose caption stands in a separate column of the port speed
// group.
void TCassedoTallisar_Form::ShowLinkStatus(const QByteArray& link, const QByteArray& speed)
{
    SystemPages->Interfaces->lblLinkActive->setText(Latin1(link));
    SystemPages->Interfaces->lblLinkSpeed->setText(Latin1(speed));
}
