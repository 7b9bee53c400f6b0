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

namespace {

QString Latin1(const QByteArray& text) { return QString::fromLatin1(text); }

// Writes an edit's text without moving its cursor when nothing changed.
void SetText(QLineEdit* edit, const QByteArray& text)
{
    if (edit->text() != Latin1(text))
        edit->setText(Latin1(text));
}

} // namespace

// ---- Network Configuration ------------------------------------------------------------------

TKovaMCUNetworkPage::TKovaMCUNetworkPage(TKova* unit) : TKovaMCUPage(unit, "MCU_Network_TabSheet")
{
    auto* top = new QGridLayout(this);
    QGroupBox* network = Group(nullptr, "Network Settings");
    auto* grid = new QGridLayout(network);
    IP_Address_EditBox = LineEdit(network, "IP_Address_EditBox");
    Submask_EditBox = LineEdit(network, "Submask_EditBox");
    GateWay_EditBox = LineEdit(network, "GateWay_EditBox");
    const std::pair<const char*, QLineEdit*> rows[] = {
        { "IP Address : ", IP_Address_EditBox }, { "SubMask : ", Submask_EditBox }, { "GateWay : ", GateWay_EditBox } };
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
    for (int i = 0; i < int(DuplexItems.size()); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(DuplexItems[size_t(i)]), rgpDefaultDuplexSetting);
        DuplexButtons->addButton(radio, i);
        duplex->addWidget(radio);
    }
    connect(DuplexButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            rgpDefaultDuplexSettingClick(id);
    });
    top->addWidget(rgpDefaultDuplexSetting, 0, 1);

    gbxUnitName = Group("gbxUnitName", "Unit Name");
    edtUnitName = LineEdit(gbxUnitName, "edtUnitName", UnitNameLength);
    (new QVBoxLayout(gbxUnitName))->addWidget(edtUnitName);
    top->addWidget(gbxUnitName, 1, 1);

    gbxMcuNatTraversal = Group("gbxMcuNatTraversal", "NAT Traversal");
    auto* nat = new QGridLayout(gbxMcuNatTraversal);
    for (int n = 1; n <= 4; ++n) {
        QLineEdit* edit = LineEdit(gbxMcuNatTraversal, QByteArray("edtMcuNat" + QByteArray::number(n)).constData());
        edtMcuNat[size_t(n - 1)] = edit;
        nat->addWidget(Label(gbxMcuNatTraversal, "IP Address : "), n - 1, 0);
        nat->addWidget(edit, n - 1, 1);
        connect(edit, &QLineEdit::textChanged, this, [this, n](const QString& text) {
            Edit([&](TKova_MCU_Configuration& r) { NatAddress(r, n) = StoredEditText(text.toLatin1()); });
        });
    }
    top->addWidget(gbxMcuNatTraversal, 0, 2, 2, 1);
    top->setRowStretch(2, 1);

    auto bind = [this](QLineEdit* edit, QByteArray TKova_MCU_Configuration::*field, int limit) {
        connect(edit, &QLineEdit::textChanged, this, [this, field, limit](const QString& text) {
            Edit([&](TKova_MCU_Configuration& r) { r.*field = StoredEditText(text.toLatin1(), limit); });
        });
    };
    bind(IP_Address_EditBox, &TKova_MCU_Configuration::IPAddress, 255);
    bind(Submask_EditBox, &TKova_MCU_Configuration::SubnetMask, 255);
    bind(GateWay_EditBox, &TKova_MCU_Configuration::Gateway, 255);
    bind(edtUnitName, &TKova_MCU_Configuration::UnitName, UnitNameLength);
}

void TKovaMCUNetworkPage::Fill(const TKova_MCU_Configuration& rec)
{
    SetText(IP_Address_EditBox, rec.IPAddress);
    SetText(Submask_EditBox, rec.SubnetMask);
    SetText(GateWay_EditBox, rec.Gateway);
    if (QAbstractButton* b = DuplexButtons->button(rec.DefaultDuplex))
        b->setChecked(true);
    SetText(edtUnitName, rec.UnitName);
    MCU_Unit_Mac_Address_label->setText(QStringLiteral("Mac Address :  ") + Latin1(rec.MacAddressText));
    for (int n = 1; n <= 4; ++n)
        SetText(edtMcuNat[size_t(n - 1)], rec.Addresses559[size_t(n - 1)]);

    const TUser_Type user = m_unit->UserAccessLevel();
    rgpDefaultDuplexSetting->setVisible(m_unit->HasFeature(9, 47));
    gbxUnitName->setVisible(m_unit->HasFeature(9, 56));
    MCU_Unit_Mac_Address_label->setVisible(m_unit->HasFeature(9, 71));
    gbxMcuNatTraversal->setVisible(m_unit->HasFeature(9, 82) && user == utInstallationAdmin);
    edtUnitName->setEnabled(user == utAdmin || user == utInstallationAdmin);
    KeepReadOnly();
}

void TKovaMCUNetworkPage::rgpDefaultDuplexSettingClick(int item)
{
    if (Loading())
        return;
    if (YesTo(QMessageBox::Warning, DuplexQuestion)) {
        Edit([item](TKova_MCU_Configuration& r) { r.DefaultDuplex = uint8_t(item); });
        return;
    }
    TKova_MCU_Configuration rec;
    if (Record(rec))
        PutBack([&] {
            if (QAbstractButton* b = DuplexButtons->button(rec.DefaultDuplex))
                b->setChecked(true);
        });
}

// ---- Settings ---------------------------------------------------------------------------------

TKovaMCUSettingsPage::TKovaMCUSettingsPage(TKova* unit) : TKovaMCUPage(unit, "TabSheet17")
{
    auto* top = new QGridLayout(this);
    QGroupBox* log = Group(nullptr, "Log file settings");
    auto* logRow = new QHBoxLayout(log);
    logRow->addWidget(Label(log, "Max number of log events to record : "));
    Log_File_Constrants_ComboBox = Make<QComboBox>(log, "Log_File_Constrants_ComboBox");
    for (int i = 0; i < int(KovaLogSizes.size()); ++i)
        Log_File_Constrants_ComboBox->addItem(Latin1(LogSizeItemText(i)));
    logRow->addWidget(Log_File_Constrants_ComboBox);
    connect(Log_File_Constrants_ComboBox, &QComboBox::activated, this,
        &TKovaMCUSettingsPage::Log_File_Constrants_ComboBoxChange);
    top->addWidget(log, 0, 0);

    QGroupBox* clock = Group(nullptr, "Date And Time Settings");
    auto* grid = new QGridLayout(clock);
    rbManualDateTime = Make<QRadioButton>(clock, "rbManualDateTime");
    rbManualDateTime->setText(QStringLiteral("Manual Date/Time"));
    rbManualDateTime->setChecked(true);
    rbNTPDateTime = Make<QRadioButton>(clock, "rbNTPDateTime");
    rbNTPDateTime->setText(QStringLiteral("Automatic Date/Time (via NTP)"));
    Date_Picker = Make<QDateEdit>(clock, "Date_Picker");
    Date_Picker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    Time_Picker = Make<QTimeEdit>(clock, "Time_Picker");
    Time_Picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Update_Time_Button = Make<QPushButton>(clock, "Update_Time_Button");
    Update_Time_Button->setText(QStringLiteral("&Update"));
    Update_Time_Button->setEnabled(false);
    Refresh_Time_Button = Make<QPushButton>(clock, "Refresh_Time_Button");
    Refresh_Time_Button->setText(QStringLiteral("&Refresh"));
    btnSetFromPcClock = Make<QPushButton>(clock, "btnSetFromPcClock");
    btnSetFromPcClock->setText(QStringLiteral("Set From PC Clock"));
    edtNTPServerPrimary = LineEdit(clock, "edtNTPServerPrimary");
    edtNTPServerSecondary = LineEdit(clock, "edtNTPServerSecondary");
    sedNTPSyncRate = Spin(clock, "sedNTPSyncRate", NtpSyncRateMin, NtpSyncRateMax);
    sedNTPSyncRate->setValue(60);
    sedNTPGMTOffset = Spin(clock, "sedNTPGMTOffset", -12, 12);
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
    int row = 5;
    for (const auto& [text, control] : ntpRows) {
        QLabel* label = Label(clock, text);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
        m_ntpControls << label << control;
        control->setEnabled(false);
        label->setEnabled(false);
    }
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
    chkAuthenticationRequired = Check(pnlUnitPassword, "chkAuthenticationRequired", "Unit Password Required");
    password->addWidget(Label(pnlUnitPassword, "Unit Password:"), 0, 0);
    password->addWidget(edtUnitPassword1, 0, 1);
    password->addWidget(Label(pnlUnitPassword, "Confirm Unit Password:"), 1, 0);
    password->addWidget(edtUnitPassword2, 1, 1);
    password->addWidget(chkAuthenticationRequired, 2, 0, 1, 2);
    pnlUnitPassword->hide();
    top->addWidget(pnlUnitPassword, 1, 0);
    top->setRowStretch(2, 1);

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
    connect(edtNTPServerPrimary, &QLineEdit::textChanged, this, [this](const QString& t) {
        Edit([&](TKova_MCU_Configuration& r) { r.NtpServer1 = StoredEditText(t.toLatin1()); });
    });
    connect(edtNTPServerSecondary, &QLineEdit::textChanged, this, [this](const QString& t) {
        Edit([&](TKova_MCU_Configuration& r) { r.NtpServer2 = StoredEditText(t.toLatin1()); });
    });
    connect(sedNTPSyncRate, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.NtpSyncRate = uint32_t(v); });
    });
    connect(sedNTPGMTOffset, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.NtpGmtOffset = GmtOffsetByte(v); });
    });
    // Only what the operator types becomes a new password: the edits'
    // placeholder stars never do.
    connect(edtUnitPassword1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_unit)
            SetMcuNewPassword(*m_unit, 1, t.toLatin1());
    });
    connect(edtUnitPassword2, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_unit)
            SetMcuNewPassword(*m_unit, 2, t.toLatin1());
    });
    connect(chkAuthenticationRequired, &QCheckBox::toggled, this, [this](bool on) {
        Edit([on](TKova_MCU_Configuration& r) { r.RequiresDigestSignIn = on; });
    });
}

void TKovaMCUSettingsPage::Fill(const TKova_MCU_Configuration& rec)
{
    Log_File_Constrants_ComboBox->setCurrentIndex(LogSizeItem(rec.LogFileConstraint));
    (rec.NtpEnabled ? rbNTPDateTime : rbManualDateTime)->setChecked(true);
    ApplyNtpRule();
    SetText(edtNTPServerPrimary, rec.NtpServer1);
    SetText(edtNTPServerSecondary, rec.NtpServer2);
    sedNTPSyncRate->setValue(int(rec.NtpSyncRate));
    sedNTPGMTOffset->setValue(GmtOffsetHours(rec.NtpGmtOffset));
    chkAuthenticationRequired->setChecked(rec.RequiresDigestSignIn);
    pnlUnitPassword->setVisible(m_unit->HasFeature(9, 55));
    KeepReadOnly();
}

void TKovaMCUSettingsPage::Log_File_Constrants_ComboBoxChange(int item)
{
    uint16_t size = 0;
    if (LogSizeOfItem(item, size))
        Edit([size](TKova_MCU_Configuration& r) { r.LogFileConstraint = size; });
}

void TKovaMCUSettingsPage::ApplyNtpRule()
{
    const bool manual = rbManualDateTime->isChecked();
    for (QWidget* w : m_manualControls)
        w->setEnabled(manual);
    for (QWidget* w : m_ntpControls)
        w->setEnabled(!manual);
    if (!manual)
        Update_Time_Button->setEnabled(false);
    KeepReadOnly();
}

void TKovaMCUSettingsPage::rbManualDateTimeClick()
{
    const bool ntp = rbNTPDateTime->isChecked();
    Edit([ntp](TKova_MCU_Configuration& r) { r.NtpEnabled = ntp; });
    ApplyNtpRule();
}

void TKovaMCUSettingsPage::PickerChange()
{
    if (!m_unit)
        return;
    m_unit->SetKovaTime(QDateTime(Date_Picker->date(), Time_Picker->time()));
    Update_Time_Button->setEnabled(true);
    KeepReadOnly();
}

void TKovaMCUSettingsPage::btnSetFromPcClockClick()
{
    const QDateTime now = QDateTime::currentDateTime();
    {
        const QSignalBlocker blockDate(Date_Picker);
        const QSignalBlocker blockTime(Time_Picker);
        Date_Picker->setDate(now.date());
        Time_Picker->setTime(now.time());
    }
    PickerChange();
}

void TKovaMCUSettingsPage::Update_Time_ButtonClick()
{
    if (m_unit && SetRackTime(*m_unit))
        Update_Time_Button->setEnabled(false);
}

void TKovaMCUSettingsPage::Refresh_Time_ButtonClick()
{
    if (m_unit)
        RefreshRackTime(*m_unit);
    Update_Time_Button->setEnabled(false);
}

void TKovaMCUSettingsPage::ShowUnitTime(const QDateTime& time)
{
    const QSignalBlocker blockDate(Date_Picker);
    const QSignalBlocker blockTime(Time_Picker);
    Date_Picker->setDate(time.date());
    Time_Picker->setTime(time.time());
}

// ---- SNMP Config -------------------------------------------------------------------------------

TKovaMCUSnmpPage::TKovaMCUSnmpPage(TKova* unit) : TKovaMCUPage(unit, "TabSheet11")
{
    auto* top = new QGridLayout(this);
    QGroupBox* traps = Group(nullptr, "Network Settings");
    auto* grid = new QGridLayout(traps);
    for (int n = 1; n <= 4; ++n) {
        QLineEdit* edit = LineEdit(traps, "MCU_SNMP_Destination_IP_EditBox");
        if (n > 1)
            edit->setObjectName(edit->objectName() + QString::number(n));
        edit->setProperty("Tag", n);
        MCU_SNMP_Destination_IP_EditBox[size_t(n - 1)] = edit;
        const QByteArray text = "Trap Destination IP Address " + QByteArray::number(n) + (n == 1 ? "  :" : " :");
        grid->addWidget(Label(traps, text.constData()), n - 1, 0);
        grid->addWidget(edit, n - 1, 1);
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& t) {
            const int tag = edit->property("Tag").toInt();
            Edit([&](TKova_MCU_Configuration& r) { TrapDestination(r, tag) = StoredEditText(t.toLatin1()); });
        });
    }
    top->addWidget(traps, 0, 0);

    QGroupBox* communities = Group(nullptr, "Community strings");
    auto* c = new QGridLayout(communities);
    eSNMPReadCommunity = LineEdit(communities, "eSNMPReadCommunity", CommunityLength);
    eSNMPWriteCommunity = LineEdit(communities, "eSNMPWriteCommunity", CommunityLength);
    c->addWidget(Label(communities, "Read community :"), 0, 0);
    c->addWidget(eSNMPReadCommunity, 0, 1);
    c->addWidget(Label(communities, "Write community :"), 1, 0);
    c->addWidget(eSNMPWriteCommunity, 1, 1);
    top->addWidget(communities, 0, 1);
    connect(eSNMPReadCommunity, &QLineEdit::textChanged, this, [this](const QString& t) {
        Edit([&](TKova_MCU_Configuration& r) { r.SnmpReadCommunity = StoredEditText(t.toLatin1(), CommunityLength); });
    });
    connect(eSNMPWriteCommunity, &QLineEdit::textChanged, this, [this](const QString& t) {
        Edit([&](TKova_MCU_Configuration& r) { r.SnmpWriteCommunity = StoredEditText(t.toLatin1(), CommunityLength); });
    });

    gbxMcuLifeSignTrap = Group("gbxMcuLifeSignTrap", "LifeSign Trap");
    auto* life = new QGridLayout(gbxMcuLifeSignTrap);
    cbxMcuLifeSignTrapEnable = Check(gbxMcuLifeSignTrap, "cbxMcuLifeSignTrapEnable", "Enable");
    spnMcuLifeSignMinutesInterval
        = Spin(gbxMcuLifeSignTrap, "spnMcuLifeSignMinutesInterval", LifeSignMinutesMin, LifeSignMinutesMax);
    spnMcuLifeSignMinutesInterval->setValue(10);
    life->addWidget(cbxMcuLifeSignTrapEnable, 0, 0, 1, 2);
    life->addWidget(Label(gbxMcuLifeSignTrap, "Minutes Between Traps"), 1, 0);
    life->addWidget(spnMcuLifeSignMinutesInterval, 1, 1);
    top->addWidget(gbxMcuLifeSignTrap, 1, 0);
    top->setRowStretch(2, 1);
    connect(cbxMcuLifeSignTrapEnable, &QCheckBox::toggled, this, [this](bool on) {
        Edit([on](TKova_MCU_Configuration& r) { r.LifeSignTrap = on; });
        spnMcuLifeSignMinutesInterval->setEnabled(on);
        KeepReadOnly();
    });
    connect(spnMcuLifeSignMinutesInterval, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.LifeSignInterval = uint8_t(v); });
    });
}

void TKovaMCUSnmpPage::Fill(const TKova_MCU_Configuration& rec)
{
    for (int n = 1; n <= 4; ++n)
        SetText(MCU_SNMP_Destination_IP_EditBox[size_t(n - 1)], TrapDestination(rec, n));
    SetText(eSNMPReadCommunity, rec.SnmpReadCommunity);
    SetText(eSNMPWriteCommunity, rec.SnmpWriteCommunity);
    cbxMcuLifeSignTrapEnable->setChecked(rec.LifeSignTrap);
    spnMcuLifeSignMinutesInterval->setEnabled(rec.LifeSignTrap);
    spnMcuLifeSignMinutesInterval->setValue(rec.LifeSignInterval);
    gbxMcuLifeSignTrap->setVisible(m_unit->HasFeature(9, 88));
    KeepReadOnly();
}
