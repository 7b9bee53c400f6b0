// The printed reports as they come out of the printer: each one printed to
// a PDF file, whose pages and words (with their places) are read back with
// poppler's pdftotext and pdfinfo.
#include "ui/widgets/Report_Print.h"
#include "stores/Alarm_View.h"
#include "stores/Record_File.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points per report unit (1/96 inch) and the 12.7 mm margin in points.
constexpr double kPointsPerUnit = 72.0 / 96.0;
constexpr double kMarginPoints = 36.0;

// The left and top edge of a word in points, taken from xMin and yMin. Y grows down the page, so a
// larger Y is a lower line.
struct TWord {
    double X = 0, Y = 0;
    QString Text;
};

// One page with its size in points. Words keep the order in which pdftotext gives them, and the
// tests rely on it for the order of the printed lines.
struct TPdfPage {
    double Width = 0, Height = 0;
    QList<TWord> Words;
    // Joins the words with single blanks, so a printed title can be compared with its source text
    // whatever the gaps on paper.
    QString Text() const
    {
        QStringList t;
        for (const TWord& w : Words)
            t << w.Text;
        return t.join(' ');
    }
};

// QProcess::execute returns a negative value when the program cannot be started, so a missing tool
// and a failing one both give false.
bool HavePoppler()
{
    return QProcess::execute(QStringLiteral("pdftotext"), { QStringLiteral("-v") }) == 0;
}

// Every page with its words, as pdftotext -bbox reads them.
QList<TPdfPage> ReadPdf(const QString& file)
{
    QProcess p;
    // The last argument "-" sends the result to standard output instead of to a file beside the
    // PDF.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), file, QStringLiteral("-") });
    // The output is read only after the process has ended or 30 seconds have passed. If nothing
    // came, the page list stays empty and the callers' page counts fail.
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<TPdfPage> pages;
    // One pattern with two alternatives, so pages and words come out in document order. Groups 1
    // and 2 are filled for a page, groups 3 to 5 for a word.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A non-empty group 1 marks a page tag. Each word then belongs to the page opened last,
        // and a word before the first page would be dropped.
        if (!m.captured(1).isEmpty()) {
            pages.append({ m.captured(1).toDouble(), m.captured(2).toDouble(), {} });
        } else if (!pages.isEmpty()) {
            QString text = m.captured(5);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            text = text.normalized(QString::NormalizationForm_KC); // ligatures as letters
            pages.last().Words.append({ m.captured(3).toDouble(), m.captured(4).toDouble(), text });
        }
    }
    return pages;
}

// Prints a layout with its rows and hands back what the PDF shows. GoogleTest builds a new fixture
// for each test, so the folder and the counter start afresh every time.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (!HavePoppler())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    QList<TPdfPage> Print(const TReportLayout& layout, const TReportRows& rows)
    {
        // The counter gives each print of a test its own file: report1.pdf, report2.pdf and so on.
        const QString file = dir.filePath(QStringLiteral("report%1.pdf").arg(++printed));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method must
        // return pages.
        EXPECT_TRUE(PrintReport(layout, rows, printer));
        return ReadPdf(file);
    }
    QTemporaryDir dir;
    int printed = 0;
};

TLog_Record LogEntry(int n, bool cleared)
{
    TLog_Record r;
    r.IPAddress = "10.0.0.7";
    r.DateTime = 46000.25 - n / 1000.0;
    r.LogCategory = lcAlarm;
    r.Source = "Rack" + QByteArray::number(n);
    r.Description = "entry" + QByteArray::number(1000 + n);
    r.Cleared = cleared;
    r.CardID = 7;
    r.Param1 = "p" + QByteArray::number(n);
    // This text and the card number 7 are looked for again in the column test, where neither may
    // appear as a printed word.
    r.Param2 = "(null)";
    return r;
}

// Newest first. Entries with an odd n are cleared ones, so from two rows on both kinds occur.
QList<TLogViewRow> LogRows(int count)
{
    QList<TLogViewRow> rows;
    for (int n = 0; n < count; ++n)
        rows.append(HeldLogViewRow(LogEntry(n, n % 2 == 1), n));
    return rows;
}

} // namespace

TEST_F(ReportTest, EveryRowPrintsOnceInListOrderAcrossPagesWithHeadingsOnce)
{
    // Only a lower bound for the pages is given; 100 rows must spread over at least three.
    struct Case {
        int rows;
        int minPages;
    } cases[] = { { 1, 1 }, { 31, 1 }, { 100, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const QList<TPdfPage> pages = Print(LogReportLayout(LogReportTitle("10.0.0.7")), LogReportRows(LogRows(c.rows), {}));
        ASSERT_GE(pages.size(), c.minPages);
        QStringList entries;
        int headings = 0;
        for (const TPdfPage& page : pages) {
            EXPECT_TRUE(page.Text().startsWith(QStringLiteral("Log Report - Unit: 10.0.0.7"))) << page.Text().toStdString();
            // Starts again on each page, so the growing Y is demanded within a page and not across
            // the break.
            double lastY = 0;
            for (const TWord& w : page.Words) {
                if (w.Text.startsWith(QStringLiteral("entry"))) {
                    // A cleared entry prints as "entry1001:" with more text behind it. The colon
                    // is taken off so that it matches the expected "entry1001".
                    entries << QString(w.Text).remove(QLatin1Char(':'));
                    EXPECT_GT(w.Y, lastY);
                    EXPECT_LT(w.Y, page.Height - kMarginPoints) << "line below the bottom margin";
                    lastY = w.Y;
                }
                // The comparison adds 1 or 0. The sum runs over all pages, so a heading repeated
                // on page two would make it 2.
                headings += w.Text == QStringLiteral("Summary");
            }
            // Every page but the last is full.
            if (&page != &pages.last()) {
                // The last line must lie within two detail bands of the bottom margin; a page
                // broken off earlier would leave a larger gap.
                EXPECT_GT(lastY, page.Height - kMarginPoints - 2 * kReportDetailBand * kPointsPerUnit);
            }
        }
        EXPECT_EQ(headings, 1);
        QStringList expected;
        for (int n = 0; n < c.rows; ++n)
            expected << QStringLiteral("entry%1").arg(1000 + n);
        // Comparing the whole lists catches a lost row, a doubled one and a wrong order at once.
        EXPECT_EQ(entries, expected);
    }
}

TEST_F(ReportTest, ColumnsPrintAtTheirPlacesOnTheirPaper)
{
    TAlarm alarms;
    TAlarm_Record alarm;
    alarm.Date = 46000.5;
    alarm.LogCode = 1;
    alarm.Category = cMajor;
    alarm.SlotID = 4;
    alarm.Source_Description = "StudioB";
    alarm.AlarmCleared = true;
    alarms.Add(alarm);
    TAlarmView view(&alarms);
    view.Rebuild();
    ASSERT_EQ(view.RowCount(), 1);

    // Six different texts, so a value printed in another column's place is noticed.
    TIPStatsRow stats { "10.0.0.9", 46000.5, { "111", "222", "333", "444", "555", "666" } };

    struct Case {
        TReportLayout layout;
        TReportRows rows;
        bool landscape;
        // heading word -> left, and a detail word -> left
        QList<QPair<QString, int>> words;
        QStringList absent;
    } cases[] = {
        { LogReportLayout(), LogReportRows(LogRows(2), {}), true,
            { { "Date", 8 }, { "Time", 72 }, { "Category", 144 }, { "Summary", 364 }, { "Description", 584 },
                { "Info", 896 }, { "Alarm", 144 }, { "Rack0", 364 }, { "entry1000", 584 }, { "entry1001:", 584 },
                { "Cleared", -1 }, { "p0", 896 } },
            { "(null)", "7" } },
        { IPLogReportLayout(IPStatsReportTitle("10.0.0.9")), IPStatsReportRows({ stats }), true,
            { { "Transmitted", 144 }, { "Received", 290 }, { "LoC", 412 }, { "Dropped", 533 }, { "Misconfigured", 654 },
                { "Reseq", 812 }, { "111", 144 }, { "222", 290 }, { "333", 412 }, { "444", 533 }, { "555", 654 },
                { "666", 812 } },
            {} },
        { AlarmReportLayout(), AlarmReportRows(view), false,
            { { "Date", 8 }, { "Type", 144 }, { "Unit", 232 }, { "StudioB", 232 }, { "Alarm", 393 } },
            { "Major", "4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.Title.toStdString());
        const QList<TPdfPage> pages = Print(c.layout, c.rows);
        ASSERT_EQ(pages.size(), 1);
        const TPdfPage& page = pages.first();
        EXPECT_EQ(page.Width > page.Height, c.landscape);
        // The longer side is the same for both orientations, so one check serves the landscape and
        // the portrait reports.
        EXPECT_NEAR(qMax(page.Width, page.Height), 841.9, 1); // A4
        EXPECT_TRUE(page.Text().startsWith(c.layout.Title)) << page.Text().toStdString();
        for (const auto& [text, left] : c.words) {
            // A left of 144 units is expected at 36 + 144 * 0.75 = 144 points, give or take 1.5. A
            // left of -1 accepts the word anywhere. The names are captured with initialisers
            // because C++17 lambdas cannot capture structured bindings directly.
            auto found = std::find_if(page.Words.begin(), page.Words.end(), [&text = text, left = left](const TWord& w) {
                return w.Text == text && (left < 0 || std::abs(w.X - (kMarginPoints + left * kPointsPerUnit)) < 1.5);
            });
            EXPECT_NE(found, page.Words.end()) << text.toStdString() << " at " << left;
        }
        for (const QString& text : c.absent)
            for (const TWord& w : page.Words)
                EXPECT_NE(w.Text, text);
    }
    // The IP statistics report names the unit in its title only.
    const QList<TPdfPage> ip = Print(IPLogReportLayout(IPStatsReportTitle("10.0.0.9")),
        IPStatsReportRows({ { "10.0.0.9", 46000.5, { "1", "2", "3", "4", "5", "6" } } }));
    ASSERT_EQ(ip.size(), 1);
    EXPECT_EQ(ip.first().Text().count(QStringLiteral("10.0.0.9")), 1) << ip.first().Text().toStdString();
}

// Rows of the log print the records they name; once the log has changed
// under them they print nothing rather than other entries.
TEST(LogReportLines, StoreRowsPrintTheirRecordsAndNothingOnceTheLogChanged)
{
    TLog log(true);
    for (int n = 2; n >= 0; --n) // oldest first, as the log holds them
        log.Add(LogEntry(n, n % 2 == 1));
    TLogViewFilter all;
    all.ByDate = false;
    const TLogViewResult result = LoadLogView(log, all);
    ASSERT_EQ(result.Rows.size(), 3);
    // The rows read from the log must print the same lines as rows that carry their records
    // themselves and need no source.
    EXPECT_EQ(LogReportRows(result.Rows, result.Source), LogReportRows(LogRows(3), {}));
    log.Clear();
    // The log holds an entry again, so the old rows could find a record at a place they name; they
    // must still print nothing.
    log.Add(LogEntry(7, false));
    for (const QStringList& line : LogReportRows(result.Rows, result.Source))
        EXPECT_EQ(line.join(QString()), QString());
}

TEST(ReportTitles, LogReportNamesTheDevice)
{
    // No device gives the bare title, the local computer is named as it is, and an IP address gets
    // "Unit: " before it.
    const struct {
        const char* device;
        const char* title;
    } cases[] = {
        { "", "Log Report" },
        { "Local Computer/NMS", "Log Report - Local Computer/NMS" },
        { "10.1.2.3", "Log Report - Unit: 10.1.2.3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogReportTitle(QString::fromLatin1(c.device)), QString::fromLatin1(c.title));
}
