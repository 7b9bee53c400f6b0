#pragma once
// "SIP Configuration": the SIP set-up of one card and audio line of a unit
// of any family (SIP server or peer-to-peer mode, local SIP users, address
// book, stream settings, RTP port range, algorithm preferences). It edits
// copies taken from the unit's SIP operations and, on Save, checks them,
// writes them back and applies them in one step.
#include "operator/Operator_Dialog.h"
#include "sip/Sip_Unit_Operations.h"
#include "sip/Sip_Window_Rules.h"

#include <QPointer>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWidget;
class TAbstractQelUnit;

class TSIP_Settings_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TSIP_Settings_Form(QWidget* owner, int line, int card, TAbstractQelUnit* unit);

    void Load();
    void ShowPage(TSipSettingsPage page);
    TSipSettingsPage CurrentPage() const { return m_page; }
    void RebuildPreferenceList();
    void btnSaveClick();
    void btnAddAlgorithmPrefClick();
    void btnDeleteAlgorithmPrefClick();
    void btnPromoteAlgorithmClick();
    void btnDemoteAlgorithmClick();
    void chkPeerToPeerClick();

    // The working copies.
    const QList<TSipAddressBookEntry>& AddressBook() const { return m_book; }
    const TRtpPortRanges& PortRanges() const { return m_ports; }
    TAlgoPrefSelectedAlgorithmCollection& EditedPreferences() { return m_preferences[0]; }
    const TAlgoPrefCollection& AlgorithmOptions() const { return m_options; }
    int HighestCheckedBookIndex() const { return m_highestBookIndex; }

    QListWidget* lbConfig = nullptr;
    QGroupBox* gbxSIP = nullptr;
    QLineEdit* edtSipServerAddress = nullptr;
    QCheckBox* chkPeerToPeer = nullptr;
    QGroupBox* gbxLocalSipUsers = nullptr;
    std::array<QLineEdit*, 6> edtLocalSipUsername {};
    std::array<QLineEdit*, 6> edtLocalSipPassword {};
    QWidget* pnlAudioCards = nullptr;
    QGroupBox* gbxAddressBook = nullptr;
    QScrollArea* SIP_Users_Frame = nullptr;
    std::array<QLineEdit*, 14> eSIPUserName {};
    QGroupBox* gbxAddressBookCassedo = nullptr;
    QSpinBox* sedSipUserIndex = nullptr;
    QLineEdit* edtSipUserNameCassedo = nullptr;
    QGroupBox* gbxIPSettings = nullptr;
    QComboBox* RouteA_TTL_ComboBox = nullptr;
    QComboBox* RouteA_Latency_ComboBox = nullptr;
    QComboBox* RouteA_QoS_ComboBox = nullptr;
    QComboBox* RouteA_PacketSize_ComboBox = nullptr;
    QComboBox* RouteA_IPPort_ComboBox = nullptr;
    QGroupBox* gbxAutoPortOptions = nullptr;
    // RTP from and to, aux from and to, FEC from and to.
    std::array<QSpinBox*, 6> PortSpins {};
    QGroupBox* gbxAudioSettings = nullptr;
    QListWidget* lbAlgorithmPreferences = nullptr;
    QPushButton* btnAddAlgorithmPref = nullptr;
    QPushButton* btnDeleteAlgorithmPref = nullptr;
    QToolButton* btnPromoteAlgorithm = nullptr;
    QToolButton* btnDemoteAlgorithm = nullptr;
    QComboBox* cmbAudioCard = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Asks the operator for one more preference (the algorithm preference
    // dialog); false when cancelled. Tests answer it.
    virtual bool ChooseAlgorithm(TAlgoPrefSelectedAlgorithmItem& choice);

private:
    ISipUnitOperations* Sip() const;
    QGroupBox* PageBox(TSipSettingsPage page) const;
    // Copies an edit of the address book into its entry.
    void SetBookEntry(int index, const QString& text);
    bool HasPerLinePreferences() const;
    // Checks, writes and applies; true when the unit took the settings.
    bool WriteAndApply(const TSipRouteValues& route);
    void FocusPreference(int position);

    QPointer<TAbstractQelUnit> m_unit;
    int m_line;
    int m_card;
    int m_highestBookIndex = 13;
    TSipSettingsPage m_page = TSipSettingsPage::Sip;
    QList<TSipAddressBookEntry> m_book;
    TRtpPortRanges m_ports {};
    TAlgoPrefCollection m_options;
    std::array<TAlgoPrefSelectedAlgorithmCollection, 7> m_preferences;
    bool m_loading = false;
};
