/*
 * Builds the backup controls and ties them to the control card's configuration record. Fill
 * carries a record into the widgets, and the signal handlers carry a change back by handing Edit a
 * small function that alters the record. Setting a widget in Fill can raise the same signals as a
 * click, so the three check box handlers ask Loading() before they store or question anything.
 * Auto backup and dual E1 hot standby exclude each other here: ticking one unticks the other
 * inside PutBack. The return to the primary link does not go through the record but acts on the
 * unit itself.
 */
#include "kova_window/Kova_MCU_Backup_Page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Widgets come first and most connections last, so starting values set on the way do not reach
// those handlers. The radio groups and the ten line flags are the exception: they are connected as
// they are made.
TKovaMCUBackupPage::TKovaMCUBackupPage(TKova* unit) : TKovaMCUPage(unit, "TabSheet15")
{
    auto* top = new QGridLayout(this);
    QGroupBox* autoGroup = Group(nullptr, "");
    auto* grid = new QGridLayout(autoGroup);
    MCU_AutoBackup_CheckBox = Check(autoGroup, "MCU_AutoBackup_CheckBox", "Auto Backup");
    MCU_AutoBackup_CheckBox->setToolTip(QStringLiteral("Enable auto backup for the transport card"));
    MCU_Backup_Label = Label(autoGroup, "Backup Fail Time (s)  :", "MCU_Backup_Label");
    MCU_Backup_Time_SpinEdit = Spin(autoGroup, "MCU_Backup_Time_SpinEdit", 2, 255);
    MCU_Backup_Time_SpinEdit->setToolTip(QStringLiteral("Time in seconds before the backup is activated"));
    lblMCUBackupPrimaryPreset = Label(autoGroup, "Primary Preset  :", "lblMCUBackupPrimaryPreset");
    sedMCUBackupPrimaryPreset = Spin(autoGroup, "sedMCUBackupPrimaryPreset", 1, 20);
    sedMCUBackupPrimaryPreset->setToolTip(QStringLiteral("Primary preset"));
    lblMCUBackupBackupPreset = Label(autoGroup, "Backup Preset  :", "lblMCUBackupBackupPreset");
    sedMCUBackupBackupPreset = Spin(autoGroup, "sedMCUBackupBackupPreset", 1, 20);
    sedMCUBackupBackupPreset->setToolTip(QStringLiteral("Backup preset to activate"));
    Restore_Primary_Button = Make<QPushButton>(autoGroup, "Restore_Primary_Button");
    Restore_Primary_Button->setText(QStringLiteral("&Restore to Primary"));
    Restore_Primary_Button->setToolTip(QStringLiteral("Switch back to the primary preset now"));
    pnlE1LineTrigger = Make<QWidget>(autoGroup, "pnlE1LineTrigger");
    auto* trigger = new QHBoxLayout(pnlE1LineTrigger);
    trigger->setContentsMargins(0, 0, 0, 0);
    lblE1T1LineTrigger = Label(pnlE1LineTrigger, "E1/T1: Trigger From", "lblE1T1LineTrigger");
    cmbE1T1LineTrigger = Make<QComboBox>(pnlE1LineTrigger, "cmbE1T1LineTrigger");
    // The position in this list is the number stored in E1T1LineTrigger, and Fill uses that number
    // as the index again. Reordering the items would therefore change the meaning of stored
    // records.
    for (const char* item : LineTriggerItems)
        cmbE1T1LineTrigger->addItem(QString::fromLatin1(item));
    trigger->addWidget(lblE1T1LineTrigger);
    trigger->addWidget(cmbE1T1LineTrigger);
    chkAISInBackup = Check(autoGroup, "chkAISInBackup", "Include AIS in Backup");
    grid->addWidget(MCU_AutoBackup_CheckBox, 0, 0, 1, 2);
    grid->addWidget(MCU_Backup_Label, 1, 0);
    grid->addWidget(MCU_Backup_Time_SpinEdit, 1, 1);
    grid->addWidget(lblMCUBackupPrimaryPreset, 2, 0);
    grid->addWidget(sedMCUBackupPrimaryPreset, 2, 1);
    grid->addWidget(lblMCUBackupBackupPreset, 3, 0);
    grid->addWidget(sedMCUBackupBackupPreset, 3, 1);
    grid->addWidget(Restore_Primary_Button, 4, 0, 1, 2);
    grid->addWidget(pnlE1LineTrigger, 5, 0, 1, 2);
    grid->addWidget(chkAISInBackup, 6, 0, 1, 2);
    top->addWidget(autoGroup, 0, 0);

    gbxDualE1InstantBackup = Group("gbxDualE1InstantBackup", "");
    auto* dual = new QGridLayout(gbxDualE1InstantBackup);
    chkDualE1InstantBackup = Check(gbxDualE1InstantBackup, "chkDualE1InstantBackup", "Dual E1 Card Hot Standby Backup");
    dual->addWidget(chkDualE1InstantBackup, 0, 0, 1, 3);
    // Item 1 is stored as true and item 0 as false. Fill selects the item by the same rule, so the
    // two must change together; the bus group below works alike.
    grpDualE1Mode = RadioGroup("grpDualE1Mode", "Mode", DualE1ModeItems.data(), int(DualE1ModeItems.size()),
        [this](int i) { Edit([i](TKova_MCU_Configuration& r) { r.DualE1Mode = i == 1; }); });
    grpDualE1Bus = RadioGroup("grpDualE1Bus", "Bus", DualE1BusItems.data(), int(DualE1BusItems.size()),
        [this](int i) { Edit([i](TKova_MCU_Configuration& r) { r.DualE1Bus = i == 1; }); });
    // The record holds only whether slot 8 is preferred, so the chosen item is first turned into a
    // slot number and then compared with 8. Fill goes the other way through PreferredStartupItem.
    grpE1PreferredStartup = RadioGroup("grpE1PreferredStartup", "Preferred Startup", PreferredStartupItems.data(),
        int(PreferredStartupItems.size()), [this](int i) {
            Edit([i](TKova_MCU_Configuration& r) { r.PreferSlot8AtStartUp = PreferredStartupSlot(i) == 8; });
        });
    dual->addWidget(grpDualE1Mode, 1, 0, 1, 3);
    dual->addWidget(grpDualE1Bus, 2, 0);
    dual->addWidget(grpE1PreferredStartup, 2, 1);
    gbxE1DualInstantBackupOptions = Group("gbxE1DualInstantBackupOptions", "Options");
    gbxE1DualInstantBackupOptions->setParent(gbxDualE1InstantBackup);
    auto* options = new QVBoxLayout(gbxE1DualInstantBackupOptions);
    chkE1InstantBackupCombineBackupsOption = Check(gbxE1DualInstantBackupOptions,
        "chkE1InstantBackupCombineBackupsOption", "Combine with line to line backups");
    options->addWidget(chkE1InstantBackupCombineBackupsOption);
    gbxE1DualInstantBackupOptions->hide();
    chkHotStandbyAdvancedOptions = Check(gbxDualE1InstantBackup, "chkHotStandbyAdvancedOptions", "Advanced Options");
    dual->addWidget(chkHotStandbyAdvancedOptions, 3, 0, 1, 3);
    gbxAdvancedHotStandbyOptions = Group("gbxAdvancedHotStandbyOptions", "");
    // As a child of the hot standby group, this box disappears with it when Fill hides that group,
    // whatever its own visible state is.
    gbxAdvancedHotStandbyOptions->setParent(gbxDualE1InstantBackup);
    auto* advanced = new QGridLayout(gbxAdvancedHotStandbyOptions);
    advanced->setVerticalSpacing(2);
    static const char* const columns[5] = { "LOS", "AIS", "LOF", "RAI", "TBER" };
    // The order must match LineFlags and the index that HotStandbyLineFlag takes: two lines for
    // each trigger, in the order of the column captions above.
    static const char* const names[10] = { "chkHSALosLine1", "chkHSALosLine2", "chkHSAAisLine1", "chkHSAAisLine2",
        "chkHSALofLine1", "chkHSALofLine2", "chkHSARaiLine1", "chkHSARaiLine2", "chkHSATberLine1", "chkHSATberLine2" };
    advanced->addWidget(Label(gbxAdvancedHotStandbyOptions, "Line 1"), 1, 0);
    advanced->addWidget(Label(gbxAdvancedHotStandbyOptions, "Line 2"), 2, 0);
    for (int c = 0; c < 5; ++c)
        advanced->addWidget(Label(gbxAdvancedHotStandbyOptions, columns[c]), 0, c + 1);
    for (int i = 0; i < 10; ++i) {
        QCheckBox* box = Check(gbxAdvancedHotStandbyOptions, names[i], "");
        LineFlags[size_t(i)] = box;
        advanced->addWidget(box, 1 + i % 2, 1 + i / 2);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            Edit([i, on](TKova_MCU_Configuration& r) { HotStandbyLineFlag(r, i) = on; });
        });
    }
    sedHotstandbyBackupAdvancedFailTime = Spin(gbxAdvancedHotStandbyOptions, "sedHotstandbyBackupAdvancedFailTime", 1, 255);
    // Set before valueChanged is connected further down, so this starting value is not passed to
    // Edit.
    sedHotstandbyBackupAdvancedFailTime->setValue(2);
    sedHotstandbyBackupAdvancedFailTime->setToolTip(QStringLiteral("Time in seconds before the backup is activated"));
    advanced->addWidget(Label(gbxAdvancedHotStandbyOptions, "Fail Time:"), 3, 0);
    advanced->addWidget(sedHotstandbyBackupAdvancedFailTime, 3, 1, 1, 2);
    advanced->addWidget(Label(gbxAdvancedHotStandbyOptions, "seconds"), 3, 3);
    dual->addWidget(gbxAdvancedHotStandbyOptions, 4, 0, 1, 3);
    top->addWidget(gbxDualE1InstantBackup, 0, 1);
    top->setRowStretch(1, 1);

    // The check boxes use toggled, which also fires when code changes the tick and not only on a
    // click. That is why their handlers have to tell a load from a user's action.
    connect(MCU_AutoBackup_CheckBox, &QCheckBox::toggled, this, &TKovaMCUBackupPage::MCU_AutoBackup_CheckBoxClick);
    connect(chkDualE1InstantBackup, &QCheckBox::toggled, this, &TKovaMCUBackupPage::chkDualE1InstantBackupClick);
    connect(chkHotStandbyAdvancedOptions, &QCheckBox::toggled, this,
        &TKovaMCUBackupPage::chkHotStandbyAdvancedOptionsClick);
    connect(Restore_Primary_Button, &QPushButton::clicked, this, &TKovaMCUBackupPage::Restore_Primary_ButtonClick);
    connect(MCU_Backup_Time_SpinEdit, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.AutoBackupTime = uint16_t(v); });
    });
    connect(sedMCUBackupPrimaryPreset, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.AutoBackupPrimaryPreset = uint8_t(v); });
    });
    connect(sedMCUBackupBackupPreset, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.AutoBackupBackupPreset = uint8_t(v); });
    });
    // The activated signal comes only from a user's choice, so setCurrentIndex in Fill does not
    // store anything through this handler.
    connect(cmbE1T1LineTrigger, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < int(LineTriggerItems.size()))
            Edit([i](TKova_MCU_Configuration& r) { r.E1T1LineTrigger = uint8_t(i); });
    });
    connect(chkAISInBackup, &QCheckBox::toggled, this, [this](bool on) {
        Edit([on](TKova_MCU_Configuration& r) { r.AisInBackup = on; });
    });
    connect(chkE1InstantBackupCombineBackupsOption, &QCheckBox::toggled, this, [this](bool on) {
        Edit([on](TKova_MCU_Configuration& r) { r.CombineBackups = on; });
    });
    connect(sedHotstandbyBackupAdvancedFailTime, &QSpinBox::valueChanged, this, [this](int v) {
        Edit([v](TKova_MCU_Configuration& r) { r.HotStandbyFailTime = uint8_t(v); });
    });
}

// Builds a titled group of radio buttons whose ids run from 0 in the order of the items, and calls
// store with the id of the button that becomes checked.
QGroupBox* TKovaMCUBackupPage::RadioGroup(const char* name, const char* caption, const char* const* items, int count,
    const std::function<void(int)>& store)
{
    QGroupBox* group = Group(name, caption);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(2);
    auto* buttons = new QButtonGroup(group);
    for (int i = 0; i < count; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(items[i]), group);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    // A change of choice raises idToggled twice, once for the button going off and once for the
    // one going on; only the second is stored. The lambda keeps its own copy of store, because the
    // parameter is a reference that may be gone when the signal arrives.
    connect(buttons, &QButtonGroup::idToggled, this, [store](int id, bool checked) {
        if (checked)
            store(id);
    });
    return group;
}

// Finds the buttons through the group's children, which come in the order RadioGroup created them,
// so the position equals the button id. An item out of range leaves the present choice alone.
// Checking a button raises idToggled and so reaches the group's store function.
void TKovaMCUBackupPage::SelectRadio(QGroupBox* group, int item)
{
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    if (item >= 0 && item < radios.size())
        radios[item]->setChecked(true);
}

// The fail time, presets, trigger and AIS settings can be changed only while auto backup is off;
// ticking it locks them.
void TKovaMCUBackupPage::EnableAutoBackupSettings()
{
    const bool off = !MCU_AutoBackup_CheckBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> { MCU_Backup_Label, MCU_Backup_Time_SpinEdit,
             lblMCUBackupPrimaryPreset, sedMCUBackupPrimaryPreset, lblMCUBackupBackupPreset, sedMCUBackupBackupPreset,
             chkAISInBackup, lblE1T1LineTrigger, cmbE1T1LineTrigger })
        w->setEnabled(off);
    // Has to follow the loop, which may just have enabled widgets without regard to read-only use.
    KeepReadOnly();
}

void TKovaMCUBackupPage::Fill(const TKova_MCU_Configuration& rec)
{
    // The limits must be in place before the values, because a spin box cuts a value to its
    // current maximum. With the maximum still at 20, a preset of 30 would show as 20 even on a
    // unit whose limit is higher.
    const int limit = BackupPresetLimit(*m_unit);
    sedMCUBackupPrimaryPreset->setMaximum(limit);
    sedMCUBackupBackupPreset->setMaximum(limit);
    MCU_AutoBackup_CheckBox->setChecked(rec.AutoBackup);
    MCU_Backup_Time_SpinEdit->setValue(rec.AutoBackupTime);
    sedMCUBackupPrimaryPreset->setValue(rec.AutoBackupPrimaryPreset);
    sedMCUBackupBackupPreset->setValue(rec.AutoBackupBackupPreset);
    EnableAutoBackupSettings();
    // Hot standby cannot be ticked while the record has auto backup on, since the two exclude each
    // other.
    chkDualE1InstantBackup->setEnabled(!rec.AutoBackup);
    chkAISInBackup->setVisible(m_unit->HasFeature(9, 64));
    chkAISInBackup->setChecked(rec.AisInBackup);
    chkDualE1InstantBackup->setChecked(rec.DualE1InstantBackup);
    SelectRadio(grpDualE1Mode, rec.DualE1Mode ? 1 : 0);
    SelectRadio(grpDualE1Bus, rec.DualE1Bus ? 1 : 0);
    SelectRadio(grpE1PreferredStartup, PreferredStartupItem(rec));
    // A stored number beyond the list gives index -1, which shows an empty box instead of a wrong
    // trigger. The record keeps its number until the user picks an item.
    cmbE1T1LineTrigger->setCurrentIndex(rec.E1T1LineTrigger < LineTriggerItems.size() ? rec.E1T1LineTrigger : -1);
    chkE1InstantBackupCombineBackupsOption->setChecked(rec.CombineBackups);
    chkHotStandbyAdvancedOptions->setChecked(rec.HotStandbyAdvanced);
    // Called directly because setChecked raises toggled only when the tick changes. Without this,
    // an unchanged tick would leave the enabled states of the line flags as they were.
    chkHotStandbyAdvancedOptionsClick();
    // HotStandbyLineFlag gives a reference that can be written to, as the toggled handlers need,
    // so it is used here on a copy of the constant record.
    TKova_MCU_Configuration copy = rec;
    for (int i = 0; i < 10; ++i)
        LineFlags[size_t(i)]->setChecked(HotStandbyLineFlag(copy, i));
    sedHotstandbyBackupAdvancedFailTime->setValue(rec.HotStandbyFailTime);

    // Visibility follows the unit's features and not the record. The advanced controls sit inside
    // the hot standby group, so they show only when the unit has both features.
    const bool dual = m_unit->HasFeature(9, 42);
    gbxDualE1InstantBackup->setVisible(dual);
    chkDualE1InstantBackup->setVisible(dual);
    pnlE1LineTrigger->setVisible(m_unit->HasFeature(9, 44));
    const bool advanced = m_unit->HasFeature(9, 46);
    gbxAdvancedHotStandbyOptions->setVisible(advanced);
    chkHotStandbyAdvancedOptions->setVisible(advanced);
    gbxE1DualInstantBackupOptions->hide();
    KeepReadOnly();
}

// The enabled states are refreshed even during a load; storing happens only for a user's change.
// If Edit returns false, the hot standby tick is left alone.
void TKovaMCUBackupPage::MCU_AutoBackup_CheckBoxClick()
{
    EnableAutoBackupSettings();
    if (Loading())
        return;
    const bool on = MCU_AutoBackup_CheckBox->isChecked();
    if (!Edit([on](TKova_MCU_Configuration& r) { SetAutoBackup(r, on); }))
        return;
    // Unticking raises chkDualE1InstantBackupClick, so it is wrapped in PutBack to mark it as the
    // page's own correction and not a user's choice.
    if (on)
        PutBack([this] { chkDualE1InstantBackup->setChecked(false); });
}

// Only switching on asks for confirmation; switching off is stored straight away. A refusal takes
// the tick back before anything has been stored.
void TKovaMCUBackupPage::chkDualE1InstantBackupClick()
{
    if (Loading())
        return;
    const bool on = chkDualE1InstantBackup->isChecked();
    if (on && !YesTo(QMessageBox::Warning, DualE1Question)) {
        PutBack([this] { chkDualE1InstantBackup->setChecked(false); });
        return;
    }
    if (!Edit([on](TKova_MCU_Configuration& r) { SetDualE1HotStandby(r, on); }))
        return;
    // Mirror of the auto backup handler. The settings are refreshed explicitly because setChecked
    // stays silent when auto backup was already off.
    if (on)
        PutBack([this] {
            MCU_AutoBackup_CheckBox->setChecked(false);
            EnableAutoBackupSettings();
        });
}

// Serves both the user's click and the direct call from Fill, so the enabled states are always set
// while the record is changed only outside a load.
void TKovaMCUBackupPage::chkHotStandbyAdvancedOptionsClick()
{
    const bool on = chkHotStandbyAdvancedOptions->isChecked();
    for (QCheckBox* box : LineFlags)
        box->setEnabled(on);
    sedHotstandbyBackupAdvancedFailTime->setEnabled(on);
    KeepReadOnly();
    if (!Loading())
        Edit([on](TKova_MCU_Configuration& r) { r.HotStandbyAdvanced = on; });
}

void TKovaMCUBackupPage::Restore_Primary_ButtonClick()
{
    if (!m_unit)
        return;
    if (Ask(QMessageBox::Information, QString::fromLatin1(RestorePrimaryQuestion), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;
    // The unit is tested a second time because it can go away while the question is open.
    if (m_unit)
        RestorePrimaryLink(*m_unit);
}
