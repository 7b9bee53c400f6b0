// The family's coding tables: texts, wire conversions, list positions,
// availability rules, the packet/latency rule and the option flags.
#include "cassedo_tallisar/CassedoTallisar_Utils.h"

#include "Test_Environment.h"
#include "base/Unit_Event_Sinks.h"
#include "settings/KCS_Global.h"
#include "settings/Unit_Types.h"
#include "util/Console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Catches what the conversions tell the operator.
class MessageCapture {
public:
    // Saves the handler in place before swapping in one that appends to Messages. While the object
    // lives, messages go here instead of to the earlier handler. The lambda holds this object's
    // address, so the object must stay where it is and must not be copied.
    MessageCapture()
    {
        m_old = UnitEventSinks().ShowMessage;
        UnitEventSinks().ShowMessage = [this](const QByteArray& text) { Messages.append(text); };
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    // Without it the sink would keep a lambda pointing at a dead object. Nested captures must end
    // in reverse order, which scoping gives.
    ~MessageCapture() { UnitEventSinks().ShowMessage = m_old; }
    QList<QByteArray> Messages;

private:
    std::function<void(const QByteArray&)> m_old;
};

// Turns a mask into the list of its set bit numbers, bit t standing for type t. The result is
// ascending, so expected lists must be ascending too: 0x28007 gives 0, 1, 2, 15, 17.
QList<int> TypesOf(quint32 mask)
{
    QList<int> types;
    for (int t = 0; t < 32; ++t)
        if (mask & (1u << t))
            types.append(t);
    return types;
}

} // namespace

// The 47 rate codes as the family defines them, and what a code past them counts as.
TEST(CassedoTallisarRates, EveryRateCodeMatchesTheFamilyTable)
{
    // A row's place in the array is its rate code, so rows cannot be reordered, dropped or
    // inserted without shifting the codes after them.
    struct Row {
        const char* text;
        // bytesPerMs is the kbit/s figure divided by 8 for codes 1 to 27 and 34 to 37 (576 gives
        // 72); the other rows expect a flat 32. isdnChannels is one per 64 kbit/s for codes 1 to
        // 11 (384 gives 6), but code 12 expects 8, so the column cannot be replaced by a division.
        // listPosition holds for type 1, the type the loop passes.
        int bytesPerMs, minimumPacket, isdnChannels, unitRateValue, listPosition;
    };
    const Row rows[] = {
        { "Rate not set", 32, 0, 8, 0, -1 },
        { "64 kbs,3.5 kHz Stereo", 8, 128, 1, 1, 0 },
        { "64 kbs,7 kHz Mono", 8, 128, 1, 3, 1 },
        { "128 kbs,7 kHz Stereo", 16, 128, 2, 5, 2 },
        { "128 kbs,15 kHz Mono", 16, 128, 2, 7, 3 },
        { "192 kbs,12 kHz Stereo", 24, 128, 3, 9, 4 },
        { "192 kbs,22 kHz Mono", 24, 128, 3, 11, 5 },
        { "256 kbs,15 kHz Stereo", 32, 128, 4, 13, 6 },
        { "384 kbs,22 kHz Stereo", 48, 192, 6, 15, 7 },
        { "192 kbs,15 kHz Mono", 24, 128, 3, 25, 0 },
        { "384 kbs,15 kHz Stereo", 48, 192, 6, 27, 1 },
        { "256 kbs,22 kHz Mono", 32, 128, 4, 29, 2 },
        { "576 kbs,22 kHz Stereo", 72, 384, 8, 31, 3 },
        { "64 kbs", 8, 128, 1, 0, 0 },
        { "128 kbs", 16, 128, 2, 1, 1 },
        { "192 kbs", 24, 128, 3, 2, 2 },
        { "256 kbs", 32, 128, 4, 3, 3 },
        { "384 kbs", 48, 192, 6, 4, 4 },
        { "64 kbs,7 kHz Mono", 8, 128, 1, 3, 0 },
        { "64 kbs,7 kHz Mono", 8, 128, 1, 3, 0 },
        { "512 kbs, 15 kHz Mono", 64, 384, 1, 7, 0 },
        { "1.024 kbs, 15 kHz Stereo", 128, 768, 1, 13, 1 },
        { "768 kbs, 20 kHz Mono", 96, 512, 1, 11, 2 },
        { "1.536 kbs, 20 kHz Stereo", 192, 768, 1, 15, 3 },
        { "768 kbs, 15 kHz Mono", 96, 512, 1, 25, 0 },
        { "1.536 kbs, 15 kHz Stereo", 192, 768, 1, 27, 1 },
        { "1.152 kbs, 20 kHz Mono", 144, 768, 1, 29, 2 },
        { "2.304 kbs, 20 kHz Stereo", 288, 768, 1, 31, 3 },
        { "Variable (Quality 0)", 32, 0, 1, 0, 0 },
        { "Variable (Quality 1)", 32, 0, 1, 1, 1 },
        { "Variable (Quality 2)", 32, 0, 1, 2, 2 },
        { "Variable (Quality 3)", 32, 0, 1, 3, 3 },
        { "Variable (Quality 4)", 32, 0, 1, 4, 4 },
        { "Variable (Quality 5)", 32, 0, 1, 5, 5 },
        { "640 kbs, 15 kHz Mono", 80, 512, 1, 17, 0 },
        { "1280 kbs, 15 kHz Stereo", 160, 768, 1, 19, 1 },
        { "960 kbs, 20 kHz Mono", 120, 768, 1, 21, 2 },
        { "1920 kbs, 20 kHz Stereo", 240, 768, 1, 23, 3 },
        { "12 kbs", 32, 0, 1, 0, 0 },
        { "24 kbs", 32, 0, 1, 1, 1 },
        { "32 kbs", 32, 0, 1, 2, 2 },
        { "48 kbs", 32, 0, 1, 3, 3 },
        { "56 kbs", 32, 0, 1, 4, 4 },
        { "64 kbs", 32, 0, 1, 5, 5 },
        { "1.536 kbs", 32, 768, 1, 15, 0 },
        { "1.920 kbs", 32, 768, 1, 23, 0 },
        { "2.304 kbs", 32, 768, 1, 31, 0 },
        { "?", 32, 0, 1, 0, -1 }, // 47: past the table
    };
    // The bound comes from the table itself, so the closing row is run as code 47 and checks the
    // fallbacks of all six functions.
    for (int code = 0; code < int(std::size(rows)); ++code) {
        SCOPED_TRACE(code);
        const Row& r = rows[code];
        EXPECT_EQ(RateText(code), r.text);
        EXPECT_EQ(RateBytesPerMillisecond(code), r.bytesPerMs);
        EXPECT_EQ(MinimumPacketSize(code), r.minimumPacket);
        EXPECT_EQ(IsdnChannelCount(code), r.isdnChannels);
        EXPECT_EQ(RateToModeSettings(code), r.unitRateValue);
        EXPECT_EQ(RateIndexForVisualControl(code, 1), r.listPosition);
    }
    // Codes far above the table and below zero must give the same text as the first code past it,
    // so both ends of the range are checked before the lookup.
    EXPECT_EQ(RateText(255), "?");
    EXPECT_EQ(RateText(-1), "?");
}

// Type 1 has one more entry at the front of its list than type 0, so the same rate sits one
// position lower for type 0: rate 8 is at 7 for type 1 and at 6 for type 0. The shift applies to
// the not-found value as well, which is why rates 0 and 47 give -2 for type 0, where type 1 gives
// -1. A caller must therefore test for any negative position, not just -1.
TEST(CassedoTallisarRates, ListPositionsOfTheRevedList)
{
    struct Case { int rate, type, position; };
    const Case cases[] = {
        { 1, 0, -1 }, { 1, 1, 0 }, { 0, 1, -1 }, { 0, 0, -2 }, { 2, 0, 0 }, { 8, 0, 6 }, { 8, 1, 7 },
        { 47, 0, -2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " type " << c.type);
        EXPECT_EQ(RateIndexForVisualControl(c.rate, c.type), c.position);
    }
}

// For every algorithm type, each entry of its rate list maps to a rate code
// whose list position is that entry, and which the unit's mode settings
// carry to the unit and back unchanged.
TEST(CassedoTallisarRates, EveryListEntryRoundTripsThroughPositionAndModeSettings)
{
    // The lists are asked for with imux 0, because an imux mode can shorten a list (type 3 with
    // imux 4 keeps two entries) and positions would then go unchecked.
    for (int type = 0; type <= MaxAlgorithmType; ++type) {
        const QList<QByteArray> entries = LoadBitRates(type, 0, utMivane);
        // An empty list would let the inner loop run zero times and the type pass with nothing
        // checked.
        ASSERT_FALSE(entries.isEmpty());
        for (int position = 0; position < entries.size(); ++position) {
            SCOPED_TRACE(testing::Message() << "type " << type << " position " << position);
            const int rate = BitRateFromVisualControl(position, type);
            EXPECT_EQ(RateIndexForVisualControl(rate, type), position);
            const int wire = RateToModeSettings(rate);
            // The value goes in as both arguments because the type decides which one is read:
            // types 0 to 2 use the first, type 3 the second. For type 5, position 3 is rate 16,
            // its unit value is 3, and (5, 3, 3) must give 16 again.
            EXPECT_EQ(RateFromModeSettings(type, wire, wire), rate);
        }
    }
}

// Entries are compared byte for byte, double blanks included. These list texts are written
// differently from those RateText returns, so neither can stand in for the other.
TEST(CassedoTallisarRates, RateListsFollowTypeImuxAndUnitType)
{
    struct Case {
        int type, imux, unitType;
        QList<QByteArray> entries;
    };
    // Shared by types 0 and 1; type 1 puts its 3.5 kHz entry in front, which causes the one-step
    // shift between their list positions.
    const QList<QByteArray> reve { "64 kbs  7 kHz Mono", "128 kbs  7 kHz Stereo", "128 kbs  15 kHz Mono",
        "192 kbs  12 kHz Stereo", "192 kbs  22 kHz Mono", "256 kbs  15 kHz Stereo", "384 kbs  22 kHz Stereo" };
    // The first three entries do not depend on the unit type. Only the fourth does: utPellaro and
    // utMivane show 576, utCassedo and utTallisar show 512/576.
    const QList<QByteArray> reve24 { "192 kbs 15 kHz Mono", "384 kbs 15 kHz Stereo", "256 kbs 22 kHz Mono" };
    // Imux 4 cuts type 3 to its first two entries but leaves type 12 whole, so the shortening
    // depends on type and imux mode together.
    const Case cases[] = {
        { 0, 0, utTallisar, reve },
        { 1, 0, utTallisar, QList<QByteArray> { "64 kbs  3.5 kHz Stereo" } + reve },
        { 2, 0, utPellaro, reve24 + QList<QByteArray> { "576 kbs 22 kHz Stereo" } },
        { 2, 0, utMivane, reve24 + QList<QByteArray> { "576 kbs 22 kHz Stereo" } },
        { 2, 0, utCassedo, reve24 + QList<QByteArray> { "512/576 kbs 22 kHz Stereo" } },
        { 2, 0, utTallisar, reve24 + QList<QByteArray> { "512/576 kbs 22 kHz Stereo" } },
        { 3, 0, utCassedo, { "64 kbs", "128 kbs", "192 kbs", "256 kbs", "384 kbs" } },
        { 3, 4, utCassedo, { "64 kbs", "128 kbs" } },
        { 12, 4, utCassedo, { "64 kbs", "128 kbs", "192 kbs", "256 kbs", "384 kbs" } },
        { 4, 0, utCassedo, { "64 kbs", "128 kbs" } },
        { 5, 0, utCassedo, { "64 kbs", "128 kbs", "192 kbs", "256 kbs" } },
        { 6, 0, utCassedo, { "Quality 0", "Quality 1", "Quality 2", "Quality 3", "Quality 4", "Quality 5" } },
        { 7, 0, utCassedo, { "64 kbs Mono" } },
        { 11, 0, utCassedo, { "64 kbs Mono" } },
        { 14, 0, utCassedo, { "12 kbs", "24 kbs", "32 kbs", "48 kbs", "56 kbs", "64 kbs" } },
        { 15, 0, utCassedo,
            { "512 kbs  15 kHz Mono", "1.024 kbs  15 kHz Stereo", "768 kbs  20 kHz Mono", "1.536 kbs  20 kHz Stereo" } },
        { 16, 0, utCassedo,
            { "640 kbs  15 kHz Mono", "1.280 kbs  15 kHz Stereo", "960 kbs  20 kHz Mono", "1.920 kbs  20 kHz Stereo" } },
        { 17, 0, utCassedo,
            { "768 kbs  15 kHz Mono", "1.536 kbs  15 kHz Stereo", "1.152 kbs  20 kHz Mono", "2.304 kbs  20 kHz Stereo" } },
        { 20, 0, utCassedo, { "1.920 kbs" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " imux " << c.imux << " unit " << c.unitType);
        EXPECT_EQ(LoadBitRates(c.type, c.imux, c.unitType), c.entries);
    }
}

// A position outside the list gives a fixed rate per type rather than an error. Type 5 has four
// entries, so position 4 is the first one past it and gives 13, while types 4, 6, 14 and 19 fall
// back to 0, "Rate not set". Negative positions take the same path: -1 for type 1 gives 2. Types 7
// and 10 give their single rate even at positions 3 and 1.
TEST(CassedoTallisarRates, PositionsOutsideAListTakeTheListsFallback)
{
    struct Case { int position, type, rate; };
    const Case cases[] = {
        { 7, 0, 2 }, { -1, 1, 2 }, { 4, 2, 9 }, { 5, 3, 13 }, { 2, 4, 0 }, { 4, 5, 13 }, { 6, 6, 0 },
        { 3, 7, 18 }, { 1, 10, 19 }, { 6, 14, 0 }, { 4, 15, 20 }, { 4, 16, 34 }, { 4, 17, 24 }, { 1, 19, 0 },
        { 0, 21, 46 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " type " << c.type);
        EXPECT_EQ(BitRateFromVisualControl(c.position, c.type), c.rate);
    }
}

// The same unit value means different rates for different types: 13 is rate 7 for type 2 and rate
// 21 for type 15. Types 6 and 14 add the second argument to the first code of their block, so type
// 6 with 5 gives 28 + 5 = 33. Values without a rate fall back by type: type 9 with 7 gives 16,
// types 6, 14 and 16 give 0, and types 15 and 17 give 21 and 25.
TEST(CassedoTallisarRates, ModeSettingsGiveTheRateCode)
{
    struct Case { int type, v, q, rate; };
    const Case cases[] = {
        { 0, 1, 0, 1 }, { 1, 15, 0, 8 }, { 2, 31, 0, 12 }, { 2, 13, 0, 7 }, { 0, 2, 0, 7 },
        { 3, 0, 0, 13 }, { 5, 0, 4, 17 }, { 18, 0, 3, 16 }, { 9, 0, 7, 16 },
        { 6, 0, 5, 33 }, { 6, 0, 6, 0 }, { 14, 0, 0, 38 }, { 14, 0, 7, 0 },
        { 7, 9, 9, 18 }, { 10, 0, 0, 19 }, { 11, 0, 0, 19 },
        { 15, 7, 0, 20 }, { 15, 11, 0, 22 }, { 15, 15, 0, 23 }, { 15, 13, 0, 21 }, { 15, 0, 0, 21 },
        { 16, 17, 0, 34 }, { 16, 23, 0, 37 }, { 16, 0, 0, 0 },
        { 17, 25, 0, 24 }, { 17, 29, 0, 26 }, { 17, 31, 0, 27 }, { 17, 27, 0, 25 }, { 17, 0, 0, 25 },
        { 19, 0, 0, 44 }, { 20, 0, 0, 45 }, { 21, 0, 0, 46 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " v " << c.v << " q " << c.q);
        EXPECT_EQ(RateFromModeSettings(c.type, c.v, c.q), c.rate);
    }
}

// The ratio is packet duration times a factor, divided by the latency; a packet is valid up to and
// including a ratio of 1. The factor is 2 for extended and 1.3 otherwise.
TEST(CassedoTallisarRates, PacketDurationAgainstLatency)
{
    // Rate 1 (64 kbit/s) with 128-byte packets: 16 ms a packet.
    EXPECT_TRUE(IsPacketLatencyValid(1, 32, 128, true));
    // Extended needs two packets of 16 ms, so 32 ms is the lowest valid latency and 31 fails.
    EXPECT_FALSE(IsPacketLatencyValid(1, 31, 128, true));
    // Without extended the limit is 1.3 times 16, or 20.8 ms, which lies between 21 and 20.
    EXPECT_TRUE(IsPacketLatencyValid(1, 21, 128, false));
    EXPECT_FALSE(IsPacketLatencyValid(1, 20, 128, false));
    for (bool extended : { false, true }) {
        // A latency of 1000 ms is ample for any real packet, so only the size can cause the
        // refusal. A zero or negative size has to be rejected separately, since its computed ratio
        // would be small or negative and would pass.
        EXPECT_FALSE(IsPacketLatencyValid(1, 1000, 0, extended));
        EXPECT_FALSE(IsPacketLatencyValid(1, 1000, -128, extended));
        // Size 0 gives a fixed ratio of 1.0. That value alone would count as valid, so callers
        // must not judge an empty packet by the ratio.
        EXPECT_DOUBLE_EQ(PacketLatencyRatio(1, 40, 0, extended), 1.0);
    }
    // Two packets of 16 ms against 64 ms of latency: 32 / 64 = 0.5.
    EXPECT_DOUBLE_EQ(PacketLatencyRatio(1, 64, 128, true), 0.5);
    EXPECT_DOUBLE_EQ(PacketLatencyRatio(1, 16, 128, false), 1.3);
    // Code 43 ("64 kbs") counts 32 bytes per ms: 4 ms a 128-byte packet.
    EXPECT_TRUE(IsPacketLatencyValid(43, 8, 128, true));
    // No latency: still a finite ratio.
    EXPECT_TRUE(std::isfinite(PacketLatencyRatio(1, 0, 128, true)));
}

// Types and unit indexes are separate numberings, and both directions must agree for each type.
TEST(CassedoTallisarAlgorithms, TypesTextsAndUnitIndexes)
{
    // The place in the array is the type, so MaxAlgorithmType must not exceed the last row, 21.
    // Indexes 2 and 15 belong to no type.
    const struct { const char* text; int index; } rows[] = {
        { "qel-X16", 0 }, { "Reve-D 16", 1 }, { "Reve-D 24", 3 }, { "MPEG L2", 4 }, { "MPEG2 L2", 18 },
        { "MPEG L3", 5 }, { "MPEG L3 VBR", 16 }, { "G.722", 6 }, { "MPEG4 AAC LD", 7 },
        { "MPEG4 AAC-ELD LOAS", 17 }, { "G.711 A-Law", 8 }, { "G.711 u-Law", 9 }, { "MPEG2 AAC LC ADTS", 10 },
        { "MPEG4 AAC LC LOAS", 11 }, { "MPEG4 AAC-HE", 19 }, { "Linear/PCM16", 13 }, { "Linear/PCM20", 20 },
        { "Linear/PCM24", 14 }, { "MPEG4 AAC LC ADTS", 12 }, { "AES 16 Passthrough", 21 },
        { "AES 20 Passthrough", 22 }, { "AES 24 Passthrough", 23 },
    };
    MessageCapture capture;
    for (int type = 0; type <= MaxAlgorithmType; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(AlgorithmText(type), rows[type].text);
        EXPECT_EQ(AlgoTypeToAlgoIndex(type), rows[type].index);
        EXPECT_EQ(AlgoIndexToAlgoType(rows[type].index), type);
    }
    EXPECT_EQ(AlgorithmText(22), "?");
    // The valid conversions must stay silent, and so must the text lookup for unknown type 22,
    // which only returns "?".
    EXPECT_TRUE(capture.Messages.isEmpty());
}

TEST(CassedoTallisarAlgorithms, CodesOutsideTheTablesTellTheOperatorAndFallBack)
{
    MessageCapture capture;
    struct Case {
        // Stored as a callable so that the conversion runs inside the loop, after the earlier
        // messages are cleared, and not while the table is being built.
        std::function<int()> call;
        int result;
        const char* message;
    };
    // Nothing is excluded, so type 22 fails for being unknown and not for being filtered out. Two
    // of the lambdas hold it by reference, so it must outlive the table.
    TAlgorithmSet none;
    // Indexes 2 and 15 are the gaps in the numbering and 24 is the first past its end. Results
    // that are not numbers are turned into 0 or 1; for LoadBitRates, 1 means that the list was
    // exactly the single "not supported" entry.
    const Case cases[] = {
        { [] { return AlgoTypeToAlgoIndex(22); }, 1, "Unknown algorithm in AlgoTypeToAlgoIndex" },
        { [] { return AlgoIndexToAlgoType(2); }, 1, "Unknown algorithm in AlgoIndexToAlgoType" },
        { [] { return AlgoIndexToAlgoType(15); }, 1, "Unknown algorithm in AlgoIndexToAlgoType" },
        { [] { return AlgoIndexToAlgoType(24); }, 1, "Unknown algorithm in AlgoIndexToAlgoType" },
        { [&] { bool u; return AlgoIndexForVisualControl(22, none, u); }, 1,
            "Unknown algorithm in AlgoIndexForVisualControl" },
        { [&] { return AlgoTypeFromVisualControl(22, none); }, 1, "Unknown algorithm in AlgoTypeFromVisualControl" },
        { [] { return BitRateFromVisualControl(0, 22); }, 7, "Unknown algorithm in BitRateFromVisualControl" },
        { [] { return RateFromModeSettings(22, 1, 1); }, 0, "Unknown algorithm in RateFromModeSettings" },
        { [] { return int(IsImuxModeAvailable(22, 1, 13)); }, 0, "Unknown algorithm in IsImuxModeAvailable" },
        { [] { return int(LoadBitRates(22, 0, utCassedo) == QList<QByteArray> { "Mode not supported yet" }); }, 1,
            "Unknown algorithm in LoadBitRates" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        capture.Messages.clear();
        EXPECT_EQ(c.call(), c.result);
        // Comparing the whole list also catches a message that is reported twice.
        EXPECT_EQ(capture.Messages, QList<QByteArray> { c.message });
    }
}

// With no handler installed the text must go to the console, and the fallback value must still be
// returned.
TEST(CassedoTallisarAlgorithms, WithoutAWindowTheMessageIsAConsoleLine)
{
    const auto old = UnitEventSinks().ShowMessage;
    UnitEventSinks().ShowMessage = nullptr;
    const qsizetype before = Console().Lines().size();
    EXPECT_EQ(AlgoTypeToAlgoIndex(200), 1);
    // Put back by hand before the ASSERT below, which would leave the test on failure and keep the
    // handler empty for the tests that follow.
    UnitEventSinks().ShowMessage = old;
    // Fatal, because last() needs a non-empty list and would otherwise show an older line.
    ASSERT_GT(Console().Lines().size(), before);
    EXPECT_EQ(Console().Lines().last(), "Unknown algorithm in AlgoTypeToAlgoIndex");
}

// Each level up to 3 adds to the one below: level 1 brings 3, 7, 10 and 11, level 2 brings 5 and
// 8, level 3 brings 12, 13 and 18. Level 9 gives the same set as 3, so higher levels keep the last
// known set.
TEST(CassedoTallisarAlgorithms, MaskOfOfferedAlgorithmsByFirmwareLevel)
{
    struct Case { int level; QList<int> types; };
    const Case cases[] = {
        { 0, { 0, 1, 2, 15, 17 } },
        { 1, { 0, 1, 2, 3, 7, 10, 11, 15, 17 } },
        { 2, { 0, 1, 2, 3, 5, 7, 8, 10, 11, 15, 17 } },
        { 3, { 0, 1, 2, 3, 5, 7, 8, 10, 11, 12, 13, 15, 17, 18 } },
        { 9, { 0, 1, 2, 3, 5, 7, 8, 10, 11, 12, 13, 15, 17, 18 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(TypesOf(SupportedAlgorithmMask(c.level, false)), c.types);
    }
}

// Passing true makes the option flags decide, and the level of 0 then no longer limits the set.
TEST(CassedoTallisarAlgorithms, MaskFromTheOptionFlagsWhenNoFirmwareIsKnown)
{
    struct Case {
        QByteArray ini;
        QList<int> types;
    };
    const QList<int> base { 0, 1, 2 };
    // A flag counts as set when its value is a number above zero: 2 and " 3" are on, while " 0 ",
    // -1 and "yes" are off. A missing flag is off too, so an empty section still offers the MPEG
    // types. MPEGNotSupported wins over ExtendedMPEGSupported, but the linear types 15 and 17
    // depend on their own flag alone.
    const Case cases[] = {
        { "", { 0, 1, 2, 3, 5, 7, 8, 10, 11 } },
        { "MPEGNotSupported=1\r\n", base },
        { "MPEGNotSupported= 0 \r\nExtendedMPEGSupported=1\r\n", { 0, 1, 2, 3, 5, 7, 8, 10, 11, 12, 13, 18 } },
        { "MPEGNotSupported=2\r\nExtendedMPEGSupported=1\r\n", base },
        { "MPEGNotSupported=yes\r\nLinearAlgosSupported=1\r\n", { 0, 1, 2, 3, 5, 7, 8, 10, 11, 15, 17 } },
        { "MPEGNotSupported=1\r\nLinearAlgosSupported=-1\r\n", base },
        { "MPEGNotSupported=1\r\nLinearAlgosSupported= 3\r\n", { 0, 1, 2, 15, 17 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.constData());
        TempProgramFolders folders;
        folders.WriteDataFile("ConfigOptions.ini", "[CassedoAlgorithms]\r\n" + c.ini);
        ResetDataFolderCache();
        // The flags are kept after the first read, so without this each case would be judged by
        // the values of the one before.
        ResetCassedoAlgorithmFlags();
        EXPECT_EQ(TypesOf(SupportedAlgorithmMask(0, true)), c.types);
    }
    // The last case's flags and folder would otherwise stay cached and reach later tests, although
    // the temporary folder is gone by now.
    ResetCassedoAlgorithmFlags();
    ResetDataFolderCache();
}

TEST(CassedoTallisarAlgorithms, OptionFlagsAreReadOncePerRun)
{
    TempProgramFolders folders;
    folders.WriteDataFile("ConfigOptions.ini", "[CassedoAlgorithms]\r\nLinearAlgosSupported=1\r\n");
    ResetDataFolderCache();
    ResetCassedoAlgorithmFlags();
    EXPECT_TRUE(IsLinearAlgosSupportedSet());
    EXPECT_FALSE(IsMpegNotSupportedSet());
    // Both values are reversed on disk, so the next two checks fail if either flag is read from
    // the file again.
    folders.WriteDataFile("ConfigOptions.ini", "[CassedoAlgorithms]\r\nLinearAlgosSupported=0\r\nMPEGNotSupported=1\r\n");
    EXPECT_TRUE(IsLinearAlgosSupportedSet());
    EXPECT_FALSE(IsMpegNotSupportedSet());
    ResetCassedoAlgorithmFlags(); // a restart
    EXPECT_FALSE(IsLinearAlgosSupportedSet());
    EXPECT_TRUE(IsMpegNotSupportedSet());
    ResetCassedoAlgorithmFlags();
    ResetDataFolderCache();
}

// A position counts only the types that are not excluded, so with 0, 1, 2, 15 and 17 offered, type
// 15 is at 3 and type 17 at 4. An excluded type gets position 1 and sets the unsupported flag.
TEST(CassedoTallisarAlgorithms, ListPositionsSkipExcludedTypes)
{
    // Firmware level 0: types 0, 1, 2, 15, 17 in the list.
    const TAlgorithmSet excluded = ExcludedAlgorithms(SupportedAlgorithmMask(0, false));
    struct Case { int type, position; bool unsupported; };
    const Case cases[] = { { 0, 0, false }, { 2, 2, false }, { 15, 3, false }, { 17, 4, false }, { 3, 1, true },
        { 16, 1, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts as the opposite of what is expected, so a function that leaves the flag unwritten
        // fails.
        bool unsupported = !c.unsupported;
        EXPECT_EQ(AlgoIndexForVisualControl(c.type, excluded, unsupported), c.position);
        EXPECT_EQ(unsupported, c.unsupported);
        // Only offered types can be turned back: excluded type 3 reports position 1, which belongs
        // to type 1.
        if (!c.unsupported) {
            EXPECT_EQ(AlgoTypeFromVisualControl(c.position, excluded), c.type);
        }
    }
    MessageCapture capture;
    // Five types are offered, so 5 is the first position past the end. It and -1 both fall back to
    // type 1, with one message each.
    EXPECT_EQ(AlgoTypeFromVisualControl(5, excluded), 1);
    EXPECT_EQ(AlgoTypeFromVisualControl(-1, excluded), 1);
    EXPECT_EQ(capture.Messages.size(), 2);
}

// Mode 3 is limited by rate for some types only: type 3 loses it at rates 16 and 17, type 12 only
// at 17, and types 0 and 5 keep it at 17. Types 8 and 14 refuse modes 1 and 2 respectively, even
// at the lowest rate, 13.
TEST(CassedoTallisarModes, MpegModeAvailability)
{
    struct Case { int type, rate, mode; bool available; };
    const Case cases[] = {
        { 3, 17, 3, false }, { 3, 16, 3, false }, { 12, 16, 3, true }, { 12, 17, 3, false }, { 3, 15, 3, true },
        { 3, 13, 1, true }, { 3, 13, 2, true }, { 8, 13, 1, false }, { 14, 13, 2, false }, { 18, 13, 0, true },
        { 5, 17, 3, true }, { 4, 17, 1, true }, { 0, 17, 3, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " rate " << c.rate << " mode " << c.mode);
        EXPECT_EQ(IsMpegModeAvailable(c.type, c.rate, c.mode), c.available);
    }
}

// The rate code decides, not the bandwidth: for type 0 with imux 1, rate 2 is allowed and rate 3
// is not, though both are 128 kbs. The limits also differ by type, so rate 17 with imux 5 is
// allowed for type 4 and refused for types 3, 5 and 8.
TEST(CassedoTallisarModes, ImuxModeAvailability)
{
    struct Case { int type, imux, rate; bool available; };
    const Case cases[] = {
        { 0, 0, 5, true }, { 0, 1, 2, true }, { 0, 1, 3, false }, { 0, 4, 1, false },
        { 1, 0, 1, true }, { 2, 1, 9, false },
        { 3, 1, 13, true }, { 3, 1, 14, false }, { 3, 2, 14, true }, { 3, 2, 15, false }, { 3, 3, 17, true },
        { 3, 4, 14, true }, { 3, 8, 13, false }, { 3, 5, 16, true }, { 3, 5, 17, false }, { 3, 6, 16, true },
        { 3, 6, 17, false }, { 3, 0, 13, false }, { 3, 7, 14, false },
        { 4, 2, 17, true }, { 4, 5, 17, true }, { 4, 8, 14, true }, { 4, 3, 14, false },
        { 5, 7, 14, true }, { 5, 7, 13, false }, { 5, 5, 17, false }, { 5, 2, 14, false },
        { 8, 5, 16, true }, { 8, 5, 17, false }, { 8, 5, 12, false },
        { 13, 5, 12, true }, { 13, 1, 13, true }, { 13, 7, 14, false },
        { 7, 1, 18, true }, { 17, 0, 24, false }, { 6, 1, 28, false }, { 21, 1, 46, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " imux " << c.imux << " rate " << c.rate);
        EXPECT_EQ(IsImuxModeAvailable(c.type, c.imux, c.rate), c.available);
    }
}

TEST(CassedoTallisarModes, ModeAndRateTexts)
{
    // The last argument changes the text of mode 3 for type 3 only when it is 3; type 5 with the
    // same values gets plain "Mono".
    EXPECT_EQ(MpegModeText(3, 3, 13, 3), "Mono (DD)");
    EXPECT_EQ(MpegModeText(3, 3, 13, 2), "Mono");
    EXPECT_EQ(MpegModeText(5, 3, 13, 3), "Mono");
    EXPECT_EQ(MpegModeText(12, 1, 13, 0), "Joint Stereo");
    EXPECT_EQ(MpegModeText(12, 4, 13, 0), "Unknown");
    EXPECT_EQ(MpegModeText(7, 0, 18, 0), "N/A");

    // The before text shows whether the output was written. An expected "x" means the function
    // must leave the caller's text alone, as for channel value 2 of type 15, so callers need to
    // set a default first.
    struct Case { int type, value; const char* before; const char* channel; const char* sample; };
    const Case cases[] = {
        { 0, 0, "x", "Stereo", "N/A" }, { 0, 1, "x", "Mono", "N/A" }, { 15, 2, "x", "x", "N/A" },
        { 7, 0, "x", "N/A", "N/A" }, { 3, 1, "x", "N/A", "48 kHz" }, { 4, 4, "x", "x", "22.05 kHz" },
        { 14, 5, "x", "x", "16 kHz" }, { 18, 6, "x", "N/A", "x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
        QByteArray channel = c.before;
        ChannelModeText(c.type, c.value, channel);
        EXPECT_EQ(channel, c.channel);
        QByteArray sample = c.before;
        SampleRateText(c.type, c.value, sample);
        EXPECT_EQ(sample, c.sample);
    }
    EXPECT_EQ(ImuxModeText(6), "CDQ/H221");
    EXPECT_EQ(ImuxModeText(7), "L3");
    EXPECT_EQ(ImuxModeText(8), "?");
    // The item list has an entry at 8 where ImuxModeText already answers "?". Using value() makes
    // a shorter list fail the comparison instead of reading out of range.
    EXPECT_EQ(ImuxModeItems().value(8), "MusicTaxi");
}

// The low list is ordered 22.05, 24, 16 kHz, which are codes 4, 3, 5, while in the normal list
// position and code are equal. Code 3 is thus at position 3 normally and at 1 in the low list.
TEST(CassedoTallisarModes, SampleRateRadioPositions)
{
    struct Case { int position; bool low; int code; };
    // Positions outside the list give code 1 normally but 0 for the low list.
    const Case cases[] = { { 0, false, 0 }, { 2, false, 2 }, { 3, false, 3 }, { 4, false, 1 }, { -1, false, 1 },
        { 0, true, 4 }, { 1, true, 3 }, { 2, true, 5 }, { 3, true, 0 }, { 7, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " low " << c.low);
        EXPECT_EQ(SampleRateFromVisualControl(c.position, c.low), c.code);
    }
    struct Back { int code; bool low; int position; };
    // Codes that the chosen list does not contain select position 1 in both lists, as code 4 does
    // normally and code 0 does in the low list.
    const Back backs[] = { { 0, false, 0 }, { 1, false, 1 }, { 2, false, 2 }, { 3, false, 3 }, { 4, false, 1 },
        { 4, true, 0 }, { 5, true, 2 }, { 3, true, 1 }, { 0, true, 1 } };
    for (const Back& b : backs) {
        SCOPED_TRACE(testing::Message() << "code " << b.code << " low " << b.low);
        EXPECT_EQ(SampleRateIndexForVisualControl(b.code, b.low), b.position);
    }
    // The parentheses around the list keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(SampleRateItems(true), (QList<QByteArray> { "22.05 kHz", "24 kHz", "16 kHz" }));
    EXPECT_EQ(SampleRateItems(false), (QList<QByteArray> { "44.1 kHz", "48 kHz", "32 kHz", "24 kHz" }));
}

TEST(CassedoTallisarChannels, BChannelStates)
{
    struct Case {
        int state;
        bool inUse;
        const char* text;
        quint32 colour;
        TLedTally tally;
        bool up;
    };
    // The in-use flag matters for state 0, where it switches both colour and tally. Only states 2
    // and 3 count as up. Unknown state 4 takes the colour and tally of an unused state 0 even
    // though it is in use.
    const Case cases[] = {
        { 0, true, "", 255, TLedTally::On, false }, { 0, false, "", 8421504, TLedTally::Off, false },
        { 1, false, "Waiting...", 255, TLedTally::Flash, false },
        { 2, true, "Connecting", 65280, TLedTally::Flash, true }, { 3, false, "Active", 65280, TLedTally::On, true },
        { 4, true, "?", 8421504, TLedTally::Off, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " in use " << c.inUse);
        // Colour and text start with values no case expects, so an output that is not written
        // shows up.
        quint32 colour = 1;
        TLedTally tally = TLedTally::Flash;
        QByteArray text = "old";
        EXPECT_EQ(ConnectionStateText(c.state, colour, tally, text, c.inUse), c.up);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(tally, c.tally);
    }
}

TEST(CassedoTallisarTexts, NumberedEntriesAreFoundByTheirNumber)
{
    struct Case { const char* text; int number; };
    // The number is what stands before the first dot, blanks ignored, so "2.5. Two dots" gives 2.
    // Without a dot, or with no number before it, the result is 0.
    const Case cases[] = { { "3. Studio A", 3 }, { "12.x", 12 }, { " 7 . Far", 7 }, { "Studio", 0 },
        { "A. B", 0 }, { ".5", 0 }, { "", 0 }, { "2.5. Two dots", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberPrefix(c.text), c.number);
    }
    EXPECT_EQ(NumberedText(3, "Studio A"), "3. Studio A");
    // Entries match by number, not by leading text: 1 skips "10. Ten" and takes the first of the
    // two entries numbered 1. An entry without a number counts as 0, so searching for 0 finds
    // "Manual".
    const QList<QByteArray> items { "10. Ten", "1. One", "Manual", "1. Again" };
    EXPECT_EQ(IndexOfNumberedItem(1, items), 1);
    EXPECT_EQ(IndexOfNumberedItem(0, items), 2);
    EXPECT_EQ(IndexOfNumberedItem(11, items), -1);
    EXPECT_EQ(RemoveBlanks(" 1 2  3 "), "123");
    // The conversion wraps -1 to the largest 32-bit value, which must print unsigned and not as
    // -1.
    EXPECT_EQ(UnsignedText(quint32(-1)), "4294967295");
    EXPECT_TRUE(EitherByteSet(0, 3));
    EXPECT_FALSE(EitherByteSet(0, 0));
    EXPECT_TRUE(IsRurA16StereoRate(0, 8));
    EXPECT_FALSE(IsRurA16StereoRate(1, 8));
    EXPECT_FALSE(IsRurA16StereoRate(0, 2));
}

// Each byte holds two bars, the low nibble first: 0xF2 gives 2 and 15, 0x07 gives 7 and 0.
TEST(CassedoTallisarMeters, LevelBarsFromTheNibbles)
{
    const int xs[4] = { 10, 20, 30, 40 };
    // LEDs 4 wide and 3 high; bottom LED's top at y 100.
    const QList<TLevelMeterGeometry> bars = LevelMetersGeometry(0xF2, 0x07, 4, 3, xs, 100);
    ASSERT_EQ(bars.size(), 4);
    const int counts[4] = { 2, 15, 7, 0 };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The background is the same for every level, even 0, as it covers the full 15 LEDs. LEDs
        // are 3 + 1 = 4 apart, so the top one is 14 * 4 = 56 above the bottom one. The background
        // starts at 45 and is 57 high, one pixel inside the LED column at both ends.
        EXPECT_EQ(bars[i].Background, QRect(xs[i], 100 - 56 + 1, 5, 56 + 3 - 2));
        // Fatal, because the loop below indexes both lists up to this count.
        ASSERT_EQ(bars[i].Leds.size(), counts[i]);
        for (int led = 0; led < counts[i]; ++led) {
            EXPECT_EQ(bars[i].Leds[led], QRect(xs[i], 100 - led * 4, 5, 3));
            // Overload starts at the fifteenth LED, which only a full nibble of 15 reaches.
            EXPECT_EQ(bars[i].Overload[led], led == 14);
        }
    }
    // The function takes counts above a nibble's 15. With 17 LEDs, the first 14 are normal and the
    // last three are overload, so overload is a threshold and not a mark on one LED.
    const TLevelMeterGeometry tall = LevelMeterGeometry(17, 4, 3, 0, 100);
    EXPECT_EQ(tall.Overload, QList<bool>(14, false) + QList<bool>(3, true));
}
