/*
 * Builds the control settings dialog and keeps its widgets, the registry, ConfigOptions.ini, the
 * program-wide variables and the live objects in step. Two tables drive the plain check boxes: the
 * constructor makes a box from a table row, FillControls loads it, and the box's toggled handler
 * stores it again. The signals are connected before the first fill, so m_loading mutes the storing
 * handlers while FillControls runs. SetUserType and SetJournalistPageAllowed decide which pages
 * and groups show. The main window supplies the factories and callbacks after construction, so the
 * code tests them before use. Leaving the dialog undoes nothing; it first asks about missing sound
 * files.
 */
#include "operator/Settings_Form.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Page_Control.h"

#include "hierarchy/Branch_Object.h"
#include "base/Unit_Factory.h"
#include "stores/Log_View_Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Each row needs a box made by AddCheck, because FillControls looks up the box of every row and
// uses the pointer without a test. A row with a variable is loaded from that variable; its Default
// is used just for rows with nullptr, which are read from the registry.
const TSettingsCheckRow SettingsCheckRows[] = {
    { "Auto_Update_Logs_CheckBox", "&Auto update logs/alarms window (when open) every                    seconds",
        "GUI", "Auto Clear Logs", false, &AutoClearLogs },
    { "Unit_Positions_Locked_CheckBox", "Unit Positions Locked", "Kova", "Unit Position Locked", false,
        &UnitPositionLocked },
    { "chkFlashMinorAlarmsInTreeview", "Flashing Minor Alarms in Treeview", "GUI", "Flash Minor Alarms In TreeView",
        true, &FlashMinorAlarms },
    { "chkFlashMajorAlarmsInTreeview", "Flashing Major Alarms in Treeview", "GUI", "Flash Major Alarms In TreeView",
        true, &FlashMajorAlarms },
    { "chkFlashCriticalAlarmsInTreeview", "Flashing Critical Alarms in Treeview", "GUI",
        "Flash Critical Alarms In TreeView", true, &FlashCriticalAlarms },
    { "chkAutoOrganise", "Automatically organise screen using                           placement when resolution changes",
        "GUI", "AutoOrganise", false, &AutoOrganise },
    { "Display_Slot_No_On_Kova_CheckBox", "Display Slot &Numbers on Kova", "Kova", "Display Slot Numbers", false,
        nullptr },
    { "Display_Bus_Assignments_On_Kova_CheckBox", "Display &Bus Assignments on Kova", "Kova",
        "Display Bus Assignment", false, nullptr },
    { "Display_Group_On_Kova_CheckBox", "Display Autobackup Group on Kova", "Kova", "Display Group Numbers", false,
        &DisplayGroupNumbers },
    { "Emulate_24_Slot_E1T1_CheckBox", "&Emulate E1T1 as American T1 (24 slots)", "E1T1", "EmulateE1T1as24Slots",
        false, nullptr },
    { "cbxIPShowWarnings", "Show IP Stream Table Warnings", "GUI", "ShowRouteWarnings", false, nullptr },
    { "AutoClearAlarms_CheckBox", "&When alarm is cleared, automatically turn card from red to normal blue.",
        "Card Settings", "Auto Clear Alarms", true, nullptr },
    { "ckxNatTraversal", "Use NAT Traversal Mode", "Network", "NatModeEnabled", false, &NatModeEnabled },
    { "E1T1_Reserve_16_CheckBox", "Show E1 timeslot &16 as unavailable", "E1T1", "ReserveSlot16", true, nullptr },
    { "E1T1_Reserve_Inband_TimeLots_CheckBox",
        "Show E1 inband slots &30 && 31 / T1 inband slots 23 && 24 as unavailable", "E1T1", "InbandTimeSlotsPresent",
        false, nullptr },
    { "chkJ41SettingG735", "Show J.41 Timeslots in G.735 formation", "E1T1", "J41SettingG735", false, nullptr },
    { "chkLoopCritical", "Loop", "AudibleAlarms", "CriticalLoop", false, &CriticalAlarmSoundLoop },
    { "chkLoopMajor", "Loop", "AudibleAlarms", "MajorLoop", false, &MajorAlarmSoundLoop },
    { "chkLoopMinor", "Loop", "AudibleAlarms", "MinorLoop", false, &MinorAlarmSoundLoop },
    { "chkLoopCleared", "Loop", "AudibleAlarms", "ClearedLoop", false, &ClearedAlarmSoundLoop },
};
// Taken here, where the array's size is known; the header declares the array without one, so
// sizeof would not work for its users.
const int SettingsCheckRowCount = int(sizeof(SettingsCheckRows) / sizeof(SettingsCheckRows[0]));

// The three inverted rows have negative keys under positive captions. With "JournalistNoTimer" at
// "1" the timed disconnect box is clear; with "0", or no usable value, it is checked.
const TJournalistRow JournalistRows[5] = {
    { "chkJournalistOnly", "&Restrict to Journalist View", "JournalistOnly", false },
    { "chkManual", "&Manual Dials/IP Address Entry enabled", "JournalistManualDisabled", true },
    { "chkautoDisc", "&Timed AutoDisconnect enabled", "JournalistNoTimer", true },
    { "chkDetails", "Show Profile &Details", "JournalistNoDetail", true },
    { "chkQueueing", "Connection &Queuing", "JournalistQueueing", false },
};

namespace {
// The four arrays of sound keys, variables, names and edtSound share one index: 0 critical, 1
// major, 2 minor, 3 cleared. Reordering one of them alone would store a path under another alarm's
// key.
const char* const SoundKeys[4] = { "Critical", "Major", "Minor", "Cleared" };
QString* const SoundVariables[4] = { &CriticalAlarmSound, &MajorAlarmSound, &MinorAlarmSound, &ClearedAlarmSound };
const char* const SoundNames[4] = { "critical", "major", "minor", "cleared" };
const QLatin1String Appearance("Appearance");

// Finds a table row by control name and returns a reference into the static table, which AddCheck
// relies on because its handler keeps that reference.
const TSettingsCheckRow& Row(const char* control)
{
    for (const TSettingsCheckRow& row : SettingsCheckRows)
        if (qstrcmp(row.Control, control) == 0)
            return row;
    // An unknown name is a programming error with undefined behaviour, not a lookup that fails
    // softly, so the names used in the constructor must match the table exactly.
    Q_UNREACHABLE();
    return SettingsCheckRows[0];
}
} // namespace

TSettings_Form::TSettings_Form(QWidget* parent) : TOperator_Dialog(parent)
{
    setWindowTitle(QStringLiteral("Control Settings..."));
    auto* layout = new QVBoxLayout(this);
    Pages = new TPageControl(this);
    layout->addWidget(Pages);

    // General Options.
    tshGeneral = new QWidget(Pages);
    auto* general = new QVBoxLayout(tshGeneral);
    pnlAutoUpdate = new QGroupBox(QStringLiteral("Auto Update"), tshGeneral);
    auto* autoUpdate = new QHBoxLayout(pnlAutoUpdate);
    autoUpdate->addWidget(AddCheck(pnlAutoUpdate, Row("Auto_Update_Logs_CheckBox")));
    Log_Update_SpinEdit = new QSpinBox(pnlAutoUpdate);
    // The spin box clamps to this range, and FillControls uses that to detect a stored period that
    // lies outside it.
    Log_Update_SpinEdit->setRange(TAutoRefresh::MinPeriod, TAutoRefresh::MaxPeriod);
    autoUpdate->addWidget(Log_Update_SpinEdit);
    general->addWidget(pnlAutoUpdate);

    pnlDisplayOptions = new QGroupBox(QStringLiteral("Display Options"), tshGeneral);
    auto* display = new QVBoxLayout(pnlDisplayOptions);
    Display_Kova_As_Racks_CheckBox = new QCheckBox(QStringLiteral("Display Units as r&acks"), pnlDisplayOptions);
    display->addWidget(Display_Kova_As_Racks_CheckBox);
    ckxDesignModeActive = new QCheckBox(QStringLiteral("&Design Mode"), pnlDisplayOptions);
    display->addWidget(ckxDesignModeActive);
    btnDeleteDBConfiguration = new QPushButton(QStringLiteral("D&elete DB Configuration"), pnlDisplayOptions);
    // Hidden until design mode is on and the design mode box itself is available to the user.
    btnDeleteDBConfiguration->hide();
    display->addWidget(btnDeleteDBConfiguration);
    Snap_Kovas_Together_CheckBox = new QCheckBox(QStringLiteral("&Snap Units together"), pnlDisplayOptions);
    Snap_Kovas_Together_CheckBox->setEnabled(false);
    display->addWidget(Snap_Kovas_Together_CheckBox);
    for (const char* control : { "Unit_Positions_Locked_CheckBox", "chkFlashMinorAlarmsInTreeview",
             "chkFlashMajorAlarmsInTreeview", "chkFlashCriticalAlarmsInTreeview" })
        display->addWidget(AddCheck(pnlDisplayOptions, Row(control)));
    auto* organise = new QHBoxLayout;
    organise->addWidget(AddCheck(pnlDisplayOptions, Row("chkAutoOrganise")));
    cmbAutoOrganisePlacement = new QComboBox(pnlDisplayOptions);
    cmbAutoOrganisePlacement->addItems({ QStringLiteral("Row x Col"), QStringLiteral("Circular") });
    organise->addWidget(cmbAutoOrganisePlacement);
    display->addLayout(organise);
    auto* placement = new QHBoxLayout;
    btnCheckVisibility = new QPushButton(QStringLiteral("Check &Visibility"), pnlDisplayOptions);
    btnCircular = new QPushButton(QStringLiteral("C&ircular Placement"), pnlDisplayOptions);
    btnRowCol = new QPushButton(QStringLiteral("&Row x Col Placement"), pnlDisplayOptions);
    placement->addWidget(btnCheckVisibility);
    placement->addWidget(btnCircular);
    placement->addWidget(btnRowCol);
    display->addLayout(placement);
    general->addWidget(pnlDisplayOptions);

    pnlKovaOptions = new QGroupBox(QStringLiteral("Kova Options"), tshGeneral);
    auto* kova = new QVBoxLayout(pnlKovaOptions);
    // The Kova options are split into two panels so that SetUserType can hide this one and leave
    // the other, with the alarm clearing box, to read-only users.
    pnlKovaOptionsNormal = new QWidget(pnlKovaOptions);
    auto* kovaNormal = new QVBoxLayout(pnlKovaOptionsNormal);
    kovaNormal->setContentsMargins(0, 0, 0, 0);
    for (const char* control : { "Display_Slot_No_On_Kova_CheckBox", "Display_Bus_Assignments_On_Kova_CheckBox",
             "Display_Group_On_Kova_CheckBox", "Emulate_24_Slot_E1T1_CheckBox", "cbxIPShowWarnings" })
        kovaNormal->addWidget(AddCheck(pnlKovaOptionsNormal, Row(control)));
    kova->addWidget(pnlKovaOptionsNormal);
    pnlKovaOptionsReadOnly = new QWidget(pnlKovaOptions);
    auto* kovaReadOnly = new QVBoxLayout(pnlKovaOptionsReadOnly);
    kovaReadOnly->setContentsMargins(0, 0, 0, 0);
    AutoClearAlarms_CheckBox = AddCheck(pnlKovaOptionsReadOnly, Row("AutoClearAlarms_CheckBox"));
    kovaReadOnly->addWidget(AutoClearAlarms_CheckBox);
    kova->addWidget(pnlKovaOptionsReadOnly);
    general->addWidget(pnlKovaOptions);

    pnlNetworkOptions = new QGroupBox(QStringLiteral("Network"), tshGeneral);
    auto* network = new QVBoxLayout(pnlNetworkOptions);
    network->addWidget(AddCheck(pnlNetworkOptions, Row("ckxNatTraversal")));
    general->addWidget(pnlNetworkOptions);
    general->addStretch();
    Pages->addTab(tshGeneral, QStringLiteral("General Options"));

    // E1/T1 Options.
    tshE1T1Options = new QWidget(Pages);
    auto* e1t1 = new QVBoxLayout(tshE1T1Options);
    e1t1->addWidget(new QLabel(QStringLiteral("Kova E1/T1 Options"), tshE1T1Options));
    for (const char* control :
        { "E1T1_Reserve_16_CheckBox", "E1T1_Reserve_Inband_TimeLots_CheckBox", "chkJ41SettingG735" })
        e1t1->addWidget(AddCheck(tshE1T1Options, Row(control)));
    e1t1->addStretch();
    Pages->addTab(tshE1T1Options, QStringLiteral("E1/T1 Options"));

    // Journalist Panel.
    tsJournalist = new QWidget(Pages);
    auto* journalist = new QVBoxLayout(tsJournalist);
    journalist->addWidget(new QLabel(QStringLiteral("General Options"), tsJournalist));
    for (const TJournalistRow& row : JournalistRows) {
        auto* box = new QCheckBox(QString::fromLatin1(row.Caption), tsJournalist);
        box->setObjectName(QLatin1String(row.Control));
        // Journalist boxes have their own hash because they are stored through WriteConfigOption,
        // with possible inversion, and not through CheckChanged.
        m_journalist.insert(QLatin1String(row.Control), box);
        journalist->addWidget(box);
        // Captures the row by value, so the handler has its own copy of the key pointer and the
        // inversion flag.
        connect(box, &QCheckBox::toggled, this, [this, row](bool checked) {
            if (m_loading)
                return;
            // Comparing with Inverted flips the value where needed. Checking "Show Profile
            // &Details" gives true != true, so "0" is stored; checking the restriction box gives
            // true != false, so "1" is stored. FillControls applies the same comparison in
            // reverse.
            WriteConfigOption(Appearance, QLatin1String(row.Key),
                checked != row.Inverted ? QStringLiteral("1") : QStringLiteral("0"));
        });
    }
    auto* cost = new QHBoxLayout;
    auto* costCaption = new QLabel(QStringLiteral("&Preset Cost Code :"), tsJournalist);
    cost->addWidget(costCaption);
    edtCostCode = new QLineEdit(tsJournalist);
    costCaption->setBuddy(edtCostCode);
    edtCostCode->setMaxLength(6);
    edtCostCode->setToolTip(QStringLiteral("Must be 6 digits long, so the user would not need to enter it"));
    // The validator limits typing to digits and also lets the field be emptied, so a preset code
    // can be removed.
    edtCostCode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtCostCode));
    btnCCOK = new QPushButton(QStringLiteral("Save"), tsJournalist);
    btnCCCancel = new QPushButton(QStringLiteral("Reset"), tsJournalist);
    cost->addWidget(edtCostCode);
    cost->addWidget(btnCCOK);
    cost->addWidget(btnCCCancel);
    journalist->addLayout(cost);
    journalist->addStretch();
    Pages->addTab(tsJournalist, QStringLiteral("Journalist Panel"));

    // Audible Alarms.
    tshAudibleAlarms = new QWidget(Pages);
    auto* sounds = new QGridLayout(tshAudibleAlarms);
    const char* const soundLabels[4] = { "Critical:", "Major:", "Minor:", "Cleared:" };
    const char* const loopControls[4] = { "chkLoopCritical", "chkLoopMajor", "chkLoopMinor", "chkLoopCleared" };
    for (int i = 0; i < 4; ++i) {
        sounds->addWidget(new QLabel(QString::fromLatin1(soundLabels[i]), tshAudibleAlarms), i, 0);
        edtSound[i] = new QLineEdit(tshAudibleAlarms);
        sounds->addWidget(edtSound[i], i, 1);
        auto* browse = new QPushButton(QStringLiteral("..."), tshAudibleAlarms);
        sounds->addWidget(browse, i, 2);
        // The loop boxes are ordinary table rows, so CheckChanged stores them and the code here
        // has to handle just the file names.
        chkLoopSound[i] = AddCheck(tshAudibleAlarms, Row(loopControls[i]));
        sounds->addWidget(chkLoopSound[i], i, 3);
        // Runs on each change of the text, so half-typed paths are stored too. Whether the file
        // exists is therefore checked on closing, not here.
        connect(edtSound[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (m_loading)
                return;
            *SoundVariables[i] = text;
            WriteRegistryString(QStringLiteral("AudibleAlarms"), QLatin1String(SoundKeys[i]), text);
        });
        connect(browse, &QPushButton::clicked, this, [this, i] {
            // The first three alarms offer audio filters; the cleared alarm, index 3, passes an
            // empty filter and so lists files of any type.
            const QString filter = i < 3
                ? QStringLiteral("Audio Files (*.mp3 *.wav);;MP3 Files (*.mp3);;Wave Files (*.wav);;All files (*)")
                : QString();
            const QString file = InModalLoop([&] { return QFileDialog::getOpenFileName(this, QString(), edtSound[i]->text(), filter); });
            // An empty result means the picker was cancelled, and the old path stays. Otherwise
            // setText triggers the textChanged handler above, which updates the variable and the
            // registry.
            if (!file.isEmpty())
                edtSound[i]->setText(file);
        });
    }
    sounds->setRowStretch(4, 1);
    Pages->addTab(tshAudibleAlarms, QStringLiteral("Audible Alarms"));

    // ISDN Options.
    tshIsdnOptions = new QWidget(Pages);
    auto* isdn = new QVBoxLayout(tshIsdnOptions);
    isdn->addWidget(new QLabel(QStringLiteral("Cassedo ISDN Options"), tshIsdnOptions));
    isdn->addWidget(
        new QLabel(QStringLiteral("When ISDN protocols cannot be detected, use the following protocols:"), tshIsdnOptions));
    cmbIsdnProtocols = new QComboBox(tshIsdnOptions);
    cmbIsdnProtocols->addItems({ QStringLiteral("USA"), QStringLiteral("European") });
    isdn->addWidget(cmbIsdnProtocols);
    isdn->addStretch();
    Pages->addTab(tshIsdnOptions, QStringLiteral("ISDN Options"));

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    layout->addWidget(btnClose, 0, Qt::AlignRight);

    // FillControls also triggers this signal when it sets the value; the m_loading test keeps that
    // from being stored as an operator's change.
    connect(Log_Update_SpinEdit, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_loading)
            StoreLogUpdateTime(value);
    });
    connect(Display_Kova_As_Racks_CheckBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading && m_units)
            m_units->SetKovaView(checked);
    });
    // Has no m_loading test because FillControls does not touch this box. It also runs when
    // SetDesignMode changes the box, so the branch factory and the main window hear of changes
    // made by code as well as by the operator.
    connect(ckxDesignModeActive, &QCheckBox::toggled, this, [this](bool checked) {
        m_designMode = checked;
        if (m_branches)
            m_branches->SetDesignMode(checked);
        // isHidden tells whether the box itself was hidden, as SetUserType does for
        // non-administrators. isVisible would also be false while the dialog is closed or another
        // page is in front.
        btnDeleteDBConfiguration->setVisible(!ckxDesignModeActive->isHidden() && checked);
        if (OnDesignModeChanged)
            OnDesignModeChanged(checked);
    });
    // The activated signal comes from a choice by the operator and not from setCurrentIndex, so
    // the combo boxes need no m_loading test.
    connect(cmbAutoOrganisePlacement, &QComboBox::activated, this, [](int index) {
        AutoOrganisePlacement = index;
        WriteRegistryInteger(QStringLiteral("GUI"), QStringLiteral("AutoOrganisePlacement"), index);
    });
    connect(cmbIsdnProtocols, &QComboBox::activated, this, [this](int) {
        IsdnProtocols = cmbIsdnProtocols->currentText();
        WriteRegistryString(QStringLiteral("CassedoIsdnOptions"), QStringLiteral("Protocols"), IsdnProtocols);
    });
    connect(btnDeleteDBConfiguration, &QPushButton::clicked, this, [this] {
        if (OnDeleteDBConfiguration)
            OnDeleteDBConfiguration();
    });
    connect(btnCheckVisibility, &QPushButton::clicked, this, &TSettings_Form::btnCheckVisibilityClick);
    connect(btnCircular, &QPushButton::clicked, this, &TSettings_Form::btnCircularClick);
    connect(btnRowCol, &QPushButton::clicked, this, &TSettings_Form::btnRowColClick);
    connect(btnCCOK, &QPushButton::clicked, this, &TSettings_Form::btnCCOKClick);
    connect(btnCCCancel, &QPushButton::clicked, this, &TSettings_Form::btnCCCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TSettings_Form::btnCloseClick);

    // Hides the journalist tab, which must already have been added for indexOf to find it. With
    // false this does not fill the controls, so the fill below is the first one.
    SetJournalistPageAllowed(false);
    // Must come after all the boxes exist. No unit factory has been set at this point, so the rack
    // view box starts clear until a later fill with a factory.
    FillControls();
}

// Makes one table-driven box and registers it under its control name, which FillControls and
// CheckBox use to find it. The handler captures the row by reference, so pass a row of the static
// table and never a temporary.
QCheckBox* TSettings_Form::AddCheck(QWidget* parent, const TSettingsCheckRow& row)
{
    auto* box = new QCheckBox(QString::fromLatin1(row.Caption), parent);
    box->setObjectName(QLatin1String(row.Control));
    m_checks.insert(QLatin1String(row.Control), box);
    connect(box, &QCheckBox::toggled, this, [this, &row](bool checked) { CheckChanged(row, checked); });
    return box;
}

// Stores a changed box in the registry first, then in its program-wide variable if it has one, so
// code that reads the variable sees the new value without a restart.
void TSettings_Form::CheckChanged(const TSettingsCheckRow& row, bool value)
{
    if (m_loading)
        return;
    WriteRegistryBool(QLatin1String(row.Section), QLatin1String(row.Key), value);
    if (row.Variable)
        *row.Variable = value;
    // This row has no variable; the live units are told directly instead. Without a unit factory
    // the registry value is still written.
    if (qstrcmp(row.Control, "AutoClearAlarms_CheckBox") == 0 && m_units)
        m_units->SetAutoClearAlarms(value);
}

// Sets the running value and the stored one together. The spin box handler and the range
// correction in FillControls both use it.
void TSettings_Form::StoreLogUpdateTime(int seconds)
{
    LogUpdateTime = seconds;
    WriteRegistryInteger(QStringLiteral("GUI"), QStringLiteral("Log Update Time"), seconds);
}

// Reloads the controls from the current values and can be called repeatedly. The design mode box
// is left alone, as its state comes from SetDesignMode or the operator.
void TSettings_Form::FillControls()
{
    // Setting a control emits the same signals as an operator's edit; until this flag is cleared
    // the storing handlers return at once.
    m_loading = true;
    for (const TSettingsCheckRow& row : SettingsCheckRows) {
        const bool value = row.Variable ? *row.Variable
                                        : ReadRegistryBool(QLatin1String(row.Section), QLatin1String(row.Key), row.Default);
        m_checks.value(QLatin1String(row.Control))->setChecked(value);
    }
    // setValue clamps silently: with the range 10 to 9999, a LogUpdateTime of 5 shows as 10. The
    // handler is muted here, so the difference has to be stored explicitly just below.
    Log_Update_SpinEdit->setValue(LogUpdateTime);
    // A stored period outside the spin edit's range is stored as the
    // spin edit shows it.
    if (Log_Update_SpinEdit->value() != LogUpdateTime)
        StoreLogUpdateTime(Log_Update_SpinEdit->value());
    Display_Kova_As_Racks_CheckBox->setChecked(m_units && m_units->KovaView());
    // A stored placement other than 1 shows as "Row x Col", so an unexpected number still selects
    // a valid entry.
    cmbAutoOrganisePlacement->setCurrentIndex(AutoOrganisePlacement == 1 ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        edtSound[i]->setText(*SoundVariables[i]);
    // An unknown protocol name gives index -1, which leaves the combo box without a selection; the
    // stored name is not changed.
    cmbIsdnProtocols->setCurrentIndex(cmbIsdnProtocols->findText(IsdnProtocols));
    // The journalist keys are read just when the page is allowed, which is why
    // SetJournalistPageAllowed(true) fills the controls again.
    if (m_journalistAllowed) {
        for (const TJournalistRow& row : JournalistRows) {
            const QString stored = ReadConfigOption(Appearance, QLatin1String(row.Key)).trimmed();
            // Anything but "1" after trimming counts as not set: a normal box is then clear and an
            // inverted one checked.
            m_journalist.value(QLatin1String(row.Control))->setChecked((stored == QLatin1String("1")) != row.Inverted);
        }
        // Reset doubles as the loader of the cost code, so both show the stored code by the same
        // rules.
        btnCCCancelClick();
    }
    m_loading = false;
}

// Showing the tab takes both this permission and an administrator level. SetUserType tests the
// same pair, so the two methods may be called in either order.
void TSettings_Form::SetJournalistPageAllowed(bool allowed)
{
    m_journalistAllowed = allowed;
    Pages->setTabVisible(Pages->indexOf(tsJournalist), allowed && (m_level == utAdmin || m_level == utInstallationAdmin));
    if (allowed)
        FillControls();
}

// setChecked emits toggled just when the state changes, and the handler then informs the branch
// factory and the main window. Setting the mode it already has informs nobody, but the button's
// visibility is still brought up to date.
void TSettings_Form::SetDesignMode(bool value)
{
    m_designMode = value;
    ckxDesignModeActive->setChecked(value);
    btnDeleteDBConfiguration->setVisible(!ckxDesignModeActive->isHidden() && value);
}

// Sorts the levels into three groups: the two administrator levels see everything permitted,
// utNormal loses the design mode, auto update and journalist parts, and any other level counts as
// read-only.
void TSettings_Form::SetUserType(TUser_Type level)
{
    m_level = level;
    const bool admin = level == utAdmin || level == utInstallationAdmin;
    const bool readOnly = !admin && level != utNormal;
    ckxDesignModeActive->setVisible(admin);
    // Tests admin directly, then the check state, so an administrator who signs in while design
    // mode is on gets the button back.
    btnDeleteDBConfiguration->setVisible(admin && ckxDesignModeActive->isChecked());
    pnlAutoUpdate->setVisible(admin);
    Pages->setTabVisible(Pages->indexOf(tsJournalist), admin && m_journalistAllowed);
    for (QWidget* page : { tshE1T1Options, tshAudibleAlarms, tshIsdnOptions })
        Pages->setTabVisible(Pages->indexOf(page), !readOnly);
    // For a read-only user the Kova group itself stays, reduced to its alarm clearing box.
    for (QWidget* group : { static_cast<QWidget*>(pnlDisplayOptions), pnlKovaOptionsNormal,
             static_cast<QWidget*>(pnlNetworkOptions) })
        group->setVisible(!readOnly);
}

void TSettings_Form::ViewChanged()
{
    if (m_onViewChanged)
        m_onViewChanged(this);
}

// Counts first and changes nothing unless the operator agrees. The main window's callback is told
// of a view change just after the objects were asked to move.
void TSettings_Form::btnCheckVisibilityClick()
{
    if (!m_view.CountObjectsOffScreen)
        return;
    const int count = m_view.CountObjectsOffScreen();
    if (count <= 0) {
        Box(QMessageBox::Information, QStringLiteral("All objects are visible"), QMessageBox::Ok);
        return;
    }
    const QString text = QString::number(count)
        + (count == 1 ? QStringLiteral(" object is off the screen") : QStringLiteral(" objects are off the screen"))
        + QStringLiteral(". Do you want to bring all the objects into view?");
    if (Box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (m_view.MoveObjectsIntoView)
        m_view.MoveObjectsIntoView();
    ViewChanged();
}

void TSettings_Form::btnCircularClick()
{
    if (!m_view.ArrangeCircular)
        return;
    m_view.ArrangeCircular();
    ViewChanged();
}

void TSettings_Form::btnRowColClick()
{
    if (!m_view.ArrangeRowsColumns)
        return;
    m_view.ArrangeRowsColumns();
    ViewChanged();
}

// The cost code is the one journalist value written by a button rather than on each edit, so
// typing without Save leaves the stored code as it was.
void TSettings_Form::btnCCOKClick()
{
    WriteConfigOption(Appearance, QStringLiteral("JournalistPresetCostCode"), edtCostCode->text());
}

void TSettings_Form::btnCCCancelClick()
{
    const QString stored = ReadConfigOption(Appearance, QStringLiteral("JournalistPresetCostCode"));
    // A missing key comes back as a marker text that IsNotFound recognises; it must become an
    // empty field, not appear as a code.
    edtCostCode->setText(IsNotFound(stored) ? QString() : stored.trimmed());
}

// Asks about each named sound file that does not exist. The first answer other than Yes stops the
// loop and keeps the dialog open; an empty name means no sound was chosen and needs no question.
bool TSettings_Form::SoundFilesConfirmed()
{
    for (int i = 0; i < 4; ++i) {
        const QString name = edtSound[i]->text();
        if (name.isEmpty() || QFileInfo::exists(name))
            continue;
        const QString text = QStringLiteral("Sound file for ") + QLatin1String(SoundNames[i])
            + QStringLiteral(" audible alarm does not exist. No alarm will sound. Are you sure you want to continue?");
        if (Box(QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    return true;
}

void TSettings_Form::btnCloseClick()
{
    // Calls the base accept and not this class's reject, which would ask the sound file questions
    // a second time.
    if (SoundFilesConfirmed())
        TOperator_Dialog::accept();
}

// Escape and the window's close button reach QDialog::reject, so overriding it puts them through
// the same check as Close. The settings are already stored by then, so rejecting does not restore
// old values.
void TSettings_Form::reject()
{
    if (SoundFilesConfirmed())
        TOperator_Dialog::reject();
}
