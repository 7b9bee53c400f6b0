#pragma once
// The emulated Kova rack behind a unit object whose address begins "127.":
// it answers the unit's status, configuration, stream table entry, SIP
// address-book entry, feature, local SIP user, SIP server and preset
// requests from its own state (the chosen card set, two audio levels that
// wander at random, fixed configuration records and the preset names).
// Every other request (date and time, uploads, statistics and the rest)
// gets no reply.
//
// Each kind of reply has its own buffer, zero at creation; a reply writes
// only its own bytes, so what an earlier reply of the same kind wrote stays.
#include "wire/Datagram_Stream.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <random>

class TKova_Emulator {
public:
    // Seed of the level walk; a fixed seed repeats the same walk.
    explicit TKova_Emulator(uint32_t seed = std::random_device {}());

    // Card type of an emulated slot 1-8 (asked at every status and
    // configuration request). Default: the default card set.
    std::function<uint8_t(int slot)> CardTypeOf;
    // The rack asks for a digest sign-in when set (MCU block byte 546).
    uint8_t AuthenticationFlag = 0;
    // Password the emulated local SIP users and SIP server report.
    QByteArray SipPassword = "dromedary_quince";
    // Password the emulated rack's digest sign-in accepts, and its realm.
    QByteArray UnitPassword = "quiltmob";
    QByteArray Realm = "kova-emulator@quintara.local";
    // Text of the present moment the sign-in nonces are made from.
    std::function<QByteArray()> NowText;
    // The emulated rack's address, for the console lines about requests
    // it cannot take.
    QByteArray Address;

    // Answers a request: Type is byte 5 of the request, Stream stands just
    // after its header. Length stays 0 when there is no reply; otherwise
    // Reply points at a complete datagram kept by the emulator.
    void Answer(quint8 type, TDatagramStream& stream, int& length, const char*& reply);

    void Seed(uint32_t seed) { m_random.seed(seed); }
    int LevelA() const { return m_levelA; }
    int LevelB() const { return m_levelB; }
    int LevelStep() const { return m_step; }
    QByteArray PresetName(int preset) const; // 1-30

    static uint8_t DefaultCardType(int slot, bool e1t1as24Slots = false);

    static constexpr int StatusLength = 208;
    static constexpr int McuLength = 635;
    static constexpr int E1T1Length = 1046;
    static constexpr int IPLength = 168;
    static constexpr int CodecLength = 76;
    static constexpr int AuxLength = 66;
    static constexpr int StreamLength = 220;
    static constexpr int AddressBookLength = 79;
    static constexpr int FeatureLength = 17;
    static constexpr int LocalUserLength = 101;
    static constexpr int SipServerLength = 118;
    // The domain of the address-book entries and local SIP users, and the
    // SIP server's host name.
    static constexpr const char* SipDomain = "kova.emulator";
    static constexpr const char* SipServerName = "sip.kova.emulator";
    static constexpr int PresetNamesLength = 998;
    static constexpr int ChallengeLength = 152;
    static constexpr int SignInResultLength = 9;

private:
    void Step();
    int RandomBelow(int n);
    uint8_t CardType(int slot) const;
    void Status(int& length, const char*& reply);
    void Configuration(TDatagramStream& stream, int& length, const char*& reply);
    void Challenge(int& length, const char*& reply);
    void SignInResult(TDatagramStream& stream, int& length, const char*& reply);
    // The IP card tables (types 10, 40, 45 and 48): the slot and, for the
    // first three, an index follow the header.
    bool IPTableRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply);
    void Note(const QByteArray& text) const;

    std::mt19937 m_random;
    int32_t m_levelA = 0;
    int32_t m_levelB = 0;
    int32_t m_step = 1;
    std::array<char, 990> m_presetNames {};
    std::array<char, StatusLength> m_status {};
    std::array<char, McuLength> m_mcu {};
    std::array<char, E1T1Length> m_e1t1 {};
    std::array<char, IPLength> m_ip {};
    std::array<char, CodecLength> m_codec {};
    std::array<char, AuxLength> m_aux {};
    std::array<char, AuxLength> m_voice {};
    std::array<char, CodecLength> m_jpeg2000 {};
    std::array<char, FeatureLength> m_feature {};
    std::array<char, StreamLength> m_stream {};
    std::array<char, AddressBookLength> m_addressBook {};
    std::array<char, LocalUserLength> m_localUser {};
    std::array<char, SipServerLength> m_sipServer {};
    std::array<char, PresetNamesLength> m_presetReply {};
    std::array<char, ChallengeLength> m_challenge {};
    std::array<char, SignInResultLength> m_signInResult {};
};
