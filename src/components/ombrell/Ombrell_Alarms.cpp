/*
 * Grades alarm codes against a unit's mask block and converts that block between its wire forms
 * and one fixed 130-byte layout. DecodeAlarmMasks spreads a reply's lists, which may be shorter,
 * to fixed offsets, so GetAlarmSeverity can search the same places whatever the reply's length,
 * and BuildSetAlarmMasks sends the block back at full size. The constant alarm table is the only
 * data held here.
 */
#include "ombrell/Ombrell_Alarms.h"

#include "wire/Unit_Messages.h"

#include <algorithm>
#include <cstring>

namespace Ombrell {

const std::array<TOmbrellAlarmRow, AlarmTypeCount>& AlarmTable()
{
    // Built on the first call and shared from then on, so references to it stay valid. The rows
    // must match AlarmTypeCount: with fewer, the remaining rows would hold code 0 and a null name.
    static const std::array<TOmbrellAlarmRow, AlarmTypeCount> table { {
        { 1, "Network Fail" },
        { 2, "IP TX Error" },
        { 3, "IP RX Error" },
        { 4, "Silence Detection Channel C" },
        { 5, "Silence Detection Channel D" },
        { 6, "Audio Mismatch" },
        { 7, "PSU1 Failure" },
        { 8, "PSU2 Failure" },
        { 9, "LOC ETH1" },
        { 10, "LOC ETH0" },
        { 11, "Auto Sync Failure" },
        { 12, "Jitter Threshold" },
        { 13, "Silence Detection Channel A" },
        { 14, "Silence Detection Channel B" },
        { 15, "Dropped Packet Alarm" },
        { 16, "Loss Digital Input - AB" },
        { 17, "Loss Digital Reference" },
        { 18, "Dynamic DNS Alarm - ETH0" },
        { 19, "Dynamic DNS Alarm - ETH1" },
        { 20, "Loss Digital Input - CD" },
        { 21, "IO Board Removed" },
        { 22, "NTP Sync Error" },
        { 23, "LOC ETH2" },
        { 24, "LOC ETH3" },
        { 25, "Dynamic DNS Alarm - ETH2" },
        { 26, "Dynamic DNS Alarm - ETH3" },
        { 27, "Loss of IP Connection" },
        { 28, "IO Board Type Alarm" },
        { 29, "Minimum Jitter Buffer Alarm" },
        { 30, "VPN Connection Alarm" },
        { 31, "External 10MHz Clock Alarm" },
        { 32, "External 1PPS Clock Alarm" },
        { 33, "External Clock Module Missing" },
    } };
    return table;
}

QByteArray AlarmName(int code)
{
    for (const TOmbrellAlarmRow& row : AlarmTable())
        if (row.Code == code)
            return row.Name;
    return {};
}

quint8 GetAlarmSeverity(const TOmbrellAlarmMasks& masks, quint8 code)
{
    // Searches all 27 places, zero padding included, so the answer has meaning only for codes from
    // 1 up.
    const auto inList = [&](int start) {
        const auto first = masks.begin() + start;
        return std::find(first, first + MaskListLength, code) != first + MaskListLength;
    };
    // The order decides for a code held twice: 7 in both the critical and the minor list gives
    // SeverityCritical. The uncategorised list is not searched; its codes end at SeverityNone, as
    // unlisted ones do.
    if (inList(CriticalList))
        return SeverityCritical;
    if (inList(MajorList))
        return SeverityMajor;
    if (inList(MinorList))
        return SeverityMinor;
    return SeverityNone;
}

int MaskListLengthOf(int payloadLength)
{
    // Each form leaves 22 bytes after its four lists: 102 - 4 x 20, 126 - 4 x 26 and 130 - 4 x 27.
    switch (payloadLength) {
    case 102: return 20;
    case 126: return 26;
    default: return MaskListLength;
    }
}

TOmbrellAlarmMasks DecodeAlarmMasks(QByteArrayView payload)
{
    TOmbrellAlarmMasks masks {};
    const int length = int(payload.size());
    const int n = MaskListLengthOf(length);
    const auto* bytes = reinterpret_cast<const quint8*>(payload.data());
    const int places[4] = { CriticalList, MajorList, MinorList, UncategorisedList };
    for (int list = 0; list < 4; ++list) {
        const int from = list * n;
        // A 50-byte payload (n = 27) gives 27 bytes to the first list, 23 to the second and, the
        // difference being negative, none to the other two.
        const int take = std::clamp(length - from, 0, n);
        if (take > 0)
            std::memcpy(masks.data() + places[list], bytes + from, size_t(take));
    }
    // The bytes after the lists, at most the block's 22-byte tail.
    const int tail = std::min(length - 4 * n, MaskTailSize);
    // Negative when the payload ends within the lists; cast to size_t it would become a huge copy.
    if (tail > 0)
        std::memcpy(masks.data() + MaskTail, bytes + 4 * n, size_t(tail));
    return masks;
}

QByteArray BuildSetAlarmMasks(const TOmbrellAlarmMasks& masks)
{
    QByteArray frame(SetAlarmMasksLength, '\0');
    WriteFrameHeader(frame.data(), SetAlarmMasksType, quint16(AlarmMasksSize), TByteOrder::Big);
    std::memcpy(frame.data() + FrameHeaderSize, masks.data(), masks.size());
    return frame;
}

QByteArray RecordText(const quint8* field, int size)
{
    const auto* text = reinterpret_cast<const char*>(field);
    return QByteArray(text, int(qstrnlen(text, uint(size))));
}

} // namespace Ombrell
