#pragma once
// Helpers of the Kova unit tests: a Kova unit that records what it sends, a
// recorder of the alarm reports, and status reply builders.
#include "kova/Kova_Object.h"
#include "Unit_Test_Support.h"

#include <QByteArray>
#include <QHostAddress>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// A Kova unit with its datagrams captured.
using TCapturingKova = TCapturing<TKova>;

struct TAlarmCall {
    int Slot = 0;
    QByteArray SlotName;
    int Code = 0;
    QByteArray Text;
    bool Raised = false;
    bool operator==(const TAlarmCall&) const = default;
};
void PrintTo(const TAlarmCall& c, std::ostream* os);

// Records the alarm reports of the units.
class AlarmRecorder : public ScopedUnitSinks {
public:
    AlarmRecorder();
    std::vector<TAlarmCall> Calls;
};

// The rack's own emulator answers a status request and, for every slot
// 1-9, a configuration request; the unit handles the replies as if they
// had come from the network.
void FeedEmulatedStatus(TKova& unit);
void FeedEmulatedRack(TKova& unit);

// Names presets 11 to 30 as long as the rack holds names (32
// characters), for the windows that show them.
void GiveLongPresetNames(TKova& unit);

// One 20-byte wire record.
QByteArray WireRecord(quint8 slot, quint8 present, quint8 type, quint8 flags = 0);

// A per-stream statistics record as the card sends it (the named fields of
// the statistics table, numbers high byte first), converted as the unit
// keeps it.
QByteArray StreamStatisticsRecord(std::initializer_list<std::pair<const char*, quint32>> values);
// Ten wire records, slot 0 first; Records[i] may be set by the caller.
struct StatusReply {
    std::array<QByteArray, 10> Records;
    StatusReply();
    QByteArray Payload() const;
    QByteArray Datagram() const; // frame header + payload
    quint8& Byte(int slot, int index) { return reinterpret_cast<quint8&>(Records[size_t(slot)].data()[index]); }
};

// A status reply of the rack's emulated card set (slots 1-8 fitted),
// changed by Edit, handled by the unit as if it had come from the network.
void FeedStatusOfEmulatedCards(TKova& unit, const std::function<void(StatusReply&)>& edit);

// Fits a card of a type with its configuration record into a slot of the
// rack, as if its status and configuration replies had arrived.
template <class R> void FitCard(TKova& unit, int slot, R config, uint8_t type)
{
    unit.Model().CardStatus(slot).Present = 255;
    unit.Model().CardStatus(slot).CardType = type;
    unit.Model().StoreConfiguration(slot, std::move(config));
}
