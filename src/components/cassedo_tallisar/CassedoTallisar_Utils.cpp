/*
 * Translates algorithm, rate, sample-rate and IMUX codes into display texts, list positions and
 * unit settings, and back, and decides which combinations are offered. Two constant tables, one
 * indexed by algorithm type and one by rate code, feed the lookups; a code outside them gives a
 * fallback, in some functions with a message to the operator. A list position has meaning only
 * beside the list it came from, so both directions need the same type, exclusion set or low-rate
 * choice. The only changing state is three cached option flags, read on first use and kept until
 * ResetCassedoAlgorithmFlags. Small helpers for packet latency, numbered texts and level meter
 * geometry complete the set.
 */
#include "cassedo_tallisar/CassedoTallisar_Utils.h"

#include "base/Unit_Event_Sinks.h"
#include "settings/KCS_Global.h"
#include "settings/Unit_Types.h"
#include "util/Console.h"

#include <array>
#include <atomic>
#include <initializer_list>

namespace {

// A code outside its table: the operator is told (the unit message box),
// or the console when no window answers.
void UnknownAlgorithm(const char* routine)
{
    // Reporting does not stop the caller: each one goes on to return its own fallback value.
    const QByteArray text = QByteArray("Unknown algorithm in ") + routine;
    if (UnitEventSinks().ShowMessage)
        UnitEventSinks().ShowMessage(text);
    else
        Console().AddLine(text);
}

// The algorithm type is not stored: it is the row's place in the table, so rows must not be
// reordered.
struct TAlgorithmRow {
    const char* Text;
    int Index; // the unit's algorithm index
};

// Type and index run in different orders: type 2 has index 3 and type 4 has index 18. Indexes 2
// and 15 belong to no row. An entry missing here would still compile and leave a null Text in the
// last row.
constexpr std::array<TAlgorithmRow, MaxAlgorithmType + 1> Algorithms { {
    { "qel-X16", 0 }, { "Reve-D 16", 1 }, { "Reve-D 24", 3 }, { "MPEG L2", 4 }, { "MPEG2 L2", 18 },
    { "MPEG L3", 5 }, { "MPEG L3 VBR", 16 }, { "G.722", 6 }, { "MPEG4 AAC LD", 7 },
    { "MPEG4 AAC-ELD LOAS", 17 }, { "G.711 A-Law", 8 }, { "G.711 u-Law", 9 }, { "MPEG2 AAC LC ADTS", 10 },
    { "MPEG4 AAC LC LOAS", 11 }, { "MPEG4 AAC-HE", 19 }, { "Linear/PCM16", 13 }, { "Linear/PCM20", 20 },
    { "Linear/PCM24", 14 }, { "MPEG4 AAC LC ADTS", 12 }, { "AES 16 Passthrough", 21 },
    { "AES 20 Passthrough", 22 }, { "AES 24 Passthrough", 23 },
} };

// One row per rate code, the code being the row's place. The same numbers recur in several rows,
// so a UnitRateValue or ListPosition leads back to a code only together with the algorithm type.
struct TRateRow {
    const char* Text;
    // Kilobits per second divided by 8: 64 kbs gives 8, 1.536 kbs in the table's notation gives
    // 192. No row holds 0, which PacketBufferMs relies on when it divides.
    int BytesPerMs;
    int MinimumPacket;
    int IsdnChannels;
    // The v or the q that RateFromModeSettings takes, depending on the algorithm type.
    int UnitRateValue;
    // Position in the type's rate list, counted for type 1 in rows 1 to 8; -1 means the code
    // stands in no list.
    int ListPosition;
};

// Codes 0, 28-33 and 38-46 count 32 bytes per ms whatever their text says.
constexpr std::array<TRateRow, MaxRateCode + 1> Rates { {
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
} };

// What a code above 46 counts as.
constexpr TRateRow UnknownRate { "?", 32, 0, 1, 0, -1 };

// Negative codes take the UnknownRate row as well. Both results are static constants, so the
// reference stays valid after the call.
const TRateRow& RateRow(int rate)
{
    return rate >= 0 && rate <= MaxRateCode ? Rates[size_t(rate)] : UnknownRate;
}

// The rate list of an algorithm type: its entries and the rate code of each
// position, and the code of a position outside it.
struct TRateList {
    // Entries and Codes run in parallel by position. Codes may be the longer list, as for type 3
    // with IMUX mode 4, which shows two entries but keeps five codes.
    QList<QByteArray> Entries;
    QList<int> Codes;
    int Fallback = 0;
};

// Both ends are included: CodeRange(2, 8) gives seven codes, one for each reveD16 entry.
QList<int> CodeRange(int first, int last)
{
    QList<int> codes;
    for (int c = first; c <= last; ++c)
        codes.append(c);
    return codes;
}

// False for a type above 21.
bool RateListOf(int type, int imux, int unitType, TRateList& list)
{
    // These entries are spaced differently from the texts in Rates, so a RateText result cannot be
    // looked up in them; go through the code or the position instead.
    static const QList<QByteArray> reveD16 { "64 kbs  7 kHz Mono", "128 kbs  7 kHz Stereo", "128 kbs  15 kHz Mono",
        "192 kbs  12 kHz Stereo", "192 kbs  22 kHz Mono", "256 kbs  15 kHz Stereo", "384 kbs  22 kHz Stereo" };
    static const QList<QByteArray> mpeg { "64 kbs", "128 kbs", "192 kbs", "256 kbs", "384 kbs" };
    // The imux argument matters only for type 3 and unitType only for type 2, and both change just
    // the shown entries. A new case that let them change Codes would break
    // BitRateFromVisualControl, which passes 0 for both.
    switch (type) {
    case 0: list = { reveD16, CodeRange(2, 8), 2 }; return true;
    // One extra entry in front shifts the list against type 0: code 2 is at position 1 here and at
    // position 0 there. RateIndexForVisualControl makes up for this.
    case 1: list = { QList<QByteArray> { "64 kbs  3.5 kHz Stereo" } + reveD16, CodeRange(1, 8), 2 }; return true;
    case 2:
        list = { { "192 kbs 15 kHz Mono", "384 kbs 15 kHz Stereo", "256 kbs 22 kHz Mono",
                     unitType == utPellaro || unitType == utMivane ? "576 kbs 22 kHz Stereo"
                                                                   : "512/576 kbs 22 kHz Stereo" },
            CodeRange(9, 12), 9 };
        return true;
    case 3: case 8: case 9: case 12: case 13: case 18:
        list = { type == 3 && imux == 4 ? mpeg.mid(0, 2) : mpeg, CodeRange(13, 17), 13 };
        return true;
    // Fallback 0 is the "Rate not set" row, so a position outside this list selects no rate.
    case 4: list = { mpeg.mid(0, 2), CodeRange(13, 14), 0 }; return true;
    case 5: list = { mpeg.mid(0, 4), CodeRange(13, 16), 13 }; return true;
    case 6:
        list = { { "Quality 0", "Quality 1", "Quality 2", "Quality 3", "Quality 4", "Quality 5" }, CodeRange(28, 33), 0 };
        return true;
    case 7: list = { { "64 kbs Mono" }, { 18 }, 18 }; return true;
    case 10: case 11: list = { { "64 kbs Mono" }, { 19 }, 19 }; return true;
    case 14:
        list = { { "12 kbs", "24 kbs", "32 kbs", "48 kbs", "56 kbs", "64 kbs" }, CodeRange(38, 43), 0 };
        return true;
    case 15:
        list = { { "512 kbs  15 kHz Mono", "1.024 kbs  15 kHz Stereo", "768 kbs  20 kHz Mono",
                     "1.536 kbs  20 kHz Stereo" },
            CodeRange(20, 23), 20 };
        return true;
    case 16:
        list = { { "640 kbs  15 kHz Mono", "1.280 kbs  15 kHz Stereo", "960 kbs  20 kHz Mono",
                     "1.920 kbs  20 kHz Stereo" },
            CodeRange(34, 37), 34 };
        return true;
    case 17:
        list = { { "768 kbs  15 kHz Mono", "1.536 kbs  15 kHz Stereo", "1.152 kbs  20 kHz Mono",
                     "2.304 kbs  20 kHz Stereo" },
            CodeRange(24, 27), 24 };
        return true;
    case 19: list = { { "1.536 kbs" }, { 44 }, 0 }; return true;
    case 20: list = { { "1.920 kbs" }, { 45 }, 0 }; return true;
    case 21: list = { { "2.304 kbs" }, { 46 }, 0 }; return true;
    // Negative types end here too, and the caller's list is left as it was.
    default: return false;
    }
}

} // namespace

// ---- Texts ----------------------------------------------------------------------------------

QByteArray AlgorithmText(int type)
{
    // Gives "?" without telling the operator, unlike the type and index conversions below.
    return type >= 0 && type <= MaxAlgorithmType ? QByteArray(Algorithms[size_t(type)].Text) : QByteArray("?");
}

QByteArray RateText(int rate) { return RateRow(rate).Text; }

// The position in this list is the IMUX mode number, so the order is fixed. Callers get a
// reference to one shared list.
const QList<QByteArray>& ImuxModeItems()
{
    static const QList<QByteArray> items { "MUCAS", "Clear Mode", "NB 128", "NB 384", "CCS", "H221", "CDQ/H221",
        "L3 Bonding", "MusicTaxi" };
    return items;
}

QByteArray ImuxModeText(int mode)
{
    // Mode 7 has a shorter text here than its "L3 Bonding" list entry, hence its own branch.
    if (mode >= 0 && mode <= 6)
        return ImuxModeItems()[mode];
    return mode == 7 ? QByteArray("L3") : QByteArray("?");
}

QByteArray MpegModeText(int type, int mode, int rate, int mcuOperatingMode)
{
    if (!IsMpegType(type))
        return "N/A";
    switch (mode) {
    case 0: return "Stereo";
    case 1: return "Joint Stereo";
    case 2: return "Dual Mono";
    // The "(DD)" form needs all three conditions: type 3, rate code 13 (64 kbs) and operating mode
    // 3.
    case 3: return type == 3 && rate == 13 && mcuOperatingMode == 3 ? "Mono (DD)" : "Mono";
    default: return "Unknown";
    }
}

// For the other types a value outside 0 and 1 leaves text as the caller passed it, so it must hold
// something sensible beforehand.
void ChannelModeText(int type, int value, QByteArray& text)
{
    if (OneOf(type, { 3, 5, 7, 8, 10, 11, 12, 13, 18 }))
        text = "N/A";
    else if (value == 0)
        text = "Stereo";
    else if (value == 1)
        text = "Mono";
}

namespace {
// The position is the sample rate code; LowRateCodes and the two list functions refer to it by
// number.
constexpr std::array<const char*, 6> SampleRates { "44.1 kHz", "48 kHz", "32 kHz", "24 kHz", "22.05 kHz",
    "16 kHz" };
// The low-rate list of type 4, by radio position.
constexpr std::array<int, 3> LowRateCodes { 4, 3, 5 };
} // namespace

// An MPEG type with a code outside 0 to 5 leaves text unchanged.
void SampleRateText(int type, int code, QByteArray& text)
{
    if (!IsMpegType(type))
        text = "N/A";
    else if (code >= 0 && code <= 5)
        text = SampleRates[size_t(code)];
}

// The low-rate list reads 22.05, 24, 16 kHz, so its positions are not codes. The full list holds
// codes 0 to 3 in order, where position and code agree.
QList<QByteArray> SampleRateItems(bool lowRateList)
{
    QList<QByteArray> items;
    if (lowRateList)
        for (int code : LowRateCodes)
            items.append(SampleRates[size_t(code)]);
    else
        for (int code = 0; code <= 3; ++code)
            items.append(SampleRates[size_t(code)]);
    return items;
}

// ---- Algorithm type and index ----------------------------------------------------------------

int AlgoTypeToAlgoIndex(int type)
{
    // The fallback 1 is also the proper index of type 1, so the result alone does not show that
    // the type was unknown.
    if (type < 0 || type > MaxAlgorithmType) {
        UnknownAlgorithm("AlgoTypeToAlgoIndex");
        return 1;
    }
    return Algorithms[size_t(type)].Index;
}

int AlgoIndexToAlgoType(int index)
{
    // Searches the table because the indexes are neither sorted nor complete: 18 yields type 4,
    // while 2 matches no row and ends in the message and type 1.
    for (int type = 0; type <= MaxAlgorithmType; ++type)
        if (Algorithms[size_t(type)].Index == index)
            return type;
    UnknownAlgorithm("AlgoIndexToAlgoType");
    return 1;
}

// Turns a type into its position in a list that leaves out the excluded types. An excluded type
// sets unsupported and returns 1 without a message; a type outside the table gives the message but
// leaves unsupported false.
int AlgoIndexForVisualControl(int type, const TAlgorithmSet& excluded, bool& unsupported)
{
    unsupported = false;
    if (type < 0 || type > MaxAlgorithmType) {
        UnknownAlgorithm("AlgoIndexForVisualControl");
        return 1;
    }
    if (excluded.test(size_t(type))) {
        unsupported = true;
        return 1;
    }
    // Each excluded type below this one moves it up a place: with types 1 and 2 excluded, type 5
    // lands at 5 - 2 = 3.
    int position = type;
    for (int t = 0; t < type; ++t)
        if (excluded.test(size_t(t)))
            --position;
    return position;
}

// Reverses AlgoIndexForVisualControl, given the same excluded set. With types 1 and 2 excluded,
// position 3 passes types 0, 3 and 4 and returns 5.
int AlgoTypeFromVisualControl(int position, const TAlgorithmSet& excluded)
{
    int seen = 0;
    // A negative position, such as a list without a selection, skips the loop and goes straight to
    // the message.
    for (int type = 0; type <= MaxAlgorithmType && position >= 0; ++type) {
        if (excluded.test(size_t(type)))
            continue;
        if (seen++ == position)
            return type;
    }
    UnknownAlgorithm("AlgoTypeFromVisualControl");
    return 1;
}

// Bit n of the mask stands for type n, and a clear bit excludes it. Passing on a
// SupportedAlgorithmMask result gives the set that the two list conversions above expect.
TAlgorithmSet ExcludedAlgorithms(quint32 mask)
{
    TAlgorithmSet excluded;
    for (int type = 0; type <= MaxAlgorithmType; ++type)
        if (!(mask & (1u << type)))
            excluded.set(size_t(type));
    return excluded;
}

// ---- Rates ------------------------------------------------------------------------------------

QList<QByteArray> LoadBitRates(int type, int imux, int unitType)
{
    // An unknown type still yields one entry, so the caller has a text to show.
    TRateList list;
    if (!RateListOf(type, imux, unitType, list)) {
        UnknownAlgorithm("LoadBitRates");
        return { "Mode not supported yet" };
    }
    return list.Entries;
}

int BitRateFromVisualControl(int position, int type)
{
    TRateList list;
    // The entries that depend on the IMUX mode or the unit type change no code.
    if (!RateListOf(type, 0, 0, list)) {
        UnknownAlgorithm("BitRateFromVisualControl");
        return 7;
    }
    // For type 0, position 5 gives code 7, and RateIndexForVisualControl(7, 0) gives 5 again. A
    // position of -1 takes the type's fallback.
    return position >= 0 && position < list.Codes.size() ? list.Codes[position] : list.Fallback;
}

int RateIndexForVisualControl(int rate, int type)
{
    // The table counts codes 1 to 8 from the type 1 list. The type 0 list starts at code 2, so its
    // positions are one lower; code 1 comes out as -1 there.
    const int position = RateRow(rate).ListPosition;
    return type == 0 ? position - 1 : position;
}

int RateToModeSettings(int rate) { return RateRow(rate).UnitRateValue; }

// Types 0 to 2 and 15 to 17 are decided by v, the other types by q or by the type alone. The type
// is essential: v = 15 means code 8 for type 1 but code 23 for type 15.
int RateFromModeSettings(int type, int v, int q)
{
    // The last argument covers unknown values and also a regular one left out of the pairs: v = 13
    // reaches code 7 this way for types 0 to 2, and q = 3 reaches code 16.
    auto pick = [](int value, std::initializer_list<std::pair<int, int>> pairs, int otherwise) {
        for (const auto& [from, to] : pairs)
            if (from == value)
                return to;
        return otherwise;
    };
    switch (type) {
    case 0: case 1: case 2:
        return pick(v, { { 1, 1 }, { 3, 2 }, { 5, 3 }, { 7, 4 }, { 9, 5 }, { 11, 6 }, { 15, 8 }, { 25, 9 },
                           { 27, 10 }, { 29, 11 }, { 31, 12 } },
            7);
    case 3: case 4: case 5: case 8: case 9: case 12: case 13: case 18:
        return pick(q, { { 0, 13 }, { 1, 14 }, { 2, 15 }, { 4, 17 } }, 16);
    // The quality codes are consecutive, so q is added to the first one: q = 2 gives 30. Anything
    // outside 0 to 5 becomes 0, rate not set.
    case 6: return q >= 0 && q <= 5 ? 28 + q : 0;
    case 7: return 18;
    case 10: case 11: return 19;
    case 14: return q >= 0 && q <= 5 ? 38 + q : 0;
    case 15: return pick(v, { { 7, 20 }, { 11, 22 }, { 15, 23 } }, 21);
    case 16: return pick(v, { { 17, 34 }, { 19, 35 }, { 21, 36 }, { 23, 37 } }, 0);
    case 17: return pick(v, { { 25, 24 }, { 29, 26 }, { 31, 27 } }, 25);
    case 19: return 44;
    case 20: return 45;
    case 21: return 46;
    default: UnknownAlgorithm("RateFromModeSettings"); return 0;
    }
}

int RateBytesPerMillisecond(int rate) { return RateRow(rate).BytesPerMs; }
int MinimumPacketSize(int rate) { return RateRow(rate).MinimumPacket; }
int IsdnChannelCount(int rate) { return RateRow(rate).IsdnChannels; }

// Among rows 1 to 8 of Rates these are the stereo codes; 2, 4 and 6 are mono.
bool IsRurA16StereoRate(int type, int rate) { return type == 0 && OneOf(rate, { 1, 3, 5, 7, 8 }); }

// ---- Sample rates --------------------------------------------------------------------------------

int SampleRateFromVisualControl(int position, bool lowRateList)
{
    if (lowRateList)
        return position >= 0 && position < int(LowRateCodes.size()) ? LowRateCodes[size_t(position)] : 0;
    // In the full list the position is the code itself; anything outside it becomes code 1, 48
    // kHz.
    return position >= 0 && position <= 3 ? position : 1;
}

int SampleRateIndexForVisualControl(int code, bool lowRateList)
{
    // Follows the order of LowRateCodes and must change with it. Code 3 and every code not in that
    // list select position 1, 24 kHz.
    if (lowRateList)
        return code == 4 ? 0 : code == 5 ? 2 : 1;
    return OneOf(code, { 0, 2, 3 }) ? code : 1;
}

// ---- Availability ---------------------------------------------------------------------------------

bool IsMpegModeAvailable(int type, int rate, int mode)
{
    // Types not listed here accept every mode at every rate, so the two rules below never reach
    // them.
    if (!OneOf(type, { 3, 8, 9, 12, 13, 14, 18 }))
        return true;
    // Mono is refused at 384 kbs (code 17), and at 256 kbs (code 16) for all listed types but 12.
    if (mode == 3 && (rate == 17 || (rate == 16 && type != 12)))
        return false;
    // Of the listed types, only type 3 offers joint stereo and dual mono.
    return !((mode == 1 || mode == 2) && type != 3);
}

bool IsImuxModeAvailable(int type, int imux, int rate)
{
    // Rate codes 13 to 17 are 64, 128, 192, 256 and 384 kbs, so "rate != 17" rules out 384 kbs and
    // "rate == 14" asks for 128. Tests with only an upper bound also accept the codes below 13.
    switch (type) {
    case 0: return OneOf(imux, { 0, 2, 3 }) || (imux == 1 && (rate == 1 || rate == 2));
    case 1: case 2: return imux == 0;
    case 3:
        switch (imux) {
        case 1: return rate == 13;
        case 2: return rate <= 14;
        case 3: return rate <= 17;
        case 4: case 8: return rate == 14;
        case 5: return rate != 17;
        case 6: return rate >= 13 && rate <= 16;
        default: return false;
        }
    case 4:
        switch (imux) {
        case 1: return rate == 13;
        case 2: case 5: return true;
        case 4: case 8: return rate == 14;
        default: return false;
        }
    case 5:
        switch (imux) {
        case 1: return rate == 13;
        case 5: return rate != 17;
        case 7: case 8: return rate == 14;
        default: return false;
        }
    case 8: return (imux == 1 && rate == 13) || (imux == 5 && rate >= 13 && rate <= 16);
    case 9: case 12: case 13: case 18: return (imux == 1 && rate == 13) || (imux == 5 && rate != 17);
    case 7: case 10: case 11: case 15: case 17: return imux == 1;
    // These types work with no IMUX mode, which is a regular answer and gives no message, unlike a
    // type outside the table.
    case 6: case 14: case 16: case 19: case 20: case 21: return false;
    default: UnknownAlgorithm("IsImuxModeAvailable"); return false;
    }
}

// ---- IP packet size and latency -------------------------------------------------------------------

namespace {
// k x D in ms: the buffer a packet of that size needs at the rate.
double PacketBufferMs(int rate, int packetSize, bool extended)
{
    // Bytes per ms times 8000 gives bits per second. At rate code 1, 8 becomes 64000, so 128 bytes
    // last 128 * 8 / 64000 * 1000 = 16 ms; the buffer is then 20.8 ms, or 32 ms when extended.
    const int bitRate = RateBytesPerMillisecond(rate) * 8000;
    const double duration = double(packetSize) * 8 / bitRate * 1000;
    return (extended ? 2.0 : 1.3) * duration;
}
} // namespace

bool IsPacketLatencyValid(int rate, int latencyMs, int packetSize, bool extended)
{
    // With the 20.8 ms of a 128-byte packet at 64 kbs, a latency of 21 passes and 20 does not.
    return packetSize > 0 && PacketBufferMs(rate, packetSize, extended) <= latencyMs;
}

double PacketLatencyRatio(int rate, int latencyMs, int packetSize, bool extended)
{
    // A packet size of 0 or less gives 1.0 here although IsPacketLatencyValid rejects it, so the
    // ratio cannot replace that check.
    if (packetSize <= 0)
        return 1.0;
    // A ratio above 1 means the packet needs more buffer than the latency allows: 20.8 ms against
    // 16 gives 1.3. The lower limit of 1 prevents a division by zero.
    return PacketBufferMs(rate, packetSize, extended) / qMax(latencyMs, 1);
}

// ---- ISDN B-channel state ---------------------------------------------------------------------------

bool ConnectionStateText(int state, quint32& colour, TLedTally& tally, QByteArray& text, bool inUse)
{
    // The result is true only while a connection is being made or is up, states 2 and 3. The inUse
    // argument counts in state 0 alone.
    switch (state) {
    case 0:
        text.clear();
        colour = inUse ? ColourRed : ColourGray;
        tally = inUse ? TLedTally::On : TLedTally::Off;
        return false;
    case 1: text = "Waiting..."; colour = ColourRed; tally = TLedTally::Flash; return false;
    case 2: text = "Connecting"; colour = ColourLime; tally = TLedTally::Flash; return true;
    case 3: text = "Active"; colour = ColourLime; tally = TLedTally::On; return true;
    default: text = "?"; colour = ColourGray; tally = TLedTally::Off; return false;
    }
}

// ---- [CassedoAlgorithms] option flags and the offered algorithms ----------------------------------------

namespace {
// Marks a flag whose option has not been read. Being negative, it would count as not set in the ">
// 0" test.
constexpr qint32 NotRead = qint32(0x80000000u);

// The atomic member makes the struct impossible to copy, so flags are passed by reference or
// pointer.
struct TCachedFlag {
    const char* Key;
    std::atomic<qint32> Value { NotRead };
};
TCachedFlag MpegNotSupported { "MPEGNotSupported" };
TCachedFlag ExtendedMpegSupported { "ExtendedMPEGSupported" };
TCachedFlag LinearAlgosSupported { "LinearAlgosSupported" };

// Reads the option on the first call and answers from memory afterwards, so a changed setting has
// no effect until ResetCassedoAlgorithmFlags. Zero and negative numbers count as not set.
bool FlagSet(TCachedFlag& flag)
{
    if (flag.Value.load() == NotRead) {
        bool ok = false;
        const int value = ReadConfigOption("CassedoAlgorithms", flag.Key).trimmed().toInt(&ok);
        // An unreadable value (the reader's "not found" text too) counts as 0.
        flag.Value.store(ok ? value : 0);
    }
    return flag.Value.load() > 0;
}

// Bit n stands for type n: 0xC88 is 0x8 + 0x80 + 0x400 + 0x800, types 3, 7, 10 and 11. Types 4, 6,
// 9, 14, 16 and 19 to 21 are in no group, so SupportedAlgorithmMask never offers them.
constexpr quint32 BaseGroup = 0x7;     // types 0, 1, 2
constexpr quint32 GroupA = 0xC88;      // 3, 7, 10, 11
constexpr quint32 GroupB = 0x120;      // 5, 8
constexpr quint32 GroupC = 0x43000;    // 12, 13, 18
constexpr quint32 GroupD = 0x28000;    // 15, 17
} // namespace

bool IsMpegNotSupportedSet() { return FlagSet(MpegNotSupported); }
bool IsExtendedMpegSupportedSet() { return FlagSet(ExtendedMpegSupported); }
bool IsLinearAlgosSupportedSet() { return FlagSet(LinearAlgosSupported); }

// Only forgets the values; each option is read again when its flag is next asked for.
void ResetCassedoAlgorithmFlags()
{
    for (TCachedFlag* flag : { &MpegNotSupported, &ExtendedMpegSupported, &LinearAlgosSupported })
        flag->Value.store(NotRead);
}

// Builds the mask from the option flags or from the version level, never from both: with
// useSettings the level is ignored.
quint32 SupportedAlgorithmMask(int versionLevel, bool useSettings)
{
    quint32 mask = BaseGroup;
    if (useSettings) {
        // The MPEG block overrides the extended option, which is not even looked at while the
        // block is set.
        if (!IsMpegNotSupportedSet()) {
            mask |= GroupA | GroupB;
            if (IsExtendedMpegSupportedSet())
                mask |= GroupC;
        }
        if (IsLinearAlgosSupportedSet())
            mask |= GroupD;
        return mask;
    }
    // Levels add up, and the linear types of GroupD come with every level. Level 2 gives 0x7 |
    // 0xC88 | 0x120 | 0x28000 = 0x28DAF.
    if (versionLevel > 0)
        mask |= GroupA;
    if (versionLevel > 1)
        mask |= GroupB;
    if (versionLevel > 2)
        mask |= GroupC;
    return mask | GroupD;
}

// ---- Numbered list entries and small texts -----------------------------------------------------------

int NumberPrefix(const QByteArray& text)
{
    // Only the part before the first dot counts, so "12. Studio 1.5" gives 12. A text without a
    // dot or without a number there gives 0, the same as a real "0." prefix.
    const int dot = text.indexOf('.');
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = text.left(dot).trimmed().toInt(&ok);
    return ok ? number : 0;
}

int IndexOfNumberedItem(int number, const QList<QByteArray>& items)
{
    // The first match wins when numbers repeat. Looking for 0 also finds an entry that has no
    // number.
    for (int i = 0; i < items.size(); ++i)
        if (NumberPrefix(items[i]) == number)
            return i;
    return -1;
}

// Writes the form that NumberPrefix reads back; dots in the name do no harm, as the number's own
// dot comes first.
QByteArray NumberedText(int number, const QByteArray& name) { return QByteArray::number(number) + ". " + name; }

QByteArray RemoveBlanks(const QByteArray& text)
{
    QByteArray result = text;
    // Removes every space, inner ones included, but leaves tabs and other white space.
    result.replace(' ', QByteArray());
    return result;
}

QByteArray UnsignedText(quint32 value) { return QByteArray::number(value); }

bool EitherByteSet(quint8 a, quint8 b) { return a != 0 || b != 0; }

// ---- Level meters -------------------------------------------------------------------------------------

TLevelMeterGeometry LevelMeterGeometry(int count, int ledWidth, int ledHeight, int x, int bottomY)
{
    TLevelMeterGeometry bar;
    // One pixel of gap separates neighbouring LEDs.
    const int step = ledHeight + 1;
    // The background is sized for 15 LEDs whatever the count, and starts one pixel below the top
    // of the fifteenth. With ledHeight 4 and bottomY 100, step is 5, that LED starts at 30, the
    // background at 31 with height 72.
    const int top = bottomY - 14 * step + 1;
    bar.Background = QRect(x, top, ledWidth + 1, bottomY + ledHeight - 1 - top);
    // LEDs are added from the bottom up, and Overload runs parallel to Leds. A count of 0 leaves
    // both empty, with only the background to draw.
    for (int i = 1; i <= count; ++i) {
        bar.Leds.append(QRect(x, bottomY - (i - 1) * step, ledWidth + 1, ledHeight));
        bar.Overload.append(i >= 15);
    }
    return bar;
}

QList<TLevelMeterGeometry> LevelMetersGeometry(quint8 levelsA, quint8 levelsB, int ledWidth, int ledHeight,
    const int (&xs)[4], int bottomY)
{
    // Each byte carries two meters, low half first: levelsA 0x3F gives 15 LEDs for the first and 3
    // for the second. Half a byte ends at 15, so at most the top LED is marked as overload.
    const int counts[4] = { levelsA & 0x0F, levelsA >> 4, levelsB & 0x0F, levelsB >> 4 };
    QList<TLevelMeterGeometry> bars;
    for (int i = 0; i < 4; ++i)
        bars.append(LevelMeterGeometry(counts[i], ledWidth, ledHeight, xs[i], bottomY));
    return bars;
}
