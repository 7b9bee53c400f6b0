/*
 * Builds the two control card pages and joins them to the window. On the presets page, Fill copies
 * the record into the widgets, and the switch and option signals lead through Store back into the
 * record; preset names take their own path, ShowPresetNames one way and PresetNameChanged the
 * other. Since setting a widget in code can fire the same signals, fills run inside Loading, which
 * holds the model's Configuration_Loading flag. The factory defaults page stores nothing: its
 * buttons ask for confirmation and then call the unit.
 */
#include "kova_window/Kova_Presets_Page.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_Presets.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const char* const SwitchNames[4] = { "One", "Two", "Three", "Four" };

// Without a unit the text falls back to the number, such as Preset 7.
QString PresetText(const TKova* unit, int preset)
{
    return unit ? QString::fromLatin1(unit->GetPresetName(preset)) : QStringLiteral("Preset %1").arg(preset);
}

} // namespace

// ---- Presets page ---------------------------------------------------------------------------

TKovaPresetsPage::TKovaPresetsPage(TKova* unit, QWidget* parent) : QWidget(parent), m_unit(unit)
{
    setObjectName(QStringLiteral("TabSheet24"));
    // The switches and the configuration on the left, the naming beside
    // them: stacked, the three groups need more height than the panel has.
    auto* columns = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout, 1);

    auto* external = new QGroupBox(QStringLiteral("External Presets"), this);
    auto* grid = new QGridLayout(external);
    for (int s = 0; s < 4; ++s) {
        grid->addWidget(new QLabel(QStringLiteral("Switch %1 : ").arg(s + 1), external), s, 0);
        auto* list = new QComboBox(external);
        list->setObjectName(QStringLiteral("cbxExtPreset") + QLatin1String(SwitchNames[s]));
        list->addItem(QStringLiteral("Disabled"));
        // Disabled takes item 0, so item k is preset k and the list index can be stored in the
        // record unchanged.
        for (int k = 1; k <= KovaPresets::Count; ++k)
            list->addItem(QStringLiteral("Preset %1").arg(k));
        // Only the operator's choice stores.
        connect(list, &QComboBox::activated, this, [this, s] { cbxExtPresetChange(s); });
        grid->addWidget(list, s, 1);
        cbxExtPreset[size_t(s)] = list;
        auto* apply = new QCheckBox(QStringLiteral("Apply to remote"), external);
        apply->setObjectName(QStringLiteral("cbxApplyExtPreset") + QLatin1String(SwitchNames[s]));
        // Unlike activated, toggled also fires when setChecked changes the state, so code must
        // change this box only inside Loading.
        connect(apply, &QCheckBox::toggled, this, [this, s] { cbxApplyExtPresetClick(s); });
        grid->addWidget(apply, s, 2);
        cbxApplyExtPreset[size_t(s)] = apply;
    }
    layout->addWidget(external);

    auto* config = new QGroupBox(QStringLiteral("&Preset Configuration"), this);
    auto* configLayout = new QVBoxLayout(config);
    cbxAllowRemotePresetConfiguration = new QCheckBox(QStringLiteral("&Enable Rx inband preset configuration"), config);
    cbxAllowRemotePresetConfiguration->setObjectName(QStringLiteral("cbxAllowRemotePresetConfiguration"));
    cbxDisableExternalPresetSwitches = new QCheckBox(QStringLiteral("Disable external preset switches"), config);
    cbxDisableExternalPresetSwitches->setObjectName(QStringLiteral("cbxDisableExternalPresetSwitches"));
    connect(cbxAllowRemotePresetConfiguration, &QCheckBox::toggled, this,
        &TKovaPresetsPage::cbxAllowRemotePresetConfigurationClick);
    connect(cbxDisableExternalPresetSwitches, &QCheckBox::toggled, this,
        &TKovaPresetsPage::cbxDisableExternalPresetSwitchesClick);
    configLayout->addWidget(cbxAllowRemotePresetConfiguration);
    configLayout->addWidget(cbxDisableExternalPresetSwitches);
    layout->addWidget(config);
    layout->addStretch(1);

    auto* naming = new QGroupBox(QStringLiteral("Preset Naming"), this);
    naming->setObjectName(QStringLiteral("gbxPresetNaming"));
    auto* namingLayout = new QVBoxLayout(naming);
    auto* scroll = new QScrollArea(naming);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("Preset_Naming_Frame1"));
    auto* names = new QGridLayout(frame);
    for (int k = 1; k <= KovaPresets::Count; ++k) {
        names->addWidget(new QLabel(QStringLiteral("Preset %1").arg(k), frame), k - 1, 0);
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QStringLiteral("edtPresetName%1").arg(k));
        edit->setMaxLength(TKova_Card_Model::PresetNameLength);
        connect(edit, &QLineEdit::textChanged, this, [this, k] { PresetNameChanged(k); });
        names->addWidget(edit, k - 1, 1);
        edtPresetName[size_t(k)] = edit;
    }
    // The scroll area takes ownership of frame here, and the layout has to be in place by now for
    // the contents to show.
    scroll->setWidget(frame);
    namingLayout->addWidget(scroll);
    columns->addWidget(naming, 1);
}

void TKovaPresetsPage::Loading(const std::function<void()>& fill)
{
    if (!m_unit)
        return;
    // The earlier value is put back, not false, so a call made while an outer fill is loading
    // leaves the flag set for the rest of that fill. Without a unit, fill is not run at all.
    const bool was = m_unit->Model().Configuration_Loading;
    m_unit->Model().Configuration_Loading = true;
    fill();
    m_unit->Model().Configuration_Loading = was;
}

void TKovaPresetsPage::Fill()
{
    // If there is no unit or no record, the page keeps what it shows, names included.
    TKova_MCU_Configuration mcu;
    if (!m_unit || !m_unit->Model().GetMCUConfiguration(mcu))
        return;
    Loading([&] {
        for (int s = 0; s < 4; ++s) {
            // A stored number outside 0 to Count shows as Disabled, but the record keeps it until
            // the operator picks an item: with 30 presets, 31 selects item 0.
            const int index = int(mcu.ExternalPresets[size_t(s)]);
            cbxExtPreset[size_t(s)]->setCurrentIndex(index >= 0 && index <= KovaPresets::Count ? index : 0);
            cbxApplyExtPreset[size_t(s)]->setChecked(mcu.ApplyExternalPreset[size_t(s)]);
        }
        // Bit 0 means the reverse of the tick: 0 shows ticked, 1 unticked. Higher bits are not
        // looked at.
        cbxAllowRemotePresetConfiguration->setChecked((mcu.RemotePresetConfig & 1) == 0);
        cbxDisableExternalPresetSwitches->setChecked(mcu.ExternalPresetSwitchesDisabled);
    });
    ShowPresetNames();
}

void TKovaPresetsPage::ShowPresetNames()
{
    if (!m_unit)
        return;
    Loading([&] {
        const bool installer = CurrentUserLevel == utInstallationAdmin;
        for (int k = 1; k <= KovaPresets::Count; ++k) {
            edtPresetName[size_t(k)]->setText(PresetText(m_unit, k));
            // Level and view decide only for presets below FirstLocal; the other edits stay
            // enabled, and PresetNameChanged refuses there in a read-only view.
            if (k < KovaPresets::FirstLocal)
                edtPresetName[size_t(k)]->setEnabled(installer && !m_unit->ReadOnlyView());
            // Item 0, Disabled, is left alone, and changing an item's text doesn't fire activated.
            for (QComboBox* list : cbxExtPreset)
                list->setItemText(k, PresetText(m_unit, k));
        }
    });
}

void TKovaPresetsPage::Store(const std::function<void(TKova_MCU_Configuration&)>& change)
{
    // A read-only view refuses with a console line; then the one edit.
    if (!m_unit || m_unit->Model().EditsRefused() || m_unit->RefuseReadOnly("Presets page"))
        return;
    // change gets the record to alter; callers pass lambdas that refer to their locals, so it must
    // be run before this returns.
    m_unit->Model().EditSelected<TKova_MCU_Configuration>(change);
}

void TKovaPresetsPage::PresetNameChanged(int preset)
{
    if (!m_unit || m_unit->Model().EditsRefused())
        return;
    // Only the Installation Administrator names the user group presets.
    if (preset < KovaPresets::FirstLocal && CurrentUserLevel != utInstallationAdmin) {
        // ShowPresetNames disables these edits for other levels, but the level may have changed
        // since. The unit's name goes back in under Loading because setText fires textChanged and
        // enters this method again.
        Loading([&] { edtPresetName[size_t(preset)]->setText(PresetText(m_unit, preset)); });
        return;
    }
    if (m_unit->RefuseReadOnly("Preset name"))
        return;
    // Runs on each change of the text, not at the end of typing. PresetNamesChanged must come
    // after it, so that anyone reacting reads the new name.
    m_unit->SetPresetName(preset, edtPresetName[size_t(preset)]->text().toLatin1());
    m_unit->Model().PresetNamesChanged();
}

void TKovaPresetsPage::cbxExtPresetChange(int index)
{
    // An empty selection is -1, which would become 4294967295 as uint32_t; qMax turns it into 0,
    // Disabled. Item 5 on the third switch stores 5 in ExternalPresets[2].
    const int item = cbxExtPreset[size_t(index)]->currentIndex();
    Store([&](TKova_MCU_Configuration& mcu) { mcu.ExternalPresets[size_t(index)] = uint32_t(qMax(0, item)); });
}

void TKovaPresetsPage::cbxApplyExtPresetClick(int index)
{
    const bool on = cbxApplyExtPreset[size_t(index)]->isChecked();
    Store([&](TKova_MCU_Configuration& mcu) { mcu.ApplyExternalPreset[size_t(index)] = on; });
}

void TKovaPresetsPage::cbxDisableExternalPresetSwitchesClick()
{
    const bool on = cbxDisableExternalPresetSwitches->isChecked();
    Store([&](TKova_MCU_Configuration& mcu) { mcu.ExternalPresetSwitchesDisabled = on; });
}

void TKovaPresetsPage::cbxAllowRemotePresetConfigurationClick()
{
    const bool on = cbxAllowRemotePresetConfiguration->isChecked();
    // The inverse of the tick, as Fill reads it; the write replaces the whole field.
    Store([&](TKova_MCU_Configuration& mcu) { mcu.RemotePresetConfig = on ? 0 : 1; });
}

// ---- Factory defaults page -----------------------------------------------------------------------

TKovaFactoryDefaultsPage::TKovaFactoryDefaultsPage(TKova* unit, QWidget* parent) : QWidget(parent), m_unit(unit)
{
    setObjectName(QStringLiteral("Factory_Defaults_TabSheet"));
    auto* layout = new QVBoxLayout(this);
    // Adds a warning with its button below and hands both back through the reference arguments, so
    // that the caller can keep them.
    auto row = [&](const char* warning, const char* labelName, const char* caption, const char* buttonName,
                   QLabel*& label, QPushButton*& button) {
        label = new QLabel(QString::fromLatin1(warning), this);
        label->setWordWrap(true);
        label->setObjectName(QString::fromLatin1(labelName));
        button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(buttonName));
        layout->addWidget(label);
        layout->addWidget(button, 0, Qt::AlignLeft);
    };
    // No member is needed: this warning is never hidden.
    QLabel* restoreLabel = nullptr;
    row("WARNING : Restoring factory defaults will overwrite all current configurations and terminate active "
        "connections",
        "lblRestoreDefaults", "Restore Defaults", "Restore_Defaults_Button", restoreLabel, Restore_Defaults_Button);
    row("WARNING : Erasing all settings will reset the unit and terminate all connections", "lblEraseUnit",
        "Erase ALL Settings", "btnEraseUnit", lblEraseUnit, btnEraseUnit);
    row("WARNING : Erasing the MCU is NOT a service-affecting operation. The MCU file system will be erased but "
        "current settings will not be affected",
        "lblEraseMCU", "Erase MCU Settings", "btnEraseMCU", lblEraseMCU, btnEraseMCU);
    layout->addStretch();
    // Hidden until Fill has checked the mode and the card's features.
    btnEraseUnit->hide();
    lblEraseUnit->hide();
    btnEraseMCU->hide();
    lblEraseMCU->hide();
    connect(Restore_Defaults_Button, &QPushButton::clicked, this, &TKovaFactoryDefaultsPage::Restore_Defaults_ButtonClick);
    connect(btnEraseUnit, &QPushButton::clicked, this, &TKovaFactoryDefaultsPage::btnEraseUnitClick);
    connect(btnEraseMCU, &QPushButton::clicked, this, &TKovaFactoryDefaultsPage::btnEraseMCUClick);
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, GetAppName(), text, buttons);
    };
}

void TKovaFactoryDefaultsPage::Fill()
{
    if (!m_unit)
        return;
    // EngineerMode is read at fill time, so a change of mode shows only at the next Fill; both
    // erase handlers check it again for themselves.
    const bool unit = EngineerMode && m_unit->HasFeature(9, 62);
    const bool mcu = EngineerMode && m_unit->HasFeature(9, 78);
    btnEraseUnit->setVisible(unit);
    lblEraseUnit->setVisible(unit);
    btnEraseMCU->setVisible(mcu);
    lblEraseMCU->setVisible(mcu);
    for (QPushButton* b : { Restore_Defaults_Button, btnEraseUnit, btnEraseMCU })
        b->setEnabled(!m_unit->ReadOnlyView());
}

bool TKovaFactoryDefaultsPage::Yes(const char* text)
{
    return Ask(QMessageBox::Warning, QString::fromLatin1(text), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TKovaFactoryDefaultsPage::Restore_Defaults_ButtonClick()
{
    if (!m_unit || m_unit->RefuseReadOnly("Restore Defaults"))
        return;
    // The second question appears only after a Yes to the first. While a box is open events still
    // run and the unit can be destroyed, so m_unit, which then becomes null, is tested again
    // before the call.
    if (Yes("Are you sure you wish to restore factory defaults?")
        && Yes("This will erase all existing settings and restore factory defaults? Are you sure?? (final warning)")
        && m_unit)
        m_unit->RestoreDefaults();
}

void TKovaFactoryDefaultsPage::btnEraseMCUClick()
{
    if (!m_unit || !EngineerMode || m_unit->RefuseReadOnly("Erase MCU"))
        return;
    if (Yes("Are you sure you wish to erase this MCU? Please Note: It is required to reload MCU firmware following "
            "this operation")
        && m_unit)
        m_unit->EraseMcu();
}

void TKovaFactoryDefaultsPage::btnEraseUnitClick()
{
    if (!m_unit || !EngineerMode || m_unit->RefuseReadOnly("Erase Unit"))
        return;
    // As with the MCU, the last test of m_unit must stay after the question: && evaluates from
    // left to right, and only then is its value current.
    if (Yes("Are you sure you wish to erase this unit? Please Note: It is required to reload MCU firmware following "
            "this operation")
        && m_unit)
        m_unit->EraseUnit();
}

// ---- Installation -------------------------------------------------------------------------------

void InstallKovaPresetsPages(TKova_Form& form)
{
    using P = TKova_Status_Panel;
    // The callbacks below hold plain pointers to both pages, so the pages must live as long as the
    // form can call them.
    auto* presets = new TKovaPresetsPage(form.Unit());
    auto* defaults = new TKovaFactoryDefaultsPage(form.Unit());
    form.AddPage(P::MCU, presets, QStringLiteral("Presets"));
    form.AddPage(P::MCU, defaults, QStringLiteral("Factory Defaults"));
    form.AddFill(P::MCU, [presets, defaults](int) {
        presets->Fill();
        defaults->Fill();
    });
    // Registered apart from the fill, as names can be shown again without reading the record.
    form.AddPresetNamesShow([presets] { presets->ShowPresetNames(); });
}
