// The Kova rack's algorithm tables: the algorithms and modes it offers for
// SIP calls, and the names of a codec card's current algorithm.
#include "kova/Kova_Sip.h"
#include "kova/Kova_Records.h"

#include <initializer_list>

namespace {

// These numbers go to callers as they stand, through ChannelMode in GetAlgorithmOptions. The codec
// record numbers MPEG channel modes differently: there 0 is stereo, 1 joint stereo and 2 mono, so
// the two must not be compared directly.
enum : int { Mono = 0, Stereo = 1, JointStereo = 2 };

// One mode of an algorithm, with BitRate in kbps and Sampling in kHz. For the linear algorithms
// the rate follows from the other values: 16 bits x 32 kHz x 2 channels = 1024 kbps.
struct TModeRow {
    const char* Description;
    int BitRate;
    int Sampling;
    // Text for display. It follows the audio bandwidth for the Rura and linear rows (15 kHz at 32
    // kHz sampling) but repeats the sampling rate for the MPEG rows.
    const char* Bandwidth;
    int ChannelMode;
    // Exactly one mode of each algorithm below is marked; keep it so when adding or removing
    // modes.
    bool Default;
};

// The mode lists are initializer_list members, which don't own their elements. They stay valid
// because the table is brace-initialized with static lifetime; a row filled in by later assignment
// would be left pointing at a destroyed array.
struct TAlgorithmRow {
    const char* Name;
    // A different numbering from the codec record's Algorithm: Linear 20-Bit is 7 here and 6
    // there, while Linear 24-Bit is 6 here and 7 there.
    int Code;
    std::initializer_list<TModeRow> Modes;
};

// Callers get the algorithms and their modes in the order written here.
const TAlgorithmRow AlgorithmRows[] = {
    { "Enhanced Rura 16-Bit", 0,
        { { "7.5 kHz - Mono - 64 kbps", 64, 16, "7.5 kHz", Mono, false },
            { "15 kHz - Mono - 128 kbps", 128, 32, "15 kHz", Mono, false },
            { "22 kHz - Mono - 192 kbps", 192, 48, "22 kHz", Mono, false },
            { "3.5 kHz - Stereo - 64 kbps", 64, 8, "3.5 kHz", Stereo, false },
            { "7.5 kHz - Stereo - 128 kbps", 128, 16, "7.5 kHz", Stereo, false },
            { "10 kHz - Stereo - 192 kbps", 192, 24, "10 kHz", Stereo, false },
            { "15 kHz - Stereo - 256 kbps", 256, 32, "15 kHz", Stereo, true },
            { "22 kHz - Stereo - 384 kbps", 384, 48, "22 kHz", Stereo, false } } },
    { "Enhanced Rura 24-Bit", 1,
        { { "15 kHz - Mono - 192 kbps", 192, 32, "15 kHz", Mono, false },
            { "15 kHz - Stereo - 384 kbps", 384, 32, "15 kHz", Stereo, true },
            { "22 kHz - Stereo - 576 kbps", 576, 48, "22 kHz", Stereo, false } } },
    { "Linear 16-Bit", 2,
        { { "15 kHz - Stereo - 1024 kbps", 1024, 32, "15 kHz", Stereo, false },
            { "22 kHz - Stereo - 1536 kbps", 1536, 48, "22 kHz", Stereo, true } } },
    { "Linear 20-Bit", 7,
        { { "15 kHz - Stereo - 1280 kbps", 1280, 32, "15 kHz", Stereo, false },
            { "22 kHz - Stereo - 1920 kbps", 1920, 48, "22 kHz", Stereo, true } } },
    { "Linear 24-Bit", 6,
        { { "15 kHz - Stereo - 1536 kbps", 1536, 32, "15 kHz", Stereo, false },
            { "22 kHz - Stereo - 2304 kbps", 2304, 48, "22 kHz", Stereo, true } } },
    { "MPEG 1 Layer II", 5,
        { { "48 kHz - Mono - 64 kbps", 64, 48, "48 kHz", Mono, false },
            { "48 kHz - Mono - 128 kbps", 128, 48, "48 kHz", Mono, false },
            { "48 kHz - Mono - 192 kbps", 192, 48, "48 kHz", Mono, false },
            { "48 kHz - Joint Stereo - 128 kbps", 128, 48, "48 kHz", JointStereo, false },
            { "48 kHz - Joint Stereo - 192 kbps", 192, 48, "48 kHz", JointStereo, false },
            { "48 kHz - Stereo - 128 kbps", 128, 48, "48 kHz", Stereo, false },
            { "48 kHz - Stereo - 192 kbps", 192, 48, "48 kHz", Stereo, false },
            { "48 kHz - Stereo - 256 kbps", 256, 48, "48 kHz", Stereo, false },
            { "48 kHz - Stereo - 384 kbps", 384, 48, "48 kHz", Stereo, true } } },
    // Shares code 5 with MPEG 1 Layer II; the sampling values tell them apart.
    { "MPEG 2 Layer II", 5,
        { { "24 kHz - Mono - 64 kbps", 64, 24, "24 kHz", Mono, false },
            { "24 kHz - Mono - 128 kbps", 128, 24, "24 kHz", Mono, true },
            { "16 kHz - Mono - 64 kbps", 64, 16, "16 kHz", Mono, false } } },
};

// A code of the codec record and the name it gives.
struct TNameRow {
    // The meaning depends on the list the row stands in: a bandwidth and channel mode code in
    // some, an MPEG bit rate code in others.
    int Code;
    const char* Name;
};

// Returns the first row that matches, or nullptr when none does. The list itself dies with the
// call, but the result points to a string literal and so outlives it.
const char* Lookup(std::initializer_list<TNameRow> rows, int code)
{
    for (const TNameRow& r : rows)
        if (r.Code == code)
            return r.Name;
    return nullptr;
}

// A = algorithm (W 32), M = bandwidth and channel mode (W 33),
// R = MPEG bit rate (W 52), C = MPEG channel mode (W 53).
const char* CodecAlgorithmName(int a, int m, int r, int c)
{
    // The algorithm decides which of the other codes count: 1 to 7 look at M alone, 8 at C and R,
    // and 9 at M and, for one value, R. Codes that don't count are ignored, whatever they hold.
    // For example A = 1 with M = 11 gives the 15 kHz stereo name at 256 kbps, while M = 2 is in no
    // list and gives nullptr.
    switch (a) {
    case 1:
        return Lookup({ { 1, "Enhanced Rura 16-Bit - 7.5 kHz - Mono - 64 kbps" },
                          { 3, "Enhanced Rura 16-Bit - 15 kHz - Mono - 128 kbps" },
                          { 5, "Enhanced Rura 16-Bit - 22 kHz - Mono - 192 kbps" },
                          { 8, "Enhanced Rura 16-Bit - 3.5 kHz - Stereo - 64 kbps" },
                          { 9, "Enhanced Rura 16-Bit - 7.5 kHz - Stereo - 128 kbps" },
                          { 10, "Enhanced Rura 16-Bit - 10 kHz - Stereo - 192 kbps" },
                          { 11, "Enhanced Rura 16-Bit - 15 kHz - Stereo - 256 kbps" },
                          { 13, "Enhanced Rura 16-Bit - 22 kHz - Stereo - 384 kbps" } },
            m);
    case 2:
        return Lookup({ { 3, "Enhanced Rura 24-Bit - 15 kHz - Mono - 192 kbps" },
                          { 11, "Enhanced Rura 24-Bit - 15 kHz - Stereo - 384 kbps" },
                          { 13, "Enhanced Rura 24-Bit - 22 kHz - Stereo - 576 kbps" } },
            m);
    case 3:
        return Lookup({ { 11, "Linear 16-Bit - 15 kHz - Stereo - 1024 kbps" },
                          { 13, "Linear 16-Bit - 22 kHz - Stereo - 1536 kbps" } },
            m);
    case 4:
        return Lookup({ { 13, "J.57 H.12 - Stereo - 1920 kbps" } }, m);
    case 5:
        return Lookup({ { 3, "J.41 - 15 kHz - Mono - 768 kbps" }, { 11, "J.41 - 15 kHz - Stereo - 768 kbps" } }, m);
    case 6:
        return Lookup({ { 11, "Linear 20-Bit - 15 kHz - Stereo - 1280 kbps" },
                          { 13, "Linear 20-Bit - 22 kHz - Stereo - 1920 kbps" } },
            m);
    case 7:
        return Lookup({ { 11, "Linear 24-Bit - 15 kHz - Stereo - 1536 kbps" },
                          { 13, "Linear 24-Bit - 22 kHz - Stereo - 2304 kbps" } },
            m);
    // C picks the list, then R the rate, where each step of R is 64 kbps: C = 2 with R = 3 gives
    // mono at 192 kbps. A rate missing from the chosen list, such as R = 1 for stereo, has no
    // name. The 320 kbps stereo name has no matching mode in AlgorithmRows, so a card can report a
    // mode that the options don't list.
    case 8:
        if (c == 0)
            return Lookup({ { 2, "MPEG 1 Layer II - 48 kHz - Stereo - 128 kbps" },
                              { 3, "MPEG 1 Layer II - 48 kHz - Stereo - 192 kbps" },
                              { 4, "MPEG 1 Layer II - 48 kHz - Stereo - 256 kbps" },
                              { 5, "MPEG 1 Layer II - 48 kHz - Stereo - 320 kbps" },
                              { 6, "MPEG 1 Layer II - 48 kHz - Stereo - 384 kbps" } },
                r);
        if (c == 1)
            return Lookup({ { 2, "MPEG 1 Layer II - 48 kHz - Joint Stereo - 128 kbps" },
                              { 3, "MPEG 1 Layer II - 48 kHz - Joint Stereo - 192 kbps" } },
                r);
        if (c == 2)
            return Lookup({ { 1, "MPEG 1 Layer II - 48 kHz - Mono - 64 kbps" },
                              { 2, "MPEG 1 Layer II - 48 kHz - Mono - 128 kbps" },
                              { 3, "MPEG 1 Layer II - 48 kHz - Mono - 192 kbps" } },
                r);
        return nullptr;
    // The 16 kHz form has a single rate, so R isn't looked at; the 24 kHz form needs R to tell 64
    // from 128 kbps.
    case 9:
        if (m == 9)
            return "MPEG 2 Layer II - 16 kHz - Mono - 64 kbps";
        if (m == 10)
            return Lookup({ { 1, "MPEG 2 Layer II - 24 kHz - Mono - 64 kbps" },
                              { 2, "MPEG 2 Layer II - 24 kHz - Mono - 128 kbps" } },
                r);
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// Copies AlgorithmRows into the caller's collection. Nothing of the rack is consulted, so every
// rack offers the same list.
void TKova_Sip::GetAlgorithmOptions(TAlgoPrefCollection& options)
{
    // Drops what the collection held before, so that filling it again doesn't list the algorithms
    // twice.
    options.Clear();
    for (const TAlgorithmRow& row : AlgorithmRows) {
        TAlgoPrefItem* item = options.Add();
        item->Name = row.Name;
        // Both MPEG rows pass on code 5, so a caller that has to tell them apart needs the
        // sampling rate of the mode as well.
        item->Algorithm = row.Code;
        for (const TModeRow& m : row.Modes) {
            TAlgoPrefModeItem* mode = item->Modes.Add();
            mode->Description = m.Description;
            mode->BitRate = m.BitRate;
            mode->SamplingRate = m.Sampling;
            mode->Bandwidth = m.Bandwidth;
            mode->ChannelMode = m.ChannelMode;
            mode->IsDefault = m.Default;
        }
    }
}

// Works from the record alone. The names come from the lists in CodecAlgorithmName and not from
// AlgorithmRows, so a renamed or added algorithm has to be changed in both places.
QByteArray TKova_Sip::GetCodecAlgorithmName(const TKova_Codec_Configuration& codec)
{
    const char* name = CodecAlgorithmName(codec.Algorithm, codec.BandwidthMode, codec.MpegBitRate,
        codec.MpegChannelMode);
    // A nullptr stands for any combination of codes without a name; without this test it would
    // become an empty text.
    return name ? QByteArray(name) : QByteArrayLiteral("Unknown");
}
