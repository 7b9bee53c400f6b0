// The Dunmore Lite unit's IP statistics: the three layouts of message 8,
// the last-known counters, the rate samples and the page's texts.
#include "dunmore_lite/DLite_Statistics.h"

namespace DLiteStatistics {

const TFieldTable EntryFields {};
TReplyLayout LayoutFor(bool featureBit1, bool featureBit8)
{
    return featureBit8 ? rlVariable : featureBit1 ? rl568 : rl902;
}
int LayoutPayloadSize(TReplyLayout, bool) { return 0; }
const TStream_Entry* TIP_Statistics_Reply::Stream(TStreamRole) const { return nullptr; }
TIP_Statistics_Reply DecodeReply(QByteArrayView, TReplyLayout, bool, QByteArray*) { return {}; }
QByteArray EncodeReply(const TIP_Statistics_Reply&, TReplyLayout, bool) { return {}; }
TStreamCounts RoleCounts(const TIP_Statistics_Reply&, TStreamRole, int) { return {}; }
double RateSample(qint64, qint64, int, double) { return 0; }
QByteArray KilobytesText(qint64) { return {}; }
QByteArray BitRateText(double) { return {}; }
QByteArray BufferSizeText(int) { return {}; }
int BufferBarHeight(int, int, int) { return 0; }

} // namespace DLiteStatistics

void TDLite::HandleIPStatistics(TDatagramStream&) { }
void TDLite::AddStatisticsReplies(TUnit_Reply_Table&) { }
