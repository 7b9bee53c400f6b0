// Printing and previewing the log, IP statistics and alarm reports.
#include "ui/widgets/Report_Print.h"
#include "ui/widgets/Modal_Loop.h"

#include "ui/widgets/PrintQelUtil.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The height is in pixels, not points: under PaintReport's scaling one pixel is one report unit,
// whatever the printer's resolution.
QFont ReportFont(const QString& family, int height, bool bold)
{
    QFont font(family);
    font.setPixelSize(height);
    font.setBold(bold);
    return font;
}

// A text a little wider than its column is narrowed to fit; a much wider
// one is narrowed by a quarter and cut with an ellipsis, so that no text
// runs into the next column.
void PaintLine(QPainter& painter, const TReportLayout& layout, const QStringList& texts, double top, double height)
{
    constexpr double kNarrowest = 0.75;
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Stops at the shorter list: a row with too few texts leaves its last columns blank, and
    // surplus texts are not drawn.
    for (int c = 0; c < layout.Columns.size() && c < texts.size(); ++c) {
        const TReportColumn& column = layout.Columns.at(c);
        const double advance = metrics.horizontalAdvance(texts.at(c));
        // In a column 100 wide, a text of 110 gets a squeeze of 0.909 and a width of 110, so it
        // fits whole. A text of 200 would need 0.5, is held at 0.75 and is cut to 133.3, which
        // again covers 100 on paper.
        const double squeeze = advance > column.Width ? qMax(kNarrowest, column.Width / advance) : 1.0;
        const double width = column.Width / squeeze;
        painter.save();
        // Moving before scaling makes the squeeze act from the column's left edge; the other way
        // round column.Left would shrink too.
        painter.translate(column.Left, top);
        painter.scale(squeeze, 1.0);
        painter.drawText(QRectF(0, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(texts.at(c), Qt::ElideRight, width));
        painter.restore();
    }
}

} // namespace

void SetupReportPrinter(QPrinter& printer, const TReportLayout& layout)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
        layout.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm, kReportMarginMm), QPageLayout::Millimeter));
    // With full page off the painter's origin is the corner inside the margins, so PaintReport can
    // lay out from 0, 0.
    printer.setFullPage(false);
    printer.setDocName(layout.Title);
}

bool PaintReport(const TReportLayout& layout, const TReportRows& rows, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Report units are 1/96 inch.
    const double scale = printer.resolution() / 96.0;
    // At 1200 dots per inch the scale is 12.5, so the bands, columns and fonts below keep their
    // size on paper at other resolutions too.
    painter.scale(scale, scale);
    const QFont title = ReportFont(QStringLiteral("Tahoma"), kReportTitleFont, true);
    const QFont heading = ReportFont(QStringLiteral("Tahoma"), kReportHeadingFont, true);
    const QFont detail = ReportFont(QStringLiteral("Arial"), kReportDetailFont, false);
    const double width = ReportPageWidth(layout.Landscape);
    const QList<TReportPage> pages = PaginateReport(int(rows.size()), layout.Landscape);
    for (int p = 0; p < pages.size(); ++p) {
        const TReportPage& page = pages.at(p);
        // Beginning the painter already opened the first page, so a new one is asked for from the
        // second on; asking earlier would leave a blank sheet.
        if (p > 0 && !printer.newPage())
            return false;
        painter.setFont(title);
        painter.drawText(QRectF(0, 0, width, kReportTitleBand), Qt::AlignHCenter | Qt::AlignVCenter, layout.Title);
        double top = kReportTitleBand;
        if (page.Headings) {
            QStringList headings;
            for (const TReportColumn& c : layout.Columns)
                headings.append(c.Heading);
            painter.setFont(heading);
            PaintLine(painter, layout, headings, top, kReportHeadingBand);
            top += kReportHeadingBand;
        }
        painter.setFont(detail);
        // These numbers index straight into rows, which is why the pages are made from the same
        // row count above.
        for (int r = page.FirstRow; r < page.FirstRow + page.Rows; ++r) {
            PaintLine(painter, layout, rows.at(r), top, kReportDetailBand);
            top += kReportDetailBand;
        }
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

bool PrintReport(const TReportLayout& layout, const TReportRows& rows, QPrinter& printer)
{
    SetupReportPrinter(printer, layout);
    return PaintReport(layout, rows, printer);
}

void PreviewReport(const TReportLayout& layout, const TReportRows& rows, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    SetupReportPrinter(printer, layout);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(layout.Title);
    // The handler borrows layout and rows by reference, and its connection ends with the local
    // dialog. The printer is not set up again for each request, so page settings changed in the
    // dialog are kept.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        if (!PaintReport(layout, rows, *target) && ShowPrintErrors && PrintErrorSink())
            PrintErrorSink()(QStringLiteral("Cannot print: the printer reported an error"));
    });
    ExecModal(preview);
}

TReportPreview& ReportPreview()
{
    static TReportPreview preview = PreviewReport;
    return preview;
}
