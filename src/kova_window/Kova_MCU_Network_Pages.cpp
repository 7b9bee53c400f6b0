/*
 * Builds three settings pages and ties their controls to the control card's configuration record.
 * Each constructor creates the widgets and, through AddField or Bind, joins a control to a row
 * that names its record field. Fill then sets the choices and visibility that follow from the
 * record and the unit, and leaves the bound controls to FillFields. Choices that need more than a
 * bound row, such as the fallback mode and the manual or NTP clock, have handlers that write the
 * record through Edit. The clock pickers bypass the record: their time goes to the unit, and the
 * Update button calls SetRackTime.
 */
#include "kova_window/Kova_MCU_Network_Pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using KovaMCUPageText::Latin1;

// ---- Network Configuration ------------------------------------------------------------------

TKovaMCUNetworkPage::TKovaMCUNetworkPage(TKova* unit) : TKovaMCUPage(unit, "MCU_Network_TabSheet")
{
    using R = TKova_MCU_Configuration;
    auto* top = new QGridLayout(this);
    QGroupBox* network = Group(nullptr, "Network Settings");
    auto* grid = new QGridLayout(network);
    IP_Address_EditBox = AddField<QLineEdit>(network, AddressRow("IP_Address_EditBox", &R::IPAddress));
    Submask_EditBox = AddField<QLineEdit>(network, AddressRow("Submask_EditBox", &R::SubnetMask));
    GateWay_EditBox = AddField<QLineEdit>(network, AddressRow("GateWay_EditBox", &R::Gateway));
    const std::pair<const char*, QLineEdit*> rows[] = {
        { "IP Address : ", IP_Address_EditBox }, { "SubMask : ", Submask_EditBox }, { "GateWay : ", GateWay_EditBox } };
    // The counter runs on past the loop: the three address rows take 0 to 2, so the Mac address
    // label lands in row 3 and spans both columns.
    int row = 0;
    for (const auto& [text, edit] : rows) {
        grid->addWidget(Label(network, text), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    MCU_Unit_Mac_Address_label = Label(network, "", "MCU_Unit_Mac_Address_label");
    grid->addWidget(MCU_Unit_Mac_Address_label, row, 0, 1, 2);
    top->addWidget(network, 0, 0, 2, 1);

    rgpDefaultDuplexSetting = Group("rgpDefaultDuplexSetting", "Ethernet Auto Negotiation Fallback Mode");
    auto* duplex = new QVBoxLayout(rgpDefaultDuplexSetting);
    DuplexButtons = new QButtonGroup(this);
    // The button id is the item's index, and the same number is stored in DefaultDuplex.
    // Reordering DuplexItems would therefore change the meaning of records already stored.
    for (int i = 0; i < int(DuplexItems.size()); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(DuplexItems[size_t(i)]), rgpDefaultDuplexSetting);
        DuplexButtons->addButton(radio, i);
        duplex->addWidget(radio);
    }
    // One change toggles two buttons, the one going off and the one coming on. Testing checked
    // keeps only the second, so the handler runs once per change. The signal also fires for
    // setChecked in code, which is why the handler tests Loading() first.
    connect(DuplexButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            rgpDefaultDuplexSettingClick(id);
    });
    top->addWidget(rgpDefaultDuplexSetting, 0, 1);

    gbxUnitName = Group("gbxUnitName", "Unit Name");
    // Only an administrator names the rack.
    edtUnitName = AddField<QLineEdit>(gbxUnitName,
        TextRow("edtUnitName", &R::UnitName, UnitNameLength).EnabledWhen([this](const R&) {
            // Without a unit the level counts as utNormal, so the edit stays disabled.
            const TUser_Type user = m_unit ? m_unit->UserAccessLevel() : utNormal;
            return user == utAdmin || user == utInstallationAdmin;
        }));
    (new QVBoxLayout(gbxUnitName))->addWidget(edtUnitName);
    top->addWidget(gbxUnitName, 1, 1);

    gbxMcuNatTraversal = Group("gbxMcuNatTraversal", "NAT Traversal");
    auto* nat = new QGridLayout(gbxMcuNatTraversal);
    // Names and the NatAddress argument count from 1, the arrays from 0: n = 1 gives "edtMcuNat1",
    // Addresses559[0] and edtMcuNat[0]. The lambdas take n by value, so each row keeps its own
    // number after the loop has moved on.
    for (int n = 1; n <= 4; ++n) {
        const QByteArray name = "edtMcuNat" + QByteArray::number(n);
        QLineEdit* edit = AddField<QLineEdit>(gbxMcuNatTraversal,
            TextRow(
                name.constData(), [n](const R& r) { return r.Addresses559[size_t(n - 1)]; },
                [n](R& r, const QByteArray& text) { NatAddress(r, n) = text; }, AddressLength));
        edtMcuNat[size_t(n - 1)] = edit;
        nat->addWidget(Label(gbxMcuNatTraversal, "IP Address : "), n - 1, 0);
        nat->addWidget(edit, n - 1, 1);
    }
    top->addWidget(gbxMcuNatTraversal, 0, 2, 2, 1);
    top->setRowStretch(2, 1);
}

void TKovaMCUNetworkPage::Fill(const TKova_MCU_Configuration& rec)
{
    // button() returns null for an id that no button has, so a record value outside the item list
    // leaves the present choice as it is. m_unit is used below without a test, so a unit must be
    // present when this is called.
    if (QAbstractButton* b = DuplexButtons->button(rec.DefaultDuplex))
        b->setChecked(true);
    MCU_Unit_Mac_Address_label->setText(QStringLiteral("Mac Address :  ") + Latin1(rec.MacAddressText));
    const TUser_Type user = m_unit->UserAccessLevel();
    // Visibility is set again at every fill, as it depends on the unit's features. The NAT group
    // also needs the installation administrator; the unit name group is shown by feature alone,
    // and its edit is enabled by access level.
    rgpDefaultDuplexSetting->setVisible(m_unit->HasFeature(9, 47));
    gbxUnitName->setVisible(m_unit->HasFeature(9, 56));
    MCU_Unit_Mac_Address_label->setVisible(m_unit->HasFeature(9, 71));
    gbxMcuNatTraversal->setVisible(m_unit->HasFeature(9, 82) && user == utInstallationAdmin);
    FillFields(rec);
}

void TKovaMCUNetworkPage::rgpDefaultDuplexSettingClick(int item)
{
    // A button set while the page loads is not the operator's choice, so it must neither raise the
    // question nor write the record.
    if (Loading())
        return;
    // The radio button has already moved when the question appears. Yes stores the new item; any
    // other answer falls through to the code that restores the stored one.
    if (YesTo(QMessageBox::Warning, DuplexQuestion)) {
        Edit([item](TKova_MCU_Configuration& r) { r.DefaultDuplex = uint8_t(item); });
        return;
    }
    TKova_MCU_Configuration rec;
    // The stored mode is read afresh and its button checked again. That check fires idToggled once
    // more, so it goes through PutBack rather than being a plain setChecked, which could bring the
    // question up a second time.
    if (Record(rec))
        PutBack([&] {
            if (QAbstractButton* b = DuplexButtons->button(rec.DefaultDuplex))
                b->setChecked(true);
        });
}

// ---- Settings ---------------------------------------------------------------------------------

TKovaMCUSettingsPage::TKovaMCUSettingsPage(TKova* unit) : TKovaMCUPage(unit, "TabSheet17")
{
    using R = TKova_MCU_Configuration;
    auto* top = new QGridLayout(this);
    QGroupBox* log = Group(nullptr, "Log file settings");
    auto* logRow = new QHBoxLayout(log);
    logRow->addWidget(Label(log, "Max number of log events to record : "));
    // Items are added in the index order of KovaLogSizes, because the combo box index is the item
    // number that LogSizeItem and LogSizeOfItem translate from and to the stored constraint.
    QStringList logSizes;
    for (int i = 0; i < int(KovaLogSizes.size()); ++i)
        logSizes << Latin1(LogSizeItemText(i));
    Log_File_Constrants_ComboBox = AddField<QComboBox>(log,
        ChoiceRow(
            "Log_File_Constrants_ComboBox", logSizes, [](const R& r) { return LogSizeItem(r.LogFileConstraint); },
            [](R& r, int item) { LogSizeOfItem(item, r.LogFileConstraint); }));
    logRow->addWidget(Log_File_Constrants_ComboBox);
    top->addWidget(log, 0, 0);

    QGroupBox* clock = Group(nullptr, "Date And Time Settings");
    auto* grid = new QGridLayout(clock);
    rbManualDateTime = Make<QRadioButton>(clock, "rbManualDateTime");
    rbManualDateTime->setText(QStringLiteral("Manual Date/Time"));
    // Set before the toggled signals are connected further down, so this starting choice does not
    // run the handler and write to the record.
    rbManualDateTime->setChecked(true);
    rbNTPDateTime = Make<QRadioButton>(clock, "rbNTPDateTime");
    rbNTPDateTime->setText(QStringLiteral("Automatic Date/Time (via NTP)"));
    Date_Picker = Make<QDateEdit>(clock, "Date_Picker");
    Date_Picker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    Time_Picker = Make<QTimeEdit>(clock, "Time_Picker");
    Time_Picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Update_Time_Button = Make<QPushButton>(clock, "Update_Time_Button");
    Update_Time_Button->setText(QStringLiteral("&Update"));
    // Stays off until a picker changes; see PickerChange.
    Update_Time_Button->setEnabled(false);
    Refresh_Time_Button = Make<QPushButton>(clock, "Refresh_Time_Button");
    Refresh_Time_Button->setText(QStringLiteral("&Refresh"));
    btnSetFromPcClock = Make<QPushButton>(clock, "btnSetFromPcClock");
    btnSetFromPcClock->setText(QStringLiteral("Set From PC Clock"));
    edtNTPServerPrimary = AddField<QLineEdit>(clock, AddressRow("edtNTPServerPrimary", &R::NtpServer1));
    edtNTPServerSecondary = AddField<QLineEdit>(clock, AddressRow("edtNTPServerSecondary", &R::NtpServer2));
    sedNTPSyncRate = Spin(clock, "sedNTPSyncRate", NtpSyncRateMin, NtpSyncRateMax);
    // Only the starting figure on screen; the row bound next ties the box to NtpSyncRate.
    sedNTPSyncRate->setValue(60);
    Bind(sedNTPSyncRate, NumberRow("sedNTPSyncRate", &R::NtpSyncRate, NtpSyncRateMin, NtpSyncRateMax));
    // The operator sees whole hours from -12 to 12 while the record holds an encoded byte, so
    // reading and writing each go through their own conversion.
    sedNTPGMTOffset = AddField<QSpinBox>(clock,
        NumberRow(
            "sedNTPGMTOffset", [](const R& r) { return GmtOffsetHours(r.NtpGmtOffset); },
            [](R& r, int hours) { r.NtpGmtOffset = GmtOffsetByte(hours); }, -12, 12));
    QLabel* dateLabel = Label(clock, "Date :");
    QLabel* timeLabel = Label(clock, "Time :");
    grid->addWidget(rbManualDateTime, 0, 0, 1, 2);
    grid->addWidget(dateLabel, 1, 0);
    grid->addWidget(Date_Picker, 1, 1);
    grid->addWidget(timeLabel, 2, 0);
    grid->addWidget(Time_Picker, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { Update_Time_Button, Refresh_Time_Button, btnSetFromPcClock })
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->addWidget(rbNTPDateTime, 4, 0, 1, 2);
    const std::pair<const char*, QWidget*> ntpRows[] = { { "NTP Server (primary) :", edtNTPServerPrimary },
        { "NTP Server (secondary) :", edtNTPServerSecondary }, { "Sync rate (in seconds) :", sedNTPSyncRate },
        { "Offset from GMT (in hours) :", sedNTPGMTOffset } };
    // Rows 0 to 4 hold the manual choice, date, time, buttons and NTP choice, so the four NTP rows
    // take 5 to 8.
    int row = 5;
    for (const auto& [text, control] : ntpRows) {
        QLabel* label = Label(clock, text);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
        // Label and control are listed together so that ApplyNtpRule greys both. They start
        // disabled to match the manual choice checked above.
        m_ntpControls << label << control;
        control->setEnabled(false);
        label->setEnabled(false);
    }
    // Update_Time_Button is left out on purpose of the mode switch: manual mode alone must not
    // enable it, only a changed picker does.
    m_manualControls = { Date_Picker, Time_Picker, dateLabel, timeLabel, Refresh_Time_Button };
    top->addWidget(clock, 0, 1, 2, 1);

    pnlUnitPassword = Make<QWidget>(this, "pnlUnitPassword");
    auto* password = new QGridLayout(pnlUnitPassword);
    edtUnitPassword1 = LineEdit(pnlUnitPassword, "edtUnitPassword1", 32);
    edtUnitPassword2 = LineEdit(pnlUnitPassword, "edtUnitPassword2", 32);
    for (QLineEdit* e : { edtUnitPassword1, edtUnitPassword2 }) {
        e->setEchoMode(QLineEdit::Password);
        e->setText(QStringLiteral("********"));
    }
    chkAuthenticationRequired = AddField<QCheckBox>(
        pnlUnitPassword, FlagRow("chkAuthenticationRequired", "Unit Password Required", &R::RequiresDigestSignIn));
    password->addWidget(Label(pnlUnitPassword, "Unit Password:"), 0, 0);
    password->addWidget(edtUnitPassword1, 0, 1);
    password->addWidget(Label(pnlUnitPassword, "Confirm Unit Password:"), 1, 0);
    password->addWidget(edtUnitPassword2, 1, 1);
    password->addWidget(chkAuthenticationRequired, 2, 0, 1, 2);
    // Hidden until Fill finds that the unit has the feature for it.
    pnlUnitPassword->hide();
    top->addWidget(pnlUnitPassword, 1, 0);
    top->setRowStretch(2, 1);

    // Both radio buttons lead to the same handler, which reads the mode from the buttons
    // themselves. A switch toggles one off and one on; acting only on the latter gives one record
    // edit per switch.
    connect(rbManualDateTime, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbManualDateTimeClick();
    });
    connect(rbNTPDateTime, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbManualDateTimeClick();
    });
    connect(Date_Picker, &QDateEdit::dateChanged, this, &TKovaMCUSettingsPage::PickerChange);
    connect(Time_Picker, &QTimeEdit::timeChanged, this, &TKovaMCUSettingsPage::PickerChange);
    connect(btnSetFromPcClock, &QPushButton::clicked, this, &TKovaMCUSettingsPage::btnSetFromPcClockClick);
    connect(Update_Time_Button, &QPushButton::clicked, this, &TKovaMCUSettingsPage::Update_Time_ButtonClick);
    connect(Refresh_Time_Button, &QPushButton::clicked, this, &TKovaMCUSettingsPage::Refresh_Time_ButtonClick);
    // Only what the operator types becomes a new password: the edits'
    // placeholder stars never do.
    connect(edtUnitPassword1, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Each keystroke passes the edit's whole text, not just the new character. The number
        // tells the two edits apart: 1 for the password, 2 for its confirmation.
        if (m_unit)
            SetMcuNewPassword(*m_unit, 1, t.toLatin1());
    });
    connect(edtUnitPassword2, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_unit)
            SetMcuNewPassword(*m_unit, 2, t.toLatin1());
    });
}

void TKovaMCUSettingsPage::Fill(const TKova_MCU_Configuration& rec)
{
    (rec.NtpEnabled ? rbNTPDateTime : rbManualDateTime)->setChecked(true);
    // toggled fires only when the choice really changes. Calling the rule here covers a record
    // whose mode matches the one already shown.
    ApplyNtpRule();
    pnlUnitPassword->setVisible(m_unit->HasFeature(9, 55));
    FillFields(rec);
}

void TKovaMCUSettingsPage::ApplyNtpRule()
{
    const bool manual = rbManualDateTime->isChecked();
    for (QWidget* w : m_manualControls)
        w->setEnabled(manual);
    for (QWidget* w : m_ntpControls)
        w->setEnabled(!manual);
    // Switching to NTP withdraws a pending manual update. Going back to manual does not bring it
    // back: a picker has to change again first.
    if (!manual)
        Update_Time_Button->setEnabled(false);
    // Comes after every setEnabled above, which looks at the mode alone and would otherwise
    // overwrite what this call decides.
    KeepReadOnly();
}

void TKovaMCUSettingsPage::rbManualDateTimeClick()
{
    // Serves both radio buttons, so the mode is read from the NTP button instead of being passed
    // in. The record is edited first, then the controls follow the new mode.
    const bool ntp = rbNTPDateTime->isChecked();
    Edit([ntp](TKova_MCU_Configuration& r) { r.NtpEnabled = ntp; });
    ApplyNtpRule();
}

void TKovaMCUSettingsPage::PickerChange()
{
    if (!m_unit)
        return;
    // Whichever picker changed, date and time are joined and handed over as one value.
    // Update_Time_Button is then enabled, as its click is what calls SetRackTime.
    m_unit->SetKovaTime(QDateTime(Date_Picker->date(), Time_Picker->time()));
    Update_Time_Button->setEnabled(true);
    KeepReadOnly();
}

void TKovaMCUSettingsPage::btnSetFromPcClockClick()
{
    // The clock is read once so that date and time belong to the same moment, even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    {
        // Unblocked, setDate would run PickerChange with the new date and the old time. Going from
        // 23:59:50 on the 1st to 00:00:05 on the 2nd, the unit would briefly be given 23:59:50 on
        // the 2nd. The inner scope ends the blocking, and the single call after it passes on the
        // finished pair.
        const QSignalBlocker blockDate(Date_Picker);
        const QSignalBlocker blockTime(Time_Picker);
        Date_Picker->setDate(now.date());
        Time_Picker->setTime(now.time());
    }
    PickerChange();
}

void TKovaMCUSettingsPage::Update_Time_ButtonClick()
{
    // The button goes off only when SetRackTime reports success. After a failure it stays enabled,
    // so the operator can press it again.
    if (m_unit && SetRackTime(*m_unit))
        Update_Time_Button->setEnabled(false);
}

void TKovaMCUSettingsPage::Refresh_Time_ButtonClick()
{
    if (m_unit)
        RefreshRackTime(*m_unit);
    // A refresh drops any picker change that was waiting for Update.
    Update_Time_Button->setEnabled(false);
}

void TKovaMCUSettingsPage::ShowUnitTime(const QDateTime& time)
{
    // A time coming from the rack is not an operator's change. Without the blockers PickerChange
    // would hand it straight back to the unit and enable Update_Time_Button.
    const QSignalBlocker blockDate(Date_Picker);
    const QSignalBlocker blockTime(Time_Picker);
    Date_Picker->setDate(time.date());
    Time_Picker->setTime(time.time());
}

// ---- SNMP Config -------------------------------------------------------------------------------

TKovaMCUSnmpPage::TKovaMCUSnmpPage(TKova* unit) : TKovaMCUPage(unit, "TabSheet11")
{
    using R = TKova_MCU_Configuration;
    auto* top = new QGridLayout(this);
    QGroupBox* traps = Group(nullptr, "Network Settings");
    auto* grid = new QGridLayout(traps);
    for (int n = 1; n <= 4; ++n) {
        // The first edit's name carries no number: n = 1 gives "MCU_SNMP_Destination_IP_EditBox",
        // n = 2 the same with "2" added. TrapDestination takes n from 1, the edit array is indexed
        // with n - 1.
        const QByteArray name = "MCU_SNMP_Destination_IP_EditBox" + (n > 1 ? QByteArray::number(n) : QByteArray());
        QLineEdit* edit = AddField<QLineEdit>(traps,
            TextRow(
                name.constData(), [n](const R& r) { return TrapDestination(r, n); },
                [n](R& r, const QByteArray& text) { TrapDestination(r, n) = text; }, AddressLength));
        edit->setProperty("Tag", n);
        MCU_SNMP_Destination_IP_EditBox[size_t(n - 1)] = edit;
        const QByteArray text = "Trap Destination IP Address " + QByteArray::number(n) + (n == 1 ? "  :" : " :");
        grid->addWidget(Label(traps, text.constData()), n - 1, 0);
        grid->addWidget(edit, n - 1, 1);
    }
    top->addWidget(traps, 0, 0);

    QGroupBox* communities = Group(nullptr, "Community strings");
    auto* c = new QGridLayout(communities);
    eSNMPReadCommunity
        = AddField<QLineEdit>(communities, TextRow("eSNMPReadCommunity", &R::SnmpReadCommunity, CommunityLength));
    eSNMPWriteCommunity
        = AddField<QLineEdit>(communities, TextRow("eSNMPWriteCommunity", &R::SnmpWriteCommunity, CommunityLength));
    c->addWidget(Label(communities, "Read community :"), 0, 0);
    c->addWidget(eSNMPReadCommunity, 0, 1);
    c->addWidget(Label(communities, "Write community :"), 1, 0);
    c->addWidget(eSNMPWriteCommunity, 1, 1);
    top->addWidget(communities, 0, 1);

    gbxMcuLifeSignTrap = Group("gbxMcuLifeSignTrap", "LifeSign Trap");
    auto* life = new QGridLayout(gbxMcuLifeSignTrap);
    cbxMcuLifeSignTrapEnable
        = AddField<QCheckBox>(gbxMcuLifeSignTrap, FlagRow("cbxMcuLifeSignTrapEnable", "Enable", &R::LifeSignTrap));
    spnMcuLifeSignMinutesInterval
        = Spin(gbxMcuLifeSignTrap, "spnMcuLifeSignMinutesInterval", LifeSignMinutesMin, LifeSignMinutesMax);
    // A starting figure only, shown until the bound row is filled from LifeSignInterval.
    spnMcuLifeSignMinutesInterval->setValue(10);
    // The interval counts only while the trap is on.
    Bind(spnMcuLifeSignMinutesInterval,
        NumberRow("spnMcuLifeSignMinutesInterval", &R::LifeSignInterval, LifeSignMinutesMin, LifeSignMinutesMax)
            .EnabledWhen([](const R& r) { return r.LifeSignTrap; }));
    life->addWidget(cbxMcuLifeSignTrapEnable, 0, 0, 1, 2);
    life->addWidget(Label(gbxMcuLifeSignTrap, "Minutes Between Traps"), 1, 0);
    life->addWidget(spnMcuLifeSignMinutesInterval, 1, 1);
    top->addWidget(gbxMcuLifeSignTrap, 1, 0);
    top->setRowStretch(2, 1);
}

void TKovaMCUSnmpPage::Fill(const TKova_MCU_Configuration& rec)
{
    // The whole group depends on a unit feature; within it, the interval box also follows the
    // record's LifeSignTrap flag.
    gbxMcuLifeSignTrap->setVisible(m_unit->HasFeature(9, 88));
    FillFields(rec);
}
