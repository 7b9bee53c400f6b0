#pragma once
// Reads the fields of one received frame (a rack's reply, or a request the
// emulated rack answers) through its layout rather than straight from the
// stream. The stream stands just after the frame's header when the reader
// is made; each read moves it past the field read, so a field that lies
// beyond the frame's end marks the stream malformed, as a short read does.
// A missing number reads as 0; missing bytes of a block read as zeros.
#include "wire/Unit_Messages.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstring>

class TKova_Message_Reader {
public:
    explicit TKova_Message_Reader(TDatagramStream& stream)
        : m_stream(stream)
        , m_frame(stream.Position() - FrameHeaderSize)
    {
    }

    quint32 Number(const TField& f, int index = 0)
    {
        const quint32 v = TFieldReader(m_stream.Data(), m_stream.Size(), m_frame).Number(f, index);
        m_stream.Seek(m_frame + f.Offset + (index + 1) * f.Width);
        return v;
    }
    QByteArray Bytes(const TField& f)
    {
        QByteArray out(f.Size(), '\0');
        const int start = m_frame + f.Offset;
        const int n = qBound(0, m_stream.Size() - start, f.Size());
        if (n > 0)
            std::memcpy(out.data(), m_stream.Data() + start, size_t(n));
        m_stream.Seek(start + f.Size());
        return out;
    }
    // The bytes of the field the frame holds (fewer when it ends early);
    // the stream moves past them.
    QByteArray PresentBytes(const TField& f)
    {
        const int start = m_frame + f.Offset;
        const int n = qBound(0, m_stream.Size() - start, f.Size());
        const QByteArray out = n > 0 ? QByteArray(m_stream.Data() + start, n) : QByteArray();
        m_stream.Seek(start + n);
        return out;
    }
    // A field of a layout, by name.
    quint32 Number(const TMessageLayout& layout, const char* name) { return Number(MessageField(layout, name)); }
    QByteArray Bytes(const TMessageLayout& layout, const char* name) { return Bytes(MessageField(layout, name)); }

private:
    TDatagramStream& m_stream;
    int m_frame;
};
