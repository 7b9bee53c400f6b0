/*
 * Gives a TKova unit status and configuration replies without a network, and records the alarms
 * that units report. Replies come from the unit's own emulator or from ten 20-byte records built
 * here, and both ways end in the unit's reply handlers. Statistics records are built from field
 * names instead.
 */
#include "Kova_Test_Support.h"

#include "kova/Kova_Presets.h"
#include "kova/Kova_Wire.h"
#include "wire/Datagram_Stream.h"
#include "settings/KCS_Global.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const TAlarmCall& c, std::ostream* os)
{
    *os << "{slot " << c.Slot << ", \"" << c.SlotName.constData() << "\", " << c.Code << ", \"" << c.Text.constData()
        << "\", " << (c.Raised ? "raised" : "cleared") << "}";
}

AlarmRecorder::AlarmRecorder()
{
    // The sink keeps this recorder's address, so the recorder must outlive the reports. Calls of
    // several units land in one list.
    auto& s = UnitEventSinks();
    s.SetUnitAlarm = [this](TAbstractQelUnit*, int slot, const QByteArray& name, int code, const QByteArray& text,
                         bool raised) { Calls.push_back({ slot, name, code, text, raised }); };
}

namespace {

// One request answered by the emulator; the reply's payload goes to Handle.
void Answered(TKova& unit, quint8 type, const QByteArray& request,
    const std::function<void(TDatagramStream&)>& handle)
{
    if (!unit.Emulator().CardTypeOf)
        unit.Emulator().CardTypeOf = [&unit](int slot) { return unit.EmulatedCardType(slot); };
    TDatagramStream in(request.constData(), int(request.size()));
    int length = 0;
    const char* reply = nullptr;
    unit.Emulator().Answer(type, in, length, reply);
    // The first 8 bytes are the frame header: a 28-byte reply hands over 20 bytes, and a bare
    // header or no reply never reaches the handler.
    if (length <= 8 || !reply)
        return;
    TDatagramStream out(reply + 8, length - 8);
    handle(out);
}

} // namespace

void FeedEmulatedStatus(TKova& unit)
{
    Answered(unit, 2, QByteArray(), [&](TDatagramStream& s) { unit.HandleStatusReply(s); });
}

void FeedStatusOfEmulatedCards(TKova& unit, const std::function<void(StatusReply&)>& edit)
{
    StatusReply reply;
    for (int slot = 1; slot <= 8; ++slot)
        reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, quint8(unit.EmulatedCardType(slot)));
    // Runs after slots 1-8 are filled, so a change made by Edit is what the unit sees.
    edit(reply);
    const QByteArray p = reply.Payload();
    TDatagramStream s(p.constData(), int(p.size()));
    unit.HandleStatusReply(s);
}

void GiveLongPresetNames(TKova& unit)
{
    // The text is 29 characters and a two-digit number makes 31, so one W pads each name to 32.
    for (int i = KovaPresets::FirstLocal; i <= KovaPresets::Count; ++i)
        unit.SetPresetName(i,
            QByteArray("Outside Broadcast Studio Two ").append(QByteArray::number(i)).leftJustified(32, 'W'));
}

void FeedEmulatedRack(TKova& unit)
{
    FeedEmulatedStatus(unit);
    for (int slot = 1; slot <= 9; ++slot)
        Answered(unit, 3, QByteArray(1, char(slot)), [&](TDatagramStream& s) { unit.HandleSlotConfiguration(s); });
}

QByteArray StreamStatisticsRecord(std::initializer_list<std::pair<const char*, quint32>> values)
{
    QByteArray wire(StreamStatisticsSize, '\0');
    for (const auto& [name, v] : values) {
        const TWire_Field* f = FindField(Kova_Message_Fields::StreamStatistics, name);
        if (!f) {
            ADD_FAILURE() << "no statistics field " << name;
            continue;
        }
        // High byte first: 0x1234 in a two-byte field is shifted by 8, then 0, giving 0x12 0x34.
        for (int i = 0; i < f->Size(); ++i)
            wire[f->Offset + i] = char(v >> (8 * (f->Size() - 1 - i)));
    }
    return ConvertStreamStatistics(wire);
}

QByteArray WireRecord(quint8 slot, quint8 present, quint8 type, quint8 flags)
{
    QByteArray r(20, '\0');
    r[0] = char(slot);
    r[1] = char(present);
    r[2] = char(type);
    r[3] = char(present ? 1 : 0);
    r[4] = char(flags);
    return r;
}

StatusReply::StatusReply()
{
    for (int slot = 0; slot < 10; ++slot)
        Records[size_t(slot)] = WireRecord(quint8(slot), 0, 0);
    Records[9] = WireRecord(9, 255, 0);
}

QByteArray StatusReply::Payload() const
{
    QByteArray p;
    for (const QByteArray& r : Records)
        p += r;
    return p;
}

QByteArray StatusReply::Datagram() const
{
    // The length is given because the zero bytes in the header would end the string early. The
    // last two bytes, 0x00C8, are 200: ten records of 20 bytes.
    QByteArray f("KOVA\0\x02\x00\xc8", 8);
    return f + Payload();
}
