// The family's log codes, alarm types, alarm classes, algorithm texts and
// algorithm options, and how the log and alarm viewers reach them.
#include "cassedo_tallisar/CassedoTallisar_Log_Codes.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "settings/Unit_Types.h"
#include "sip/Sip_Collections.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Alarm_View.h"
#include "stores/Log_Object_Global.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One expected row. The position in the table is the log code, and category is what the tests
// compare with the Severity field of TLogCodeInfo.
struct LogCodeRow {
    const char* name;
    const char* description;
    int category;
};

// The family's log code table, typos and all; codes 27-49 are unused.
const LogCodeRow ExpectedLogCodes[54] = {
    { "System Start-Up", "System Start-Up", 5 },
    { "Auto Sync Alarm", "Auto Sync Alarm", 0 },
    { "Network Fail", "Network Failure", 0 },
    { "IMux Alarm", "IMux Alarm", 0 },
    { "Speed Dial Alarm", "Speed Dial Alarm", 0 },
    { "X21 Rate Error", "X21 Rate Error", 0 },
    { "IP Tx Error", "IP Tx Error", 0 },
    { "IP Rx Error", "IP Rx Error", 0 },
    { "Audio Alarm (Left)", "Audio Alarm (Left)", 0 },
    { "Audio Alarm (Right)", "Audio Alarm (Right)", 0 },
    { "Left Input Silence Detect", "Left Input silence Detect", 0 },
    { "Right Input Silence Detect", "Right Input Silece Detect", 0 },
    { "Dial out", "Dial out Connection", 5 },
    { "Incoming Call", "Incoming Call Connection", 5 },
    { "Codec Configuration", "Codec Configuration", 5 },
    { "Unit Mode Change", "Unit Mode Change", 5 },
    { "Rx IP Connected", "Rx IP Connected", 5 },
    { "Tx IP Connected", "Tx IP Connected", 5 },
    { "Dropped Packet Count", "Dropped Packet Count", 0 },
    { "Large Sequence Error", "Large Sequence Error", 0 },
    { "Configuration Mismatch", "Configuration Mismatch", 0 },
    { "Jitter Threshold Exceeded", "Jitter Threshold Exceeded", 0 },
    { "Loss of Connection", "Loss of Connection", 0 },
    { "Keep Alive Packet Detect", "Keep Alive Packet Detect", 0 },
    { "Dropped Packets", "Dropped Packets", 0 },
    { "Resequencing Activity Disabled", "Resequencing Activity Disabled", 0 },
    { "Loss Of Digital Input", "Loss Of Digital Input", 0 },
    { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, // 27-32
    { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, // 33-38
    { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, // 39-44
    { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 }, { "", "", 6 },               // 45-49
    { "PSU 1 Failure", "PSU 1 Failure", 0 },
    { "PSU 2 Failure", "PSU 2 Failure", 0 },
    { "Fan 1 Failure", "Fan 1 Failure", 0 },
    { "Fan 2 Failure", "Fan 2 Failure", 0 },
};

// The loops build a TCassedoTallisar, or ask the viewers' lookup, once for each of these types. A
// type added here is at once held to the same log code table as the others.
constexpr int CodecUnitTypes[] = { utTallisar, utCassedo, utPellaro, utMivane };

} // namespace

// The array index is the code, so a row inserted or dropped in the middle shifts the expectation
// of every later code. The blank rows are needed for that reason: 27 named rows (0-26), 23 blanks
// (27-49) and 4 more names (50-53) make 54.
TEST(CassedoTallisarLogCodes, EveryCodeMatchesTheFamilyTable)
{
    for (int code = 0; code < 54; ++code) {
        SCOPED_TRACE(code);
        const TLogCodeInfo info = CassedoTallisarLogCodeInfo(code);
        // The texts are compared byte for byte, spelling included. Code 11 shows why name and
        // description are checked apart: its name has "Silence" where its description has
        // "Silece".
        EXPECT_EQ(info.Name, ExpectedLogCodes[code].name);
        EXPECT_EQ(info.Description, ExpectedLogCodes[code].description);
        EXPECT_EQ(info.Severity, ExpectedLogCodes[code].category);
    }
}

// A code outside the table still gets a usable answer: the same generated text as name and
// description, with the code in decimal and its sign kept.
TEST(CassedoTallisarLogCodes, CodesPastTheTableAreUnregistered)
{
    struct Case { int code; const char* text; };
    // 54 is the first code after the last row, 53. The negative code needs a lower bound check as
    // well as an upper one, since an index of -3 would read in front of the table.
    const Case cases[] = { { 54, "un-registered log message 54" }, { 255, "un-registered log message 255" },
        { -3, "un-registered log message -3" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TLogCodeInfo info = CassedoTallisarLogCodeInfo(c.code);
        EXPECT_EQ(info.Name, c.text);
        EXPECT_EQ(info.Description, c.text);
        // Out-of-table codes answer with severity 5, whereas the blank rows inside the table
        // answer with 6. The two cases must not be merged.
        EXPECT_EQ(info.Severity, 5);
    }
}

// The unit's own slots answer from the table.
TEST(CassedoTallisarLogCodes, TheUnitsSlotsAnswerTheFamilyVocabulary)
{
    for (int unitType : CodecUnitTypes) {
        SCOPED_TRACE(unitType);
        // The array holds plain ints, hence the cast. The unit is neither initialised nor opened,
        // so the log code slots have to work on a freshly built object.
        auto unit = std::make_unique<TCassedoTallisar>(nullptr, TQelUnitType(unitType));
        // Both buffers are reused for all the calls below, so each slot has to replace the old
        // content and not append to it.
        QByteArray name, description;
        unit->GetLogCodeName(53, name);
        unit->GetLogCodeDescription(53, description);
        EXPECT_EQ(name, "Fan 2 Failure");
        EXPECT_EQ(description, "Fan 2 Failure");
        EXPECT_EQ(unit->GetLogCodeSeverity(53), 0);
        unit->GetLogCodeName(54, name);
        EXPECT_EQ(name, "un-registered log message 54");
        EXPECT_EQ(unit->GetLogCodeSeverity(54), 5);
        unit->GetLogCodeDescription(11, description);
        EXPECT_EQ(description, "Right Input Silece Detect");
        // Code 30 is a blank row. The buffer still holds the text for code 54 at this point, so
        // the empty result shows that a blank name is written out and not skipped.
        unit->GetLogCodeName(30, name);
        EXPECT_EQ(name, "");
        EXPECT_EQ(unit->GetLogCodeSeverity(30), 6);
    }
}

// The alarm types are log codes 1 to 9 under the same names, so list index i stands for code i +
// 1. Index 0 is "Auto Sync Alarm" with code 1 and index 8 is "Audio Alarm (Right)" with code 9.
// Code 0, the start-up entry, is not an alarm type.
TEST(CassedoTallisarLogCodes, TheUnitsAlarmTypes)
{
    const char* const names[] = { "Auto Sync Alarm", "Network Fail", "IMux Alarm", "Speed Dial Alarm",
        "X21 Rate Error", "IP Tx Error", "IP Rx Error", "Audio Alarm (Left)", "Audio Alarm (Right)" };
    TCassedoTallisar unit(nullptr, utCassedo);
    EXPECT_EQ(unit.GetAlarmTypeCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        TAlarmType type;
        unit.GetAlarmType(i, type);
        EXPECT_EQ(type.Name, names[i]);
        EXPECT_EQ(type.Code, i + 1);
    }
    // Index 9 is the first one past the list. The record is filled beforehand to show that an
    // index out of range clears both fields and does not leave the caller's old values standing.
    TAlarmType outside { "stale", 77 };
    unit.GetAlarmType(9, outside);
    EXPECT_EQ(outside.Name, "");
    EXPECT_EQ(outside.Code, 0);
}

// The log and alarm viewers reach the codes through the program's own
// registration (the test main registers the families as the program does).
TEST(CassedoTallisarLogCodes, TheViewersNameTheCodesOfEveryCodecModel)
{
    // LogCodeInfo is asked by unit type and code alone, without a unit object, and must give the
    // same answers as the slots of the unit itself.
    for (int unitType : CodecUnitTypes) {
        SCOPED_TRACE(unitType);
        const TLogCodeInfo fan = LogCodeInfo(unitType, 53);
        EXPECT_EQ(fan.Name, "Fan 2 Failure");
        EXPECT_EQ(fan.Severity, 0);
        EXPECT_EQ(LogCodeInfo(unitType, 54).Name, "un-registered log message 54");
        EXPECT_EQ(LogCodeInfo(unitType, 54).Severity, 5);
    }
    // Other families keep their own answers.
    EXPECT_EQ(LogCodeInfo(utKova, 1).Name, AlarmTypeName(1));
    // Code 53 is "Fan 2 Failure" with severity 0 for the codec models. The blank name and severity
    // 6 here show that the lookup goes by unit type and not by the code alone.
    EXPECT_EQ(LogCodeInfo(utZenthar, 53).Name, "");
    EXPECT_EQ(LogCodeInfo(utZenthar, 53).Severity, 6);
}

TEST(CassedoTallisarLogCodes, AlarmHistoryAndDatabaseRowsUseTheFamilyCodes)
{
    TAlarm_Record record;
    // Alarm records hold the family's codes with 0x4000 added, so code 53 is stored as 0x4035. The
    // text functions below are given only the record, with no unit type, and find the family's
    // name from it.
    record.LogCode = 0x4000 + 53;
    record.AlarmCleared = true;
    EXPECT_EQ(AlarmDescriptionText(record), "Fan 2 Failure: Cleared");
    record.LogCode = 0x4000 + 2;
    // AlarmCleared is still true from above, yet no ": Cleared" is expected: only the description
    // text carries the state, the type text is the bare name.
    EXPECT_EQ(AlarmTypeText(record), "Network Fail");

    TAlarm_Record alarm;
    // The first column is the plain code, and the unit type comes as an argument. Reading turns 52
    // into 0x4000 + 52, the form the alarm texts above work with.
    EXPECT_TRUE(ReadAlarmFromDBRow({ "52", "45352.25", "9", "2", "", "", "", "S" }, alarm, utPellaro));
    EXPECT_EQ(alarm.LogCode, 0x4000u + 52);
    // The row differs from the accepted one only in its code. Code 15, "Unit Mode Change", has
    // category 5 in the table where 52 has 0, and it is refused as an alarm.
    EXPECT_FALSE(ReadAlarmFromDBRow({ "15", "45352.25", "9", "2", "", "", "", "S" }, alarm, utPellaro));

    TLog_Record log;
    // Code 11 is used because its name and description differ: the name must land in Description
    // and the longer table text in Details, and a swap of the two would show.
    ASSERT_TRUE(ReadLogFromDBRow({ "11", "45352.5", "2", "3", "", "", "", "S", "12" }, log, utMivane));
    EXPECT_EQ(log.Description.Text(), "Right Input Silence Detect");
    EXPECT_EQ(log.Details.Text(), "Right Input Silece Detect");
    EXPECT_EQ(log.LogCategory, 0);
}

// A listed value of 1 gives class 1, and 2 or 3 give class 2, whatever the code. With the other
// listed values tried (0, 4 and 255) the code decides: 3, 6, 8 and 9 give class 1; 1, 2, 4, 5 and
// 7 give class 2; the remaining codes tried give 0. So { 1, 40 } is class 1 although code 40 has
// no class of its own, and { 4, 9 } falls through to the code and is class 1.
TEST(CassedoTallisarAlarmClass, ListedCategoryFirstThenTheCode)
{
    struct Case { int listed, code, alarmClass; };
    const Case cases[] = {
        { 1, 1, 1 }, { 1, 40, 1 }, { 2, 3, 2 }, { 3, 0, 2 }, { 255, 3, 1 }, { 255, 6, 1 }, { 255, 8, 1 },
        { 255, 9, 1 }, { 255, 1, 2 }, { 255, 2, 2 }, { 255, 4, 2 }, { 255, 5, 2 }, { 255, 7, 2 }, { 255, 0, 0 },
        { 255, 10, 0 }, { 255, 53, 0 }, { 0, 7, 2 }, { 4, 9, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "listed " << c.listed << " code " << c.code);
        EXPECT_EQ(AlarmClassOf(quint8(c.listed), c.code), c.alarmClass);
    }
}

// For the MPEG types the text is put together from sample rate, channel mode and rate. For the
// others the rate code alone brings bandwidth, channels and bit rate: { 11, 19, 2, 2 } reads "7
// kHz - Mono - 64 kbps" and its last two values leave no trace.
TEST(CassedoTallisarAlgorithmTexts, DescriptionOfTheCodecSettings)
{
    struct Case { int algorithm, rate, channelMode, sampleRate; const char* text; };
    // Parts without a known text are left out: channel mode 7 and sample rate 3 vanish from the
    // MPEG L3 row, and rate 40 leaves just the algorithm name. Rate 0 is a case of its own and
    // appends "Rate not set" with no separator in front.
    const Case cases[] = {
        { 3, 15, 3, 1, "MPEG L2 - 48 kHz - Mono - 192 kbps" },
        { 18, 17, 1, 0, "MPEG4 AAC LC ADTS - 44.1 kHz - Joint Stereo - 384 kbps" },
        { 5, 13, 7, 3, "MPEG L3 - 64 kbps" },
        { 0, 1, 0, 0, "Rura 16-Bit - 3.5 kHz - Stereo - 64 kbps" },
        { 2, 12, 0, 0, "Enhanced Rura 24-Bit - 22 kHz - Stereo - 576 kbps" },
        { 7, 18, 0, 0, "G.722 - 7 kHz - Mono - 64 kbps" },
        { 11, 19, 2, 2, "G.711 u-Law - 7 kHz - Mono - 64 kbps" },
        { 17, 27, 0, 0, "Linear/PCM24 - 20 kHz - Stereo - 2.304 kbps" },
        { 16, 35, 0, 0, " - 15 kHz - Stereo - 1.280 kbps" },
        { 14, 0, 0, 0, "Rate not set" },
        { 3, 0, 2, 2, "MPEG L2 - 32 kHz - Dual MonoRate not set" },
        { 15, 40, 0, 0, "Linear/PCM16" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AlgorithmDescription(c.algorithm, c.rate, c.channelMode, c.sampleRate), c.text);
    }
}

TEST(CassedoTallisarAlgorithmOptions, TallisarAndCassedoOfferEveryAlgorithm)
{
    // The two lists run in parallel and fix the order in which the options are offered, not just
    // which ones are there.
    const QList<QByteArray> all { "Rura 16-Bit", "Enhanced Rura 16-Bit", "Enhanced Rura 24-Bit", "MPEG L2", "MPEG L3",
        "G.722", "G.711 A-Law", "G.711 u-Law", "Linear/PCM16", "Linear/PCM24" };
    // These option codes are a different numbering from the algorithm types in the descriptions
    // and masks. MPEG L2 is option code 5 here but type 3 there, so the two must not be mixed.
    const QList<int> codes { 8, 0, 1, 5, 12, 11, 10, 9, 2, 6 };
    for (int unitType : { utTallisar, utCassedo }) {
        SCOPED_TRACE(unitType);
        TAlgoPrefCollection options;
        // A left-over entry shows that filling starts from an empty list. If it were kept, the
        // names would not match.
        options.Add()->Name = "left over";
        TAlgorithmSet disabled;
        // Bit 200 lies outside the types the fill works on. It shows that the fill adds its own
        // bits to the caller's set and does not reset the set first.
        disabled.set(200);
        // The feature word is 0 and still all ten algorithms are listed: for these two models the
        // supported mask decides what is disabled, not what is listed.
        FillAlgorithmOptions(options, disabled, unitType, SupportedAlgorithmMask(0, false), 0);
        QList<QByteArray> names;
        QList<int> algorithms;
        for (int i = 0; i < options.Count(); ++i) {
            names.append(options.Items(i)->Name);
            algorithms.append(options.Items(i)->Algorithm);
        }
        EXPECT_EQ(names, all);
        EXPECT_EQ(algorithms, codes);
        // Level 0 offers 0, 1, 2, 15 and 17: the rest of 0-21 is disabled,
        // and what was disabled before stays so.
        TAlgorithmSet expected = ExcludedAlgorithms((1u << 0) | (1u << 1) | (1u << 2) | (1u << 15) | (1u << 17));
        expected.set(200);
        EXPECT_EQ(disabled, expected);
    }
}

TEST(CassedoTallisarAlgorithmOptions, PellaroAndMivaneOfferWhatTheirFeatureWordSays)
{
    for (int unitType : { utPellaro, utMivane }) {
        SCOPED_TRACE(unitType);
        TAlgoPrefCollection options;
        TAlgorithmSet disabled;
        // The supported mask is 0 and one algorithm is offered all the same, so for these models
        // the list comes from the feature word, in which bit 0 stands for Rura 16-Bit.
        FillAlgorithmOptions(options, disabled, unitType, 0, 0x1);
        ASSERT_EQ(options.Count(), 1);
        const TAlgoPrefItem* rura = options.Items(0);
        EXPECT_EQ(rura->Name, "Rura 16-Bit");
        EXPECT_EQ(rura->Algorithm, 8);
        QList<QByteArray> modes;
        for (int i = 0; i < rura->Modes.Count(); ++i) {
            const TAlgoPrefModeItem* m = rura->Modes.Items(i);
            modes.append(m->Description);
            // The first mode in the list is the default, which makes the order of the modes part
            // of the behaviour: moving another one to the front changes what is preselected.
            EXPECT_EQ(m->IsDefault, i == 0);
        }
        EXPECT_EQ(modes, (QList<QByteArray> { "7.5 kHz - Mono - 64 kbps", "7.5 kHz - Stereo - 128 kbps",
                             "15 kHz - Mono - 128 kbps", "12 kHz - Stereo - 192 kbps", "22 kHz - Mono - 192 kbps",
                             "15 kHz - Stereo - 256 kbps", "22 kHz - Stereo - 384 kbps" }));
        // Feature bit 14 clear: the AAC-HE type is disabled; nothing else is.
        TAlgorithmSet only14;
        only14.set(14);
        EXPECT_EQ(disabled, only14);
    }
    // Bit 4 offers MPEG L3, bit 10 Linear/PCM24, bit 14 leaves type 14 enabled.
    TAlgoPrefCollection options;
    TAlgorithmSet disabled;
    // The bit number is neither the option code nor the list position: bit 10 brings Linear/PCM24,
    // whose option code is 6, and it comes second here because only two algorithms are offered.
    FillAlgorithmOptions(options, disabled, utMivane, 0, (1u << 4) | (1u << 10) | (1u << 14));
    ASSERT_EQ(options.Count(), 2);
    EXPECT_EQ(options.Items(0)->Name, "MPEG L3");
    EXPECT_EQ(options.Items(1)->Name, "Linear/PCM24");
    EXPECT_TRUE(disabled.none());
}

// The preference dialog reads the modes back through the collection's
// description: each mode's sampling value and texts must agree.
TEST(CassedoTallisarAlgorithmOptions, ModesAreFoundByTheirValues)
{
    TAlgoPrefCollection options;
    TAlgorithmSet disabled;
    // With every bit of the supported mask set, all algorithms and their modes can be looked up.
    FillAlgorithmOptions(options, disabled, utTallisar, 0xFFFFFFFFu, 0);
    // The channel modes count differently here than in AlgorithmDescription: 0 is mono, 1 stereo,
    // 2 joint stereo and 3 dual mono, whereas there 3 is mono and 2 dual mono.
    struct Case { int code, channelMode, sampling, bitRate; const char* text; };
    // All four values must match one listed mode, otherwise the answer is "Unknown": MPEG L2 mono
    // at 48 exists with 192 but not with 256. The sampling value is a key and need not be the
    // figure shown, as 8 gives "3.5 kHz" for Enhanced Rura 16-Bit and 44 gives "44.1 kHz" for
    // MPEG.
    const Case cases[] = {
        { 5, 1, 44, 384, "MPEG L2 - 44.1 kHz - Stereo - 384 kbps" },
        { 5, 3, 32, 256, "MPEG L2 - 32 kHz - Dual Mono - 256 kbps" },
        { 5, 3, 32, 384, "Unknown" },
        { 5, 0, 48, 256, "Unknown" },
        { 5, 0, 48, 192, "MPEG L2 - 48 kHz - Mono - 192 kbps" },
        { 12, 0, 48, 256, "MPEG L3 - 48 kHz - Mono - 256 kbps" },
        { 12, 2, 32, 64, "MPEG L3 - 32 kHz - Joint Stereo - 64 kbps" },
        { 12, 1, 44, 384, "Unknown" },
        { 0, 1, 8, 64, "Enhanced Rura 16-Bit - 3.5 kHz - Stereo - 64 kbps" },
        { 1, 0, 48, 256, "Enhanced Rura 24-Bit - 22 kHz - Mono - 256 kbps" },
        { 11, 0, 16, 64, "G.722 - 16 kHz - Mono - 64 kbps" },
        { 10, 0, 8, 64, "G.711 A-Law - 8 kHz - Mono - 64 kbps" },
        { 2, 1, 48, 1536, "Linear/PCM16 - 20 kHz - Stereo - 1536 kbps" },
        { 6, 0, 48, 1152, "Linear/PCM24 - 20 kHz - Mono - 1152 kbps" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(options.GetDescription(c.code, c.channelMode, c.sampling, c.bitRate), c.text);
    }
    // The first mode of each algorithm alone is flagged.
    for (int i = 0; i < options.Count(); ++i) {
        const TAlgoPrefItem* item = options.Items(i);
        for (int m = 0; m < item->Modes.Count(); ++m)
            EXPECT_EQ(item->Modes.Items(m)->IsDefault, m == 0) << item->Name.constData() << " mode " << m;
    }
}

// The unit's own slots reach the tables with what the unit holds: its
// firmware announcement, its codec record and its alarm-code lists.
TEST(CassedoTallisarAlgorithmOptions, TheUnitAnswersFromWhatItHolds)
{
    TCassedoTallisar mivane(nullptr, utMivane);
    // The third argument is the feature word, with the same bits as in the direct call of the
    // Mivane test, so the unit must come to the same two options.
    mivane.StoreFeatures("23", 0, (1u << 4) | (1u << 10) | (1u << 14), 0, 0);
    TAlgoPrefCollection options;
    mivane.GetAlgorithmOptions(options);
    ASSERT_EQ(options.Count(), 2);
    EXPECT_EQ(options.Items(0)->Name, "MPEG L3");

    // A Cassedo with algorithm set 0 lists every algorithm, and the ones its
    // firmware lacks are disabled (MPEG L2, type 3, among them).
    TCassedoTallisar cassedo(nullptr, utCassedo);
    cassedo.StoreFeatures("20", 0, 0, 0, 0);
    // Filling only ever adds to the disabled set, so it is emptied here to make the bits tested
    // below the work of the next call.
    cassedo.DisabledAlgorithms.reset();
    cassedo.GetAlgorithmOptions(options);
    EXPECT_EQ(options.Count(), 10);
    EXPECT_TRUE(cassedo.DisabledAlgorithms.test(3));
    EXPECT_FALSE(cassedo.DisabledAlgorithms.test(0));

    // Until a codec configuration has been received there is nothing to describe, and the slot has
    // to empty the caller's text.
    QByteArray text = "stale";
    cassedo.GetAlgorithmDescription(text);
    EXPECT_EQ(text, "");
    TCassedoTallisar_CODEC_Configuration codec;
    codec.CodecSettings.Algorithm = 3;
    codec.CodecSettings.Rate = 15;
    codec.CodecSettings.MpegMode = 3;
    codec.CodecSettings.MpegRate = 1;
    // The four settings are those of the first row of the description table. Storing the record is
    // all that is needed for the slot to answer with that text.
    cassedo.StoreReceivedCodecConfiguration(codec);
    cassedo.GetAlgorithmDescription(text);
    EXPECT_EQ(text, "MPEG L2 - 48 kHz - Mono - 192 kbps");

    // Listed as minor in the MCU record's lists: class 1; unlisted code 2: class 2.
    cassedo.AlarmCodeSeverity[6] = 255;
    // 255 lists no class of its own, so both answers come from the code: 6 gives class 1 and 2
    // gives class 2.
    cassedo.AlarmCodeSeverity[2] = 255;
    EXPECT_EQ(cassedo.GetAlarmClass(6), 1);
    EXPECT_EQ(cassedo.GetAlarmClass(2), 2);
    // A listed 1 now wins over the code, which moves code 2 from class 2 to class 1.
    cassedo.AlarmCodeSeverity[2] = 1;
    EXPECT_EQ(cassedo.GetAlarmClass(2), 1);
    // A code far beyond the alarm codes is answered with class 0.
    EXPECT_EQ(cassedo.GetAlarmClass(300), 0);
}
