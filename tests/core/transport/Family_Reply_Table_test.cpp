// A family's reply table is open: a message type added to the codec
// family's table from here (no base file edited) reaches its handler
// through the unit's own receive path, while the base and the other
// families still treat the type as unknown.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "kova/Kova_Object.h"
#include "Kova_Test_Support.h"
#include "platform/Tick_Source.h"
#include "Unit_Test_Support.h"
#include "wire/Datagram_Stream.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A made-up codec reply: the text of the front panel's display.
constexpr quint8 FrontPanelTextReply = 150;

struct TSeenReply {
    int Count = 0;
    TAbstractQelUnit* Unit = nullptr;
    quint8 Type = 0;
    quint16 Word = 0;
    QByteArray Payload;
};
TSeenReply Seen;

void HandleFrontPanelText(TAbstractQelUnit& unit, quint8 type, quint16 word, TDatagramStream& stream)
{
    ++Seen.Count;
    Seen.Unit = &unit;
    Seen.Type = type;
    Seen.Word = word;
    Seen.Payload = QByteArray(stream.Current(), stream.Remaining());
    stream.Skip(stream.Remaining());
}

TEST(FamilyReplyTable, ATypeAddedToTheCodecFamilyRunsItsHandlerOnADatagram)
{
    platform::ScopedManualClock clock { 50000 };
    SinkRecorder sinks;
    ASSERT_EQ(TAbstractQelUnit::BaseReplies().Row(FrontPanelTextReply).Meaning, nullptr);
    TCassedoTallisar::FamilyReplies().Add(FrontPanelTextReply, "FrontPanelText", &HandleFrontPanelText);

    TCassedoTallisar codec(nullptr, utCassedo);
    TTestUnit other; // a unit of no codec family
    Seen = {};
    Deliver(codec, Frame(FrontPanelTextReply, "LINE 1 UP", 9));
    EXPECT_EQ(Seen.Count, 1);
    EXPECT_EQ(Seen.Unit, &codec);
    EXPECT_EQ(Seen.Type, FrontPanelTextReply);
    EXPECT_EQ(Seen.Word, 9);
    EXPECT_EQ(Seen.Payload, "LINE 1 UP");
    EXPECT_EQ(sinks.Beeps, 0);
    EXPECT_TRUE(codec.ReplySeen());

    // Every model of the family shares the table; other families and the
    // base rows are untouched.
    TCassedoTallisar tallisar(nullptr, utTallisar);
    Deliver(tallisar, Frame(FrontPanelTextReply, "X"));
    EXPECT_EQ(Seen.Count, 2);
    EXPECT_EQ(Seen.Unit, &tallisar);
    Deliver(other, Frame(FrontPanelTextReply, "X"));
    EXPECT_EQ(Seen.Count, 2);
    EXPECT_EQ(sinks.Beeps, 1);
    EXPECT_EQ(TAbstractQelUnit::BaseReplies().Row(FrontPanelTextReply).Meaning, nullptr);

    // The base rows still hold for the family: an ignored type stays silent.
    Deliver(codec, Frame(6, QByteArray(4, '\0')));
    EXPECT_EQ(sinks.Beeps, 1);
    EXPECT_EQ(Seen.Count, 2);
}

// The rack's own reply types sit in the rack's table, not in the base's: a
// rack runs their handlers, while a unit of another family takes the same
// type numbers (which its family may give another meaning, as the codecs
// do with 44) in silence, with no beep and nothing stored.
TEST(FamilyReplyTable, TheRacksOwnTypesRunForTheRackOnly)
{
    platform::ScopedManualClock clock { 50000 };
    TempProgramFolders folders { TTempPlace::Memory };
    SinkRecorder sinks;
    const QByteArray streamAlarms = SizedFrame(20, FromHex("08 01 02") + QByteArray(30, '\0'));
    const QByteArray presetNames = SizedFrame(57, QByteArray("Studio").leftJustified(990, '\0'));

    TCapturingKova rack;
    Deliver(rack, streamAlarms);
    Deliver(rack, presetNames);
    EXPECT_EQ(rack.StreamAlarmStates(8)[1], 2);
    EXPECT_EQ(rack.GetPresetName(1), "Studio");

    TCassedoTallisar codec(nullptr, utCassedo);
    TTestUnit other;
    for (TAbstractQelUnit* unit : std::initializer_list<TAbstractQelUnit*> { &codec, &other }) {
        for (const QByteArray& frame : { streamAlarms, presetNames, Frame(44, FromHex("09 00 0c 00 00 00 000000")) })
            Deliver(*unit, frame);
        EXPECT_TRUE(unit->ReplySeen());
    }
    EXPECT_EQ(sinks.Beeps, 0);

    // Each of the rack's types: the base row holds the type for the families
    // with no handler; the rack's row has one.
    for (quint8 type : { 3, 5, 9, 10, 18, 20, 40, 44, 45, 48, 52, 57, 60, 62, 66, 71, 74, 76, 77, 78, 98 }) {
        const TUnit_Reply_Table::TRow& base = TAbstractQelUnit::BaseReplies().Row(type);
        EXPECT_STREQ(base.Meaning, TUnit_Reply_Table::FamilyReplyMeaning) << int(type);
        EXPECT_EQ(base.Handler, nullptr) << int(type);
        EXPECT_NE(TKova::FamilyReplies().Row(type).Handler, nullptr) << int(type);
        // The codecs give some of these numbers a meaning of their own
        // (configuration, acknowledgement, SIP tables, version and features,
        // ...), with handlers of their own.
        const std::set<quint8> codecTypes { 3, 5, 40, 44, 45, 48, 60, 74, 77 };
        const TUnit_Reply_Table::TRow& codecRow = TCassedoTallisar::FamilyReplies().Row(type);
        if (codecTypes.count(type)) {
            EXPECT_NE(codecRow.Handler, nullptr) << int(type);
            EXPECT_NE(codecRow.Handler, TKova::FamilyReplies().Row(type).Handler) << int(type);
        } else {
            EXPECT_EQ(codecRow.Handler, nullptr) << int(type);
        }
    }
    EXPECT_STREQ(TCassedoTallisar::FamilyReplies().Row(44).Meaning, "VersionAndFeatures");
    EXPECT_NE(TCassedoTallisar::FamilyReplies().Row(44).Handler, TKova::FamilyReplies().Row(44).Handler);
}

} // namespace
