#pragma once
// A read position over the bytes of one received datagram. Every reader is
// bounds-checked: reading past the end yields zeros, leaves the position at
// the end and marks the stream malformed, so a short or damaged datagram can
// never make a handler read outside it. The stream refers to the bytes; it
// does not own or copy them.
#include <QtGlobal>
#include <cstring>

class TDatagramStream {
public:
    TDatagramStream() = default;
    TDatagramStream(const char* data, int size, int position = 0)
        : m_data(data), m_size(size < 0 ? 0 : size)
    {
        Seek(position);
    }

    const char* Data() const { return m_data; }
    int Size() const { return m_size; }
    int Position() const { return m_pos; }
    int Remaining() const { return m_size - m_pos; }
    const char* Current() const { return m_data + m_pos; }
    bool Malformed() const { return m_malformed; }
    void ClearMalformed() { m_malformed = false; }

    // Moves to an absolute position; outside 0..Size it clamps and marks.
    void Seek(int position)
    {
        if (position < 0 || position > m_size) {
            m_malformed = true;
            position = position < 0 ? 0 : m_size;
        }
        m_pos = position;
    }
    bool Skip(int count) { const int before = m_pos; Seek(m_pos + count); return m_pos - before == count; }

    quint8 ReadU8()
    {
        if (m_pos >= m_size) { m_malformed = true; return 0; }
        return quint8(m_data[m_pos++]);
    }
    quint16 ReadU16BE() { return quint16(ReadUnsigned(2, true)); }
    quint16 ReadU16LE() { return quint16(ReadUnsigned(2, false)); }
    quint32 ReadU32BE() { return quint32(ReadUnsigned(4, true)); }
    quint32 ReadU32LE() { return quint32(ReadUnsigned(4, false)); }

    // Reads up to Width bytes (1..8) as one unsigned number.
    quint64 ReadUnsigned(int width, bool bigEndian)
    {
        if (width < 1 || width > 8 || Remaining() < width) {
            m_malformed = true;
            m_pos = m_size;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < width; ++i) {
            const quint64 b = quint8(m_data[m_pos + i]);
            v |= bigEndian ? (b << (8 * (width - 1 - i))) : (b << (8 * i));
        }
        m_pos += width;
        return v;
    }

    // Copies Count bytes; a short stream copies what there is, zero-fills
    // the rest and marks the stream. Answers whether all were there.
    bool ReadBytes(char* out, int count)
    {
        if (count <= 0)
            return true;
        const int n = qMin(count, Remaining());
        if (n > 0)
            std::memcpy(out, m_data + m_pos, size_t(n));
        if (n < count) {
            std::memset(out + n, 0, size_t(count - n));
            m_malformed = true;
        }
        m_pos += n;
        return n == count;
    }

private:
    const char* m_data = nullptr;
    int m_size = 0;
    int m_pos = 0;
    bool m_malformed = false;
};
