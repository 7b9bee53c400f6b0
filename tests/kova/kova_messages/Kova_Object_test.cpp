// The Kova unit object's message set against a fake rack (every datagram
// captured, replies handed to the receive entry, waits on the manual clock)
// and against the built-in emulator over the program's real sockets.
#include "base/Computer.h"
#include "Normal_User_Factory.h"
#include "util/Console.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "Fake_Kova_Rack.h"
#include "Kova_Test_Support.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Runs the Kova unit object through its receive entry and its uploads, commits and restores. In
// the fixture, sent datagrams are collected in Sent, replies are passed in with Deliver, and each
// wait step advances a manual clock, so transfers lasting seconds finish at once with exact times.
// OnStep runs inside those steps, which lets a test deliver a reply or start a second operation
// while the first is still waiting. The last two tests leave the fixture and use real loopback
// sockets, once with the built-in emulator and once with a fake rack, polling until the replies
// have arrived.
class KovaUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit.RefreshAll = true;
        unit.InitialiseUnit(&NormalUserFactory());
        unit.SetIPAddress("10.0.0.5");
        unit.SetActive(true);
        // Going active sends requests of its own. Emptying the list lets each test count from
        // zero.
        unit.Sent.clear();
        // Waiting code measures time on the manual clock, so advancing it by the step's length is
        // what brings a wait to its end. The clock moves before OnStep is called, so a reply
        // delivered there is handled at the new time.
        platform::TWaitHelper::SetStepHook([this](int ms) {
            clock.Advance(quint64(ms));
            ++steps;
            if (OnStep)
                OnStep(steps);
        });
    }
    // The hook is static and holds this fixture's pointer, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { platform::TWaitHelper::SetStepHook(nullptr); }
    // Puts a card straight into the status model, so that a test can commit or restore a slot
    // without first delivering a status reply.
    void Fit(int slot, quint8 type)
    {
        TKova_Card_Status& s = unit.Model().CardStatus(slot);
        s.SlotNumber = quint8(slot);
        s.Present = 255;
        s.CardType = type;
    }
    // Builds a message 10 reply: the slot byte and the 211-byte entry. The stream index travels
    // inside the entry, unlike in the upload, which also has it as a separate byte. TTL is set to
    // 64 so that its default does not come into play.
    QByteArray StreamReply(int slot, quint32 index, std::initializer_list<std::pair<int, quint32>> words = {})
    {
        TKova_IP_Route e;
        e.SetU32(KovaRoute::Index, index);
        e.SetU32(KovaRoute::TTL, 64);
        for (auto [offset, value] : words)
            e.SetU32(offset, value);
        return SizedFrame(10, QByteArray(1, char(slot)) + QByteArray(reinterpret_cast<const char*>(e.Data.data()), 211));
    }

    // Members are built in this order and destroyed in reverse, so the unit starts with the
    // temporary folders and the manual clock in place and is gone before either of them.
    TempProgramFolders folders;
    platform::ScopedManualClock clock { 5000 };
    TCapturingKova unit;
    // Counts wait steps over the whole test and is not reset between operations, so step numbers
    // used in OnStep continue from one call to the next.
    int steps = 0;
    std::function<void(int step)> OnStep;
};

// Replies are read field by field: a reply shorter than its fields is
// reported as malformed, with what did arrive still read; a whole one is not.
TEST_F(KovaUnit, ShortRepliesAreReportedAndReadAsFarAsTheyGo)
{
    struct Row {
        const char* Name;
        QByteArray Datagram;
        bool Malformed;
        int Status; // the card result reported, -1 none
    };
    // The cut card result still carries slot 7 and status 2, so its status is reported as well as
    // the malformed line. The preset state has 1 as its first word and lacks the second.
    const Row rows[] = {
        { "card result whole", Frame(13, FromHex("07 02 01 32")), false, 2 },
        { "card result without its percent", Frame(13, FromHex("07 02 01")), true, 2 },
        { "stream entry whole", StreamReply(7, 2), false, -1 },
        { "stream entry cut", StreamReply(7, 2).left(100), true, -1 },
        { "renegotiation whole", Frame(98, FromHex("01 03")), false, -1 },
        { "preset state without its second word", Frame(52, FromHex("09 00000001")), true, -1 },
    };
    // The handler is static and the replacement below refers to locals of this test. It is saved
    // here and put back at the end, or a later card result would call into a finished stack frame.
    const auto cardResult = TKova::OnCardResult;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        int status = -1;
        TKova::OnCardResult = [&](TKova*, int slot, int s, int, int) {
            EXPECT_EQ(slot, 7);
            status = s;
        };
        const QByteArray line = "Received malformed UDP packet of type " + QByteArray::number(quint8(row.Datagram[5]));
        // Console lines add up over the whole run, so the check is on the increase and not on the
        // total.
        const int before = ConsoleLinesContaining(line);
        Deliver(unit, row.Datagram);
        EXPECT_EQ(ConsoleLinesContaining(line), before + (row.Malformed ? 1 : 0));
        EXPECT_EQ(status, row.Status);
    }
    TKova::OnCardResult = cardResult;
}

TEST_F(KovaUnit, StreamEntriesAreCountedAndOthersIgnored)
{
    // Slot 6 has no IP table, so the entry must not be counted for either IP slot. Index 40 below
    // is outside the table and is dropped as well.
    Deliver(unit, StreamReply(6, 1));
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 0);
    EXPECT_EQ(unit.IPTables(8).StreamsReceived, 0);
    Deliver(unit, StreamReply(7, 40));
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 0);

    // The same receive rules as in DecodeStreamEntry apply on this path: 3 is raised to 5 and 2000
    // is cut to 1500.
    Deliver(unit, StreamReply(7, 3, { { KovaRoute::Latency, 3 }, { KovaRoute::PacketSize, 2000 } }));
    const TKova_IP_Route& e = unit.IPTables(7).Streams[3];
    EXPECT_EQ(e.U32(KovaRoute::Latency), 5u);
    EXPECT_EQ(e.U32(KovaRoute::PacketSize), 1500u);
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 1);
    // A repeated index replaces the entry without raising the count. This reply has latency 0, so
    // the stored 5 becomes the default 50.
    Deliver(unit, StreamReply(7, 3));
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 1); // received before
    EXPECT_EQ(unit.IPTables(7).Streams[3].U32(KovaRoute::Latency), 50u); // no feature 39
    // The unit takes the decoder's options from the slot's feature set, so the same datagram now
    // keeps latency 0.
    unit.SetFeature(7, 39);
    Deliver(unit, StreamReply(7, 3));
    EXPECT_EQ(unit.IPTables(7).Streams[3].U32(KovaRoute::Latency), 0u);
    EXPECT_TRUE(unit.IPTables(7).StreamTableIncomplete);
    // Index 3 has already been counted, so 24 replies bring the count to 24 and not 25. Only then
    // is the table marked complete.
    for (quint32 i = 0; i < 24; ++i)
        Deliver(unit, StreamReply(7, i));
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 24);
    EXPECT_FALSE(unit.IPTables(7).StreamTableIncomplete);
}

TEST_F(KovaUnit, PresetNamesDefaults)
{
    // A table without a single name still gives usable names, but it does not count as retrieved.
    Deliver(unit, SizedFrame(57, QByteArray(990, '\0')));
    for (int k = 1; k <= 30; ++k)
        EXPECT_EQ(unit.GetPresetName(k), "Preset " + QByteArray::number(k));
    EXPECT_FALSE(unit.Model().PresetNamesRetrieved);

    // Names are numbered from 1 and stored from 0, so name k starts at byte 33 * (k - 1). With the
    // first twenty filled, 21 to 30 must fall back to their defaults.
    QByteArray twenty(990, '\0');
    for (int k = 1; k <= 20; ++k)
        twenty.replace(33 * (k - 1), 4, "Name");
    Deliver(unit, SizedFrame(57, twenty));
    EXPECT_EQ(unit.GetPresetName(20), "Name");
    EXPECT_EQ(unit.GetPresetName(21), "Preset 21");
    EXPECT_EQ(unit.GetPresetName(30), "Preset 30");
    EXPECT_TRUE(unit.Model().PresetNamesRetrieved);
}

// Builds a message 52 reply: slot byte 9 and two four-byte words, high byte first, so that preset
// 3 ends in 00 00 00 03.
QByteArray PresetState(qint32 enabled, qint32 preset)
{
    QByteArray p(1, 9);
    for (qint32 v : { enabled, preset })
        for (int i = 0; i < 4; ++i)
            p += char(quint32(v) >> (24 - 8 * i));
    return SizedFrame(52, p);
}

TEST_F(KovaUnit, HeldPresetIsRecalledWithBoundedRetries)
{
    // The unit should hold preset 5, so a report that preset 3 is active makes it send a recall,
    // message 56.
    unit.BackupHoldPreset = 5;
    Deliver(unit, PresetState(1, 3));
    ASSERT_EQ(unit.Types(), std::vector<quint8> { 56 });
    EXPECT_EQ(unit.Sent[0].Bytes, FromHex("4b4f564100 38 0100 05"));
    const int warnings = ConsoleLinesContaining("refused to recall preset 5");
    // Each refusal may cause another recall up to the limit. After that the reports cause no more
    // datagrams, and the warning appears once, however many reports follow.
    for (int i = 0; i < 20; ++i)
        Deliver(unit, PresetState(1, 3)); // the rack keeps refusing
    EXPECT_EQ(unit.Count(56), TKova::PresetRecallRetryLimit);
    EXPECT_EQ(ConsoleLinesContaining("refused to recall preset 5"), warnings + 1);
    EXPECT_EQ(unit.ActivePreset(), 3);

    // Another preset wanted: asked again; the rack follows: the count resets.
    unit.BackupHoldPreset = 6;
    Deliver(unit, PresetState(1, 3));
    EXPECT_EQ(unit.Count(56), TKova::PresetRecallRetryLimit + 1);
    // A report of the wanted preset is what clears the retry count, so a later deviation gets its
    // full number of attempts.
    Deliver(unit, PresetState(1, 6));
    EXPECT_EQ(unit.PresetRecallRetries(), 0);
    // With 0 no preset is held, and a report of preset 2 must not cause a recall.
    unit.BackupHoldPreset = 0;
    Deliver(unit, PresetState(1, 2));
    EXPECT_EQ(unit.Count(56), TKova::PresetRecallRetryLimit + 1);
}

// A preset recall (message 56) changes the cards' records on the rack: it
// is a write of each, so an answer to a read sent before it holds a card's
// record from before the recall and is not taken, and the card is read
// past it. A return to the primary link (message 55) changes no record.
TEST_F(KovaUnit, APresetRecallIsAWriteOfEveryCardsRecord)
{
    unit.RequestSlotConfiguration(4); // in flight when the preset is recalled
    // Returning to the primary link is the counterexample: the write count of slot 4 stays at 0.
    unit.RestorePrimary();
    EXPECT_EQ(unit.RecordWrites(4), 0u);
    // Cleared so that the reads counted below are those sent from the recall onwards.
    unit.Sent.clear();
    unit.RecallPreset(2);
    for (int slot = 1; slot <= 9; ++slot)
        EXPECT_EQ(unit.RecordWrites(slot), 1u) << "slot " << slot;
    // Counts configuration reads (type 3) whose slot byte, at offset 8, is 4. One more read alone
    // would not do, because the first answer to arrive may belong to the read already in flight.
    int readsAfter = 0;
    for (const SentDatagram& d : unit.Sent)
        readsAfter += d.Type() == 3 && quint8(d.Bytes.at(8)) == 4;
    EXPECT_GE(readsAfter, 2) << "the read in flight and one";
    const int told = ConsoleLinesContaining("Slot 4 record from 10.0.0.5 answered a read sent before");
    // The first answer is matched to the read sent before the recall, so it is reported and not
    // taken.
    Deliver(unit, Frame(3, QByteArray(1, char(4)) + QByteArray(64, '\0')));
    EXPECT_EQ(ConsoleLinesContaining("Slot 4 record from 10.0.0.5 answered a read sent before"), told + 1);
}

TEST_F(KovaUnit, ConfigurationAckMovesTheUnitToItsNewAddress)
{
    TKova_MCU_Configuration mcu;
    mcu.IPAddress = "10.0.0.9";
    unit.Model().StoreConfiguration(9, mcu);
    // The literal is split because a hex escape takes in every hex digit that follows, and the D
    // of DONE is one. The acknowledgement is for slot 7, so the unit must keep its address.
    Deliver(unit, SizedFrame(5, QByteArray("\x07" "DONE\0", 6)));
    EXPECT_EQ(unit.IPAddress(), "10.0.0.5");
    const quint64 before = clock.clock().Now();
    Deliver(unit, SizedFrame(5, QByteArray("\x09" "DONE\0", 6)));
    EXPECT_EQ(unit.IPAddress(), "10.0.0.9");
    EXPECT_EQ(clock.clock().Now() - before, 1000u);
    EXPECT_TRUE(unit.Active());
}

TEST_F(KovaUnit, FastStreamUploadSendsEditedEntriesFiftyMsApart)
{
    // Feature 26 on slot 9 selects the fast upload: one datagram for each edited entry, 50 ms
    // apart. Without it the slow form tested below is used.
    unit.SetFeature(9, 26);
    for (int j : { 0, 2, 3, 5, 8, 13, 23 })
        unit.IPTables(7).Streams[size_t(j)].Edited = true;
    ASSERT_EQ(unit.UploadStreamTable(7), TKova_Upload_Outcome::Sent);
    std::vector<SentDatagram> uploads;
    for (const SentDatagram& s : unit.Sent)
        if (s.Type() == 11)
            uploads.push_back(s);
    ASSERT_EQ(uploads.size(), 7u);
    for (size_t i = 0; i < uploads.size(); ++i) {
        EXPECT_EQ(uploads[i].Bytes.size(), 221);
        if (i > 0) {
            EXPECT_EQ(uploads[i].At - uploads[i - 1].At, 50u);
        }
    }
    // Byte 9 is the stream index. The second upload must be entry 2, which shows that unedited
    // entry 1 was skipped.
    EXPECT_EQ(quint8(uploads[1].Bytes[9]), 2);
    // Sending clears the edit mark, but the table counts as incomplete afterwards: what the rack
    // stored has not been read back yet.
    EXPECT_FALSE(unit.IPTables(7).Streams[2].Edited);
    EXPECT_TRUE(unit.IPTables(7).StreamTableIncomplete);
    EXPECT_FALSE(unit.StreamUploadActive);
}

TEST_F(KovaUnit, SlowUploadSendsAnEnabledEntryOffThenOn)
{
    TKova_IP_Route& e = unit.IPTables(8).Streams[4];
    e = TKova_Card_Model::GetDefaultStreamEntry();
    e.SetU32(KovaRoute::Enabled, 0xFFFFFFFFu);
    e.Edited = true;
    ASSERT_EQ(unit.UploadStreamTable(8), TKova_Upload_Outcome::Sent);
    // The one edited entry goes out twice, first with Enabled 0 and then with all ones, three
    // seconds apart. The Enabled word is at byte 14, offset 4 of the entry.
    ASSERT_EQ(unit.Count(11), 2);
    EXPECT_EQ(unit.Sent[0].Bytes.mid(14, 4), FromHex("00000000"));
    EXPECT_EQ(unit.Sent[1].Bytes.mid(14, 4), FromHex("ffffffff"));
    EXPECT_EQ(unit.Sent[1].At - unit.Sent[0].At, 3000u);
}

TEST_F(KovaUnit, ReportOfChangedConfigurationDuringUploadIsHandledAfterIt)
{
    unit.SetFeature(9, 26);
    for (int j : { 1, 2, 3 })
        unit.IPTables(7).Streams[size_t(j)].Edited = true;
    // Step 3 falls within the waits between the three uploads, so the report arrives while the
    // transfer is still running.
    OnStep = [this](int step) {
        if (step == 3)
            Deliver(unit, SizedFrame(76, {}));
    };
    ASSERT_EQ(unit.UploadStreamTable(7), TKova_Upload_Outcome::Sent);
    // A refresh started in the middle would read back entries that are still to be sent. The
    // report is remembered and the mark is cleared once the refresh has run.
    EXPECT_FALSE(unit.RefreshDeferred);
    // The full refresh (which ends with 52 and 57) ran once, after the last upload.
    ASSERT_EQ(unit.Count(52), 1);
    // Finds the last upload and the first preset state request. Their order in Sent shows that the
    // refresh began after the transfer had ended.
    size_t last11 = 0, first52 = 0;
    for (size_t i = 0; i < unit.Sent.size(); ++i) {
        if (unit.Sent[i].Type() == 11)
            last11 = i;
        if (unit.Sent[i].Type() == 52 && first52 == 0)
            first52 = i;
    }
    EXPECT_GT(first52, last11);

    // Without an upload the refresh runs at once.
    unit.Sent.clear();
    // The hook is removed so that the waits of this part cannot deliver another report.
    OnStep = nullptr;
    Deliver(unit, SizedFrame(76, {}));
    EXPECT_EQ(unit.Count(52), 1);
}

TEST_F(KovaUnit, StatusReplyDuringCommitIsHandledAndCommitCompletes)
{
    Fit(5, 23);
    unit.Model().StoreConfiguration(5, TKova_Voice_Configuration {});
    const quint64 deadlineBefore = unit.AliveDeadline();
    bool secondRefused = false;
    // Both events happen inside the commit's own waits: a status reply at step 20, then at step 30
    // another commit and two uploads on the same unit. Each of these must be refused while the
    // first commit holds the transfer.
    OnStep = [&](int step) {
        if (step == 20)
            Deliver(unit, SizedFrame(2, QByteArray(200, '\0')));
        if (step == 30) {
            const TKova_Commit_Outcome o = unit.CommitConfiguration(5, false);
            // A refusal because the unit is busy has an error text but check number 0, which sets
            // it apart from a configuration check that failed.
            secondRefused = !o.Sent && o.FailedCheck == 0 && !o.Error.isEmpty();
            secondRefused = secondRefused && unit.UploadStreamTable(7) == TKova_Upload_Outcome::NotSent && !unit.UploadSipAddressBook(7);
        }
    };
    const TKova_Commit_Outcome o = unit.CommitConfiguration(5, false);
    ASSERT_TRUE(o.Sent) << o.Error.constData();
    EXPECT_NE(unit.AliveDeadline(), deadlineBefore);
    EXPECT_TRUE(secondRefused);
    // The reply's full refresh sent its requests in between; the commit's own
    // datagrams keep their order.
    std::vector<quint8> commitTypes;
    // The full refresh mixes its requests into the list, so it is reduced to the configuration
    // block (5) and the commit end (53) before the order is compared.
    for (const SentDatagram& s : unit.Sent)
        if (s.Type() == 5 || s.Type() == 53)
            commitTypes.push_back(s.Type());
    EXPECT_EQ(commitTypes, (std::vector<quint8> { 5, 53 }));
    // The commit ends by asking for the record of slot 5 again, so the model is filled from what
    // the card now holds.
    EXPECT_EQ(unit.Sent.back().Bytes, FromHex("4b4f564100 03 0000 05"));
    EXPECT_FALSE(platform::TWaitHelper::IsRunning(&unit, TKova::TransferOperation));
    // Once it has ended a new commit may run.
    OnStep = nullptr;
    // Shows that the transfer mark is released at the end of a commit and does not lock the unit.
    EXPECT_TRUE(unit.CommitConfiguration(5, false).Sent);
}

TEST_F(KovaUnit, RestoreDefaultsSendsTheFactoryValuesCardByCard)
{
    Fit(2, 3);
    // The cards start from values that differ from the factory ones, so a field the restore fails
    // to reset shows up in the datagrams checked below.
    TKova_Codec_Configuration codec;
    codec.CardType = 3;
    codec.Algorithm = 5;
    codec.Settings = { 1, 2, 3, 4 };
    codec.SilenceTimeout = 300;
    codec.AudioAlarm.fill(true);
    unit.Model().StoreConfiguration(2, codec);
    Fit(7, 7);
    TKova_E1T1_Configuration e1;
    e1.CardType = 7;
    e1.Line1Loopback = 3;
    e1.CodeA = 4;
    unit.Model().StoreConfiguration(7, e1);
    Fit(9, 0);
    TKova_MCU_Configuration mcu;
    mcu.IPAddress = "10.0.0.5";
    mcu.RelayAlarms = { 1, 2, 3, 4, 5, 6, 7 };
    mcu.AutoBackup = true;
    mcu.AlarmCategories[1][5] = 9;
    mcu.HardwareAlarmsAutoClear = true;
    mcu.LogFileConstraint = 5;
    unit.Model().StoreConfiguration(9, mcu);
    unit.SetPresetName(3, "Studio");
    int pumps = 0;
    // The whole run shows the one hourglass.
    THourglassCounter hourglass;
    int stepsWithout = 0;
    // Runs on each wait step and counts the steps at which the hourglass is not held exactly once.
    // Nested operations must neither show a second one nor drop the first early.
    OnStep = [&](int) {
        ++pumps;
        stepsWithout += hourglass.Held() == 1 ? 0 : 1;
    };

    unit.RestoreDefaults();
    EXPECT_EQ(hourglass.Shown, 1);
    EXPECT_EQ(stepsWithout, 0);
    EXPECT_EQ(hourglass.Held(), 0);

    // Slot 2, slot 7 with its counters cleared (two blocks), the clock, the
    // control card, the preset names.
    ASSERT_EQ(unit.Types(), (std::vector<quint8> { 5, 5, 5, 5, 4, 5, 58 }));
    const auto& d = unit.Sent;
    // Byte 8 of a configuration datagram is the slot and the block starts at byte 9, so the
    // offsets passed here are offsets within the block.
    auto w = [&](int i, int offset) { return quint8(d[size_t(i)].Bytes.at(9 + offset)); };
    EXPECT_EQ(quint8(d[0].Bytes[8]), 2);
    EXPECT_EQ(w(0, 1), 1);  // on the bus
    EXPECT_EQ(w(0, 32), 1);
    EXPECT_EQ(w(0, 33), 11);
    EXPECT_EQ(w(0, 34), 3);
    EXPECT_EQ(w(0, 43), 0);
    EXPECT_EQ(w(0, 44), 0);
    EXPECT_EQ(w(0, 45), 0);
    EXPECT_EQ(w(0, 46), 10);
    for (int i : { 1, 2, 3 })
        EXPECT_EQ(quint8(d[size_t(i)].Bytes[8]), 7);
    EXPECT_EQ(w(1, 32), 0);
    EXPECT_EQ(w(1, 42), 1); // code 0 of a single-line card
    // Clearing the counters is a pulse: bit 0x40 of byte 41 is set in the second block for slot 7
    // and taken away in the third. Left set, the last block would store the clear request as part
    // of the configuration.
    EXPECT_EQ(w(2, 41) & 0x40, 0x40);
    EXPECT_EQ(w(3, 41) & 0x40, 0);
    EXPECT_EQ(quint8(d[5].Bytes[8]), 9);
    // The two-byte values in this block are high byte first: 001e is 30 and 2710 is 10000. Of the
    // seven relay bytes just the last is non-zero, and the 60 category bytes are zero.
    EXPECT_EQ(d[5].Bytes.mid(9 + 36, 7).toHex(), "00000000000007");
    EXPECT_EQ(w(5, 90) & 1, 0);
    EXPECT_EQ(d[5].Bytes.mid(9 + 91, 2).toHex(), "001e");
    EXPECT_EQ(d[5].Bytes.mid(9 + 93, 60), QByteArray(60, '\0'));
    EXPECT_EQ(w(5, 153), 1); // not cleared automatically
    EXPECT_EQ(w(5, 154), 15);
    EXPECT_EQ(d[5].Bytes.mid(9 + 155, 2).toHex(), "2710");
    EXPECT_EQ(w(5, 163), 11);
    EXPECT_EQ(w(5, 164), 12);
    // The names datagram must have the default in place of the changed name, so the model is reset
    // before the table is built.
    EXPECT_TRUE(d[6].Bytes.contains("Preset 3"));
    EXPECT_FALSE(d[6].Bytes.contains("Studio"));
    EXPECT_EQ(unit.GetPresetName(30), "Preset 30");
    // 25 ms after each block, the counter clearing's own waits between.
    EXPECT_GE(d[1].At - d[0].At, quint64(TKova::RestorePauseMs));
    EXPECT_GE(d[5].At - d[3].At, quint64(TKova::RestorePauseMs));
    EXPECT_GE(d[6].At - d[5].At, quint64(TKova::RestorePauseMs));
    EXPECT_GT(pumps, 0);
    // The restored values have been sent, so nothing is left marked as changed, and the transfer
    // mark is free again.
    EXPECT_FALSE(unit.Modified());
    EXPECT_FALSE(platform::TWaitHelper::IsRunning(&unit, TKova::TransferOperation));
}

TEST_F(KovaUnit, RestoreDefaultsWaitsForNoOtherTransfer)
{
    Fit(2, 3);
    TKova_Codec_Configuration codec;
    codec.CardType = 3;
    unit.Model().StoreConfiguration(2, codec);
    // The guard stands for a transfer already running on this unit. The restore then gives up
    // before it touches the model, so the model cannot drift away from the rack.
    platform::TOperationGuard running(&unit, TKova::TransferOperation);
    unit.RestoreDefaults();
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(unit.Model().GetCodecConfiguration(2)->Algorithm, 0); // nothing written
}

TEST_F(KovaUnit, ACommitQuestionNobodyCanAskIsAnsweredNo)
{
    Fit(9, 0);
    TKova_MCU_Configuration mcu;
    mcu.IPAddress = "10.0.0.5";
    mcu.SubnetMask = "255.255.255.0";
    unit.Model().StoreConfiguration(9, mcu);
    // Marking the control card's configuration as edited is what makes the commit ask its
    // question.
    unit.Model().McuConfigurationEdited = true;
    const QByteArray line = "\"Are you sure you wish to change the configuration?\" answered No";
    const int before = ConsoleLinesContaining(line);
    // Neither the unit nor its factory has a prompt at this point. The missing answer counts as
    // No: check 14 fails, nothing is sent and the console records the question.
    TKova_Commit_Outcome o = unit.CommitConfiguration(9, true);
    EXPECT_EQ(o.FailedCheck, 14);
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(ConsoleLinesContaining(line), before + 1);

    // The owner of the unit factory answers for units without a window.
    TUnit_Factory factory;
    factory.SetUserAccessLevel(utNormal);
    unit.InitialiseUnit(&factory);
    std::vector<QByteArray> asked;
    // Notes the question and agrees, so this commit goes through. The unit passed in must be the
    // one that is committing.
    factory.SetCommitPrompt([&](TAbstractQelUnit* u, const TUnit_Commit_Prompt& p) {
        EXPECT_EQ(u, &unit);
        asked.push_back(p.Text);
        return true;
    });
    o = unit.CommitConfiguration(9, true);
    EXPECT_TRUE(o.Sent);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(unit.Count(5), 1);

    // The unit's own window asks first.
    unit.OnCommitPrompt = [](const TUnit_Commit_Prompt&) { return false; };
    unit.Model().McuConfigurationEdited = true;
    EXPECT_EQ(unit.CommitConfiguration(9, true).FailedCheck, 14);
    EXPECT_EQ(asked.size(), 1u);
    // The unit outlives the local factory, so it is handed back to the shared one before this
    // scope ends.
    unit.InitialiseUnit(&NormalUserFactory());
}

TEST_F(KovaUnit, EmulatedUnitRefusesTheCommit)
{
    TCapturingKova emulated;
    emulated.InitialiseUnit(&NormalUserFactory());
    emulated.RefreshAll = true;
    // This loopback address makes the unit count as emulated, which the commit checks first.
    emulated.SetIPAddress("127.0.0.20");
    std::vector<TUnit_Commit_Prompt> prompts;
    emulated.OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
        prompts.push_back(p);
        return true;
    };
    emulated.SetModifiedFlag(true);
    // Check 1 stops the commit although no question was requested. The user gets the message, the
    // changed mark is dropped and no datagram leaves.
    EXPECT_EQ(emulated.CommitConfiguration(9, false).FailedCheck, 1);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].Text, "This unit is emulated and therefore you cannot commit any changes to it.");
    EXPECT_FALSE(emulated.Modified());
    EXPECT_TRUE(emulated.Sent.empty());
}

TEST_F(KovaUnit, RepliesFillTheIPTables)
{
    // The replies below start with the slot byte. Here a four-byte index and the padded address
    // follow, and the password is missing altogether, which must not keep the address from being
    // stored.
    Deliver(unit, SizedFrame(45, FromHex("07 00000002") + QByteArray("me@example.net").leftJustified(64, '\0')));
    EXPECT_EQ(LocalSipUserAddress(unit.IPTables(7).LocalSipUsers[2]), "me@example.net");
    Deliver(unit, SizedFrame(48, FromHex("08 00") + QByteArray("sip:reg.example.net").leftJustified(64, '\0') + "pw"));
    EXPECT_EQ(unit.IPTables(8).SipServer.ServerAddress, "sip:reg.example.net");
    EXPECT_EQ(unit.SipServerPassword(8), "pw");
    // The wire order is RTP, FEC, aux and the record order RTP, aux, FEC. The first pair is the
    // same in both, so index 1 is 13ec, 5100.
    Deliver(unit, SizedFrame(74, FromHex("07 138c 13ec 1770 17d4 1b58 1bbc")));
    EXPECT_EQ(unit.IPTables(7).PortRanges[1], 5100u);
    // Preference lists are numbered from 1 on the wire and from 0 in the table, so list 3 is
    // stored at index 2. The rate 0180 is kept low byte first, which puts 0x80 at position 2.
    Deliver(unit, SizedFrame(77, FromHex("07 03 0107018003020000") + QByteArray(56, '\0')));
    EXPECT_EQ(unit.IPTables(7).AlgorithmPreferences[2][0][2], 0x80);
    Deliver(unit, SizedFrame(77, FromHex("07 08 01") + QByteArray(63, '\0'))); // list outside 1-7
    Deliver(unit, SizedFrame(40, FromHex("07 00000005") + QByteArray("sip:far@example.net").leftJustified(64, '\0')));
    EXPECT_EQ(unit.IPTables(7).AddressBookReceived, 1);
    EXPECT_EQ(AddressBookText(unit.IPTables(7).AddressBook[5]), "sip:far@example.net");
    Deliver(unit, SizedFrame(60, FromHex("07 03000001") + QByteArray(124, '\0')));
    EXPECT_EQ(unit.IPTables(7).StreamStates[0].CallState, 3u);
    Deliver(unit, SizedFrame(20, FromHex("08 01 02") + QByteArray(30, '\0')));
    EXPECT_EQ(unit.StreamAlarmStates(8)[1], 2);
    Deliver(unit, SizedFrame(66, FromHex("07 04 00 0005 40 00 00") + QByteArray(18, '\0')));
    EXPECT_EQ(unit.PingResult(7).Replies[0].RoundTrip, 5);
    Deliver(unit, SizedFrame(71, FromHex("07 02 01 0042") + QByteArray("News").leftJustified(52, '\0')));
    EXPECT_TRUE(unit.IPTables(7).SapSessions.Sessions[2].Present);
    EXPECT_EQ(unit.IPTables(7).SapSessions.Sessions[2].Identifier, 0x42);
    // The second feature byte, 0c, combines the bits 04 and 08. For card type 0 they stand for
    // features 14 and 26, as in the FeaturesFromBits test.
    Deliver(unit, SizedFrame(44, FromHex("09 00 0c 00 00 00 000000")));
    EXPECT_TRUE(unit.HasFeature(9, 14));
    EXPECT_TRUE(unit.HasFeature(9, 26));
}

// ---- The built-in emulator, end to end over the program's sockets ------------

TEST(KovaEmulatedRack, FactoryMadeKovaAnswersThroughTheEmulator)
{
    EnterPrivateNetwork();
    TempProgramFolders folders;
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
    TUnit_Factory factory;
    auto* kova = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    ASSERT_NE(kova, nullptr);
    kova->AttachToComputer(&computer, true);
    kova->SetIPAddress("127.0.0.9");
    // Read before the unit goes active, so that it can be compared with the deadline after the
    // first reply.
    const quint64 deadline = kova->AliveDeadline();
    kova->SetActive(true); // sends the status request

    // The status reply arrives and is handled.
    ASSERT_TRUE(ProcessUntil([&] { return kova->Status() == "Connected"; }));
    EXPECT_GE(kova->AliveDeadline(), deadline);
    // The full refresh the first reply started fills the card model.
    ASSERT_TRUE(ProcessUntil([&] {
        return kova->GetCardType(7) == 9 && kova->Model().HasConfiguration(9) && kova->Model().HasConfiguration(7)
            && kova->IPTables(7).StreamsReceived == 24 && kova->IPTables(7).AddressBookReceived == 22
            && kova->GetPresetName(30) == "Emulated Name 30";
    })) << "type " << int(kova->GetCardType(7)) << " mcu " << kova->Model().HasConfiguration(9) << " ip "
        << kova->Model().HasConfiguration(7) << " streams " << kova->IPTables(7).StreamsReceived << " book "
        << kova->IPTables(7).AddressBookReceived << " preset " << kova->GetPresetName(30).constData();
    EXPECT_FALSE(kova->IPTables(7).StreamTableIncomplete);
    EXPECT_FALSE(kova->IPTables(7).AddressBookIncomplete);
    TKova_MCU_Configuration mcu;
    ASSERT_TRUE(kova->Model().GetMCUConfiguration(mcu));
    EXPECT_EQ(mcu.FirmwareVersionText, "99.99");
    EXPECT_EQ(kova->ReceivedIPBusAssignment[0], 1); // the emulated IP card is on bus A
    EXPECT_EQ(kova->ReceivedUnitName, mcu.UnitName);
    const QByteArray names = KovaMessages::Build(KovaMessages::RequestPresetNames);
    kova->SendPacket(names.constData(), int(names.size()));
    ASSERT_TRUE(ProcessUntil([&] { return kova->GetPresetName(30) == "Emulated Name 30"; }));

    // The emulated IP card answers its table requests only: fixed stream
    // entries, and no SAP sessions or port ranges.
    EXPECT_EQ(KovaStream::Name(kova->IPTables(7).Streams[0]), "");
    EXPECT_EQ(KovaStream::Enabled(kova->IPTables(7).Streams[0]), 0);
    EXPECT_EQ(KovaStream::TTL(kova->IPTables(7).Streams[5]), 64u);
    EXPECT_EQ(AddressBookText(kova->IPTables(7).AddressBook[4]), "sip:user4@kova.emulator");
    EXPECT_FALSE(kova->IPTables(7).SapSessions.Sessions[0].Present);
    EXPECT_EQ(kova->IPTables(7).PortRanges[0], 0u);

    kova->RequestIdentity();
    ASSERT_TRUE(ProcessUntil([&] { return kova->SerialNumber() == "Emulated Kova"; }));
    // Three independent requests go out before the wait, and the condition joins their results, so
    // the order of the answers does not matter.
    kova->RequestSipServerAddress(7);
    kova->RequestLocalSipUser(8, 3);
    kova->RequestAlarmBits(9);
    ASSERT_TRUE(ProcessUntil([&] {
        return !kova->IPTables(7).SipServer.ServerAddress.isEmpty()
            && !LocalSipUserAddress(kova->IPTables(8).LocalSipUsers[3]).isEmpty() && kova->HasFeature(9, 14);
    }));
    EXPECT_EQ(kova->SipServerPassword(7), "dromedary_quince");

    // The uploaded names come back.
    kova->SetPresetName(1, "Studio A");
    kova->SetFeature(9, 14);
    kova->UploadPresetNames();
    // The local name is blanked after the upload, so Studio A can come back only in the emulator's
    // reply.
    kova->SetPresetName(1, "");
    kova->SendPacket(names.constData(), int(names.size()));
    ASSERT_TRUE(ProcessUntil([&] { return kova->GetPresetName(1) == "Studio A"; }));
    kova->SetActive(false);
}

// A rack with a live IP card (a fake rack on its own loopback address,
// the emulator stopped): the unit fetches its streams, SAP sessions and
// port ranges over the program's sockets, and a SIP call connects.
TEST(KovaFakeRack, IPCardOverTheProgramsSockets)
{
    EnterPrivateNetwork();
    TempProgramFolders folders;
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
    computer.StopEmulator(); // the rack's port stays free for the fake rack
    TFakeUnit rackSocket("127.0.0.42", "Rack Kova");
    ASSERT_TRUE(rackSocket.Bound());
    TFakeKovaRack rack;
    // The rack must be answering before the unit goes active, since that is when the first request
    // is sent.
    rack.Serve(rackSocket);
    TUnit_Factory factory;
    auto* kova = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    ASSERT_NE(kova, nullptr);
    kova->AttachToComputer(&computer, true);
    kova->SetIPAddress("127.0.0.42");
    kova->SetActive(true);

    // The last session and the port ranges are fetched after a chain of other replies, so the
    // three conditions are awaited together.
    ASSERT_TRUE(ProcessUntil([&] {
        return kova->IPTables(7).StreamsReceived == 24 && kova->IPTables(7).SapSessions.Sessions[2].Present
            && kova->IPTables(7).PortRanges[0] == 5070;
    })) << "streams " << kova->IPTables(7).StreamsReceived;
    EXPECT_EQ(KovaStream::Name(kova->IPTables(7).Streams[0]), "Studio Feed");
    kova->SendSipCallCommand(7, 2, 1);
    for (const char* state : { "Trying", "Connected" }) {
        // The old states are cleared before each request. Without that, the Trying state of the
        // first pass would end the second wait at once and the comparison with Connected would
        // fail.
        kova->IPTables(7).StreamStates = {};
        kova->RequestSipStatistics(7);
        ASSERT_TRUE(ProcessUntil([&] { return kova->IPTables(7).StreamStates[2].CallState != 0; })) << state;
        EXPECT_EQ(StreamStateText(kova->IPTables(7).StreamStates[2]), state);
    }
    kova->SetActive(false);
    // The unit is attached to the computer object, so it is deactivated and deleted while that
    // object and its sockets still exist.
    factory.DeleteUnit(kova);
}

} // namespace
