#pragma once
// TAbstractQelUnit: the base of every unit object. It owns what every unit
// needs whatever its model: the UDP client and the frame send and receive
// paths, the dispatch of received messages to the virtual handlers, polling
// and the connection watchdog, in-band forwarding for units reached through
// another unit, the view seam and its read-only rule, and the feature masks. Model classes
// override the handlers; most do nothing here.
#include "wire/Datagram_Stream.h"
#include "base/Hierarchical_Render.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Menu.h"
#include "settings/Unit_Types.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Unit_Log_Import.h"
#include "base/Unit_Connection_Kinds.h"
#include "base/Unit_Reply_Table.h"
#include "base/Unit_Commit_Prompt.h"
#include "base/Qel_Unit_List.h"
#include "base/Record_Read_Stamps.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTimer>
#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class QUdpSocket;
class TComputer;
class TUnit_Factory;
class TAbstractQelUnit;
class ISipUnitOperations;
class TUnitStatusObservers;
class IUnitSignInPrompt;
class IUnit_View;
class TLog;
struct TUnitFtpState;

// A configuration block of one card slot, owned by the unit; the families
// derive their blocks from it.
class TCardConfigurationBlock {
public:
    virtual ~TCardConfigurationBlock() = default;
};

// A text or a picture a model draws over its node picture, in node
// coordinates. Texts are drawn on their ground (white unless the model
// says); Y is the top of the text.
struct TNodeMark {
    enum TKind { TextMark, PictureMark };
    enum TAlign { AlignLeft, AlignRight, AlignCentre };
    TKind Kind = TextMark;
    TAlign Align = AlignLeft;
    QByteArray Text;     // the text, or the picture's file name in the graphics folder
    int X = 0;           // left edge (AlignLeft) or inset from the right edge (AlignRight)
    int Y = 0;
    quint32 Colour = 0xFF000000; // ARGB
    int PointSize = 0;   // 0: the view's font
    int PointDelta = 0;  // added to the point size
    quint32 Ground = 0xFFFFFFFF; // ARGB, behind a text
    bool operator==(const TNodeMark&) const = default;
};

// Called by the IPAddress writer with the old and the new address.
using TUnitAddressChanged = std::function<void(TAbstractQelUnit* unit, const QByteArray& oldAddress,
    const QByteArray& newAddress)>;

// Error raised for a card slot or value out of range.
class ERangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Every unit is an alarm source of the Current Alarms list.
class TAbstractQelUnit : public THierarchical_Render, public IAlarmSource {
    Q_OBJECT
    Q_PROPERTY(bool IsInBandChild READ IsInBandChild WRITE SetIsInBandChild)
    Q_PROPERTY(quint32 InBandSerialNumber READ InBandSerialNumber WRITE SetInBandSerialNumber)
    Q_PROPERTY(int InBandHopCount READ InBandHopCount WRITE SetInBandHopCount)
    Q_PROPERTY(bool WantInBandResponses READ WantInBandResponses WRITE SetWantInBandResponses)
    Q_PROPERTY(bool InBandReconnectActive READ InBandReconnectActive WRITE SetInBandReconnectActive)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int QelUnitType READ QelUnitTypeValue)
    Q_PROPERTY(QDateTime KovaTime READ KovaTime WRITE SetKovaTime)
    Q_PROPERTY(bool UDPRxActive READ UDPRxActive)
    Q_PROPERTY(int FoundUnitType READ FoundUnitTypeValue)
    Q_PROPERTY(bool Authenticated READ Authenticated WRITE SetAuthenticated)
    Q_PROPERTY(QByteArray IPAddress READ IPAddress WRITE SetIPAddress)
    Q_PROPERTY(QByteArray IPTransportCard_IPAddress READ IPTransportCard_IPAddress WRITE SetIPTransportCard_IPAddress)
    Q_PROPERTY(QByteArray ShortDescription READ ShortDescription WRITE SetShortDescription)
    Q_PROPERTY(QByteArray Status READ Status WRITE SetStatus)
    Q_PROPERTY(bool BasicView READ BasicView WRITE SetBasicView)
    Q_PROPERTY(QByteArray SerialNumber READ SerialNumber WRITE SetSerialNumber)
    Q_PROPERTY(bool Configuration_Loading READ Configuration_Loading WRITE SetConfiguration_Loading)
    Q_PROPERTY(bool AutoDetectMode READ AutoDetectMode WRITE SetAutoDetectMode)
    Q_PROPERTY(QByteArray LockedByMachine READ LockedByMachine WRITE SetLockedByMachine)
    Q_PROPERTY(QByteArray LockedByUser READ LockedByUser WRITE SetLockedByUser)

public:
    // The listeners of every unit's status replies (all families).
    static TUnitStatusObservers& StatusObservers();

    // Connection states.
    enum : quint8 { csConnecting = 0, csConnected = 1, csConnectionFailed = 2, csUnreachable = 3 };

    static constexpr quint16 UnitPort = 7777;       // commands go to the unit's port 7777
    static constexpr quint16 ReplyPort = 7778;      // replies come to the program's port 7778
    static constexpr int ForwardBufferSize = 1536;  // in-band wrapper buffer
    static constexpr int MaxInnerFrame = ForwardBufferSize - 12;
    static constexpr int EmulatorPrefixBuffer = 10001;
    static constexpr int MaxPollTicks = 10;
    static constexpr quint64 AliveTimeout = 10000;
    static constexpr quint64 InBandAliveTimeout = 8000;
    static constexpr quint64 PauseDuration = 10000;

    TAbstractQelUnit(QObject* owner, TQelUnitType unitType);
    ~TAbstractQelUnit() override;

    // ---- Life cycle -------------------------------------------------------
    void InitialiseUnit(TUnit_Factory* factory);
    void AttachToComputer(TComputer* computer, bool registerUnit);
    TComputer* Computer() const { return m_computer; }
    TUnit_Factory* Kova_Factory() const { return m_factory; }
    void SetAddressChangedCallback(TUnitAddressChanged callback) { m_addressChanged = std::move(callback); }
    bool HasAddressChangedCallback() const { return bool(m_addressChanged); }
    bool Destroying() const { return m_destroying; }
    // The factory frees a unit whose code is still on the stack later: it
    // ends the unit's waits and timers now, and Destroying() answers true.
    void MarkForDeletion();
    // Lets events run for Steps steps of StepMs (0: once) on behalf of this
    // unit, which stays allocated meanwhile. False when the unit was deleted
    // during the pump: the caller then stops what it was doing.
    bool Pump(int stepMs = 0, int steps = 1);

    // ---- Published properties ---------------------------------------------
    bool IsInBandChild() const { return m_isInBandChild; }
    void SetIsInBandChild(bool v) { m_isInBandChild = v; }
    TAbstractQelUnit* MasterIPQelUnit() const { return m_master; }
    void SetMasterIPQelUnit(TAbstractQelUnit* unit) { m_master = unit; }
    TAbstractQelUnit* ParentQelUnit() const { return m_parentUnit; }
    void SetParentQelUnit(TAbstractQelUnit* unit) { m_parentUnit = unit; }
    quint32 InBandSerialNumber() const { return m_inBandSerial; }
    void SetInBandSerialNumber(quint32 v) { m_inBandSerial = v; }
    int InBandHopCount() const { return m_inBandHopCount; }
    void SetInBandHopCount(int v) { m_inBandHopCount = v; }
    bool WantInBandResponses() const { return m_wantInBandResponses; }
    void SetWantInBandResponses(bool v) { m_wantInBandResponses = v; }
    bool InBandReconnectActive() const { return m_inBandReconnectActive; }
    void SetInBandReconnectActive(bool v);
    bool Active() const { return m_active; }
    void SetActive(bool value);
    TQelUnitType QelUnitType() const override { return m_unitType; }
    int QelUnitTypeValue() const { return int(m_unitType); }
    QDateTime KovaTime() const { return m_kovaTime; }
    void SetKovaTime(const QDateTime& t) { m_kovaTime = t; }
    QDateTime Time() const { return m_kovaTime; }
    bool UDPRxActive() const { return m_rxDepth > 0; }
    int ReceiveDepth() const { return m_rxDepth; }
    TQelUnitType FoundUnitType() const { return m_foundUnitType; }
    int FoundUnitTypeValue() const { return int(m_foundUnitType); }
    void SetFoundUnitType(TQelUnitType t) { m_foundUnitType = t; }
    // The unit-type warning word: non-zero when the unit's own announcement
    // (a family's version reply) says the stored model is wrong. The import
    // of a stored configuration lists such units.
    quint16 UnitTypeWarning() const { return m_unitTypeWarning; }
    void SetUnitTypeWarning(quint16 word) { m_unitTypeWarning = word; }
    bool Authenticated() const { return m_authenticated; }
    void SetAuthenticated(bool v) { m_authenticated = v; }
    QByteArray IPAddress() const override { return m_ipAddress; }
    void SetIPAddress(const QByteArray& value);
    QByteArray IPTransportCard_IPAddress() const { return m_ipTransportCardAddress; }
    void SetIPTransportCard_IPAddress(const QByteArray& v) { m_ipTransportCardAddress = v; }
    QByteArray ShortDescription() const override { return m_shortDescription; }
    void SetShortDescription(const QByteArray& v) { m_shortDescription = v; }
    QByteArray Status() const { return m_status; }
    void SetStatus(const QByteArray& v) { m_status = v; }
    QByteArray UnitPassword() const { return m_unitPassword; }
    void SetUnitPassword(const QByteArray& v) { m_unitPassword = v; }
    bool CachedUnitPassword() const { return m_cachedUnitPassword; }
    void SetCachedUnitPassword(bool v) { m_cachedUnitPassword = v; }
    bool BasicView() const { return m_basicView; }
    QByteArray SerialNumber() const override { return m_serialNumber; }
    void SetSerialNumber(const QByteArray& v) { m_serialNumber = v; }
    bool AutoClearAlarms() const { return m_autoClearAlarms; }
    bool Configuration_Loading() const { return m_configurationLoading; }
    void SetConfiguration_Loading(bool v) { m_configurationLoading = v; }
    TUser_Type UserAccessLevel() const;
    bool AutoDetectMode() const { return m_autoDetectMode; }
    void SetAutoDetectMode(bool v) { m_autoDetectMode = v; }
    QByteArray LockedByMachine() const { return m_lockedByMachine; }
    void SetLockedByMachine(const QByteArray& v) { m_lockedByMachine = v; }
    QByteArray LockedByUser() const { return m_lockedByUser; }
    void SetLockedByUser(const QByteArray& v) { m_lockedByUser = v; }
    std::function<void()> OnMCUConfigurationProcessEvent;
    std::function<void(TAbstractQelUnit*)> OnReceiveSipStats;

    // ---- Connection state --------------------------------------------------
    quint8 ConnectionState() const { return m_connectionState; }
    void SetConnectionState(quint8 v) { m_connectionState = v; }
    bool ReplySeen() const { return m_replySeen; }
    bool IdentitySeen() const { return m_identitySeen; }
    bool WatchdogEnabled() const { return m_watchdogEnabled; }
    void SetWatchdogEnabled(bool v) { m_watchdogEnabled = v; }
    quint64 AliveDeadline() const { return m_aliveDeadline; }
    void ResetAliveDeadline();
    bool ReceptionPaused() const { return m_paused; }
    quint64 PauseDeadline() const { return m_pauseDeadline; }
    const QList<quint64>& PollTicks() const { return m_pollTicks; }
    // The record reads a write may overtake (base/Record_Read_Stamps.h).
    TRecordReadStamps& RecordReads() { return m_recordReads; }
    // Whether an answer with Slot's record is taken: not when it may answer
    // a read the program's own write of the record overtook (it holds the
    // record as it was before that write); the record is then read again,
    // with one console line a write (base/Record_Read_Stamps.h).
    bool TakeRecordAnswer(int slot);
    // The writes of Slot's record sent so far (TRecordReadStamps::Writes):
    // what a copy of the record the unit sent is current with
    // (base/Received_Record.h).
    quint64 RecordWrites(int slot) const { return m_recordReads.Writes(slot); }

    // ---- Waits for the unit's reply (Abstract_Qel_Unit_Replies.cpp) --------
    // The point-to-point link's waits and the reads of a current record:
    // up to ReplyWaitSteps steps of ReplyWaitStepMs (1 s), events running,
    // keyed by this unit and Operation (a second wait of the key meanwhile
    // is refused). False when Done did not come in time, the unit's waits
    // were cancelled or the unit is going.
    static constexpr int ReplyWaitStepMs = 20;
    static constexpr int ReplyWaitSteps = 50;
    bool WaitForReply(const char* operation, const std::function<bool()>& done);
    // Asks for the records of the slots Records and waits as above until
    // Current holds (a copy of each taken since, current with the writes of
    // its record: base/Received_Record.h); a record the program writes
    // meanwhile is asked for again. Current when it held in time; NoAnswer
    // as False above; Busy, at once with nothing asked, while a read of the
    // unit's records already waits (another road, whose events run this
    // one): the unit may well answer, so a road refused so tells the
    // operator nothing.
    enum class TRecordRead { Current, NoAnswer, Busy };
    TRecordRead ReadCurrentRecords(const QList<int>& records, const std::function<bool()>& current);
    // True while a read of the unit's records waits (ReadCurrentRecords).
    bool ReadingCurrentRecords() const;
    // The console line of a road that needed a current record and sends
    // nothing, as its read (not Current) ended: "<What> to <address> not
    // sent: " and why (Record names what the unit did not send).
    void TellRecordsNotRead(const char* what, TRecordRead read, const char* record = "the record") const;
    // For a road that sends the unit a record built from its copy: true
    // when Current holds, or holds once the Records are read again
    // (ReadCurrentRecords). Otherwise What is not sent: the console says so
    // (TellRecordsNotRead) and, when the unit did not answer, the operator
    // is told NoCurrentRecordText (nothing while the unit is going); nothing
    // is told when another road waits for the unit's records.
    bool ReadCurrentRecordsOrTell(const QList<int>& records, const std::function<bool()>& current, const char* what,
        const char* record = "the record");
    // What a road that needs the unit's current record tells the operator
    // when none came.
    static constexpr const char* NoCurrentRecordText = "Failed to obtain configuration information from the unit";
    int PollCountdown() const { return m_pollCountdown; }
    int FastPollCountdown() const { return m_fastPollCountdown; }
    bool FullRefreshPending() const { return m_fullRefreshPending; }
    int InBandPollPhase() const { return m_inBandPollPhase; }
    int InBandFastPollCounter() const { return m_inBandFastPoll; }
    int RetargetCountdown() const { return m_retargetCountdown; }
    const char* ForwardBuffer() const { return m_forwardBuffer.data(); }
    bool SignInMenuEnabled() const { return m_signInEnabled; }
    bool SignOutMenuEnabled() const { return m_signOutEnabled; }
    const QList<QByteArray>& MenuItems() const { return m_menuItems; }
    bool RemoteLock() const { return m_remoteLock; }
    bool Modified() const { return m_modified; }
    bool AutomaticSignInPending() const { return m_autoSignInPending; }
    QByteArray Hint() const { return m_hint; }
    bool ClientOpen() const { return m_clientOpen; }
    bool HasClient() const { return m_hasClient; }
    double FirmwareVersion() const { return m_firmwareVersion; }
    // Set by the batch firmware update: the family's fast poll asks for
    // status on every fast poll.
    bool FastStatus() const { return m_fastStatus; }
    void SetFastStatus(bool v)
    {
        m_fastStatus = v;
        Wake();
    }
    void SetFirmwareVersion(double v) { m_firmwareVersion = v; }

    // Connection timing of the codec families.
    quint8 ConnectionActiveByte() const { return m_connectionActive; }
    double AutoDisconnectTime() const { return m_autoDisconnectTime; }
    void SetAutoDisconnectTime(double t) { m_autoDisconnectTime = t; }
    double QueuedConnectionTime() const { return m_queuedConnectionTime; }
    void SetQueuedConnectionTime(double t) { m_queuedConnectionTime = t; }
    double TimedConnectionStart() const { return m_timedStart; }
    int TimedConnectionDuration() const { return m_timedDuration; }
    void SetTimedConnection(double start, int durationSeconds)
    {
        m_timedStart = start;
        m_timedDuration = durationSeconds;
    }
    // The present moment as the connection timing sees it (days since
    // 1899-12-30); tests replace it.
    static std::function<double()> DateTimeNow;

    // ---- Card slots and features -------------------------------------------
    // What the card check and the node's state read of the family's status
    // records (slot 0..9); a unit without cards has none. Presence 0: no
    // card, 2: a card that is never asked for its configuration.
    virtual quint8 SlotPresence(int /*slot*/) const { return 0; }
    // The unit's alarm summary: 1 minor, 2 major, 4 critical.
    virtual quint8 UnitStatusFlags() const { return 0; }
    bool HasCard(int slot) const;
    TCardConfigurationBlock* ConfigurationBlock(int slot) const;
    void SetConfigurationBlock(int slot, std::unique_ptr<TCardConfigurationBlock> block);
    bool HasFeature(int slot, int feature) const;
    bool SetFeatureFromVersion(int slot, int feature, double minVersion);
    bool ClearFeature(int slot, int feature);
    void ClearFeatures(int slot);
    void SetFeature(int slot, int feature); // used by the family's message-44 decoder
    const std::bitset<96>& FeatureMask(int slot) const;

    // ---- IP statistics ----------------------------------------------------
    // Fifteen running values, -1 unknown: audio transmit packets and bytes,
    // audio receive packets and bytes, aux transmit packets and bytes, aux
    // receive packets and bytes, loss of connection, sequence errors,
    // misconfigured packets, resequencing activity, a value no family
    // writes yet, FEC recovered packets, FEC packets. A reset forgets the
    // first thirteen.
    enum EIPStatistic {
        ipsAudioTxPackets, ipsAudioTxBytes, ipsAudioRxPackets, ipsAudioRxBytes,
        ipsAuxTxPackets, ipsAuxTxBytes, ipsAuxRxPackets, ipsAuxRxBytes,
        ipsLossOfConnection, ipsSequenceErrors, ipsMisconfigured, ipsResequencing, ipsSpare,
        ipsFecRecovered, ipsFecPackets
    };
    static constexpr int IPStatisticsCount = 15;
    static constexpr int IPStatisticsResetCount = 13;
    qint64 IPStatistic(int index) const { return m_ipStats[size_t(index)]; }
    void SetIPStatistic(int index, qint64 v) { m_ipStats[size_t(index)] = v; }
    void ResetIPStatistics();
    bool HasIPStatisticsGroupA() const;
    bool HasIPStatisticsGroupB() const;
    bool HasIPStatisticsGroupC() const;
    bool HasAnyIPStatistics() const;

    // ---- Address helpers ---------------------------------------------------
    static bool IsEmulatorAddress(const QByteArray& text);
    // A unit aimed at a subnet's broadcast address (the scan's last probe):
    // its sends switch broadcast on for that datagram only. Every other send
    // leaves the command sockets with broadcast off.
    void SetBroadcastTarget(bool value) { m_broadcastTarget = value; }
    bool BroadcastTarget() const { return m_broadcastTarget; }
    bool IsEmulated() const { return m_emulatedAddress; }
    static bool IsValidNetmaskText(const QByteArray& text);
    static QByteArray IPAddressToText(quint32 value);
    static QByteArray IPAddressToPaddedText(quint32 value);
    static quint32 IPAddressFromText(const QByteArray& text);
    bool ConfiguredIPAddressChanged();
    bool ConfiguredIPAddressInUse();
    static double VersionTextToNumber(const QByteArray& text, bool stopAtBlank);
    static TQelUnitType UnitTypeFromSerialNumber(const QByteArray& serial);

    // ---- View -------------------------------------------------------------
    // The unit's open configuration window (base/Unit_View.h); at most one.
    // A family's override keeps its own typed pointer as well.
    virtual void AttachView(IUnit_View* view);
    // Forgets the view (when it is the one attached) and clears the
    // read-only mark.
    virtual void DetachView(IUnit_View* view);
    IUnit_View* View() const { return m_view; }
    bool Viewing() const { return m_view != nullptr; }
    bool IsViewOpen() const override { return Viewing(); }
    void CloseView() override;
    void ShowView() override;
    void SetViewBounds(int left, int top, int width, int height) override;

    // ---- Read-only view ----------------------------------------------------
    // The view is marked read-only (a read-only user, or another copy of the
    // program has the unit open): the operator's edits are dropped and
    // nothing is sent to the unit; every refusal is named on the console.
    // Cleared when the view closes.
    void SetReadOnlyView(bool on) { m_readOnlyView = on; }
    bool ReadOnlyView() const { return m_readOnlyView; }
    // True (with a console line naming the operation) when the view is
    // marked read-only. Every family's setters and senders refuse through it.
    bool RefuseReadOnly(const char* operation) const;
    // The signed-in user is read-only, or another copy of the program holds
    // the unit while a window of it is open here (LockStands): a window
    // only shows, whether or not it has marked itself yet.
    bool ReadOnlyAccess() const;
    // Either of the two: nothing is stored or sent from the view.
    bool ViewShowsOnly() const { return ReadOnlyView() || ReadOnlyAccess(); }
    // Another copy of the program answered this unit's lock query and a
    // window of the unit is open here: that window is read-only. A lock
    // heard with no window open refuses nothing; the unit's next window
    // asks the network again.
    bool LockStands() const { return m_remoteLock && UnitWindowOpen(); }
    // The one rule of every change that reaches the unit (commit, upload,
    // reprogram, restore, delete), whether a window is open or not: true
    // (with a console line naming the operation and ReadOnlyReason) for a
    // read-only signed-in user, and, while a window of the unit is open
    // here, for its read-only view or a lock of another copy.
    bool RefuseReadOnlyAccess(const char* operation) const;
    // Why RefuseReadOnlyAccess refuses (empty: it does not): "a read-only
    // user", the other copy that holds the unit (LockHolderText), or "the
    // unit is shown read-only".
    QByteArray ReadOnlyReason() const;
    // The copy of the program that holds the unit, as the last lock answer
    // named it: "another copy of the program (MACHINE\user) is configuring
    // the unit", without the brackets when the answer named no machine.
    QByteArray LockHolderText() const;
    // The texts the view shows when another copy of the program has the
    // unit open (with the machine and user it named, or without).
    static constexpr const char* LockOutText
        = "%s\\%s is configuring this unit. You will not be able to modify any settings.";
    static constexpr const char* LockOutAnonymousText
        = "Another user is configuring this unit. You will not be able to modify any settings.";

    // ---- Commit questions ----------------------------------------------------
    // The unit's open window asks the operator here; answers Yes for the
    // boxes without a question. Empty: the unit factory's commit prompt
    // asks (TUnit_Factory::SetCommitPrompt); with neither, questions are
    // answered No.
    std::function<bool(const TUnit_Commit_Prompt&)> OnCommitPrompt;
    // Asks a commit's question (or shows its notice) through the first of
    // the two that is set; true for Yes and for a notice.
    bool AskCommitPrompt(const TUnit_Commit_Prompt& prompt);

    // ---- Misc operations ---------------------------------------------------
    void RefreshNode();
    void SetModifiedFlag(bool value) { m_modified = value; }
    void SetPollPhase(int offset);
    void DropSignIn();

    // ---- Unit sign-in --------------------------------------------------------
    static constexpr quint64 SignInRetryInterval = 10000;
    static constexpr int SignInAttempts = 3;
    // Signs in with Password: asks for a challenge and starts the retry
    // timer (a request every 10 s, given up at 30 s).
    void SignIn(const QByteArray& password);
    // The "Sign Out" command: a signed-in unit that requires a sign-in is
    // told (type 102), the sign-in is dropped and the unit's cached
    // password is forgotten.
    void SignOut();
    // The silent sign-in after the first identity reply: answers whether a
    // cached password was found (and the sign-in started).
    bool StartCachedSignIn();
    // Signed out by a lost connection, a reboot or an erase.
    void ClearAuthentication();
    QByteArray GetCachedPassword() const;
    void StoreCachedPassword();
    bool SignInWaiting() const { return m_signInWaiting; }
    int SignInRetries() const { return m_signInRetries; }
    bool SilentSignIn() const { return m_silentSignIn; }
    // The retry timer's work, run from the unit's tick on the tick source.
    void CheckSignInRetry();
    IUnitSignInPrompt* SignInPrompt() const { return m_signInPrompt; }
    // The prompt tells the unit it has gone.
    void SignInPromptClosed(IUnitSignInPrompt* prompt);
    void SetUnitMenuItemCaption(const QByteArray&) { }

    // ---- Popup menu (Abstract_Qel_Unit_Menu.cpp) ---------------------------
    // Prepares the menu (built once, then UpdateMenuItems) and answers its
    // items with their enabled state.
    QList<TUnitMenuItem> PopupMenuItems();
    // Runs one item for the signed-in user; every command checks the user's
    // level and the unit's sign-in itself.
    void RunMenuItem(const TUnitMenuItem& item, IUnitMenuHost& host);
    // A model's own items (captions the base does not know).
    virtual bool ModelMenuItemEnabled(const QByteArray&) { return true; }
    virtual void RunModelMenuItem(const QByteArray&, IUnitMenuHost&) { }
    // The submenu of a model item (none by default).
    virtual QList<TUnitMenuItem> ModelSubMenu(const QByteArray&) { return {}; }

    // ---- Transport ---------------------------------------------------------
    void SendPacket(const char* frame, int length);
    void SendPacket(const char* frame, int length, bool paced);
    void SendDirect(const char* frame, int length);
    void SendInBand(const char* frame, int length);
    // Builds the type-15 wrapper of an inner frame in the forwarding buffer;
    // answers its length, or -1 when the inner frame does not fit.
    int WrapInBand(const char* frame, int length);
    // Builds [n][address text][frame] into Out; answers the length or -1.
    static int BuildEmulatorPrefix(const QByteArray& address, const char* frame, int length, char* out,
        int capacity);
    void ReceiveDatagram(TDatagramStream& stream);
    void PauseReception();
    void HandleInBandReply(TDatagramStream& stream);

    // Base senders.
    void RequestIdentity();
    void RequestTime();
    void RequestStatus(bool record);
    void RequestSlotConfiguration(int slot);
    void SendTime();
    void Reboot();
    void RequestInBandResponses();
    void ForceCardType(int slot, int cardType);
    void RequestConnectionState();
    void RequestAlarmBits(int slot);
    void IdentifyUnit();
    void RequestSipStatistics(int slot);
    void EraseUnit();
    void EraseMcu();
    void RequestAuthChallenge();
    void SendAuthResponse(const QByteArray& body);
    void SendSignOut();

    // ---- Request pacing ----------------------------------------------------
    // Configuration fetches (a full refresh, the batcher's card requests, the
    // re-requests of incomplete tables) share one budget of datagrams per
    // engine tick across all units. While a TPacedRequests of the unit lives,
    // a send that finds the budget spent (or earlier fetches still waiting)
    // joins the unit's queue, which empties on the unit's next ticks, after
    // the tick's status poll. Polls, identity requests, commands and commits
    // are never queued, so a status poll never waits behind a fetch.
    class TPacedRequests {
    public:
        explicit TPacedRequests(TAbstractQelUnit& unit) : m_unit(unit) { ++m_unit.m_pacing; }
        ~TPacedRequests() { --m_unit.m_pacing; }
        TPacedRequests(const TPacedRequests&) = delete;
        TPacedRequests& operator=(const TPacedRequests&) = delete;

    private:
        TAbstractQelUnit& m_unit;
    };
    int QueuedRequests() const { return m_queuedRequests; }
    // Sends queued fetches while the shared budget lasts (the tick does it).
    void SendQueuedRequests();
    // Datagrams per engine tick (TickRate ms) for all units together.
    static int RequestBudget();
    static void SetRequestBudget(int perTick);
    static constexpr int DefaultRequestBudget = 1000;

    // ---- Polling, watchdog, identity ---------------------------------------
    void Tick() override;
    // The engine skips the ticks on which nothing but the countdowns would
    // move: no sign-in waiting, no fetch queued, and a fast poll with nothing
    // to do (FastPollIdle); the watchdog poll and the flash end the run.
    int IdleTicks() const override;
    void SkipTicks(int ticks) override;
    void Watchdog();
    bool WaitForIdentity(bool quick);
    void RequestMasterInBandResponses();
    // The batcher timer's work: alarm bits and configuration of each queued slot.
    void ProcessRequestBatch();
    const QList<int>& QueuedSlots() const { return m_batch; }
    static bool IsRefusedSerialNumber(const QByteArray& serial);

    // ---- In-band re-targeting ----------------------------------------------
    void Select();

    // ---- Node operations ---------------------------------------------------
    void SetAlarmAcknowledged(bool value) override;
    bool GetAlarmAcknowledged() const override { return m_alarmAcknowledged; }
    quint8 GetAlarmState() const override { return m_alarmState; }
    void SetAlarmState(quint8 state) override;
    bool GetBusy() const override { return m_busy; }
    void SetBusy(bool value) override;
    bool HitTest(int x, int y) override;
    bool MouseDown(TMouseButton button, int shift, int x, int y) override;
    bool MouseMove(int shift, int dx, int dy) override;
    bool MouseUp(TMouseButton button, int shift, int x, int y) override;
    void OpenView() override;
    bool CanOpenView() const override;
    bool IsCurrentView() const override { return CurrentView(); }
    bool Dragging() const { return m_dragging; }

    // ---- Unit FTP and log import (Abstract_Qel_Unit_Ftp.cpp) ---------------
    // Uploads over the unit's FTP server: pairs are queued, then sent in one
    // connection. RunFtpQueue does nothing without a queued pair; otherwise it
    // answers false (with the error, also on the console) when a transfer
    // failed, and always ends with the queue emptied and OnDone called.
    using TFtpDone = std::function<void(TAbstractQelUnit*)>;
    using TFtpProgress = std::function<void(TAbstractQelUnit*, qint64 bytes)>;
    void QueueFtpTransfer(const QString& localFile, const QByteArray& remoteFile);
    bool RunFtpQueue(TFtpDone onDone, TFtpProgress onProgress, QByteArray* error = nullptr);
    // Ends the running transfer or log download and empties the queue.
    void AbortFtpTransfer();
    bool IsFtpTransferActive() const;
    // Downloads the unit's new log lines and imports them into the event log
    // and the alarm history; Progress may be null.
    TLogUpdateReport UpdateLog(IUnitLogProgress* progress);
    // One line of the unit's log into EventLog (when set) and, with
    // RecordAlarms, alarm lines into the alarm history. False when the line
    // cannot be read.
    bool ImportUnitLogLine(const QByteArray& line, bool recordAlarms, TLog* eventLog);
    // Cleared by the log and alarm windows while they must not be disturbed.
    bool LogDownloadAllowed = true;
    // Whether the unit's configuration has its log switched on.
    virtual bool UnitLogEnabled() { return true; }

    // ---- Virtual operations of the unit ------------------------------------
    // Names of the model's pictures (the render engine loads them).
    virtual QByteArray GetFullBitmap() const = 0;
    virtual QByteArray GetFullCriticalBitmap() const = 0;
    virtual QByteArray GetFullMinorBitmap() const = 0;
    virtual QByteArray GetFullSearchBitmap() const = 0;
    virtual QByteArray GetFullUnavailableBitmap() const = 0;
    virtual QByteArray GetFullFailureBitmap() const = 0;
    virtual int GetClassTag() const = 0;
    virtual QByteArray GetBasicBitmap() const = 0;
    virtual QByteArray GetBasicAlertBitmap() const = 0;
    virtual QByteArray GetBasicCriticalBitmap() const = 0;
    virtual QByteArray GetBasicMinorBitmap() const = 0;
    virtual QByteArray GetBasicUnavailableBitmap() const = 0;
    // The picture the node shows now (state, flash phase, view mode).
    QByteArray CurrentPictureName() const;
    // What the model draws over the picture (texts, marks); none here.
    virtual QList<TNodeMark> NodeMarks() const { return {}; }
    // The card types of an emulated unit as profile text ("slot=type,...",
    // the slots that differ from the defaults); models without emulated
    // cards keep none.
    virtual QByteArray GetEmulatedCardsText() const { return {}; }
    virtual void SetEmulatedCardsText(const QByteArray&) { }
    // The card type an emulated unit reports in a slot, and whether it asks
    // for a sign-in (set when the operator adds it).
    virtual void SetEmulatedCardType(int /*slot*/, int /*type*/) { }
    virtual void SetEmulatedAuthentication(bool) { }
    // Asks the unit to send its log in-band (the log viewer's in-band
    // children); false when the model keeps no such log.
    virtual bool SendsInBandLog() const { return false; }
    virtual bool RefreshUnitLog() { return false; }
    // The connections the unit has in use now (the active connections
    // window, the log download guard); none by default.
    virtual TConnectionKinds ActiveConnectionKinds() { return {}; }

    virtual void SetBasicView(bool value);
    virtual void SetAutoClearAlarms(bool value);
    virtual void SetModified(bool value) { m_modified = value; }
    virtual void DescriptionChanged() { }
    virtual void GetConfiguredIPAddress(QByteArray& text) { text.clear(); }
    virtual bool PollsConnectionState() { return false; }
    virtual void EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply);
    virtual void CompleteInBandRetarget();
    virtual void ConnectionRestored();
    // Tells the view; a family that keeps the time calls this after storing it.
    virtual void UnitTimeReceived(const QDateTime& time);
    virtual void CreateUnitWindow();
    virtual bool IsSlotOccupied(int slot) { return HasCard(slot); }
    virtual void HandleStatusReply(TDatagramStream& stream);
    virtual void HandleReply14(quint16, TDatagramStream&) { }
    virtual void HandleConnectionState(TDatagramStream& stream);
    virtual void AutoDisconnect() { m_autoDisconnectTime = 0; }
    virtual bool StartQueuedConnection()
    {
        m_queuedConnectionTime = 0;
        return false;
    }
    virtual void HandleReprogramProgress(TDatagramStream&) { }
    virtual void HandleReprogramResult(TDatagramStream&) { }
    virtual void CardRemoved(int) { }
    virtual void BadHeaderReceived() { }
    virtual void BuildPopupMenu();
    virtual bool CanReboot(QByteArray& reason) = 0;
    virtual int GetAlarmTypeCount() { return 0; }
    virtual void GetAlarmType(int, TAlarmType& type) { type = TAlarmType(); }
    virtual void GetLogCodeDescription(int, QByteArray& text) { text.clear(); }
    virtual void GetLogCodeName(int, QByteArray& text) { text.clear(); }
    virtual quint8 GetLogCodeSeverity(int) { return 6; }
    virtual void ConfigHotKey(bool) { }
    virtual void FastPoll();
    // True when FastPoll would do nothing now and changes nothing until the
    // unit's state does (a reply, a request, a window, a setter that wakes
    // the unit). A family that does not answer is ticked on every tick.
    virtual bool FastPollIdle() const { return false; }
    // The base fast poll's part: not an in-band child, and every card the
    // unit reports has its configuration or is asked for.
    bool CardCheckIdle() const;
    virtual bool RequiresAuthentication() = 0;
    virtual void RestoreDefaults() { }
    virtual bool GetAlarmCategoryLists(QByteArray&, QByteArray&, QByteArray&) { return false; }
    virtual bool GetAlarmCategoryListsWide(QList<quint16>&, QList<quint16>&, QList<quint16>&) { return false; }
    virtual bool SetAlarmCategoryLists(const QByteArray&, const QByteArray&, const QByteArray&) { return false; }
    virtual bool SetAlarmCategoryListsWide(const QList<quint16>&, const QList<quint16>&, const QList<quint16>&)
    {
        return false;
    }
    virtual bool IsUsingNtp() = 0;
    virtual void RequestAllConfiguration() { }
    virtual void CommitConfiguration(bool) { }
    virtual void RefreshSlot(int slot) { RequestSlotConfiguration(slot); }
    virtual void HandleTrendSample(TDatagramStream&) { }
    virtual void HandleLockBroadcast(const QHostAddress& peer, quint16 peerPort, TDatagramStream& stream);
    virtual void HandleAuthChallenge(TDatagramStream& stream);
    virtual void HandleAuthResult(TDatagramStream& stream);
    virtual void HandleSignedOut(TDatagramStream& stream);
    virtual void EmulatorRequest(TDatagramStream& stream, const char*& reply, int& length);
    virtual int GetSelectedSlot() { return 0; }
    virtual bool AlarmsConfigurable() { return false; }
    virtual bool LogFeatureFlag() = 0;
    virtual void RemoteLockCleared() { }
    // Another copy of the program has the unit open: an open view becomes
    // read-only and is told.
    virtual void RemoteLockDetected();
    virtual bool CanJoinAutoBackupGroup() { return false; }
    virtual bool IsIPMode() { return false; }
    virtual void ConnectPointToPoint(TAbstractQelUnit*) { }
    virtual void DisconnectPointToPoint() { }
    virtual void UpdateMenuItems() { }
    virtual bool SupportsSip() { return false; }
    // Serial number text an emulated unit of this class reports (empty: the
    // received text is kept).
    virtual QByteArray EmulatedSerialNumber() const { return QByteArray(); }
    // Starts a sign-in with the cached password of the signed-in user, or,
    // when there is none and the attempt is not silent, with the password
    // prompt. OpenViewAfter opens the unit's window once signed in.
    virtual void StartSignIn(bool openViewAfter, bool silent);
    // Asks the network whether another copy of the program has this unit's
    // window open (a broadcast lock query; nothing for an emulated unit).
    virtual void SendLockQuery();
    // A view of the unit opens: a lock-out found earlier is forgotten and
    // the lock query goes out again, so a copy that still has the unit open
    // answers and sets it anew.
    void RequeryRemoteLock();
    // A window of the unit is open here (asks nothing of the window and
    // moves none): the family's unit window, and whatever other window of
    // the unit a family counts.
    virtual bool UnitWindowOpen() const { return Viewing(); }
    // The unit's SIP operations (sip/Sip_Unit_Operations.h), which the SIP
    // windows use; null for a unit whose cards do not speak SIP.
    virtual ISipUnitOperations* SipOperations() { return nullptr; }
    // Asks the unit for its SIP statistics and stream states.
    virtual void RequestSipStatus() { }

    // The automatic backup group the unit belongs to (-1: none).
    virtual int AutoBackupGroup() const { return -1; }
    virtual void SetAutoBackupGroup(int) { }

    // Header text of "Unit disconnected" and the other connection records.
    static const char* const DisconnectedAlarmText;

protected:
    // The one place a datagram leaves the program; tests override it to
    // capture the bytes. Answers the number of bytes sent or -1 on error.
    virtual qint64 TransmitDatagram(QUdpSocket* socket, const char* data, int length, const QHostAddress& host,
        quint16 port);
    // Writes an event-log record through the event sink.
    void AddLogRecord(const TUnitEventRecord& record);
    // A record of an event the PC itself saw ("Local Machine", 127.0.0.1),
    // about this unit, card 9; the details are cut to 255 characters.
    void AddLocalMachineRecord(int alarmType, int category, int logCode, const QByteArray& description,
        const QByteArray& details);
    // Reports a Current Alarms change when the Current Alarms list exists.
    void ReportUnitAlarm(int slot, const QByteArray& slotName, int code, const QByteArray& text, bool raised);
    // Several reports at once, in their order.
    void ReportUnitAlarms(const TUnitAlarmReport* reports, int count);
    void Beep();
    void ShowMessage(const QByteArray& text);
    void SetReplySeenForTest(bool v) { m_replySeen = v; }

    virtual void HandleIdentity(TDatagramStream& stream);
    virtual void HandleUnitTime(TDatagramStream& stream);

public:
    // The replies every unit understands (base/Unit_Reply_Table.h); a
    // family's table starts from these rows.
    static const TUnit_Reply_Table& BaseReplies();
    // The table a received message is dispatched through: the family's.
    virtual const TUnit_Reply_Table& Replies() const { return BaseReplies(); }

private:
    void Dispatch(quint8 type, quint16 word, TDatagramStream& stream);
    void SendFailed();
    static void BatchedSendFailed(void* unit);
    void SendLayout(const struct TMessageLayout& layout, std::initializer_list<quint32> values = {});
    void SendCommand(const struct TMessageLayout& layout, std::initializer_list<quint32> values = {});

    void CardCheck();
    void SetHint();
    static QUdpSocket* SharedClientSocket();
public:
    // SO_BROADCAST of a socket (Qt switches it on for every UDP socket; the
    // shared command socket keeps it off but for a broadcast target's send).
    static void SetSocketBroadcast(QUdpSocket* socket, bool on);
    // Sends a record to 255.255.255.255 on the reply port, broadcast on for that send only.
    qint64 BroadcastDatagram(const QByteArray& record);
    // Send buffer of the shared command socket.
    static constexpr int SendBufferBytes = 4 * 1024 * 1024;
    // Closes the shared command socket; the next send opens a new one (used
    // by tests that move the process into a network namespace of its own).
    static void ResetSharedClientSocket();
protected:
    bool OpenClient();
    void CloseClient();
    // The unit's address to send to: a dotted address at once, a host name
    // through the computer node's cache (Pending while it is looked up;
    // Failed when it did not resolve or there is no computer node).
    enum class TRemoteState { Resolved, Pending, Failed };
    TRemoteState ResolveRemote();
    // Starts looking the unit's host name up ahead of its first send.
    void StartHostNameLookup();
public:
    // The unit's address is a host name whose first lookup still runs.
    bool HostNameLookupRunning() const;
protected:

    TQelUnitType m_unitType;
    TComputer* m_computer = nullptr;
    TUnit_Factory* m_factory = nullptr;
    TUnitAddressChanged m_addressChanged;
    bool m_destroying = false;
    bool m_broadcastTarget = false;
    bool m_emulatedAddress = false; // IsEmulatorAddress(m_ipAddress), kept by SetIPAddress

    // Published state.
    bool m_isInBandChild = false;
    TAbstractQelUnit* m_master = nullptr;
    TAbstractQelUnit* m_parentUnit = nullptr;
    quint32 m_inBandSerial = 0;
    int m_inBandHopCount = 0;
    bool m_wantInBandResponses = false;
    bool m_inBandReconnectActive = false;
    bool m_active = false;
    QDateTime m_kovaTime;
    TQelUnitType m_foundUnitType;
    quint16 m_unitTypeWarning = 0;
    bool m_authenticated = false;
    QByteArray m_ipAddress = "None";
    QByteArray m_ipTransportCardAddress;
    QByteArray m_shortDescription;
    QByteArray m_status = "(Connecting...)";
    QByteArray m_unitPassword;
    bool m_cachedUnitPassword = false;
    bool m_basicView = false;
    QByteArray m_serialNumber;
    bool m_autoClearAlarms = false;
    bool m_configurationLoading = false;
    bool m_autoDetectMode = false;
    QByteArray m_lockedByMachine;
    QByteArray m_lockedByUser;

    // Transport.
    // Whether the unit has an address to send to; commands leave from the
    // shared socket (SharedClientSocket).
    bool m_hasClient = false;
    bool m_clientOpen = false;
    QHostAddress m_remoteHost;
    bool m_remoteResolved = false;
    quint8 m_connectionState = csConnecting;
    bool m_replySeen = false;
    bool m_identitySeen = false;
    bool m_watchdogEnabled = true;
    quint64 m_aliveDeadline = 0;
    bool m_paused = false;
    quint64 m_pauseDeadline = 0;
    int m_rxDepth = 0;
    QList<quint64> m_pollTicks;
    TRecordReadStamps m_recordReads;
    int m_pollCountdown = 0;
    int m_fastPollCountdown = 1;
    bool m_fullRefreshPending = true;
    int m_inBandPollPhase = 0;
    int m_inBandFastPoll = 0;
    int m_retargetCountdown = 0;
    std::array<char, ForwardBufferSize> m_forwardBuffer {};

    // Cards.
    std::array<std::unique_ptr<TCardConfigurationBlock>, 9> m_blocks;
    std::array<std::bitset<96>, 9> m_features;
    double m_firmwareVersion = 0;
    bool m_fastStatus = false;
    std::array<qint64, IPStatisticsCount> m_ipStats {};

    // Sign-in and menu.
    bool m_autoSignInPending = true;
    bool m_signInWaiting = false;
    bool m_silentSignIn = false;
    bool m_openViewAfterSignIn = false;
    int m_signInRetries = 0;
    quint64 m_signInRetryDeadline = 0;
    IUnitSignInPrompt* m_signInPrompt = nullptr;
    bool m_signInEnabled = true;
    bool m_signOutEnabled = false;
    QList<QByteArray> m_menuItems;
    bool m_menuBuilt = false;
    bool m_remoteLock = false;
    bool m_readOnlyView = false;
    IUnit_View* m_view = nullptr;
    bool m_busy = false;
    QTimer m_busyTimer;
    bool m_modified = false;
    quint8 m_alarmState = 0;
    bool m_alarmAcknowledged = false;
    bool m_dragging = false;
    int m_dragX = 0;
    int m_dragY = 0;
    QByteArray m_hint;
    bool m_confirmation = false;

    // Connection timing.
    quint8 m_connectionActive = 0;
    double m_autoDisconnectTime = 0;
    double m_queuedConnectionTime = 0;
    double m_timedStart = 0;
    int m_timedDuration = -1;

    // Request batcher.
    QList<int> m_batch;
    QTimer m_batchTimer;

    // Paced fetches waiting for the budget: [length low][length high][frame]...
    int m_pacing = 0;
    std::vector<char> m_requestQueue;
    size_t m_requestQueueHead = 0;
    int m_queuedRequests = 0;

    // Emulator identity reply, built once.
    std::array<char, 19> m_emulatedIdentity {};
    bool m_emulatedIdentityBuilt = false;

    // FTP client and queue (exist only while used).
    std::shared_ptr<TUnitFtpState> m_ftp;
};

