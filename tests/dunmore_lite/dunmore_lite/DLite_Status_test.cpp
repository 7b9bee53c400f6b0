// The Dunmore Lite status reply: the card status records it fills, the
// reply of a wrong size that is dropped, the feature word asked for on the
// first three replies, and the alarms every sixth reply reports to Current
// Alarms with their front-panel severities.
#include "DLite_Unit_Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Each test gets a fresh unit, already opened, and a recorder that collects the alarms the unit
// reports. The recorder is declared before the unit, so it is built first and destroyed last.
class DLiteStatus : public ::testing::Test {
protected:
    DLiteStatus() { unit.Open("10.20.0.5"); }
    // The alarms reported since the last call, as "text code raised".
    std::set<std::string> TakeAlarms()
    {
        // A set drops order and duplicates, so the tests compare which alarms were reported, not
        // how often or in what sequence.
        std::set<std::string> out;
        for (const SinkRecorder::Alarm& a : sinks.Alarms)
            out.insert(a.Text.toStdString() + " " + std::to_string(a.Code) + (a.Raised ? " raised" : " cleared"));
        // Emptying the recorder here lets two calls in a row show two separate reporting rounds.
        sinks.Alarms.clear();
        return out;
    }
    SinkRecorder sinks;
    TCapturedDLite unit;
};

// Record byte j of slot s in a payload of records of Size bytes.
quint8 PatternByte(int slot, int j) { return quint8(slot * 16 + j + 1); }

TEST_F(DLiteStatus, EachSlotKeepsTheFirstTwelveBytesOfItsRecord)
{
    // The order matters. The 12-byte records fill bytes 10 and 11 of each slot, so the 10-byte
    // records that follow pass only if those bytes go back to zero. The 15-byte records then show
    // that the last three bytes are skipped and the next slot is still read 15 bytes on.
    for (int size : { 12, 10, 15 }) {
        SCOPED_TRACE(size);
        QByteArray payload(10 * size, '\0');
        // Each pattern byte holds the slot in its high four bits and j + 1 in its low four, so
        // slot 9 byte 14 gives 0x9F. No value is zero, which keeps a copied byte distinct from a
        // cleared one.
        for (int slot = 0; slot < 10; ++slot)
            for (int j = 0; j < size; ++j)
                payload[slot * size + j] = char(PatternByte(slot, j));
        Deliver(unit, Frame(2, payload));
        for (int slot = 0; slot < 10; ++slot)
            for (int j = 0; j < TDLite::CardStatusSize; ++j)
                ASSERT_EQ(unit.CardStatusByte(slot, j), j < size ? PatternByte(slot, j) : 0)
                    << "slot " << slot << " byte " << j;
    }
}

TEST_F(DLiteStatus, APayloadThatIsNotTenRecordsIsDroppedWithAConsoleLine)
{
    Deliver(unit, StatusReply({ { 8, 4, 0x05 } }));
    // The good reply is one of the first three and so asks for the feature word. Without this
    // clear, the check below could not tell that a dropped reply sends nothing.
    unit.Sent.clear();
    // 121 leaves a remainder when split into ten records and 9 is too short for ten. 0 divides
    // evenly by ten, so a remainder test alone would let it through.
    for (int length : { 121, 9, 0 }) {
        SCOPED_TRACE(length);
        Deliver(unit, Frame(2, QByteArray(length, char(0x77))));
        // The table of the last good reply stays; nothing is asked.
        EXPECT_EQ(unit.CardStatusByte(8, 4), 0x05);
        // Byte 1 is not in the list of overrides, so 0xFF is what StatusReply puts there itself. A
        // value of 0x77 would mean the dropped payload had reached the table.
        EXPECT_EQ(unit.CardStatusByte(8, 1), 0xFF);
        EXPECT_TRUE(unit.Sent.empty());
    }
    EXPECT_GT(ConsoleLinesContaining("Card Struct Boundary Error"), 0);
}

TEST_F(DLiteStatus, TheFirstThreeRepliesAskForTheFeatureWord)
{
    for (int reply = 1; reply <= 4; ++reply) {
        SCOPED_TRACE(reply);
        unit.Sent.clear();
        Deliver(unit, StatusReply({}));
        // Type 44 is the 0x2C in the frame expected below.
        const std::vector<QByteArray> asked = SentOfType(unit, 44);
        if (reply <= 3) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(Hex(asked[0]), Hex(FromHex("4b4f564100 2c 0100 00")));
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }
    // The word arrives; a cleared remote lock asks again from the next reply.
    const QByteArray wordBytes = FromHex("00 0801 80");
    // The word is read with its most significant byte first: 00 08 01 80 becomes 0x00080180.
    TDatagramStream word(wordBytes.constData(), int(wordBytes.size()));
    unit.HandleAlarmBits(word);
    EXPECT_TRUE(unit.FeatureWordReceived);
    EXPECT_EQ(unit.FeatureWord, 0x00080180u);
    // This forgets the word and its flag and also restarts the count of requests: four replies
    // have already gone by, yet the next one asks again.
    unit.RemoteLockCleared();
    EXPECT_FALSE(unit.FeatureWordReceived);
    EXPECT_EQ(unit.FeatureWord, 0u);
    unit.Sent.clear();
    Deliver(unit, StatusReply({}));
    EXPECT_EQ(SentOfType(unit, 44).size(), 1u);
}

TEST_F(DLiteStatus, AShortFeatureWordIsDropped)
{
    // Three bytes cannot fill the 32-bit word, so neither the flag nor the value may change.
    const QByteArray bytes = FromHex("00 08 01");
    TDatagramStream shortWord(bytes.constData(), int(bytes.size()));
    unit.HandleAlarmBits(shortWord);
    EXPECT_FALSE(unit.FeatureWordReceived);
    EXPECT_EQ(unit.FeatureWord, 0u);
}

TEST_F(DLiteStatus, EverySixthReplyReportsTheConnectionAndAudioAlarms)
{
    // Both records have to be in place before the replies, because a card's alarms are reported
    // only once its configuration is known.
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(true, true)));
    ASSERT_TRUE(GiveAudioRecord(unit, TDLite_Audio_Configuration()));
    // Receive active, transmit not, jitter and audio mismatch; audio silence
    // on the left input.
    const QByteArray reply = StatusReply({ { 8, 4, 0x0E }, { 1, 4, 0x10 } });
    for (int n = 1; n <= 5; ++n)
        Deliver(unit, reply);
    EXPECT_TRUE(TakeAlarms().empty());
    Deliver(unit, reply);
    // A round lists all twelve alarms, cleared ones included: five for the connection and seven
    // for audio. The two Active alarms are raised by a missing bit. 0x0E has 0x02 but not 0x01, so
    // receive is cleared and transmit raised.
    const std::set<std::string> expected {
        "Transmit Active 253 raised", "Receive Active 253 cleared", "Jitter Alarm 253 raised",
        "Audio Mismatch 254 raised", "Large Sequence Error 254 cleared",
        "Silence Detect (Left Channel) 253 raised", "Silence Detect (Right Channel) 253 cleared",
        "Audio Alarm (Left Output) 253 cleared", "Audio Alarm (Right Output) 253 cleared",
        "Reference Clock Failed 254 cleared", "Loss Of Digital Input 254 cleared", "Autosync Failure 254 cleared",
    };
    EXPECT_EQ(TakeAlarms(), expected);
    // The reply has not changed, yet the twelfth gives the same set again: alarms are repeated
    // each round, not sent on change.
    for (int n = 7; n <= 11; ++n)
        Deliver(unit, reply);
    EXPECT_TRUE(TakeAlarms().empty());
    Deliver(unit, reply);
    EXPECT_EQ(TakeAlarms(), expected);
}

TEST_F(DLiteStatus, AlarmsNameTheirSlot)
{
    ASSERT_TRUE(GiveIPRecord(unit, IPRecord(false, false)));
    ASSERT_TRUE(GiveAudioRecord(unit, TDLite_Audio_Configuration()));
    // At zero the very next reply reports, which saves five silent ones.
    unit.AlarmCountdown = 0;
    Deliver(unit, StatusReply({ { 8, 4, 0x20 }, { 1, 4, 0x01 } }));
    ASSERT_FALSE(sinks.Alarms.empty());
    for (const SinkRecorder::Alarm& a : sinks.Alarms) {
        EXPECT_EQ(a.Unit, &unit);
        // The connection texts are joined so that one search tells the two cards apart. This works
        // because no audio alarm text occurs inside the joined string.
        const bool connection = std::string("Transmit Active Receive Active Jitter Alarm Audio Mismatch "
                                            "Large Sequence Error")
                                    .find(a.Text.toStdString())
            != std::string::npos;
        EXPECT_EQ(a.Slot, connection ? 8 : 1) << a.Text.toStdString();
        EXPECT_EQ(a.SlotName, connection ? "Cnx" : "Audio") << a.Text.toStdString();
    }
}

TEST_F(DLiteStatus, ConnectionAlarmsFollowTheEnabledDirections)
{
    struct TCase {
        const char* Name;
        bool Receive;
        bool Route1;
        quint8 Flags;
        std::set<std::string> Raised;
        TDLite::TRenderBtnAlarmType Severity;
    };
    // A missing active bit counts only while its direction is enabled: 0x01 for transmit gives a
    // warning, 0x02 for receive an alarm. 0x20 counts even with both directions off, and 0x43 is
    // both active bits plus 0x40, which raises nothing.
    const TCase cases[] = {
        { "route 1 off: no transmit alarm", false, false, 0x00, {}, TDLite::raOK },
        { "receiving without receive active", true, false, 0x00, { "Receive Active" }, TDLite::raAlarm },
        { "transmit alone failing", false, true, 0x02, { "Transmit Active" }, TDLite::raWarning },
        { "both active", true, true, 0x03, {}, TDLite::raOK },
        { "large sequence error while idle", false, false, 0x20, { "Large Sequence Error" }, TDLite::raWarning },
        { "reduced bandwidth is no alarm", true, true, 0x43, {}, TDLite::raOK },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(GiveIPRecord(unit, IPRecord(c.Receive, c.Route1)));
        // One unit runs all the cases, so the countdown is set back each time. Otherwise most
        // cases would fall on silent replies and record no alarms.
        unit.AlarmCountdown = 0;
        Deliver(unit, StatusReply({ { 8, 4, c.Flags } }));
        std::set<std::string> raised;
        for (const SinkRecorder::Alarm& a : sinks.Alarms)
            if (a.Raised && a.Slot == 8)
                raised.insert(a.Text.toStdString());
        sinks.Alarms.clear();
        EXPECT_EQ(raised, c.Raised);
        EXPECT_EQ(unit.ConnectionSeverity, c.Severity);
    }
}

TEST_F(DLiteStatus, AudioSeverityCountsTheInputAlarmsOnlyWhenSwitchedOn)
{
    struct TCase {
        const char* Name;
        quint8 Flags;
        bool DigitalInputAlarm;
        bool ReferenceAlarm;
        quint8 SampleRate;
        TDLite::TRenderBtnAlarmType Severity;
    };
    // A lost input or reference counts only with its alarm switched on in the audio record. The
    // reference also needs output rate code 6: the same 0x04 gives raOK at 5 and raAlarm at 6.
    const TCase cases[] = {
        { "silence on the right input", 0x20, false, false, 5, TDLite::raWarning },
        { "autosync failure", 0x01, false, false, 5, TDLite::raAlarm },
        { "loss of digital input, alarm off", 0x02, false, false, 5, TDLite::raOK },
        { "loss of digital input, alarm on", 0x02, true, false, 5, TDLite::raAlarm },
        { "reference failed, 48 kHz output", 0x04, false, true, 5, TDLite::raOK },
        { "reference failed, reference output", 0x04, false, true, 6, TDLite::raAlarm },
        { "right output alarm", 0x80, false, false, 5, TDLite::raWarning },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDLite_Audio_Configuration audio;
        audio.LossOfDigitalInputAlarm = c.DigitalInputAlarm;
        audio.LossOfReferenceAlarm = c.ReferenceAlarm;
        audio.OutputSampleRate = c.SampleRate;
        ASSERT_TRUE(GiveAudioRecord(unit, audio));
        // The countdown is left alone here. The first case expects raWarning after the first reply
        // of a fresh unit, so the severity is worked out on silent replies too.
        Deliver(unit, StatusReply({ { 1, 4, c.Flags } }));
        EXPECT_EQ(unit.AudioSeverity, c.Severity);
    }
}

TEST_F(DLiteStatus, WithoutTheirRecordsNoAlarmsAreReported)
{
    unit.AlarmCountdown = 0;
    Deliver(unit, StatusReply({ { 8, 4, 0xFF }, { 1, 4, 0xFF } }));
    EXPECT_TRUE(sinks.Alarms.empty());
    // The countdown still runs.
    EXPECT_EQ(unit.AlarmCountdown, 5);
}

TEST_F(DLiteStatus, TheTreeReadsFittedCardsAndTheSystemSummary)
{
    Deliver(unit, StatusReply({ { 9, 4, 0x02 } }));
    for (int slot = 1; slot <= 9; ++slot)
        EXPECT_EQ(unit.SlotPresence(slot) != 0, slot == 1 || slot == 6 || slot == 8 || slot == 9) << slot;
    // The system summary is byte 4 of slot 9, the one byte this reply overrides. The fitted slots
    // come from the records StatusReply fills by default.
    EXPECT_EQ(unit.UnitStatusFlags(), 0x02);
}

TEST_F(DLiteStatus, TileSeveritiesFollowTheAlarmIndex)
{
    // Indexes 0 and 6 to 8 are alarms, 1 to 5 and 9 to 11 warnings. Index 12 and the negative
    // index below lie outside these and give raOK.
    const TDLite::TRenderBtnAlarmType expected[] = { TDLite::raAlarm, TDLite::raWarning, TDLite::raWarning,
        TDLite::raWarning, TDLite::raWarning, TDLite::raWarning, TDLite::raAlarm, TDLite::raAlarm, TDLite::raAlarm,
        TDLite::raWarning, TDLite::raWarning, TDLite::raWarning, TDLite::raOK };
    for (int index = 0; index < int(std::size(expected)); ++index)
        EXPECT_EQ(TDLite::TileSeverity(index), expected[index]) << index;
    EXPECT_EQ(TDLite::TileSeverity(-1), TDLite::raOK);
}

} // namespace
