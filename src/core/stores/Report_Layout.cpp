// Layouts, titles, lines and pages of the printed reports.
#include "stores/Report_Layout.h"

#include "stores/Alarm_View.h"

#include <cmath>

namespace {

constexpr double kA4ShortMm = 210.0;
constexpr double kA4LongMm = 297.0;
// 96 units to the inch of 25.4 mm, about 3.78 to the millimetre; an A4 sheet is then about 794 by
// 1123 units before margins.
constexpr double kUnitsPerMm = 96.0 / 25.4;

// Report column -> list column, next to its place on the page.
struct TPlacedColumn {
    const char* Heading;
    int Left;
    int Width;
    int ListColumn;
};

// The order here is the order of both the headings and the texts in a line, since layout and rows
// walk the same table. A column that starts before the previous one ends would overlap it: Date
// ends at 8 + 64 = 72, just where Time starts.
constexpr TPlacedColumn kLogColumns[] = {
    { "Date", 8, 64, lvcDate },
    { "Time", 72, 64, lvcTime },
    { "Category", 144, 215, lvcCategory },
    { "Summary", 364, 215, lvcSummary },
    { "Description", 584, 310, lvcDescription },
    { "Info 1", 896, 64, lvcInfo1 },
    { "Info 2", 961, 64, lvcInfo2 },
};

constexpr TPlacedColumn kIPStatsColumns[] = {
    { "Date", 8, 64, ipcDate },
    { "Time", 72, 64, ipcTime },
    { "Transmitted Pkts", 144, 141, ipcTxPkts },
    { "Received Pkts", 290, 116, ipcRxPkts },
    { "LoC Errors", 412, 116, ipcLoC },
    { "Dropped Pkts", 533, 116, ipcDropped },
    { "Misconfigured Pkts", 654, 151, ipcMisconf },
    { "Reseq Activity Count", 812, 169, ipcReseq },
};

constexpr TPlacedColumn kAlarmColumns[] = {
    { "Date", 8, 64, acDate },
    { "Time", 72, 64, acTime },
    { "Type", 144, 84, acAlarmType },
    { "Unit Description", 232, 159, acUnitDescription },
    { "Alarm Description", 393, 304, acAlarmDescription },
};

template <size_t N>
TReportLayout Layout(const QString& title, bool landscape, const TPlacedColumn (&columns)[N])
{
    TReportLayout layout;
    layout.Title = title;
    layout.Landscape = landscape;
    for (const TPlacedColumn& c : columns)
        layout.Columns.append({ QString::fromLatin1(c.Heading), c.Left, c.Width });
    return layout;
}

// The texts of the report's columns, taken from one list row.
template <size_t N, typename Cell>
TReportRows Lines(int rowCount, const TPlacedColumn (&columns)[N], const Cell& cell)
{
    TReportRows lines;
    lines.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QStringList line;
        line.reserve(int(N));
        // A line gets a text for each column even where the cell is empty, so text k stays under
        // heading k.
        for (const TPlacedColumn& c : columns)
            line.append(QString::fromLatin1(cell(r, c.ListColumn)));
        lines.append(line);
    }
    return lines;
}

} // namespace

TReportLayout LogReportLayout(const QString& title)
{
    return Layout(title, true, kLogColumns);
}

TReportLayout IPLogReportLayout(const QString& title)
{
    return Layout(title, true, kIPStatsColumns);
}

TReportLayout AlarmReportLayout()
{
    return Layout(QStringLiteral("Alarm Report"), false, kAlarmColumns);
}

QString LogReportTitle(const QString& deviceText)
{
    QString title = QStringLiteral("Log Report");
    // The prefix test is case-sensitive: "Local Machine" gives "Log Report - Local Machine", "12"
    // gives "Log Report - Unit: 12", and an empty text leaves the bare title.
    if (deviceText.startsWith(QStringLiteral("Local")))
        title += QStringLiteral(" - ") + deviceText;
    else if (!deviceText.isEmpty())
        title += QStringLiteral(" - Unit: ") + deviceText;
    return title;
}

QString IPStatsReportTitle(const QByteArray& address)
{
    return QStringLiteral("IP Statistics Report - Unit ") + QString::fromLatin1(address);
}

TReportRows LogReportRows(const QList<TLogViewRow>& rows, const TLogRowSource& source)
{
    // The line's columns are asked one after another: each record is read once.
    TLogRecordCache reader;
    return Lines(int(rows.size()), kLogColumns, [&](int r, int column) {
        // Without a record the line stays and its texts are empty, so line r still belongs to row
        // r.
        const TLog_Record* record = reader.Record(source, rows.at(r));
        return record ? LogViewCell(*record, column) : QByteArray();
    });
}

TReportRows IPStatsReportRows(const QList<TIPStatsRow>& rows)
{
    return Lines(int(rows.size()), kIPStatsColumns,
        [&rows](int r, int column) { return IPStatsCell(rows.at(r), column); });
}

TReportRows AlarmReportRows(const TAlarmView& view)
{
    return Lines(view.RowCount(), kAlarmColumns, [&view](int r, int column) { return view.Text(r, column); });
}

double ReportPageWidth(bool landscape)
{
    // Landscape makes the long side the width; the margin comes off once for each edge.
    return ((landscape ? kA4LongMm : kA4ShortMm) - 2 * kReportMarginMm) * kUnitsPerMm;
}

double ReportPageHeight(bool landscape)
{
    return ((landscape ? kA4ShortMm : kA4LongMm) - 2 * kReportMarginMm) * kUnitsPerMm;
}

QList<TReportPage> PaginateReport(int rowCount, bool landscape)
{
    const double height = ReportPageHeight(landscape);
    // Only whole lines count, hence the floor. The heading band is taken off the first page alone.
    // The minimum of 1 keeps the loop below advancing when the bands leave no room for a line.
    const int first = qMax(1, int(std::floor((height - kReportTitleBand - kReportHeadingBand) / kReportDetailBand)));
    const int later = qMax(1, int(std::floor((height - kReportTitleBand) / kReportDetailBand)));
    QList<TReportPage> pages;
    // The first page is made even for zero rows, and a negative count is taken as zero.
    pages.append({ 0, qMin(qMax(rowCount, 0), first), true });
    // If 40 lines fit on the first page and 42 on later ones, 100 rows give pages starting at rows
    // 0, 40 and 82 with 40, 42 and 18 lines; exactly 40 rows give one page.
    for (int row = first; row < rowCount; row += later)
        pages.append({ row, qMin(rowCount - row, later), false });
    return pages;
}
