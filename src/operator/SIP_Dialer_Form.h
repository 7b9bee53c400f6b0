#pragma once
// "SIP Call": places, listens for and ends a SIP call on one audio line of a
// unit of any family, through the unit's SIP operations. Before it offers a
// button it checks that the line is set up for SIP and offers the SIP
// settings window for whatever is missing; while open it polls the unit's
// SIP statistics four times a second and shows the call state.
#include "operator/Operator_Dialog.h"
#include "sip/Sip_Window_Rules.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class TAbstractQelUnit;
class ISipUnitOperations;

class TSIP_Dialer_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    // For one unit and one audio card (1 to 6); the opener shows it modally.
    TSIP_Dialer_Form(QWidget* owner, int audioCard, TAbstractQelUnit* unit);
    ~TSIP_Dialer_Form() override;

    // How long the first SIP statistics reply is waited for.
    static constexpr quint64 FirstReplyTimeoutMs = 3000;
    static const char* const NoReplyText;

    // The checks and the first refresh; runs once the dialler is shown.
    void Start();
    void cmbAudioCardChange();
    void CheckAndRefresh();
    void UpdateStatus();
    void tmrSipStatsTimer();
    void btnDialClick();
    void btnListenClick();
    void btnHangUpClick();
    void btnConfigureClick();

    int Card() const { return m_card; }
    int Line() const { return m_line; }
    bool Usable() const { return m_usable; }
    bool Waiting() const { return m_waiting; }
    QList<int> AddressIndices() const { return m_addressIndices; }
    QString StatusText() const;

    QTabWidget* pcSipDialer = nullptr;
    QWidget* tshSlot8 = nullptr;
    QLabel* lblAudioCard8 = nullptr;
    QComboBox* cmbAudioCard = nullptr;
    QLabel* lblLocalSipUser = nullptr;
    QLabel* lblCallTo = nullptr;
    QComboBox* cmbDestinationSipAddress = nullptr;
    QToolButton* btnConfigure = nullptr;
    QPushButton* btnListen = nullptr;
    QPushButton* btnDial = nullptr;
    QPushButton* btnHangUp = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* tmrSipStats = nullptr;
    QTimer* tmrButtonLockout = nullptr; // wakes the status update when the lock-out ends
    TSipButtonLockout ButtonLockout;

protected:
    // Opens the SIP settings window for the card and line; true when it
    // closed with OK (tests answer it).
    virtual bool OpenSipSettings(int card, int line);
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    // The unit's SIP operations, null once the unit is gone.
    ISipUnitOperations* Sip() const;
    int TransportSlot(int audio) const;
    bool PreCheckPasses(TSipPreCheck check) const;
    void SipStatsReceived();
    void ReleaseSipStats();
    // Runs one call command with the busy flag and the lock-out around it.
    void RunCommand(QPushButton* button, const std::function<void()>& command);

    QPointer<TAbstractQelUnit> m_unit;
    int m_card = -1;
    int m_line = 1;
    QList<int> m_addressIndices;
    bool m_usable = false;
    bool m_waiting = false;
    bool m_busy = false;
    bool m_statsTaken = false;
    bool m_started = false;
};
