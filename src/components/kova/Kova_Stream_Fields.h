#pragma once
// Named fields of one stream entry of a Kova IP card (TKova_IP_Route, 211
// bytes held in wire order). The stream table, its checks, the stream
// dialog, the statistics page and the monitor read and write streams only
// through these, so every offset and byte order lives in one place.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Messages.h"

#include <QByteArray>
#include <cstdint>

namespace KovaStream {

// StreamType
constexpr uint32_t TypeAudio = 0, TypeAux = 1, TypeAudioAux = 2;
// Direction
constexpr uint32_t Transmit = 0, Receive = 1, BiDirectional = 2;
// CastingMode
constexpr uint32_t Unicast = 0, Multicast = 1;
// AddressingMode
constexpr uint32_t ModeIP = 0, ModeSIP = 1, ModeSAP = 2;
// The channel map: eight groups of eight bytes; the bridge channel sits in
// the last byte of the map (176 + k for bridge channel k + 1, 0 none).
constexpr int ChannelGroups = 8;
constexpr int ChannelGroupSize = 8;
constexpr int BridgeChannelOffset = KovaRoute::ChannelMap + 63;
constexpr int NameLimit = 19;

using R = TKova_IP_Route;

inline int32_t Number(const R& r) { return int32_t(r.U32(KovaRoute::Index)); }
inline void SetNumber(R& r, int32_t v) { r.SetU32(KovaRoute::Index, uint32_t(v)); }
// -1 enabled, 0 disabled.
inline int32_t Enabled(const R& r) { return int32_t(r.U32(KovaRoute::Enabled)); }
inline void SetEnabled(R& r, int32_t v) { r.SetU32(KovaRoute::Enabled, uint32_t(v)); }
inline uint32_t StreamType(const R& r) { return r.U32(KovaRoute::PayloadType); }
inline void SetStreamType(R& r, uint32_t v) { r.SetU32(KovaRoute::PayloadType, v); }
inline uint32_t Direction(const R& r) { return r.U32(KovaRoute::Direction); }
inline void SetDirection(R& r, uint32_t v) { r.SetU32(KovaRoute::Direction, v); }
inline uint32_t CastingMode(const R& r) { return r.U32(KovaRoute::Casting); }
inline void SetCastingMode(R& r, uint32_t v) { r.SetU32(KovaRoute::Casting, v); }
inline uint32_t AddressingMode(const R& r) { return r.U32(KovaRoute::Addressing); }
inline void SetAddressingMode(R& r, uint32_t v) { r.SetU32(KovaRoute::Addressing, v); }
inline uint32_t RxLatency(const R& r) { return r.U32(KovaRoute::Latency); }
inline void SetRxLatency(R& r, uint32_t v) { r.SetU32(KovaRoute::Latency, v); }
inline uint32_t QoS(const R& r) { return r.U32(KovaRoute::QoS); }
inline void SetQoS(R& r, uint32_t v) { r.SetU32(KovaRoute::QoS, v); }
inline uint32_t TTL(const R& r) { return r.U32(KovaRoute::TTL); }
inline void SetTTL(R& r, uint32_t v) { r.SetU32(KovaRoute::TTL, v); }
inline uint32_t PacketSize(const R& r) { return r.U32(KovaRoute::PacketSize); }
inline void SetPacketSize(R& r, uint32_t v) { r.SetU32(KovaRoute::PacketSize, v); }
inline int32_t SipUserIndex(const R& r) { return int32_t(r.U32(KovaRoute::AddressBookIndex)); }
inline void SetSipUserIndex(R& r, int32_t v) { r.SetU32(KovaRoute::AddressBookIndex, uint32_t(v)); }
// The destination address with its first dotted number in the lowest byte.
inline uint32_t IPAddress(const R& r)
{
    const int o = KovaRoute::Destination;
    return uint32_t(r.Data[o]) | uint32_t(r.Data[o + 1]) << 8 | uint32_t(r.Data[o + 2]) << 16
        | uint32_t(r.Data[o + 3]) << 24;
}
inline void SetIPAddress(R& r, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        r.Data[size_t(KovaRoute::Destination + i)] = uint8_t(v >> (8 * i));
}
// The RTP port (0: automatic).
inline uint16_t Port(const R& r) { return r.U16(KovaRoute::Ports); }
inline void SetPort(R& r, uint16_t v) { r.SetU16(KovaRoute::Ports, v); }
// Group n (1..8): byte 0 is 255 when the stream carries that slot or channel.
inline bool ChannelUsed(const R& r, int n)
{
    return n >= 1 && n <= ChannelGroups && r.Data[size_t(KovaRoute::ChannelMap + (n - 1) * ChannelGroupSize)] == 255;
}
inline uint8_t SubChannelMask(const R& r, int n)
{
    return n >= 1 && n <= ChannelGroups ? r.Data[size_t(KovaRoute::ChannelMap + (n - 1) * ChannelGroupSize + 1)] : 0;
}
// The first group 1..7 whose byte 0 is 255 (0: none).
inline int FirstChannel(const R& r)
{
    for (int n = 1; n <= 7; ++n)
        if (ChannelUsed(r, n))
            return n;
    return 0;
}
inline uint8_t BridgeChannel(const R& r) { return r.Data[size_t(BridgeChannelOffset)]; }
inline bool HasBridgeChannel(const R& r) { return (BridgeChannel(r) & 0xB0) == 0xB0; }
// Clears the whole channel map (the bridge channel included).
inline void ClearChannels(R& r)
{
    for (int i = 0; i < ChannelGroups * ChannelGroupSize; ++i)
        r.Data[size_t(KovaRoute::ChannelMap + i)] = 0;
}
// Carries slot or channel n (1..8) with a sub-channel mask; the rest of the
// map cleared.
inline void SetChannel(R& r, int n, uint8_t mask = 255)
{
    ClearChannels(r);
    if (n < 1 || n > ChannelGroups)
        return;
    r.Data[size_t(KovaRoute::ChannelMap + (n - 1) * ChannelGroupSize)] = 255;
    r.Data[size_t(KovaRoute::ChannelMap + (n - 1) * ChannelGroupSize + 1)] = mask;
}
// Carries bridge channel k (1..7); the rest of the map cleared.
inline void SetBridgeChannel(R& r, int k)
{
    ClearChannels(r);
    if (k >= 1 && k <= 7)
        r.Data[size_t(BridgeChannelOffset)] = uint8_t(175 + k);
}
// The whole channel map (the bridge channel included) as one field.
inline bool SameChannelMap(const R& a, const R& b)
{
    for (int i = 0; i < ChannelGroups * ChannelGroupSize; ++i)
        if (a.Data[size_t(KovaRoute::ChannelMap + i)] != b.Data[size_t(KovaRoute::ChannelMap + i)])
            return false;
    return true;
}
inline uint32_t EthernetPort(const R& r) { return r.U32(KovaRoute::EthernetPort); }
inline void SetEthernetPort(R& r, uint32_t v) { r.SetU32(KovaRoute::EthernetPort, v); }
inline uint32_t IPLegacy(const R& r) { return r.U32(KovaRoute::LegacyIP); }
inline void SetIPLegacy(R& r, uint32_t v) { r.SetU32(KovaRoute::LegacyIP, v); }
inline uint16_t SapSessionId(const R& r) { return r.U16(KovaRoute::SapId); }
inline void SetSapSessionId(R& r, uint16_t v) { r.SetU16(KovaRoute::SapId, v); }
inline uint32_t BraidcastLevel(const R& r) { return r.U32(KovaRoute::TxLatencyLevel); }
inline void SetBraidcastLevel(R& r, uint32_t v) { r.SetU32(KovaRoute::TxLatencyLevel, v); }
inline uint8_t AlarmsDisabled(const R& r) { return r.Data[size_t(KovaRoute::SuppressAlarms)]; }
inline void SetAlarmsDisabled(R& r, bool on) { r.Data[size_t(KovaRoute::SuppressAlarms)] = on ? 255 : 0; }
// The name up to its terminating NUL.
inline QByteArray Name(const R& r)
{
    const char* p = reinterpret_cast<const char*>(r.Data.data() + KovaRoute::Name);
    return QByteArray(p, int(qstrnlen(p, 23)));
}
// At most NameLimit characters, NUL-padded.
inline void SetName(R& r, const QByteArray& name)
{
    const QByteArray text = name.left(NameLimit);
    for (int i = 0; i < 23; ++i)
        r.Data[size_t(KovaRoute::Name + i)] = i < text.size() ? uint8_t(text[i]) : 0;
}
// Local state: edited (waiting for upload), marked for deletion.
inline bool IsEdited(const R& r) { return r.Edited || r.Data[size_t(KovaRoute::EditedByte)] != 0; }
inline void SetEdited(R& r, bool on)
{
    r.Edited = on;
    r.Data[size_t(KovaRoute::EditedByte)] = on ? 1 : 0;
}
inline bool DeleteMark(const R& r) { return r.Data[size_t(KovaRoute::DeleteByte)] != 0; }
inline void SetDeleteMark(R& r, bool on) { r.Data[size_t(KovaRoute::DeleteByte)] = on ? 1 : 0; }

} // namespace KovaStream
