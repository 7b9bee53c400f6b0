#pragma once
// "Add New Unit..": the address and model of one unit to add, with the
// address and duplicate checks and the model probe (TNewUnitHost rules in
// operator_tools/New_Unit.h). The models offered are those of every
// registered family whose class row has a New Unit text.
#include "operator/Operator_Dialog.h"
#include "operator_tools/New_Unit.h"

#include <QList>
#include <functional>

class QButtonGroup;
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
    // One per item of NewUnitTypeText, "Autodetect" first.
    QList<QRadioButton*> UnitTypeButtons;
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
