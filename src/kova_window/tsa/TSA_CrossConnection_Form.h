#pragma once
// TTSA_CrossConnection_Form, "TSA Cross Connection Configuration...": the
// operator picks up to 9 far-end time slots of line 1 or line 2 for a new
// cross connection, on one page per line. A 100 ms timer on the program's
// tick source counts the selection of the page in view: more than 9 show
// the warning and disable the add button until the selection shrinks.
#include "base/Upgrade_Timer.h"
#include "kova/tsa/TSA_Holder.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class TTSA_Transport_E1T1;

class TTSA_CrossConnection_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr int TimerInterval = 100;
    static constexpr int MaxPicks = 9;
    static constexpr const char* OverLimitText
        = "Warning, you have selected over 9 timeslots. Operation is limited to 9 timeslots.";

    explicit TTSA_CrossConnection_Form(QWidget* parent = nullptr);
    ~TTSA_CrossConnection_Form() override;

    QLabel* Label2 = nullptr; // "Required Slots :", hidden until the timer's first count
    QTabWidget* PageControl = nullptr;
    QWidget* Line1_TabSheet = nullptr;
    QWidget* Line2_TabSheet = nullptr;
    QLabel* E1T1_Line1_CrossConnection_PreviewPanel = nullptr;
    QLabel* E1T1_Line2_CrossConnection_PreviewPanel = nullptr;
    TTSA_Transport_E1T1* Line1Preview = nullptr;
    TTSA_Transport_E1T1* Line2Preview = nullptr;
    QPushButton* Add_BitBtn = nullptr; // "&Add Cross Connection"
    QPushButton* BitBtn2 = nullptr;    // "&Abort Operation"
    TUpgradeTimer& Timer1() { return m_timer; }

    // The result.
    int PickedLine = 1;
    int PickedCount = 0;
    std::array<int, MaxPicks> PickedSlots{};

    // The preview of the page in view.
    TTSA_Transport_E1T1* ActivePreview() const;
    void Timer1Timer();
    void Add_BitBtnClick();
    void BitBtn2Click();

    // What a new cross-connection card runs: shows the dialog modally and
    // answers the pick (Count 0 when aborted). RunDialog replaces the modal
    // loop (tests answer the dialog through it).
    static tsa::TTSA_Slot_Pick PickFor(QWidget* parent);
    static inline std::function<int(TTSA_CrossConnection_Form&)> RunDialog;

private:
    TUpgradeTimer m_timer{TimerInterval};
};
