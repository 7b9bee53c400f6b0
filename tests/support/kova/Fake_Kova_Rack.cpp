/*
 * Routes each request frame by its type byte to an emulated IP card, to the replies kept for E1/T1
 * slots, to the card results a test has set, or to the built-in emulator. An empty answer means
 * that nothing is sent. Serve connects this routing to a fake unit through its reply hooks, and
 * SetSilent replaces one of them.
 */
#include "Fake_Kova_Rack.h"

#include "Unit_Test_Support.h"
#include "util/Console.h"
#include "wire/Unit_Messages.h"

TFake_Kova_IP_Card& TFakeKovaRack::IPCard(int slot)
{
    std::unique_ptr<TFake_Kova_IP_Card>& card = m_cards[size_t(slot == 8 ? 1 : 0)];
    if (!card) {
        auto typeOf = [this](int s) {
            return Emulator.CardTypeOf ? Emulator.CardTypeOf(s) : TKova_Emulator::DefaultCardType(s);
        };
        // Looks at both slots whichever is asked for, so the order of first use does not decide
        // which card is populated. The card types and the password are read only when a card is
        // made; later changes do not reach it.
        const int first = typeOf(7) == 9 ? 7 : typeOf(8) == 9 ? 8 : 0;
        card = std::make_unique<TFake_Kova_IP_Card>(slot, slot == first, SipPassword);
    }
    return *card;
}

QByteArray TFakeKovaRack::Answer(const QByteArray& frame)
{
    if (frame.size() < FrameHeaderSize)
        return QByteArray();
    const quint8 type = quint8(frame.at(5));
    TDatagramStream stream(frame.constData(), int(frame.size()), FrameHeaderSize);
    auto note = [](const QByteArray& text) { Console().AddWarning("Fake Kova rack: " + text); };
    auto emulated = [this, type, &stream] {
        int length = 0;
        const char* reply = nullptr;
        Emulator.Answer(type, stream, length, reply);
        return length > 0 && reply ? QByteArray(reply, length) : QByteArray();
    };
    switch (type) {
    case 10: case 11: case 18: case 19: case 20: case 40: case 41: case 45: case 46: case 47: case 48:
    case 49: case 60: case 62: case 63: case 66: case 71: case 73: case 74: {
        // The rack-wide identify request shares its type with the user upload.
        if (type == 46 && stream.Remaining() == UnitMessages::IdentifyUnit.Length - FrameHeaderSize)
            return QByteArray();
        if (stream.Remaining() < 1) {
            note("request " + QByteArray::number(type) + " without its slot; ignored");
            return QByteArray();
        }
        const int slot = stream.ReadU8();
        if (slot != 7 && slot != 8) {
            note("request " + QByteArray::number(type) + " for slot " + QByteArray::number(slot) + "; refused");
            return QByteArray();
        }
        // One generator serves all racks of the process, so the values also depend on requests
        // made before.
        static std::mt19937 random(7);
        return IPCard(slot).Answer(type, stream, random, note);
    }
    case 3: case 5: {
        // Read from the frame and not from the stream, which must still stand after the header
        // when the emulator takes it.
        const int slot = frame.size() > FrameHeaderSize ? quint8(frame.at(FrameHeaderSize)) : 0;
        const uint8_t cardType = Emulator.CardTypeOf ? Emulator.CardTypeOf(slot) : TKova_Emulator::DefaultCardType(slot);
        const bool e1t1 = (slot == 7 || slot == 8) && (cardType == 7 || cardType == 8 || (cardType >= 13 && cardType <= 16));
        if (e1t1 && type == 5) {
            // The upload is kept as the later reply, with only three header bytes changed.
            QByteArray reply = frame;
            reply[5] = char(3);
            reply[6] = char(0xB4);
            reply[7] = char(0);
            E1T1Replies[slot] = reply;
            return QByteArray();
        }
        // A kept reply goes out as it is, without passing EditConfigurationReply.
        if (e1t1 && E1T1Replies.count(slot))
            return E1T1Replies[slot];
        if (type == 5)
            return QByteArray();
        QByteArray reply = emulated();
        if (!reply.isEmpty() && EditConfigurationReply)
            EditConfigurationReply(slot, reply);
        return reply;
    }
    case 13: {
        const int slot = frame.size() > FrameHeaderSize ? quint8(frame.at(FrameHeaderSize)) : 0;
        const auto result = CardResults.find(slot);
        if (result == CardResults.end())
            return QByteArray();
        const auto& [status, attempt, percent] = result->second;
        const char payload[] = { char(slot), char(status), char(attempt), char(percent) };
        return Frame(13, QByteArray(payload, 4));
    }
    default: return emulated();
    }
}

void TFakeKovaRack::Serve(TFakeUnit& unit)
{
    // Sets every hook from 1 to 255, so hooks a test has replaced are lost when this runs again.
    // The hooks refer to both the rack and the unit, which must outlive their use.
    for (int type = 1; type < 256; ++type)
        unit.ReplyHooks[quint8(type)] = [this, &unit](const QByteArray& request) {
            const QByteArray reply = Answer(request);
            if (!reply.isEmpty())
                unit.Send(reply);
        };
}

void TFakeKovaRack::SetSilent(TFakeUnit& unit, bool silent)
{
    unit.AnswerIdentity = !silent;
    if (silent)
        unit.ReplyHooks[2] = [](const QByteArray&) { };
    else
        Serve(unit);
}

bool TFakeKovaRack::Received(const TFakeUnit& unit, quint8 type)
{
    for (const QByteArray& r : unit.Requests)
        if (r.size() > 5 && quint8(r.at(5)) == type)
            return true;
    return false;
}
