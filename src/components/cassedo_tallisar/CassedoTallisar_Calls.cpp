// Call control: ISDN, IP, dual-destination and SIP calls, queued
// connections and the opening of the Connection Wizard.
//
// A dial or connect that changes the unit's call selection first sends the
// MCU record the unit last sent with only those bytes changed
// (SendMcuChange): the operator's unsent edits in the held record and the
// section flags stay as they are, so a later commit still sends them. A
// record the unit sent before a commit is not sent back: it is read again,
// and without it the call is not made (a box says so).
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"

#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Menu.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

namespace {

using TSend = TCassedoTallisar_Send;

using CassedoTallisarModes::ModeIP;
using CassedoTallisarModes::ModeIsdn;
using CassedoTallisarModes::ModeX21;

// The audio profile an operator chose for a call; none (a console line)
// outside 0-24.
const TAudioProfile* ChosenAudioProfile(const TCassedoTallisar& unit, int number)
{
    const TAudioProfile* profile = unit.GetAudioProfile(number);
    if (!profile)
        Console().AddError("Audio profile " + QByteArray::number(number) + " of " + unit.IPAddress()
            + " not selected: audio profiles are 0 to 24");
    return profile;
}

} // namespace

TCassedoTallisar_Calls::TCassedoTallisar_Calls(TCassedoTallisar& unit) : m_unit(unit)
{
    // The label timer turns the caption back; its context is the unit.
    QObject::connect(
        &ConnectionSetupLabelTimer, &QTimer::timeout, &m_unit, [this] { ConnectionSetupLabelTimerTick(); });
}

// ---- Running IP call --------------------------------------------------------------------------------

bool TCassedoTallisar_Calls::WaitOnUnit(
    const char* operation, int steps, int stepMs, const std::function<bool()>& done)
{
    platform::TWaitOptions options;
    options.TimeoutMs = 0; // bounded by its steps
    options.StepMs = stepMs;
    options.MaxSteps = steps;
    options.Owner = &m_unit;
    options.Operation = operation;
    const platform::TWaitResult result = platform::TWaitHelper::Until(done, options);
    // The unit can start being destroyed while the wait runs, so a fulfilled condition alone is
    // not enough: callers may go on using the unit only after true.
    return result == platform::TWaitResult::Done && !m_unit.Destroying();
}

// The operation name must stay the one ReadRunningIPCall passes to IsWaiting, since that test is
// what keeps a second read from starting during the first.
bool TCassedoTallisar_Calls::WaitForRunningCall(const std::function<bool()>& done)
{
    return m_unit.WaitForReply("ReadRunningIPCall", done);
}

// Finds the running call in three stages: the MCU record names the IP and audio profile numbers,
// both profiles are read afresh from the unit, and copies go to the caller. The outputs are reset
// first and filled only at the end, so after false they hold default profiles and -1.
bool TCassedoTallisar_Calls::ReadRunningIPCall(TIPProfile& ipProfile, TAudioProfile& audioProfile, int& profileNumber)
{
    ipProfile = TIPProfile();
    audioProfile = TAudioProfile();
    profileNumber = -1;
    if (m_unit.Destroying() || platform::TWaitHelper::IsWaiting(&m_unit, "ReadRunningIPCall"))
        return false;

    // Nobody keeps the record up to date while nobody shows the unit: ask
    // for a fresh one. The held record stays until the new one replaces it.
    if (!m_unit.HasListeners() || !m_unit.HasMcuConfiguration()) {
        // Holding the old record by shared pointer keeps its memory in use, so a new record cannot
        // appear at the same address. That makes the pointer comparison below a reliable sign that
        // a reply has replaced it, even when the contents are equal.
        const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> before = m_unit.m_mcu.Shared();
        m_unit.RequestSlotConfiguration(TCassedoTallisar::McuSlot);
        if (!WaitForRunningCall([&] { return m_unit.m_mcu.Held() && m_unit.m_mcu.Shared() != before; }))
            return false;
    }

    // Replies may replace the record during the waits: keep this one.
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = m_unit.m_mcu.Shared();
    if (!mcu || mcu->PrimaryMode != ModeIP)
        return false;
    const int ipNumber = mcu->PrimarySelection;
    const int audioNumber = mcu->AudioProfile;
    if (ipNumber >= m_unit.MaxIPProfiles() || audioNumber >= TCassedoTallisar::AudioProfileCount) {
        Console().AddWarning("The running IP call of " + m_unit.IPAddress() + " names presets the unit does not hold");
        return false;
    }

    // Both markers are cleared before anything is requested. If an earlier read had left 3 in one
    // and profile 3 were wanted again, the wait below would take the old reply for the new one.
    m_unit.IPProfileWaitIndex = -1;
    m_unit.AudioProfileReplyIndex = -1;
    m_unit.Messages().RequestIPProfile(ipNumber);
    if (!m_unit.Pump() || !m_unit.Pump(TAbstractQelUnit::ReplyWaitStepMs))
        return false;
    m_unit.Messages().RequestAudioProfile(audioNumber);
    if (!WaitForRunningCall(
            [&] { return m_unit.IPProfileWaitIndex == ipNumber && m_unit.AudioProfileReplyIndex == audioNumber; }))
        return false;

    // The pointers are looked up only after the last wait, because replies handled during a wait
    // can replace the profiles. They are copied out before any further wait.
    const TIPProfile* ip = m_unit.GetIPProfile(ipNumber);
    const TAudioProfile* audio = m_unit.GetAudioProfile(audioNumber);
    if (!ip || !audio)
        return false;
    ipProfile = *ip;
    audioProfile = *audio;
    profileNumber = ipNumber;
    m_unit.IPProfileWaitIndex = -1;
    m_unit.AudioProfileReplyIndex = -1;
    return true;
}

// ---- Small refreshes of the unit window -------------------------------------------------

void TCassedoTallisar_Calls::ShowPanicDialSettingsQuietly()
{
    if (!m_unit.IsShownInWindow())
        return;
    // The view's fill must run under the loading flag, or the controls it sets would count as
    // operator edits (RefusedEdit lets none through while it is set). The former value is put back
    // instead of false, since this may run inside a larger fill that still needs the flag.
    const bool wasLoading = m_unit.Configuration_Loading();
    m_unit.SetConfiguration_Loading(true);
    if (ICassedoTallisar_View* view = m_unit.FamilyView())
        view->ShowPanicDialSettings();
    m_unit.SetConfiguration_Loading(wasLoading);
}

void TCassedoTallisar_Calls::ShowDialAudioInfo()
{
    if (ICassedoTallisar_View* view = m_unit.FamilyView()) {
        view->ClearAudioDebugLines();
        view->AddAudioDebugLine("Audio Info ISDN (5):");
        view->AddAudioDebugLine("Def Prof: " + QByteArray::number(CallDialAudioProfile));
    }
    const TAudioProfile* profile = m_unit.GetAudioProfile(CallDialAudioProfile);
    if (!profile)
        return;
    const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(CallSpeedDial);
    // Without a speed dial there is no default to differ from.
    const bool differs = dial && dial->AudioProfile != CallDialAudioProfile;
    m_unit.Notify().NotifyDialAudioProfile(*profile, differs);
}

void TCassedoTallisar_Calls::HideWizardButton()
{
    if (m_unit.Tile)
        m_unit.Tile->SetFourthButtonVisible(false);
}

// Cuts to the first six bytes and leaves shorter codes as they are: "12345678" is kept as
// "123456". The code stays set for later dials and connects until it is replaced.
void TCassedoTallisar_Calls::SetCostCode(const QByteArray& text)
{
    CostCode = text.left(6);
}


QByteArray TCassedoTallisar_Calls::PacketTooSmallText(int minimum)
{
    return "Selected Packet Size too small for the selected Audio Algorithm and Bit Rate (must be at least "
        + QByteArray::number(minimum) + "). IP Connection cancelled";
}

// An empty refusal text means the call may go on. When another copy holds the lock, the unit's own
// text is logged; in the other read-only cases the wording for calls replaces it.
bool TCassedoTallisar_Calls::RefuseCall(const char* operation) const
{
    QByteArray refusal = m_unit.ReadOnlyRefusal();
    if (refusal.isEmpty())
        return false;
    if (!m_unit.LockStands())
        refusal = CallReadOnlyText;
    Console().AddWarning(QByteArray(operation) + " to " + m_unit.IPAddress() + " refused: " + refusal);
    return true;
}

// PrimarySelection serves both kinds of call: DialIsdn passes a speed dial number and ConnectIP an
// IP profile number. Without setAudio the audio byte stays as the unit last had it. Both values
// are narrowed to a byte, so callers must check their ranges first.
bool TCassedoTallisar_Calls::SendCallSelection(int selection, bool setAudio, int audioProfile)
{
    const TSend sent = m_unit.SendMcuChange([=](TCassedoTallisar_MCU_Configuration& m) {
        if (setAudio)
            m.AudioProfile = uint8_t(audioProfile);
        m.PrimarySelection = uint8_t(selection);
    });
    m_unit.TellNoCurrentRecord(sent);
    return sent == TSend::Sent;
}

// The number in the heading tells which path wrote the lines: 2 for a speed dial's own profile, 3
// for a speed dial selection, 4 for an operator's profile choice, 6 for a late speed dial reply.
// ShowDialAudioInfo writes 5 itself.
void TCassedoTallisar_Calls::ShowDialAudioLines(const char* head, int profile)
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    view->ClearAudioDebugLines();
    view->AddAudioDebugLine(head);
    view->AddAudioDebugLine("Def Prof: " + QByteArray::number(profile));
}

// ---- ISDN ------------------------------------------------------------------------------------

bool TCassedoTallisar_Calls::IsdnDialRunning() const
{
    return platform::TWaitHelper::IsRunning(&m_unit, IsdnDialOperation);
}

bool TCassedoTallisar_Calls::IPConnectRunning() const
{
    return platform::TWaitHelper::IsRunning(&m_unit, IPConnectOperation);
}

// The waits inside a dial or connect let other events run, so a second press can enter the same
// method before the first has returned. The second guard is then not acquired, and the call is
// dropped with a console line instead of being sent twice.
bool TCassedoTallisar_Calls::CallAlreadyRunning(const platform::TOperationGuard& guard, const char* operation) const
{
    if (guard.Acquired())
        return false;
    Console().AddWarning(QByteArray(operation) + " to " + m_unit.IPAddress()
        + " ignored: one is already being prepared or sent");
    return true;
}

// Order matters here: guard, refusals, checks of the choice, selection bytes, dial. Nothing is
// sent before all checks have passed. The guard lives until the method returns, so it also covers
// the waits.
bool TCassedoTallisar_Calls::DialIsdn()
{
    const platform::TOperationGuard guard(&m_unit, IsdnDialOperation);
    if (CallAlreadyRunning(guard, IsdnDialOperation) || RefuseCall("ISDN dial"))
        return false;
    // While a dual-destination call is up, the audio profile belongs to that call: the linear
    // algorithm test is skipped, no audio profile is sent and the manual audio setting is left
    // alone.
    const bool dualUp = IsDualDestinationActive();
    const TAudioProfile* audio = m_unit.GetAudioProfile(CallDialAudioProfile);
    if (audio && IsLinearAlgorithm(audio->Algorithm) && !dualUp) {
        m_unit.Beep();
        m_unit.ShowMessage(LinearIsdnText);
        return false;
    }
    if (CallSpeedDial < 0 || CallSpeedDial >= m_unit.MaxSpeedDials()) {
        Console().AddError("ISDN dial to " + m_unit.IPAddress() + " refused: speed dial "
            + QByteArray::number(CallSpeedDial) + " is not one of the unit's");
        return false;
    }
    // What the unit holds decides whether the selection must be sent.
    const TCassedoTallisar_MCU_Configuration* unitsOwn = m_unit.ReceivedMcuConfiguration();
    // Compares with the record received from the unit, not the held one, which may contain unsent
    // edits. If the unit has audio profile 4 and selection 2 and the call wants 4 and 5, only the
    // selection is sent. With no received record the selection is sent, and so is the audio
    // profile if one is held and no dual-destination call is up.
    const bool setAudio = !dualUp && audio && (!unitsOwn || unitsOwn->AudioProfile != CallDialAudioProfile);
    const bool setDial = !unitsOwn || unitsOwn->PrimarySelection != CallSpeedDial;
    if (setAudio || setDial) {
        if (!SendCallSelection(CallSpeedDial, setAudio, CallDialAudioProfile))
            return false;
        // The selection has to go out before the dial that relies on it, so events are handled in
        // between. False from either wait abandons the dial.
        if (!m_unit.Pump() || !m_unit.Pump(100, 1))
            return false;
    }
    // The call runs on the profile, not on manual settings: kept in the
    // held record for the next commit, not sent now and not marked.
    if (!dualUp) {
        // The record is replaced as a whole and not altered in place, because others may share it:
        // ReadRunningIPCall keeps its shared pointer across waits and must go on seeing unchanged
        // values.
        if (const TCassedoTallisar_MCU_Configuration* held = m_unit.McuConfiguration(); held && held->ManualAudio) {
            TCassedoTallisar_MCU_Configuration copy = *held;
            copy.ManualAudio = 0;
            m_unit.m_mcu.Replace(std::move(copy));
        }
    }
    return m_unit.Messages().SendIsdnDial(CallSpeedDial, CostCode) == TSend::Sent;
}

bool TCassedoTallisar_Calls::DropIsdn()
{
    if (RefuseCall("ISDN drop"))
        return false;
    return m_unit.Messages().SendIsdnDrop() == TSend::Sent;
}

// The result of SetCallSpeedDial is not needed here, as the operator has already been told. During
// an ISDN call the new choice is still made, but the display keeps the audio profile of the
// running call.
void TCassedoTallisar_Calls::SelectSpeedDial(int speedDial)
{
    SetCallSpeedDial(speedDial);
    if (m_unit.Status().IsdnCallUp)
        return;
    ShowDialAudioLines("Audio Info ISDN (3):", CallDialAudioProfile);
    if (const TAudioProfile* profile = m_unit.GetAudioProfile(CallDialAudioProfile))
        m_unit.Notify().NotifyDialAudioProfile(*profile, false);
}

// False means only that the operator was told no current MCU record could be had. A number out of
// range is logged, leaves the old choice standing and still returns true, so a caller that needs a
// valid number must check it beforehand, as StartQueuedConnection does.
bool TCassedoTallisar_Calls::SetCallSpeedDial(int speedDial)
{
    if (speedDial < 0 || speedDial >= m_unit.MaxSpeedDials()) {
        Console().AddError("Speed dial " + QByteArray::number(speedDial) + " of " + m_unit.IPAddress()
            + " not selected: the unit has speed dials 0 to " + QByteArray::number(m_unit.MaxSpeedDials() - 1));
        return true;
    }
    bool told = false;
    if (speedDial != CallSpeedDial) {
        CallSpeedDial = speedDial;
        // The unit remembers the choice; a read-only user's choice stays here.
        if (!RefuseCall("Speed dial choice"))
            told = m_unit.TellNoCurrentRecord(m_unit.SendMcuChange(
                [speedDial](TCassedoTallisar_MCU_Configuration& m) { m.SpeedDialChoice = uint8_t(speedDial); }));
        ReadAwaitedSpeedDial(speedDial);
    }
    // The call's audio profile follows the default of the held speed dial: with 2 set and a dial
    // that names 7, it becomes 7. This runs even when the number is unchanged, so choosing the
    // same dial again undoes an operator's other choice.
    const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(CallSpeedDial);
    if (dial && dial->AudioProfile != CallDialAudioProfile && !IsDualDestinationActive()) {
        CallDialAudioProfile = dial->AudioProfile;
        ShowDialAudioLines("Audio Info ISDN (2):", CallDialAudioProfile);
        if (const TAudioProfile* profile = m_unit.GetAudioProfile(CallDialAudioProfile))
            m_unit.Notify().NotifyDialAudioProfile(*profile, false);
    }
    return !told;
}

// Only one speed dial is awaited at a time. Choosing another before the reply arrives replaces the
// number, and DialAudioSpeedDialArrived then ignores the earlier reply.
void TCassedoTallisar_Calls::ReadAwaitedSpeedDial(int speedDial)
{
    if (ShowingIPProfile)
        return;
    m_unit.Notify().QueueSpeedDialFetch(speedDial);
    AwaitedDialAudioSpeedDial = speedDial;
}

// Overrides the audio profile for the coming call only: the speed dial keeps its own default and
// nothing is sent before DialIsdn. The flag passed along tells the window that the choice differs
// from that default.
void TCassedoTallisar_Calls::SelectDialAudioProfile(int audioProfile)
{
    const TAudioProfile* profile = ChosenAudioProfile(m_unit, audioProfile);
    if (!profile)
        return;
    CallDialAudioProfile = audioProfile;
    ShowDialAudioLines("Audio Info ISDN (4):", audioProfile);
    const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(CallSpeedDial);
    m_unit.Notify().NotifyDialAudioProfile(*profile, dial && dial->AudioProfile != audioProfile);
}

void TCassedoTallisar_Calls::DialAudioSpeedDialArrived(int number)
{
    // The marker is -1 when nothing is awaited, so a number of -1 would match it; the first test
    // prevents that.
    if (number < 0 || number != AwaitedDialAudioSpeedDial)
        return;
    AwaitedDialAudioSpeedDial = -1;
    const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(number);
    // If another profile was chosen while the reply was on its way, the display is left alone so
    // that it does not contradict that choice.
    if (!dial || dial->AudioProfile != CallDialAudioProfile || IsDualDestinationActive())
        return;
    ShowDialAudioLines("Audio Info ISDN (6):", dial->AudioProfile);
    if (const TAudioProfile* profile = m_unit.GetAudioProfile(dial->AudioProfile))
        m_unit.Notify().NotifyDialAudioProfile(*profile, false);
}

// ---- IP ----------------------------------------------------------------------------------------

bool TCassedoTallisar_Calls::ConnectIP()
{
    // Follows the pattern of DialIsdn: guard, refusals, checks of the held profiles, selection
    // bytes if the unit has others, then the connect. The packet tests need an audio profile, as
    // its rate sets the limits, and are skipped when none is held.
    const platform::TOperationGuard guard(&m_unit, IPConnectOperation);
    if (CallAlreadyRunning(guard, IPConnectOperation) || RefuseCall("IP connect"))
        return false;
    const TIPProfile* ip = m_unit.GetIPProfile(CallIPProfile);
    if (!ip) {
        Console().AddError("IP connect to " + m_unit.IPAddress() + " refused: IP profile "
            + QByteArray::number(CallIPProfile) + " is not one of the unit's");
        return false;
    }
    const TAudioProfile* audio = m_unit.GetAudioProfile(CallIPAudioProfile);
    // A packet size of 0 is chosen by the unit and always fits.
    if (audio && ip->PacketSize != 0) {
        // A minimum of 0 sets no limit for this rate. Otherwise a profile with packet size 200 and
        // a minimum of 240 stops here, before anything has been sent to the unit.
        const int minimum = MinimumPacketSize(audio->Rate);
        if (minimum > 0 && ip->PacketSize < minimum) {
            m_unit.Beep();
            m_unit.ShowMessage(PacketTooSmallText(minimum));
            return false;
        }
        if (!IsPacketLatencyValid(audio->Rate, ip->RxLatency, ip->PacketSize, m_unit.SupportsExtendedIP())) {
            m_unit.Beep();
            m_unit.ShowMessage(LatencyMismatchText);
            return false;
        }
    }
    // Same rule as in DialIsdn: only a difference from the record the unit itself reported causes
    // the selection to be sent, so connecting the same profiles again goes straight to the
    // connect.
    const TCassedoTallisar_MCU_Configuration* unitsOwn = m_unit.ReceivedMcuConfiguration();
    const bool setAudio = audio && (!unitsOwn || unitsOwn->AudioProfile != CallIPAudioProfile);
    const bool setProfile = !unitsOwn || unitsOwn->PrimarySelection != CallIPProfile;
    if (setAudio || setProfile) {
        if (!SendCallSelection(CallIPProfile, setAudio, CallIPAudioProfile))
            return false;
        if (!m_unit.Pump() || !m_unit.Pump(200, 1))
            return false;
    }
    if (m_unit.IsShownInWindow())
        m_unit.IPStatistics().SetIPStatsPolling(true);
    if (m_unit.Messages().SendIPConnect(CallIPProfile, CostCode) != TSend::Sent)
        return false;
    // The packet counters and averages start anew only once the connect has been sent, so a failed
    // attempt leaves the figures as they were.
    m_unit.IPStatistics().RxPacketBase = 0;
    m_unit.IPStatistics().TxPacketBase = 0;
    m_unit.IPStatistics().ResetStatisticsAveraging();
    return true;
}

void TCassedoTallisar_Calls::DropIP()
{
    if (RefuseCall("IP drop"))
        return;
    if (m_unit.Messages().SendIPDrop() != TSend::Sent)
        return;
    // The countdown and the configuring wait start only after the drop was sent; a refused or
    // failed drop leaves the unit's state untouched.
    m_unit.IPDropWaitCountdown = IPDropWaitTicks;
    m_unit.IPStatistics().ResetStatisticsAveraging();
    m_unit.StartConfiguringWait(IPDropConfiguringMs);
}

void TCassedoTallisar_Calls::SelectIPProfile(int ipProfile) { SetCallIPProfile(ipProfile); }

// In contrast to SetCallSpeedDial, a new choice is not sent to the unit: it goes into the held
// record without a section flag. The chosen profile itself is requested again unless the unit is
// showing an IP profile.
void TCassedoTallisar_Calls::SetCallIPProfile(int ipProfile)
{
    if (ipProfile < 0 || ipProfile >= m_unit.MaxIPProfiles()) {
        Console().AddError("IP profile " + QByteArray::number(ipProfile) + " of " + m_unit.IPAddress()
            + " not selected: the unit has IP profiles 0 to " + QByteArray::number(m_unit.MaxIPProfiles() - 1));
        return;
    }
    if (ipProfile != CallIPProfile) {
        CallIPProfile = ipProfile;
        // Remembered in the held record for the next commit; not sent and
        // not marked, so no other edit is dropped.
        if (const TCassedoTallisar_MCU_Configuration* held = m_unit.McuConfiguration()) {
            TCassedoTallisar_MCU_Configuration copy = *held;
            copy.IPProfileChoice = uint8_t(ipProfile);
            m_unit.m_mcu.Replace(std::move(copy));
        }
        if (!ShowingIPProfile)
            m_unit.Messages().RequestIPProfile(ipProfile);
    }
    // Uses the held copy, since the reply to the request above has not been waited for. Choosing
    // the same profile again also restores its own audio profile: an override of 9 goes back to 4
    // if the profile names 4.
    const TIPProfile* ip = m_unit.GetIPProfile(CallIPProfile);
    if (ip && ip->AudioProfile != CallIPAudioProfile)
        CallIPAudioProfile = ip->AudioProfile;
    if (const TAudioProfile* profile = m_unit.GetAudioProfile(CallIPAudioProfile))
        m_unit.Notify().NotifyIPAudioProfile(*profile, false);
}

void TCassedoTallisar_Calls::SelectIPAudioProfile(int audioProfile)
{
    const TAudioProfile* profile = ChosenAudioProfile(m_unit, audioProfile);
    if (!profile)
        return;
    CallIPAudioProfile = audioProfile;
    const TIPProfile* ip = m_unit.GetIPProfile(CallIPProfile);
    m_unit.Notify().NotifyIPAudioProfile(*profile, ip && ip->AudioProfile != audioProfile);
}

// Stores the choices through the record's setter, so they count as an edit to commit, unlike the
// quiet replacement in SetCallIPProfile. It has no effect unless the held record is in IP mode,
// because PrimarySelection would otherwise not name an IP profile.
void TCassedoTallisar_Calls::SetIPCallChoices(int ipProfile, int audioProfile)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (!m_unit.GetMcuConfiguration(mcu) || mcu.PrimaryMode != ModeIP)
        return;
    if (ipProfile < 0 || ipProfile >= m_unit.MaxIPProfiles() || !m_unit.GetAudioProfile(audioProfile)) {
        Console().AddError("IP call choices of " + m_unit.IPAddress() + " not stored: IP profile "
            + QByteArray::number(ipProfile) + ", audio profile " + QByteArray::number(audioProfile));
        return;
    }
    mcu.PrimarySelection = uint8_t(ipProfile);
    // The comparison must come before the assignment below, which would make both sides equal and
    // lose the note of an audio change.
    if (mcu.AudioProfile != audioProfile)
        m_unit.AudioChangePending = true;
    mcu.AudioProfile = uint8_t(audioProfile);
    m_unit.SetMcuConfiguration(mcu);
}

// One direction is enough: a unit that only receives, or only sends on its first route, counts as
// being in a call.
bool TCassedoTallisar_Calls::IsIPCallRunning() const
{
    const TCassedoTallisar_IP_Card_Configuration* ip = m_unit.IPCardConfiguration();
    return ip && (ip->ReceiveEnabled != 0 || ip->TxRoutes[0].Enabled != 0);
}

bool TCassedoTallisar_Calls::IsIsdnCallActive() const
{
    // ISDN line 1 and line 2 status bytes of the status reply.
    return m_unit.CardTableByte(TCassedoTallisar::McuSlot, 7) > 0
        || m_unit.CardTableByte(TCassedoTallisar::McuSlot, 8) > 0;
}

// ---- Dual destination ------------------------------------------------------------------------

void TCassedoTallisar_Calls::SetDualLine1SpeedDial(int speedDial)
{
    if (speedDial == DualLine1SpeedDial)
        return;
    DualLine1SpeedDial = speedDial;
    if (!ShowingIPProfile)
        m_unit.Notify().QueueSpeedDialFetch(speedDial);
}

void TCassedoTallisar_Calls::SetDualLine2SpeedDial(int speedDial)
{
    if (speedDial == DualLine2SpeedDial)
        return;
    DualLine2SpeedDial = speedDial;
    if (!ShowingIPProfile)
        m_unit.Notify().QueueSpeedDialFetch(speedDial);
}

// A null number means dialling the line's chosen speed dial, and the text is then sent empty. A
// given number is trimmed first, so one of blanks only is refused and does not fall back to the
// speed dial.
bool TCassedoTallisar_Calls::DialDualLine(int line, const QByteArray* number)
{
    const QByteArray operation = "Dual-destination dial of line " + QByteArray::number(line);
    if (RefuseCall(operation.constData()))
        return false;
    const int speedDial = line == 1 ? DualLine1SpeedDial : DualLine2SpeedDial;
    QByteArray text;
    if (number) {
        text = number->trimmed();
        if (text.isEmpty()) {
            Console().AddError(operation + " to " + m_unit.IPAddress() + " refused: no number given");
            return false;
        }
    } else if (speedDial < 0 || speedDial >= m_unit.MaxSpeedDials()) {
        Console().AddError(operation + " to " + m_unit.IPAddress() + " refused: no speed dial chosen");
        return false;
    }
    // A typed number goes with the line's speed dial field left at 0 when
    // none was chosen.
    const int dial = speedDial < 0 ? 0 : speedDial;
    const TSend sent = line == 1 ? m_unit.Messages().DualDestinationDialLine1(text, dial)
                                 : m_unit.Messages().DualDestinationDialLine2(text, dial);
    return sent == TSend::Sent;
}

bool TCassedoTallisar_Calls::DialDualLine1() { return DialDualLine(1, nullptr); }
bool TCassedoTallisar_Calls::DialDualLine1Number(const QByteArray& number) { return DialDualLine(1, &number); }
bool TCassedoTallisar_Calls::DialDualLine2() { return DialDualLine(2, nullptr); }
bool TCassedoTallisar_Calls::DialDualLine2Number(const QByteArray& number) { return DialDualLine(2, &number); }

bool TCassedoTallisar_Calls::DropDualDestinationLine1()
{
    if (RefuseCall("Dual-destination drop of line 1"))
        return false;
    return m_unit.Messages().DualDestinationDropLine1() == TSend::Sent;
}

bool TCassedoTallisar_Calls::DropDualDestinationLine2()
{
    if (RefuseCall("Dual-destination drop of line 2"))
        return false;
    return m_unit.Messages().DualDestinationDropLine2() == TSend::Sent;
}

// ---- Queued connections -----------------------------------------------------------------------

bool TCassedoTallisar::StartQueuedConnection() { return Calls().StartQueuedConnection(); }

// Takes the path an operator would: choose the profile or speed dial, choose the audio profile,
// set the cost code, then ConnectIP or DialIsdn with all their checks. True means the connect or
// dial was sent, not that the far end answered.
bool TCassedoTallisar_Calls::StartQueuedConnection()
{
    // A copy is taken because the base class call and the waits below may change the unit's queued
    // entry while its values are still needed.
    const TQueuedConnectionInfo queued = m_unit.QueuedConnection;
    if (m_unit.ConnectionWizard) {
        // The base forgets the queued time after this call: the connection
        // is dropped, and said so.
        const QByteArray details = "The queued connection of " + m_unit.IPAddress()
            + " was due while the Connection Wizard was open and has been dropped.";
        Console().AddWarning(details);
        m_unit.AddLocalMachineRecord(33, 3, -1, "Queued connection dropped", details);
        return false;
    }
    m_unit.TUnitModelBase::StartQueuedConnection();
    // The unit is not switched to another mode for a queued connection: one queued for IP is not
    // started if the unit is in ISDN mode when it falls due.
    if (m_unit.GetPrimaryMode() != queued.ConnectionType)
        return false;
    if (RefuseCall("Queued connection"))
        return false;
    const bool ip = queued.ConnectionType == ModeIP;
    if (!ip && queued.ConnectionType != ModeIsdn)
        return false;
    ShowConnectionSetupNote(false);
    // The same queued number means an IP profile or a speed dial depending on the mode. Checking
    // it here matters for ISDN, as SetCallSpeedDial does not report a bad number through its
    // result.
    const bool known
        = ip ? m_unit.GetIPProfile(queued.Profile) != nullptr : m_unit.GetSpeedDial(queued.Profile) != nullptr;
    if (!known || !m_unit.GetAudioProfile(queued.AudioProfile)) {
        Console().AddError(QByteArray(ip ? "Queued IP connection of " : "Queued ISDN dial of ") + m_unit.IPAddress()
            + " not started: " + (ip ? "IP profile " : "speed dial ") + QByteArray::number(queued.Profile)
            + " or audio profile " + QByteArray::number(queued.AudioProfile) + " is not one of the unit's");
        return false;
    }
    if (ip)
        SelectIPProfile(queued.Profile);
    else if (!SetCallSpeedDial(queued.Profile))
        return false; // told once: the dial would only tell it again
    if (!m_unit.Pump(ip ? 100 : 200, 1))
        return false;
    // The audio profile must be chosen after the IP profile or speed dial, because that choice
    // sets the audio profile to its own default and would overwrite the queued one.
    if (ip)
        SelectIPAudioProfile(queued.AudioProfile);
    else
        SelectDialAudioProfile(queued.AudioProfile);
    SetCostCode(queued.CostCode);
    if (!m_unit.Pump(300, 1))
        return false;
    const bool started = ip ? ConnectIP() : DialIsdn();
    // A timed connection: the base arms the auto-disconnect when the unit
    // reports the connection within 32 s of now.
    if (started && queued.Duration > 0)
        m_unit.SetTimedConnection(m_unit.DateTimeNow(), queued.Duration);
    return started;
}

void TCassedoTallisar_Calls::ShowConnectionSetupNote(bool autoDisconnect)
{
    if (!m_unit.IsShownInWindow())
        return;
    if (autoDisconnect)
        m_unit.FamilyView()->ShowAutoDisconnecting();
    else
        m_unit.FamilyView()->ShowQueuedConnectionStarting();
    // Starting a timer that already runs begins its interval again, so a second note is shown for
    // its full time and one tick restores the caption for both.
    ConnectionSetupLabelTimer.setSingleShot(true);
    ConnectionSetupLabelTimer.setInterval(ConnectionSetupLabelMs);
    ConnectionSetupLabelTimer.start();
}

void TCassedoTallisar_Calls::ConnectionSetupLabelTimerTick()
{
    ConnectionSetupLabelTimer.stop();
    // The window may have closed or turned to another unit since the note was shown, so this is
    // tested again.
    if (m_unit.IsShownInWindow())
        m_unit.FamilyView()->ShowConnectionSetupCaption();
}

// ---- Connection Wizard ----------------------------------------------------------------------------

void TCassedoTallisar::GetConnectionText(QByteArray& text) const
{
    text = ConnectionWizard ? ConnectionWizard->GetAvailableButtons() : QByteArray();
}

// Each stage can end the opening: connection and firmware, fetching the configuration, reading the
// MCU record, the operator's answers. A false result from a wait ends it without a message, while
// the other endings tell the operator or the console.
void TCassedoTallisar_Calls::OpenConnectionWizard(IUnitMenuHost& host)
{
    // 1-2: a connected unit whose firmware knows the wizard.
    if (!m_unit.CanOpenView()) {
        host.Message(IUnitMenuHost::Warning, NotConnectedText);
        return;
    }
    if (m_unit.IsFirmwareTooOld()) {
        m_unit.Beep();
        host.Message(IUnitMenuHost::Warning, TCassedoTallisar_Maintenance::FirmwareTooOldText);
        return;
    }
    // 3: the configuration the wizard shows.
    if (m_unit.CardPresent(TCassedoTallisar::McuSlot) && !m_unit.HasMcuConfiguration()) {
        // The cards are asked one after another with events handled in between, so that replies
        // can be taken in before the next request.
        for (int slot : { TCassedoTallisar::McuSlot, TCassedoTallisar::IPCardSlot, TCassedoTallisar::CodecSlot,
                 TCassedoTallisar::AuxSlot }) {
            m_unit.RequestSlotConfiguration(slot);
            if (!m_unit.Pump() || !m_unit.Pump(20, 1))
                return;
        }
        // The aux record is requested above but not awaited: the wizard can open without it. The
        // test runs before each of up to 50 waits, so complete replies end the loop early.
        auto complete = [this] {
            return m_unit.HasMcuConfiguration() && m_unit.HasIPCardConfiguration() && m_unit.HasCodecConfiguration();
        };
        for (int pass = 0; pass < 50 && !complete(); ++pass)
            if (!m_unit.Pump(20, 1))
                return;
        if (!complete()) {
            Console().AddLine(
                "Connection Wizard of " + m_unit.IPAddress() + " not opened: the unit did not send its configuration");
            return;
        }
        // The record can be used without a null test here because complete() has just confirmed it
        // and no wait lies in between. After the waits below it is looked up again and not kept in
        // a pointer.
        m_unit.Notify().QueueSpeedDialFetch(m_unit.McuConfiguration()->SpeedDialChoice);
        if (!m_unit.Pump() || !m_unit.Pump(20, 1))
            return;
        m_unit.Notify().QueueIPProfileFetch(m_unit.McuConfiguration()->IPProfileChoice);
        if (!m_unit.Pump() || !m_unit.Pump(20, 1))
            return;
        m_unit.RequestAllAudioProfiles();
        if (!m_unit.Pump(50, 1) || !m_unit.Pump() || !m_unit.Pump(20, 1) || !m_unit.Pump())
            return;
        m_unit.RequestAllConfiguration();
    } else {
        // Reached when an MCU record is already held, but also when no MCU card is present; the
        // null test further down catches the latter.
        m_unit.RequestSlotConfiguration(TCassedoTallisar::IPCardSlot);
        if (!m_unit.Pump())
            return;
        // A unit shown in a window has its configuration kept up to date there, so the full
        // request is made only for one that is not shown.
        if (!m_unit.IsShownInWindow()) {
            if (const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration())
                m_unit.Notify().QueueSpeedDialFetch(mcu->SpeedDialChoice);
            m_unit.RequestAllConfiguration();
        }
        if (!m_unit.Pump(20, 10))
            return;
    }
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
    if (!mcu) {
        Console().AddLine("Connection Wizard of " + m_unit.IPAddress() + " not opened: no MCU configuration is held");
        return;
    }
    // The questions ask, and the backup mode's commit sends, the held record:
    // it must be the unit's as the program last wrote it, not one from
    // before a restore of the factory defaults or a commit.
    if (const TSend read = m_unit.ReadCurrentMcu("Connection Wizard's backup mode change"); read != TSend::Sent) {
        Console().AddLine("Connection Wizard of " + m_unit.IPAddress()
            + " not opened: its MCU record as the program last wrote it was not read");
        m_unit.TellNoCurrentRecord(read);
        return;
    }
    // Reading the record can replace the held one, which would leave the earlier pointer stale, so
    // it is fetched again before use.
    mcu = m_unit.McuConfiguration();
    // 4-5: the questions of the X21 and backup modes.
    if (mcu->PrimaryMode == ModeX21 && !host.Question(IUnitMenuHost::Information, X21ModeQuestion))
        return;
    // The record is looked up anew because the question above may have stayed open while replies
    // arrived.
    if (m_unit.McuConfiguration()->BackupMode != 0) {
        if (!host.Question(IUnitMenuHost::Warning, BackupModeQuestion))
            return;
        // Read-only access is tested only on this path, since switching the backup mode off is the
        // one step of the opening that changes the unit. A unit without a backup mode goes on
        // without it.
        const QByteArray refusal = m_unit.ReadOnlyRefusal();
        if (!refusal.isEmpty()) {
            host.Message(IUnitMenuHost::Warning, refusal);
            return;
        }
        // Mode and selection are cleared together, so that no selection is left for a mode that is
        // off. The commit is issued and given time before the wizard form appears.
        TCassedoTallisar_MCU_Configuration edit = *m_unit.McuConfiguration();
        edit.BackupMode = 0;
        edit.BackupSelection = 0;
        m_unit.SetMcuConfiguration(edit);
        m_unit.CommitChanges();
        if (!m_unit.Pump(20, 10))
            return;
    }
    // 6: the state of a dual-destination unit.
    if (m_unit.IsDualDestinationMode())
        m_unit.Messages().RequestDualDestinationState();
    // 7-10: the wizard itself.
    m_unit.Wizard().ShowConnectionWizardForm();
}
