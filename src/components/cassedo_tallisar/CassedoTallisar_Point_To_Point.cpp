// Joining two units of the tree into one duplex IP link, and ending it.
//
// Neither end is configured here: each unit must already run IP, and the
// IP profile in use on this unit must send to the other unit. The link
// only checks that the two ends agree and then tells both to connect
// (type 31) or drop. Every wait keeps the event loop running.
#include "CassedoTallisar.h"

#include "base/Unit_Factory.h"
#include "base/Unit_Menu.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

#include <QPointer>

namespace {

constexpr const char* Operation = "PointToPoint";
constexpr int StepMs = 20;
constexpr int Steps = 50;
constexpr quint8 IPPrimaryMode = 2;

constexpr const char* NoConfigurationText = "Failed to obtain configuration information from the unit";
constexpr const char* NotIPText = "The primary mode on the Unit is not IP";

// Waits up to 50 steps of 20 ms (events run) until Done; false when it did
// not come or the owner's waits were cancelled.
bool WaitSteps(const void* owner, const std::function<bool()>& done)
{
    platform::TWaitOptions options;
    options.TimeoutMs = 0; // bounded by its steps
    options.StepMs = StepMs;
    options.MaxSteps = Steps;
    options.Owner = owner;
    options.Operation = "PointToPointWait";
    return platform::TWaitHelper::Until(done, options) == platform::TWaitResult::Done;
}

bool InActiveConnectionAlarm(quint8 alarm) { return alarm == 5 || alarm == 6 || alarm == 7; }

// The MPEG algorithms, whose mode and sample rate must agree as well.
bool IsMpegAlgorithm(int algorithm)
{
    return algorithm == 3 || algorithm == 5 || algorithm == 12 || algorithm == 13 || algorithm == 18;
}

} // namespace

std::shared_ptr<const TCassedoTallisar_MCU_Configuration> TCassedoTallisar::ReadFreshMcuRecord()
{
    // A unit that does not answer keeps the record it had: the new one is
    // told apart by its own copy.
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> before = m_receivedMcu.Shared();
    RequestSlotConfiguration(McuSlot);
    const bool arrived = WaitSteps(this, [&] { return m_receivedMcu.Held() && m_receivedMcu.Shared() != before; });
    if (!arrived || Destroying())
        return nullptr;
    return m_receivedMcu.Shared();
}

void TCassedoTallisar::RefusePointToPoint(IUnitMenuHost& host, const QByteArray& text)
{
    Beep();
    host.Message(IUnitMenuHost::Error, text);
}

bool TCassedoTallisar::RefusePointToPointAccess(IUnitMenuHost& host, const TCassedoTallisar* peer, const QByteArray& ip)
{
    if (!peer) {
        if (UserAccessLevel() == utReadOnly) {
            RefusePointToPoint(host, ReadOnlyRefusedText);
            return true;
        }
        if (RemoteLock()) {
            RefusePointToPoint(host, LockOutAnonymousText);
            return true;
        }
        return false;
    }
    if (peer->RemoteLock()) {
        RefusePointToPoint(host, "Another user is configuring the unit " + ip + ". You cannot change its connection.");
        return true;
    }
    return false;
}

TCassedoTallisar* TCassedoTallisar::PointToPointPeer(const QByteArray& ip, IUnitMenuHost& host)
{
    TUnit_Factory* factory = Kova_Factory();
    TAbstractQelUnit* found = factory ? factory->FindUnitMatchingIPAddress(ip) : nullptr;
    if (!found) {
        RefusePointToPoint(host, "The unit " + ip + " is not in the Family Tree");
        return nullptr;
    }
    const TQelUnitType type = found->QelUnitType();
    auto* peer = qobject_cast<TCassedoTallisar*>(found);
    if (!peer || (type != utCassedo && type != utTallisar && type != utPellaro && type != utMivane)) {
        RefusePointToPoint(host, "The unit " + ip + " is not an Cassedo, Tallisar, Pellaro or Mivane");
        return nullptr;
    }
    if (peer->GetAlarmState() < 2) {
        RefusePointToPoint(host, "The unit " + ip + " is not connected");
        return nullptr;
    }
    if (RefusePointToPointAccess(host, peer, ip))
        return nullptr;
    return peer;
}

void TCassedoTallisar::ConnectPointToPoint(IUnitMenuHost& host)
{
    const platform::TOperationGuard guard(this, Operation);
    if (!guard.Acquired()) {
        Console().AddLine("Point to point link of " + IPAddress() + " is already being set up; the command is ignored");
        return;
    }
    if (Destroying() || RefusePointToPointAccess(host, nullptr, {}))
        return;

    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = ReadFreshMcuRecord();
    if (Destroying())
        return;
    if (!mcu) {
        RefusePointToPoint(host, NoConfigurationText);
        return;
    }
    if (mcu->PrimaryMode != IPPrimaryMode) {
        RefusePointToPoint(host, NotIPText);
        return;
    }

    const int ipNumber = mcu->PrimarySelection;
    const int audioNumber = mcu->AudioProfile;
    IPProfileReplyIndex = -1;
    AudioProfileReplyIndex = -1;
    RequestIPProfile(ipNumber);
    platform::TWaitHelper::ProcessMessages(this);
    platform::TWaitHelper::Pause(StepMs, 1, this);
    RequestAudioProfile(audioNumber);
    WaitSteps(this, [&] { return IPProfileReplyIndex == ipNumber && AudioProfileReplyIndex == audioNumber; });
    if (Destroying())
        return;
    const TIPProfile* ownIP = GetIPProfile(ipNumber);
    const TAudioProfile* ownAudio = GetAudioProfile(audioNumber);
    if (IPProfileReplyIndex < 0 || AudioProfileReplyIndex < 0 || !ownIP || !ownAudio) {
        RefusePointToPoint(host, NoConfigurationText);
        return;
    }
    IPProfileReplyIndex = -1;
    AudioProfileReplyIndex = -1;
    // Copies: replies may replace the presets during the waits below.
    const TIPProfile ip = *ownIP;
    const TAudioProfile audio = *ownAudio;
    const QByteArray destination = ip.TxRoutes[0].Address;

    QPointer<TCassedoTallisar> peer = PointToPointPeer(destination, host);
    if (!peer)
        return;
    const platform::TOwnerHold peerHold(peer.data());
    if (peer->ConnectionActiveByte() != 0 || InActiveConnectionAlarm(GetAlarmState())) {
        RefusePointToPoint(host, "The unit " + destination + " is in active connection already");
        return;
    }
    TIPProfile peerIP;
    TAudioProfile peerAudio;
    int peerNumber = -1;
    const bool peerRuns = peer->ReadRunningIPCall(peerIP, peerAudio, peerNumber);
    if (Destroying() || !peer || peer->Destroying())
        return;
    if (!peerRuns) {
        RefusePointToPoint(host, "The unit " + destination + " is not in IP mode");
        return;
    }

    const QByteArray refusal = [&]() -> QByteArray {
        if (!SameIPAddress(peerIP.TxRoutes[0].Address, IPAddress()))
            return "The unit " + destination + " is not configured to connect to the selected unit";
        if (peerIP.UdpPort != ip.UdpPort)
            return "The IP ports on the units don't match";
        if (peerAudio.Algorithm != audio.Algorithm)
            return "The audio algorithms on the units don't match";
        if (peerAudio.Rate != audio.Rate)
            return "The audio bitrates on the units don't match";
        if (IsMpegAlgorithm(audio.Algorithm)) {
            if (peerAudio.MpegMode != audio.MpegMode)
                return "The MPEG Audio modes on the units don't match";
            if (peerAudio.MpegRate != audio.MpegRate)
                return "The MPEG Sample rates on the units don't match";
        }
        return {};
    }();
    if (!refusal.isEmpty()) {
        RefusePointToPoint(host, refusal);
        return;
    }

    if (!host.Confirm(IUnitMenuHost::Warning,
            "Do you want to start a Duplex IP connection between this unit and " + destination + "?"))
        return;
    if (Destroying() || !peer || peer->Destroying())
        return;
    SendIPConnect(ipNumber, {});
    peer->SendIPConnect(peerNumber, {});
    Console().AddLine("Point to point IP link started between " + IPAddress() + " and " + destination);
}

void TCassedoTallisar::DisconnectPointToPoint(IUnitMenuHost& host)
{
    const platform::TOperationGuard guard(this, Operation);
    if (!guard.Acquired()) {
        Console().AddLine("Point to point link of " + IPAddress() + " is already being changed; the command is ignored");
        return;
    }
    if (Destroying() || RefusePointToPointAccess(host, nullptr, {}))
        return;

    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = ReadFreshMcuRecord();
    if (Destroying())
        return;
    if (!mcu) {
        RefusePointToPoint(host, "Failed to obtain configuration information from the Unit");
        return;
    }
    if (mcu->PrimaryMode != IPPrimaryMode) {
        RefusePointToPoint(host, NotIPText);
        return;
    }

    const int ipNumber = mcu->PrimarySelection;
    IPProfileReplyIndex = -1;
    RequestIPProfile(ipNumber);
    WaitSteps(this, [&] { return IPProfileReplyIndex == ipNumber; });
    if (Destroying())
        return;
    const TIPProfile* ownIP = GetIPProfile(ipNumber);
    if (IPProfileReplyIndex < 0 || !ownIP) {
        RefusePointToPoint(host, NoConfigurationText);
        return;
    }
    IPProfileReplyIndex = -1;
    const QByteArray destination = ownIP->TxRoutes[0].Address;

    QPointer<TCassedoTallisar> peer = PointToPointPeer(destination, host);
    if (!peer)
        return;
    const platform::TOwnerHold peerHold(peer.data());
    if (peer->ConnectionActiveByte() == 0 && !InActiveConnectionAlarm(GetAlarmState())) {
        RefusePointToPoint(host, "The unit " + destination + " is not in active connection");
        return;
    }
    TIPProfile peerIP;
    TAudioProfile peerAudio;
    int peerNumber = -1;
    const bool peerRuns = peer->ReadRunningIPCall(peerIP, peerAudio, peerNumber);
    if (Destroying() || !peer || peer->Destroying())
        return;
    if (!peerRuns) {
        RefusePointToPoint(host, "The unit " + destination + " is not in IP mode");
        return;
    }
    if (!SameIPAddress(peerIP.TxRoutes[0].Address, IPAddress())) {
        RefusePointToPoint(host, "The unit " + destination + " is not in active connection with the selected unit");
        return;
    }

    if (!host.Confirm(IUnitMenuHost::Warning,
            "Do you want to terminate a Duplex IP connection between this unit and " + destination + "?"))
        return;
    if (Destroying() || !peer || peer->Destroying())
        return;
    DropIP();
    peer->DropIP();
    Console().AddLine("Point to point IP link ended between " + IPAddress() + " and " + destination);
}
