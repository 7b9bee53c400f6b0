#pragma once
// The codec unit window's Performance Monitoring page (the IP stream
// statistics of the last statistics reply: audio, aux and relay, and the
// two receive buffer bars) and the texts it shows.
#include "cassedo_tallisar/CassedoTallisar_View.h"
#include "ui/widgets/Buffer_Level_Bars.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace CassedoTallisarPerformance {
// The height of both buffer bar panels.
constexpr int BarPanelHeight = 186;
QString CountText(qint64 count);
QString KilobytesText(double kilobytes);
// Empty for a negative (unknown) rate.
QString BitRateText(double kbps);
} // namespace CassedoTallisarPerformance

class TCassedoTallisar_Performance_Page : public QWidget {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Performance_Page(QWidget* parent = nullptr);

    // Shows the figures of one reply. ExtendedIP and Sip are the unit's
    // extended IP and SIP features.
    void Show(const TCassedoTallisar_Stream_Statistics_View& audio, const TCassedoTallisar_Stream_Statistics_View& aux,
        bool extendedIP, bool sip);

    // Audio.
    QLabel* Transmitted_Packet_Count_Label;
    QLabel* Transmit_Byte_Count_Label;
    QLabel* Transmit_Bitrate_Label;
    QLabel* Receive_Packet_Count_Label;
    QLabel* Receive_Byte_Count_Label;
    QLabel* Receive_Bitrate_Label;
    QLabel* lblSequenceErrors;
    QLabel* Sequence_Errors_Label;
    QLabel* Loss_Of_Connection_Error_Count_Label;
    QLabel* Misconfigured_Packet_Count_Label;
    QLabel* lblReseqActivityCount;
    QLabel* Resequencing_Activity_Count_Label;
    QLabel* lblFloodBufferCount;
    QLabel* Flooded_Buffer_Count_Label;
    QLabel* lblFecUnrecoveredCount;
    QLabel* lblFecRecoveredCount;
    QLabel* lblAudioBuffMs;
    // Aux and relay.
    QLabel* Aux_Transmitted_Packet_Count_Label;
    QLabel* Aux_Transmit_Byte_Count_Label;
    QLabel* Aux_Transmit_Bitrate_Label;
    QLabel* Aux_Receive_Packet_Count_Label;
    QLabel* Aux_Receive_Byte_Count_Label;
    QLabel* Aux_Receive_Bitrate_Label;
    // Buffer levels: the audio bar (Receive_Buffer_Level_Panel,
    // Receive_Buffer_Level_Shape, labRxBufSz) and the aux bar.
    TBufferLevelBars BufferBars;
};
