#pragma once
// The coding codes of the Cassedo/Tallisar family and everything that names,
// converts or judges them: algorithm types and the unit's algorithm indexes,
// rate codes and the unit's rate values, MPEG modes, sample rates, IMUX
// modes, the list positions of the unit window's controls, the availability
// rules, the IP packet/latency rule, the ISDN B-channel states, numbered list
// entries and the level-meter geometry. Also the three [CassedoAlgorithms]
// option flags (each read once per run) and the mask of offered algorithms.
//
// Four code systems:
//   algorithm type (0-21)    held in every record (TAudioProfile.Algorithm)
//   algorithm index (0-23)   what the unit sends and expects on the wire
//   rate code (0-46)         held in the records (TAudioProfile.Rate); on the
//                            wire a unit rate value and a 3-bit field
//   sample-rate code (0-5), MPEG mode (0-3), IMUX mode (0-8)
//
// Everything here is a free function over those codes and holds no widgets.
// A code outside its table never raises: the conversions tell the operator
// ("Unknown algorithm in <routine>") through the units' message hook (a
// console line when no window answers it) and answer a fixed fallback.
//
//   const int wire = AlgoTypeToAlgoIndex(profile.Algorithm);
//   combo->addItems(Latin1List(LoadBitRates(type, imux, unitType)));
//   const int rate = BitRateFromVisualControl(combo->currentIndex(), type);
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QtGlobal>
#include <bitset>
#include <initializer_list>

// The excluded (or disabled) algorithm set: bit t stands for algorithm type t.
using TAlgorithmSet = std::bitset<256>;

inline constexpr int MaxAlgorithmType = 21;
inline constexpr int MaxAlgorithmIndex = 23;
inline constexpr int MaxRateCode = 46;

// ---- Texts ------------------------------------------------------------------------------

// "qel-X16" .. "AES 24 Passthrough" for types 0-21, "?" otherwise.
QByteArray AlgorithmText(int type);
// The rate code's text ("64 kbs,3.5 kHz Stereo"), "?" above 46.
QByteArray RateText(int rate);
// The short IMUX text of status displays: the radio item for 0-6, "L3" for
// 7, "?" from 8 on.
QByteArray ImuxModeText(int mode);
// The nine items of the "IMUX" radio group, position = IMUX mode.
const QList<QByteArray>& ImuxModeItems();
// MPEG mode text for the MPEG types (3, 4, 5, 6, 8, 9, 12, 13, 14, 18):
// "Stereo", "Joint Stereo", "Dual Mono", "Mono", else "Unknown"; "Mono (DD)"
// for type 3 at rate 13 in MCU operating mode 3; "N/A" for other types.
QByteArray MpegModeText(int type, int mode, int rate, int mcuOperatingMode);
// The channel mode of the non-MPEG algorithms: "N/A" for types 3, 5, 7, 8,
// 10, 11, 12, 13 and 18; else 0 "Stereo", 1 "Mono"; any other value leaves
// Text as it is.
void ChannelModeText(int type, int value, QByteArray& text);
// "44.1 kHz", "48 kHz", "32 kHz", "24 kHz", "22.05 kHz", "16 kHz" for codes
// 0-5 of an MPEG type; "N/A" for other types; a code above 5 leaves Text as
// it is.
void SampleRateText(int type, int code, QByteArray& text);
// The items of the "MPEG Rates" radio group: the normal list, or the three
// low rates of type 4 (MPEG2 L2).
QList<QByteArray> SampleRateItems(bool lowRateList);

// ---- Small judgements the folder's sources share ----------------------------------------
inline bool OneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

// The MPEG types: the only ones with an MPEG mode and a sample rate.
inline bool IsMpegType(int type) { return OneOf(type, { 3, 4, 5, 6, 8, 9, 12, 13, 14, 18 }); }

// The linear (uncompressed) algorithm types.
inline bool IsLinearAlgorithm(int type) { return type == 15 || type == 17; }

// The unit's primary modes (the MCU record's PrimaryMode, byte 5 of the
// status reply's slot 9). A source names those it uses with a
// using-declaration.
namespace CassedoTallisarModes {
inline constexpr int ModeStandby = 0;
inline constexpr int ModeX21 = 1;
inline constexpr int ModeIP = 2;
inline constexpr int ModeIsdn = 3;
inline constexpr int ModeSip = 4;
} // namespace CassedoTallisarModes

// ---- Algorithm type and index ------------------------------------------------------------

// Unit algorithm index of a type; above 21: message, 1.
int AlgoTypeToAlgoIndex(int type);
// Type of a unit algorithm index; indexes 2, 15 and above 23: message, 1.
int AlgoIndexToAlgoType(int index);
// The position of Type in the algorithm list (the type minus the excluded
// types below it). An excluded type sets Unsupported and answers 1; a type
// above 21: message, 1.
int AlgoIndexForVisualControl(int type, const TAlgorithmSet& excluded, bool& unsupported);
// The type at a list position, counting only types 0-21 not excluded; a
// position outside the list: message, 1.
int AlgoTypeFromVisualControl(int position, const TAlgorithmSet& excluded);
// Every type 0-21 whose bit of Mask is clear.
TAlgorithmSet ExcludedAlgorithms(quint32 mask);

// ---- Rates --------------------------------------------------------------------------------

// The entries of the rate list for an algorithm type, IMUX mode and unit
// type, in list order (the window fills its rate combo with them). Above
// type 21: message, the one entry "Mode not supported yet".
QList<QByteArray> LoadBitRates(int type, int imux, int unitType);
// The rate code at a position of that list (the list's own fallback for a
// position outside it); above type 21: message, 7.
int BitRateFromVisualControl(int position, int type);
// The rate code's position in its list, one less for type 0 (so -1 or -2
// where the code is not in the list).
int RateIndexForVisualControl(int rate, int type);
// The unit rate value (or, for rates 13-17, 28-33 and 38-43, the index that
// travels in the 3-bit field); 0 above 46.
int RateToModeSettings(int rate);
// The rate code of a type from the unit rate value V and the 3-bit field Q;
// above type 21: message, 0.
int RateFromModeSettings(int type, int unitRateValue, int field);
// Payload bytes per millisecond, smallest IP packet (0 = none) and 64 kbit/s
// ISDN channels of a rate code (32, 0, 1 above 46).
int RateBytesPerMillisecond(int rate);
int MinimumPacketSize(int rate);
int IsdnChannelCount(int rate);
// Type 0 at rate 1, 3, 5, 7 or 8.
bool IsRurA16StereoRate(int type, int rate);

// ---- Sample rates --------------------------------------------------------------------------

int SampleRateFromVisualControl(int position, bool lowRateList);
int SampleRateIndexForVisualControl(int code, bool lowRateList);

// ---- Availability ---------------------------------------------------------------------------

bool IsMpegModeAvailable(int type, int rate, int mode);
// Above type 21: message, false.
bool IsImuxModeAvailable(int type, int imux, int rate);

// ---- IP packet size and latency ---------------------------------------------------------------

// With D = PacketSize x 8 / (bytes per ms x 8000) x 1000 ms and k = 2.0
// (extended IP) or 1.3: valid exactly when PacketSize > 0 and k x D <= Latency.
bool IsPacketLatencyValid(int rate, int latencyMs, int packetSize, bool extended);
// k x D / Latency; 1.0 for PacketSize <= 0. A latency of 0 or less counts as
// 1 ms, so the answer stays finite.
double PacketLatencyRatio(int rate, int latencyMs, int packetSize, bool extended);

// ---- ISDN B-channel state --------------------------------------------------------------------

// The states of the channel LED (the shared LED control's values).
enum class TLedTally : quint8 { Off = 0, On = 1, Flash = 2 };
inline constexpr quint32 ColourRed = 0x0000FF;      // Windows colour values
inline constexpr quint32 ColourLime = 0x00FF00;
inline constexpr quint32 ColourGray = 0x808080;
// The text, LED colour and tally of a 2-bit channel state; true when the
// channel counts as up (states 2 and 3).
bool ConnectionStateText(int state, quint32& colour, TLedTally& tally, QByteArray& text, bool inUse);

// ---- [CassedoAlgorithms] option flags and the offered algorithms --------------------------------

// Each key is read once per run (a changed value needs a restart); true
// when its trimmed value is a number above 0.
bool IsMpegNotSupportedSet();
bool IsExtendedMpegSupportedSet();
bool IsLinearAlgosSupportedSet();
// Forgets the read values (tests).
void ResetCassedoAlgorithmFlags();

// Bit t set: algorithm type t is offered. UseSettings: from the option flags
// (no firmware version known); else from the firmware's algorithm level.
quint32 SupportedAlgorithmMask(int versionLevel, bool useSettings);

// ---- Numbered list entries and small texts -------------------------------------------------------

// The integer before the first "." (0 when there is none or no number).
int NumberPrefix(const QByteArray& text);
// Position of the first item whose NumberPrefix is Number, -1 when none.
int IndexOfNumberedItem(int number, const QList<QByteArray>& items);
// "3. Studio A".
QByteArray NumberedText(int number, const QByteArray& name);
QByteArray RemoveBlanks(const QByteArray& text);
QByteArray UnsignedText(quint32 value);
bool EitherByteSet(quint8 a, quint8 b);

// ---- Level meters --------------------------------------------------------------------------------

// Where one LED bar goes: the background (filled with MeterBackground) and
// the LEDs from the bottom up; the LEDs from the 15th use the overload picture.
inline constexpr quint32 MeterBackground = 0x804000; // Windows colour value
struct TLevelMeterGeometry {
    QRect Background;
    QList<QRect> Leds;
    QList<bool> Overload;
};
// One bar of Count LEDs, each of the LED picture's size, its left at X and
// its lowest LED's top at BottomY.
TLevelMeterGeometry LevelMeterGeometry(int count, int ledWidth, int ledHeight, int x, int bottomY);
// The four bars of two level bytes: A's low and high nibble, then B's.
QList<TLevelMeterGeometry> LevelMetersGeometry(quint8 levelsA, quint8 levelsB, int ledWidth, int ledHeight,
    const int (&xs)[4], int bottomY);
