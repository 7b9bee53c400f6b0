#pragma once
// "Control Settings...": the per-user settings and the journalist keys of
// ConfigOptions.ini. Each control writes its value the moment the operator
// changes it and updates the program-wide variable or the live objects;
// filling the controls when the dialog opens writes nothing.
#include "operator/Operator_Dialog.h"
#include "settings/KCS_Global.h"

#include <QHash>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TBranch_Factory;
class TUnit_Factory;

// One check box of the table: where its value lives and its default.
struct TSettingsCheckRow {
    const char* Control;
    const char* Caption;
    const char* Section;
    const char* Key;
    bool Default;
    bool* Variable; // the program-wide variable it updates, or nullptr
};
// The registry check boxes (group and page are chosen by the dialog).
extern const TSettingsCheckRow SettingsCheckRows[];
extern const int SettingsCheckRowCount;

// The journalist check boxes of ConfigOptions.ini [Appearance]: Inverted
// stores "0" when checked.
struct TJournalistRow {
    const char* Control;
    const char* Caption;
    const char* Key;
    bool Inverted;
};
extern const TJournalistRow JournalistRows[5];

class TSettings_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    explicit TSettings_Form(QWidget* parent = nullptr);

    // What the main window gives the dialog.
    struct TViewActions {
        std::function<int()> CountObjectsOffScreen;
        std::function<void()> MoveObjectsIntoView;
        std::function<void()> ArrangeCircular;
        std::function<void()> ArrangeRowsColumns;
    };
    void SetViewUtil(const TViewActions& actions) { m_view = actions; }
    void SetOnViewChanged(std::function<void(QObject* sender)> callback) { m_onViewChanged = std::move(callback); }
    void SetUnitFactory(TUnit_Factory* units) { m_units = units; }
    void SetBranchFactory(TBranch_Factory* branches) { m_branches = branches; }
    void SetDesignMode(bool value);
    bool DesignMode() const { return m_designMode; }
    void SetUserType(TUser_Type level);
    // Shows the journalist page (SpeedConnectPanel above 0).
    void SetJournalistPageAllowed(bool allowed);
    // Design mode on or off: the main window shows its design-mode tool bar.
    std::function<void(bool on)> OnDesignModeChanged;
    // "D&elete DB Configuration".
    std::function<void()> OnDeleteDBConfiguration;

    // Fills every control from its stored value; writes nothing but a
    // "Log Update Time" outside 10..9999, which is stored as shown.
    void FillControls();
    QCheckBox* CheckBox(const QString& control) const { return m_checks.value(control); }
    QCheckBox* JournalistBox(const QString& control) const { return m_journalist.value(control); }

    void btnCheckVisibilityClick();
    void btnCircularClick();
    void btnRowColClick();
    void btnCCOKClick();
    void btnCCCancelClick();
    // The close button: the sound-file checks, then closes.
    void btnCloseClick();

    QTabWidget* Pages = nullptr;
    QWidget* tshGeneral = nullptr;
    QWidget* tshE1T1Options = nullptr;
    QWidget* tsJournalist = nullptr;
    QWidget* tshAudibleAlarms = nullptr;
    QWidget* tshIsdnOptions = nullptr;
    QGroupBox* pnlAutoUpdate = nullptr;
    QGroupBox* pnlDisplayOptions = nullptr;
    QGroupBox* pnlKovaOptions = nullptr;
    QWidget* pnlKovaOptionsNormal = nullptr;
    QWidget* pnlKovaOptionsReadOnly = nullptr;
    QGroupBox* pnlNetworkOptions = nullptr;
    QSpinBox* Log_Update_SpinEdit = nullptr;
    QCheckBox* Display_Kova_As_Racks_CheckBox = nullptr;
    QCheckBox* ckxDesignModeActive = nullptr;
    QCheckBox* Snap_Kovas_Together_CheckBox = nullptr;
    QCheckBox* AutoClearAlarms_CheckBox = nullptr;
    QComboBox* cmbAutoOrganisePlacement = nullptr;
    QPushButton* btnDeleteDBConfiguration = nullptr;
    QPushButton* btnCheckVisibility = nullptr;
    QPushButton* btnCircular = nullptr;
    QPushButton* btnRowCol = nullptr;
    QLineEdit* edtCostCode = nullptr;
    QPushButton* btnCCOK = nullptr;
    QPushButton* btnCCCancel = nullptr;
    QLineEdit* edtSound[4] = {};    // critical, major, minor, cleared
    QCheckBox* chkLoopSound[4] = {};
    QComboBox* cmbIsdnProtocols = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void reject() override;

private:
    QCheckBox* AddCheck(QWidget* parent, const TSettingsCheckRow& row);
    void CheckChanged(const TSettingsCheckRow& row, bool value);
    void StoreLogUpdateTime(int seconds);
    bool SoundFilesConfirmed();
    void ViewChanged();

    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QCheckBox*> m_journalist;
    TViewActions m_view;
    std::function<void(QObject*)> m_onViewChanged;
    TUnit_Factory* m_units = nullptr;
    TBranch_Factory* m_branches = nullptr;
    bool m_designMode = false;
    bool m_loading = false;
    bool m_journalistAllowed = false;
    TUser_Type m_level = utReadOnly;
};
