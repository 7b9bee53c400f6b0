/*
 * Captures a window as a pixmap and draws it, scaled in proportion, at the top left of one printer
 * page. PrintForm picks a printer and hands over to PrintFormOn, which does the capture and the
 * drawing. Failures on either path go through one helper, which reports the text if reporting is
 * on and returns false for the caller to pass on.
 */
#include "ui/widgets/PrintQelUtil.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Wait_Cursor.h"

#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

bool ShowPrintErrors = false;

const char* const NoFormToPrintText = "Cannot print: No form specified for printing";
const char* const NoPrintersText = "Cannot print: No printers available on this computer";

// The sink is a function-local static returned by reference, so assigning to the result replaces
// it for later errors; an empty function silences them.
std::function<void(const QString&)>& PrintErrorSink()
{
    static std::function<void(const QString&)> sink = [](const QString& text) {
        ShowMessageBox(QApplication::activeWindow(), QMessageBox::Warning, QApplication::applicationName(), text);
    };
    return sink;
}

namespace {

bool PrintError(const QString& text)
{
    if (ShowPrintErrors && PrintErrorSink())
        PrintErrorSink()(text);
    return false;
}

int Scaled(int length, int to, int from)
{
    return int(std::lround(double(length) * double(to) / double(from)));
}

QString PrinterName(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(printer.outputFileName()).fileName();
    return printer.printerName();
}

} // namespace

// The second side follows from the first: a window of 800 x 600 on a page of 1000 x 700 takes
// height 700 and width 800 * 700 / 600 = 933. One of 1600 x 400 would come out 2800 wide, so it is
// fitted to the width instead, as 1000 x 250.
QSize PrintedImageSize(const QSize& window, const QSize& page)
{
    // This also keeps Scaled from dividing by zero.
    if (window.isEmpty() || page.isEmpty())
        return {};
    QSize size;
    if (page.width() >= page.height())
        size = QSize(Scaled(window.width(), page.height(), window.height()), page.height());
    else
        size = QSize(page.width(), Scaled(window.height(), page.width(), window.width()));
    if (size.width() > page.width())
        size = QSize(page.width(), Scaled(window.height(), page.width(), window.width()));
    if (size.height() > page.height())
        size = QSize(Scaled(window.width(), page.height(), window.height()), page.height());
    return size;
}

bool PrintFormOn(QWidget* form, QPrinter& printer)
{
    if (!form)
        return PrintError(QString::fromLatin1(NoFormToPrintText));
    TWait_Cursor busy;
    // Menus and boxes that covered the window go first.
    platform::TWaitHelper::ProcessMessages();
    platform::TWaitHelper::Pause(50, 6);

    const QPixmap picture = form->grab();
    if (picture.isNull())
        return PrintError(QStringLiteral("Cannot print: the window could not be captured"));
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = PrintedImageSize(picture.size(), page.size());
    QPainter painter;
    if (size.isEmpty() || !painter.begin(&printer))
        return PrintError(QStringLiteral("Cannot print: the printer %1 did not accept the page").arg(PrinterName(printer)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    // Ending the painter finishes the print job, so its result and the printer's state are checked
    // here, after the drawing, before success is reported.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return PrintError(QStringLiteral("Cannot print: the printer %1 reported an error").arg(PrinterName(printer)));
    return true;
}

bool PrintForm(QWidget* form)
{
    if (!form)
        return PrintError(QString::fromLatin1(NoFormToPrintText));
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty())
            return PrintError(QString::fromLatin1(NoPrintersText));
        info = printers.first();
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintFormOn(form, printer);
}
