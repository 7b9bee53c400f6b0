#pragma once
// Helpers of the unit tests: a unit model that records what it sends and
// what it handles, recorders of the event sinks, frame and hex helpers, and
// a fake unit that speaks the protocol on 127.0.0.x or on an address of the
// test's private network.
#include "base/Abstract_Qel_Unit.h"
#include "util/Console.h"
#include "platform/Tick_Source.h"
#include "base/Unit_Event_Sinks.h"
#include "wire/Unit_Messages.h"
#include "base/Unit_Model_Base.h"
#include "platform/Wait_Helper.h"
#include "Test_Environment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QHostAddress>
#include <QUdpSocket>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// A datagram a unit sent, with the tick source's time of the send (waits on
// the manual clock show as gaps between them).
struct SentDatagram {
    QByteArray Bytes;
    QByteArray Host;
    quint16 Port = 0;
    QUdpSocket* Socket = nullptr;
    quint64 At = 0;
    quint8 Type() const { return Bytes.size() > 5 ? quint8(Bytes.at(5)) : 0; }
};

// A unit of any class that records every datagram it sends and, unless
// CaptureOnly is off, sends none of them. A full configuration refresh is
// counted and, unless RefreshAll is on, not asked of the unit.
template <class Unit>
class TCapturing : public Unit {
public:
    using Unit::Unit;
    TCapturing() : Unit(nullptr) { }

    // Opens the client without sending (the activation's requests are
    // dropped from the record).
    void Open(const QByteArray& address)
    {
        this->SetIPAddress(address);
        this->SetActive(true);
        Sent.clear();
    }
    void RequestAllConfiguration() override
    {
        ++FullRefreshes;
        if (RefreshAll)
            Unit::RequestAllConfiguration();
    }
    std::vector<quint8> Types() const
    {
        std::vector<quint8> types;
        for (const SentDatagram& d : Sent)
            types.push_back(d.Type());
        return types;
    }
    int Count(quint8 type) const
    {
        int n = 0;
        for (const SentDatagram& d : Sent)
            n += d.Type() == type ? 1 : 0;
        return n;
    }
    // The datagrams of one type, in the order sent.
    std::vector<QByteArray> OfType(quint8 type) const
    {
        std::vector<QByteArray> out;
        for (const SentDatagram& d : Sent)
            if (d.Type() == type)
                out.push_back(d.Bytes);
        return out;
    }

    std::vector<SentDatagram> Sent;
    bool CaptureOnly = true; // false: also really send
    bool FailSends = false;
    bool RefreshAll = false;
    int FullRefreshes = 0;

protected:
    qint64 TransmitDatagram(QUdpSocket* socket, const char* data, int length, const QHostAddress& host,
        quint16 port) override
    {
        if (host != m_sentHost || m_sentHostText.isEmpty()) { // the text of an address is dear
            m_sentHost = host;
            m_sentHostText = host.toString().toLatin1();
        }
        Sent.push_back({ QByteArray(data, length), m_sentHostText, port, socket, platform::GetTickCount64() });
        if (FailSends)
            return -1;
        if (!CaptureOnly)
            return Unit::TransmitDatagram(socket, data, length, host, port);
        return length;
    }

private:
    QHostAddress m_sentHost;
    QByteArray m_sentHostText;
};

// A unit model of no family that records what it handles: the replies and
// the unit's own steps that tests look for.
class TTestUnitModel : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TTestUnitModel(QObject* owner = nullptr, TQelUnitType type = utKova)
        : TUnitModelBase(owner, type, Pictures(), 99)
    {
    }
    static TUnitPictureNames Pictures()
    {
        TUnitPictureNames p;
        p.Full = "full";
        p.FullCritical = "full-critical";
        p.FullMinor = "full-minor";
        p.FullSearch = "full-search";
        p.FullUnavailable = "full-unavailable";
        p.FullFailure = "full-failure";
        p.Basic = "basic";
        p.BasicAlert = "basic-alert";
        p.BasicCritical = "basic-critical";
        p.BasicMinor = "basic-minor";
        p.BasicUnavailable = "basic-unavailable";
        return p;
    }

    // The slot records the card check and the node state read.
    struct TSlotStatus {
        quint8 Present = 0;
        quint8 StatusFlags = 0;
    };
    TSlotStatus& CardStatus(int slot) { return Slots.at(size_t(slot)); }
    quint8 SlotPresence(int slot) const override { return Slots.at(size_t(slot)).Present; }
    quint8 UnitStatusFlags() const override { return Slots[9].StatusFlags; }
    std::array<TSlotStatus, 10> Slots {};

    bool RequiresAuthentication() override { return NeedsAuth; }
    bool PollsConnectionState() override { return PollsState; }
    void HandleStatusReply(TDatagramStream& s) override
    {
        ++StatusReplies;
        TAbstractQelUnit::HandleStatusReply(s);
    }
    void HandleReply14(quint16 length, TDatagramStream& s) override
    {
        Handled.append(14);
        Reply14Length = length;
        Reply14Start = s.Position();
    }
    // Two replies of the test family's own (its table below): 20 for the
    // tests that nest reception, 52 reads more than a short datagram holds.
    virtual void HandleReply20(TDatagramStream&) { }
    virtual void HandleMcuConfiguration(TDatagramStream& s)
    {
        Handled.append(52);
        s.Skip(100);
    }
    static TUnit_Reply_Table& FamilyReplies()
    {
        static TUnit_Reply_Table table = [] {
            TUnit_Reply_Table t = BaseReplies();
            t.Add(20, "TestReply20", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
                static_cast<TTestUnitModel&>(u).HandleReply20(s);
            });
            t.Add(52, "TestReply52", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
                static_cast<TTestUnitModel&>(u).HandleMcuConfiguration(s);
            });
            // A slot's record: its first byte the slot, judged as the
            // families judge theirs.
            t.Add(3, "TestSlotRecord", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
                if (s.Remaining() < 1)
                    return;
                const int slot = quint8(*s.Current());
                s.Skip(s.Remaining());
                auto& unit = static_cast<TTestUnitModel&>(u);
                ++(unit.TakeRecordAnswer(slot) ? unit.RecordsTaken : unit.RecordsRefused);
            });
            return t;
        }();
        return table;
    }
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }
    void BadHeaderReceived() override { ++BadHeaders; }
    void CardRemoved(int slot) override { Removed.append(slot); }
    void CloseView() override { ++ViewCloses; }
    void UnitTimeReceived(const QDateTime&) override { ++TimesReceived; }
    bool StartQueuedConnection() override
    {
        ++QueuedStarts;
        return TAbstractQelUnit::StartQueuedConnection();
    }
    void AutoDisconnect() override
    {
        ++AutoDisconnects;
        TAbstractQelUnit::AutoDisconnect();
    }
    using TAbstractQelUnit::SetReplySeenForTest;

    bool NeedsAuth = false;
    bool PollsState = false;
    int StatusReplies = 0;
    int BadHeaders = 0;
    int ViewCloses = 0;
    int TimesReceived = 0;
    int QueuedStarts = 0;
    int AutoDisconnects = 0;
    int RecordsTaken = 0;
    int RecordsRefused = 0;
    quint16 Reply14Length = 0;
    int Reply14Start = -1;
    QList<int> Handled;
    QList<int> Removed;
};

// The unit model of no family with its datagrams captured.
using TTestUnit = TCapturing<TTestUnitModel>;

// Empty unit event sinks and fresh settings folders while it lives; the
// recorders below fill in the sinks they record.
class ScopedUnitSinks {
    TempProgramFolders m_folders;

public:
    ScopedUnitSinks();
    ~ScopedUnitSinks();
    ScopedUnitSinks(const ScopedUnitSinks&) = delete;
    ScopedUnitSinks& operator=(const ScopedUnitSinks&) = delete;
};

// Records every report of the unit objects.
class SinkRecorder : public ScopedUnitSinks {
public:
    struct Alarm {
        TAbstractQelUnit* Unit;
        int Slot;
        QByteArray SlotName;
        int Code;
        QByteArray Text;
        bool Raised;
    };
    SinkRecorder();
    std::vector<Alarm> Alarms;
    std::vector<TUnitEventRecord> Records;
    QList<TAbstractQelUnit*> RemovedAlarmsOf;
    QList<QByteArray> Messages;
    int Beeps = 0;
};

// The operator side's hourglass as the unit objects ask for it
// (UnitEventSinks().CreateHourglass) while it lives: how many were shown,
// how many still show.
class THourglassCounter {
public:
    THourglassCounter()
    {
        UnitEventSinks().CreateHourglass = [this]() -> std::shared_ptr<void> {
            ++Shown;
            ++*m_held;
            return std::shared_ptr<void>(nullptr, [held = m_held](void*) { --*held; });
        };
    }
    ~THourglassCounter() { UnitEventSinks().CreateHourglass = nullptr; }
    THourglassCounter(const THourglassCounter&) = delete;
    THourglassCounter& operator=(const THourglassCounter&) = delete;
    int Held() const { return *m_held; }
    int Shown = 0;

private:
    std::shared_ptr<int> m_held = std::make_shared<int>(0);
};

// Builds a frame: header (type, word big-endian) and payload.
QByteArray Frame(quint8 type, const QByteArray& payload = QByteArray(), quint16 word = 0);
// The same, with the payload length in the header word.
QByteArray SizedFrame(quint8 type, const QByteArray& payload);
// Bytes of hex text; blanks between the digits are allowed ("07 0000").
QByteArray FromHex(const char* text);
// Hands the bytes to the unit's receive entry.
void Deliver(TAbstractQelUnit& unit, const QByteArray& bytes);
// Signs the unit in through the exchange itself (challenge, then an
// accepted result), so its state and menu items are those of a sign-in
// that succeeded. Whatever the unit sends meanwhile stays in its records.
void CompleteSignIn(TAbstractQelUnit& unit);
// Hex text of bytes ("4b 4f ...") for readable failures.
std::string Hex(const QByteArray& bytes);
// Number of console lines that contain Text.
int ConsoleLinesContaining(const QByteArray& text);

// The card records a unit of the test holds: those the test gives it, each
// replaced by the program's writes of its slot (type 5) and by the messages
// that change it (ChangeOn). A read of a slot it holds (type 3) is answered
// with the record as the unit holds it when the read reaches it; a read of
// any other slot is not answered.
class TRecordsAsWritten {
public:
    // The record of Slot: the bytes after the slot byte of a write or an answer.
    void Hold(int slot, const QByteArray& record) { m_records[slot] = record; }
    // A message of Type leaves the unit holding Record as Slot's record (a
    // restore of the factory defaults).
    void ChangeOn(quint8 type, int slot, const QByteArray& record) { m_changes.insert({ type, { slot, record } }); }
    void Clear() { m_records.clear(); }
    // A frame the unit took (header included): a write of a slot it holds
    // is kept; a read of one is answered with the frame returned (empty:
    // no answer).
    QByteArray Take(const QByteArray& frame);

    // A family whose unit writes or answers its records otherwise than a
    // record write naming its slot and an answer of message 3 with the slot
    // byte says so: the slot a frame writes and its record (-1: none), the
    // slot whose record answers a read naming Slot, the answer with Slot's
    // record.
    std::function<int(const QByteArray& frame, QByteArray& record)> WrittenRecord;
    std::function<int(int slot)> AnsweredSlot;
    std::function<QByteArray(int slot, const QByteArray& record)> Answer;

private:
    std::map<int, QByteArray> m_records;
    std::multimap<quint8, std::pair<int, QByteArray>> m_changes;
};

// A unit on its own address, port 7777. On 127.0.0.x it speaks like an
// emulated unit: it takes the emulator prefix off every request and answers
// with the prefix to 127.0.0.1:7778. On any other address (one of the test's
// private network) it speaks like a real unit: plain frames, answered to
// port 7778 of the host that asked.
class TFakeUnit : public QObject {
    Q_OBJECT
public:
    explicit TFakeUnit(const QByteArray& address, const QByteArray& serial = "M0000042");
    bool Bound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    QByteArray Address() const { return m_address; }

    bool AnswerStatus = true;
    bool AnswerIdentity = true;
    QByteArray Serial;
    quint8 StatusFlags = 0;
    QList<QByteArray> Requests; // frames received, prefix taken off
    // Request types that are answered as usual but left out of Requests
    // (e.g. the polls, { 2, 13 }).
    std::set<quint8> Unrecorded;
    // Neither the identity nor the status request is answered: a rack that
    // only takes what it is sent.
    void AnswerNothing() { AnswerStatus = AnswerIdentity = false; }
    // Answers of the test by request type (the frame as received); they
    // replace the built-in identity and status answers of that type.
    std::map<quint8, std::function<void(const QByteArray& request)>> ReplyHooks;
    // Sends the frame to the program's reply port.
    void Send(const QByteArray& frame);
    // The card records it holds (Records) answer the program's record reads
    // as it reads them, and its record writes change them.
    void AnswerRecords();
    TRecordsAsWritten Records;

private:
    void Read();
    bool Emulated() const { return m_address.startsWith("127."); }
    QByteArray m_address;
    QHostAddress m_replyHost { QHostAddress::LocalHost };
    QUdpSocket m_socket;
};

// Adds a veth pair to this test's private network, its ends holding
// HostAddress and UnitAddress (e.g. "10.77.0.1", "10.77.0.2", /24), so a fake
// unit can sit on an address that is not loopback. Refused outside a
// private network; Error tells why it failed. The pair is made once per
// test program; further addresses asked for later go onto the same pair,
// and asking again for addresses already added does nothing.
bool AddPrivateVethPair(const QByteArray& hostAddress, const QByteArray& unitAddress, QByteArray* error);
// Adds one more address (/24) to the unit end of that veth pair, for a
// further fake unit.
bool AddPrivateUnitAddress(const QByteArray& address, QByteArray* error);
