#pragma once
// The storage of a queue of fixed-size packet slots: each slot is a 2-byte
// length followed by the packet. Sizes can change only while nothing is
// allocated. Not locked: main thread only.
#include <QByteArray>
#include <cstdint>

class TPktQObj {
public:
    static constexpr int MaxStorageBytes = 524288;

    TPktQObj() = default;
    ~TPktQObj() { Release(); }
    TPktQObj(const TPktQObj&) = delete;
    TPktQObj& operator=(const TPktQObj&) = delete;

    // Ignored while storage is allocated.
    void SetPacketSize(uint16_t size);
    void SetPacketCount(uint16_t count);

    // Releases any storage held, then reserves (packet size + 2) x packet
    // count bytes when that lies between 1 and MaxStorageBytes, resetting
    // the read and write positions and the queued count. Answers whether
    // storage is allocated.
    bool Allocate();
    // Frees the storage and clears the queued count (nothing when none).
    void Release();

    uint16_t PacketSize() const { return m_packetSize; }
    uint16_t PacketCount() const { return m_packetCount; }
    int16_t QueuedCount() const { return m_queuedCount; }
    int16_t LastIndex() const { return m_lastIndex; }
    uint32_t ReadPosition() const { return m_readPosition; }
    uint32_t WritePosition() const { return m_writePosition; }
    bool Allocated() const { return m_allocated; }
    // Bytes of storage held, 0 when nothing is allocated.
    int StorageSize() const { return static_cast<int>(m_storage.size()); }
    // (packet size + 2) x packet count.
    qint64 RequiredSize() const;

private:
    uint16_t m_packetSize = 1024;
    uint16_t m_packetCount = 16;
    int16_t m_queuedCount = 0;
    int16_t m_lastIndex = -1;
    QByteArray m_storage;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    bool m_allocated = false;
};
