/*
 * Gives the unit types their common behaviour: connection state, card slots and feature bits,
 * access rules, alarm state and the node's pictures and mouse handling. SetIPAddress supplies the
 * client that SetActive opens, and activation then asks for the unit's status. Alarm changes pass
 * from the unit to its parent node and on to the event sinks. The view, the factory and the sinks
 * may each be absent, so calls to them are guarded. Code that waits through Pump must check its
 * answer, because the unit can be marked for deletion meanwhile.
 */
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_SignIn_Prompt.h"
#include "base/Unit_View.h"
#include "settings/Unit_Class_Table.h"
#include "base/Unit_Window_Registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUdpSocket>
#include <netinet/in.h>
#include <sys/socket.h>

#include "base/Computer.h"
#include "util/Console.h"
#include "base/Unit_Factory.h"
#include "platform/Datagram_Batch.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "wire/Unit_Messages.h"
#include "util/uIPUtils.h"

#include <QRandomGenerator>
#include <QUdpSocket>

#include <algorithm>

// AddLocalMachineRecord takes its time from this function, so replacing it changes the time
// stamped on those records.
std::function<double()> TAbstractQelUnit::DateTimeNow = [] { return NowAsDateTime(); };
const char* const TAbstractQelUnit::DisconnectedAlarmText = "Unit disconnected";

namespace {

// Slots count from 1 but the arrays behind them from 0: slot 9 uses index 8, and slot 0 would turn
// into a huge size_t index. The accessors therefore check first, and a bad slot throws instead of
// giving a default answer.
void CheckSlot(int slot)
{
    if (slot < 1 || slot > 9)
        throw ERangeError("Card slot out of range");
}

} // namespace

TAbstractQelUnit::TAbstractQelUnit(QObject* owner, TQelUnitType unitType)
    : THierarchical_Render(owner)
    , m_unitType(unitType)
    , m_foundUnitType(unitType)
{
    m_aliveDeadline = platform::GetTickCount64() + AliveTimeout;
    m_pollCountdown = PollRate;
    m_fastPollCountdown = 1;
    // -1 stands for "no value received". 0 is a real reading, which is why the statistics tests
    // below ask for >= 0.
    m_ipStats.fill(-1);
    m_autoClearAlarms = ReadRegistryBool("Card Settings", "Auto Clear Alarms", false);
    m_confirmation = ReadConfigOption("EditOptions", "Confirmation") == "1";

    // The busy mark lapses by itself after 20 seconds, so an operation that never reports its end
    // cannot leave the unit busy. Each SetBusy(true) restarts the full 20 seconds.
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(20000);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] { m_busy = false; });
    m_batchTimer.setInterval(500);
    connect(&m_batchTimer, &QTimer::timeout, this, [this] { ProcessRequestBatch(); });

    // The identity reply of the built-in emulator, kept for the unit's life.
    WriteFrameHeader(m_emulatedIdentity.data(), 0, 11, TByteOrder::Little);
    // Eight letters and two zero bytes fill offsets 8 to 17 of the reply; with the zero byte at
    // offset 18 they make up the 11 bytes given to the frame header.
    static const char serial[10] = { 'E', 'm', 'u', 'l', 'a', 't', 'e', 'd', 0, 0 };
    std::memcpy(m_emulatedIdentity.data() + 8, serial, sizeof serial);
    m_emulatedIdentity[18] = 0;
}

TAbstractQelUnit::~TAbstractQelUnit()
{
    // Set before any outside code runs below, so that a Pump reached from a closing view or prompt
    // returns false at once.
    m_destroying = true;
    // A family closes its view in its own destructor; this is the last chance.
    if (IUnit_View* view = std::exchange(m_view, nullptr))
        view->Close();
    platform::TWaitHelper::Cancel(this);
    // The member is emptied before the call, so a prompt that calls back during UnitGone no longer
    // finds itself attached.
    if (IUnitSignInPrompt* prompt = std::exchange(m_signInPrompt, nullptr))
        prompt->UnitGone();
    SetActive(false);
    m_busyTimer.stop();
    m_batchTimer.stop();
    platform::TDatagramBatch::Forget(this);
}

// Quiets the unit ahead of its destruction: Pump answers false from now on and both timers stop.
// The view, the sign-in prompt and the client stay until the destructor.
void TAbstractQelUnit::MarkForDeletion()
{
    m_destroying = true;
    platform::TWaitHelper::Cancel(this);
    m_busyTimer.stop();
    m_batchTimer.stop();
}

// Lets events run while the caller waits: a step of 0 or less handles what is pending, a positive
// one pauses for the given steps. Events handled meanwhile can mark the unit for deletion, so on
// false the caller must give up its work on the unit.
bool TAbstractQelUnit::Pump(int stepMs, int steps)
{
    if (m_destroying)
        return false;
    if (stepMs <= 0)
        platform::TWaitHelper::ProcessMessages(this);
    else
        platform::TWaitHelper::Pause(stepMs, steps, this);
    return !m_destroying;
}

namespace {
// The application object owns the socket. The QPointer turns null when the socket is deleted, so
// no dead pointer is handed out.
QPointer<QUdpSocket> g_sharedClient;
}

void TAbstractQelUnit::ResetSharedClientSocket()
{
    // Deleting a null pointer does nothing, so this may be called before a socket exists. The next
    // SharedClientSocket call creates a fresh one.
    delete g_sharedClient.data();
    g_sharedClient = nullptr;
}

QUdpSocket* TAbstractQelUnit::SharedClientSocket()
{
    // Units answer to the program's port 7778 whichever port a command left
    // from, so every unit sends from this one socket: a socket per unit would
    // give the event loop one more descriptor to watch for each of up to 800
    // units on every pass.
    if (!g_sharedClient) {
        g_sharedClient = new QUdpSocket(QCoreApplication::instance());
        // Binding comes first because it creates the descriptor that the options below are set on.
        // Port 0 takes whichever port the system has free.
        g_sharedClient->bind(QHostAddress::AnyIPv4, 0);
        SetSocketBroadcast(g_sharedClient.data(), false);
        // Datagrams to addresses whose link-layer address is still being
        // resolved stay charged to the socket for seconds: with the default
        // send buffer, a scan or a few silent units leave every other unit's
        // sends failing with EAGAIN.
        g_sharedClient->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SendBufferBytes);
        // Qt asks for ICMP errors on UDP sockets: on this socket one
        // unreachable unit's error would fail the next send to another unit
        // (and be reported as that unit's fault). The socket only sends.
        const int fd = int(g_sharedClient->socketDescriptor());
        const int off = 0;
        // The descriptor is -1 when the bind failed, and then there is nothing to set the option
        // on.
        if (fd >= 0)
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &off, sizeof off);
    }
    return g_sharedClient.data();
}

void TAbstractQelUnit::InitialiseUnit(TUnit_Factory* factory)
{
    m_factory = factory;
    // The starting place is random, left 0 to 699 and top 0 to 499, so units created together
    // seldom cover each other exactly.
    auto* rng = QRandomGenerator::global();
    SetBounds(int(rng->bounded(700)), int(rng->bounded(500)), 262, 140);
    SetVisible(true);
}

// A null computer is allowed: it is stored, nothing is registered, and the host name look-up still
// starts.
void TAbstractQelUnit::AttachToComputer(TComputer* computer, bool registerUnit)
{
    m_computer = computer;
    if (registerUnit && computer)
        computer->RegisterUnit(this);
    StartHostNameLookup();
}

// Until InitialiseUnit has set a factory the user counts as read-only, so the access checks below
// refuse instead of allowing.
TUser_Type TAbstractQelUnit::UserAccessLevel() const
{
    return m_factory ? m_factory->UserAccessLevel() : utReadOnly;
}

// ---- View ---------------------------------------------------------------------------------------

void TAbstractQelUnit::AttachView(IUnit_View* view)
{
    // A family's fast poll works for an open window.
    Wake();
    m_view = view;
}

void TAbstractQelUnit::DetachView(IUnit_View* view)
{
    // A view that has already been replaced must not clear its successor or lift its read-only
    // mark.
    if (m_view != view)
        return;
    Wake();
    m_view = nullptr;
    // The read-only mark belongs to the window that is going, so the next window starts without
    // it.
    SetReadOnlyView(false);
}

void TAbstractQelUnit::CloseView()
{
    if (m_view)
        m_view->Close();
}

void TAbstractQelUnit::ShowView()
{
    if (m_view)
        m_view->ShowWindow();
}

void TAbstractQelUnit::SetViewBounds(int left, int top, int width, int height)
{
    if (m_view)
        m_view->SetBounds(left, top, width, height);
}

void TAbstractQelUnit::UnitTimeReceived(const QDateTime& time)
{
    if (m_view)
        m_view->UnitTimeReceived(time);
}

void TAbstractQelUnit::RemoteLockDetected()
{
    // The lock is remembered even with no window open; only the read-only mark and the notice need
    // a view.
    m_remoteLock = true;
    if (!m_view)
        return;
    SetReadOnlyView(true);
    m_view->RemoteLockDetected();
}

// True means the caller must not go on, and the console has been told why. Only the window's own
// read-only mark counts here; RefuseReadOnlyAccess also weighs the user's level and a standing
// lock.
bool TAbstractQelUnit::RefuseReadOnly(const char* operation) const
{
    if (!ReadOnlyView())
        return false;
    Console().AddWarning(QByteArray(operation) + " to " + IPAddress() + " refused: the unit is shown read-only");
    return true;
}

bool TAbstractQelUnit::RefuseReadOnlyAccess(const char* operation) const
{
    const QByteArray reason = ReadOnlyReason();
    if (reason.isEmpty())
        return false;
    Console().AddWarning(QByteArray(operation) + " to " + IPAddress() + " refused: " + reason);
    return true;
}

// The signed-in user's access first: a lock heard long ago, with no window
// of the unit open, refuses nothing.
QByteArray TAbstractQelUnit::ReadOnlyReason() const
{
    // The first reason that applies wins, so a read-only user is told about the access level even
    // while a lock stands. An empty answer means that changes are allowed.
    if (UserAccessLevel() == utReadOnly)
        return "a read-only user";
    if (LockStands())
        return LockHolderText();
    if (ReadOnlyView())
        return "the unit is shown read-only";
    return {};
}

QByteArray TAbstractQelUnit::LockHolderText() const
{
    if (m_lockedByMachine.isEmpty())
        return "another copy of the program is configuring the unit";
    return "another copy of the program (" + m_lockedByMachine + '\\' + m_lockedByUser
        + ") is configuring the unit";
}

// Leaves out the window's read-only mark, so this can be false while ReadOnlyReason still gives a
// reason.
bool TAbstractQelUnit::ReadOnlyAccess() const { return UserAccessLevel() == utReadOnly || LockStands(); }

void TAbstractQelUnit::SetIPAddress(const QByteArray& value)
{
    // The comparison is by text, so the same address with a blank added counts as a change and
    // runs everything below.
    if (value == m_ipAddress)
        return;
    m_hasClient = true;
    const TIPv4Value numeric = ParseIPv4Text(value.trimmed(), TIPTextForm::FourFields);
    // Text that is not a four-field address, such as a host name, leaves m_remoteHost as it was,
    // so m_remoteResolved has to be checked before that host is used.
    m_remoteResolved = numeric.Valid;
    if (numeric.Valid)
        m_remoteHost.setAddress(numeric.HostOrder());
    const QByteArray old = m_ipAddress;
    m_shortDescription = value + " CODEC";
    m_ipAddress = value;
    m_emulatedAddress = IsEmulatorAddress(value);
    // Called once the new address is stored, so the handler reads it from the unit and gets the
    // old one as an argument.
    if (m_addressChanged)
        m_addressChanged(this, old, value);
    StartHostNameLookup();
    RefreshNode();
    SetHint();
    // A unit moved from one emulator address to another keeps its one item.
    if (m_emulatedAddress && !m_menuItems.contains("Simulate Unit Alarm")) {
        m_menuItems.append("Simulate Unit Alarm");
        m_menuItems.append("-");
    }
}

void TAbstractQelUnit::SetHint()
{
    m_hint = "Qel Quintara Unit\r\n\r\nOperation Mode : Ready\r\nFirmware Version : x.x\r\nIP Address : "
        + m_ipAddress + "\r\n";
}

// Fails until SetIPAddress has given the unit an address.
bool TAbstractQelUnit::OpenClient()
{
    if (!m_hasClient)
        return false;
    m_clientOpen = true;
    return true;
}

void TAbstractQelUnit::CloseClient()
{
    m_clientOpen = false;
    // Fetches still waiting for the budget would go nowhere.
    m_requestQueue.clear();
    // The head and the count must go back to 0 together with the queue, or they would refer to
    // entries that no longer exist.
    m_requestQueueHead = 0;
    m_queuedRequests = 0;
}

void TAbstractQelUnit::SetActive(bool value)
{
    // Repeating the present value does nothing, so a second SetActive(true) neither reopens the
    // client nor sends another status request.
    if (value == m_active)
        return;
    Wake();
    m_active = value;
    if (value)
        OpenClient();
    else
        CloseClient();
    if (value) {
        if (m_isInBandChild) {
            // The serial number's low two bits spread the children over four poll phases: serial 6
            // gets phase 2.
            m_inBandPollPhase = int(m_inBandSerial & 3u);
        } else {
            m_identitySeen = true;
            if (m_connectionState == csUnreachable)
                RemoteLockCleared();
            // Only a unit that has replied before is shown as connected here; one that has not
            // keeps its state and text.
            if (m_replySeen) {
                SetAlarmState(3);
                m_status = QByteArrayLiteral("Connected (reading config)");
            }
            RefreshNode();
        }
    }
    if (m_active)
        RequestStatus(true);
}

void TAbstractQelUnit::SetInBandReconnectActive(bool v)
{
    m_inBandReconnectActive = v;
    if (v) {
        // Switching on starts the countdown at 10 again, even when it was on already. Switching
        // off leaves the countdown where it stands.
        m_retargetCountdown = 10;
        RequestRepaint();
    }
}

void TAbstractQelUnit::ResetAliveDeadline()
{
    m_aliveDeadline = platform::GetTickCount64() + AliveTimeout;
}

void TAbstractQelUnit::SetPollPhase(int offset)
{
    Wake();
    // The offset is added to a full PollRate, so units given different offsets come due at
    // different times and do not all poll at once.
    m_pollCountdown = offset + PollRate;
}

void TAbstractQelUnit::RefreshNode()
{
    if (m_factory)
        m_factory->RepaintView();
    else
        RequestRepaint();
}

// Changes only the local state and sends nothing to the unit. The next OpenView of a unit that
// requires authentication starts a sign-in again.
void TAbstractQelUnit::DropSignIn()
{
    m_authenticated = false;
    m_signInEnabled = true;
    m_signOutEnabled = false;
}

void TAbstractQelUnit::SetBasicView(bool value)
{
    m_basicView = value;
    RefreshNode();
}

void TAbstractQelUnit::SetAutoClearAlarms(bool value)
{
    m_autoClearAlarms = value;
    RefreshNode();
}

void TAbstractQelUnit::SetBusy(bool value)
{
    m_busy = value;
    if (value)
        m_busyTimer.start();
    else
        m_busyTimer.stop();
}

// ---- Card slots and features ------------------------------------------------

bool TAbstractQelUnit::HasCard(int slot) const
{
    CheckSlot(slot);
    return m_blocks[size_t(slot - 1)] != nullptr;
}

// Null for an empty slot. The unit keeps ownership, so the pointer is good only until the slot's
// block is replaced.
TCardConfigurationBlock* TAbstractQelUnit::ConfigurationBlock(int slot) const
{
    CheckSlot(slot);
    return m_blocks[size_t(slot - 1)].get();
}

// Takes ownership and frees the slot's former block, which ends the use of pointers got from
// ConfigurationBlock. Passing null empties the slot, and HasCard then answers false.
void TAbstractQelUnit::SetConfigurationBlock(int slot, std::unique_ptr<TCardConfigurationBlock> block)
{
    CheckSlot(slot);
    Wake();
    m_blocks[size_t(slot - 1)] = std::move(block);
}

bool TAbstractQelUnit::HasFeature(int slot, int feature) const
{
    // Tested before the slot: a feature outside 0 to 95 answers false even with a bad slot, while
    // a valid feature with slot 0 throws.
    if (feature > 95 || feature < 0)
        return false;
    CheckSlot(slot);
    return m_features[size_t(slot - 1)].test(size_t(feature));
}

// Only bits 0 to 88 follow the firmware version; for 89 to 95 this just reports the present state.
// The bit is cleared first, so an older version also withdraws it: with a minimum of 2.5, firmware
// 2.5 sets the bit and 2.4 leaves it clear.
bool TAbstractQelUnit::SetFeatureFromVersion(int slot, int feature, double minVersion)
{
    CheckSlot(slot);
    auto& mask = m_features[size_t(slot - 1)];
    if (feature >= 0 && feature < 89) {
        mask.reset(size_t(feature));
        if (m_firmwareVersion >= minVersion)
            mask.set(size_t(feature));
    }
    return HasFeature(slot, feature);
}

// Answers the bit's state from before the call. Bits 89 to 95 are reported but stay set;
// ClearFeatures removes those too.
bool TAbstractQelUnit::ClearFeature(int slot, int feature)
{
    CheckSlot(slot);
    const bool was = HasFeature(slot, feature);
    if (feature >= 0 && feature < 89)
        m_features[size_t(slot - 1)].reset(size_t(feature));
    return was;
}

void TAbstractQelUnit::ClearFeatures(int slot)
{
    CheckSlot(slot);
    m_features[size_t(slot - 1)].reset();
}

void TAbstractQelUnit::SetFeature(int slot, int feature)
{
    CheckSlot(slot);
    if (feature >= 0 && feature < 96)
        m_features[size_t(slot - 1)].set(size_t(feature));
}

const std::bitset<96>& TAbstractQelUnit::FeatureMask(int slot) const
{
    CheckSlot(slot);
    return m_features[size_t(slot - 1)];
}

// ---- IP statistics ----------------------------------------------------------

void TAbstractQelUnit::ResetIPStatistics()
{
    std::fill_n(m_ipStats.begin(), IPStatisticsResetCount, -1);
}

bool TAbstractQelUnit::HasIPStatisticsGroupA() const
{
    // One value of the pair is enough for the group to count as present. Groups B and C work
    // alike.
    return m_ipStats[0] >= 0 || m_ipStats[1] >= 0;
}

bool TAbstractQelUnit::HasIPStatisticsGroupB() const
{
    return m_ipStats[4] >= 0 || m_ipStats[5] >= 0;
}

bool TAbstractQelUnit::HasIPStatisticsGroupC() const
{
    return m_ipStats[6] >= 0 || m_ipStats[7] >= 0;
}

bool TAbstractQelUnit::HasAnyIPStatistics() const
{
    // These are the indexes outside groups A (0, 1), B (4, 5) and C (6, 7), so a unit with values
    // only in those groups answers false here.
    for (int i : { 2, 3, 8, 9, 10, 11, 12 })
        if (m_ipStats[size_t(i)] >= 0)
            return true;
    return false;
}

// ---- Address helpers --------------------------------------------------------

bool TAbstractQelUnit::IsEmulatorAddress(const QByteArray& text)
{
    // The first field is the lowest byte of the wire-order value.
    const quint32 v = IPTextToLongWord(text.trimmed());
    return v != 0 && (v & 0xFF) == 127;
}

// Address values here are in wire order (first field lowest, uIPUtils).
// A netmask passes the base-address check and is contiguous:
// 255.255.255.252 passes, 1.2.3.0 does not.
bool TAbstractQelUnit::IsValidNetmaskText(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    if (!ValidateBaseIPAddress(t).isEmpty())
        return false;
    const TIPv4Value mask = ParseIPv4Text(t, TIPTextForm::FourFields);
    if (!mask.Valid)
        return false;
    // The network bits are one run of ones from the top: the host bits,
    // plus one, are a power of two.
    const uint32_t hostBits = ~mask.HostOrder();
    return (hostBits & (hostBits + 1)) == 0;
}

QByteArray TAbstractQelUnit::IPAddressToText(quint32 value)
{
    return IPToText(value);
}

QByteArray TAbstractQelUnit::IPAddressToPaddedText(quint32 value)
{
    return IPToPaddedText(value);
}

// 0 when the text does not parse ("300.0.0.1"); a last field that is no
// number counts 0.
quint32 TAbstractQelUnit::IPAddressFromText(const QByteArray& text)
{
    return IPTextToLongWord(text);
}

bool TAbstractQelUnit::ConfiguredIPAddressChanged()
{
    QByteArray configured;
    GetConfiguredIPAddress(configured);
    return !SameIPAddress(configured, m_ipAddress);
}

bool TAbstractQelUnit::ConfiguredIPAddressInUse()
{
    // An unchanged address is not looked up, as the unit itself would be found using it. With no
    // factory there is nobody to ask, and the answer is false.
    if (!m_factory || !ConfiguredIPAddressChanged())
        return false;
    QByteArray configured;
    GetConfiguredIPAddress(configured);
    return m_factory->IPAddressInUse(configured);
}

// Keeps the digits and the first dot and reads the rest as one number: "V1.2" gives 1.2 and
// "2.10.3" gives 2.103. For "1.2 beta 3" the answer is 1.2 when stopping at the blank, otherwise
// 1.23.
double TAbstractQelUnit::VersionTextToNumber(const QByteArray& text, bool stopAtBlank)
{
    const QByteArray t = text.trimmed();
    QByteArray kept;
    int dots = 0;
    for (char c : t) {
        if (stopAtBlank && c == ' ')
            break;
        if (c >= '0' && c <= '9') {
            kept += c;
        } else if (c == '.') {
            ++dots;
            if (dots == 1)
                kept += c;
        }
    }
    // -1 marks text that is no version: three dots or more, or no more kept characters than dots.
    // Empty text has 0 of both, and "1.." keeps two characters for its two dots.
    if (dots >= 3 || kept.size() <= dots)
        return -1;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok ? v : 0;
}

TQelUnitType TAbstractQelUnit::UnitTypeFromSerialNumber(const QByteArray& serial)
{
    return UnitTypeOfSerialNumber(serial);
}

// ---- Node operations --------------------------------------------------------

void TAbstractQelUnit::SetAlarmAcknowledged(bool value)
{
    THierarchical_Render::SetAlarmAcknowledged(value);
    m_alarmAcknowledged = value;
    // The parent gets the value too, also when SetAlarmState withdraws an acknowledgement because
    // of a new alarm.
    if (ParentNode())
        ParentNode()->SetAlarmAcknowledged(value);
}

void TAbstractQelUnit::SetAlarmState(quint8 state)
{
    THierarchical_Render::SetAlarmState(state);
    // A repeated state stops here, after the base class has seen it, so it neither withdraws an
    // acknowledgement nor notifies the sinks again.
    if (state == m_alarmState)
        return;
    // A change to an alarm state, even from another alarm state, withdraws the acknowledgement, so
    // the node's picture can alternate again.
    if (IsAlarmState(state))
        SetAlarmAcknowledged(false);
    m_alarmState = state;
    if (ParentId() > 0 && ParentNode())
        ParentNode()->SetAlarmState(state);
    RefreshNode();
    if (UnitEventSinks().UnitStatusChanged)
        UnitEventSinks().UnitStatusChanged(this);
}

QByteArray TAbstractQelUnit::CurrentPictureName() const
{
    // The top bit is masked off, so 0x86 is drawn as state 6. An unacknowledged unit shows its
    // normal picture in flash phase 1 and the state's picture otherwise; once acknowledged it
    // shows the state's picture steadily.
    const quint8 state = m_alarmState & 0x7F;
    bool normal = FlashPhase() == 1 && !m_alarmAcknowledged;
    // With flashing switched off for its level, an alarm keeps its alarm picture in both phases.
    if (normal && ((state == 5 && !FlashMinorAlarms) || (state == 6 && !FlashMajorAlarms)
                      || (state == 7 && !FlashCriticalAlarms)))
        normal = false;
    if (m_basicView) {
        if (normal)
            return GetBasicBitmap();
        switch (state) {
        case 0:
        case 1:
        case 4: return GetBasicUnavailableBitmap();
        case 5: return GetBasicMinorBitmap();
        case 6:
        case 7: return GetBasicCriticalBitmap();
        default: return GetBasicBitmap();
        }
    }
    if (normal)
        return GetFullBitmap();
    switch (state) {
    case 0: return GetFullSearchBitmap();
    case 1: return GetFullUnavailableBitmap();
    case 4: return GetFullFailureBitmap();
    case 5: return GetFullMinorBitmap();
    case 6:
    case 7: return GetFullCriticalBitmap();
    default: return GetFullBitmap();
    }
}

bool TAbstractQelUnit::HitTest(int x, int y)
{
    // All four edges count as inside: with left 10 and width 262, x may run from 10 to 272. A miss
    // also ends a drag in progress.
    if (x >= Left() && x <= Left() + Width() && y >= Top() && y <= Top() + Height())
        return true;
    m_dragging = false;
    return false;
}

bool TAbstractQelUnit::MouseDown(TMouseButton button, int shift, int x, int y)
{
    // A double click counts as handled but starts no drag, opens no menu and selects nothing.
    if (shift & ssDouble)
        return true;
    if (button == mbLeft)
        m_dragging = true;
    else if (button == mbRight && CurrentUserLevel != utReadOnly && UnitMenuUi().PopupMenu)
        UnitMenuUi().PopupMenu(this, x, y);
    CompleteInBandRetarget();
    m_dragX = x;
    m_dragY = y;
    if (m_factory)
        m_factory->SelectUnit(this);
    return true;
}

bool TAbstractQelUnit::MouseMove(int, int dx, int dy)
{
    // An in-band child that is being reconnected takes the move as handled but stays in place, and
    // no profile save is scheduled.
    if (m_isInBandChild && m_inBandReconnectActive)
        return true;
    if (m_dragging && !UnitPositionLocked) {
        MoveBy(dx, dy);
        ScheduleProfileSave();
        return true;
    }
    return false;
}

bool TAbstractQelUnit::MouseUp(TMouseButton, int, int, int)
{
    m_dragging = false;
    return true;
}

void TAbstractQelUnit::OpenView()
{
    THierarchical_Render::OpenView();
    // A unit that still needs a sign-in stops here: no window is created and no configuration is
    // requested by this call.
    if (RequiresAuthentication() && !m_authenticated) {
        StartSignIn(true, false);
        return;
    }
    // The window comes before the requests, so that the replies have a view to reach.
    CreateUnitWindow();
    RequestAllConfiguration();
    if (UnitTypeHas(m_unitType, ucUnitClock))
        RequestTime();
}

bool TAbstractQelUnit::CanOpenView() const
{
    return m_connectionState == csConnected && !m_serialNumber.isEmpty();
}

void TAbstractQelUnit::CreateUnitWindow()
{
    BuildPopupMenu();
    RequeryRemoteLock();
    // The family's window, as registered by the window library.
    UnitWindows().Open(*this);
}

void TAbstractQelUnit::RequeryRemoteLock()
{
    // Forgotten before asking, so a lock released in the meantime does not linger.
    // RemoteLockDetected sets it again if one is still held.
    m_remoteLock = false;
    SendLockQuery();
}

void TAbstractQelUnit::BuildPopupMenu()
{
    // Every opening of the window calls this, so without the guard the items would pile up. An
    // emulator item added earlier by SetIPAddress stays ahead of these.
    if (m_menuBuilt)
        return;
    m_menuBuilt = true;
    for (const char* caption : { "Sign In...", "Sign Out", "-", "Rename...", "-", "Backup Configuration...",
             "Restore Configuration...", "-", "Reboot...", "Delete..." })
        m_menuItems.append(caption);
}

// ---- Reports ----------------------------------------------------------------

void TAbstractQelUnit::AddLogRecord(const TUnitEventRecord& record)
{
    if (UnitEventSinks().AddLogRecord)
        UnitEventSinks().AddLogRecord(record);
}

void TAbstractQelUnit::AddLocalMachineRecord(int alarmType, int category, int logCode,
    const QByteArray& description, const QByteArray& details)
{
    TUnitEventRecord r;
    r.AlarmType = alarmType;
    r.IPAddress = "127.0.0.1";
    r.UnitName = "Local Machine";
    r.Source = m_shortDescription;
    r.DateTime = DateTimeNow();
    r.LogCategory = category;
    r.CardID = 9;
    r.LogCode = logCode;
    r.Cleared = false;
    r.Severity = 0;
    r.Description = description;
    // Only the details are cut, to their first 255 bytes; the description goes out whole.
    r.Details = details.left(255);
    AddLogRecord(r);
}

void TAbstractQelUnit::ReportUnitAlarm(int slot, const QByteArray& slotName, int code, const QByteArray& text,
    bool raised)
{
    auto& sinks = UnitEventSinks();
    // With no CurrentAlarmsOpen callback the alarm list counts as open; only a callback that
    // answers false holds the report back.
    if (sinks.SetUnitAlarm && (!sinks.CurrentAlarmsOpen || sinks.CurrentAlarmsOpen()))
        sinks.SetUnitAlarm(this, slot, slotName, code, text, raised);
}

void TAbstractQelUnit::ReportUnitAlarms(const TUnitAlarmReport* reports, int count)
{
    auto& sinks = UnitEventSinks();
    if (count <= 0 || (sinks.CurrentAlarmsOpen && !sinks.CurrentAlarmsOpen()))
        return;
    // A sink that takes batches gets all reports in one call. Otherwise they go out one by one in
    // their order, and SlotName and Text are dereferenced, so neither may be null.
    if (sinks.SetUnitAlarms) {
        sinks.SetUnitAlarms(this, reports, count);
        return;
    }
    if (!sinks.SetUnitAlarm)
        return;
    for (int i = 0; i < count; ++i) {
        const TUnitAlarmReport& r = reports[i];
        sinks.SetUnitAlarm(this, r.Slot, *r.SlotName, r.AlarmCode, *r.Text, r.Raised);
    }
}

void TAbstractQelUnit::Beep()
{
    if (UnitEventSinks().Beep)
        UnitEventSinks().Beep();
}

bool TAbstractQelUnit::AskCommitPrompt(const TUnit_Commit_Prompt& prompt)
{
    // The unit's own handler comes first, then the factory; with neither, UnansweredCommitPrompt
    // decides without asking anyone.
    if (OnCommitPrompt)
        return OnCommitPrompt(prompt);
    if (m_factory)
        return m_factory->ShowCommitPrompt(this, prompt);
    return UnansweredCommitPrompt(IPAddress(), prompt);
}

void TAbstractQelUnit::ShowMessage(const QByteArray& text)
{
    // With no sink set, the text goes to the console so that it is not lost.
    if (UnitEventSinks().ShowMessage)
        UnitEventSinks().ShowMessage(text);
    else
        Console().AddLine(text);
}
