#pragma once
// The emulated codec unit behind a unit object whose address begins "127.":
// it answers the status request (type 2) with ten card records whose audio
// levels wander at random, the slot configuration request (type 3) for the
// codec slots 1-6, the IP card (slot 8) and the MCU (slot 9), and the version
// and feature request (type 44). Every other request, and a configuration
// request for any other slot, gets no reply.
//
// Each kind of reply has its own buffer, zero at creation; a reply writes
// only its own bytes, so what an earlier reply of the same kind wrote stays.
#include "base/Unit_Emulator.h"

#include <QByteArray>
#include <cstdint>

class TCassedoTallisar_Emulator : public TUnit_Emulator {
public:
    // Seed of the level walk; a fixed seed repeats the same walk.
    explicit TCassedoTallisar_Emulator(uint32_t seed = std::random_device {}());

    // A Mivane announces the IP-only feature word (its fourth word has every
    // bit set).
    bool Mivane = false;

    static constexpr int StatusLength = 208;
    static constexpr int CodecLength = 1123;
    static constexpr int IPCardLength = 121;
    static constexpr int McuLength = 412;
    static constexpr int FeaturesLength = 27;
    // The firmware version the emulated unit announces: hardware level 4 and
    // algorithm set 3, so every algorithm is offered.
    static constexpr const char* VersionText = "430";

protected:
    void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;

private:
    enum EReply { rStatus, rCodec, rIPCard, rMcu, rFeatures };
    // The frame header with its length word: low byte first in the status
    // and configuration replies, high byte first in the features.
    static void WriteLengthWord(char* out, quint8 type, int word, bool bigEndian);
    void Status(int& length, const char*& reply);
    void Configuration(TDatagramStream& stream, int& length, const char*& reply);
    void Features(int& length, const char*& reply);
};
