#pragma once
// TTSA_Form: the time-slot editor window of one Kova chassis. It edits the
// maps of one E1/T1 card slot, one GPI mode and one line at a time: the
// master's transmit row, transport strip and receive row under a small
// tool panel (line selector, revert, upload, a red information line). It
// watches the unit's connection: while the unit is not active nothing can
// be reverted or uploaded. At most one editor is open in the program
// (TSA_Form()); it opens maximised in the main window's work area.
#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"
#include "kova_window/tsa/TSA_Transport_Holder.h"
#include "ui/widgets/Modal_Loop.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMdiArea;
class QPushButton;

class TTSA_Form : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* ConnectionLostText
        = ".:[ WARNING : Kova connection lost, you cannot commit any changes until connection is restored ]:.";
    static constexpr const char* BackupRefusalText
        = "Line 2 cannot be selected because it is disabled due to the backup being enabled.";
    static constexpr const char* ChangedCloseQuestion
        = "The TSA has been changed, are you sure you wish to close this window?";
    static constexpr const char* ChangedSwitchQuestion
        = "The TSA has been changed, do you wish to change to another view without uploading the changes?";
    static constexpr const char* RevertQuestion = "Are you sure you wish to lose any changes?";
    static constexpr int KeepAliveInterval = 125;
    static constexpr int MessageInterval = 12500;

    explicit TTSA_Form(QWidget* parent = nullptr);
    ~TTSA_Form() override;

    // Set by the opener before LoadTSA.
    void SetUnit(TKova* unit);
    TKova* Unit() const { return m_unit; }
    int TransportCardSlotID = 0;
    tsa::TTsaGpiMode GpiMode = tsa::gmPrimary;

    // Builds the editor for the unit's slot, names it in the caption and
    // starts the connection watch. False when the slot holds no E1/T1 card
    // (the reason is in LoadRefusal; nothing is built).
    bool LoadTSA();
    QString LoadRefusal() const { return m_refusal; }
    // True when the editor may close: unchanged, or the operator agrees.
    bool ConfirmClose();

    tsa::TTSA_Master& Master() { return m_master; }
    TTSA_Transport_Holder* TransportHolder() const { return m_transportHolder; }
    TTSA_Holder_Widget* TransmitHolderWidget() const { return m_transmitWidget; }
    TTSA_Holder_Widget* ReceiveHolderWidget() const { return m_receiveWidget; }

    // Controls.
    QWidget* MainMenuPanel = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* TSA_View_ComboBox = nullptr;
    QPushButton* Revert_Button = nullptr;
    QPushButton* Upload_Button = nullptr;
    QLabel* Information_Label = nullptr;
    QTimer KeepAlive_Timer;
    QTimer Message_Timer;
    // The editor's canvas: the three strips of the master.
    QWidget* Canvas = nullptr;

    // Boxes to the operator (tests answer them).
    TMessageBoxFunction ShowBox;
    // The opener's destroy hook (the Kova window refreshes its previews);
    // the connection watch removes it when the unit is lost.
    std::function<void()> OnDestroyed;

    // Shows a note in the information line for 12.5 s.
    void ShowNote(const QString& text);

    // Handlers.
    void FormShow();
    void Upload_ButtonClick();
    void Revert_ButtonClick();
    void TSA_View_ComboBoxChange(int index);
    void KeepAlive_TimerTimer();
    void Message_TimerTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectMaster();
    void ShowInformation();
    QPointer<TKova> m_unit;
    tsa::TTSA_Master m_master;
    QPointer<TTSA_Transport_Holder> m_transportHolder;
    QPointer<TTSA_Holder_Widget> m_transmitWidget, m_receiveWidget;
    QString m_refusal;
    bool m_loaded = false;
};

// ---- The one editor of the program -------------------------------------------------

// Where the editor opens and what shows while it is open.
struct TTSA_Window_Host {
    QMdiArea* Area = nullptr;
    // The main window's "Close TSA Window.." button: told the editor's
    // window when it opens, null when it closes.
    std::function<void(QWidget* editor)> ShowCloseButton;
    // Boxes of the opening (no editor yet); empty: a message box.
    TMessageBoxFunction ShowBox;
};

// The open editor, or null.
TTSA_Form* TSA_Form();
// Opens the editor for a unit's E1/T1 slot (Alternate: the alternate map
// set). An editor already open closes first (when its operator agrees).
// Closed runs when the editor goes (unless its connection watch removed
// it). Null, with a message, when the slot holds no E1/T1 card.
TTSA_Form* OpenTSAForm(TKova& unit, int slot, bool alternate, std::function<void()> closed = {});
// Closes the open editor: with Confirm, only when ConfirmClose agrees.
// False when it stays open.
bool CloseTSAForm(bool confirm);
// Installs the openers (the Kova window's "TSA" buttons, the unit's view
// closing) for the main window's work area; Unregister removes them.
void RegisterTSAWindow(TTSA_Window_Host host);
void UnregisterTSAWindow();
