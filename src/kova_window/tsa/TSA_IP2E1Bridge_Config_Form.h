#pragma once
// TTSA_IP2E1Bridge_Config_Form: the "IP 2 E1/T1 Bridge Contribution
// settings.." dialog of a new IP-to-E1/T1 bridge card. The operator picks
// one of the seven bridge channels of the fitted IP card and sees its use
// and depth (tsa::TTSA_IP2E1Bridge_Config holds the logic); "&Add IP ->
// E1/T1 Bridge" answers the channel with its first bridge time slot.
#include "kova/tsa/TSA_IP2E1Bridge_Card.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TTSA_IP2E1Bridge_Config_Form : public QDialog {
    Q_OBJECT
public:
    explicit TTSA_IP2E1Bridge_Config_Form(QWidget* parent = nullptr);

    tsa::TTSA_IP2E1Bridge_Config Config;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbxBridgeChannel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lbChannelConfig = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbChannelDepth = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Add_BitBtn = nullptr; // "&Add IP -> E1/T1 Bridge"
    QPushButton* BitBtn2 = nullptr;    // "&Abort Operation"

    // Handlers.
    void FormShow();
    void cbxBridgeChannelChange(int index);
    void Add_BitBtnClick();

    // What a new bridge card runs: shows the dialog for Config modally and
    // answers whether the operator pressed Add (the choice then in Config).
    // RunDialog replaces the modal loop (tests answer the dialog through it).
    static bool RunFor(tsa::TTSA_IP2E1Bridge_Config& config, QWidget* parent);
    static inline std::function<int(TTSA_IP2E1Bridge_Config_Form&)> RunDialog;

private:
    void ShowConfig();
};

// Gives a bridge card being added its channel dialog and its boxes (Box;
// empty: message boxes over Parent); any other card is left as it is.
void PrepareBridgeCard(tsa::TTSA_Contribution_Card& card, QWidget* parent, const TMessageBoxFunction& box);
