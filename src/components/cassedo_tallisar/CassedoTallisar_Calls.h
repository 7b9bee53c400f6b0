#pragma once
// The calls and modes of a codec unit: the ISDN, IP and dual-destination
// dials and drops with the selections of the next call, the running IP
// call, queued connections and the opening of the Connection Wizard
// (CassedoTallisar_Calls.cpp); the primary and backup mode choices, the
// preset editors' selections and the connection setup displays of the
// window and the wizard (CassedoTallisar_Modes.cpp). Every TCassedoTallisar
// owns one; the window, the wizard and the tests reach it through
// unit->Calls():
//
//   unit->Calls().SelectIPProfile(5);   // the call's IP profile
//   unit->Calls().ConnectIP();          // "Connect"
#include "cassedo_tallisar/CassedoTallisar.h"

#include <QByteArray>
#include <QTimer>

#include <functional>

class IUnitMenuHost;
namespace platform {
class TOperationGuard;
}

class TCassedoTallisar_Calls {
public:
    explicit TCassedoTallisar_Calls(TCassedoTallisar& unit);
    TCassedoTallisar_Calls(const TCassedoTallisar_Calls&) = delete;
    TCassedoTallisar_Calls& operator=(const TCassedoTallisar_Calls&) = delete;

    // ---- Call selections
    // The speed dial of the call being set up with the audio profile its
    // entry names, and the IP profile of the next IP call (-1: none).
    int CallSpeedDial = -1;
    int CallDialAudioProfile = 0;
    int CallIPProfile = -1;
    // The profiles and speed dials the window shows (-1: none).
    int ShownSpeedDial = -1;
    int ShownIPProfile = -1;
    // The speed dials of the two lines of a dual-destination call (-1: none).
    int DualLine2SpeedDial = -1;
    int DualLine1SpeedDial = -1;
    // The cost code of the next call: at most 6 characters.
    QByteArray CostCode;
    void SetCostCode(const QByteArray& text);

    // ---- Running call
    // Reads the running IP call: the MCU record (asked for again when
    // nobody shows the unit or none is held), then the IP profile and
    // audio profile it names. False, outputs empty (number -1), unless the
    // unit runs IP and both presets arrived within the waits (50 steps of
    // 20 ms each, keyed by the unit; events run meanwhile).
    bool ReadRunningIPCall(TIPProfile& ipProfile, TAudioProfile& audioProfile, int& profileNumber);
    // Small refreshes of the unit window.
    void ShowPanicDialSettingsQuietly();
    void ShowDialAudioInfo();
    void HideWizardButton();

    // ---- Call control (CassedoTallisar_Calls.cpp)
    // The audio profile of the next IP call (-1: none chosen).
    int CallIPAudioProfile = -1;
    // Set while a received IP profile is put onto the window: selections
    // made meanwhile are stored but neither queued nor requested.
    bool ShowingIPProfile = false;
    // The speed dial whose arrival refreshes the dial audio display (-1: none).
    int AwaitedDialAudioSpeedDial = -1;
    static constexpr const char* LinearIsdnText
        = "Invalid Audio Profile: Linear Audio algorithms cannot be used in the ISDN mode";
    static constexpr const char* LatencyMismatchText
        = "Selected Packet Size, Audio Rate and Buffer latency do not match. IP Connection cancelled";
    static QByteArray PacketTooSmallText(int minimum);
    static constexpr const char* NotConnectedText = "The unit is not connected";
    static constexpr const char* CallReadOnlyText = "A read-only user cannot place or drop calls.";
    static constexpr const char* X21ModeQuestion
        = "This unit is running in X21 primary mode.\r\nDo you really want to switch it to IP or ISDN mode?";
    static constexpr const char* BackupModeQuestion
        = "This unit has a backup mode enabled.\r\nIf you open Connection Wizard the backup mode will be "
          "disabled.Do you want to open Connection wizard?";
    // The IP drop's waits: fast-poll ticks of the drop display, and the
    // configuring wait.
    static constexpr int IPDropWaitTicks = 70;
    static constexpr int IPDropConfiguringMs = 7000;
    // The dials, connects and drops answer whether their message was sent.
    // Each refuses a read-only user, a read-only view and a remote lock-out
    // (console line, nothing sent). Refused calls beep and show their text
    // (the unit's message box) and keep the selections. The MCU record a
    // dial or connect sends first is the unit's own last record with only
    // the call selection changed; the operator's unsent edits and section
    // flags stay as they are.
    // One ISDN dial and one IP connect of the unit at a time: a dial or
    // connect asked for while one is being prepared or sent (its waits run
    // events: a second press, a queued connection) is ignored (console
    // line, false). The window's Dial press holds IsdnDialOperation from the
    // press on, and asks IsdnDialRunning before it starts.
    static constexpr const char* IsdnDialOperation = "ISDN dial";
    static constexpr const char* IPConnectOperation = "IP connect";
    bool IsdnDialRunning() const;
    bool IPConnectRunning() const;
    bool DialIsdn();
    bool DropIsdn();
    bool ConnectIP();
    // Sends the IP drop (type 32) and starts the drop and configuring waits.
    void DropIP();
    void SelectSpeedDial(int speedDial);
    // False only when the choice had to go to the unit and the unit's
    // record as last written did not come: the operator has been told
    // (TellNoCurrentRecord), and a dial that follows stops there rather
    // than tell it again.
    bool SetCallSpeedDial(int speedDial);
    // Queues a read of SpeedDial (unless an IP profile is shown) whose
    // arrival refreshes the dial audio display.
    void ReadAwaitedSpeedDial(int speedDial);
    void SelectDialAudioProfile(int audioProfile);
    void SelectIPProfile(int ipProfile);
    void SetCallIPProfile(int ipProfile);
    void SelectIPAudioProfile(int audioProfile);
    // An edit of the held MCU record (IP primary mode only), not sent.
    void SetIPCallChoices(int ipProfile, int audioProfile);
    // Dual-destination ISDN: the two lines' speed dials, dials and drops
    // (type 61 sub-codes 1-4).
    void SetDualLine1SpeedDial(int speedDial);
    void SetDualLine2SpeedDial(int speedDial);
    void SelectDualLine1SpeedDial(int speedDial) { SetDualLine1SpeedDial(speedDial); }
    void SelectDualLine2SpeedDial(int speedDial) { SetDualLine2SpeedDial(speedDial); }
    bool DialDualLine1();
    bool DialDualLine1Number(const QByteArray& number);
    bool DialDualLine2();
    bool DialDualLine2Number(const QByteArray& number);
    bool DropDualDestinationLine1();
    bool DropDualDestinationLine2();
    bool HasDualDestinationState() const { return m_unit.DualDestinationState.Received; }
    bool IsDualLine1Up() const { return m_unit.DualDestinationState.Received && m_unit.DualDestinationState.Line1Up; }
    bool IsDualLine2Up() const { return m_unit.DualDestinationState.Received && m_unit.DualDestinationState.Line2Up; }
    bool IsDualDestinationActive() const { return IsDualLine1Up() || IsDualLine2Up(); }
    // The running-call tests by primary mode.
    bool IsIsdnCallActive() const;
    bool IsX21CallRunning() const { return true; }
    bool IsIPCallRunning() const;
    bool IsIsdnCallRunning() const { return IsIsdnCallActive(); }
    bool IsSipCallRunning() const { return m_unit.SipCallState[0] != 0; }
    bool HasActiveConnectionFlag() const { return m_unit.ConnectionActiveByte() != 0; }
    // Starts the connection QueuedConnection holds (the unit's slot 88);
    // true when a call was started. A timed connection then arms the
    // auto-disconnect once the unit reports the connection within 32 s.
    // While the Connection Wizard is open nothing starts, and the dropped
    // connection is reported on the console and in the event log.
    bool StartQueuedConnection();
    // The checks and questions before the Connection Wizard opens; Host
    // shows the boxes.
    void OpenConnectionWizard(IUnitMenuHost& host);
    // The fast poll's part when speed dial Number arrived: the dial audio
    // display is refreshed once for the awaited speed dial.
    void DialAudioSpeedDialArrived(int number);
    // The window's red connection-setup caption of a queued start or an
    // auto-disconnect (only while the window shows this unit); the caption
    // turns back to "Connection Setup" when the label timer (4,000 ms,
    // single shot) runs out.
    static constexpr int ConnectionSetupLabelMs = 4000;
    QTimer ConnectionSetupLabelTimer;
    void ShowConnectionSetupNote(bool autoDisconnect);
    void ConnectionSetupLabelTimerTick();

    // ---- Mode selection and profile editing (CassedoTallisar_Modes.cpp)
    // The window's and the wizard's choices of modes and presets. Mode and
    // backup choices go into the held MCU record (a copy changed and stored
    // through SetMcuConfiguration) and wait for the commit. Each change is
    // refused, with a console line and nothing changed, for a read-only
    // user or view and under a remote lock-out.
    // Primary mode 0 stand-by, 1 X21, 2 IP, 3 ISDN, 4 SIP: the selection
    // follows the mode's own choice (SIP keeps the selection).
    void SetOperatingMode(int mode);
    // Backup mode 0 none, 1 X21, 2 IP, 3 ISDN, 5 SD card (which keeps the
    // selection); then the backup list shows the choice.
    void SetBackupMode(int mode);
    // List texts ("12. Studio"): the number before the first ".".
    void SetX21AudioProfileChoice(const QByteArray& text);
    void SetIsdnBackupSpeedDial(const QByteArray& text);
    void SetIPBackupProfile(const QByteArray& text);
    // Applies audio profile Number (its algorithm Algorithm) to the running
    // call (type 78) after the checks of the reported mode; in IP mode the
    // call's IP profile is read first, waiting at most ApplyWaitSteps steps
    // of ApplyWaitStepMs (keyed by the unit; a second apply meanwhile is
    // refused). True when the apply was sent.
    static constexpr int ApplyWaitSteps = 100;
    static constexpr int ApplyWaitStepMs = 20;
    static constexpr const char* LinearNotIsdnX21Text = "Linear Audio algorithms cannot be used with ISDN or X21";
    static constexpr const char* NotIsdnCompatibleText = "This Audio Profile is not ISDN compatible";
    static constexpr const char* PacketSizeTooSmallText
        = "IP Packet Size too small for the Algorithm and Bit Rate in this Audio Profile ";
    static constexpr const char* PacketLatencyMismatchText
        = "IP Packet Size, Buffer Latency and the Bit Rate in this Audio Profile do not match";
    bool ApplyAudioProfile(int number, int algorithm);
    // The editors' selections: the preset shown (ShownSpeedDial,
    // ShownIPProfile) and the numbers last chosen there. The audio profile
    // editor's are with the audio and profile editing below.
    int ChosenSpeedDialNumber = -1;
    int ChosenIPProfileNumber = -1;
    // A number outside the speed dials selects the last one, with a beep.
    void ShowSpeedDialNumber(int number);
    void SelectSpeedDialForEdit(int number);
    void ShowEditedSpeedDial(int number);
    // A number outside the IP profiles only beeps.
    void ShowIPProfileNumber(int number);
    void SelectIPProfileForEdit(int number);
    void ShowReceivedIPProfile(int number);
    // What the "Profile invalid - see hints" button's hint offers.
    int ProfileHintPacketSize = 0;
    int ProfileHintLatency = 0;
    double ProfileHintFactor = 0;
    bool ProfileInvalidShown = false;
    void WriteSpeedDial(int number);
    void WriteIPProfile(int number);
    // Audio profile Number (0-24) uses a linear algorithm (15 or 17).
    bool IsLinearAudioProfile(int number) const;
    // The state nibble of B channel 1-8 of the last type 24 reply (0
    // outside 1-8).
    int GetChannelStatus(int channel) const;
    bool IsMivaneModel() const { return m_unit.QelUnitType() == utMivane; }
    // Demo profiles 1-24 of an emulated unit (profile 0 stays empty).
    void LoadAudioProfileTemplates();
    // The editors' change notifications: ignored while ShowingIPProfile;
    // else the named preset becomes a pending edit and the unit enters the
    // modified state (the audio profile's are with the audio editing below).
    void SpeedDialEdited(int number);
    // Answers audio profile P's ISDN channel count (-1 for P < 0).
    int SpeedDialAudioProfileChanged(int audioProfile);
    void IPProfileEdited();
    void IPProfileAudioProfileChanged(int audioProfile);
    void SipAddressBookEntryEdited(int entry);

    // ---- Connection setup display refresh (CassedoTallisar_Modes.cpp)
    // What the window and the wizard show of the running or next call. A
    // refresh sends read requests only: it never writes to the unit and
    // never enters the modified state.
    static constexpr const char* NoProfilesText = "None defined for this mode";
    static constexpr const char* CustomIPText = "Custom IP configuration";
    static constexpr const char* ManualSettingsText = "Manual Settings";
    static constexpr int WaitingForStatusTicks = 120;
    void RefreshIsdnAudioDisplay();
    void RefreshIPConnectionDisplay();
    void SetRefreshing(bool value);
    void FillAudioProfileLists();
    void FillX21AudioProfileList();
    void FillIsdnAudioProfileList();
    void FillSpeedDialList();
    void FillIPProfileList();
    void RefreshModeStatus();
    void ShowBackupSelection(int mode);
    // Page: an ICassedoTallisar_View::TConnectionPage.
    void RefreshConnectionPage(int page);
    void RefreshSipConnectPage();
    void ShowTestAudioLevels();

private:
    TCassedoTallisar& m_unit;
    // Up to Steps steps of StepMs until Done, keyed by the unit; false when
    // it did not come, the wait was cancelled or the unit is going.
    bool WaitOnUnit(const char* operation, int steps, int stepMs, const std::function<bool()>& done);
    // The running call's waits: the unit's reply wait (1 s, WaitForReply).
    bool WaitForRunningCall(const std::function<bool()>& done);
    // True (console line) when a read-only user, view or lock-out refuses
    // Operation.
    bool RefuseCall(const char* operation) const;
    // True (console line) when Guard, of Operation, was not acquired: one
    // is already being prepared or sent.
    bool CallAlreadyRunning(const platform::TOperationGuard& guard, const char* operation) const;
    // Sends the unit's MCU record with the call's selection (and, with
    // SetAudio, its audio profile) changed (SendMcuChange); false when it
    // was not sent, the operator told where the unit's record as written
    // did not come.
    bool SendCallSelection(int selection, bool setAudio, int audioProfile);
    // The two audio debug lines of the window, cleared first.
    void ShowDialAudioLines(const char* head, int profile);
    bool DialDualLine(int line, const QByteArray* number);
    // True (console line) when a read-only user or view or a lock-out
    // refuses Operation.
    bool RefuseModeChange(const char* operation) const;
    // The speed dial the ISDN displays show, in range (0 when beyond).
    int DisplayedSpeedDial(int choice) const;
    bool ViewOpen() const;
    bool ConnectionPageShown(int page) const;
};
