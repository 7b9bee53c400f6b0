#pragma once
// Prints a report (stores/Report_Layout.h) with Qt's print support: the
// printer is set to A4 with the report's orientation and margins, and every
// page gets the title, the first page the column headings, then the lines.
// The operator prints from a print preview.
#include "stores/Report_Layout.h"

#include <functional>

class QPrinter;
class QWidget;

// A4, the orientation, margins of 12.7 mm.
void SetupReportPrinter(QPrinter& printer, const TReportLayout& layout);
// Paints every page on a printer already set up; false when the printer
// refused the pages or reported an error.
bool PaintReport(const TReportLayout& layout, const TReportRows& rows, QPrinter& printer);
// Sets the printer up and paints (a PDF file in tests).
bool PrintReport(const TReportLayout& layout, const TReportRows& rows, QPrinter& printer);

// Opens the print preview of the report, modal; printing from it paints the
// report again from the first line each time.
void PreviewReport(const TReportLayout& layout, const TReportRows& rows, QWidget* parent);

// What the viewers' Print buttons call; by default PreviewReport. Tests
// replace it.
using TReportPreview = std::function<void(const TReportLayout&, const TReportRows&, QWidget* parent)>;
TReportPreview& ReportPreview();
