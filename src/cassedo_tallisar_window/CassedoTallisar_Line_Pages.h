#pragma once
// The line-settings pages of the codec unit window's connection panel: ISDN
// Settings and Panic Dial (the codec record) and SIP Settings (the IP card
// record's SIP route, with the SIP server, local user and port-range
// records beside it). Each is a record page: it fills from the record under
// the unit's loading flag, edits through the unit's presets collaborator
// (copy, change, store back; refused while a received configuration is
// stored, for a read-only user or view and under a remote lock-out), and
// keeps a read-only view's inputs disabled. The handlers keep the pages'
// cross-field rules (the country's networks, the panic-dial rows shown)
// and their questions; the field rules are the collaborator's.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "ui/unit_window/Unit_Record_Page.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// What a line-settings page asks of the window that holds it.
struct TCassedoTallisar_Line_Host {
    // The unit the window shows (none: none).
    std::function<TCassedoTallisar*()> Unit;
    // The window fills its controls: the handlers that check it store nothing.
    std::function<bool()> Updating;
    // The window's box (tests answer it).
    TMessageBoxFunction Box;
};

template <class TRecord> class TCassedoTallisar_Line_Page : public TUnit_Record_Page<TRecord> {
public:
    TCassedoTallisar_Line_Page(const TCassedoTallisar_Line_Host& host, const char* objectName, const char* operation);
    TCassedoTallisar* Unit() const { return m_host.Unit ? m_host.Unit() : nullptr; }
    // Fills the page from the unit's record under the loading flag (nothing
    // without one) and keeps a read-only view's inputs disabled.
    void FillFromUnit();

protected:
    bool Edit(const std::function<void(TRecord&)>& edit) override;
    bool Record(TRecord& rec) const override;
    bool UnitPresent() const override { return Unit() != nullptr; }
    bool SetUnitLoading(bool on) override;
    bool UnitLoading() const override;
    bool UnitReadOnly() const override;
    bool Updating() const { return m_host.Updating && m_host.Updating(); }
    // The unit, while it is whole and the window does not fill its controls.
    TCassedoTallisar* EditingUnit() const;
    // A warning box with Text.
    void Note(const char* text);
    // A refused text: a beep and a warning naming the field.
    void Refuse(const QByteArray& text);

    TCassedoTallisar_Line_Host m_host;
    const char* m_operation;
};

extern template class TCassedoTallisar_Line_Page<TCassedoTallisar_CODEC_Configuration>;
extern template class TCassedoTallisar_Line_Page<TCassedoTallisar_IP_Card_Configuration>;

class TCassedoTallisar_Isdn_Settings_Page : public TCassedoTallisar_Line_Page<TCassedoTallisar_CODEC_Configuration> {
public:
    explicit TCassedoTallisar_Isdn_Settings_Page(const TCassedoTallisar_Line_Host& host);
    // The unit's interface fill writes these controls by name.
    void Fill(const TCassedoTallisar_CODEC_Configuration&) override { }

    void cmbIsdnCountryChange();
    void cmbIsdnNetworkChange();
    void cmbIsdnRedialAttemptsChange();

    QComboBox* cmbIsdnCountry = nullptr;
    QComboBox* cmbIsdnNetwork = nullptr;
    QLineEdit* edtDialTimeOut = nullptr;
    QComboBox* cmbIsdnRedialAttempts = nullptr;
    QCheckBox* chkIsdnPanicDial = nullptr;
    QCheckBox* chkIsdnSdRedial = nullptr;
    QCheckBox* chkIsdnLayer1TeiDrop = nullptr;
    QCheckBox* chkIsdnDov = nullptr;
    QCheckBox* chkIsdnCallingOn = nullptr;
    QCheckBox* chkIsdnFixedIsdn = nullptr;
    QCheckBox* chkIsdnDiagnosticsEnabled = nullptr;
    std::array<QLineEdit*, 8> edtIsdnB {};
    std::array<QLineEdit*, 8> edtIsdnSpidB {};
};

// Rows 1-8 at 0-7.
class TCassedoTallisar_Panic_Dial_Page : public TCassedoTallisar_Line_Page<TCassedoTallisar_CODEC_Configuration> {
public:
    explicit TCassedoTallisar_Panic_Dial_Page(const TCassedoTallisar_Line_Host& host);
    // The rows' interfaces, entries and master/slave choices; the entry
    // lists are the window's speed dials and IP profiles.
    void Fill(const TCassedoTallisar_CODEC_Configuration& rec) override;

    void cmbPanicDialIFChange(int row);
    void cmbPanicDialEntryChange(int row, QComboBox* sender);
    void cmbPanicDialMSChange(int row);
    void cmbPanicDialNumberChange();
    void UpdatePanicDialHeadings();

    QCheckBox* chkPanicDialEnabled = nullptr;
    QComboBox* cmbPanicDialNumber = nullptr;
    QLabel* lblPanicDialMS = nullptr;
    QLabel* lblPanicDialEntry = nullptr;
    std::array<QComboBox*, 8> cmbPanicDialIF {};
    std::array<QComboBox*, 8> cmbPanicDialISDN {};
    std::array<QComboBox*, 8> cmbPanicDialIP {};
    std::array<QComboBox*, 8> cmbPanicDialMS {};
};

class TCassedoTallisar_Sip_Settings_Page : public TCassedoTallisar_Line_Page<TCassedoTallisar_IP_Card_Configuration> {
public:
    explicit TCassedoTallisar_Sip_Settings_Page(const TCassedoTallisar_Line_Host& host);
    // The unit's interface fill writes these controls by name.
    void Fill(const TCassedoTallisar_IP_Card_Configuration&) override { }

    void cmbSipIpPortChange();
    void cmbSipPacketSizeChange();
    void cmbSipLatencyComboboxChange();
    void cmbSipQosComboBoxChange();
    void cmbRouteDirectionChange();

    QCheckBox* chkPeerToPeer = nullptr;
    QLineEdit* edtSipServerAddress = nullptr;
    QLineEdit* edtSipReregTime = nullptr;
    QLineEdit* edtLocalSipUserName = nullptr;
    QLineEdit* edtLocalSipPassword = nullptr;
    // RTP from, RTP to, aux from, aux to, FEC from, FEC to.
    std::array<QSpinBox*, 6> PortEdits {};
    QComboBox* cmbSipIpPort = nullptr;
    QComboBox* cmbSipPacketSize = nullptr;
    QComboBox* cmbSipLatencyCombobox = nullptr;
    QComboBox* cmbSipQosComboBox = nullptr;
    QComboBox* cmbRouteDirection = nullptr;
};
