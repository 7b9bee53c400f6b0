#pragma once
// What the commit of a codec unit's edits needs of the operator and of the
// window besides its unit's records: the base's checks, boxes and pumps,
// and the window's preset editors and SIP entry the commit reads (and the
// parts it redraws).
//
// TCassedoTallisar::CommitConfiguration and CommitChanges run on the unit's
// own host, whose window parts are its open window's (ICassedoTallisar_View);
// the unit's commit part (TCassedoTallisar_Commit, below) runs on any host:
//
//   unit.Commit().CommitWith(true, host);   // every box through host.Show
#include "base/Unit_Commit_Prompt.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"

#include <QByteArray>

class TCassedoTallisar_Commit_Host : public TUnit_Commit_Host {
public:
    // The window's preset editors read into presets: false (nothing read)
    // without such an editor. The audio profile editor also answers whether
    // its IMUX choice is shown.
    virtual bool ReadAudioProfileEditor(TAudioProfile& /*profile*/, bool& /*imuxShown*/) const { return false; }
    virtual bool ReadIPProfileEditor(TIPProfile& /*profile*/) const { return false; }
    virtual bool ReadSpeedDialEditor(TISDN_SpeedDial& /*speedDial*/) const { return false; }
    // The SIP address book page's user name text: false (nothing read)
    // without that page.
    virtual bool ReadSipUserName(QByteArray& /*name*/) const { return false; }
    // The IP profile editor shows the profile as the commit clamped it.
    virtual void ShowEditedIPProfile(const TIPProfile& /*profile*/, const TAudioProfile& /*audioProfile*/) { }
    // The "Profile invalid - see hints" button of the IP profile page goes.
    virtual void HideProfileInvalidButton() { }
    // The committed configuration forgets that a transport note was shown.
    virtual void ClearTransportNoteShown() { }
};

// The commit of a codec unit: the checks and questions before anything is
// sent, the fixed order of sends, the preset editors' checks and the aux
// settings that travel in the codec record. Every TCassedoTallisar owns one
// and reaches it, as tests do, through unit->Commit().
class TCassedoTallisar_Commit {
public:
    explicit TCassedoTallisar_Commit(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Commit(const TCassedoTallisar_Commit&) = delete;
    TCassedoTallisar_Commit& operator=(const TCassedoTallisar_Commit&) = delete;

    // The send sequence alone (no validation): every modified section in
    // its fixed order. The Connection Wizard and mode changes use it too.
    void CommitChanges(TCassedoTallisar_Commit_Host& host);
    // Checks the whole edit, asks the questions it calls for, starts the
    // configuring wait and sends (CommitChanges); every box, pause and read
    // of the window goes through Host. Every check, the preset editors'
    // included, runs before the first send: a refusal sends nothing and
    // leaves every flag, pending edit and record as it was. A second commit
    // of the unit while one runs is refused with a console line, and so is
    // a commit in a read-only view.
    void CommitWith(bool confirm, TCassedoTallisar_Commit_Host& host);
    // The subnet mask and the unit address of Record; false with Error set
    // at the first failure (shown as a box when Show).
    bool CheckMcuAddresses(const TCassedoTallisar_MCU_Configuration& record, bool show, QByteArray& error);
    // The held aux settings against the edited MCU and IP card records;
    // a refusal is shown.
    bool CheckAuxSettings(TCassedoTallisar_Commit_Host& host);
    // Read the window's preset editor, check it and store it as preset
    // Number; false (a refusal shown) when it fails, false without a window.
    bool ValidateAudioProfileEdit(int number, TCassedoTallisar_Commit_Host& host);
    bool ValidateIPProfileEdit(int number, TCassedoTallisar_Commit_Host& host);
    // Folds Aux into the held codec record and sends it for slot 1.
    TCassedoTallisar_Send SendAuxSettings(const TCassedoTallisar_Aux_Configuration& aux);
    // The codec record's aux control and relay control bytes.
    quint8 EncodeAuxControl(const TCassedoTallisar_Aux_Configuration& aux) const;
    static quint8 EncodeRelayControl(const TCassedoTallisar_Aux_Configuration& aux);

    // The commit's settle after an audio change: steps of 100 ms with
    // events running, before the codec is read again.
    static constexpr int SettleSteps = 111;
    static constexpr int SettleStepMs = 100;
    static constexpr int ConfiguringWaitMs = 5000;
    static constexpr int AudioConfiguringWaitMs = 9000;
    // The codec time-outs a commit sends lie in 4..250.
    static constexpr int MinimumCodecTimeout = 4;
    static constexpr int MaximumCodecTimeout = 250;
    static constexpr const char* CommitOperation = "Commit";
    static constexpr const char* CommitSendsOperation = "Commit sends";
    static constexpr const char* EmulatedCommitText
        = "This unit is emulated and therefore you cannot commit any changes to it.";
    static constexpr const char* PasswordMismatchText
        = "Unit password confirmation failed. The two entered passwords do not match.";
    static constexpr const char* ConfirmCommitText = "Are you sure you wish to change the configuration?";

private:
    // The refusal of an edited preset (empty: it may be stored).
    QByteArray AudioProfileProblem(const TAudioProfile& profile, bool imuxShown) const;
    QByteArray IPProfileProblem(const TIPProfile& profile) const;
    // QoS to 63, the packet size to 128..1280 (0 stays: automatic), the
    // latency to 20..4000.
    static void ClampIPProfile(TIPProfile& profile);
    // A refusal or notice of the commit, beeping first where asked;
    // answers Yes.
    bool Prompt(TUnit_Box kind, const QByteArray& text, bool beep);

    TCassedoTallisar& m_unit;
};
