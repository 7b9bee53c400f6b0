#pragma once
// The control card's "Presets" page (preset names, external preset switches
// and the far end's preset rights) and its "Factory Defaults" page, with
// InstallKovaPresetsPages putting both into the control card's panel.
//
// The switch and remote options live in the control card's record and
// follow the edit/apply rule; the names live in the unit and go to the rack
// with the commit of slot 9. Only the Installation Administrator names
// presets 1-10. A read-only view changes nothing.
#include "kova/Kova_Object.h"
#include "ui/widgets/Modal_Loop.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKova_Form;

class TKovaPresetsPage : public QWidget {
    Q_OBJECT
public:
    explicit TKovaPresetsPage(TKova* unit, QWidget* parent = nullptr);

    // The fill: switches and options from the record (under the loading
    // flag), then the names.
    void Fill();
    // Names into the edits and the switch lists (keeping their selections).
    void ShowPresetNames();

    void PresetNameChanged(int preset);
    void cbxExtPresetChange(int index);
    void cbxApplyExtPresetClick(int index);
    void cbxDisableExternalPresetSwitchesClick();
    void cbxAllowRemotePresetConfigurationClick();

    std::array<QComboBox*, 4> cbxExtPreset {};
    std::array<QCheckBox*, 4> cbxApplyExtPreset {};
    QCheckBox* cbxAllowRemotePresetConfiguration;
    QCheckBox* cbxDisableExternalPresetSwitches;
    std::array<QLineEdit*, 31> edtPresetName {}; // [1..30]

private:
    // The one edit of the control card record, refused with a console line
    // in a read-only view.
    void Store(const std::function<void(TKova_MCU_Configuration&)>& change);
    void Loading(const std::function<void()>& fill);

    QPointer<TKova> m_unit;
};

class TKovaFactoryDefaultsPage : public QWidget {
    Q_OBJECT
public:
    explicit TKovaFactoryDefaultsPage(TKova* unit, QWidget* parent = nullptr);
    // Shows the erase buttons by the control card's features in engineer mode.
    void Fill();

    void Restore_Defaults_ButtonClick();
    void btnEraseMCUClick();
    void btnEraseUnitClick();

    QPushButton* Restore_Defaults_Button;
    QPushButton* btnEraseUnit;
    QPushButton* btnEraseMCU;
    QLabel* lblEraseUnit;
    QLabel* lblEraseMCU;
    // Shows a box and answers the button pressed; tests answer here.
    TMessageBoxFunction Ask;

private:
    bool Yes(const char* text);
    QPointer<TKova> m_unit;
};

// Puts the two pages into the control card's panel of the window.
void InstallKovaPresetsPages(TKova_Form& form);
