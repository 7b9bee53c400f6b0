#pragma once
// "Add New Unit..": the address and model of one unit to add, with the
// address and duplicate checks and the model probe (TNewUnitHost rules in
// operator_tools/New_Unit.h); and "Card Selection for an Emulated Kova..",
// the cards of the eight slots of an emulated rack.
#include "operator/Operator_Dialog.h"
#include "operator_tools/New_Unit.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TNew_Unit_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TNew_Unit_Form(TComputer_Factory* computers, TUnit_Factory* units, QWidget* parent = nullptr);

    // Runs the main window's network scan (the picture button); the dialog
    // then closes with Cancel.
    std::function<void()> OnNetworkScan;

    TQelUnitType ResultModel() const { return m_result; }
    QByteArray Address() const;
    int SelectedItem() const;
    void SelectItem(int item);

    void Add_ButtonClick();
    void Wizard_SpeedButtonClick();

    // What the dialog remembers for the whole run.
    static int LastItem;
    static QByteArray LastAddress;
    static bool LastAddressRead;

    QLineEdit* IP_Address_EditBox = nullptr;
    QPushButton* Wizard_SpeedButton = nullptr;
    QGroupBox* rgpUnitTypes = nullptr;
    QRadioButton* UnitTypeButtons[NewUnitTypeItems] = {};
    QPushButton* Add_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    // The model probe (tests replace it).
    virtual bool DetectUnitType(const QByteArray& address, TQelUnitType& model);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TComputer_Factory* m_computers;
    TUnit_Factory* m_units;
    QButtonGroup* m_group = nullptr;
    TQelUnitType m_result = DefaultUnitType;
};

class TfrmKovaEmulationCards : public TOperator_Dialog {
    Q_OBJECT
public:
    explicit TfrmKovaEmulationCards(QWidget* parent = nullptr);

    // The card type chosen for slot 1..8 (0 for "DEFAULT" and other slots).
    int GetSlotCardType(int slot) const;
    TEmulatedRackCards Cards() const;

    void btnDefaultallClick();
    void btnOKClick();

    QComboBox* cbxSlot[8] = {};
    QCheckBox* chkAuthenticationEnabled = nullptr;
    QPushButton* btnDefaultall = nullptr;
    QPushButton* btnOK = nullptr;
};
