#pragma once
// One end of a point-to-point link between two codec units: a fake unit on
// a veth address that answers the MCU record, IP profile and audio profile
// requests as a codec unit holding the presets the test gives it. BeforeAudio,
// when set, runs as the audio profile request comes, ahead of its answer.
#include "Unit_Test_Support.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Emulator.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "wire/Datagram_Stream.h"
#include "wire/Unit_Messages.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The raw algorithm byte of an audio profile whose algorithm is (or, with
// Mpeg false, is not) an MPEG one.
inline quint8 LinkAlgorithmIndex(bool mpeg)
{
    for (int i = 0; i < 256; ++i) {
        const int algorithm = AlgoIndexToAlgoType(i);
        const bool isMpeg = algorithm == 3 || algorithm == 5 || algorithm == 12 || algorithm == 13 || algorithm == 18;
        if (mpeg ? algorithm == 3 : (algorithm >= 0 && !isMpeg && algorithm != 15 && algorithm != 17))
            return quint8(i);
    }
    return 0;
}

// One end of the link: a fake unit that answers as a codec unit with the
// profiles the test gives it.
struct TLinkEnd {
    explicit TLinkEnd(const QByteArray& address) : Fake(address, "Emulator"), Emulator(5)
    {
        Emulator.Address = address;
        Fake.AnswerNothing();
        Fake.Unrecorded = { 2, 13 };
        Fake.ReplyHooks[3] = [this](const QByteArray& request) { AnswerMcu(request); };
        Fake.ReplyHooks[29] = [this](const QByteArray& request) { AnswerIPProfile(request); };
        Fake.ReplyHooks[21] = [this](const QByteArray& request) { AnswerAudioProfile(request); };
    }

    void AnswerMcu(const QByteArray& request)
    {
        if (!AnswerMcuRequests)
            return;
        TDatagramStream stream(request.constData(), int(request.size()), FrameHeaderSize);
        int length = 0;
        const char* reply = nullptr;
        Emulator.Answer(3, stream, length, reply);
        if (length <= 0)
            return;
        QByteArray frame(reply, length);
        if (quint8(frame[FrameHeaderSize]) == TCassedoTallisar::McuSlot) {
            const int record = FrameHeaderSize + 1;
            frame[record + 160] = char(PrimaryMode);
            frame[record + 164] = char(IPProfile);
            frame[record + 170] = char(AudioProfile);
        }
        Fake.Send(frame);
    }
    void AnswerIPProfile(const QByteArray& request)
    {
        const int number = quint8(request[FrameHeaderSize]);
        QByteArray frame(FrameHeaderSize + 1 + CassedoTallisarRecords::IPProfileBytes, '\0');
        WriteFrameHeader(frame.data(), 29, quint16(frame.size() - FrameHeaderSize), TByteOrder::Big);
        char* r = frame.data() + FrameHeaderSize + 1;
        frame[FrameHeaderSize] = char(number);
        r[1] = char(AudioProfile);
        r[28] = 1; // route 1 on
        const QList<QByteArray> fields = Destination.split('.');
        for (int i = 0; i < 4 && i < fields.size(); ++i)
            r[36 + i] = char(fields[i].toInt());
        r[68] = char(Port >> 8);
        r[69] = char(Port);
        Fake.Send(frame);
    }
    void AnswerAudioProfile(const QByteArray& request)
    {
        if (BeforeAudio)
            BeforeAudio();
        const int number = quint8(request[FrameHeaderSize]);
        QByteArray frame(FrameHeaderSize + 1 + CassedoTallisarRecords::AudioProfileBytes, '\0');
        WriteFrameHeader(frame.data(), 21, quint16(frame.size() - FrameHeaderSize), TByteOrder::Big);
        char* r = frame.data() + FrameHeaderSize + 1;
        frame[FrameHeaderSize] = char(number);
        r[26] = char(Algorithm);
        r[27] = char(RateByte);
        r[28] = char(ModeByte);
        Fake.Send(frame);
    }
    // The datagrams of a type the unit was sent.
    QList<QByteArray> Received(quint8 type) const
    {
        QList<QByteArray> out;
        for (const QByteArray& r : Fake.Requests)
            if (quint8(r[5]) == type)
                out.append(r);
        return out;
    }

    TFakeUnit Fake;
    TCassedoTallisar_Emulator Emulator;
    std::function<void()> BeforeAudio;
    bool AnswerMcuRequests = true;
    quint8 PrimaryMode = 2;
    quint8 IPProfile = 4;
    quint8 AudioProfile = 7;
    QByteArray Destination;
    quint16 Port = 5004;
    quint8 Algorithm = LinkAlgorithmIndex(false);
    quint8 RateByte = 3;
    quint8 ModeByte = 0;
};

