// The emulated Dunmore Lite unit: which requests it answers, the bytes of
// its replies, the level walk of its status and what the unit makes of the
// replies; then an emulated unit added as the operator adds one, polled by
// a running session until its alarms reach the Current Alarms list; and the
// unit's node in the tree.
#include "DLite_Unit_Fixture.h"
#include "dunmore_lite/DLite_Statistics.h"

#include "Session_Fixture.h"
#include "Test_Environment.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Active_Connections.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "settings/Unit_Class_Table.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// What the emulated unit sends back for a request frame; empty for none.
QByteArray Ask(TDLite_Emulator& emulator, quint8 type, const QByteArray& payload = QByteArray())
{
    TDatagramStream stream(payload.constData(), int(payload.size()));
    const char* reply = nullptr;
    // Starts at -1 so that an emulator which leaves the length untouched counts as giving no
    // answer.
    int length = -1;
    emulator.Answer(type, stream, length, reply);
    // The bytes are copied out of the emulator's buffer at once, so a reply can be kept and
    // compared with a later one.
    return length > 0 ? QByteArray(reply, length) : QByteArray();
}

// Reads a fixed-width text field that is padded with zeros: the text ends at the first zero, or
// fills the whole width when there is none. "99.99" in a field of 10 gives 5 characters.
QByteArray Text(const QByteArray& reply, int at, int width)
{
    const QByteArray field = reply.mid(at, width);
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// The fixed seed makes the emulator's random values the same in each run.
class DLiteEmulator : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    TDLite_Emulator emulator { 7 };
};

TEST_F(DLiteEmulator, StatusIsTenTwelveByteEntriesWithTheCardsOfTheUnit)
{
    const QByteArray status = Ask(emulator, 2);
    // 8 header bytes plus 10 entries of 12 make 128; the entry of slot 3, for example, starts at 8
    // + 36 = 44.
    ASSERT_EQ(status.size(), 128);
    EXPECT_EQ(Hex(status.left(8)), Hex(FromHex("4b4f564100 02 d000")));
    for (int slot = 0; slot < 10; ++slot) {
        const QByteArray entry = status.mid(8 + 12 * slot, 12);
        const bool fitted = slot == 1 || slot == 6 || slot == 8 || slot == 9;
        // Type 0 stands both for the card in slot 9 and for an empty slot, so only the fitted byte
        // before it tells the two apart.
        const int type = slot == 1 ? 6 : slot == 6 ? 11 : slot == 8 ? 9 : 0;
        EXPECT_EQ(quint8(entry.at(0)), slot);
        EXPECT_EQ(quint8(entry.at(1)), fitted ? 0xFF : 0) << slot;
        EXPECT_EQ(quint8(entry.at(2)), type) << slot;
        EXPECT_EQ(quint8(entry.at(3)), 1);
        // The walk starts still: the first status shows every level at 0.
        EXPECT_EQ(Hex(entry.mid(4)), Hex(QByteArray(8, '\0'))) << slot;
    }
}

TEST_F(DLiteEmulator, LevelsNeverPassFifteen)
{
    for (uint32_t seed : { 1u, 2u, 3u, 99u }) {
        TDLite_Emulator walk(seed);
        // Starting at the ceiling gives a walk that oversteps it the best chance to show itself.
        walk.SetLevels(15, 15, 3);
        bool moved = false;
        for (int reply = 0; reply < 200; ++reply) {
            const QByteArray status = Ask(walk, 2);
            for (int slot = 0; slot < 10; ++slot) {
                // Bytes 5 and 6 of an entry are the left and right level, each sent as level x 17,
                // so 15 becomes 255 and fills the byte. The remainder is what catches an
                // overshoot: 16 x 17 = 272 wraps to 16, and a level of -1 wraps to 239, neither a
                // multiple of 17.
                const quint8 left = quint8(status.at(8 + 12 * slot + 5));
                const quint8 right = quint8(status.at(8 + 12 * slot + 6));
                ASSERT_EQ(left % 17, 0);
                ASSERT_EQ(right % 17, 0);
                ASSERT_LE(left / 17, 15);
                ASSERT_LE(right / 17, 15);
                moved = moved || left != 15 * 17;
            }
            // A reply byte is unsigned and cannot show a negative level, so the emulator's own
            // values are checked at the source.
            ASSERT_GE(walk.EmulatorLevelLeft(), 0);
            ASSERT_GE(walk.EmulatorLevelRight(), 0);
        }
        EXPECT_TRUE(moved) << seed;
    }
}

TEST_F(DLiteEmulator, ASeedRepeatsItsWalk)
{
    // Seed, starting levels and step must all agree, since each shapes the walk; then the replies
    // are equal byte for byte.
    TDLite_Emulator a(42), b(42);
    a.SetLevels(5, 5, 2);
    b.SetLevels(5, 5, 2);
    for (int reply = 0; reply < 20; ++reply)
        ASSERT_EQ(Ask(a, 2), Ask(b, 2)) << reply;
}

TEST_F(DLiteEmulator, ConfigurationRepliesForTheFourCardsOnly)
{
    struct TCase {
        int Slot;
        int Length;
    };
    // Each length is 8 header bytes, the slot byte and the record: 208 for slot 9, 116 for slot 8,
    // 56 for slot 1 and 16 for slot 6. Length 0 means no reply, whether the slot is empty or, like
    // 200, does not exist.
    for (const TCase& c : { TCase { 9, 217 }, TCase { 8, 125 }, TCase { 1, 65 }, TCase { 6, 25 }, TCase { 2, 0 },
             TCase { 0, 0 }, TCase { 7, 0 }, TCase { 200, 0 } }) {
        SCOPED_TRACE(c.Slot);
        const QByteArray reply = Ask(emulator, 3, QByteArray(1, char(c.Slot)));
        ASSERT_EQ(reply.size(), c.Length);
        // Reading a byte of an empty array is not allowed, so the cases without a reply stop here.
        if (c.Length == 0)
            continue;
        // The header is the same for all four records although their lengths differ; its last two
        // bytes do not follow the size of the reply.
        EXPECT_EQ(Hex(reply.left(8)), Hex(FromHex("4b4f564100 03 b400")));
        EXPECT_EQ(quint8(reply.at(8)), c.Slot);
        // The record begins at byte 9, so byte 10 is its second byte.
        EXPECT_EQ(quint8(reply.at(10)), 0xFF);
    }
    // A request without its slot byte is no request.
    EXPECT_TRUE(Ask(emulator, 3).isEmpty());
    const QByteArray mcu = Ask(emulator, 3, QByteArray(1, char(9)));
    // Offsets are written as 9 plus the place inside the record, 9 being the header and the slot
    // byte.
    EXPECT_EQ(Text(mcu, 9 + 2, 10), "99.99");
    EXPECT_EQ(Text(mcu, 9 + 12, 10), "Emulator");
    EXPECT_EQ(Hex(mcu.mid(9 + 24, 12)), Hex(FromHex("7f000001 ffffff00 ffffffff")));
    const QByteArray aux = Ask(emulator, 3, QByteArray(1, char(6)));
    const QByteArray filler = aux.mid(9 + 2, 8);
    // The filler is checked for its shape, a lower-case letter first, then digits between two
    // blanks, and not for its exact text.
    EXPECT_TRUE(QByteArray("abcdefghijklmnopqrstuvwxyz").contains(filler.at(0)));
    EXPECT_EQ(filler.at(3), ' ');
    EXPECT_TRUE(filler.at(4) >= '0' && filler.at(6) <= '9');
    EXPECT_EQ(filler.at(7), ' ');
}

TEST_F(DLiteEmulator, TheUnitReadsTheEmulatedRecords)
{
    TCapturedDLite unit;
    // mid(9) strips the header and the slot byte, which leaves the bare record the decoders take.
    // Emulator and unit are thus checked against each other without a network between them.
    ASSERT_TRUE(unit.DecodeMcuRecord(9, Ask(emulator, 3, QByteArray(1, char(9))).mid(9)));
    ASSERT_TRUE(unit.DecodeIPRecord(8, Ask(emulator, 3, QByteArray(1, char(8))).mid(9)));
    ASSERT_TRUE(unit.DecodeAudioRecord(1, Ask(emulator, 3, QByteArray(1, char(1))).mid(9)));
    ASSERT_TRUE(unit.DecodeAuxRecord(6, Ask(emulator, 3, QByteArray(1, char(6))).mid(9)));
    TDLite_MCU_Configuration mcu;
    ASSERT_TRUE(unit.GetMcuConfiguration(mcu));
    EXPECT_EQ(mcu.FirmwareVersion, "99.99");
    EXPECT_EQ(mcu.SerialNumber, "Emulator");
    EXPECT_EQ(mcu.IPAddress, "127.0.0.1");
    TDLite_IP_Configuration ip;
    ASSERT_TRUE(unit.GetIPCardConfiguration(ip));
    EXPECT_EQ(ip.FpgaRevision, "01/02/2007");
    EXPECT_EQ(ip.ReceiveLatency, 50);
    EXPECT_TRUE(ip.MasterClock);
    EXPECT_EQ(ip.IPPort, 5004);
    EXPECT_EQ(ip.PacketSize, 512);
    EXPECT_EQ(ip.QoS, 48);
    TDLite_Audio_Configuration audio;
    ASSERT_TRUE(unit.GetAudioConfiguration(audio));
    EXPECT_EQ(audio.DspDate, "07/02/01");
    EXPECT_EQ(audio.OutputSampleRate, 5);
    EXPECT_EQ(audio.Stereo, 1);
    TDLite_Aux_Configuration aux;
    ASSERT_TRUE(unit.GetAuxConfiguration(aux));
    EXPECT_TRUE(aux.AuxDataEnabled);
    EXPECT_EQ(aux.BaudCode, 2);
    EXPECT_EQ(aux.RelayOutputs, 1);
}

TEST_F(DLiteEmulator, AddressBookEntryZeroAndTheFeatureWord)
{
    // The request names slot 8 and entry 0. The reply holds the header, the slot, a four-byte
    // index and 64 bytes of text, which ends at 77; two more bytes make up the 79. Another entry,
    // or a request without its index, gets no answer.
    const QByteArray entry = Ask(emulator, 40, FromHex("08 00"));
    ASSERT_EQ(entry.size(), 79);
    EXPECT_EQ(Hex(entry.left(13)), Hex(FromHex("4b4f564100 28 0100 08 00000000")));
    EXPECT_EQ(Text(entry, 13, 64), "sip:user@127.0.0.2");
    EXPECT_TRUE(Ask(emulator, 40, FromHex("08 05")).isEmpty());
    EXPECT_TRUE(Ask(emulator, 40, FromHex("08")).isEmpty());
    EXPECT_EQ(Hex(Ask(emulator, 44, FromHex("00"))), Hex(FromHex("4b4f564100 2c 0100 ffffffff")));
    // Requests the emulated unit does not answer.
    for (quint8 type : { 5, 19, 45, 49, 73, 250 })
        EXPECT_TRUE(Ask(emulator, type, QByteArray(4, '\0')).isEmpty()) << int(type);
}

TEST_F(DLiteEmulator, TheNodeSizesAndTextsFollowTheView)
{
    TCapturedDLite unit;
    unit.Open("127.0.0.9");
    unit.SetShortDescription("Studio 4");
    unit.SetBasicView(true);
    EXPECT_EQ(unit.Width(), 150);
    EXPECT_EQ(unit.Height(), 44);
    QList<TNodeMark> marks = unit.NodeMarks();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].Text, "IP: 127.0.0.9");
    EXPECT_EQ(marks[1].Text, "Studio 4");
    unit.SetBasicView(false);
    EXPECT_EQ(unit.Width(), 256);
    EXPECT_EQ(unit.Height(), 110);
    // NodeMarks returns a list by value, so it must be fetched again after the view changes; the
    // old list still describes the basic view.
    marks = unit.NodeMarks();
    ASSERT_EQ(marks.size(), 3);
    // The unit was opened but no reply ever reached it, hence the remark after the address.
    EXPECT_EQ(marks[1].Text, "127.0.0.9 (Not Available)");
    for (const TNodeMark& mark : marks)
        EXPECT_EQ(mark.Ground, 0xFFFFFFFFu);
    // Eleven pictures from ten files: the basic view's minor picture is the
    // alert picture again.
    EXPECT_EQ(unit.GetBasicMinorBitmap(), unit.GetBasicAlertBitmap());
    EXPECT_EQ(unit.GetFullBitmap(), "Dunmore Lite Front Panel - 238x87.bmp");
    EXPECT_EQ(unit.GetBasicCriticalBitmap(), "Dunmore Lite Front Panel - Alarm - 153x23.bmp");
    EXPECT_EQ(unit.GetClassTag(), 0);
}

// ---- End to end ------------------------------------------------------------------------

class DLiteInASession : public ::testing::Test {
protected:
    // Members are built before this body runs, so the temporary folders already exist when the
    // cached path is dropped. The user level is global and is raised because the test adds and
    // edits a unit.
    DLiteInASession()
    {
        ResetDataFolderCache();
        CurrentUserLevel = utAdmin;
    }
    // Puts the global user level back to read-only and drops the cached path, since the folders
    // are removed straight after this body.
    ~DLiteInASession() override
    {
        CurrentUserLevel = utReadOnly;
        ResetDataFolderCache();
    }
    // Ticks the unit on the manual clock until Done answers true.
    bool TickUntil(TAbstractQelUnit& unit, const std::function<bool()>& done)
    {
        // Each turn moves the clock by one tick, ticks the unit and gives the event loop a moment
        // to pass datagrams between unit and emulator. The 400 turns bound the loop if the
        // condition never holds.
        for (int i = 0; i < 400 && !done(); ++i) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            ProcessUntil([] { return false; }, 2);
        }
        // Replies still on their way get a last chance here, without further ticks.
        return ProcessUntil(done, 500);
    }
    TempProgramFolders folders;
    TManualSteps clock { 100000 };
};

TEST_F(DLiteInASession, AnEmulatedUnitIsPolledAndItsAlarmsReachCurrentAlarms)
{
    TestSession session(utAdmin);
    // An empty message means the session started without complaint; the rest would be meaningless
    // otherwise.
    ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
    TAlarmCollection alarms;
    session.ConnectCurrentAlarms(alarms, [] { return true; }, [] { });
    // The unit class table makes the unit of the model, as "Add Unit" does.
    QByteArray error;
    QPointer<TAbstractQelUnit> added = AddNewUnit(*session.UnitFactory(), session.ComputerFactory(), utZenthar,
        "127.0.0.41", nullptr, nullptr, 958, 800, &error);
    ASSERT_TRUE(added) << error.constData();
    // The cast shows that the class table made a TDLite for this model and not another unit class.
    auto* unit = qobject_cast<TDLite*>(added.data());
    ASSERT_NE(unit, nullptr);

    // Polled: the status, the feature word and every record arrive from
    // the program's own emulator.
    ASSERT_TRUE(TickUntil(*unit, [&] {
        return unit->CanOpenView() && unit->FeatureWordReceived && unit->McuConfiguration()
            && unit->IPConfiguration() && unit->GetAudioCardRecord() && unit->AuxConfiguration();
    }));
    EXPECT_TRUE(unit->CardFitted(8));
    EXPECT_TRUE(unit->SupportsSip());
    EXPECT_EQ(unit->McuConfiguration()->SerialNumber, "Emulator");
    EXPECT_FALSE(UnitConnectionKinds(*unit).Listed());

    // The operator switches receive on; the emulated unit reports no
    // receive activity, so a later status raises the minor alarm.
    TDLite_IP_Configuration ip = *unit->IPConfiguration();
    ip.ReceiveEnabled = true;
    // The edit is made on a copy and handed back through the setter; the ticks below carry on from
    // there until the alarm appears.
    ASSERT_TRUE(unit->SetIPCardConfiguration(ip));
    ASSERT_TRUE(TickUntil(*unit, [&] {
        return alarms.Find(unit, TDLite::IPSlot, TDLite::MinorAlarmCode, "Receive Active") != nullptr;
    }));
    // Looked up again because the waiting lambda only reports that the entry exists. The entry
    // belongs to the collection.
    const TAlarmCollectionItem* entry
        = alarms.Find(unit, TDLite::IPSlot, TDLite::MinorAlarmCode, "Receive Active");
    EXPECT_EQ(entry->Severity, cMinor);
    EXPECT_EQ(entry->SlotName, "Cnx");
    // Only receive was switched on, so a transmit alarm beside it would mean the two directions
    // are mixed up.
    EXPECT_EQ(alarms.Find(unit, TDLite::IPSlot, TDLite::MinorAlarmCode, "Transmit Active"), nullptr);
    // alarms was declared after session and is destroyed before it, so the session is closed while
    // the collection it reports to still exists.
    session.Close();
}

} // namespace

namespace {

TEST_F(DLiteEmulator, StatisticsRepliesCarryOneAudioStreamEachWayWithGrowingCounters)
{
    using namespace DLiteStatistics;
    // The same request is sent twice, because only two replies can show that the counters grow.
    const QByteArray first = Ask(emulator, 8, QByteArray(1, char(9)));
    const QByteArray second = Ask(emulator, 8, QByteArray(1, char(9)));
    ASSERT_EQ(first.size(), FrameHeaderSize + LayoutPayloadSize(rlVariable, true));
    EXPECT_EQ(quint8(first.at(5)), 8);
    // The view strips the header without copying, which is fine here because both replies outlive
    // the decoding.
    const TIP_Statistics_Reply a = DecodeReply(QByteArrayView(first).sliced(FrameHeaderSize), rlVariable, true);
    const TIP_Statistics_Reply b = DecodeReply(QByteArrayView(second).sliced(FrameHeaderSize), rlVariable, true);
    // An ASSERT, because the streams are read through pointers just below.
    ASSERT_TRUE(a.Active(srAudioReceive) && a.Active(srAudioTransmit));
    EXPECT_FALSE(a.Active(srAuxReceive));
    EXPECT_GT(b.Stream(srAudioReceive)->Packets, a.Stream(srAudioReceive)->Packets);
    EXPECT_EQ(a.Stream(srAudioTransmit)->ActualLatency, 100);
}

} // namespace
