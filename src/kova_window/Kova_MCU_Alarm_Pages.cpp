/*
 * Lets an operator edit the alarm settings of a Kova unit through two pages and a relay assignment
 * dialog. On both pages, Fill copies a TKova_MCU_Configuration into the widgets, and widget
 * handlers write single changes back through Edit. The alarm page shows one of two relay views: a
 * plain one with an alarm combo per relay, or a card-specific one that edits the relay picked in a
 * combo, with changes going through StoreRelay. The dialog works on a local copy of that relay's
 * ten entries, which the page stores after an accepted run. The diagnostics page shares the relay
 * toggle bits with the alarm page and disables its relay groups while bit 7 is set.
 */
#include "kova_window/Kova_MCU_Alarm_Pages.h"
#include "ui/widgets/Modal_Loop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using KovaMCUPageText::Latin1;

namespace {

// Each list row carries its alarm code under this role, so a selection maps back to codes without
// parsing the displayed text.
constexpr int CodeRole = Qt::UserRole;

// Clearing the list also drops its selection, so after each refresh the user starts with nothing
// selected.
void FillList(QListWidget* list, const QList<TKova_Relay_Alarm>& alarms)
{
    list->clear();
    for (const TKova_Relay_Alarm& alarm : alarms) {
        auto* item = new QListWidgetItem(Latin1(alarm.Text), list);
        item->setData(CodeRole, int(alarm.Code));
    }
}

} // namespace

// ---- Relay assignment dialog ---------------------------------------------------------------

TAlarm_Relay_Assignment_Form::TAlarm_Relay_Assignment_Form(QWidget* owner, std::array<uint16_t, 10>& entries,
    int relay, TKova& unit)
    : QDialog(owner), m_entries(entries), m_lists(unit, entries)
{
    setObjectName(QStringLiteral("Alarm_Relay_Assignment_Form"));
    setWindowTitle(QStringLiteral("Relay Alarm Assignment"));
    // Ask is a replaceable hook. This default shows a message box titled like the dialog; the
    // alarm page overwrites it with its own Ask before running the form.
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, windowTitle(), text, buttons);
    };
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Relay Alarm Assignment"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Relay:"), group), 0, 0);
    lblRelay = new QLabel(QStringLiteral("Relay %1").arg(relay), group);
    lblRelay->setObjectName(QStringLiteral("lblRelay"));
    grid->addWidget(lblRelay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Available Alarms"), group), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Assigned Alarms"), group), 1, 2);
    auto list = [group](const char* name) {
        auto* l = new QListWidget(group);
        l->setObjectName(QString::fromLatin1(name));
        // Extended selection lets several alarms move in one click; SelectedCodes gathers all the
        // selected rows.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return l;
    };
    lbAvailableAlarms = list("lbAvailableAlarms");
    lbAssignedAlarms = list("lbAssignedAlarms");
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnAssign = button("btnAssign", ">>");
    btnUnassign = button("btnUnassign", "<<");
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnAssign);
    middle->addWidget(btnUnassign);
    middle->addStretch();
    grid->addWidget(lbAvailableAlarms, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(lbAssignedAlarms, 2, 2);
    top->addWidget(group);
    auto* row = new QHBoxLayout;
    btnOK = button("btnOK", "OK");
    btnOK->setDefault(true);
    btnCancel = button("btnCancel", "Cancel");
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    top->addLayout(row);

    connect(btnAssign, &QPushButton::clicked, this, &TAlarm_Relay_Assignment_Form::btnAssignClick);
    connect(btnUnassign, &QPushButton::clicked, this, &TAlarm_Relay_Assignment_Form::btnUnassignClick);
    // The double-click slots take no item argument. They act on the list's whole selection, just
    // as the buttons do.
    connect(lbAvailableAlarms, &QListWidget::itemDoubleClicked, this, &TAlarm_Relay_Assignment_Form::btnAssignClick);
    connect(lbAssignedAlarms, &QListWidget::itemDoubleClicked, this, &TAlarm_Relay_Assignment_Form::btnUnassignClick);
    connect(btnOK, &QPushButton::clicked, this, &TAlarm_Relay_Assignment_Form::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The lists are filled last because ShowLists needs both list widgets to exist.
    ShowLists();
}

// Both lists are rebuilt from m_lists, which holds the state of the edit. The widgets are a view
// of it, so call this after every change to m_lists.
void TAlarm_Relay_Assignment_Form::ShowLists()
{
    FillList(lbAvailableAlarms, m_lists.Available());
    FillList(lbAssignedAlarms, m_lists.Assigned());
}

// Returns an empty list when nothing is selected. The codes were stored as int by FillList and are
// narrowed back to 16 bits here.
QList<uint16_t> TAlarm_Relay_Assignment_Form::SelectedCodes(QListWidget* list)
{
    QList<uint16_t> codes;
    for (const QListWidgetItem* item : list->selectedItems())
        codes.append(uint16_t(item->data(CodeRole).toInt()));
    return codes;
}

void TAlarm_Relay_Assignment_Form::btnAssignClick()
{
    const QList<uint16_t> codes = SelectedCodes(lbAvailableAlarms);
    if (codes.isEmpty())
        return;
    // Assign can refuse the request and give its reason in error. The text is then shown and the
    // lists are left as displayed, with the user's selection intact for another try.
    QByteArray error;
    if (!m_lists.Assign(codes, error)) {
        Ask(QMessageBox::Critical, Latin1(error), QMessageBox::Ok);
        return;
    }
    ShowLists();
}

void TAlarm_Relay_Assignment_Form::btnUnassignClick()
{
    m_lists.Unassign(SelectedCodes(lbAssignedAlarms));
    ShowLists();
}

// This is where the edited assignment reaches m_entries. Cancel is wired straight to reject, so it
// skips this copy and the edit is dropped. The copy must come before accept, since the caller
// reads the entries once the modal run ends.
void TAlarm_Relay_Assignment_Form::btnOKClick()
{
    m_entries = m_lists.Entries();
    accept();
}

// ---- HW Alarm page -------------------------------------------------------------------------------

TKovaMCUAlarmPage::TKovaMCUAlarmPage(TKova* unit) : TKovaMCUPage(unit, "TabSheet3")
{
    // The modal run sits behind a replaceable function returning true for an accepted dialog.
    // btnEditRelayAlarmAssignmentClick relies on that result alone to decide whether to store the
    // entries.
    RunAssignment = [](TAlarm_Relay_Assignment_Form& form) { return ExecModal(form) == QDialog::Accepted; };
    auto* top = new QGridLayout(this);

    QGroupBox* locking = Group(nullptr, "Hardware Alarm Locking");
    auto* lockLayout = new QVBoxLayout(locking);
    MCU_Auto_Clear_HW_Alarm_CheckBox
        = Check(locking, "MCU_Auto_Clear_HW_Alarm_CheckBox", "&Automatically clear HW alarms (ACO)");
    BitBtn1 = Make<QPushButton>(locking, "BitBtn1");
    BitBtn1->setText(QStringLiteral("Clear Alarms"));
    lockLayout->addWidget(MCU_Auto_Clear_HW_Alarm_CheckBox);
    lockLayout->addWidget(BitBtn1, 0, Qt::AlignLeft);
    top->addWidget(locking, 0, 0);

    gbxCardSpecificAlarms = Group("gbxCardSpecificAlarms", "Card Specific Alarms");
    ckxCardSpecificAlarms = Check(gbxCardSpecificAlarms, "ckxCardSpecificAlarms", "Enable Card Specific Alarms");
    (new QVBoxLayout(gbxCardSpecificAlarms))->addWidget(ckxCardSpecificAlarms);
    top->addWidget(gbxCardSpecificAlarms, 1, 0);

    gbxFanAlarms = Group("gbxFanAlarms", "Fan Alarm Configuration");
    auto* fans = new QVBoxLayout(gbxFanAlarms);
    static const char* const fanNames[5] = { "Fan_Alarm_Enable_1_CheckBox", "Fan_Alarm_Enable_2_CheckBox",
        "Fan_Alarm_Enable_3_CheckBox", "Fan_Alarm_Enable_4_CheckBox", "Fan_Invert_Fan_Trigger_CheckBox" };
    static const char* const fanCaptions[5]
        = { "Fan Alarm Enable 1", "Fan Alarm Enable 2", "Fan Alarm Enable 3", "Fan Alarm Enable 4", "Invert fan trigger" };
    // The index in the name tables is also the bit number in FanAlarmEnables: bits 0 to 3 are the
    // four fan enables and bit 4 inverts the trigger. Reordering the tables would change which bit
    // a box writes.
    for (int bit = 0; bit < 5; ++bit) {
        QCheckBox* box = Check(gbxFanAlarms, fanNames[bit], fanCaptions[bit]);
        FanBoxes[size_t(bit)] = box;
        fans->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            Edit([bit, on](TKova_MCU_Configuration& r) {
                // Changes one bit and keeps the others. With enables at 0x05, ticking box 2 (bit
                // 1) gives 0x07; clearing box 3 (bit 2) from there gives 0x03. The cast is needed
                // because the bit operations yield an int.
                r.FanAlarmEnables = uint8_t(on ? r.FanAlarmEnables | (1 << bit) : r.FanAlarmEnables & ~(1 << bit));
            });
            if (m_unit)
                ApplyAutoClearAlarms(*m_unit);
        });
    }
    // The fan group starts hidden, but its boxes must still be created, because Fill sets all five
    // through FanBoxes.
    gbxFanAlarms->hide();
    top->addWidget(gbxFanAlarms, 2, 0);

    gbAlarmConfiguration = Group("gbAlarmConfiguration", "Alarm Configuration");
    auto* relays = new QGridLayout(gbAlarmConfiguration);
    const QList<QByteArray> texts = RelayAlarmListTexts();
    for (int r = 1; r <= RelayCount; ++r) {
        QComboBox* combo = Make<QComboBox>(gbAlarmConfiguration,
            QByteArray("Alarm_" + QByteArray::number(r) + "_ComboBox").constData());
        for (const QByteArray& t : texts)
            combo->addItem(Latin1(t));
        // Sorting by text means an item's position says nothing about its alarm code. Fill and
        // AlarmComboBoxChange therefore go through the item text, not the index.
        combo->model()->sort(0);
        // A combo selects an item by itself when it is first populated; -1 leaves it blank until
        // Fill supplies the relay's alarm.
        combo->setCurrentIndex(-1);
        Alarm_ComboBox[size_t(r - 1)] = combo;
        relays->addWidget(Label(gbAlarmConfiguration, QByteArray("Relay " + QByteArray::number(r) + " : ").constData()),
            r - 1, 0);
        relays->addWidget(combo, r - 1, 1);
        // The activated signal is sent for a user's choice, not for setCurrentIndex, so filling
        // the combo does not write back to the record.
        connect(combo, &QComboBox::activated, this, [this, r](int item) { AlarmComboBoxChange(r, item); });
    }
    // Both relay groups occupy the same grid cells, so just one may be visible at a time;
    // ShowCardSpecificGroup keeps that rule.
    top->addWidget(gbAlarmConfiguration, 0, 1, 3, 1);

    gbCardSpecificAlarmConfiguration = Group("gbCardSpecificAlarmConfiguration", "Alarm Configuration");
    auto* card = new QGridLayout(gbCardSpecificAlarmConfiguration);
    QWidget* g = gbCardSpecificAlarmConfiguration;
    cmbAlarmRelay = Make<QComboBox>(g, "cmbAlarmRelay");
    for (int r = 1; r <= RelayCount; ++r)
        cmbAlarmRelay->addItem(QStringLiteral("Relay %1").arg(r));
    lbConfiguredAlarms = Make<QListWidget>(g, "lbConfiguredAlarms");
    btnEditRelayAlarmAssignment = Make<QPushButton>(g, "btnEditRelayAlarmAssignment");
    btnEditRelayAlarmAssignment->setText(QStringLiteral("Configure..."));
    ckxInvertRelay = Check(g, "ckxInvertRelay", "Invert Relay");
    lblMCUAlarmPreset = Label(g, "Preset:", "lblMCUAlarmPreset");
    cbxMCUAlarmPreset = Make<QComboBox>(g, "cbxMCUAlarmPreset");
    // "Disabled" must stay at index 0, so that a combo index equals the preset number: item 7 is
    // preset 7, and 0 means no preset.
    cbxMCUAlarmPreset->addItem(QStringLiteral("Disabled"));
    for (int n = 1; n <= 30; ++n)
        cbxMCUAlarmPreset->addItem(QStringLiteral("Preset %1").arg(n));
    ckxMCUAlarmPresetRevert = Check(g, "ckxMCUAlarmPresetRevert", "Revert Settings when Alarms Clear");
    chkEnableMCUAlarmPresetTimeout = Check(g, "chkEnableMCUAlarmPresetTimeout", "Enable Preset Fail-Time");
    lblMCUAlarmPresetFailTime = Label(g, "Preset Faill-Time (s)", "lblMCUAlarmPresetFailTime");
    // The limits of 0 and 255 match the uint8_t casts in the valueChanged handlers, so no entered
    // value is cut off. The revert timeout below uses the same range.
    sedMCUAlarmPresetActivationTimeout = Spin(g, "sedMCUAlarmPresetActivationTimeout", 0, 255);
    chkEnableMCUAlarmPresetRevertTime = Check(g, "chkEnableMCUAlarmPresetRevertTime", "Enable Revert Timeout");
    lblMCUAlarmPresetRevertTime = Label(g, "Preset Revert Timeout (s)", "lblMCUAlarmPresetRevertTime");
    sedMCUAlarmPresetRevertTimeout = Spin(g, "sedMCUAlarmPresetRevertTimeout", 0, 255);
    card->addWidget(Label(g, "Relay:"), 0, 0);
    card->addWidget(cmbAlarmRelay, 0, 1);
    card->addWidget(ckxInvertRelay, 0, 2);
    card->addWidget(Label(g, "Configured Alarms:"), 1, 0);
    card->addWidget(lbConfiguredAlarms, 2, 0, 5, 2);
    card->addWidget(btnEditRelayAlarmAssignment, 7, 0);
    card->addWidget(lblMCUAlarmPreset, 1, 2);
    card->addWidget(cbxMCUAlarmPreset, 1, 3);
    card->addWidget(ckxMCUAlarmPresetRevert, 2, 2, 1, 2);
    card->addWidget(chkEnableMCUAlarmPresetTimeout, 3, 2, 1, 2);
    card->addWidget(lblMCUAlarmPresetFailTime, 4, 2);
    card->addWidget(sedMCUAlarmPresetActivationTimeout, 4, 3);
    card->addWidget(chkEnableMCUAlarmPresetRevertTime, 5, 2, 1, 2);
    card->addWidget(lblMCUAlarmPresetRevertTime, 6, 2);
    card->addWidget(sedMCUAlarmPresetRevertTimeout, 6, 3);
    gbCardSpecificAlarmConfiguration->hide();
    top->addWidget(gbCardSpecificAlarmConfiguration, 0, 1, 3, 1);
    top->setColumnStretch(1, 1);

    connect(MCU_Auto_Clear_HW_Alarm_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        Edit([on](TKova_MCU_Configuration& r) { r.HardwareAlarmsAutoClear = on; });
        if (m_unit)
            ApplyAutoClearAlarms(*m_unit);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TKovaMCUAlarmPage::BitBtn1Click);
    connect(ckxCardSpecificAlarms, &QCheckBox::toggled, this, &TKovaMCUAlarmPage::ckxCardSpecificAlarmsClick);
    connect(cmbAlarmRelay, &QComboBox::activated, this, &TKovaMCUAlarmPage::cmbAlarmRelayChange);
    connect(btnEditRelayAlarmAssignment, &QPushButton::clicked, this,
        &TKovaMCUAlarmPage::btnEditRelayAlarmAssignmentClick);
    connect(cbxMCUAlarmPreset, &QComboBox::activated, this, &TKovaMCUAlarmPage::cbxMCUAlarmPresetChange);
    // This handler needs no check of m_showingRelay because StoreRelay makes that check itself.
    connect(ckxInvertRelay, &QCheckBox::toggled, this,
        [this](bool on) { StoreRelay([on](TKova_Relay_Settings& s) { s.Invert = on; }); });
    // While ShowRelaySettings is setting the widgets, the rules must not run on a half-updated mix
    // of two relays. It applies them itself once every value is in place. The two time-enable
    // handlers below follow the same pattern.
    connect(ckxMCUAlarmPresetRevert, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showingRelay)
            return;
        ApplyPresetRules();
        StoreRelay([on](TKova_Relay_Settings& s) { s.Revert = on; });
    });
    connect(chkEnableMCUAlarmPresetTimeout, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showingRelay)
            return;
        ApplyPresetRules();
        StoreRelay([on](TKova_Relay_Settings& s) { s.FailTimeOn = on; });
    });
    connect(chkEnableMCUAlarmPresetRevertTime, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showingRelay)
            return;
        ApplyPresetRules();
        StoreRelay([on](TKova_Relay_Settings& s) { s.RevertTimeOn = on; });
    });
    connect(sedMCUAlarmPresetActivationTimeout, &QSpinBox::valueChanged, this,
        [this](int v) { StoreRelay([v](TKova_Relay_Settings& s) { s.FailTime = uint8_t(v); }); });
    connect(sedMCUAlarmPresetRevertTimeout, &QSpinBox::valueChanged, this,
        [this](int v) { StoreRelay([v](TKova_Relay_Settings& s) { s.RevertTimeout = uint8_t(v); }); });
}

// Returns a relay number starting at 1, so callers subtract 1 to index the record's arrays. With
// nothing selected, index -1 is raised to 0 and relay 1 is returned; index 3 gives relay 4.
int TKovaMCUAlarmPage::SelectedRelay() const
{
    return std::max(0, cmbAlarmRelay->currentIndex()) + 1;
}

void TKovaMCUAlarmPage::Fill(const TKova_MCU_Configuration& rec)
{
    MCU_Auto_Clear_HW_Alarm_CheckBox->setChecked(rec.HardwareAlarmsAutoClear);
    for (int r = 1; r <= RelayCount; ++r) {
        QComboBox* combo = Alarm_ComboBox[size_t(r - 1)];
        // The match is exact and case-sensitive, so one alarm text contained in another cannot be
        // picked by mistake. If no item matches, findText returns -1 and the combo goes blank.
        combo->setCurrentIndex(combo->findText(Latin1(RelayAlarmText(rec.RelayAlarms[size_t(r - 1)])),
            Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    for (int bit = 0; bit < 5; ++bit)
        FanBoxes[size_t(bit)]->setChecked(rec.FanAlarmEnables & (1 << bit));
    ckxCardSpecificAlarms->setChecked(rec.CardSpecificAlarms);
    // Called directly because setChecked emits toggled only when the state changes; a record with
    // the same setting as before would otherwise leave the visibility and the preset controls
    // stale.
    ShowCardSpecificGroup(rec.CardSpecificAlarms);
    // Must be set before ShowRelaySettings, which passes m_diagnosticsOn on to EnableAlarmGroups.
    // Bit 7 is the one the diagnostics page writes from its enable box.
    m_diagnosticsOn = rec.RelayToggleBits & 0x80;
    ShowRelaySettings();
    KeepReadOnly();
}

// Swaps the two relay groups. The preset controls need more than the group being on: they appear
// only when a unit is present and reports the feature, and ShowRelaySettings fills them under the
// same feature test.
void TKovaMCUAlarmPage::ShowCardSpecificGroup(bool on)
{
    gbCardSpecificAlarmConfiguration->setVisible(on);
    gbAlarmConfiguration->setVisible(!on);
    const bool presets = on && m_unit && m_unit->HasFeature(9, 85);
    for (QWidget* w : std::initializer_list<QWidget*> { lblMCUAlarmPreset, cbxMCUAlarmPreset, ckxMCUAlarmPresetRevert,
             chkEnableMCUAlarmPresetTimeout, chkEnableMCUAlarmPresetRevertTime, sedMCUAlarmPresetActivationTimeout,
             sedMCUAlarmPresetRevertTimeout, lblMCUAlarmPresetFailTime, lblMCUAlarmPresetRevertTime })
        w->setVisible(presets);
}

// Called by the diagnostics page when its enable box toggles, and by ShowRelaySettings. The state
// is remembered so that choosing another relay applies it again. KeepReadOnly runs after the
// enable calls so that they cannot override what it sets.
void TKovaMCUAlarmPage::EnableAlarmGroups(bool diagnosticsOn)
{
    m_diagnosticsOn = diagnosticsOn;
    gbAlarmConfiguration->setEnabled(!diagnosticsOn);
    gbCardSpecificAlarmConfiguration->setEnabled(!diagnosticsOn);
    KeepReadOnly();
}

// Loads the widgets from the page's current record, for the relay chosen in cmbAlarmRelay. Without
// a record it returns before touching a widget or the m_showingRelay flag.
void TKovaMCUAlarmPage::ShowRelaySettings()
{
    TKova_MCU_Configuration rec;
    if (!Record(rec))
        return;
    const int relay = SelectedRelay();
    const TKova_Relay_Settings s = RelaySettings(rec, relay);
    // Setting check boxes and spin boxes from code emits the same signals as a user's edit. The
    // flag makes the handlers ignore them; without it, merely viewing another relay would go
    // through Edit as a change. Any new return added below must clear it first.
    m_showingRelay = true;
    ckxInvertRelay->setChecked(s.Invert);
    lbConfiguredAlarms->clear();
    // An entry whose low byte is zero is an empty slot and is skipped: 0x0300 is left out, while
    // 0x0305 is listed.
    for (uint16_t entry : rec.ValueGroups[size_t(relay - 1)])
        if (entry & 0xFF)
            lbConfiguredAlarms->addItem(Latin1(CardAlarmText(*m_unit, entry)));
    EnableAlarmGroups(m_diagnosticsOn);
    if (m_unit->HasFeature(9, 85)) {
        // Names are read again on each call and unnamed presets fall back to their number. The
        // loop starts at 1 to leave the "Disabled" item alone.
        for (int n = 1; n <= 30; ++n) {
            const QByteArray name = m_unit->GetPresetName(n);
            cbxMCUAlarmPreset->setItemText(n, name.isEmpty() ? QStringLiteral("Preset %1").arg(n) : Latin1(name));
        }
        // A stored preset above 30 has no item, so the combo is left blank. ApplyPresetRules
        // treats that -1 like "Disabled".
        cbxMCUAlarmPreset->setCurrentIndex(s.Preset <= 30 ? s.Preset : -1);
        ckxMCUAlarmPresetRevert->setChecked(s.Revert);
        chkEnableMCUAlarmPresetTimeout->setChecked(s.FailTimeOn);
        chkEnableMCUAlarmPresetRevertTime->setChecked(s.RevertTimeOn);
        sedMCUAlarmPresetActivationTimeout->setValue(s.FailTime);
        sedMCUAlarmPresetRevertTimeout->setValue(s.RevertTimeout);
        // Needed here because the check box handlers returned early while m_showingRelay was set.
        ApplyPresetRules();
    }
    m_showingRelay = false;
    KeepReadOnly();
}

// Enables controls in dependency order: preset, then the check boxes, then the spin boxes and
// their labels. The order matters because later lines read back isEnabled. For example, with
// preset 3 and fail-time ticked the fail-time spin box is enabled; switching to "Disabled" turns
// off both the check box and the spin box.
void TKovaMCUAlarmPage::ApplyPresetRules()
{
    const bool preset = cbxMCUAlarmPreset->currentIndex() > 0;
    chkEnableMCUAlarmPresetTimeout->setEnabled(preset);
    ckxMCUAlarmPresetRevert->setEnabled(preset);
    chkEnableMCUAlarmPresetRevertTime->setEnabled(ckxMCUAlarmPresetRevert->isChecked());
    // A disabled check box keeps its tick, so isChecked alone would leave the spin box open with
    // no preset chosen.
    const bool failTime = chkEnableMCUAlarmPresetTimeout->isChecked() && chkEnableMCUAlarmPresetTimeout->isEnabled();
    sedMCUAlarmPresetActivationTimeout->setEnabled(failTime);
    lblMCUAlarmPresetFailTime->setEnabled(failTime);
    const bool revertTime
        = chkEnableMCUAlarmPresetRevertTime->isChecked() && chkEnableMCUAlarmPresetRevertTime->isEnabled();
    sedMCUAlarmPresetRevertTimeout->setEnabled(revertTime);
    lblMCUAlarmPresetRevertTime->setEnabled(revertTime);
    KeepReadOnly();
}

// Changes one setting of the selected relay by a read, change and write of its whole
// TKova_Relay_Settings inside a single Edit. The other settings come from the record rather than
// the widgets, so the callback needs to touch just its own field.
void TKovaMCUAlarmPage::StoreRelay(const std::function<void(TKova_Relay_Settings&)>& change)
{
    if (m_showingRelay)
        return;
    const int relay = SelectedRelay();
    Edit([&](TKova_MCU_Configuration& r) {
        TKova_Relay_Settings s = RelaySettings(r, relay);
        change(s);
        SetRelaySettings(r, relay, s);
    });
}

void TKovaMCUAlarmPage::AlarmComboBoxChange(int relay, int item)
{
    uint8_t code = 0;
    // The text is converted back to a code because the sorted index is no guide. If the text is
    // not recognised, the record stays as it was.
    if (!RelayAlarmCode(Alarm_ComboBox[size_t(relay - 1)]->itemText(item).toLatin1(), code))
        return;
    Edit([relay, code](TKova_MCU_Configuration& r) { r.RelayAlarms[size_t(relay - 1)] = code; });
}

void TKovaMCUAlarmPage::ckxCardSpecificAlarmsClick()
{
    const bool on = ckxCardSpecificAlarms->isChecked();
    Edit([on](TKova_MCU_Configuration& r) { r.CardSpecificAlarms = on; });
    ShowCardSpecificGroup(on);
}

void TKovaMCUAlarmPage::cmbAlarmRelayChange()
{
    ShowRelaySettings();
}

void TKovaMCUAlarmPage::cbxMCUAlarmPresetChange()
{
    ApplyPresetRules();
    // A blank combo has index -1, which would become 255 in the uint8_t cast; raising it to 0
    // stores "no preset" instead. Index 5 is stored as 5.
    const int preset = std::max(0, cbxMCUAlarmPreset->currentIndex());
    StoreRelay([preset](TKova_Relay_Settings& s) { s.Preset = uint8_t(preset); });
}

void TKovaMCUAlarmPage::btnEditRelayAlarmAssignmentClick()
{
    TKova_MCU_Configuration rec;
    if (!m_unit || !Record(rec))
        return;
    const int relay = SelectedRelay();
    // A local copy, so cancelling the dialog leaves the record untouched.
    std::array<uint16_t, 10> entries = rec.ValueGroups[size_t(relay - 1)];
    TAlarm_Relay_Assignment_Form form(this, entries, relay, *m_unit);
    form.Ask = Ask;
    // m_unit is tested again because events are processed while the modal dialog is open, and the
    // unit may have gone by then.
    if (!RunAssignment(form) || !m_unit)
        return;
    Edit([relay, &entries](TKova_MCU_Configuration& r) { r.ValueGroups[size_t(relay - 1)] = entries; });
    // Refreshes the list of configured alarms, which still shows the entries from before the edit.
    ShowRelaySettings();
}

void TKovaMCUAlarmPage::BitBtn1Click()
{
    // The confirmation appears only when SendClearAlarms returns true. The null test comes first
    // so that m_unit is not dereferenced without a unit.
    if (m_unit && SendClearAlarms(*m_unit))
        Tell(QMessageBox::Information, QString::fromLatin1(ClearAlarmsSentText));
}

// ---- Diagnostics page ----------------------------------------------------------------------------

TKovaMCUDiagnosticsPage::TKovaMCUDiagnosticsPage(TKova* unit, TKovaMCUAlarmPage* alarms)
    : TKovaMCUPage(unit, "tbMCUDiagnostics"), m_alarms(alarms)
{
    auto* column = new QVBoxLayout(this);
    // Captions count from 1 and bits from 0: the box "Toggle Alarm Bit 3" is bit 2, mask 0x04.
    for (int bit = 0; bit < 7; ++bit) {
        const QByteArray n = QByteArray::number(bit + 1);
        QCheckBox* box = Check(this, QByteArray("Toggle_Alarm_Bit_" + n + "_CheckBox").constData(),
            QByteArray("Toggle Alarm Bit " + n).constData());
        Toggle_Alarm_Bit_CheckBox[size_t(bit)] = box;
        column->addWidget(box);
    }
    Fan_Diagnostic_Enable_CheckBox = Check(this, "Fan_Diagnostic_Enable_CheckBox", "Enable Alarm Bit Diagnostics");
    column->addWidget(Fan_Diagnostic_Enable_CheckBox);
    column->addStretch();
    // One loop wires all eight bits of RelayToggleBits: 0 to 6 are the toggle boxes and 7 is the
    // enable box. With bit 3's box and the enable box ticked, the value is 0x84.
    for (int bit = 0; bit < 8; ++bit) {
        QCheckBox* box = bit < 7 ? Toggle_Alarm_Bit_CheckBox[size_t(bit)] : Fan_Diagnostic_Enable_CheckBox;
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            Edit([bit, on](TKova_MCU_Configuration& r) {
                r.RelayToggleBits = uint8_t(on ? r.RelayToggleBits | (1 << bit) : r.RelayToggleBits & ~(1 << bit));
            });
            // Only the enable bit affects the alarm page, whose relay groups lock or unlock at
            // once instead of waiting for the next Fill. The page also works without an alarm
            // page, hence the null test.
            if (bit == 7 && m_alarms)
                m_alarms->EnableAlarmGroups(on);
            if (m_unit)
                ApplyAutoClearAlarms(*m_unit);
        });
    }
}

void TKovaMCUDiagnosticsPage::Fill(const TKova_MCU_Configuration& rec)
{
    // Uses the same bit order as the handlers in the constructor; change both together, or boxes
    // will show one bit and write another.
    for (int bit = 0; bit < 7; ++bit)
        Toggle_Alarm_Bit_CheckBox[size_t(bit)]->setChecked(rec.RelayToggleBits & (1 << bit));
    Fan_Diagnostic_Enable_CheckBox->setChecked(rec.RelayToggleBits & 0x80);
    KeepReadOnly();
}
