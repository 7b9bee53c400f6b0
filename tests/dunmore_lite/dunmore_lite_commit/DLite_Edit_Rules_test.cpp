// The rules of the Dunmore Lite window's editing controls that are more
// than one field: typed numbers, the silence time-out text, the bandwidth
// codes, the aux baud choices, the statistics interval, the address-book
// check of the upload button and the statistics auto-save.
#include "dunmore_lite/DLite_Edit.h"

#include "DLite_Unit_Fixture.h"
#include "Program_Settings_Fixture.h"
#include "dunmore_lite/DLite.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DLiteEditRules, TypedNumbers)
{
    struct Case {
        const char* Text;
        // An empty optional is kept apart from 0. "Auto", "-5", "abc" and an empty text all give
        // latency 0, while 70000 gives no latency at all. NumberFromText has no such upper limit
        // and returns 70000 unchanged.
        std::optional<int> Latency;
        int Number;
    };
    const Case cases[] = {
        { "Auto", 0, 0 }, { "120", 120, 120 }, { "-5", 0, 0 }, { "abc", 0, 0 }, { "", 0, 0 },
        { "65535", 65535, 65535 }, { "70000", std::nullopt, 70000 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DLiteEdit::LatencyFromText(QString::fromLatin1(c.Text)), c.Latency) << c.Text;
        EXPECT_EQ(DLiteEdit::NumberFromText(QString::fromLatin1(c.Text)), c.Number) << c.Text;
    }
    // Backspace (0x08) and Delete (0x7f) arrive as characters too, so a filter that passed digits
    // alone would stop the user from correcting a number.
    for (QChar c : QStringLiteral("0123456789\b\x7f"))
        EXPECT_TRUE(DLiteEdit::TypedCharacterAllowed(c));
    for (QChar c : QStringLiteral("aA -.+"))
        EXPECT_FALSE(DLiteEdit::TypedCharacterAllowed(c));
    EXPECT_EQ(DLiteEdit::ClampQos(70), 63);
    EXPECT_EQ(DLiteEdit::ClampQos(63), 63);
}

TEST(DLiteEditRules, SilenceTimeoutText)
{
    // Each field is read by itself and counts as 0 when it is blank or not a number: "xx hours, 02
    // minutes, yy seconds" still gives 2 * 60 = 120.
    const std::pair<const char*, int> cases[] = { { "00 hours, 01 minutes, 30 seconds", 90 },
        { "01 hours, 00 minutes, 00 seconds", 3600 }, { "   hours,    minutes, 05 seconds", 5 },
        { "xx hours, 02 minutes, yy seconds", 120 } };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(DLiteEdit::SilenceTimeoutFromText(QString::fromLatin1(text)), seconds) << text;
}

TEST(DLiteEditRules, BandwidthListsAndCodes)
{
    EXPECT_EQ(DLiteEdit::BandwidthList(1, true, false).size(), 5);
    // The third argument alone decides the last text here. The spelling differs too ("KHz" against
    // "kHz"), so the texts must be kept letter for letter.
    EXPECT_EQ(DLiteEdit::BandwidthList(3, false, true).last(), "22 KHz - 1.411 mbps");
    EXPECT_EQ(DLiteEdit::BandwidthList(3, false, false).last(), "22 kHz - 1.536 mbps");
    struct Case {
        int Algorithm, Index, Current, Code;
    };
    // A list index is not the code: for algorithm 0, index 4 gives code 5, and for algorithm 1 the
    // first row is already code 3. An index without a row keeps the current code, as the last two
    // cases show with 9 and 2.
    const Case cases[] = { { 0, 0, 9, 0 }, { 0, 3, 9, 3 }, { 0, 4, 9, 5 }, { 1, 0, 9, 3 }, { 3, 1, 9, 5 },
        { 1, 2, 9, 9 }, { 0, 7, 2, 2 } };
    for (const Case& c : cases)
        EXPECT_EQ(DLiteEdit::BandwidthCodeOfIndex(c.Algorithm, c.Index, c.Current), c.Code);
}

TEST(DLiteEditRules, OverTheDspPathOnly9600AndSlowerMayBeChosen)
{
    const QList<bool> dsp = DLiteEdit::AuxBaudChoices(true, true);
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(dsp, (QList<bool> { false, false, false, false, false, false, true, true, true, true }));
    EXPECT_EQ(DLiteEdit::AuxBaudChoices(true, false), QList<bool>(10, true));
    EXPECT_EQ(DLiteEdit::AuxBaudChoices(false, false), QList<bool>(10, false));
}

TEST(DLiteEditRules, StatisticsInterval)
{
    struct Case {
        int Spin, Interval;
        bool Stored;
    };
    // The interval in use and the decision to store it are separate: 50 is replaced by 1000 and
    // stored, whereas 200 is used as typed but not stored.
    for (const Case& c : { Case { 50, 1000, true }, Case { 100, 100, true }, Case { 200, 200, false },
             Case { 1500, 1500, true } }) {
        EXPECT_EQ(DLiteEdit::StatisticsIntervalOf(c.Spin), c.Interval);
        EXPECT_EQ(DLiteEdit::StatisticsIntervalStored(c.Spin), c.Stored);
    }
}

TEST(DLiteEditRules, TheUploadCheckListsInvalidEntriesInIndexOrder)
{
    TDLite unit(nullptr);
    // Entry 5 is filled before entry 3 so that the expected order can only come from the index. A
    // bare "sip:" counts as invalid as well.
    unit.AddressBook[5].Entry.SipUri = "not a uri";
    unit.AddressBook[3].Entry.SipUri = "sip:";
    unit.AddressBook[4].Entry.SipUri = "sip:ok@example.net";
    unit.AddressBook[14].Entry.SipUri = "bad"; // not the operator's entry
    const QByteArray lines = DLiteEdit::AddressBookErrors(unit);
    EXPECT_EQ(lines, "Address book entry 3 contains an invalid SIP username\r\n"
                     "Address book entry 5 contains an invalid SIP username\r\n");
    EXPECT_TRUE(DLiteEdit::UploadErrorText(lines).startsWith(
        "Could not commit the SIP users to the IP transport card due to the following reasons : "));
}

class DLiteAutoSave : public TProgramSettingsTest { };

TEST_F(DLiteAutoSave, AppendsOneLineToTheNamedFileOrDoesNothing)
{
    StartWithSettings({});
    EXPECT_FALSE(DLiteEdit::AutoSaveStatistics());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.csv"));
    WriteRegistryString(QStringLiteral("GUI"), QStringLiteral("AutoSave"), path);
    EXPECT_TRUE(DLiteEdit::AutoSaveStatistics());
    // The second call must add to the file; if it truncated the file, only one line would be left.
    EXPECT_TRUE(DLiteEdit::AutoSaveStatistics());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Time, CV, ES, SES, UAS, VALIDITY\nTime, CV, ES, SES, UAS, VALIDITY\n");
}

} // namespace
