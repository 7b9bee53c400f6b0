#pragma once
// The printed log, IP statistics and alarm reports without a printer: which
// columns of the viewer's list print where, the titles, the texts of each
// line and how the lines fall onto pages.
//
// A report is a title at the top of every page, the column headings once
// before the first line, and one detail line per list row, in the list's
// order and with the list's texts. Paper is A4 with margins of 12.7 mm on
// every side; positions and heights are in report units of 1/96 inch from
// the top left corner of the printable area.
#include "stores/Log_View_Query.h"

#include <QList>
#include <QString>
#include <QStringList>

class TAlarmView;

struct TReportColumn {
    QString Heading;
    int Left = 0;
    int Width = 0;
};

struct TReportLayout {
    QString Title;
    bool Landscape = false;
    QList<TReportColumn> Columns;
};

// "Log Report" (landscape): Date, Time, Category, Summary, Description,
// Info 1, Info 2; the Slot column is not printed.
TReportLayout LogReportLayout(const QString& title = QStringLiteral("Log Report"));
// "IP Statistics Report" (landscape): the date, the time and the six
// counters; the device address is part of the title.
TReportLayout IPLogReportLayout(const QString& title = QStringLiteral("IP Statistics Report"));
// "Alarm Report" (portrait): Date, Time, Type, Unit Description, Alarm
// Description; the Category and Slot columns are not printed.
TReportLayout AlarmReportLayout();

// The log report's title for the viewer's current device text: "Log Report",
// then " - " and the text when it begins with "Local", or " - Unit: " and
// the text when it is not empty.
QString LogReportTitle(const QString& deviceText);
// "IP Statistics Report - Unit " and the address of the first row.
QString IPStatsReportTitle(const QByteArray& address);

// One line per list row, one text per report column.
using TReportRows = QList<QStringList>;
// The log's rows read their records through source; a row that names no
// record any more prints empty texts.
TReportRows LogReportRows(const QList<TLogViewRow>& rows, const TLogRowSource& source);
TReportRows IPStatsReportRows(const QList<TIPStatsRow>& rows);
TReportRows AlarmReportRows(const TAlarmView& view);

// Band heights and fonts (character heights in report units).
constexpr int kReportTitleBand = 40;
constexpr int kReportHeadingBand = 26;
constexpr int kReportDetailBand = 20;
constexpr int kReportTitleFont = 19;    // bold
constexpr int kReportHeadingFont = 16;  // bold
constexpr int kReportDetailFont = 11;
constexpr double kReportMarginMm = 12.7;

// The printable area of an A4 page inside the margins, in report units.
double ReportPageWidth(bool landscape);
double ReportPageHeight(bool landscape);

// The lines of one page: the first row and how many follow; Headings on
// the first page only. A report with no rows still has one page.
struct TReportPage {
    int FirstRow = 0;
    int Rows = 0;
    bool Headings = false;
};
QList<TReportPage> PaginateReport(int rowCount, bool landscape);
