#pragma once
// The arithmetic of a Dunmore Lite unit's IP audio: the audio rate of the
// audio record, the smallest and largest packet sizes, whether a packet
// size fits the receive latency and the bandwidth ceiling, and the list of
// packet sizes the window offers. Pure functions of the records; the checks
// the commit runs on the pending records (ValidateIPConfiguration, ...) are
// TDLite's, in DLite_Checks.cpp.
//
// Bandwidth code 4 has no base rate. Nothing here divides by an audio rate
// of 0: a code without a rate takes the sizes of the "other codes" column
// for the largest packet, no lower bound, and every packet size fits.
#include "dunmore_lite/DLite_Records.h"

#include <QByteArray>
#include <QList>

namespace DLiteChecks {

// The largest packet the unit takes, whatever the latency.
constexpr int PacketSizeCeiling = 1280;
// The packet-size list's step.
constexpr int PacketSizeStep = 64;
// The latency (ms) a latency of 0 (Auto) counts as for the largest packet.
constexpr int AutoLatencyMs = 20;
// The IP bandwidth ceiling, kbit/s of 1024 bits.
constexpr double BandwidthCeiling = 5000.0;
// Bytes of packet overhead the bandwidth counts per packet.
constexpr int PacketOverheadBytes = 54;

// Base rate per second of a bandwidth code; 0 for a code without one (4,
// and anything above 5).
int BaseRate(int bandwidthCode);
// True when the code has a base rate.
bool HasBaseRate(int bandwidthCode);
// Audio rate in bits per second: base rate x algorithm factor (x 2 for
// stereo); an algorithm outside 1..4 counts as 1. 0 for a code without a
// base rate.
int AudioRate(const TDLite_Audio_Configuration& audio);
// Bytes per millisecond of the largest packet (mono; doubled for stereo).
int BytesPerMillisecond(const TDLite_Audio_Configuration& audio);

// Bytes per ms x latency x 2, at most 1280. An algorithm outside 1..4
// counts as 1; a latency of 0 counts as 20 ms.
int MaximumPacketSize(const TDLite_Audio_Configuration& audio, int latencyMs);
// The smallest packet, standard and with feature bit 8; 0: no lower bound.
// Neither normalises the algorithm.
int MinimumPacketSize(const TDLite_Audio_Configuration& audio);
int MinimumPacketSizeExtended(const TDLite_Audio_Configuration& audio);

// The packet's duration in ms at the audio rate; 0 without a rate.
double PacketDurationMs(const TDLite_Audio_Configuration& audio, int packetSize);
// The IP bandwidth in kbit/s (1024 bits): the audio rate plus 54 bytes per
// packet; 0 without a rate.
double PacketBandwidth(const TDLite_Audio_Configuration& audio, int packetSize);

// True when the latency or the packet size is 0 or less, or the code has no
// base rate; else when factor x duration does not exceed the latency (factor
// 2.0 with Extended, feature bit 8, else 1.3) and the bandwidth does not
// exceed 5000.
bool PacketSizeFits(const TDLite_Audio_Configuration& audio, int latencyMs, int packetSize, bool extended);

// The smallest packet the list offers: the standard one, raised to the
// extended one when Extended and that is larger.
int SmallestOfferedPacketSize(const TDLite_Audio_Configuration& audio, bool extended);
// The texts of the packet-size list: the multiples of 64 from the smallest
// offered to the largest, and "Auto" first when Sip (feature bit 7).
QList<QByteArray> PacketSizeList(const TDLite_Audio_Configuration& audio, int latencyMs, bool extended, bool sip);

// The texts of the checks.
inline constexpr const char* DuplicateStreamAddressesText = "Duplicate stream IP addresses found";
inline constexpr const char* PacketTooLargeText = "Packet Size is too large for current audio rate and buffer latency";
inline constexpr const char* PacketTooSmallText = "Packet Size is too small for the current algorithm and bandwidth";
inline constexpr const char* AutoPortText = "Auto port cannot be used for non SIP modes";
inline constexpr const char* InvalidLocalSipUserText = "Local SIP user contains an invalid SIP username";
inline constexpr const char* InvalidAddressBookEntryText = "Address book entry %d contains an invalid SIP username";

// The address-book entries the SIP user check looks at (0..13).
constexpr int CheckedAddressBookEntries = 14;

// True unless aux data is on, travels via the DSP and the baud code is
// below 7 (a rate above 9600).
bool DspAuxBaudRateValid(const TDLite_Aux_Configuration& aux);

} // namespace DLiteChecks
