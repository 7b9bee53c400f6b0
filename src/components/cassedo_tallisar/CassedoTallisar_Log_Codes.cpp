/*
 * Translates a codec unit's numeric codes into text and lists: log codes into names, descriptions
 * and severities, alarm numbers into classes, algorithm settings into one readable line, and
 * feature bits into the algorithm choices on offer. The free functions work from constant tables
 * and their arguments alone. The TCassedoTallisar methods at the end are thin: they pick the
 * arguments from the unit's own configuration and pass them on. Log texts and alarm types share
 * one table, so a changed row shows in both. Filling the algorithm options also updates the
 * caller's set of disabled algorithms.
 */
#include "cassedo_tallisar/CassedoTallisar_Log_Codes.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "settings/Unit_Types.h"
#include "sip/Sip_Collections.h"

#include <array>
#include <initializer_list>

namespace {

// One log code's texts. A row carries no code of its own: its position in LogCodes is the code.
struct TLogCodeRow {
    const char* Name;
    const char* Description;
    // Handed out as the Severity of TLogCodeInfo.
    quint8 Category;
};

// Codes 27-49 are unused: empty texts, category 6.
constexpr TLogCodeRow Unused { "", "", 6 };

// Indexed directly by log code, so rows must keep their places: a row inserted in the middle would
// shift each later code, and the Unused run keeps "PSU 1 Failure" at 50. Surplus rows fail to
// compile, but missing ones do not: the tail would be zero-filled, with null text pointers.
constexpr std::array<TLogCodeRow, CassedoTallisarLogCodeCount> LogCodes { {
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
    Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, // 27-38
    Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused, Unused,         // 39-49
    { "PSU 1 Failure", "PSU 1 Failure", 0 },
    { "PSU 2 Failure", "PSU 2 Failure", 0 },
    { "Fan 1 Failure", "Fan 1 Failure", 0 },
    { "Fan 2 Failure", "Fan 2 Failure", 0 },
} };

// The alarm types are log codes 1-9 under their names.
constexpr int FirstAlarmTypeCode = 1;

} // namespace

// ---- Log codes ------------------------------------------------------------------------------------

TLogCodeInfo CassedoTallisarLogCodeInfo(int code)
{
    TLogCodeInfo info;
    // The range check must come before the table access. An unused code such as 30 is in range and
    // so gives empty texts with severity 6, not the fallback text below.
    if (code >= 0 && code < CassedoTallisarLogCodeCount) {
        const TLogCodeRow& row = LogCodes[size_t(code)];
        info.Name = row.Name;
        info.Description = row.Description;
        info.Severity = row.Category;
    } else {
        // A negative code or one past the table still gets a visible text: 60 gives "un-registered
        // log message 60" as both name and description, with severity 5.
        info.Name = "un-registered log message " + QByteArray::number(code);
        info.Description = info.Name;
        info.Severity = 5;
    }
    return info;
}

// The result tells whether the unit type uses these codes, not whether the code is known: an
// unknown code still returns true with the fallback text. On false, info is left as the caller
// passed it.
bool CassedoTallisarLogCodeLookup(int unitType, qint32 code, TLogCodeInfo& info)
{
    if (!HasOffsetLogCodes(unitType))
        return false;
    info = CassedoTallisarLogCodeInfo(code);
    return true;
}

// ---- Alarm types ----------------------------------------------------------------------------------

TAlarmType CassedoTallisarAlarmType(int index)
{
    TAlarmType type;
    // Index is zero-based while alarm codes start at 1: index 2 becomes code 3, "IMux Alarm". An
    // index out of range returns a default-constructed TAlarmType.
    if (index >= 0 && index < CassedoTallisarAlarmTypeCount) {
        type.Code = FirstAlarmTypeCode + index;
        type.Name = LogCodes[size_t(type.Code)].Name;
    }
    return type;
}

// Gives an alarm's class as 0, 1 or 2. The listed category decides first: 1 stays 1, while 2 and 3
// both become 2. Any other value, 0 and 255 included, falls back to a default by code, so category
// 0 with code 6 gives 1, with code 7 gives 2, and with code 20 gives 0.
int AlarmClassOf(quint8 listedCategory, int code)
{
    if (listedCategory == 1)
        return 1;
    if (listedCategory == 2 || listedCategory == 3)
        return 2;
    if (OneOf(code, { 3, 6, 8, 9 }))
        return 1;
    if (OneOf(code, { 1, 2, 4, 5, 7 }))
        return 2;
    return 0;
}

// ---- Algorithm texts ------------------------------------------------------------------------------

QByteArray AlgorithmDescription(int algorithm, int rate, int mpegChannelMode, int mpegSampleRate)
{
    // Returns the text of the first row whose key matches, or an empty array, so a value without a
    // row simply adds nothing to the line.
    auto pick = [](int value, std::initializer_list<std::pair<int, const char*>> rows) -> QByteArray {
        for (const auto& [key, text] : rows)
            if (key == value)
                return text;
        return QByteArray();
    };
    QByteArray text = pick(algorithm,
        { { 0, "Rura 16-Bit" }, { 1, "Enhanced Rura 16-Bit" }, { 2, "Enhanced Rura 24-Bit" }, { 3, "MPEG L2" },
            { 5, "MPEG L3" }, { 7, "G.722" }, { 8, "MPEG4 AAC LD" }, { 10, "G.711 A-Law" }, { 11, "G.711 u-Law" },
            { 12, "MPEG2 AAC LC ADTS" }, { 13, "MPEG4 AAC LC LOAS" }, { 15, "Linear/PCM16" },
            { 17, "Linear/PCM24" }, { 18, "MPEG4 AAC LC ADTS" } });
    // Only the MPEG algorithms use the sample rate and channel mode; for the others both arguments
    // are ignored. Algorithm 3 with rate 16, channel mode 1 and sample rate 1 gives "MPEG L2 - 48
    // kHz - Joint Stereo - 256 kbps".
    if (OneOf(algorithm, { 3, 5, 8, 12, 13, 18 })) {
        text += pick(mpegSampleRate, { { 0, " - 44.1 kHz" }, { 1, " - 48 kHz" }, { 2, " - 32 kHz" } });
        text += pick(mpegChannelMode, { { 0, " - Stereo" }, { 1, " - Joint Stereo" }, { 2, " - Dual Mono" },
                                          { 3, " - Mono" } });
    }
    text += pick(rate,
        { { 0, "Rate not set" }, { 1, " - 3.5 kHz - Stereo - 64 kbps" }, { 2, " - 7 kHz - Mono - 64 kbps" },
            { 18, " - 7 kHz - Mono - 64 kbps" }, { 19, " - 7 kHz - Mono - 64 kbps" },
            { 3, " - 7 kHz - Stereo - 128 kbps" }, { 4, " - 15 kHz - Mono - 128 kbps" },
            { 5, " - 12 kHz - Stereo - 192 kbps" }, { 6, " - 22 kHz - Mono - 192 kbps" },
            { 7, " - 15 kHz - Stereo - 256 kbps" }, { 8, " - 22 kHz - Stereo - 384 kbps" },
            { 9, " - 15 kHz - Mono - 192 kbps" }, { 10, " - 15 kHz - Stereo - 384 kbps" },
            { 11, " - 22 kHz - Mono - 256 kbps" }, { 12, " - 22 kHz - Stereo - 576 kbps" }, { 13, " - 64 kbps" },
            { 14, " - 128 kbps" }, { 15, " - 192 kbps" }, { 16, " - 256 kbps" }, { 17, " - 384 kbps" },
            { 20, " - 15 kHz - Mono - 512 kbps" }, { 21, " - 15 kHz - Stereo - 1.024 kbps" },
            { 22, " - 20 kHz - Mono - 768 kbps" }, { 23, " - 20 kHz - Stereo - 1.536 kbps" },
            { 24, " - 15 kHz - Mono - 768 kbps" }, { 25, " - 15 kHz - Stereo - 1.536 kbps" },
            { 26, " - 20 kHz - Mono - 1.152 kbps" }, { 27, " - 20 kHz - Stereo - 2.304 kbps" },
            { 34, " - 15 kHz - Mono - 640 kbps" }, { 35, " - 15 kHz - Stereo - 1.280 kbps" },
            { 36, " - 20 kHz - Mono - 960 kbps" }, { 37, " - 20 kHz - Stereo - 1.920 kbps" } });
    return text;
}

// ---- Algorithm options ----------------------------------------------------------------------------

namespace {

// Channel modes as the option lists number them. AlgorithmDescription takes a different numbering,
// where 0 is stereo and 3 is mono, so the two must not be mixed.
enum : int { Mono = 0, Stereo = 1, JointStereo = 2, DualMono = 3 };

// A run of modes of one bandwidth and channel mode.
struct TModeGroup {
    const char* Bandwidth;
    int ChannelMode;
    // An initializer_list only refers to its numbers, and copying it does not copy them. The lists
    // in OptionRows last as long as that table does.
    std::initializer_list<int> BitRates;
};

// The MPEG modes of one sample rate: stereo, joint stereo and dual mono at
// each of Rates, then mono at each of MonoRates.
struct TMpegModes {
    const char* Bandwidth;
    std::initializer_list<int> Rates;
    std::initializer_list<int> MonoRates;
};

// A row fills Modes or Mpeg and leaves the other empty. Option and Code are separate numberings:
// MPEG L3 is option 5 but code 12.
struct TOptionRow {
    int Option; // the algorithm type whose offer it is
    int Code;   // the algorithm code of the preference lists
    const char* Name;
    std::initializer_list<TModeGroup> Modes;
    std::initializer_list<TMpegModes> Mpeg;
};

// The sampling value that goes with a bandwidth text.
int SamplingOf(const QByteArray& bandwidth)
{
    // The text must match exactly. A bandwidth used in OptionRows but absent here would give its
    // modes a sampling value of 0.
    static const std::pair<const char*, int> rows[] = { { "3.5 kHz", 8 }, { "7.5 kHz", 16 }, { "12 kHz", 24 },
        { "15 kHz", 32 }, { "22 kHz", 48 }, { "16 kHz", 16 }, { "8 kHz", 8 }, { "32 kHz", 32 }, { "44.1 kHz", 44 },
        { "48 kHz", 48 }, { "20 kHz", 48 } };
    for (const auto& [text, value] : rows)
        if (bandwidth == text)
            return value;
    return 0;
}

// The row order is the order in which the options are added.
const TOptionRow OptionRows[] = {
    { 0, 8, "Rura 16-Bit",
        { { "7.5 kHz", Mono, { 64 } }, { "7.5 kHz", Stereo, { 128 } }, { "15 kHz", Mono, { 128 } },
            { "12 kHz", Stereo, { 192 } }, { "22 kHz", Mono, { 192 } }, { "15 kHz", Stereo, { 256 } },
            { "22 kHz", Stereo, { 384 } } },
        {} },
    { 1, 0, "Enhanced Rura 16-Bit",
        { { "3.5 kHz", Stereo, { 64 } }, { "7.5 kHz", Mono, { 64 } }, { "7.5 kHz", Stereo, { 128 } },
            { "15 kHz", Mono, { 128 } }, { "12 kHz", Stereo, { 192 } }, { "22 kHz", Mono, { 192 } },
            { "15 kHz", Stereo, { 256 } }, { "22 kHz", Stereo, { 384 } } },
        {} },
    { 2, 1, "Enhanced Rura 24-Bit",
        { { "15 kHz", Mono, { 192 } }, { "15 kHz", Stereo, { 384 } }, { "22 kHz", Mono, { 256 } },
            { "22 kHz", Stereo, { 576 } } },
        {} },
    { 3, 5, "MPEG L2", {},
        { { "44.1 kHz", { 64, 128, 192, 256, 384 }, { 64, 128, 192 } },
            { "48 kHz", { 64, 128, 192, 256, 384 }, { 64, 128, 192 } },
            { "32 kHz", { 64, 128, 192, 256 }, { 64, 128, 192 } } } },
    { 5, 12, "MPEG L3", {},
        { { "44.1 kHz", { 64, 128, 192, 256 }, { 64, 128, 192, 256 } },
            { "48 kHz", { 64, 128, 192, 256 }, { 64, 128, 192, 256 } },
            { "32 kHz", { 64, 128, 192, 256 }, { 64, 128, 192, 256 } } } },
    { 7, 11, "G.722", { { "16 kHz", Mono, { 64 } } }, {} },
    { 10, 10, "G.711 A-Law", { { "8 kHz", Mono, { 64 } } }, {} },
    { 11, 9, "G.711 u-Law", { { "8 kHz", Mono, { 64 } } }, {} },
    { 15, 2, "Linear/PCM16",
        { { "15 kHz", Mono, { 512 } }, { "15 kHz", Stereo, { 1024 } }, { "20 kHz", Mono, { 768 } },
            { "20 kHz", Stereo, { 1536 } } },
        {} },
    { 17, 6, "Linear/PCM24",
        { { "15 kHz", Mono, { 768 } }, { "15 kHz", Stereo, { 1536 } }, { "20 kHz", Mono, { 1152 } },
            { "20 kHz", Stereo, { 2304 } } },
        {} },
};

// The bit of the second feature word that offers each algorithm type.
constexpr std::array<int, MaxAlgorithmType + 1> FeatureBitOfType { 0, 1, 2, 3, 17, 4, 15, 6, 5, 16, 7, 8, 13, 11, 14,
    9, 18, 10, 12, 19, 20, 21 };

void AddModes(TAlgoPrefItem& item, const TModeGroup& group)
{
    for (int bitRate : group.BitRates) {
        TAlgoPrefModeItem* mode = item.Modes.Add();
        mode->Bandwidth = group.Bandwidth;
        mode->ChannelMode = group.ChannelMode;
        mode->BitRate = bitRate;
        // Reads the bandwidth stored just above, so it has to follow that assignment.
        mode->SamplingRate = SamplingOf(mode->Bandwidth);
        mode->Description = mode->Bandwidth + " - " + ChannelModeText(group.ChannelMode) + " - "
            + QByteArray::number(bitRate) + " kbps";
        // Add has already counted this mode, so the count is 1 just for the first. For MPEG L2
        // that makes 44.1 kHz stereo at 64 kbps the default; reordering a row's groups or rates
        // changes it.
        mode->IsDefault = item.Modes.Count() == 1; // the first mode of each algorithm
    }
}

void AddOption(TAlgoPrefCollection& options, const TOptionRow& row)
{
    TAlgoPrefItem* item = options.Add();
    item->Algorithm = row.Code;
    item->Name = row.Name;
    for (const TModeGroup& group : row.Modes)
        AddModes(*item, group);
    // Expands each sample rate into its stereo, joint stereo, dual mono and mono modes. MPEG L2 at
    // 44.1 kHz gives 3 x 5 + 3 = 18 modes.
    for (const TMpegModes& mpeg : row.Mpeg) {
        for (int channelMode : { Stereo, JointStereo, DualMono })
            AddModes(*item, { mpeg.Bandwidth, channelMode, mpeg.Rates });
        AddModes(*item, { mpeg.Bandwidth, Mono, mpeg.MonoRates });
    }
}

} // namespace

// Rebuilds options from scratch, but only adds to disabled: entries already in that set stay.
void FillAlgorithmOptions(TAlgoPrefCollection& options, TAlgorithmSet& disabled, int unitType, quint32 versionMask,
    quint32 featureWord2)
{
    const bool byFeatureWord = unitType == utPellaro || unitType == utMivane;
    // Looks up the bit through FeatureBitOfType because types and bits differ in number: type 5 is
    // bit 4 and type 7 is bit 6. A feature word of 0x48 therefore offers MPEG L2 (type 3) and
    // G.722 (type 7).
    auto offered = [&](int type) { return (featureWord2 >> FeatureBitOfType[size_t(type)]) & 1u; };
    if (byFeatureWord) {
        // Type 14 has no row in OptionRows, so its bit affects the disabled set alone.
        if (!offered(14))
            disabled.set(14);
    } else {
        // For these unit types the version mask changes only the disabled set; the option list
        // still receives each row.
        disabled |= ExcludedAlgorithms(versionMask);
    }
    options.Clear();
    for (const TOptionRow& row : OptionRows)
        if (!byFeatureWord || offered(row.Option))
            AddOption(options, row);
}

// ---- The unit's slots -----------------------------------------------------------------------------

int TCassedoTallisar::GetAlarmTypeCount()
{
    TUnitModelBase::GetAlarmTypeCount();
    return CassedoTallisarAlarmTypeCount;
}

void TCassedoTallisar::GetAlarmType(int index, TAlarmType& type)
{
    // The base must run first, since the assignment after it replaces the whole value, also for an
    // index out of range.
    TUnitModelBase::GetAlarmType(index, type);
    type = CassedoTallisarAlarmType(index);
}

void TCassedoTallisar::GetLogCodeDescription(int code, QByteArray& text)
{
    text = CassedoTallisarLogCodeInfo(code).Description;
}

void TCassedoTallisar::GetLogCodeName(int code, QByteArray& text) { text = CassedoTallisarLogCodeInfo(code).Name; }

quint8 TCassedoTallisar::GetLogCodeSeverity(int code) { return CassedoTallisarLogCodeInfo(code).Severity; }

void TCassedoTallisar::GetAlgorithmOptions(TAlgoPrefCollection& options)
{
    FillAlgorithmOptions(options, DisabledAlgorithms, int(QelUnitType()), OfferedAlgorithmMask(), FeatureWord2);
}

void TCassedoTallisar::GetAlgorithmDescription(QByteArray& text) const
{
    const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration();
    if (!codec) {
        // Without a codec configuration the text is emptied, so the caller's old text does not
        // linger.
        text.clear();
        return;
    }
    const TCassedoTallisar_Codec_Settings& c = codec->CodecSettings;
    // All four arguments are plain numbers, so swapping channel mode and sample rate would still
    // compile and give a wrong text.
    text = AlgorithmDescription(c.Algorithm, c.Rate, c.MpegMode, c.MpegRate);
}

int TCassedoTallisar::GetAlarmClass(int code) const
{
    // A code outside AlarmCodeSeverity is passed on as category 255, which matches no listed
    // category, so AlarmClassOf uses its default for that code.
    return AlarmClassOf(code >= 0 && code < int(AlarmCodeSeverity.size()) ? AlarmCodeSeverity[size_t(code)] : 255, code);
}
