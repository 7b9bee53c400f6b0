#pragma once
// The IP statistics of a Dunmore Lite unit (message 8).
//
// The unit answers in one of three layouts, chosen by its feature word:
//   variable   feature bit 8: 8 header bytes, then 10 entries of
//              (payload - 8) / 10 bytes; the first 80 bytes of each are
//              used (76 without feature bit 16), the rest skipped
//   568 bytes  feature bit 1 without bit 8: 8 header bytes, 10 entries of
//              the first 56 bytes of the common entry
//   902 bytes  neither: 6 header bytes, 32 entries of the first 28 bytes,
//              of which the first 10 are used
// Every layout is read into the common 80-byte entry (big-endian on the
// wire; missing parts read 0). Header bytes 0..5 give the entry (0..9) of
// each stream role, 255 when the stream is not active.
//
// The unit object turns each reply into its last-known counters (the base
// class's IP statistics), rate samples in kbit/s on the tick source (a
// history of four per direction, cleared after a gap of 1 s or more) and
// the texts of the window's Performance Monitoring page (TIPStatisticsPage).
#include "dunmore_lite/DLite.h"
#include "wire/Field_Table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>

namespace DLiteStatistics {

constexpr int EntryCount = 10;
constexpr int EntrySize = 80;
// The part of an entry a variable reply fills without feature bit 16.
constexpr int EntrySizeWithoutBit16 = 76;
constexpr quint8 InactiveStream = 255;
constexpr int Layout568Size = 568;
constexpr int Layout568EntrySize = 56;
constexpr int Layout902Size = 902;
constexpr int Layout902EntrySize = 28;
constexpr int Layout902Entries = 32;

// The roles of header bytes 0..5.
enum TStreamRole {
    srAudioReceive,
    srAudioTransmit,
    srAuxReceive,
    srAuxTransmit,
    srRelayReceive,
    srRelayTransmit,
    StreamRoleCount
};

enum TReplyLayout { rlVariable, rl568, rl902 };
TReplyLayout LayoutFor(bool featureBit1, bool featureBit8);
// The payload of a layout as the unit sends it (the variable one with whole
// entries: 808 bytes, 768 without feature bit 16).
int LayoutPayloadSize(TReplyLayout layout, bool featureBit16);

// The common entry, in host order.
struct TStream_Entry {
    quint32 EntryWord0 = 0;
    quint32 Packets = 0;
    quint32 Bytes = 0;
    quint32 SequenceErrors = 0;    // shown as dropped packets with feature bit 8
    quint32 Word16 = 0;            // misconfigured without feature bit 8, resequencing with it
    quint32 LossOfConnection = 0;
    quint16 BufferFill = 0;
    quint16 BufferSize = 0;        // in units of 2
    std::array<quint32, 7> Words28 {};
    quint32 Word56 = 0;
    quint32 Misconfigured = 0;     // offset 60 (feature bit 8)
    quint16 LocalPort = 0;
    quint16 ActualLatency = 0;     // ms
    quint32 TxBytes = 0;           // non-zero: the entry counts the transmit direction too
    quint32 TxPackets = 0;
    quint32 FloodedBuffer = 0;
    bool operator==(const TStream_Entry&) const = default;
};
// The rows of the common entry.
extern const TFieldTable EntryFields;

struct TIP_Statistics_Reply {
    std::array<quint8, 8> Header {};
    std::array<TStream_Entry, EntryCount> Entries {};
    // The entry that describes a role; null when the stream is not active
    // (255, or a number beyond the ten entries).
    const TStream_Entry* Stream(TStreamRole role) const;
    bool Active(TStreamRole role) const { return Stream(role) != nullptr; }
};

// Reads the payload (the bytes behind the frame header). A payload shorter
// or longer than its layout is read as far as it goes, and Note says so.
TIP_Statistics_Reply DecodeReply(QByteArrayView payload, TReplyLayout layout, bool featureBit16,
    QByteArray* note = nullptr);
// The payload of a reply in a layout (a unit's answer: the emulator and the
// tests' fake units).
QByteArray EncodeReply(const TIP_Statistics_Reply& reply, TReplyLayout layout, bool featureBit16);

// Bytes and packets of a role (-1 both when the stream is not active).
// Transmit roles count TxBytes and TxPackets when TxBytes is not 0; an
// inactive audio transmit role of a unit whose route direction is 2 (Bi)
// takes the active audio receive entry's TxBytes and TxPackets.
struct TStreamCounts {
    qint64 Bytes = -1;
    qint64 Packets = -1;
    bool Active() const { return Bytes >= 0; }
};
TStreamCounts RoleCounts(const TIP_Statistics_Reply& reply, TStreamRole role, int routeDirection);

// (delta bytes / 128 + overhead x delta packets / 128) / seconds, kbit/s.
double RateSample(qint64 deltaBytes, qint64 deltaPackets, int overheadBytes, double elapsedSeconds);

// Texts of the page.
inline constexpr const char* NotActiveText = "Not Active";
QByteArray KilobytesText(qint64 bytes);        // bytes / 1024, "0.00" and " KB"
QByteArray BitRateText(double kbitPerSecond);  // "0" and " Kb/s"; empty for no rate

} // namespace DLiteStatistics

// What the window's Performance Monitoring page shows after a reply; each
// member names the control it is for.
struct TDLite::TIPStatisticsPage {
    QByteArray lblAudioBuffMs;
    QByteArray lblSequenceErrors;           // its caption
    bool ResequencingVisible = false;       // lblReseqActivityCount, Resequencing_Activity_Count_Label
    bool FloodedBufferVisible = false;      // lblFloodedBuffer, lblFloodedBufferCount
    QByteArray Transmitted_Packet_Count_Label;
    QByteArray Transmit_Byte_Count_Label;
    QByteArray Transmit_Bitrate_Label;
    QByteArray Receive_Packet_Count_Label;
    QByteArray Receive_Byte_Count_Label;
    QByteArray Receive_Bitrate_Label;
    QByteArray Sequence_Errors_Label;
    QByteArray Loss_Of_Connection_Error_Count_Label;
    QByteArray Misconfigured_Packet_Count_Label;
    QByteArray Resequencing_Activity_Count_Label;
    QByteArray lblFloodedBufferCount;
    QByteArray Aux_Transmitted_Packet_Count_Label;
    QByteArray Aux_Transmit_Byte_Count_Label;
    QByteArray Aux_Transmit_Bitrate_Label;
    QByteArray Aux_Receive_Packet_Count_Label;
    QByteArray Aux_Receive_Byte_Count_Label;
    QByteArray Aux_Receive_Bitrate_Label;
    // The buffer bars (the window's buffer level bars, which write their
    // size texts and heights): a bar is empty while its stream is not
    // active, and its size text then keeps what it shows.
    bool AudioBufferActive = false;
    int AudioBufferSize = 0;
    int AudioBufferFill = 0;
    bool AuxBufferActive = false;
    int AuxBufferSize = 0;
    int AuxBufferFill = 0;
    QByteArray lbPorts;
    bool PortsVisible = false;
    // The reply the texts come from.
    DLiteStatistics::TIP_Statistics_Reply Reply;
};
