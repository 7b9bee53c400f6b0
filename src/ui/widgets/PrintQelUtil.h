#pragma once
// Prints a window as the operator sees it: the window renders itself into a
// picture, which is scaled onto one printer page.
#include <QSize>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// When on, PrintForm and PrintFormOn explain why they cannot print. Off
// until the program switches it on at start-up.
extern bool ShowPrintErrors;

// Where the explanations go while ShowPrintErrors is on; by default a
// warning box. Tests replace it.
std::function<void(const QString& text)>& PrintErrorSink();

extern const char* const NoFormToPrintText;    // "Cannot print: No form specified for printing"
extern const char* const NoPrintersText;       // "Cannot print: No printers available on this computer"

// The size the picture of a window takes on a page (printer pixels): on a
// landscape page (width at least height) the picture fills the page's
// height, on a portrait one its width; either way a picture that would
// overflow the other side is scaled down to fit it, keeping its proportions.
QSize PrintedImageSize(const QSize& window, const QSize& page);

// Prints the window on the default printer: true when a page was sent,
// false when there is no window, no printer, or the printer failed.
bool PrintForm(QWidget* form);
// The same on a given printer (a PDF file in tests).
bool PrintFormOn(QWidget* form, QPrinter& printer);
