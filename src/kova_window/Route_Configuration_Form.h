#pragma once
// "Configure Stream": the modal dialog in which the operator sets up one
// stream of an IP card, or several at once. Every control writes its field
// of the working copy at once; after OK the caller takes the copy. The
// dialog never writes to the unit: Cancel leaves everything as it was.
// What each list offers and every check of OK come from
// kova/Kova_Stream_Dialog_Rules.h.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Stream_Dialog_Rules.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TIPAddressEdit;
class TKova;
class TSAP_Session_Selection_Form;

class TRouteConfiguration_Form : public QDialog {
    Q_OBJECT
public:
    // The dialog for the unit's selected IP card with a copy of Route;
    // Count is the number of streams being edited.
    static std::unique_ptr<TRouteConfiguration_Form> CreateForRoute(TKova* unit, int count, const TKova_IP_Route& route);

    // The working copy.
    const TKova_IP_Route& Route() const { return m_route; }
    int Slot() const { return m_slot; }
    int Count() const { return m_count; }
    // The entry index of each item of cmbSipUser.
    const std::vector<int>& SipUserIndexes() const { return m_sipIndexes; }

    // ---- Steps of creation (also run again where the handlers say) ----
    void FillSipUsers();
    void ApplyCapabilities();
    void FillChannels();
    void ShowRoute();
    void UpdateControls();

    // ---- Handlers ----
    void cmbRouteTypeChange();
    void cmbDirectionChange();
    void cmbCastingModeChange();
    void cmbAddressingModeChange();
    void edtIPAddressChange();
    void cmbSipUserChange();
    void cmbSapSessionButtonClick();
    void cmbIPPortChange();
    void ChannelsChange();
    void cmbTTLChange();
    void cmbQoSChange();
    void cmbPacketSizeChange();
    void cmbEthPortChange();
    void cmbTxLatencyChange();
    void cmbRxLatencyChange();
    void edtStreamNameChange();
    void chkSuppressRouteAlarmsClick();
    void btnOKClick();

    // ---- Controls ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* tshBasic = nullptr;
    QWidget* pnlStreamName = nullptr;
    QLineEdit* edtStreamName = nullptr;
    QComboBox* cmbRouteType = nullptr;
    QComboBox* cmbDirection = nullptr;
    QComboBox* cmbCastingMode = nullptr;
    QComboBox* cmbAddressingMode = nullptr;
    TIPAddressEdit* edtIPAddress = nullptr;
    QComboBox* cmbSipUser = nullptr;
    QLineEdit* cmbSapSession = nullptr;
    QToolButton* btnSapSession = nullptr;
    QComboBox* cmbIPPort = nullptr;
    QComboBox* cmbChannels = nullptr;
    QComboBox* cmbSubChannels = nullptr;
    QComboBox* cmbTTL = nullptr;
    QComboBox* cmbQoS = nullptr;
    QComboBox* cmbPacketSize = nullptr;
    QComboBox* cmbEthPort = nullptr;
    QWidget* pnlLatencies = nullptr;
    QWidget* pnlTxLatency = nullptr;
    QComboBox* cmbTxLatency = nullptr;
    QWidget* pnlRxLatency = nullptr;
    QComboBox* cmbRxLatency = nullptr;
    QWidget* pnlRouteAlarmSuppression = nullptr;
    QCheckBox* chkSuppressRouteAlarms = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows a box and answers the button pressed; tests answer here.
    TMessageBoxFunction ShowBox;
    // Runs the SAP session dialog modally; true for OK. Tests answer here.
    std::function<bool(TSAP_Session_Selection_Form&)> RunSapSessionDialog;

private:
    TRouteConfiguration_Form(TKova* unit, int count, const TKova_IP_Route& route);
    void BuildControls();
    bool IsIPSlot() const { return m_slot == 7 || m_slot == 8; }
    bool Has(int feature) const;
    // The stream type change; Write stores the list's type (the operator's
    // choice), ShowRoute only follows the stream.
    void StreamTypeChanged(bool write);
    void ChannelsChanged();
    // Enables the sub-channel list for the chosen slot's card (and puts it
    // back to "All Channels" for a card other than an encoder).
    void SubChannelsFollowSlot();
    void StorePort(const QString& text);
    // A typed number into its field; text that is none leaves the field.
    using TParse = std::optional<uint32_t> (*)(const QByteArray&);
    using TStore = void (*)(TKova_IP_Route&, uint32_t);
    void StoreTyped(const QComboBox* list, TParse parse, TStore store);

    QPointer<TKova> m_unit;
    int m_slot = 0;
    int m_count = 1;
    TKova_IP_Route m_route;
    KovaStreamDialog::TStream_Dialog_Features m_features;
    std::vector<int> m_sipIndexes;
    // The port as the operator last typed or picked it.
    QByteArray m_portText;
    // Set while code writes the controls: their handlers then store nothing.
    bool m_filling = false;
};
