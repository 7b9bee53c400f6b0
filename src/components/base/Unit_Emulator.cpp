/*
 * Plays the part of a unit: Answer takes a request's type and stream and points the caller at a
 * reply held in the emulator's own buffers. The sign-in runs in two steps that share m_challenge:
 * Challenge writes realm and nonce there, and SignInResult reads them back to compute the digest
 * it expects. Other types go to the family's AnswerRequest, which can build on the buffer, header,
 * length-check and level helpers here.
 */
#include "base/Unit_Emulator.h"

#include "base/Unit_SignIn_Records.h"
#include "util/Console.h"
#include "wire/Unit_Messages.h"

#include <QDateTime>

#include <cstring>

void WriteEmulatedFields(TFieldWriter& out, const TEmulatedField* rows, size_t count)
{
    // Text wins over Value when a row has both. A row with neither is written as an empty byte
    // block, which lets the same row type clear a field of block width.
    for (size_t i = 0; i < count; ++i) {
        const TEmulatedField& row = rows[i];
        if (row.Text)
            out.PutText(row.Field, row.Text);
        else if (row.Value == 0)
            out.PutBytes(row.Field, "", 0);
        else
            out.Put(row.Field, row.Value);
    }
    Q_ASSERT(!out.Failed());
}

TUnit_Emulator::TUnit_Emulator(QByteArray family, uint32_t seed)
    : m_family(std::move(family))
    , m_random(seed)
{
}

void TUnit_Emulator::Answer(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    // Cleared before the dispatch, so a type the family ignores leaves "no reply" behind without
    // any work on its part.
    length = 0;
    reply = nullptr;
    switch (type) {
    case ChallengeType:
        Challenge(length, reply);
        return;
    case SignInResultType:
        SignInResult(stream, length, reply);
        return;
    default:
        AnswerRequest(type, stream, length, reply);
        return;
    }
}

int TUnit_Emulator::WritePrefix(const QByteArray& address, const char* frame, int length, char* out, int capacity)
{
    const int n = int(address.size());
    if (length < 0 || n > 0xFF || 1 + n + length > capacity)
        return -1;
    out[0] = char(quint8(n));
    std::memcpy(out + 1, address.constData(), size_t(n));
    std::memcpy(out + 1 + n, frame, size_t(length));
    return 1 + n + length;
}

// ---- For the families ----------------------------------------------------------------------

char* TUnit_Emulator::ReplyBuffer(int kind, int length)
{
    std::vector<char>& buffer = m_buffers[kind];
    // Buffers grow but never shrink. Growing can move the bytes, so a pointer from an earlier,
    // shorter request of the same kind must not be used afterwards.
    if (int(buffer.size()) < length)
        buffer.resize(size_t(length), '\0');
    return buffer.data();
}

void TUnit_Emulator::WriteHeader(char* out, quint8 type, quint8 byte6, quint8 byte7)
{
    // Bytes 6 and 7 go as the family gives them: high byte first is "as given".
    WriteFrameHeader(out, type, quint16(byte6 << 8 | byte7), TByteOrder::Big);
}

bool TUnit_Emulator::HasRequestBytes(quint8 type, const TDatagramStream& stream, int need) const
{
    // Only looks at the stream; nothing is consumed, so the caller reads the body from where it
    // stood.
    if (stream.Remaining() >= need)
        return true;
    Note("request " + QByteArray::number(type) + " carries " + QByteArray::number(stream.Remaining()) + " of its "
        + QByteArray::number(need) + " bytes after the header; ignored");
    return false;
}

void TUnit_Emulator::Note(const QByteArray& text) const
{
    Console().AddWarning("Emulated " + m_family + " " + Address + ": " + text);
}

int TUnit_Emulator::RandomBelow(int n)
{
    // The distribution includes both ends, hence n - 1; n must be at least 1.
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

void TUnit_Emulator::StepLevels()
{
    // One draw from 0 to 39 decides everything in this step: 0 to 12 move level A, 27 to 39 move
    // level B, and single values flip or redraw the shared step, which takes effect from the next
    // move on.
    const int r = RandomBelow(40);
    if (r < 13) {
        m_levelA += m_step;
        // An overshoot falls back below the top instead of sticking at 15: from 15 with step 1 and
        // r = 5 the level becomes 16, then 14.
        if (m_levelA > 15)
            m_levelA = (r % 2 == 1) ? 14 : 13;
        else if (m_levelA < 0)
            m_levelA = 0;
    }
    if (r == 0)
        m_step = -m_step;
    if (r == 4 || r == 6 || r == 7 || r == 22)
        m_step = RandomBelow(4);
    // Level B uses the step level A uses, so a negative or zero step affects both.
    if (r > 26) {
        m_levelB += m_step;
        if (m_levelB > 15)
            m_levelB = r > 19 ? 14 : 13;
        else if (m_levelB < 0)
            m_levelB = 0;
    }
    if (r == 11)
        m_step = -m_step;
    if (r == 3 || r == 18 || r == 29 || r == 33)
        m_step = RandomBelow(3);
}

// ---- Digest sign-in -----------------------------------------------------------------------

void TUnit_Emulator::Challenge(int& length, const char*& reply)
{
    using namespace SignInRecord;
    const QByteArray now = NowText ? NowText() : QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1();
    char* b = m_challenge.data();
    std::memset(b, 0, m_challenge.size());
    // The length word goes low byte first.
    WriteFrameHeader(b, ChallengeType, ChallengeSize, TByteOrder::Little);
    TFieldWriter out(b + FrameHeaderSize, ChallengeSize);
    // One byte less than the field, leaving room for a closing NUL. SignInResult reads this
    // shortened realm back, so both sides hash the same text.
    out.PutText(ChallengeRealm, Realm.left(ChallengeRealm.Width - 1));
    // Each challenge overwrites the last one, so only the newest nonce can be answered.
    out.PutText(ChallengeNonce, Md5Hex(now));
    out.PutText(ChallengeAlgorithm, "MD5");
    out.PutText(ChallengeOpaque, Md5Hex(now));
    length = ChallengeLength;
    reply = b;
}

void TUnit_Emulator::SignInResult(TDatagramStream& stream, int& length, const char*& reply)
{
    using namespace SignInRecord;
    // Whatever of the body arrived; the rest reads as zero.
    QByteArray body(ResponseBodySize, '\0');
    // Limits the copy to what both the stream and the zero-filled body can hold.
    const int n = qMin(stream.Remaining(), ResponseBodySize);
    std::memcpy(body.data(), stream.Current(), size_t(n));
    stream.Skip(n);
    TFieldReader in(body);
    TFieldReader challenge(m_challenge.data(), ChallengeLength, FrameHeaderSize);
    const QByteArray realm = challenge.Text(ChallengeRealm);
    const QByteArray nonce = challenge.Text(ChallengeNonce);
    const QByteArray expected = Digest(in.Text(ResponseUser), realm, UnitPassword, nonce);
    // m_challenge starts as zeros, so a result request that comes before any challenge finds an
    // empty nonce and is refused.
    const bool accepted = !nonce.isEmpty() && in.View(ResponseDigest) == QByteArrayView(expected);
    char* b = m_signInResult.data();
    WriteHeader(b, SignInResultType, 1, 0);
    b[FrameHeaderSize] = char(accepted ? 1 : 0);
    length = SignInResultLength;
    reply = b;
}
