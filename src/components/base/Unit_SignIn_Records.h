#pragma once
// Layouts of the unit sign-in exchange and of the lock record, and the
// digest both sides compute.
//
// Sign-in: the program asks for a challenge (type 100), the unit answers
// with realm and nonce (type 100, 144 bytes), the program answers with the
// digest (type 101, a 208-byte datagram) and the unit with one result byte
// (type 101: 1 accepted).
//
// Lock record (type 'H', 221 bytes, broadcast to port 7778): a query names a
// unit's serial number; a copy of the program that has the unit's window
// open answers with its computer name and signed-in user.
#include "wire/Field_Table.h"

#include <QByteArray>

namespace SignInRecord {
// Challenge payload (after the 8-byte header).
constexpr int ChallengeSize = 144;
constexpr TField ChallengeRealm = FieldRow::Text("Realm", 0, 64);
constexpr TField ChallengeNonce = FieldRow::Text("Nonce", 64, 32);
constexpr TField ChallengeAlgorithm = FieldRow::Text("Algorithm", 96, 16);
constexpr TField ChallengeOpaque = FieldRow::Text("Opaque", 112, 32);

// Response body (after the 8-byte header); only its first 200 bytes are sent.
constexpr int ResponseBodySize = 208;
constexpr TField ResponseRealm = FieldRow::Text("Realm", 0, 64);
constexpr TField ResponseUser = FieldRow::Text("User", 64, 32);
constexpr TField ResponseNonce = FieldRow::Text("Nonce", 96, 32);
constexpr TField ResponseDigest = FieldRow::Text("Response", 128, 32);
constexpr TField ResponseAlgorithm = FieldRow::Text("Algorithm", 160, 48);

// Lower-case hexadecimal MD5 of HA1 + ":" + nonce, HA1 being the
// lower-case hexadecimal MD5 of user + ":" + realm + ":" + password.
QByteArray Digest(const QByteArray& user, const QByteArray& realm, const QByteArray& password,
    const QByteArray& nonce);
// Lower-case hexadecimal MD5 of Bytes.
QByteArray Md5Hex(const QByteArray& bytes);

// The response body for a received challenge payload.
QByteArray BuildResponseBody(const QByteArray& challenge, const QByteArray& user, const QByteArray& password);
} // namespace SignInRecord

namespace LockRecord {
constexpr int Size = 221;
constexpr quint8 Type = 72; // 'H'
constexpr int MaxComputerName = 15;
constexpr TField Magic = FieldRow::Block("Magic", 0, 5);
constexpr TField RecordType = FieldRow::Num("Type", 5, 1);
constexpr TField Serial = FieldRow::Text("Serial", 8, 10);
constexpr TField Flag = FieldRow::Num("Flag", 18, 1);
constexpr TField Computer = FieldRow::Text("Computer", 19, 101);
constexpr TField User = FieldRow::Text("User", 120, 101);
enum : quint8 { Query = 0, Answer = 1 };

// A query for a serial number (cut to 10 characters).
QByteArray BuildQuery(const QByteArray& serial);
// Turns a received record into the answer: flag 1, the computer name (cut
// to 15 characters) and the user, each zero-terminated.
QByteArray MakeAnswer(QByteArray record, const QByteArray& computer, const QByteArray& user);

struct TParsed {
    bool Valid = false; // 221 bytes or more, "KOVA", a zero and 'H'
    QByteArray Serial;
    quint8 Flag = 0;
    QByteArray Computer;
    QByteArray User;
};
TParsed Parse(const char* data, int size);
} // namespace LockRecord
