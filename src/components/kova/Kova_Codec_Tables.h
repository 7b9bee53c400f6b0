#pragma once
// The audio codec card's tables and decisions, shared by the codec panel
// and its tests: the algorithms with their bandwidth lists and stored
// codes, the supported set under phase lock, the status flags, the alarm
// lamps, the alarm thresholds, the extended time-out text, the AES3
// channel status decode and the stream and time-slot locks.
//
// Names of the codec record as the panel uses them (the record keeps the
// wire names): DigitalFso is Code34, PayloadLoopBack Flag48,
// BroadcastFilter Flag49, ExtClockFallBack Flag55High, SRCRefModeDisabled
// Flag55Pair, InputMode Mode55, ExtClockFallBackFso Code56,
// AESValidBitOverride Flag57, AudioAlarmThreshold Settings,
// AudioAlarmTimeOut SilenceTimeout, AsyncAlarmEnabled AutoSync.
#include "kova/Kova_Card_Model.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace KovaCodec {

// The codec record's fields under the names the panel gives them.
namespace Field {
constexpr auto DigitalFso = &TKova_Codec_Configuration::Code34;
constexpr auto PayloadLoopBack = &TKova_Codec_Configuration::Flag48;
constexpr auto BroadcastFilter = &TKova_Codec_Configuration::Flag49;
constexpr auto ExtClockFallBack = &TKova_Codec_Configuration::Flag55High;
constexpr auto SRCRefModeDisabled = &TKova_Codec_Configuration::Flag55Pair;
constexpr auto InputMode = &TKova_Codec_Configuration::Mode55;
constexpr auto ExtClockFallBackFso = &TKova_Codec_Configuration::Code56;
constexpr auto AESValidBitOverride = &TKova_Codec_Configuration::Flag57;
} // namespace Field

enum : uint8_t {
    RURa16 = 1, RURa24 = 2, Linear16 = 3, J57 = 4, J41 = 5, Linear20 = 6, Linear24 = 7, Mpeg1 = 8, Mpeg2 = 9
};

// One item of a bandwidth list and what choosing it stores (the MPEG
// fields only for the MPEG algorithms).
struct TBandwidthItem {
    const char* Text;
    uint8_t Bandwidth;
    uint8_t MpegBitRate;
    uint8_t MpegMode;
};

struct TAlgorithm {
    uint8_t Code;
    const char* Name;
    uint16_t MaskBit; // in SupportedAlgorithms
};

// The algorithms in list order.
const std::array<TAlgorithm, 9>& Algorithms();
const TAlgorithm* AlgorithmByCode(uint8_t code);
const TAlgorithm* AlgorithmByName(const QString& name);
// The names offered for a supported set, in list order.
std::vector<QString> AlgorithmNames(uint16_t supported);

// The bandwidth list of an algorithm (the MPEG 1 "320 kbps" item only with
// feature 86) and the item selected when the algorithm is chosen anew.
std::vector<TBandwidthItem> BandwidthItems(uint8_t algorithm, bool mpeg320);
int DefaultBandwidthIndex(uint8_t algorithm, bool mpeg320);
// The item showing the record's stored codes; the default item when the
// list does not hold them; -1 for an algorithm without a list.
int StoredBandwidthIndex(const TKova_Codec_Configuration& rec, bool mpeg320);
// Writes the codes of an item into the record; false (nothing written) for
// a position the list does not hold.
bool StoreBandwidth(TKova_Codec_Configuration& rec, uint8_t algorithm, int index, bool mpeg320);
bool IsLinear(uint8_t algorithm);
bool IsEnhancedRURa(uint8_t algorithm);

// The supported set of a slot: its own SupportedAlgorithms, narrowed in
// phase lock (slots 1-3) to what the present codec cards of slots 2 and 3
// support as well.
uint16_t SupportedSet(const TKova_Card_Model& model, int slot, bool phaseLock);

// The status flags of a slot; in phase lock (slots 1-3) each is the OR of
// the slot's, slot 2's and slot 3's.
struct TFlags {
    uint8_t F1 = 0, F2 = 0, F3 = 0;
};
TFlags StatusFlags(const TKova_Card_Model& model, int slot, bool phaseLock);

// The alarm lamps of the Status tab, in the order below.
enum TAlarmLamp { alChA, alChB, alChC, alChD, alSyncA, alSyncB, alSyncC, alSyncD, alLodAB, alLodCD, AlarmLampCount };
enum class TLampPicture { Ok, Failed, Disabled, Hidden };
std::array<TLampPicture, AlarmLampCount> AlarmLamps(const TKova_Codec_Configuration& rec, uint8_t f1, uint8_t f3);
// Sync B and D (lamps, labels and enable boxes) apply to the mono codes only.
inline bool SyncBDShown(uint8_t bandwidth) { return bandwidth <= 5; }

// The threshold list of the audio alarms, positions 0-14.
const std::array<const char*, 15>& ThresholdTexts();

// The extended time-out text: hours, minutes and seconds at character
// positions 1-2, 11-12 and 23-24; a field that is not a number counts 0.
uint32_t ExtendedTimeOutSeconds(const QString& text);
QString ExtendedTimeOutText(uint32_t seconds);

// The AES3 channel status of one input pair, decoded from its first three
// bytes. In consumer format only Format and Type are given; the other
// labels keep their texts.
struct TAES3Status {
    bool Professional = false;
    QString Format, Type, Emphasis, Lock, Frequency, ChannelMode, WordLength;
};
TAES3Status DecodeAES3(uint8_t b0, uint8_t b1, uint8_t b2);

// The MCU option flags: bits 0-5 of the control card's feature word (bit 0:
// the rack offers phase locking of slots 1-3).
uint8_t McuOptionFlags(const TKova_Card_Model& model);

// A stream of an IP card on a bus carries the slot-1 card with all its
// channels: the codec's phase lock cannot be changed.
bool StreamLockHolds(const TKova_Card_Model& model);

// The buses (bit 0 A, bit 1 B) used by the E1/T1 cards on a bus.
uint8_t E1T1Buses(const TKova_Card_Model& model);
// The transport slot (7 or 8) whose E1/T1 card is on the codec's bus; 0
// when there is none.
int TransportSlotFor(const TKova_Card_Model& model, const TKova_Codec_Configuration& rec);

} // namespace KovaCodec
