// Joining two units of the tree into one duplex IP link, and ending it.
//
// Neither end is configured here: each unit must already run IP, and the
// IP profile in use on this unit must send to the other unit. The link
// only checks that the two ends agree and then tells both to connect
// (type 31) or drop. Every wait keeps the event loop running.
#include "cassedo_tallisar/CassedoTallisar_Point_To_Point.h"
#include "CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

#include "base/Unit_Factory.h"
#include "base/Unit_Menu.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

#include <QPointer>

namespace {

// Connecting and disconnecting share this name, so while one of them waits on the unit the other
// is turned away. The waits inside use WaitOperation, a name distinct from the guard already held.
constexpr const char* Operation = "PointToPoint";
constexpr const char* WaitOperation = "PointToPointWait";
constexpr quint8 IPPrimaryMode = 2;

constexpr const char* NoConfigurationText = TAbstractQelUnit::NoCurrentRecordText;
constexpr const char* NotIPText = "The primary mode on the Unit is not IP";

// Alarm states 5 to 7 count as a running connection. Both commands use this for the selected unit,
// and the connection byte for the peer.
bool InActiveConnectionAlarm(quint8 alarm) { return alarm == 5 || alarm == 6 || alarm == 7; }

// The MPEG algorithms, whose mode and sample rate must agree as well.
bool IsMpegAlgorithm(int algorithm)
{
    return algorithm == 3 || algorithm == 5 || algorithm == 12 || algorithm == 13 || algorithm == 18;
}

} // namespace

// Returns null on failure, with busy telling the two kinds apart. When busy is true the reason is
// already on the console and the callers stay silent; otherwise they show their own refusal.
std::shared_ptr<const TCassedoTallisar_MCU_Configuration> TCassedoTallisar_Point_To_Point::ReadFreshMcuRecord(bool& busy)
{
    busy = false;
    // A unit that does not answer keeps the record it had: the new one is
    // told apart by its own copy, which must also hold the record as the
    // program last wrote it (a write while the read was out makes its
    // answer stale, and the record is read again).
    constexpr int slot = TCassedoTallisar::McuSlot;
    // Holding the old record also keeps its memory in use, so a new record cannot get the same
    // address and the pointer comparison below is reliable.
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> before = m_unit.m_receivedMcu.Shared();
    const TCassedoTallisar::TRecordRead read = m_unit.ReadCurrentRecords({ slot }, [&] {
        return m_unit.m_receivedMcu.Shared() != before && m_unit.m_receivedMcu.Current(m_unit.RecordWrites(slot));
    });
    if (read == TCassedoTallisar::TRecordRead::Busy) {
        busy = true;
        Console().AddWarning("Point to point link of " + m_unit.IPAddress()
            + " not changed: another operation of the unit is waiting for its records");
    }
    if (read != TCassedoTallisar::TRecordRead::Current)
        return nullptr;
    return m_unit.m_receivedMcu.Shared();
}

void TCassedoTallisar_Point_To_Point::RefusePointToPoint(IUnitMenuHost& host, const QByteArray& text)
{
    m_unit.Beep();
    host.Message(IUnitMenuHost::Error, text);
}

// A null peer asks about the selected unit, where read-only access and a standing lock both
// refuse; for a peer the lock alone is tested. True means the user has already been told, so
// callers just return.
bool TCassedoTallisar_Point_To_Point::RefusePointToPointAccess(IUnitMenuHost& host, const TCassedoTallisar* peer, const QByteArray& ip)
{
    if (!peer) {
        if (m_unit.UserAccessLevel() == utReadOnly) {
            RefusePointToPoint(host, ReadOnlyRefusedText);
            return true;
        }
        if (m_unit.LockStands()) {
            RefusePointToPoint(host, TCassedoTallisar::LockOutAnonymousText);
            return true;
        }
        return false;
    }
    if (peer->LockStands()) {
        RefusePointToPoint(host, "Another user is configuring the unit " + ip + ". You cannot change its connection.");
        return true;
    }
    return false;
}

// Finds the other end by address and returns it only if it is one of the four codec models, is
// connected and is not locked. Each failure shows its own message, so a null result needs no
// further report.
TCassedoTallisar* TCassedoTallisar_Point_To_Point::PointToPointPeer(const QByteArray& ip, IUnitMenuHost& host)
{
    TUnit_Factory* factory = m_unit.Kova_Factory();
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
    // Alarm states 0 and 1 are treated as not connected; from 2 upward the unit can be asked for
    // its records.
    if (peer->GetAlarmState() < 2) {
        RefusePointToPoint(host, "The unit " + ip + " is not connected");
        return nullptr;
    }
    if (RefusePointToPointAccess(host, peer, ip))
        return nullptr;
    return peer;
}

void TCassedoTallisar_Point_To_Point::ConnectPointToPoint(IUnitMenuHost& host)
{
    // Taken before anything else and held to the end of the method. The waits below keep events
    // running, so the user can choose the command again meanwhile, and that second call ends here.
    const platform::TOperationGuard guard(&m_unit, Operation);
    if (!guard.Acquired()) {
        Console().AddLine("Point to point link of " + m_unit.IPAddress() + " is already being set up; the command is ignored");
        return;
    }
    if (m_unit.Destroying() || RefusePointToPointAccess(host, nullptr, {}))
        return;

    bool busy = false;
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = ReadFreshMcuRecord(busy);
    // The unit may have begun to go away while events ran, so this test follows the waits and
    // precedes further use of its data.
    if (m_unit.Destroying())
        return;
    if (!mcu) {
        if (!busy)
            RefusePointToPoint(host, NoConfigurationText);
        return;
    }
    if (mcu->PrimaryMode != IPPrimaryMode) {
        RefusePointToPoint(host, NotIPText);
        return;
    }

    const int ipNumber = mcu->PrimarySelection;
    const int audioNumber = mcu->AudioProfile;
    // Both markers are cleared before the first request goes out. Clearing them later could wipe
    // out a reply that had already come, and not clearing them would let an earlier reply satisfy
    // the wait.
    m_unit.IPProfileWaitIndex = -1;
    m_unit.AudioProfileReplyIndex = -1;
    m_unit.Messages().RequestIPProfile(ipNumber);
    // An event pass and a short pause separate the two requests. A profile reply that arrives in
    // this gap still counts, because the wait below looks at the markers and not at the moment of
    // arrival.
    platform::TWaitHelper::ProcessMessages(&m_unit);
    platform::TWaitHelper::Pause(TAbstractQelUnit::ReplyWaitStepMs, 1, &m_unit);
    m_unit.Messages().RequestAudioProfile(audioNumber);
    m_unit.WaitForReply(
        WaitOperation, [&] { return m_unit.IPProfileWaitIndex == ipNumber && m_unit.AudioProfileReplyIndex == audioNumber; });
    if (m_unit.Destroying())
        return;
    const TIPProfile* ownIP = m_unit.GetIPProfile(ipNumber);
    const TAudioProfile* ownAudio = m_unit.GetAudioProfile(audioNumber);
    // The outcome of the wait shows here: a marker still at -1 means that no reply came. The
    // pointers are tested too, since the number from the record may have no preset behind it.
    if (m_unit.IPProfileWaitIndex < 0 || m_unit.AudioProfileReplyIndex < 0 || !ownIP || !ownAudio) {
        RefusePointToPoint(host, NoConfigurationText);
        return;
    }
    m_unit.IPProfileWaitIndex = -1;
    m_unit.AudioProfileReplyIndex = -1;
    // Copies: replies may replace the presets during the waits below.
    const TIPProfile ip = *ownIP;
    const TAudioProfile audio = *ownAudio;
    const QByteArray destination = ip.TxRoutes[0].Address;

    // A QPointer turns null if the peer is deleted during the waits or the question below, which
    // is why it is tested again after them.
    QPointer<TCassedoTallisar> peer = PointToPointPeer(destination, host);
    if (!peer)
        return;
    const platform::TOwnerHold peerHold(peer.data());
    // A sign of activity at either end is enough to refuse. With the peer's byte at 0 and this
    // unit in alarm state 6, the link is still refused.
    if (peer->ConnectionActiveByte() != 0 || InActiveConnectionAlarm(m_unit.GetAlarmState())) {
        RefusePointToPoint(host, "The unit " + destination + " is in active connection already");
        return;
    }
    TIPProfile peerIP;
    TAudioProfile peerAudio;
    int peerNumber = -1;
    const bool peerRuns = peer->Calls().ReadRunningIPCall(peerIP, peerAudio, peerNumber);
    if (m_unit.Destroying() || !peer || peer->Destroying())
        return;
    if (!peerRuns) {
        RefusePointToPoint(host, "The unit " + destination + " is not in IP mode");
        return;
    }

    // Finds the first disagreement, so the user gets one message at a time; an empty text means
    // the ends agree. With algorithm 3 on both units, equal bitrates and MPEG modes 1 and 2, the
    // mode message results. With algorithm 4 the mode and sample rate are not compared at all.
    const QByteArray refusal = [&]() -> QByteArray {
        // The peer was found through this unit's first route, so its own first route must lead
        // back here; otherwise the stream would run one way.
        if (!SameIPAddress(peerIP.TxRoutes[0].Address, m_unit.IPAddress()))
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
    // Either unit may have gone while the question was open, so both are tested again before the
    // first message is sent.
    if (m_unit.Destroying() || !peer || peer->Destroying())
        return;
    // Each end is told its own profile number, as presets are numbered per unit: this one may use
    // 3 and the peer 12. Nothing is sent before all checks have passed, so a refusal leaves both
    // units as they were.
    m_unit.Messages().SendIPConnect(ipNumber, {});
    peer->Messages().SendIPConnect(peerNumber, {});
    Console().AddLine("Point to point IP link started between " + m_unit.IPAddress() + " and " + destination);
}

// Follows the same path as ConnectPointToPoint but fetches no audio profile of its own, because
// ending a link does not depend on matching formats.
void TCassedoTallisar_Point_To_Point::DisconnectPointToPoint(IUnitMenuHost& host)
{
    const platform::TOperationGuard guard(&m_unit, Operation);
    if (!guard.Acquired()) {
        Console().AddLine("Point to point link of " + m_unit.IPAddress() + " is already being changed; the command is ignored");
        return;
    }
    if (m_unit.Destroying() || RefusePointToPointAccess(host, nullptr, {}))
        return;

    bool busy = false;
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = ReadFreshMcuRecord(busy);
    if (m_unit.Destroying())
        return;
    if (!mcu) {
        if (!busy)
            RefusePointToPoint(host, "Failed to obtain configuration information from the Unit");
        return;
    }
    if (mcu->PrimaryMode != IPPrimaryMode) {
        RefusePointToPoint(host, NotIPText);
        return;
    }

    const int ipNumber = mcu->PrimarySelection;
    m_unit.IPProfileWaitIndex = -1;
    m_unit.Messages().RequestIPProfile(ipNumber);
    m_unit.WaitForReply(WaitOperation, [&] { return m_unit.IPProfileWaitIndex == ipNumber; });
    if (m_unit.Destroying())
        return;
    const TIPProfile* ownIP = m_unit.GetIPProfile(ipNumber);
    if (m_unit.IPProfileWaitIndex < 0 || !ownIP) {
        RefusePointToPoint(host, NoConfigurationText);
        return;
    }
    m_unit.IPProfileWaitIndex = -1;
    // Copied out at once: ownIP points into the unit's presets, which a reply may replace during
    // the peer's wait.
    const QByteArray destination = ownIP->TxRoutes[0].Address;

    QPointer<TCassedoTallisar> peer = PointToPointPeer(destination, host);
    if (!peer)
        return;
    const platform::TOwnerHold peerHold(peer.data());
    // The mirror image of the test for connecting: it refuses only when both ends look idle. A
    // peer byte of 0 with this unit in state 5 goes on, so a link that is half down can still be
    // ended.
    if (peer->ConnectionActiveByte() == 0 && !InActiveConnectionAlarm(m_unit.GetAlarmState())) {
        RefusePointToPoint(host, "The unit " + destination + " is not in active connection");
        return;
    }
    TIPProfile peerIP;
    TAudioProfile peerAudio;
    int peerNumber = -1;
    const bool peerRuns = peer->Calls().ReadRunningIPCall(peerIP, peerAudio, peerNumber);
    if (m_unit.Destroying() || !peer || peer->Destroying())
        return;
    if (!peerRuns) {
        RefusePointToPoint(host, "The unit " + destination + " is not in IP mode");
        return;
    }
    // Keeps the command from dropping a call the peer has with some third unit.
    if (!SameIPAddress(peerIP.TxRoutes[0].Address, m_unit.IPAddress())) {
        RefusePointToPoint(host, "The unit " + destination + " is not in active connection with the selected unit");
        return;
    }

    if (!host.Confirm(IUnitMenuHost::Warning,
            "Do you want to terminate a Duplex IP connection between this unit and " + destination + "?"))
        return;
    if (m_unit.Destroying() || !peer || peer->Destroying())
        return;
    // Both ends are dropped explicitly, so neither is left sending to a unit that has stopped.
    m_unit.Calls().DropIP();
    peer->Calls().DropIP();
    Console().AddLine("Point to point IP link ended between " + m_unit.IPAddress() + " and " + destination);
}
