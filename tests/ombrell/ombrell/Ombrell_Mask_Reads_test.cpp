// The Ombrell's alarm-mask block read while the program writes it: a unit
// of the test answers the block's reads late (TMaskAnsweringZenthar), every
// frame leaves through the unit's transport, which stamps it, and every
// answer comes in through its receive entry to the mask handler. An answer
// to a read the last write overtook is refused and the block read again;
// the roads that send the block back (a category change, a rename) send one
// current with the last write, read first when none is held.
#include "Ombrell_Fixture.h"

#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace Ombrell;

namespace {

// The unit's block at first: PSU1 critical, Network Fail major, silence on
// C minor, two codes in no category, the connection flags and the name.
QByteArray UnitBlock()
{
    QByteArray block = MaskPayload({ 7 }, { 1 }, { 4 }, { 2, 3 });
    block[ConnectionFlags] = 1;
    block.replace(MaskName, 8, "Studio 3");
    return block;
}

QByteArray Masks(const TOmbrell& unit)
{
    return QByteArray(reinterpret_cast<const char*>(unit.AlarmMasks.data()), AlarmMasksSize);
}

// A unit of the test on Address holding UnitBlock; its status has come, so
// slot 9 counts as fitted. Its answers wait until the test lets them go.
void OpenAt(TMaskAnsweringZenthar& unit, const QByteArray& address)
{
    unit.Open(address);
    unit.Hold(TOmbrell::MaskSlot, UnitBlock());
    Deliver(unit, Frame(2, StatusPayload({ "Studio 3", { 7, 1 } })));
}

// Lets the unit's answers go and runs the event loop until none waits (the
// reads they make the unit send are answered too).
void Settle(TMaskAnsweringZenthar& unit)
{
    unit.SetAnswering(true);
    for (int i = 0; i < 100 && unit.AnswersWaiting() > 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(unit.AnswersWaiting(), 0);
}

// The block the unit was last sent (command 118).
QByteArray LastWritten(const TMaskAnsweringZenthar& unit)
{
    const auto writes = unit.OfType(SetAlarmMasksType);
    return writes.empty() ? QByteArray() : writes.back().mid(FrameHeaderSize);
}

// The operator renames the unit from its pop-up menu.
void Rename(TMaskAnsweringZenthar& unit, const QByteArray& name)
{
    const ScopedUserLevel admin(utAdmin);
    ScriptedHost host;
    host.Inputs = { name };
    RunCaption(unit, "Rename...", host);
    ASSERT_EQ(unit.ShortDescription(), name);
}

constexpr const char* RefusedLine = "answered a read sent before the record was written";

constexpr const char* NotSentLine = "to 10.0.0.8 not sent: the unit did not send its alarm-mask block";

class OmbrellMaskReads : public ::testing::Test {
protected:
    SinkRecorder sinks;
    TManualSteps steps;
};

// A read of the block is in flight when the categories change, and its
// answer, holding the block from before the change, comes after the write:
// the Active Connections window's read (slot 0, each second) or the card
// check's second read (slot 9, at every batch until the block is held, its
// first answered). Before, that answer became AlarmMasks: the alarms were
// graded by the old categories and the next rename sent the old lists back.
// Now it is refused with one console line, the block is read past it, and
// the rename sends the new lists.
TEST_F(OmbrellMaskReads, AnAnswerFromBeforeACategoryChangeIsRefusedAndTheRenameSendsTheNewLists)
{
    const struct {
        const char* Read;
        std::function<void(TMaskAnsweringZenthar&)> InFlight;
    } rows[] = {
        { "Active Connections",
            [](TMaskAnsweringZenthar& u) {
                u.RequestSipStatus();
                u.LetOneGo();
                u.RequestSipStatus();
            } },
        { "card check",
            [](TMaskAnsweringZenthar& u) {
                for (int batch = 0; batch < 2; ++batch) {
                    u.FastPoll();
                    u.ProcessRequestBatch();
                }
                u.LetOneGo();
            } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Read);
        TMaskAnsweringZenthar u;
        OpenAt(u, "10.0.0.7");
        row.InFlight(u);
        ASSERT_EQ(Masks(u), UnitBlock()) << "the block taken before the change";
        ASSERT_EQ(u.AnswersWaiting(), 1) << "the read in flight";
        const int lines = ConsoleLinesContaining(RefusedLine);

        u.Sent.clear();
        ASSERT_TRUE(u.SetAlarmCategoryLists(FromHex("01"), FromHex("07"), QByteArray()));
        QByteArray changed = MaskPayload({ 1 }, { 7 }, {}, { 2, 3 });
        changed[ConnectionFlags] = 1;
        changed.replace(MaskName, 8, "Studio 3");
        ASSERT_EQ(Hex(LastWritten(u)), Hex(changed)) << "written from the block taken";
        Settle(u);
        EXPECT_EQ(Hex(Masks(u)), Hex(changed)) << "the block after the change";
        // The next status grades the active alarms by the new categories.
        sinks.Alarms.clear();
        Deliver(u, Frame(2, StatusPayload({ "Studio 3", { 7, 1 } })));
        std::map<std::string, int> graded;
        for (const SinkRecorder::Alarm& a : sinks.Alarms)
            if (a.Raised)
                graded[a.Text.toStdString()] = a.Code;
        EXPECT_EQ(graded,
            (std::map<std::string, int> { { "PSU1 Failure", SeverityMajor }, { "Network Fail", SeverityCritical } }));
        EXPECT_EQ(ConsoleLinesContaining(RefusedLine), lines + 1);

        u.Sent.clear();
        Rename(u, "Studio 4");
        changed.replace(MaskName, 8, "Studio 4");
        EXPECT_EQ(u.Types(), (std::vector<quint8> { SetAlarmMasksType })) << "the block is current: no read first";
        EXPECT_EQ(Hex(LastWritten(u)), Hex(changed));
        EXPECT_TRUE(sinks.Messages.isEmpty()) << sinks.Messages.join('|').constData();
        Settle(u);
    }
}

// A rename or a category change before any block came (the read at the
// unit's making went nowhere, the card check's not yet answered): the road
// reads the block first and sends the unit's own lists, flags and name with
// its change; when none comes within the second it sends nothing and says
// so, and the category change leaves the alarms and the lists as they were.
// Before, each sent the empty block it held: the rename wiped the unit's
// categories, the category change its fourth list, flags and name.
TEST_F(OmbrellMaskReads, ARoadWithNoBlockYetReadsItFirstOrSendsNothing)
{
    for (const bool rename : { true, false }) {
        for (const bool answered : { true, false }) {
            SCOPED_TRACE(std::string(rename ? "rename" : "category change")
                + (answered ? ", the block comes" : ", no block comes"));
            TMaskAnsweringZenthar u;
            OpenAt(u, "10.0.0.8");
            u.SetAnswering(answered);
            sinks.Alarms.clear();
            sinks.Messages.clear();
            u.Sent.clear();
            QByteArray expected = UnitBlock();
            const int lines = ConsoleLinesContaining(NotSentLine);
            if (rename) {
                Rename(u, "Studio 4");
                expected.replace(MaskName, 8, "Studio 4");
            } else {
                EXPECT_EQ(u.SetAlarmCategoryLists(FromHex("07"), FromHex("01"), QByteArray()), answered);
                expected.replace(0, 3 * MaskListLength, MaskPayload({ 7 }, { 1 }, {}).left(3 * MaskListLength));
            }
            if (answered) {
                ASSERT_FALSE(u.Sent.empty());
                EXPECT_EQ(u.Types().front(), 3) << "read first";
                EXPECT_EQ(u.Count(SetAlarmMasksType), 1);
                EXPECT_EQ(Hex(LastWritten(u)), Hex(expected));
                EXPECT_TRUE(sinks.Messages.isEmpty()) << sinks.Messages.join('|').constData();
                continue;
            }
            EXPECT_EQ(u.Count(SetAlarmMasksType), 0) << "nothing sent from an empty block";
            EXPECT_EQ(sinks.Messages.join('|').toStdString(), TAbstractQelUnit::NoCurrentRecordText);
            EXPECT_EQ(ConsoleLinesContaining(NotSentLine), lines + 1);
            EXPECT_TRUE(sinks.Alarms.empty()) << "no alarm cleared";
            EXPECT_EQ(Hex(Masks(u)), Hex(QByteArray(AlarmMasksSize, '\0')));
        }
    }
}

} // namespace
