#pragma once
// Layouts of the unit protocol messages shared by every unit family.
//
// Every message is described once as a table of fields (wire/Field_Table.h:
// name, offset in the datagram, width, byte order); encoding and decoding
// both walk that table, so the bytes on the wire and the readers cannot
// drift apart.
//
// The frame: bytes 0..4 "KOVA" and a zero, byte 5 the message type, bytes
// 6..7 the length word, payload from byte 8. Senders write the length word
// differently per message (big-endian, little-endian or 0); each layout
// records the word exactly as it is sent.
#include "wire/Datagram_Stream.h"
#include "wire/Field_Table.h"

#include <QByteArray>
#include <QtGlobal>

enum class TByteOrder : quint8 { Big, Little };

constexpr int FrameHeaderSize = 8;

// A field of a message: offsets count from the first byte of the frame;
// Width 1..4 for numbers, more for a block of bytes, 0 for data of its own
// length from Offset on; Fixed is the constant sent in it, or -1.
using TMessageField = TField;

struct TMessageLayout {
    const char* Name;
    quint8 Type;
    quint16 Length;     // whole datagram; for replies the least length read
    quint16 Word;       // the length word as sent
    TByteOrder WordOrder;
    const TField* Fields;
    quint8 FieldCount;

    TFieldTable Table() const { return TFieldTable(Fields, FieldCount); }
};

// A layout with its field array, or with no payload fields.
#define MESSAGE_LAYOUT(name, type, len, word, order, fields) \
    { name, type, len, word, order, fields, quint8(sizeof(fields) / sizeof(fields[0])) }
#define MESSAGE_LAYOUT_PLAIN(name, type, len, word, order) { name, type, len, word, order, nullptr, 0 }

namespace UnitMessages {
// Base commands sent by every unit object.
extern const TMessageLayout RequestIdentity;       // 0
extern const TMessageLayout RequestTime;           // 1
extern const TMessageLayout RequestStatus;         // 2
extern const TMessageLayout RequestSlotConfiguration; // 3
extern const TMessageLayout SendTime;              // 4
extern const TMessageLayout Reboot;                // 6
extern const TMessageLayout RequestInBandResponses; // 16
extern const TMessageLayout ForceCardType;         // 23
extern const TMessageLayout RequestConnectionState; // 42
extern const TMessageLayout RequestAlarmBits;      // 44
extern const TMessageLayout IdentifyUnit;          // 46
extern const TMessageLayout RequestSipStatistics;  // 60
extern const TMessageLayout EraseUnit;             // 81
extern const TMessageLayout EraseMcu;              // 83
extern const TMessageLayout RequestAuthChallenge;  // 100
extern const TMessageLayout SendAuthResponse;      // 101
extern const TMessageLayout SendSignOut;           // 102

// Replies and wrappers read by the base class.
extern const TMessageLayout IdentityReply;         // 0, unit to program
extern const TMessageLayout TimeReply;             // 1, unit to program
extern const TMessageLayout InBandWrapper;         // 15, program to master
extern const TMessageLayout InBandReply;           // 16, master to program
extern const TMessageLayout EmulatedIdentityReply; // 0, built by the emulator

// Every layout above, for debug views and tests.
const TMessageLayout* const* AllLayouts(int& count);
} // namespace UnitMessages

// Writes "KOVA", 0, the type and the word in the given order.
void WriteFrameHeader(char* out, quint8 type, quint16 word, TByteOrder order);
// Bytes 0..4 are "KOVA" and a zero.
bool HasFrameMagic(const char* frame, int size);

// Builds the message into Out (Capacity bytes). Values are taken in field
// order for the fields without a fixed value; a field wider than 4 bytes is
// filled from Block (zero-padded). Undefined bytes are 0. Answers the length,
// or -1 when Out is too small, a value does not fit its field or too few
// values were given.
int EncodeMessage(const TMessageLayout& layout, const quint32* values, int valueCount, char* out,
    int capacity, const char* block = nullptr, int blockSize = 0);
QByteArray EncodeMessage(const TMessageLayout& layout, std::initializer_list<quint32> values = {},
    const QByteArray& block = QByteArray());

// Reads a numeric field of a frame whose first byte is at FrameStart of the
// stream; marks the stream malformed when the field lies outside it.
quint32 ReadMessageField(const TDatagramStream& stream, int frameStart, const TMessageField& field,
    bool* ok = nullptr);
// Copies a block field (Width bytes) of the frame into Out; answers false
// (Out zero-filled) when the field lies outside the stream.
bool ReadMessageBlock(const TDatagramStream& stream, int frameStart, const TMessageField& field, char* out);
// The field of that name, or nullptr.
const TMessageField* FindMessageField(const TMessageLayout& layout, const char* name);
// The field of that name; the layouts are fixed, so a missing name is a
// programming error (asserted).
const TMessageField& MessageField(const TMessageLayout& layout, const char* name);
