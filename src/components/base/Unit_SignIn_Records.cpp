/*
 * Builds and reads the fixed-size records of the sign-in exchange and of the lock query, placing
 * each value through the field tables. A received challenge is turned into a response in one call;
 * a lock query is built, turned into an answer in place, and parsed by the same field positions.
 */
#include "base/Unit_SignIn_Records.h"

#include <openssl/evp.h>

#include <cstring>

namespace SignInRecord {

QByteArray Md5Hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray Digest(const QByteArray& user, const QByteArray& realm, const QByteArray& password,
    const QByteArray& nonce)
{
    const QByteArray ha1 = Md5Hex(user + ':' + realm + ':' + password);
    return Md5Hex(ha1 + ':' + nonce);
}

QByteArray BuildResponseBody(const QByteArray& challenge, const QByteArray& user, const QByteArray& password)
{
    TFieldReader in(challenge);
    const QByteArray realm = in.Text(ChallengeRealm);
    const QByteArray nonce = in.Text(ChallengeNonce);
    QByteArray body(ResponseBodySize, '\0');
    TFieldWriter out(body.data(), int(body.size()));
    out.PutText(ResponseRealm, realm);
    out.PutText(ResponseUser, user);
    out.PutText(ResponseNonce, nonce);
    out.PutText(ResponseDigest, Digest(user, realm, password, nonce));
    // The name is fixed to match Digest; the challenge's own algorithm field is not read.
    out.PutText(ResponseAlgorithm, "MD5");
    return body;
}

} // namespace SignInRecord

namespace LockRecord {

QByteArray BuildQuery(const QByteArray& serial)
{
    QByteArray record(Size, '\0');
    // Only four letters are copied; the fifth byte is already zero from the fill, and Parse
    // compares all five.
    std::memcpy(record.data(), "KOVA", 4);
    TFieldWriter out(record.data(), Size);
    out.Put(RecordType, Type);
    out.PutText(Serial, serial);
    out.Put(Flag, Query);
    return record;
}

QByteArray MakeAnswer(QByteArray record, const QByteArray& computer, const QByteArray& user)
{
    // Longer records are cut to 221 bytes. Magic, type and serial stay as received, so the answer
    // names the unit that was asked about.
    record.resize(Size);
    TFieldWriter out(record.data(), Size);
    out.Put(Flag, Answer);
    out.PutText(Computer, computer.left(MaxComputerName));
    // 101 - 1 = 100 characters at most, which leaves the last byte for the zero.
    out.PutText(User, user.left(LockRecord::User.Width - 1));
    return record;
}

TParsed Parse(const char* data, int size)
{
    TParsed p;
    // The size is tested first, so that the bytes compared after it exist.
    if (size < Size || std::memcmp(data, "KOVA", 5) != 0 || quint8(data[5]) != Type)
        return p;
    TFieldReader in(data, Size);
    p.Valid = true;
    p.Serial = in.Text(Serial);
    p.Flag = quint8(in.Number(Flag));
    p.Computer = in.Text(Computer);
    p.User = in.Text(User);
    return p;
}

} // namespace LockRecord
