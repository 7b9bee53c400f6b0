#pragma once
// "Sync Unit Clocks": lists every unit with a live status, preselects the
// units whose clocks can be set, and sends the chosen ones one date and
// time (by default the PC's clock).
#include "operator/Operator_Dialog.h"

#include <QPointer>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TAbstractQelUnit;
class TComputer_Factory;
class TUnit_Factory;

class TSync_Clocks_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TSync_Clocks_Form(TUnit_Factory* units, TComputer_Factory* computers, QWidget* parent = nullptr);

    // The status cell's picture: an index of the status pictures, -1 none.
    static constexpr int StatusPictureRole = Qt::UserRole + 1;

    void tmrUnitStatusTimer();
    void tmrUpdateClockTimer();
    void chkUsePcClockClick();
    void btnSetClocksClick();
    // The unit of a row, nullptr when it has left the profile.
    TAbstractQelUnit* RowUnit(int row) const;

    QCheckBox* chkUsePcClock = nullptr;
    QDateEdit* edtDate = nullptr;
    QTimeEdit* edtTime = nullptr;
    QTreeWidget* lvUnits = nullptr;
    QPushButton* btnSetClocks = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmrUnitStatus = nullptr;
    QTimer* tmrUpdateClock = nullptr;

private:
    void FillList();
    void RowChanged(QTreeWidgetItem* item, int column);

    TUnit_Factory* m_units;
    TComputer_Factory* m_computers;
    QList<QPointer<TAbstractQelUnit>> m_rowUnits;
    bool m_loading = false;
};
