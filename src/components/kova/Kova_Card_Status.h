#pragma once
// The 20-byte status record of one Kova card slot, ten per unit (slots 0 to
// 9). The Kova unit holds the ten records; its status parse fills
// them, and the card model, the windows, the backup monitor and the batch
// firmware update read them. The byte positions are part of what those
// readers rely on, so the record converts to and from its 20 bytes field by
// field.
#include "wire/Field_Table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

// The record as the program keeps it (and as a JPEG2000 card sends it).
namespace KovaCardStatusRecord {
using namespace FieldRow;
constexpr TField SlotNumber = Num("SlotNumber", 0, 1);
constexpr TField Present = Num("Present", 1, 1);
constexpr TField CardType = Num("CardType", 2, 1);
constexpr TField Ready = Num("Ready", 3, 1);
constexpr TField StatusFlags = Num("StatusFlags", 4, 1);
constexpr TField ExtraStatus2 = Num("ExtraStatus2", 5, 1);
constexpr TField Spare = Num("Spare", 6, 1, TFieldOrder::Byte, 3);
constexpr TField ExtraStatus1 = Num("ExtraStatus1", 9, 1);
constexpr TField Indicator1 = Num("Indicator1", 10, 1);
constexpr TField Indicator2 = Num("Indicator2", 11, 1);
constexpr TField ChannelStatus1 = Num("ChannelStatus1", 12, 1, TFieldOrder::Byte, 3);
constexpr TField ChannelStatus2 = Num("ChannelStatus2", 15, 1, TFieldOrder::Byte, 3);
constexpr TField StatusWord = Num("StatusWord", 18, 2, TFieldOrder::LittleEndian);
} // namespace KovaCardStatusRecord

// The record as the rack sends it for every other card: the indicators and
// the extra status bytes in other places, the status word high byte first.
namespace KovaCardStatusWire {
using namespace FieldRow;
constexpr TField SlotNumber = Num("SlotNumber", 0, 1);
constexpr TField Present = Num("Present", 1, 1);
constexpr TField CardType = Num("CardType", 2, 1);
constexpr TField Ready = Num("Ready", 3, 1);
constexpr TField StatusFlags = Num("StatusFlags", 4, 1);
constexpr TField Indicator1 = Num("Indicator1", 5, 1);
constexpr TField Indicator2 = Num("Indicator2", 6, 1);
constexpr TField ExtraStatus1 = Num("ExtraStatus1", 8, 1);
constexpr TField ExtraStatus2 = Num("ExtraStatus2", 9, 1);
constexpr TField ChannelStatus1 = Num("ChannelStatus1", 12, 1, TFieldOrder::Byte, 3);
constexpr TField ChannelStatus2 = Num("ChannelStatus2", 15, 1, TFieldOrder::Byte, 3);
constexpr TField StatusWord = Num("StatusWord", 18, 2, TFieldOrder::BigEndian);
} // namespace KovaCardStatusWire

// Card types whose status record comes in the kept layout.
inline bool IsJpeg2000StatusType(uint8_t type) { return type == 26 || type == 27; }

// The 20-byte status record of one slot.
struct TKova_Card_Status {
    static constexpr int Size = 20;
    uint8_t SlotNumber = 0;
    uint8_t Present = 0;            // 0 no card; the rack sends 255
    uint8_t CardType = 0;
    uint8_t Ready = 0;
    uint8_t StatusFlags = 0;
    uint8_t ExtraStatus2 = 0;
    std::array<uint8_t, 3> Spare{}; // JPEG2000 cards only
    uint8_t ExtraStatus1 = 0;
    uint8_t Indicator1 = 0;
    uint8_t Indicator2 = 0;
    std::array<uint8_t, 3> ChannelStatus1{};
    std::array<uint8_t, 3> ChannelStatus2{};
    uint16_t StatusWord = 0;        // low byte first in the record bytes

    // The record as its 20 bytes, and back (false for fewer than 20 bytes).
    QByteArray ToBytes() const;
    static bool FromBytes(QByteArrayView bytes, TKova_Card_Status& out);
    // A record in the rack's layout (KovaCardStatusWire); missing bytes
    // read as zero.
    static TKova_Card_Status FromWire(QByteArrayView bytes);
    bool operator==(const TKova_Card_Status&) const = default;
};


// The records of slots 0 to 9.
using TKova_Card_Status_Records = std::array<TKova_Card_Status, 10>;
