#pragma once
// The emulated Dunmore Lite unit behind a unit object whose address begins
// "127.": it answers the status request (type 2) with ten 12-byte card
// entries whose audio levels wander at random, the configuration request
// (type 3) for the system-control (9), IP (8), audio (1) and aux (6) slots,
// address-book entry 0 (type 40), the feature word (type 44) with every
// capability and the IP statistics (type 8) of one audio stream each way. Every other request, and a configuration request for any other
// slot or an address-book request for any other entry, gets no reply.
//
// Each kind of reply has its own buffer, zero at creation; a reply writes
// only its own bytes.
#include "base/Unit_Emulator.h"

#include <QByteArray>
#include <cstdint>

class TDLite_Emulator : public TUnit_Emulator {
public:
    // Seed of the level walk; a fixed seed repeats the same walk.
    explicit TDLite_Emulator(uint32_t seed = std::random_device {}());

    static constexpr int StatusLength = 128;
    static constexpr int StatusWord = 208;
    static constexpr int ConfigurationWord = 180;
    static constexpr int McuLength = 217;
    static constexpr int IPLength = 125;
    static constexpr int AudioLength = 65;
    static constexpr int AuxLength = 25;
    static constexpr int AddressBookLength = 79;
    static constexpr int FeatureWordLength = 12;

    // The level walk of the status reply (each 0..15) and its step.
    int EmulatorLevelLeft() const { return m_left; }
    int EmulatorLevelRight() const { return m_right; }
    int EmulatorLevelStep() const { return m_step; }
    // Sets the walk's state (tests start it where they need).
    void SetLevels(int left, int right, int step)
    {
        m_left = left;
        m_right = right;
        m_step = step;
    }

protected:
    void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;

private:
    enum EReply { rStatus, rMcu, rIP, rAudio, rAux, rAddressBook, rFeatureWord, rStatistics };
    // One step of the walk, made before the card entries of a status reply.
    void WalkLevels();
    void Status(int& length, const char*& reply);
    void Configuration(TDatagramStream& stream, int& length, const char*& reply);
    void AddressBookEntry(TDatagramStream& stream, int& length, const char*& reply);
    void FeatureWord(int& length, const char*& reply);
    // The IP statistics (type 8): one audio stream each way.
    void Statistics(int& length, const char*& reply);
    int m_statisticsReplies = 0;

    int32_t m_left = 0;
    int32_t m_right = 0;
    int32_t m_step = 0;
};
