#pragma once
// The 20-byte status record of one Kova card slot, ten per unit (slots 0 to
// 9). The Kova unit holds the ten records; its status parse fills
// them, and the card model, the windows, the backup monitor and the batch
// firmware update read them. The byte positions are part of what those
// readers rely on, so the record converts to and from its 20 bytes field by
// field.
#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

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
    bool operator==(const TKova_Card_Status&) const = default;
};


// The records of slots 0 to 9.
using TKova_Card_Status_Records = std::array<TKova_Card_Status, 10>;
