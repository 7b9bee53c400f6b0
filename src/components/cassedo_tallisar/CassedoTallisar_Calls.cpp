// Call control: ISDN, IP, dual-destination and SIP calls, queued
// connections and the opening of the Connection Wizard.
//
// A dial or connect that changes the unit's call selection first sends the
// MCU record the unit last sent with only those bytes changed
// (SendMcuChange): the operator's unsent edits in the held record and the
// section flags stay as they are, so a later commit still sends them.
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "CassedoTallisar.h"

#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Menu.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "util/Console.h"

namespace {

using TSend = TCassedoTallisar_Send;

constexpr int ModeX21 = 1;
constexpr int ModeIP = 2;
constexpr int ModeIsdn = 3;

bool IsLinearAlgorithm(int algorithm) { return algorithm == 15 || algorithm == 17; }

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

QByteArray TCassedoTallisar::PacketTooSmallText(int minimum)
{
    return "Selected Packet Size too small for the selected Audio Algorithm and Bit Rate (must be at least "
        + QByteArray::number(minimum) + "). IP Connection cancelled";
}

bool TCassedoTallisar::RefuseCall(const char* operation) const
{
    QByteArray refusal = ReadOnlyRefusal();
    if (refusal.isEmpty())
        return false;
    if (!RemoteLock())
        refusal = CallReadOnlyText;
    Console().AddWarning(QByteArray(operation) + " to " + IPAddress() + " refused: " + refusal);
    return true;
}

void TCassedoTallisar::ShowDialAudioLines(const char* head, int profile)
{
    if (!IsShownInWindow())
        return;
    ICassedoTallisar_View* view = FamilyView();
    view->ClearAudioDebugLines();
    view->AddAudioDebugLine(head);
    view->AddAudioDebugLine("Def Prof: " + QByteArray::number(profile));
}

// ---- ISDN ------------------------------------------------------------------------------------

bool TCassedoTallisar::DialIsdn()
{
    if (RefuseCall("ISDN dial"))
        return false;
    const bool dualUp = IsDualDestinationActive();
    const TAudioProfile* audio = GetAudioProfile(CallDialAudioProfile);
    if (audio && IsLinearAlgorithm(audio->Algorithm) && !dualUp) {
        Beep();
        ShowMessage(LinearIsdnText);
        return false;
    }
    if (CallSpeedDial < 0 || CallSpeedDial >= MaxSpeedDials()) {
        Console().AddError("ISDN dial to " + IPAddress() + " refused: speed dial "
            + QByteArray::number(CallSpeedDial) + " is not one of the unit's");
        return false;
    }
    // What the unit holds decides whether the selection must be sent.
    const TCassedoTallisar_MCU_Configuration* unitsOwn = ReceivedMcuConfiguration();
    const bool setAudio = !dualUp && audio && (!unitsOwn || unitsOwn->AudioProfile != CallDialAudioProfile);
    const bool setDial = !unitsOwn || unitsOwn->PrimarySelection != CallSpeedDial;
    if (setAudio || setDial) {
        const int speedDial = CallSpeedDial;
        const int profile = CallDialAudioProfile;
        if (SendMcuChange([=](TCassedoTallisar_MCU_Configuration& m) {
                if (setAudio)
                    m.AudioProfile = uint8_t(profile);
                m.PrimarySelection = uint8_t(speedDial);
            })
            != TSend::Sent)
            return false;
        if (!Pump() || !Pump(100, 1))
            return false;
    }
    // The call runs on the profile, not on manual settings: kept in the
    // held record for the next commit, not sent now and not marked.
    if (!dualUp) {
        if (const TCassedoTallisar_MCU_Configuration* held = McuConfiguration(); held && held->ManualAudio) {
            TCassedoTallisar_MCU_Configuration copy = *held;
            copy.ManualAudio = 0;
            m_mcu.Replace(std::move(copy));
        }
    }
    return SendIsdnDial(CallSpeedDial, CostCode) == TSend::Sent;
}

bool TCassedoTallisar::DropIsdn()
{
    if (RefuseCall("ISDN drop"))
        return false;
    return SendIsdnDrop() == TSend::Sent;
}

void TCassedoTallisar::SelectSpeedDial(int speedDial)
{
    SetCallSpeedDial(speedDial);
    if (IsdnCallUp)
        return;
    ShowDialAudioLines("Audio Info ISDN (3):", CallDialAudioProfile);
    if (const TAudioProfile* profile = GetAudioProfile(CallDialAudioProfile))
        Notify().NotifyDialAudioProfile(*profile, false);
}

void TCassedoTallisar::SetCallSpeedDial(int speedDial)
{
    if (speedDial < 0 || speedDial >= MaxSpeedDials()) {
        Console().AddError("Speed dial " + QByteArray::number(speedDial) + " of " + IPAddress()
            + " not selected: the unit has speed dials 0 to " + QByteArray::number(MaxSpeedDials() - 1));
        return;
    }
    if (speedDial != CallSpeedDial) {
        CallSpeedDial = speedDial;
        // The unit remembers the choice; a read-only user's choice stays here.
        if (!RefuseCall("Speed dial choice"))
            SendMcuChange([speedDial](TCassedoTallisar_MCU_Configuration& m) { m.SpeedDialChoice = uint8_t(speedDial); });
        ReadAwaitedSpeedDial(speedDial);
    }
    const TISDN_SpeedDial* dial = GetSpeedDial(CallSpeedDial);
    if (dial && dial->AudioProfile != CallDialAudioProfile && !IsDualDestinationActive()) {
        CallDialAudioProfile = dial->AudioProfile;
        ShowDialAudioLines("Audio Info ISDN (2):", CallDialAudioProfile);
        if (const TAudioProfile* profile = GetAudioProfile(CallDialAudioProfile))
            Notify().NotifyDialAudioProfile(*profile, false);
    }
}

void TCassedoTallisar::ReadAwaitedSpeedDial(int speedDial)
{
    if (ShowingIPProfile)
        return;
    Notify().QueueSpeedDialFetch(speedDial);
    AwaitedDialAudioSpeedDial = speedDial;
}

void TCassedoTallisar::SelectDialAudioProfile(int audioProfile)
{
    const TAudioProfile* profile = ChosenAudioProfile(*this, audioProfile);
    if (!profile)
        return;
    CallDialAudioProfile = audioProfile;
    ShowDialAudioLines("Audio Info ISDN (4):", audioProfile);
    const TISDN_SpeedDial* dial = GetSpeedDial(CallSpeedDial);
    Notify().NotifyDialAudioProfile(*profile, dial && dial->AudioProfile != audioProfile);
}

void TCassedoTallisar::DialAudioSpeedDialArrived(int number)
{
    if (number < 0 || number != AwaitedDialAudioSpeedDial)
        return;
    AwaitedDialAudioSpeedDial = -1;
    const TISDN_SpeedDial* dial = GetSpeedDial(number);
    if (!dial || dial->AudioProfile != CallDialAudioProfile || IsDualDestinationActive())
        return;
    ShowDialAudioLines("Audio Info ISDN (6):", dial->AudioProfile);
    if (const TAudioProfile* profile = GetAudioProfile(dial->AudioProfile))
        Notify().NotifyDialAudioProfile(*profile, false);
}

// ---- IP ----------------------------------------------------------------------------------------

bool TCassedoTallisar::ConnectIP()
{
    if (RefuseCall("IP connect"))
        return false;
    const TIPProfile* ip = GetIPProfile(CallIPProfile);
    if (!ip) {
        Console().AddError("IP connect to " + IPAddress() + " refused: IP profile "
            + QByteArray::number(CallIPProfile) + " is not one of the unit's");
        return false;
    }
    const TAudioProfile* audio = GetAudioProfile(CallIPAudioProfile);
    // A packet size of 0 is chosen by the unit and always fits.
    if (audio && ip->PacketSize != 0) {
        const int minimum = MinimumPacketSize(audio->Rate);
        if (minimum > 0 && ip->PacketSize < minimum) {
            Beep();
            ShowMessage(PacketTooSmallText(minimum));
            return false;
        }
        if (!IsPacketLatencyValid(audio->Rate, ip->RxLatency, ip->PacketSize, SupportsExtendedIP())) {
            Beep();
            ShowMessage(LatencyMismatchText);
            return false;
        }
    }
    const TCassedoTallisar_MCU_Configuration* unitsOwn = ReceivedMcuConfiguration();
    const bool setAudio = audio && (!unitsOwn || unitsOwn->AudioProfile != CallIPAudioProfile);
    const bool setProfile = !unitsOwn || unitsOwn->PrimarySelection != CallIPProfile;
    if (setAudio || setProfile) {
        const int ipProfile = CallIPProfile;
        const int profile = CallIPAudioProfile;
        if (SendMcuChange([=](TCassedoTallisar_MCU_Configuration& m) {
                if (setAudio)
                    m.AudioProfile = uint8_t(profile);
                m.PrimarySelection = uint8_t(ipProfile);
            })
            != TSend::Sent)
            return false;
        if (!Pump() || !Pump(200, 1))
            return false;
    }
    if (IsShownInWindow())
        IPStatistics().SetIPStatsPolling(true);
    if (SendIPConnect(CallIPProfile, CostCode) != TSend::Sent)
        return false;
    IPStatistics().RxPacketBase = 0;
    IPStatistics().TxPacketBase = 0;
    IPStatistics().ResetStatisticsAveraging();
    return true;
}

void TCassedoTallisar::DropIP()
{
    if (RefuseCall("IP drop"))
        return;
    if (SendIPDrop() != TSend::Sent)
        return;
    IPDropWaitCountdown = IPDropWaitTicks;
    IPStatistics().ResetStatisticsAveraging();
    StartConfiguringWait(IPDropConfiguringMs);
}

void TCassedoTallisar::SelectIPProfile(int ipProfile) { SetCallIPProfile(ipProfile); }

void TCassedoTallisar::SetCallIPProfile(int ipProfile)
{
    if (ipProfile < 0 || ipProfile >= MaxIPProfiles()) {
        Console().AddError("IP profile " + QByteArray::number(ipProfile) + " of " + IPAddress()
            + " not selected: the unit has IP profiles 0 to " + QByteArray::number(MaxIPProfiles() - 1));
        return;
    }
    if (ipProfile != CallIPProfile) {
        CallIPProfile = ipProfile;
        // Remembered in the held record for the next commit; not sent and
        // not marked, so no other edit is dropped.
        if (const TCassedoTallisar_MCU_Configuration* held = McuConfiguration()) {
            TCassedoTallisar_MCU_Configuration copy = *held;
            copy.IPProfileChoice = uint8_t(ipProfile);
            m_mcu.Replace(std::move(copy));
        }
        if (!ShowingIPProfile)
            RequestIPProfile(ipProfile);
    }
    const TIPProfile* ip = GetIPProfile(CallIPProfile);
    if (ip && ip->AudioProfile != CallIPAudioProfile)
        CallIPAudioProfile = ip->AudioProfile;
    if (const TAudioProfile* profile = GetAudioProfile(CallIPAudioProfile))
        Notify().NotifyIPAudioProfile(*profile, false);
}

void TCassedoTallisar::SelectIPAudioProfile(int audioProfile)
{
    const TAudioProfile* profile = ChosenAudioProfile(*this, audioProfile);
    if (!profile)
        return;
    CallIPAudioProfile = audioProfile;
    const TIPProfile* ip = GetIPProfile(CallIPProfile);
    Notify().NotifyIPAudioProfile(*profile, ip && ip->AudioProfile != audioProfile);
}

void TCassedoTallisar::SetIPCallChoices(int ipProfile, int audioProfile)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (!GetMcuConfiguration(mcu) || mcu.PrimaryMode != ModeIP)
        return;
    if (ipProfile < 0 || ipProfile >= MaxIPProfiles() || !GetAudioProfile(audioProfile)) {
        Console().AddError("IP call choices of " + IPAddress() + " not stored: IP profile "
            + QByteArray::number(ipProfile) + ", audio profile " + QByteArray::number(audioProfile));
        return;
    }
    mcu.PrimarySelection = uint8_t(ipProfile);
    if (mcu.AudioProfile != audioProfile)
        AudioChangePending = true;
    mcu.AudioProfile = uint8_t(audioProfile);
    SetMcuConfiguration(mcu);
}

bool TCassedoTallisar::IsIPCallRunning() const
{
    const TCassedoTallisar_IP_Card_Configuration* ip = IPCardConfiguration();
    return ip && (ip->ReceiveEnabled != 0 || ip->TxRoutes[0].Enabled != 0);
}

bool TCassedoTallisar::IsIsdnCallActive() const
{
    // ISDN line 1 and line 2 status bytes of the status reply.
    return CardTableByte(McuSlot, 7) > 0 || CardTableByte(McuSlot, 8) > 0;
}

// ---- Dual destination ------------------------------------------------------------------------

void TCassedoTallisar::SetDualLine1SpeedDial(int speedDial)
{
    if (speedDial == DualLine1SpeedDial)
        return;
    DualLine1SpeedDial = speedDial;
    if (!ShowingIPProfile)
        Notify().QueueSpeedDialFetch(speedDial);
}

void TCassedoTallisar::SetDualLine2SpeedDial(int speedDial)
{
    if (speedDial == DualLine2SpeedDial)
        return;
    DualLine2SpeedDial = speedDial;
    if (!ShowingIPProfile)
        Notify().QueueSpeedDialFetch(speedDial);
}

bool TCassedoTallisar::DialDualLine(int line, const QByteArray* number)
{
    const QByteArray operation = "Dual-destination dial of line " + QByteArray::number(line);
    if (RefuseCall(operation.constData()))
        return false;
    const int speedDial = line == 1 ? DualLine1SpeedDial : DualLine2SpeedDial;
    QByteArray text;
    if (number) {
        text = number->trimmed();
        if (text.isEmpty()) {
            Console().AddError(operation + " to " + IPAddress() + " refused: no number given");
            return false;
        }
    } else if (speedDial < 0 || speedDial >= MaxSpeedDials()) {
        Console().AddError(operation + " to " + IPAddress() + " refused: no speed dial chosen");
        return false;
    }
    // A typed number goes with the line's speed dial field left at 0 when
    // none was chosen.
    const int dial = speedDial < 0 ? 0 : speedDial;
    const TSend sent = line == 1 ? DualDestinationDialLine1(text, dial) : DualDestinationDialLine2(text, dial);
    return sent == TSend::Sent;
}

bool TCassedoTallisar::DialDualLine1() { return DialDualLine(1, nullptr); }
bool TCassedoTallisar::DialDualLine1Number(const QByteArray& number) { return DialDualLine(1, &number); }
bool TCassedoTallisar::DialDualLine2() { return DialDualLine(2, nullptr); }
bool TCassedoTallisar::DialDualLine2Number(const QByteArray& number) { return DialDualLine(2, &number); }

bool TCassedoTallisar::DropDualDestinationLine1()
{
    if (RefuseCall("Dual-destination drop of line 1"))
        return false;
    return DualDestinationDropLine1() == TSend::Sent;
}

bool TCassedoTallisar::DropDualDestinationLine2()
{
    if (RefuseCall("Dual-destination drop of line 2"))
        return false;
    return DualDestinationDropLine2() == TSend::Sent;
}

// ---- Queued connections -----------------------------------------------------------------------

bool TCassedoTallisar::StartQueuedConnection()
{
    const TQueuedConnectionInfo queued = QueuedConnection;
    if (ConnectionWizard) {
        // The base forgets the queued time after this call: the connection
        // is dropped, and said so.
        const QByteArray details = "The queued connection of " + IPAddress()
            + " was due while the Connection Wizard was open and has been dropped.";
        Console().AddWarning(details);
        AddLocalMachineRecord(33, 3, -1, "Queued connection dropped", details);
        return false;
    }
    TUnitModelBase::StartQueuedConnection();
    if (GetPrimaryMode() != queued.ConnectionType)
        return false;
    if (RefuseCall("Queued connection"))
        return false;
    const bool ip = queued.ConnectionType == ModeIP;
    if (!ip && queued.ConnectionType != ModeIsdn)
        return false;
    ShowConnectionSetupNote(false);
    const bool known = ip ? GetIPProfile(queued.Profile) != nullptr : GetSpeedDial(queued.Profile) != nullptr;
    if (!known || !GetAudioProfile(queued.AudioProfile)) {
        Console().AddError(QByteArray(ip ? "Queued IP connection of " : "Queued ISDN dial of ") + IPAddress()
            + " not started: " + (ip ? "IP profile " : "speed dial ") + QByteArray::number(queued.Profile)
            + " or audio profile " + QByteArray::number(queued.AudioProfile) + " is not one of the unit's");
        return false;
    }
    if (ip)
        SelectIPProfile(queued.Profile);
    else
        SetCallSpeedDial(queued.Profile);
    if (!Pump(ip ? 100 : 200, 1))
        return false;
    if (ip)
        SelectIPAudioProfile(queued.AudioProfile);
    else
        SelectDialAudioProfile(queued.AudioProfile);
    SetCostCode(queued.CostCode);
    if (!Pump(300, 1))
        return false;
    const bool started = ip ? ConnectIP() : DialIsdn();
    // A timed connection: the base arms the auto-disconnect when the unit
    // reports the connection within 32 s of now.
    if (started && queued.Duration > 0)
        SetTimedConnection(DateTimeNow(), queued.Duration);
    return started;
}

void TCassedoTallisar::ShowConnectionSetupNote(bool autoDisconnect)
{
    if (!IsShownInWindow())
        return;
    if (autoDisconnect)
        FamilyView()->ShowAutoDisconnecting();
    else
        FamilyView()->ShowQueuedConnectionStarting();
    ConnectionSetupLabelTimer.setSingleShot(true);
    ConnectionSetupLabelTimer.setInterval(ConnectionSetupLabelMs);
    connect(&ConnectionSetupLabelTimer, &QTimer::timeout, this, &TCassedoTallisar::ConnectionSetupLabelTimerTick,
        Qt::UniqueConnection);
    ConnectionSetupLabelTimer.start();
}

void TCassedoTallisar::ConnectionSetupLabelTimerTick()
{
    ConnectionSetupLabelTimer.stop();
    if (IsShownInWindow())
        FamilyView()->ShowConnectionSetupCaption();
}

// ---- Connection Wizard ----------------------------------------------------------------------------

void TCassedoTallisar::GetConnectionText(QByteArray& text) const
{
    text = ConnectionWizard ? ConnectionWizard->GetAvailableButtons() : QByteArray();
}

void TCassedoTallisar::OpenConnectionWizard(IUnitMenuHost& host)
{
    // 1-2: a connected unit whose firmware knows the wizard.
    if (!CanOpenView()) {
        host.Message(IUnitMenuHost::Warning, NotConnectedText);
        return;
    }
    if (IsFirmwareTooOld()) {
        Beep();
        host.Message(IUnitMenuHost::Warning, FirmwareTooOldText);
        return;
    }
    // 3: the configuration the wizard shows.
    if (CardPresent(McuSlot) && !HasMcuConfiguration()) {
        for (int slot : { McuSlot, IPCardSlot, CodecSlot, AuxSlot }) {
            RequestSlotConfiguration(slot);
            if (!Pump() || !Pump(20, 1))
                return;
        }
        auto complete = [this] { return HasMcuConfiguration() && HasIPCardConfiguration() && HasCodecConfiguration(); };
        for (int pass = 0; pass < 50 && !complete(); ++pass)
            if (!Pump(20, 1))
                return;
        if (!complete()) {
            Console().AddLine("Connection Wizard of " + IPAddress() + " not opened: the unit did not send its configuration");
            return;
        }
        Notify().QueueSpeedDialFetch(McuConfiguration()->SpeedDialChoice);
        if (!Pump() || !Pump(20, 1))
            return;
        Notify().QueueIPProfileFetch(McuConfiguration()->IPProfileChoice);
        if (!Pump() || !Pump(20, 1))
            return;
        RequestAllAudioProfiles();
        if (!Pump(50, 1) || !Pump() || !Pump(20, 1) || !Pump())
            return;
        RequestAllConfiguration();
    } else {
        RequestSlotConfiguration(IPCardSlot);
        if (!Pump())
            return;
        if (!IsShownInWindow()) {
            if (const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration())
                Notify().QueueSpeedDialFetch(mcu->SpeedDialChoice);
            RequestAllConfiguration();
        }
        if (!Pump(20, 10))
            return;
    }
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (!mcu) {
        Console().AddLine("Connection Wizard of " + IPAddress() + " not opened: no MCU configuration is held");
        return;
    }
    // 4-5: the questions of the X21 and backup modes.
    if (mcu->PrimaryMode == ModeX21 && !host.Question(IUnitMenuHost::Information, X21ModeQuestion))
        return;
    if (McuConfiguration()->BackupMode != 0) {
        if (!host.Question(IUnitMenuHost::Warning, BackupModeQuestion))
            return;
        const QByteArray refusal = ReadOnlyRefusal();
        if (!refusal.isEmpty()) {
            host.Message(IUnitMenuHost::Warning, refusal);
            return;
        }
        TCassedoTallisar_MCU_Configuration edit = *McuConfiguration();
        edit.BackupMode = 0;
        edit.BackupSelection = 0;
        SetMcuConfiguration(edit);
        CommitChanges();
        if (!Pump(20, 10))
            return;
    }
    // 6: the state of a dual-destination unit.
    if (IsDualDestinationMode())
        RequestDualDestinationState();
    // 7-10: the wizard itself.
    Wizard().ShowConnectionWizardForm();
}
