#include "stores/PktQObj.h"

void TPktQObj::SetPacketSize(uint16_t size)
{
    if (!m_allocated)
        m_packetSize = size;
}

void TPktQObj::SetPacketCount(uint16_t count)
{
    if (!m_allocated)
        m_packetCount = count;
}

qint64 TPktQObj::RequiredSize() const
{
    return (static_cast<qint64>(m_packetSize) + 2) * m_packetCount;
}

bool TPktQObj::Allocate()
{
    Release();
    const qint64 size = RequiredSize();
    if (size < 1 || size > MaxStorageBytes)
        return false;
    // Reserved, not written: a slot is written before it is read, and 800
    // racks' queues then cost no memory traffic at start-up.
    m_storage = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
    m_readPosition = 0;
    m_writePosition = 0;
    m_queuedCount = 0;
    m_allocated = true;
    return true;
}

void TPktQObj::Release()
{
    if (!m_allocated)
        return;
    m_storage = QByteArray();
    m_queuedCount = 0;
    m_allocated = false;
}
