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
#include "base/Unit_Emulator.h"

#include <QByteArray>
#include <cstdint>
#include <array>
#include <functional>

class TKova_Emulator : public TUnit_Emulator {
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

protected:
    void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;

private:
    // The reply buffers, one per kind of reply.
    enum EReply { rStatus, rMcu, rE1T1, rIP, rCodec, rAux, rVoice, rJpeg2000, rFeature, rStream, rAddressBook,
        rLocalUser, rSipServer, rPresetNames };
    uint8_t CardType(int slot) const;
    void Status(int& length, const char*& reply);
    void Configuration(TDatagramStream& stream, int& length, const char*& reply);
    // The IP card tables (types 10, 40, 45 and 48): the slot and, for the
    // first three, an index follow the header.
    bool IPTableRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply);

    std::array<char, 990> m_presetNames {};
};
