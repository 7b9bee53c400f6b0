#pragma once
// The emulated unit behind a unit object whose address begins "127.": what
// every family's emulator shares. It answers the digest sign-in (challenge,
// type 100, and result, type 101) itself and hands every other request to
// the family's reply table (AnswerRequest). It keeps one reply buffer per
// kind of reply, zero at creation, that a reply overwrites only where it
// writes, and two audio levels with a step that wander at random.
//
// A family derives, names itself (console lines) and answers its request
// types in AnswerRequest; a type it does not answer gets no reply.
#include "wire/Datagram_Stream.h"
#include "wire/Field_Table.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

// One field an emulated unit always writes with the same content: a number,
// a text (NUL-padded to the field) or, for a block, zeros.
struct TEmulatedField {
    TField Field;
    uint32_t Value = 0;
    const char* Text = nullptr;
};

// Writes fixed rows into a reply; the rows lie inside their replies.
void WriteEmulatedFields(TFieldWriter& out, const TEmulatedField* rows, size_t count);
template <size_t N>
void WriteEmulatedFields(TFieldWriter& out, const TEmulatedField (&rows)[N])
{
    WriteEmulatedFields(out, rows, N);
}

// An IPv4 address as the number a four-byte big-endian field holds, first
// octet first.
constexpr uint32_t DottedAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

class TUnit_Emulator {
public:
    // Family: the name in console lines ("Emulated <Family> <address>: ...").
    // Seed: of the level walk; a fixed seed repeats the same walk.
    explicit TUnit_Emulator(QByteArray family, uint32_t seed = std::random_device {}());
    virtual ~TUnit_Emulator() = default;

    // Password the emulated unit's digest sign-in accepts, and its realm.
    QByteArray UnitPassword;
    QByteArray Realm;
    // Text of the present moment the sign-in nonces are made from (default:
    // the wall clock's date and time).
    std::function<QByteArray()> NowText;
    // The emulated unit's address, for the console lines about requests it
    // cannot take.
    QByteArray Address;

    // Answers a request: Type is byte 5 of the request, Stream stands just
    // after its header. Length stays 0 when there is no reply; otherwise
    // Reply points at a complete datagram kept by the emulator.
    void Answer(quint8 type, TDatagramStream& stream, int& length, const char*& reply);

    void Seed(uint32_t seed) { m_random.seed(seed); }
    int LevelA() const { return m_levelA; }
    int LevelB() const { return m_levelB; }
    int LevelStep() const { return m_step; }

    // Writes the emulator prefix (length byte and address) and the frame into
    // Out (Capacity bytes). Answers the whole length, or -1 when it does not
    // fit or the address is longer than the prefix's length byte allows.
    static int WritePrefix(const QByteArray& address, const char* frame, int length, char* out, int capacity);

    // The sign-in's request types, answered by every emulated unit.
    static constexpr quint8 ChallengeType = 100;
    static constexpr quint8 SignInResultType = 101;
    static constexpr int ChallengeLength = 152;
    static constexpr int SignInResultLength = 9;

protected:
    // The family's reply table: every request type but the sign-in's.
    virtual void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) = 0;

    // The reply buffer of one kind (the family's own numbering): Length
    // bytes, zero at its first use, kept for the emulator's lifetime.
    char* ReplyBuffer(int kind, int length);
    // Bytes 0-7 of a reply: the frame's magic, the type and bytes 6 and 7 as
    // given (each family writes its own word there).
    static void WriteHeader(char* out, quint8 type, quint8 byte6, quint8 byte7);
    // Whether Need bytes of the request follow its header; a console line
    // when they do not (the request is then ignored).
    bool HasRequestBytes(quint8 type, const TDatagramStream& stream, int need) const;
    void Note(const QByteArray& text) const;

    // One random step of the two levels (each kept within 0-15) and the step.
    void StepLevels();
    // The step the walk starts from (1 unless a family sets another).
    void SetLevelStep(int step) { m_step = step; }
    int RandomBelow(int n);

private:
    void Challenge(int& length, const char*& reply);
    void SignInResult(TDatagramStream& stream, int& length, const char*& reply);

    QByteArray m_family;
    std::mt19937 m_random;
    int32_t m_levelA = 0;
    int32_t m_levelB = 0;
    int32_t m_step = 1;
    std::map<int, std::vector<char>> m_buffers;
    std::vector<char> m_challenge = std::vector<char>(ChallengeLength, '\0');
    std::vector<char> m_signInResult = std::vector<char>(SignInResultLength, '\0');
};
