#pragma once
// "Select Unit": picks one unit of a list (the rule editor's exclusion
// lists). SelectedIndex is the chosen row, which is the unit's index in the
// list given; -1 until OK.
#include "operator/Operator_Dialog.h"

#include <QList>

class QPushButton;
class QTreeWidget;
class TAbstractQelUnit;

class TUnit_Selection_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    explicit TUnit_Selection_Form(const QList<TAbstractQelUnit*>& units, QWidget* parent = nullptr);

    int SelectedIndex = -1;

    QTreeWidget* lvUnits = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();
};
