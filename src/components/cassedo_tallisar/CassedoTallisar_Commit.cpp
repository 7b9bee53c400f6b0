// Committing the unit window's edits: validation, questions and the fixed
// order of sends, the preset editors' checks, the aux settings that travel
// in the codec record, and the hot keys.
#include "CassedoTallisar.h"

#include "base/Unit_Object_Commit_Host.h"
#include "cassedo_tallisar/CassedoTallisar_Commit.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "platform/Wait_Helper.h"
#include "sip/Sip_Unit_Operations.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

#include <algorithm>

namespace {

// The MPEG algorithms whose 384 kbit/s rate ISDN cannot carry.
bool IsIsdnMpegAlgorithm(int algorithm)
{
    switch (algorithm) {
    case 3: case 5: case 8: case 12: case 13: case 18: return true;
    default: return false;
    }
}

// The MPEG algorithms that need the automatic packet size towards IP DEZUV
// hardware.
bool IsPacketMpegAlgorithm(int algorithm) { return algorithm == 6 || IsIsdnMpegAlgorithm(algorithm); }

constexpr int Rate384 = 17;
constexpr int MaximumQos = 63;
constexpr int SmallestPacketSize = 128;
constexpr int MaximumPacketSize = 1280;
constexpr int MinimumLatency = 20;
constexpr int MaximumLatency = 4000;

QByteArray Number(int n) { return QByteArray::number(n); }

// A refusal, notice or question of the commit, beeping first where asked;
// answers Yes.
bool Ask(TUnit_Commit_Host& host, TUnit_Box kind, const QByteArray& text, bool beep)
{
    TUnit_Commit_Prompt prompt;
    prompt.Kind = kind;
    prompt.Beep = beep;
    prompt.Text = text;
    return host.Show(prompt);
}

// Sleep(Ms), then messages once; false when the unit went meanwhile.
bool SendPause(TUnit_Commit_Host& host, int ms) { return host.Pump(ms) && host.Pump(); }

// The unit's own host: its boxes, pumps and sends, and its open window's
// editors.
class TUnitHost : public TUnit_Object_Commit_Host<TCassedoTallisar_Commit_Host> {
public:
    explicit TUnitHost(TCassedoTallisar& unit) : TUnit_Object_Commit_Host(unit), m_unit(unit) { }
    bool ReadAudioProfileEditor(TAudioProfile& profile, bool& imuxShown) const override
    {
        // The view is asked for at each call, not kept, since it can be null. False then tells the
        // caller that there is no editor content to check or store.
        const ICassedoTallisar_View* view = m_unit.FamilyView();
        return view && view->ReadAudioProfileEditor(profile, imuxShown);
    }
    bool ReadIPProfileEditor(TIPProfile& profile) const override
    {
        const ICassedoTallisar_View* view = m_unit.FamilyView();
        return view && view->ReadIPProfileEditor(profile);
    }
    bool ReadSpeedDialEditor(TISDN_SpeedDial& speedDial) const override
    {
        const ICassedoTallisar_View* view = m_unit.FamilyView();
        return view && view->ReadSpeedDialEditor(speedDial);
    }
    bool ReadSipUserName(QByteArray& name) const override
    {
        const ICassedoTallisar_View* view = m_unit.FamilyView();
        if (!view)
            return false;
        name = view->SipUserNameText();
        return true;
    }
    void ShowEditedIPProfile(const TIPProfile& profile, const TAudioProfile& audioProfile) override
    {
        if (ICassedoTallisar_View* view = m_unit.FamilyView())
            view->ShowEditedIPProfile(profile, audioProfile);
    }
    void HideProfileInvalidButton() override
    {
        if (ICassedoTallisar_View* view = m_unit.FamilyView())
            view->HideProfileInvalidButton();
    }
    void ClearTransportNoteShown() override
    {
        if (ICassedoTallisar_View* view = m_unit.FamilyView())
            view->ClearTransportNoteShown();
    }

private:
    TCassedoTallisar& m_unit;
};

} // namespace

// ---- Prompts ------------------------------------------------------------------------------------

bool TCassedoTallisar_Commit::Prompt(TUnit_Box kind, const QByteArray& text, bool beep)
{
    TUnit_Commit_Prompt prompt;
    prompt.Kind = kind;
    prompt.Beep = beep;
    prompt.Text = text;
    return m_unit.AskCommitPrompt(prompt);
}

// ---- Hot keys -----------------------------------------------------------------------------------

void TCassedoTallisar::ConfigHotKey(bool commit)
{
    TUnitModelBase::ConfigHotKey(commit);
    // Only edits waiting in the window (the tile shows its buttons then).
    if (!Tile || !Tile->CommitButtonsShown())
        return;
    if (commit)
        CommitConfiguration(true);
    else
        RefreshSlot(0);
}

// ---- Commit -------------------------------------------------------------------------------------

void TCassedoTallisar::CommitConfiguration(bool confirm)
{
    TUnitModelBase::CommitConfiguration(confirm);
    TUnitHost host(*this);
    Commit().CommitWith(confirm, host);
}

// Runs every refusal and question first and sends only after the last one is passed. A refusal
// returns with the edits still waiting, so they can be corrected and committed again. From
// CommitChanges on, events can run and the unit can go, so each wait is followed by a test before
// the unit is touched again.
void TCassedoTallisar_Commit::CommitWith(bool confirm, TCassedoTallisar_Commit_Host& host)
{
    if (m_unit.RefuseReadOnlyAccess("Commit"))
        return;
    // The waits inside let events run: a second commit (a click or a key
    // meanwhile) is refused rather than nested.
    platform::TOperationGuard guard(&m_unit, CommitOperation);
    if (!guard.Acquired()) {
        Console().AddError("Commit to " + m_unit.IPAddress() + " refused: a commit to the unit runs");
        return;
    }
    if (host.IsEmulated()) {
        Ask(host, TUnit_Box::Error, EmulatedCommitText, false);
        // Leaving the modified state takes the tile's buttons away.
        host.MarkNotModified();
        return;
    }
    const TCassedoTallisar_MCU_Configuration* edited = m_unit.McuConfiguration();
    if (m_unit.McuModified && m_unit.ConfiguredIPAddressInUse()) {
        QByteArray address;
        m_unit.GetConfiguredIPAddress(address);
        Ask(host, TUnit_Box::Error,
            "Configuration changes cannot be applied, because a Unit with the new IP Address: \r\n" + address
                + " already exists in the Family Tree",
            true);
        return;
    }
    // The held MCU record already carries the edits, so this tests the address and mask that are
    // about to be sent. An empty prompt text means there is no objection.
    if (m_unit.McuModified && edited) {
        const TUnit_Commit_Prompt refusal = UnitAddressPrompt(edited->UnitIPAddress, edited->SubnetMask);
        if (!refusal.Text.isEmpty()) {
            host.Show(refusal);
            return;
        }
    }
    // A changed MCU record is enough to test the aux settings again, because the primary mode
    // decides which of them are allowed: going to primary mode 1 while AuxDataMode is 1 is refused
    // even though no aux field was edited.
    if ((m_unit.AuxModified || m_unit.McuModified) && !CheckAuxSettings(host))
        return;

    // The preset editors are checked here, before anything is sent, so a
    // refused edit never leaves part of the configuration sent.
    if (m_unit.PendingAudioProfileEdit >= 0) {
        const int number = m_unit.PendingAudioProfileEdit;
        TAudioProfile profile;
        bool imuxShown = false;
        // Works on a copy read from the editor; the held profile stays as it was until
        // ValidateAudioProfileEdit stores it during the sends. Without an editor to read, this
        // block is passed over.
        if (host.ReadAudioProfileEditor(profile, imuxShown)) {
            const int users = m_unit.Sip().CountSpeedDialsUsingAudioProfile(number);
            const QByteArray n = Number(number);
            // With speed dials using the profile, a linear algorithm is refused outright, whereas
            // merely losing the ISDN mark is put as a question. With no users neither applies.
            if (users > 0 && IsLinearAlgorithm(profile.Algorithm)) {
                Ask(host, TUnit_Box::Error,
                    "A Linear Audio Algorithm has been selected for Audio Profile " + n + ".\r\nThis Audio Profile is "
                        "used in " + Number(users) + " Speed Dial(s), but it is incompatible with ISDN",
                    true);
                return;
            }
            if (users > 0 && !profile.IsdnApplicable
                && !Ask(host, TUnit_Box::WarningYesNo,
                    "Audio Profile " + n + " is made non-ISDN compatible\r\nThis Audio Profile is currently used in "
                        + Number(users) + " Speed Dial(s)\r\nDo you want to continue?",
                    true))
                return;
            const QByteArray problem = AudioProfileProblem(profile, imuxShown);
            if (!problem.isEmpty()) {
                Ask(host, TUnit_Box::Error, problem, true);
                return;
            }
        }
    }
    if (m_unit.PendingIPProfileEdit >= 0) {
        TIPProfile profile;
        if (host.ReadIPProfileEditor(profile)) {
            // Clamped before the test, as ValidateIPProfileEdit does later, so both judge the same
            // numbers: a typed packet size of 100 is tested as 128.
            ClampIPProfile(profile);
            const QByteArray problem = IPProfileProblem(profile);
            if (!problem.isEmpty()) {
                Ask(host, TUnit_Box::Error, problem, true);
                return;
            }
        }
    }

    // Peer-to-peer operation is passed on to the SIP address tests below and also drops the test
    // of the server address. An empty server address passes in either case.
    const bool peerToPeer = m_unit.m_sipServer.PeerToPeer != 0;
    if (m_unit.LocalSipUsersModified && !IsValidSipUri(m_unit.m_localSipUsers.UserAddress.left(64), peerToPeer)) {
        Ask(host, TUnit_Box::Error, "Local SIP user is invalid", true);
        return;
    }
    if (m_unit.SipServerModified && !peerToPeer && !m_unit.m_sipServer.ServerAddress.isEmpty()
        && !IsValidSipServerAddress(m_unit.m_sipServer.ServerAddress)) {
        Ask(host, TUnit_Box::Error, "SIP Server Address is invalid", true);
        return;
    }
    if (m_unit.DnsChanged
        && !Ask(host, TUnit_Box::WarningYesNo,
            "DNS server addresses have been modified. The unit will need to reboot to apply the new settings. "
            "Continue?",
            false))
        return;
    if (m_unit.SpidChanged) {
        Ask(host, TUnit_Box::Warning,
            "Please note: changes to the SPIDs will cause the unit to reboot for the changes to take effect", false);
        // Cleared as soon as the notice was shown, so it does not come up again on the next
        // attempt if a later question ends this commit.
        m_unit.SpidChanged = false;
    }
    // An empty name and the local user placeholder are accepted as they stand; other text must be
    // a valid SIP address.
    if (QByteArray name; m_unit.PendingSipEntryEdit >= 0 && host.ReadSipUserName(name)) {
        if (!name.isEmpty() && name != SipPlaceholder::LocalUserAddress && !IsValidSipUri(name, peerToPeer)) {
            Ask(host, TUnit_Box::Error, "Configured SIP address is invalid", true);
            return;
        }
    }
    if (m_unit.UnitPasswordEntered && !m_unit.TypingsMatch()) {
        Ask(host, TUnit_Box::Error, PasswordMismatchText, true);
        return;
    }
    // True only for the step from off to on: the unit does not require authentication yet, but the
    // edited record does. Turning it off, or leaving it on, gives no notice and does not close the
    // window afterwards.
    const bool enablesAuthentication = !m_unit.AuthenticationRequired && edited && edited->AuthenticationRequired;
    QByteArray notice;
    if (enablesAuthentication)
        notice = "Enabling authentication should not be combined with other unit configuration changes as these will "
                 "be ignored after the authentication comes into effect.\r\n";
    if (m_unit.UnitPasswordEntered)
        notice += "Please ensure you are using a secure network link before configuring the unit password.\r\n";
    // Both notices are joined into one text, so the user answers a single question; No ends the
    // commit before anything is sent.
    if (!notice.isEmpty() && !Ask(host, TUnit_Box::WarningYesNo, notice + "Continue?", false))
        return;
    // The question needs both the caller's wish and the unit's own confirmation setting; either
    // one being off goes straight on to the sends.
    if (confirm && m_unit.m_confirmation && !Ask(host, TUnit_Box::InformationYesNo, ConfirmCommitText, false))
        return;

    m_unit.StartConfiguringWait(m_unit.AudioChangePending ? AudioConfiguringWaitMs : ConfiguringWaitMs);
    if (m_unit.CodecModified) {
        if (const TCassedoTallisar_CODEC_Configuration* held = m_unit.CodecConfiguration()) {
            // The limits are applied to a copy, and the held record is replaced only if one of the
            // two timeouts moved. This comes before CommitChanges, so the codec record is built
            // from the corrected values.
            TCassedoTallisar_CODEC_Configuration codec = *held;
            const int output = std::clamp(codec.OutputActivityTimeout, MinimumCodecTimeout, MaximumCodecTimeout);
            const int input = std::clamp(codec.InputSilenceTimeout, MinimumCodecTimeout, MaximumCodecTimeout);
            if (output != codec.OutputActivityTimeout || input != codec.InputSilenceTimeout) {
                codec.OutputActivityTimeout = output;
                codec.InputSilenceTimeout = input;
                // Stored as the commit's own correction, whatever the window shows.
                m_unit.m_codec.Replace(codec);
            }
        }
    }
    // Taken before CommitChanges, which ends by updating the modified state; read afterwards, the
    // flags might no longer tell what was sent.
    const bool sectionsToReread = m_unit.CodecModified || m_unit.AuxModified;
    // The unit's own record still reads as before the send.
    const bool closeAfter = enablesAuthentication;
    CommitChanges(host);
    // The pauses inside CommitChanges let events run, and the unit may be closing down by now;
    // nothing below may run in that case.
    if (m_unit.Destroying())
        return;
    // CommitChanges reads both of these but clears neither, so they still tell here whether the
    // unit was asked to apply an audio change and needs time to settle.
    if (m_unit.AudioChangePending || m_unit.PendingX21Edit >= 0) {
        m_unit.AudioChangePending = false;
        m_unit.PendingX21Edit = -1;
        // The unit applies the audio change before its codec answers again.
        const bool settled = [&] {
            // Lives only inside the lambda, so the hourglass ends with the wait, before the result
            // is looked at and before the codec is asked again.
            const TUnitCommitHourglass hourglass(host);
            return host.Pump(SettleStepMs, SettleSteps);
        }();
        // False means the unit went during the wait, so the method leaves without touching any
        // member.
        if (!settled)
            return;
        m_unit.RequestCodecRefresh();
    }
    host.ClearTransportNoteShown();
    // Shortens the countdown of 10 that CommitChanges sets for a modified codec record, and starts
    // one when only the aux settings were sent.
    if (sectionsToReread)
        m_unit.CodecRefreshCountdown = 5;
    // Left to the very end, since the steps above still use the host, which works on the open
    // window.
    if (closeAfter)
        m_unit.CloseView();
}

// Sends directly, without the questions and refusals of CommitWith; only the tests made within the
// sends themselves, those of the two profile editors, still apply.
void TCassedoTallisar::CommitChanges()
{
    TUnitHost host(*this);
    Commit().CommitChanges(host);
}

// Sends each modified section in a fixed order, reusing one record buffer. A builder that answers
// false skips its send but not the pause after it. Every pause can end with the unit gone; the
// method then returns at once, leaving the later sections unsent and the closing steps undone.
void TCassedoTallisar_Commit::CommitChanges(TCassedoTallisar_Commit_Host& host)
{
    // Uses another operation than CommitWith, whose guard is still held when it calls this method;
    // with the same one, the sends of every commit would be refused as nested.
    platform::TOperationGuard guard(&m_unit, CommitSendsOperation);
    if (!guard.Acquired()) {
        Console().AddError("Sending the configuration to " + m_unit.IPAddress() + " refused: it is being sent already");
        return;
    }
    // Copied at the start because the pauses let events run, which may change the flags; the
    // countdowns at the end must match what this run set out to send.
    const bool mcuModified = m_unit.McuModified;
    const bool codecModified = m_unit.CodecModified;
    QByteArray record;
    if (m_unit.UnitPasswordEntered) {
        m_unit.UnitPasswordEntered = false;
        // The protocol carries the password in clear; the typings are gone
        // once it is built and sent, and never reach the console.
        m_unit.Messages().BuildUnitPasswordRecord(record);
        m_unit.Messages().SendUnitPassword(record);
        record.fill('\0');
        m_unit.ClearUnitPasswordTypings();
        if (!SendPause(host, 30))
            return;
    }
    if (m_unit.McuModified) {
        if (m_unit.Messages().BuildMcuRecord(record))
            m_unit.Messages().SendMcuConfiguration(TCassedoTallisar::McuSlot, record);
        if (!SendPause(host, 100))
            return;
        // Fetched only after the pause, as events may have replaced the record meanwhile. If the
        // record no longer requires authentication, the authentication held for the unit is
        // dropped.
        const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
        if (m_unit.Authenticated() && mcu && !mcu->AuthenticationRequired)
            m_unit.ClearAuthentication();
        // The IP Connect page and an open wizard show the selection just sent.
        m_unit.Calls().RefreshIPConnectionDisplay();
    }
    if (m_unit.CodecModified) {
        if (m_unit.Messages().BuildCodecRecord(TCassedoTallisar::CodecSlot, record))
            m_unit.Messages().SendCodecConfiguration(TCassedoTallisar::CodecSlot, record);
        if (!SendPause(host, 50))
            return;
    }
    if (m_unit.IPCardModified) {
        if (m_unit.Messages().BuildIPCardRecord(TCassedoTallisar::IPCardSlot, record))
            m_unit.Messages().SendIPCardConfiguration(TCassedoTallisar::IPCardSlot, record);
        if (!SendPause(host, 50))
            return;
        m_unit.IPCardRefreshCountdown = 10;
        // Cleared only after the pause has been survived; an early return above leaves the flag
        // untouched.
        m_unit.IPCardModified = false;
    }
    if (m_unit.AlgorithmPreferencesModified) {
        if (m_unit.Messages().BuildAlgorithmPreferencesRecord(TCassedoTallisar::IPCardSlot, record))
            m_unit.Messages().SendAlgorithmPreferences(TCassedoTallisar::IPCardSlot, record);
        if (!host.Pump(10, 10))
            return;
        m_unit.AlgorithmPreferencesModified = false;
    }
    if (m_unit.AuxModified) {
        // The aux settings travel inside the codec record, so when both are modified that record
        // goes out twice: first as held, then with the aux bytes encoded into it.
        if (const TCassedoTallisar_Aux_Configuration* aux = m_unit.AuxConfiguration())
            SendAuxSettings(*aux);
        if (!SendPause(host, 50))
            return;
    }
    // Read and tested once more because the editor may have changed during the pauses since
    // CommitWith tested it. On a refusal the pending number stays, which keeps the unit modified
    // at the end.
    if (m_unit.PendingAudioProfileEdit >= 0 && ValidateAudioProfileEdit(m_unit.PendingAudioProfileEdit, host)) {
        const int number = m_unit.PendingAudioProfileEdit;
        if (m_unit.Messages().BuildAudioProfileRecord(number, record))
            m_unit.Messages().SendAudioProfile(number, record);
        // Sent after the profile itself, so that the unit applies the contents just received and
        // not its earlier ones.
        if (m_unit.AudioChangePending)
            m_unit.Messages().SendApplyAudioProfile(number);
        m_unit.PendingAudioProfileEdit = -1;
    }
    // Only tells the unit to apply a profile by number; no record is built. The number stays
    // pending so that CommitWith can make its settling wait and clear it.
    if (m_unit.PendingX21Edit >= 0)
        m_unit.Messages().SendApplyAudioProfile(m_unit.PendingX21Edit);
    if (m_unit.PendingSpeedDialEdit >= 0) {
        const int number = m_unit.PendingSpeedDialEdit;
        TISDN_SpeedDial dial;
        TISDN_SpeedDial* held = m_unit.SpeedDialAt(number);
        // The editor's copy gets the slot's number before it is stored. If there is no editor to
        // read, the held speed dial is sent unchanged.
        if (held && host.ReadSpeedDialEditor(dial)) {
            dial.Number = number;
            *held = dial;
        }
        if (m_unit.Messages().BuildSpeedDialRecord(number, record))
            m_unit.Messages().SendSpeedDial(number, record);
        m_unit.PendingSpeedDialEdit = -1;
    }
    if (m_unit.PendingIPProfileEdit >= 0 && ValidateIPProfileEdit(m_unit.PendingIPProfileEdit, host)) {
        const int number = m_unit.PendingIPProfileEdit;
        if (m_unit.Messages().BuildIPProfileRecord(number, record))
            m_unit.Messages().SendIPProfile(number, record);
        // The call takes the edited profile's audio profile again; the
        // profile chosen for the call stays.
        m_unit.Calls().CallIPAudioProfile = -1;
        m_unit.PendingIPProfileEdit = -1;
        host.HideProfileInvalidButton();
    }
    if (m_unit.PendingSipEntryEdit >= 0) {
        const int entry = m_unit.PendingSipEntryEdit;
        // The name goes into the address book before the send, because the sender is given only
        // the entry number. Without an editor the entry keeps its held address.
        if (QByteArray name; entry >= 0 && entry < TCassedoTallisar::SipAddressBookSize && host.ReadSipUserName(name))
            m_unit.m_sipAddressBook[size_t(entry)].Address = name;
        m_unit.Messages().SendSipAddressBookEntry(entry);
        m_unit.PendingSipEntryEdit = -1;
    }
    if (m_unit.SipServerModified) {
        if (m_unit.Messages().BuildSipServerRecord(TCassedoTallisar::IPCardSlot, record))
            m_unit.Messages().SendSipServer(TCassedoTallisar::IPCardSlot, record);
        // Handles waiting messages first and then waits 50 ms, the reverse of SendPause. If the
        // unit went in the first step, the second is not tried.
        if (!host.Pump() || !host.Pump(50))
            return;
    }
    if (m_unit.LocalSipUsersModified) {
        if (m_unit.Messages().BuildLocalSipUsersRecord(record))
            m_unit.Messages().SendLocalSipUsers(TCassedoTallisar::IPCardSlot, record);
        record.fill('\0');
        if (!host.Pump() || !host.Pump(50))
            return;
    }
    if (m_unit.PortRangesModified) {
        if (m_unit.Messages().BuildPortRangesRecord(TCassedoTallisar::IPCardSlot, record))
            m_unit.Messages().SendPortRanges(TCassedoTallisar::IPCardSlot, record);
        if (!host.Pump() || !host.Pump(50))
            return;
    }
    if (mcuModified)
        m_unit.McuRefreshCountdown = 30;
    if (codecModified)
        m_unit.CodecRefreshCountdown = 10;
    // A preset edit refused above keeps the unit in the modified state.
    if (m_unit.PendingAudioProfileEdit >= 0 || m_unit.PendingIPProfileEdit >= 0) {
        m_unit.SetModified(true);
    } else {
        m_unit.SetModified(false);
    }
}

// ---- Checks -------------------------------------------------------------------------------------

bool TCassedoTallisar_Commit::CheckMcuAddresses(const TCassedoTallisar_MCU_Configuration& record, bool show,
    QByteArray& error)
{
    // The problem text goes back through error in either case, and is empty when the addresses
    // pass. With show off the user gets at most the beep, and the caller decides what to do with
    // the text.
    const TUnit_Commit_Prompt prompt = UnitAddressPrompt(record.UnitIPAddress, record.SubnetMask);
    error = prompt.Text;
    if (error.isEmpty())
        return true;
    if (show)
        Prompt(prompt.Kind, error, prompt.Beep);
    else if (prompt.Beep)
        m_unit.Beep();
    return false;
}

bool TCassedoTallisar_Commit::CheckAuxSettings(TCassedoTallisar_Commit_Host& host)
{
    const TCassedoTallisar_Aux_Configuration* aux = m_unit.AuxConfiguration();
    if (!aux)
        return true;
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
    // Without an MCU record mode 0 is assumed, which neither of the two mode rules below refuses.
    const int primaryMode = mcu ? mcu->PrimaryMode : 0;
    const TCassedoTallisar_IP_Card_Configuration* card = m_unit.IPCardConfiguration();
    const bool fec = card && card->FecEnabled == 1;
    QByteArray refusal;
    // The two mode rules are not mirror images: aux data mode 1 is refused in primary modes 1 and
    // 3, while relay mode 2 is allowed only in 0 and 2. In mode 4 the first would pass and the
    // second would not. Only the first rule broken is reported.
    if (aux->AuxDataMode == 1 && (primaryMode == 1 || primaryMode == 3))
        refusal = "IP Aux Data cannot be used when the Unit Primary Mode is not IP or SIP";
    else if (aux->AuxDataMode == 2 && aux->BaudRate > 3)
        refusal = "The highest Baud Rate allowed for Embedded Aux Data is 9600";
    else if (aux->RelayMode == 2 && ((primaryMode != 0 && primaryMode != 2) || fec))
        refusal = "IP Aux Relay Mode cannot be used when the Unit Primary Mode is not IP, or FEC is enabled";
    if (refusal.isEmpty())
        return true;
    Ask(host, TUnit_Box::Warning, refusal, true);
    return false;
}

// Answers with the first problem found, or with an empty text when the pair can be used. The upper
// bound is tested before the IP profile is looked up, so a number beyond this unit's limit counts
// as no profile.
QByteArray TCassedoTallisar::CheckIPAudioCombination(int ipProfile, int audioProfile)
{
    const TIPProfile* ip = ipProfile < MaxIPProfiles() ? GetIPProfile(ipProfile) : nullptr;
    if (!ip)
        return "No valid IP Profile selected";
    const TAudioProfile* audio = GetAudioProfile(audioProfile);
    if (!audio)
        return "No valid Audio Profile selected";
    // Size 0 is the automatic choice: there is no fixed size to hold against the rate or the
    // latency, so the pair passes.
    if (ip->PacketSize == 0)
        return QByteArray();
    const int minimum = MinimumPacketSize(audio->Rate);
    if (minimum > 0 && ip->PacketSize < minimum)
        return "Selected Packet Size too small for the selected Audio Algorithm and Bit Rate (must be at least "
            + Number(minimum) + ")";
    if (!IsPacketLatencyValid(audio->Rate, ip->RxLatency, ip->PacketSize, SupportsExtendedIP()))
        return "Selected Packet Size, Audio Rate and Buffer latency do not match";
    return QByteArray();
}

// ---- Preset editors -----------------------------------------------------------------------------

QByteArray TCassedoTallisar_Commit::AudioProfileProblem(const TAudioProfile& profile, bool imuxShown) const
{
    // All four conditions must hold. Algorithm 8 at rate 17 is refused on a Cassedo when the
    // profile is marked for ISDN; algorithm 6, or the same profile without the mark, passes.
    if (profile.IsdnApplicable && m_unit.IsCassedo() && IsIsdnMpegAlgorithm(profile.Algorithm) && profile.Rate == Rate384)
        return "384 kbs bit rate not supported for MPEG algorithms and ISDN";
    // The Imux mode counts only while the editor shows that field; a hidden value must not block
    // the commit.
    if (imuxShown && !IsImuxModeAvailable(profile.Algorithm, profile.Imux, profile.Rate))
        return "The selected Imux mode is not compatible with the selected algorithm and bit rate";
    return QByteArray();
}

// Stores the editor's profile only after it has passed, so a refusal leaves the held one whole.
// The store has to come before the send, because the record builder is given just the number. An
// unknown number or a missing editor gives false without a message.
bool TCassedoTallisar_Commit::ValidateAudioProfileEdit(int number, TCassedoTallisar_Commit_Host& host)
{
    TAudioProfile* held = m_unit.AudioProfileAt(number);
    TAudioProfile profile;
    bool imuxShown = false;
    if (!held || !host.ReadAudioProfileEditor(profile, imuxShown))
        return false;
    profile.Number = number;
    if (const QByteArray problem = AudioProfileProblem(profile, imuxShown); !problem.isEmpty()) {
        Ask(host, TUnit_Box::Error, problem, true);
        return false;
    }
    *held = profile;
    return true;
}

// Brings typed numbers into range without asking. Packet size 2000 becomes 1280 and 100 becomes
// 128, but 0 stays 0 because it selects the automatic size; a latency of 5 becomes 20. The packet
// size needs its own branches, as a plain clamp would turn automatic into 128.
void TCassedoTallisar_Commit::ClampIPProfile(TIPProfile& profile)
{
    profile.Qos = std::min(profile.Qos, MaximumQos);
    if (profile.PacketSize > MaximumPacketSize)
        profile.PacketSize = MaximumPacketSize;
    else if (profile.PacketSize > 0 && profile.PacketSize < SmallestPacketSize)
        profile.PacketSize = SmallestPacketSize;
    profile.RxLatency = std::clamp(profile.RxLatency, MinimumLatency, MaximumLatency);
}

QByteArray TCassedoTallisar_Commit::IPProfileProblem(const TIPProfile& profile) const
{
    // A profile that names no known audio profile is judged with algorithm 0 and rate 0.
    const TAudioProfile* audio = m_unit.GetAudioProfile(profile.AudioProfile);
    const int algorithm = audio ? audio->Algorithm : 0;
    const int rate = audio ? audio->Rate : 0;
    const bool transmit = profile.TransmitEnabled != 0;
    QByteArray message;
    // The packet tests apply only when transmitting with a fixed size. They assign the message
    // instead of adding to it, so the last one that fails is the one shown; the address tests
    // further down append their lines to it.
    if (transmit && profile.PacketSize > 0) {
        if (profile.RemoteTxLegacy == 0 && IsPacketMpegAlgorithm(algorithm))
            message = "MPEG modes must use automatic packet size selection when remote hardware type is IP DEZUV";
        const int minimum = MinimumPacketSize(rate);
        if (minimum > 0 && profile.PacketSize < minimum)
            message = "Selected Packet Size too small for Audio Algorithm and Bit Rate (must be at least "
                + Number(minimum) + ").\r";
        if (!IsPacketLatencyValid(rate, profile.RxLatency, profile.PacketSize, m_unit.SupportsExtendedIP()))
            message = "Selected Packet Size, Audio Rate and Buffer latency do not match.\r";
    }
    if (profile.ReceiveEnabled && profile.MulticastReceive) {
        if (const QByteArray error = ValidateMulticastAddress(profile.MulticastReceiveAddress, false);
            !error.isEmpty())
            message += "Multicast Receive IP Address - " + error + "\r";
    }
    QList<QByteArray> enabled;
    if (transmit) {
        // The first route is governed by TransmitEnabled and not by its own Enabled flag.
        // Depending on MulticastTransmit, its address must be a valid multicast address or pass
        // the general address test.
        const QByteArray& address = profile.TxRoutes[0].Address;
        if (profile.MulticastTransmit) {
            if (const QByteArray error = ValidateMulticastAddress(address, false); !error.isEmpty())
                message += "Primary Transmit Route IP Address for Multicast - " + error + "\r";
        } else if (const QByteArray error = ValidateIPAddress(address, false, false); !error.isEmpty()) {
            message += "Primary Transmit Route IP Address - " + error + "\r";
        }
        enabled.append(address.trimmed());
    }
    // Routes count from 1 for the user, so route 2 is array index 1 and route 8 is index 7. They
    // are tested by their own Enabled flag, even when the primary transmit is off.
    for (int route = 2; route <= 8; ++route) {
        const TCassedoTallisar_TxRoute& entry = profile.TxRoutes[size_t(route - 1)];
        if (!entry.Enabled)
            continue;
        if (const QByteArray error = ValidateIPAddress(entry.Address, false, false); !error.isEmpty())
            message += "Additional Tx Route IP Address " + Number(route) + " - " + error + "\r";
        enabled.append(entry.Address.trimmed());
    }
    for (int i = 0; i < enabled.size(); ++i) {
        // Looks for the same text later in the list: with A, B, A the first entry finds index 2.
        // No match gives -1, which is never above i. One duplicate is enough, so the message is
        // added once.
        if (enabled.indexOf(enabled[i], i + 1) > i) {
            message += "Duplicate stream IP addresses found.";
            break;
        }
    }
    return message;
}

bool TCassedoTallisar_Commit::ValidateIPProfileEdit(int number, TCassedoTallisar_Commit_Host& host)
{
    TIPProfile* held = number < m_unit.MaxIPProfiles() ? m_unit.IPProfileAt(number) : nullptr;
    TIPProfile profile;
    if (!held || !host.ReadIPProfileEditor(profile))
        return false;
    profile.Number = number;
    ClampIPProfile(profile);
    const TAudioProfile* audio = m_unit.GetAudioProfile(profile.AudioProfile);
    // Shown before the test, so the user sees the clamped numbers even if the profile is then
    // refused. An unknown audio profile is shown as a default one.
    host.ShowEditedIPProfile(profile, audio ? *audio : TAudioProfile());
    if (const QByteArray problem = IPProfileProblem(profile); !problem.isEmpty()) {
        Ask(host, TUnit_Box::Error, problem, true);
        return false;
    }
    *held = profile;
    return true;
}

// ---- Aux settings -------------------------------------------------------------------------------

quint8 TCassedoTallisar_Commit::EncodeAuxControl(const TCassedoTallisar_Aux_Configuration& aux) const
{
    // The baud rate takes the low four bits, and a value above 9 is sent as 0. With a version
    // text, rate 3, aux data mode 1 and Re66x set give 0x03 + 0x20 + 0x80 = 0xA3; without one,
    // both aux data modes share 0x10 and the result is 0x93.
    quint8 value = aux.BaudRate <= 9 ? aux.BaudRate : 0;
    if (m_unit.LacksVersionText()) {
        if (aux.AuxDataMode == 1 || aux.AuxDataMode == 2)
            value |= 0x10;
    } else if (aux.AuxDataMode == 1) {
        value |= 0x20;
    } else if (aux.AuxDataMode == 2) {
        value |= 0x10;
    }
    if (aux.Re66x)
        value |= 0x80;
    return value;
}

// Each setting has a bit of its own, and relay or remote modes not named here add none. Relay mode
// 2 with remote control mode 1 and pulse stretching gives 0x02 + 0x04 + 0x20 = 0x26.
quint8 TCassedoTallisar_Commit::EncodeRelayControl(const TCassedoTallisar_Aux_Configuration& aux)
{
    quint8 value = 0;
    if (aux.RelayMode == 1)
        value |= 0x01;
    else if (aux.RelayMode == 2)
        value |= 0x02;
    if (aux.RemoteControlMode == 1)
        value |= 0x04;
    if (aux.OptoInputsActiveHigh)
        value |= 0x08;
    if (aux.PulseStretching)
        value |= 0x20;
    return value;
}

// Writes the aux settings into a copy of the held codec record and sends that whole record, so the
// codec fields go along as held. RangeError comes back both when no codec record is held and when
// the record cannot be built.
TCassedoTallisar_Send TCassedoTallisar_Commit::SendAuxSettings(const TCassedoTallisar_Aux_Configuration& aux)
{
    const TCassedoTallisar_CODEC_Configuration* held = m_unit.CodecConfiguration();
    if (!held) {
        Console().AddError("Aux settings of " + m_unit.IPAddress() + " not sent: no codec record is held");
        return TCassedoTallisar_Send::RangeError;
    }
    TCassedoTallisar_CODEC_Configuration codec = *held;
    codec.AuxControl = EncodeAuxControl(aux);
    codec.AuxChannelControl = aux.ChannelSetup ? 0x10 : 0;
    // Without a version text the unit reads the RE66x switch from the aux
    // control byte alone (bit 7); the record's other bytes stay as held.
    if (!m_unit.LacksVersionText()) {
        codec.RelayControl = EncodeRelayControl(aux);
        quint8 outputs = 0;
        // Relay n sets bit n - 1, so relays 1 and 3 give 0x05; bit 7 stays clear.
        for (int relay = 1; relay <= 7; ++relay)
            if (aux.Relays[size_t(relay - 1)])
                outputs |= quint8(1u << (relay - 1));
        codec.RelayOutputs = outputs;
    }
    // Must come before the build, because the builder is given only the slot and so works from the
    // held record. The new aux bytes therefore stay in the held record even if building or sending
    // then fails.
    m_unit.m_codec.Replace(codec);
    QByteArray record;
    if (!m_unit.Messages().BuildCodecRecord(TCassedoTallisar::CodecSlot, record))
        return TCassedoTallisar_Send::RangeError;
    return m_unit.Messages().SendCodecConfiguration(TCassedoTallisar::CodecSlot, record);
}
