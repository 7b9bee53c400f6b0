#pragma once
// The rack's replies as the program reads them and the emulated rack
// writes them: the fields of the replies that have no layout of their own
// (the others are the reply layouts of Kova_Messages.h), and the reader
// that takes a received frame's fields through such rows or layouts rather
// than straight from the stream.
#include "wire/Unit_Messages.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstring>

// The fields of the rack's replies that have no layout of their own, by
// offset in the datagram.
namespace KovaReplyFields {
using namespace FieldRow;
constexpr TField Slot = Num("Slot", 8, 1);
constexpr TField Ack = Block("Ack", 8, 6);                                  // 5
constexpr TField Progress = Block("Progress", 8, 5);                        // 12
constexpr TField ProgressStage = Num("Stage", 9, 1);                        // 12: 'D' while it runs
constexpr TField ResultStatus = Num("Status", 9, 1);                        // 13
constexpr TField ResultAttempt = Num("Attempt", 10, 1);                     // 13
constexpr TField ResultPercent = Num("Percent", 11, 1);                     // 13
constexpr TField AlarmBits = Block("FeatureBits", 9, 8);                    // 44
constexpr TField PresetState = Num("PresetState", 9, 4, TFieldOrder::BigEndian, 2); // 52
constexpr TField PresetNames = Block("Names", 8, 990);                      // 57
constexpr TField List = Num("List", 9, 1);                                  // 77
constexpr TField Preferences = Block("Preferences", 10, 64);                // 77
constexpr TField Line = Num("Line", 9, 1);                                  // 78
constexpr TField E1T1Counters = Block("Counters", 10, 150);                 // 78
constexpr TField RenegotiationResult = Num("Result", 8, 1);                 // 98
constexpr TField RenegotiationCard = Num("Card", 9, 1);                     // 98
} // namespace KovaReplyFields

// Reads the fields of one received frame (a rack's reply, or a request the
// emulated rack answers). The stream stands just after the frame's header
// when the reader is made; each read moves it past the field read, so a
// field that lies beyond the frame's end marks the stream malformed, as a
// short read does. A missing number reads as 0; missing bytes of a block
// read as zeros.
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
