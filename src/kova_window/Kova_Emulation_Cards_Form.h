#pragma once
// "Card Selection for an Emulated Kova..": the cards of the eight slots of
// an emulated rack and whether it asks for a sign-in, chosen when the
// operator adds one (the main window reaches it through the Kova family's
// window row, PickKovaEmulatedCards in Kova_Unit_Windows.h).
#include "operator/Operator_Dialog.h"
#include "operator_tools/New_Unit.h"

class QCheckBox;
class QComboBox;
class QPushButton;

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
