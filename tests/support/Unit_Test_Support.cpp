/*
 * Plays the unit's end of the protocol for tests, either by handing frames straight to a unit
 * object or through a UDP socket that answers the program's requests. Frames share one layout: an
 * 8-byte header with the type at byte 5, then the payload. A fake unit records what it receives
 * and answers from a hook for that type, or else with built-in replies. For real addresses the
 * veth pair must be added before a fake can bind to its unit end.
 */
#include "Unit_Test_Support.h"

#include "settings/KCS_Global.h"

#include <QHostAddress>
#include <QProcess>
#include <algorithm>
#include <cstring>

ScopedUnitSinks::ScopedUnitSinks()
{
    ResetDataFolderCache();
    UnitEventSinks() = TUnitEventSinks();
}

ScopedUnitSinks::~ScopedUnitSinks()
{
    ResetDataFolderCache();
    // Sinks set during the test may capture objects that end with it, so empty ones go back before
    // a later event can call them.
    UnitEventSinks() = TUnitEventSinks();
}

SinkRecorder::SinkRecorder()
{
    // The lambdas hold this, so the recorder must outlive its time as the installed sinks.
    auto& s = UnitEventSinks();
    s.SetUnitAlarm = [this](TAbstractQelUnit* u, int slot, const QByteArray& name, int code, const QByteArray& text,
                         bool raised) { Alarms.push_back({ u, slot, name, code, text, raised }); };
    s.CurrentAlarmsOpen = [] { return true; };
    s.RemoveUnitAlarms = [this](TAbstractQelUnit* u) { RemovedAlarmsOf.append(u); };
    s.AddLogRecord = [this](const TUnitEventRecord& r) { Records.push_back(r); };
    s.Beep = [this] { ++Beeps; };
    s.ShowMessage = [this](const QByteArray& m) { Messages.append(m); };
}

QByteArray Frame(quint8 type, const QByteArray& payload, quint16 word)
{
    // The word is the caller's and is not checked against the payload, so a test can build a frame
    // whose two disagree.
    QByteArray f(8, '\0');
    WriteFrameHeader(f.data(), type, word, TByteOrder::Big);
    return f + payload;
}

QByteArray SizedFrame(quint8 type, const QByteArray& payload)
{
    return Frame(type, payload, quint16(payload.size()));
}

QByteArray FromHex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void Deliver(TAbstractQelUnit& unit, const QByteArray& bytes)
{
    TDatagramStream stream(bytes.constData(), int(bytes.size()));
    unit.ReceiveDatagram(stream);
}

void CompleteSignIn(TAbstractQelUnit& unit)
{
    // The sign-in has to be under way before its answers arrive: first the challenge, with texts
    // at offsets 0 and 64 of 144 zeroed bytes, then a one-byte acceptance.
    unit.SignIn("test password");
    QByteArray challenge(144, '\0');
    challenge.replace(0, 5, "realm");
    challenge.replace(64, 5, "nonce");
    Deliver(unit, Frame(100, challenge, 144));
    Deliver(unit, Frame(101, QByteArray(1, '\1'), 1));
}

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

int ConsoleLinesContaining(const QByteArray& text)
{
    int n = 0;
    for (const QByteArray& l : Console().Lines())
        if (l.contains(text))
            ++n;
    return n;
}

TFakeUnit::TFakeUnit(const QByteArray& address, const QByteArray& serial)
    : Serial(serial), m_address(address)
{
    // The port is not shared, so a second fake on the same address does not bind.
    m_socket.bind(QHostAddress(QString::fromLatin1(address)), 7777, QAbstractSocket::DontShareAddress);
    connect(&m_socket, &QUdpSocket::readyRead, this, &TFakeUnit::Read);
}

QByteArray TRecordsAsWritten::Take(const QByteArray& frame)
{
    constexpr int SlotByte = 8;
    if (frame.size() <= SlotByte)
        return {};
    const quint8 type = quint8(frame[5]);
    // Changes tied to a type go in before the frame itself is handled, so a read of type 3 already
    // answers with the record changed for it.
    const auto changed = m_changes.equal_range(type);
    for (auto change = changed.first; change != changed.second; ++change)
        m_records[change->second.first] = change->second.second;
    QByteArray record;
    int written = -1;
    // A WrittenRecord hook decides for every type what was written. Without it only type 5 writes:
    // payload 02 AA BB puts AA BB in slot 2.
    if (WrittenRecord) {
        written = WrittenRecord(frame, record);
    } else if (type == 5) {
        written = quint8(frame[SlotByte]);
        record = frame.mid(SlotByte + 1);
    }
    // Only a slot already held takes the record; a write to an unknown slot is dropped, and -1
    // means nothing was written.
    if (const auto held = m_records.find(written); held != m_records.end())
        held->second = record;
    if (type != 3)
        return {};
    // AnsweredSlot can turn the requested slot into another, and the answer then carries that
    // other slot's number and record.
    const int slot = AnsweredSlot ? AnsweredSlot(quint8(frame[SlotByte])) : quint8(frame[SlotByte]);
    const auto held = m_records.find(slot);
    if (held == m_records.end())
        return {};
    return Answer ? Answer(slot, held->second) : Frame(3, QByteArray(1, char(slot)) + held->second);
}

void TFakeUnit::AnswerRecords()
{
    // One hook serves both types because writes must reach Records for later reads to show them; a
    // write gives an empty answer and nothing is sent.
    ReplyHooks[3] = ReplyHooks[5] = [this](const QByteArray& request) {
        const QByteArray answer = Records.Take(request);
        if (!answer.isEmpty())
            Send(answer);
    };
}

void TFakeUnit::Send(const QByteArray& frame)
{
    // Without emulation the answer goes to the sender of the latest request, so one must have been
    // read first.
    if (!Emulated()) {
        m_socket.writeDatagram(frame, m_replyHost, 7778);
        return;
    }
    QByteArray d;
    d.append(char(m_address.size()));
    d.append(m_address);
    d.append(frame);
    m_socket.writeDatagram(d, QHostAddress::LocalHost, 7778);
}

void TFakeUnit::Read()
{
    // One readyRead can stand for several datagrams, so all that are pending are read.
    while (m_socket.hasPendingDatagrams()) {
        QByteArray d(int(m_socket.pendingDatagramSize()), '\0');
        QHostAddress sender;
        m_socket.readDatagram(d.data(), d.size(), &sender);
        QByteArray frame = d;
        if (Emulated()) {
            const int n = d.isEmpty() ? 0 : quint8(d[0]);
            frame = d.mid(1 + n);
        } else {
            m_replyHost = sender;
        }
        // Too short for a header: it is kept for the test to see but has no type to answer by.
        if (frame.size() < 8) {
            Requests.append(frame);
            continue;
        }
        const quint8 type = quint8(frame[5]);
        if (!Unrecorded.count(type))
            Requests.append(frame);
        // A hook takes the place of the built-in reply, even when it sends nothing.
        if (const auto hook = ReplyHooks.find(type); hook != ReplyHooks.end()) {
            hook->second(frame);
        } else if (type == 0 && AnswerIdentity) {
            // The serial is cut or zero-filled to 10 bytes, so M0000042 gains two zeros; one more
            // byte makes the 11 given in the header.
            QByteArray serial = Serial.left(10);
            serial.append(QByteArray(10 - serial.size(), '\0'));
            Send(Frame(0, serial + QByteArray(1, '\0'), 11));
        } else if (type == 2 && AnswerStatus) {
            QByteArray payload(40, '\0');
            Send(Frame(2, payload, 40));
        }
    }
}

bool AddPrivateVethPair(const QByteArray& hostAddress, const QByteArray& unitAddress, QByteArray* error)
{
    if (!TestsHavePrivateNetwork()) {
        *error = "not in a private network namespace: no interface is added";
        return false;
    }
    // One pair per process (the namespace keeps it); a test program whose
    // tests ask for other addresses gets them on the same pair.
    static QList<QByteArray> added;
    const QByteArray pair = hostAddress + ' ' + unitAddress;
    if (added.contains(pair))
        return true;
    const QString host = QStringLiteral("qnms-host");
    const QString unit = QStringLiteral("qnms-unit");
    QList<QStringList> steps;
    if (added.isEmpty())
        steps.append({ "link", "add", host, "type", "veth", "peer", "name", unit });
    const bool hostKnown = std::any_of(
        added.begin(), added.end(), [&](const QByteArray& p) { return p.startsWith(hostAddress + ' '); });
    if (!hostKnown)
        steps.append({ "addr", "add", QString::fromLatin1(hostAddress) + "/24", "dev", host });
    steps.append({ "addr", "add", QString::fromLatin1(unitAddress) + "/24", "dev", unit });
    if (added.isEmpty()) {
        steps.append({ "link", "set", host, "up" });
        steps.append({ "link", "set", unit, "up" });
    }
    for (const QStringList& args : steps) {
        QProcess ip;
        ip.start(QStringLiteral("ip"), args);
        if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
            *error = "ip " + args.join(' ').toLatin1() + ": " + ip.readAllStandardError().trimmed()
                + ip.errorString().toLatin1();
            return false;
        }
    }
    // Noted only after every step succeeded, so a failed call is not mistaken for a finished pair
    // later.
    added.append(pair);
    return true;
}

bool AddPrivateUnitAddress(const QByteArray& address, QByteArray* error)
{
    // Needs the pair's unit end to exist already. The address is not remembered, so asking for it
    // twice fails in ip.
    QProcess ip;
    ip.start(QStringLiteral("ip"),
        { "addr", "add", QString::fromLatin1(address) + "/24", "dev", QStringLiteral("qnms-unit") });
    if (ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0)
        return true;
    *error = "ip addr add " + address + ": " + ip.readAllStandardError().trimmed() + ip.errorString().toLatin1();
    return false;
}
