/*
 * Turns an E1/T1 card's record and counters into what its panel shows, and tells whether a change
 * needs a question first. Loopback bytes are decoded and encoded by a matching pair of functions,
 * and BusChangeQuestion builds on the same map check a caller can ask directly. The performance
 * part first makes grid rows from the counters; PerformanceCsv then turns such rows into text.
 * Nothing is kept between calls, and only ClearPrimaryMaps changes its argument.
 */
#include "kova/Kova_E1T1_Options.h"

#include "kova/tsa/TSA_Slot_Map.h"

namespace e1t1 {

// The plain codes put E1 before T1 (7, 8), while the master and slave codes put T1 first (13, 14,
// then 15, 16).
QByteArray CardTypeLabel(uint8_t type)
{
    switch (type) {
    case 7: return "E1 Transport";
    case 8: return "T1 Transport";
    case 13: return "T1 Master Transport";
    case 14: return "T1 Slave Transport";
    case 15: return "E1 Master Transport";
    case 16: return "E1 Slave Transport";
    default: return QByteArray();
    }
}

const std::array<const char*, 8> BuildOutItems = {"DSX-1 (<133ft) 0dB CSU", "DSX-1 (133 - 266ft)",
    "DSX-1 (266 - 399ft)", "DSX-1 (399 - 533ft)", "DSX-1 (533 - 655ft)", "-7.5dB CSU", "-15dB CSU", "-22.5dB CSU"};
const std::array<const char*, 3> LockingModeItems = {"Off", "Lock to Line 1", "Lock to Line 2"};

std::optional<TLoopbackRadios> LoopbackRadios(uint8_t value)
{
    switch (value) {
    case 0: return TLoopbackRadios{lbNone, lbNone};
    case 1: return TLoopbackRadios{lbBackplane, lbBackplane};
    case 2: return TLoopbackRadios{lbLocal, lbNone};
    case 4: return TLoopbackRadios{lbRemote, lbNone};
    case 8: return TLoopbackRadios{lbNone, lbLocal};
    case 10: return TLoopbackRadios{lbLocal, lbLocal};
    case 12: return TLoopbackRadios{lbRemote, lbLocal};
    case 16: return TLoopbackRadios{lbNone, lbRemote};
    case 18: return TLoopbackRadios{lbLocal, lbRemote};
    case 20: return TLoopbackRadios{lbRemote, lbRemote};
    default: return std::nullopt;
    }
}

// Inverse of LoopbackRadios for none, local and remote: remote and local give 4 + 8 = 12. A
// backplane choice adds 0, the same as none.
uint8_t LoopbackValue(TLoopback line1, TLoopback line2)
{
    const uint8_t one = line1 == lbLocal ? 2 : line1 == lbRemote ? 4 : 0;
    const uint8_t two = line2 == lbLocal ? 8 : line2 == lbRemote ? 16 : 0;
    return uint8_t(one + two);
}

bool PrimaryMapsInUse(const TRecord& r)
{
    for (int m = 0; m < 4; ++m)
        for (const TTSA_Slot_Entry& e : r.SlotMaps[size_t(m)])
            if (e.Flags || e.Group || e.Owner)
                return true;
    return false;
}

// Resets the same four maps that PrimaryMapsInUse reads.
void ClearPrimaryMaps(TRecord& r)
{
    for (int m = 0; m < 4; ++m)
        r.SlotMaps[size_t(m)] = TTSA_Slot_Map{};
}

bool TimeSlot16InUse(const TRecord& r, int line)
{
    for (bool alternate : {false, true})
        for (bool receive : {false, true})
            if (r.SlotMaps[size_t(tsa::MapIndex(line, receive, alternate))][16].Flags & tsa::InUseBit)
                return true;
    return false;
}

bool AuxSlotsAssigned(const TRecord& r, bool feature20)
{
    for (bool alternate : {false, true})
        for (bool receive : {false, true})
            for (const TTSA_Slot_Entry& e : r.SlotMaps[size_t(tsa::MapIndex(1, receive, alternate))])
                if (tsa::GetTimeSlotKind(e, feature20) == tsa::ekAuxData)
                    return true;
    return false;
}

TBusQuestion BusChangeQuestion(const TRecord& r)
{
    if (!PrimaryMapsInUse(r))
        return TBusQuestion::None;
    return r.Bus.OnBus ? TBusQuestion::SwitchClears : TBusQuestion::OffBusClear;
}

std::optional<TBusRadios> BusConflictRadios(const TOtherTransport& t)
{
    auto bridging = [](uint8_t type) { return type == 9 || (type >= 13 && type <= 16); };
    const TBusRadios freeRadios{!t.OtherOnBusA, !t.OtherOnBusB};
    // An empty other slot is settled first, so the two type rules below only see a real card.
    if (t.OtherType == 0)
        return freeRadios;
    if (bridging(t.OtherType) && t.BothHaveFeature23)
        return std::nullopt;
    if (bridging(t.SelectedType))
        return freeRadios;
    return std::nullopt;
}

namespace {

// Four counters and the row's verdict.
QByteArrayList CounterCells(const TKova_E1T1_Counters& counters, int row)
{
    QByteArrayList cells;
    for (int i = 0; i < 4; ++i)
        cells.append(QByteArray::number(counters[size_t(row)][size_t(i)]));
    cells.append(E1T1RowValidity(counters, row));
    return cells;
}

} // namespace

TGridRows QuarterHourRows(const TKova_E1T1_Counters& counters, const QDateTime& kovaTime)
{
    const QTime t = kovaTime.time();
    // Rounds down to the quarter hour: at 10:38 the boundary is 10:30, so row 1 reads 10:30 and
    // row 2 10:15. The steps are taken on a date and time, so they run back over midnight
    // correctly dated.
    const QDateTime boundary(kovaTime.date(), QTime(t.hour(), t.minute() - t.minute() % 15, 0));
    TGridRows rows;
    for (int r = 0; r < 8; ++r) {
        QByteArrayList cells;
        cells.append(r == 0 ? QByteArray("Current QHR")
                            : boundary.addSecs(-15 * 60 * (r - 1)).toString(QStringLiteral("yyyy.MM.dd / hh:mm")).toLatin1());
        cells += CounterCells(counters, r);
        rows.append(cells);
    }
    return rows;
}

TGridRows DayRows(const TKova_E1T1_Counters& counters, const QDate& kovaDate)
{
    TGridRows rows;
    for (int r = 0; r < 7; ++r) {
        QByteArrayList cells;
        cells.append(r == 0 ? QByteArray("Current Day") : kovaDate.addDays(-r).toString(QStringLiteral("yyyy.MM.dd")).toLatin1());
        // The day counters follow the eight quarter-hour rows: day row 3 reads counter row 11.
        cells += CounterCells(counters, r + 8);
        rows.append(cells);
    }
    return rows;
}

// Cells are joined without quoting, so no cell may hold a comma.
QByteArray PerformanceCsv(const TGridRows& rows)
{
    QByteArray text = "Time, CV, ES, SES, UAS, VALIDITY\r\n";
    for (const QByteArrayList& row : rows)
        text += row.join(',') + "\r\n";
    return text;
}

} // namespace e1t1
