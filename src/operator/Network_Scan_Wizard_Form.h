#pragma once
// "Network Scan... ": finds units on the network that are not in the
// profile yet by probing every address from a start address to the .255 of
// its range, lists what answered and adds the chosen ones to the profile.
// The probing and adding are the headless TNetwork_Scan's.
#include "operator/Operator_Dialog.h"
#include "operator_tools/Network_Scan.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TBranch_Factory;
class TBranchObj;

class TNetwork_Scan_Wizard_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    // ViewLevels: the hierarchy's number of view levels (2 or more: the
    // window offers the sites of level 1).
    TNetwork_Scan_Wizard_Form(TComputer_Factory* computers, TUnit_Factory* units, TBranch_Factory* branches,
        int viewLevels, TBranchObj* preselected, QWidget* parent = nullptr);
    ~TNetwork_Scan_Wizard_Form() override;

    void SetScanMode(quint8 mode);
    TNetwork_Scan& Scan() { return m_scan; }

    void sbtBeginScanClick();
    void sbtStopScanClick();
    void bbtAddAllClick();
    void lvwFoundUnitsDblClick(QTreeWidgetItem* item);
    void SelectSite(int row);
    // Sets the start address edits from a dotted text and the start octet.
    void SetStartAddress(const QByteArray& address);
    int StartOctet() const { return m_startOctet; }

    QWidget* panSelectSite = nullptr;
    QTreeWidget* lvwSites = nullptr;
    QWidget* panNetImage = nullptr;
    QLabel* imgQelUnits = nullptr; // the scan mode's picture
    QLabel* labSite = nullptr;
    QLabel* labIPRange = nullptr;
    QLineEdit* edtIP[4] = {};
    QRadioButton* Lan_RadioButton = nullptr;
    QRadioButton* WAN_RadioButton = nullptr;
    QPushButton* sbtBeginScan = nullptr;
    QPushButton* sbtStopScan = nullptr;
    QGroupBox* gbxFoundUnits = nullptr;
    QTreeWidget* lvwFoundUnits = nullptr;
    QPushButton* bbtAddAll = nullptr;
    QPushButton* bbtCancel = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AddFoundRow(QTreeWidgetItem* item, bool warn);
    void FinishClose();
    QByteArray BaseAddress() const;

    TNetwork_Scan m_scan;
    TBranch_Factory* m_branches;
    QList<QPointer<TBranchObj>> m_siteRows;
    int m_viewLevels;
    int m_startOctet = 1;
    bool m_busy = false;        // the scan or the adding loop runs
    bool m_closeWanted = false; // closed while busy: closes when it ends
};
