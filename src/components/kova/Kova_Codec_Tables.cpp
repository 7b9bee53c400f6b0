/*
 * Holds the codec algorithm and bandwidth tables and derives from them, and from the card model,
 * what a codec panel can offer and show. A card's algorithm mask is narrowed by SupportedSet and
 * can be turned into names, and an algorithm's code then selects its bandwidth list, whose
 * positions are translated to and from the configuration record. Other functions decode status
 * bits into lamps and AES3 texts, convert time-outs, and search the slots for transport cards.
 * Apart from constant tables nothing is kept between calls, and only StoreBandwidth changes a
 * record passed to it.
 */
#include "kova/Kova_Codec_Tables.h"
#include "util/Bits.h"

#include "base/Audio_Threshold_Texts.h"
#include "kova/Kova_Messages.h"

namespace KovaCodec {

namespace {


// Bandwidth lists of the algorithms, in list order. MPEG 1 holds its
// "320 kbps" item at position 8; it is left out without feature 86.
const std::vector<TBandwidthItem>& ItemsOf(uint8_t algorithm)
{
    // In the MPEG rows the second number follows the bit rate (1 for 64 kbps, 2 for 128, up to 6
    // for 384) and the third the channel mode (0 stereo, 1 joint stereo, 2 mono). The other
    // algorithms have 0 in both. An unknown algorithm gets the empty list.
    static const std::vector<TBandwidthItem> none;
    static const std::vector<TBandwidthItem> rura16 = {
        {"7.5 kHz - Mono - 64 kbps", 1, 0, 0},     {"15 kHz - Mono - 128 kbps", 3, 0, 0},
        {"22 kHz - Mono - 192 kbps", 5, 0, 0},     {"3.5 kHz - Stereo - 64 kbps", 8, 0, 0},
        {"7.5 kHz - Stereo - 128 kbps", 9, 0, 0},  {"10 kHz - Stereo - 192 kbps", 10, 0, 0},
        {"15 kHz - Stereo - 256 kbps", 11, 0, 0},  {"22 kHz - Stereo - 384 kbps", 13, 0, 0},
    };
    static const std::vector<TBandwidthItem> rura24 = {
        {"15 kHz - Mono - 192 kbps", 3, 0, 0},
        {"15 kHz - Stereo - 384 kbps", 11, 0, 0},
        {"22 kHz - Stereo - 576 kbps", 13, 0, 0},
    };
    static const std::vector<TBandwidthItem> linear16 = {
        {"15 kHz - Stereo - 1024 kbps", 11, 0, 0}, {"22 kHz - Stereo - 1536 kbps", 13, 0, 0}};
    static const std::vector<TBandwidthItem> linear20 = {
        {"15 kHz - Stereo - 1280 kbps", 11, 0, 0}, {"22 kHz - Stereo - 1920 kbps", 13, 0, 0}};
    static const std::vector<TBandwidthItem> linear24 = {
        {"15 kHz - Stereo - 1536 kbps", 11, 0, 0}, {"22 kHz - Stereo - 2304 kbps", 13, 0, 0}};
    static const std::vector<TBandwidthItem> j57 = {{"H.12 - Stereo - 1920 kbps", 13, 0, 0}};
    static const std::vector<TBandwidthItem> j41 = {
        {"15 kHz - Stereo - 768 kbps", 11, 0, 0}, {"15 kHz - Mono - 768 kbps", 3, 0, 0}};
    // All these rows share bandwidth 13, so it cannot tell them apart; StoredBandwidthIndex
    // compares rate and mode instead. BandwidthItems removes a row by its position, so inserting
    // or reordering rows here requires changing that index and the defaults too.
    static const std::vector<TBandwidthItem> mpeg1 = {
        {"48 kHz - Mono - 64 kbps", 13, 1, 2},          {"48 kHz - Mono - 128 kbps", 13, 2, 2},
        {"48 kHz - Mono - 192 kbps", 13, 3, 2},         {"48 kHz - Joint Stereo - 128 kbps", 13, 2, 1},
        {"48 kHz - Joint Stereo - 192 kbps", 13, 3, 1}, {"48 kHz - Stereo - 128 kbps", 13, 2, 0},
        {"48 kHz - Stereo - 192 kbps", 13, 3, 0},       {"48 kHz - Stereo - 256 kbps", 13, 4, 0},
        {"48 kHz - Stereo - 320 kbps", 13, 5, 0},       {"48 kHz - Stereo - 384 kbps", 13, 6, 0},
    };
    static const std::vector<TBandwidthItem> mpeg2 = {
        {"24 kHz - Mono - 64 kbps", 10, 1, 2},
        {"24 kHz - Mono - 128 kbps", 10, 2, 2},
        {"16 kHz - Mono - 64 kbps", 9, 1, 2},
    };
    switch (algorithm) {
    case RURa16: return rura16;
    case RURa24: return rura24;
    case Linear16: return linear16;
    case Linear20: return linear20;
    case Linear24: return linear24;
    case J57: return j57;
    case J41: return j41;
    case Mpeg1: return mpeg1;
    case Mpeg2: return mpeg2;
    default: return none;
    }
}

const TKova_Codec_Configuration* CodecOf(const TKova_Card_Model& model, int slot)
{
    // Gives null when the slot's configuration is of another kind, which callers must test.
    // Otherwise the pointer refers to the model's own configuration, not to a copy.
    return std::get_if<TKova_Codec_Configuration>(&model.Configuration(slot));
}

} // namespace

const std::array<TAlgorithm, 9>& Algorithms()
{
    // The table order is the order in which names are offered. Both MPEG entries share bit 0x0040,
    // so a card supports both or neither: mask 0x0041 yields "Enhanced RURa 16-Bit" and the two
    // MPEG names.
    static const std::array<TAlgorithm, 9> table = {{
        {RURa16, "Enhanced RURa 16-Bit", 0x0001},
        {RURa24, "Enhanced RURa 24-Bit", 0x0002},
        {Linear16, "Linear 16-Bit", 0x0004},
        {Linear20, "Linear 20-Bit", 0x0100},
        {Linear24, "Linear 24-Bit", 0x0080},
        {J57, "J.57 H.12", 0x0008},
        {J41, "J.41", 0x0020},
        {Mpeg1, "MPEG 1 Layer II", 0x0040},
        {Mpeg2, "MPEG 2 Layer II", 0x0040},
    }};
    return table;
}

const TAlgorithm* AlgorithmByCode(uint8_t code)
{
    // The result points into the static table, so it stays valid; an unknown code gives null.
    for (const TAlgorithm& a : Algorithms())
        if (a.Code == code)
            return &a;
    return nullptr;
}

const TAlgorithm* AlgorithmByName(const QString& name)
{
    for (const TAlgorithm& a : Algorithms())
        if (name == QLatin1String(a.Name))
            return &a;
    return nullptr;
}

std::vector<QString> AlgorithmNames(uint16_t supported)
{
    // Unsupported algorithms are skipped, so a position in this list is not a position in the
    // table. AlgorithmByName leads back from a chosen name to its entry.
    std::vector<QString> names;
    for (const TAlgorithm& a : Algorithms())
        if (supported & a.MaskBit)
            names.push_back(QString::fromLatin1(a.Name));
    return names;
}

std::vector<TBandwidthItem> BandwidthItems(uint8_t algorithm, bool mpeg320)
{
    // This is a copy, so the erase below leaves the shared table whole. With "320 kbps" gone, "384
    // kbps" moves from position 9 to 8.
    std::vector<TBandwidthItem> items = ItemsOf(algorithm);
    if (algorithm == Mpeg1 && !mpeg320)
        items.erase(items.begin() + 8);
    return items;
}

int DefaultBandwidthIndex(uint8_t algorithm, bool mpeg320)
{
    // These are positions in the lists of ItemsOf and must change with them: 6 is "15 kHz - Stereo
    // - 256 kbps" for RURa16, and both MPEG 1 values point at "384 kbps". An unknown algorithm has
    // no items, hence -1.
    switch (algorithm) {
    case RURa16: return 6;
    case RURa24:
    case Linear16:
    case Linear20:
    case Linear24:
    case Mpeg2: return 1;
    case J57:
    case J41: return 0;
    case Mpeg1: return mpeg320 ? 9 : 8;
    default: return -1;
    }
}

int StoredBandwidthIndex(const TKova_Codec_Configuration& rec, bool mpeg320)
{
    // Which fields identify an item depends on the algorithm: MPEG 2 needs the rate as well, since
    // two of its rows share bandwidth 10. The first match wins. An MPEG 1 record with mode 0 and
    // rate 5 matches nothing when 320 kbps is not offered, and falls back to position 8, "384
    // kbps".
    const std::vector<TBandwidthItem> items = BandwidthItems(rec.Algorithm, mpeg320);
    for (size_t i = 0; i < items.size(); ++i) {
        const TBandwidthItem& item = items[i];
        bool match = false;
        if (rec.Algorithm == Mpeg1)
            match = item.MpegMode == rec.MpegChannelMode && item.MpegBitRate == rec.MpegBitRate;
        else if (rec.Algorithm == Mpeg2)
            match = item.Bandwidth == rec.BandwidthMode && item.MpegBitRate == rec.MpegBitRate;
        else
            match = item.Bandwidth == rec.BandwidthMode;
        if (match)
            return int(i);
    }
    return DefaultBandwidthIndex(rec.Algorithm, mpeg320);
}

bool StoreBandwidth(TKova_Codec_Configuration& rec, uint8_t algorithm, int index, bool mpeg320)
{
    // The index must come from a list built with the same mpeg320 value, because position 8 means
    // 320 kbps with it and 384 kbps without. An index outside the list returns false and leaves
    // the record untouched.
    const std::vector<TBandwidthItem> items = BandwidthItems(algorithm, mpeg320);
    if (index < 0 || index >= int(items.size()))
        return false;
    const TBandwidthItem& item = items[size_t(index)];
    rec.BandwidthMode = item.Bandwidth;
    // Other algorithms leave the record's MPEG fields as they were. The Algorithm field is not
    // written here, so StoredBandwidthIndex finds this item again only if the record already holds
    // the same algorithm or the caller stores it.
    if (algorithm == Mpeg1 || algorithm == Mpeg2) {
        rec.MpegBitRate = item.MpegBitRate;
        rec.MpegChannelMode = item.MpegMode;
    }
    return true;
}

bool IsLinear(uint8_t algorithm) { return algorithm == Linear16 || algorithm == Linear20 || algorithm == Linear24; }
bool IsEnhancedRURa(uint8_t algorithm) { return algorithm == RURa16 || algorithm == RURa24; }

uint16_t SupportedSet(const TKova_Card_Model& model, int slot, bool phaseLock)
{
    const TKova_Codec_Configuration* own = CodecOf(model, slot);
    if (!own)
        return 0;
    // With phase lock, slots 1 to 3 can offer only what the codec cards in slots 2 and 3 also
    // support: 0x0047 with a neighbour's 0x0041 leaves 0x0041. Empty slots and other card types do
    // not narrow the set, and a card meeting its own mask changes nothing.
    uint16_t set = own->AlgorithmMask;
    if (phaseLock && slot >= 1 && slot <= 3) {
        for (int other : {2, 3}) {
            const TKova_Card_Status& s = model.CardStatus(other);
            const TKova_Codec_Configuration* codec = CodecOf(model, other);
            if (s.Present != 0 && codec && TKova_Card_Model::IsCodecCardType(s.CardType))
                set &= codec->AlgorithmMask;
        }
    }
    return set;
}

TFlags StatusFlags(const TKova_Card_Model& model, int slot, bool phaseLock)
{
    const TKova_Card_Status& s = model.CardStatus(slot);
    // F2 comes from ExtraStatus2 and F3 from ExtraStatus1, so the order matters. Under phase lock
    // the flags of slots 2 and 3 are ORed in, so a bit set in either one shows for slots 1 to 3.
    TFlags f{s.StatusFlags, s.ExtraStatus2, s.ExtraStatus1};
    if (phaseLock && slot >= 1 && slot <= 3) {
        for (int other : {2, 3}) {
            const TKova_Card_Status& o = model.CardStatus(other);
            f.F1 |= o.StatusFlags;
            f.F2 |= o.ExtraStatus2;
            f.F3 |= o.ExtraStatus1;
        }
    }
    return f;
}

std::array<TLampPicture, AlarmLampCount> AlarmLamps(const TKova_Codec_Configuration& rec, uint8_t f1, uint8_t f3)
{
    // Disabled is tested first, so an alarm that is switched off does not show as failed even
    // while its status bit is set.
    auto lamp = [](bool enabled, bool failed) {
        return !enabled ? TLampPicture::Disabled : failed ? TLampPicture::Failed : TLampPicture::Ok;
    };
    std::array<TLampPicture, AlarmLampCount> out{};
    for (int ch = 0; ch < 4; ++ch)
        out[size_t(alChA + ch)] = lamp(rec.AudioAlarm[size_t(ch)], IsBitSet(f1, 4 + ch));
    // The bit numbers do not follow the lamp order: sync B is bit 3 of f1, the AB input alarm is
    // bit 2 and the CD one is bit 1, while sync C and D come from f3.
    out[alSyncA] = lamp(rec.AutoSync[0], IsBitSet(f1, 0));
    out[alSyncB] = lamp(rec.AutoSync[1], IsBitSet(f1, 3));
    out[alSyncC] = lamp(rec.AutoSync[2], IsBitSet(f3, 0));
    out[alSyncD] = lamp(rec.AutoSync[3], IsBitSet(f3, 1));
    out[alLodAB] = lamp(rec.InputAlarmAB, IsBitSet(f1, 2));
    out[alLodCD] = lamp(rec.InputAlarmCD, IsBitSet(f1, 1));
    // This must follow the assignments above, as it overrides whatever state sync B and D were
    // given.
    if (!SyncBDShown(rec.BandwidthMode))
        out[alSyncB] = out[alSyncD] = TLampPicture::Hidden;
    return out;
}

const std::array<const char*, 15>& ThresholdTexts() { return AudioThresholdTexts(); }

uint32_t ExtendedTimeOutSeconds(const QString& text)
{
    // Fields are read at fixed columns counted from 1, matching ExtendedTimeOutText: "01 hours, 02
    // minutes, 03 seconds" has its numbers at 1, 11 and 23 and gives 3600 + 120 + 3 = 3723. A
    // field that is not a number counts as 0.
    auto field = [&text](int position) {
        bool ok = false;
        const uint value = text.mid(position - 1, 2).trimmed().toUInt(&ok);
        return ok ? value : 0u;
    };
    return field(1) * 3600 + field(11) * 60 + field(23);
}

QString ExtendedTimeOutText(uint32_t seconds)
{
    const auto two = [](uint32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Capping the hours keeps them at two digits, so the later columns stay where
    // ExtendedTimeOutSeconds looks for them. Minutes and seconds are not capped: 363661 seconds
    // (101 hours, 1 minute, 1 second) shows as 99 hours, 01 minutes, 01 seconds.
    const uint32_t hours = seconds / 3600 > 99 ? 99 : seconds / 3600;
    return two(hours) + QStringLiteral(" hours, ") + two(seconds / 60 % 60) + QStringLiteral(" minutes, ")
           + two(seconds % 60) + QStringLiteral(" seconds");
}

TAES3Status DecodeAES3(uint8_t b0, uint8_t b1, uint8_t b2)
{
    TAES3Status s;
    s.Professional = IsBitSet(b0, 7);
    s.Type = IsBitSet(b0, 6) ? QStringLiteral("Non-Audio") : QStringLiteral("Normal Audio");
    // The early return leaves emphasis, lock, frequency, channel mode and word length at their
    // initial values, because the decoding below applies to the professional format.
    if (!s.Professional) {
        s.Format = QStringLiteral("SPDIF");
        return s;
    }
    s.Format = QStringLiteral("Professional");
    // For b0 = 0xA1 the three emphasis bits give 4, "None", and the lowest two bits give 1, "48
    // kHz". Emphasis codes not listed leave the text unset.
    switch ((b0 >> 3) & 7) {
    case 0: s.Emphasis = QStringLiteral("Not Indicated"); break;
    case 4: s.Emphasis = QStringLiteral("None"); break;
    case 6: s.Emphasis = QString::fromUtf8("50/15 \u00B5S"); break;
    case 7: s.Emphasis = QStringLiteral("CCITT J.17"); break;
    default: break;
    }
    s.Lock = IsBitSet(b0, 2) ? QStringLiteral("Unlocked") : QStringLiteral("Locked");
    static const char* const frequencies[4] = {"Not Indicated", "48 kHz", "44.1 kHz", "32 kHz"};
    s.Frequency = QLatin1String(frequencies[b0 & 3]);
    static const char* const modes[16] = {"Not Indicated", "Two-channels", "Single Channel", "Primary / Secondary",
        "Stereophonic", "Reserved", "Reserved", "Not Supported", "Not Supported", "Not Supported", "", "", "", "", "",
        "Reserved"};
    s.ChannelMode = QLatin1String(modes[b1 >> 4]);
    // The top three bits choose the word length table and the next three the entry: 0x34 gives use
    // 1 and code 5, "24 bits", while 0x14 gives use 0 and the same code, "20 bits". A use above 2
    // leaves the word length unset.
    const int use = b2 / 32;
    if (use <= 2) {
        static const char* const max20[8] = {
            "Not Indicated", "19 bits", "18 bits", "17 bits", "16 bits", "20 bits", "Not Indicated", "Not Indicated"};
        static const char* const max24[8] = {
            "Not Indicated", "23 bits", "22 bits", "21 bits", "20 bits", "24 bits", "Not Indicated", "Not Indicated"};
        const int code = (b2 >> 2) & 7;
        s.WordLength = QLatin1String(use == 1 ? max24[code] : max20[code]);
    }
    return s;
}

uint8_t McuOptionFlags(const TKova_Card_Model& model)
{
    TKova_MCU_Configuration mcu;
    // Keeps the low six bits of the feature word, so 0x01C5 gives 0x05. If the model has no MCU
    // configuration to give, all options read as off.
    return model.GetMCUConfiguration(mcu) ? uint8_t(mcu.FeatureWord & 0x3F) : 0;
}

bool StreamLockHolds(const TKova_Card_Model& model)
{
    for (int slot : {7, 8}) {
        const TKova_Card_Status& s = model.CardStatus(slot);
        const auto* ip = std::get_if<TKova_IP_Configuration>(&model.Configuration(slot));
        // Only a present card of type 9 with an IP configuration and its bus on has its streams
        // examined.
        if (s.Present == 0 || s.CardType != 9 || !ip || !ip->Bus.OnBus)
            continue;
        for (int stream = 0; stream < 24; ++stream) {
            // One stream is enough: it must be enabled, have payload type 0 and have both of the
            // first two channel map bytes at 255, that is, all sixteen bits set.
            const TKova_IP_Route route = model.GetStream(slot, stream);
            if (route.U32(KovaRoute::Enabled) != 0 && route.U32(KovaRoute::PayloadType) == 0
                && route.Data[KovaRoute::ChannelMap] == 255 && route.Data[KovaRoute::ChannelMap + 1] == 255)
                return true;
        }
    }
    return false;
}

uint8_t E1T1Buses(const TKova_Card_Model& model)
{
    uint8_t buses = 0;
    for (int slot = 1; slot <= 9; ++slot) {
        const TKova_Card_Status& s = model.CardStatus(slot);
        const auto* e1 = std::get_if<TKova_E1T1_Configuration>(&model.Configuration(slot));
        // Bus 1 sets bit 1 and any other bus number sets bit 0. Cards on the same bus set the same
        // bit, so the result tells which buses are in use, not how many cards there are.
        if (s.Present != 0 && TKova_Card_Model::IsE1T1CardType(s.CardType) && e1 && e1->Bus.OnBus)
            buses |= uint8_t(e1->Bus.Bus == 1 ? 2 : 1);
    }
    return buses;
}

int TransportSlotFor(const TKova_Card_Model& model, const TKova_Codec_Configuration& rec)
{
    for (int slot : {7, 8}) {
        const auto* e1 = std::get_if<TKova_E1T1_Configuration>(&model.Configuration(slot));
        // Both sides must be on a bus before the bus numbers are compared, since a number alone
        // does not mean the card is connected. Slot 7 is tried first and wins if both match; 0
        // means no transport card was found.
        if (e1 && TKova_Card_Model::IsE1T1CardType(model.GetCardType(slot)) && e1->Bus.OnBus && rec.Bus.OnBus
            && e1->Bus.Bus == rec.Bus.Bus)
            return slot;
    }
    return 0;
}

} // namespace KovaCodec
