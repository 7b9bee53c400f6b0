#include "Transport_Test_Support.h"

#include "settings/KCS_Global.h"

#include <QHostAddress>
#include <cstring>

SinkRecorder::SinkRecorder()
{
    ResetDataFolderCache();
    auto& s = UnitEventSinks();
    s = TUnitEventSinks();
    s.SetUnitAlarm = [this](TAbstractQelUnit* u, int slot, const QByteArray& name, int code, const QByteArray& text,
                         bool raised) { Alarms.push_back({ u, slot, name, code, text, raised }); };
    s.CurrentAlarmsOpen = [] { return true; };
    s.RemoveUnitAlarms = [this](TAbstractQelUnit* u) { RemovedAlarmsOf.append(u); };
    s.AddLogRecord = [this](const TUnitEventRecord& r) { Records.push_back(r); };
    s.Beep = [this] { ++Beeps; };
    s.ShowMessage = [this](const QByteArray& m) { Messages.append(m); };
}

SinkRecorder::~SinkRecorder()
{
    ResetDataFolderCache();
    UnitEventSinks() = TUnitEventSinks();
}

QByteArray Frame(quint8 type, const QByteArray& payload, quint16 word)
{
    QByteArray f(8, '\0');
    WriteFrameHeader(f.data(), type, word, TByteOrder::Big);
    return f + payload;
}

void Deliver(TAbstractQelUnit& unit, const QByteArray& bytes)
{
    TDatagramStream stream(bytes.constData(), int(bytes.size()));
    unit.ReceiveDatagram(stream);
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
    m_socket.bind(QHostAddress(QString::fromLatin1(address)), 7777, QAbstractSocket::DontShareAddress);
    connect(&m_socket, &QUdpSocket::readyRead, this, &TFakeUnit::Read);
}

void TFakeUnit::Send(const QByteArray& frame)
{
    QByteArray d;
    d.append(char(m_address.size()));
    d.append(m_address);
    d.append(frame);
    m_socket.writeDatagram(d, QHostAddress::LocalHost, 7778);
}

void TFakeUnit::Read()
{
    while (m_socket.hasPendingDatagrams()) {
        QByteArray d(int(m_socket.pendingDatagramSize()), '\0');
        m_socket.readDatagram(d.data(), d.size());
        const int n = d.isEmpty() ? 0 : quint8(d[0]);
        const QByteArray frame = d.mid(1 + n);
        Requests.append(frame);
        if (frame.size() < 8)
            continue;
        const quint8 type = quint8(frame[5]);
        if (type == 0 && AnswerIdentity) {
            QByteArray serial = Serial.left(10);
            serial.append(QByteArray(10 - serial.size(), '\0'));
            Send(Frame(0, serial + QByteArray(1, '\0'), 11));
        } else if (type == 2 && AnswerStatus) {
            QByteArray payload(40, '\0');
            Send(Frame(2, payload, 40));
        }
    }
}
