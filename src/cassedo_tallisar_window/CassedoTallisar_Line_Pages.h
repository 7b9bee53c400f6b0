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
#include "cassedo_tallisar_window/CassedoTallisar_Record_Page.h"
#include "platform/System_Info.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// A line-settings page: a codec record page with the few helpers its
// handlers share.
template <class TRecord> class TCassedoTallisar_Line_Page : public TCassedoTallisar_Record_Page<TRecord> {
public:
    using TCassedoTallisar_Record_Page<TRecord>::TCassedoTallisar_Record_Page;
    using TCassedoTallisar_Record_Page<TRecord>::Unit;
    // Fills the page from the unit's record under the loading flag (nothing
    // without one) and keeps a read-only view's inputs disabled.
    void FillFromUnit()
    {
        TRecord rec;
        if (!this->Record(rec))
            return;
        this->PutBack([&] { this->Fill(rec); });
        this->KeepReadOnly();
    }

protected:
    // The unit, while it is whole and the window does not fill its controls.
    TCassedoTallisar* EditingUnit() const
    {
        TCassedoTallisar* unit = Unit();
        return unit && !unit->Destroying() && !this->Updating() ? unit : nullptr;
    }
    // A refused text: a beep and a warning naming the field.
    void Refuse(const QByteArray& text)
    {
        platform::Beep();
        this->Warn(text.constData());
    }
};

class TCassedoTallisar_Isdn_Settings_Page : public TCassedoTallisar_Line_Page<TCassedoTallisar_CODEC_Configuration> {
public:
    explicit TCassedoTallisar_Isdn_Settings_Page(const TCassedoTallisar_Pages_Host& host);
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
    explicit TCassedoTallisar_Panic_Dial_Page(const TCassedoTallisar_Pages_Host& host);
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
    explicit TCassedoTallisar_Sip_Settings_Page(const TCassedoTallisar_Pages_Host& host);
    // The unit's interface fill writes these controls by name.
    void Fill(const TCassedoTallisar_IP_Card_Configuration&) override { }

    void cmbSipIpPortChange();
    void cmbSipPacketSizeChange();
    void cmbSipLatencyComboboxChange();
    void cmbSipQosComboBoxChange();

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
