#pragma once
// While it lives, a viewer's Print hands its report here instead of opening
// the print preview.
#include "ui/widgets/Report_Print.h"

struct TReportCapture {
    TReportCapture()
        : m_saved(ReportPreview())
    {
        ReportPreview() = [this](const TReportLayout& layout, const TReportRows& rows, QWidget*) {
            Layout = layout;
            Rows = rows;
            ++Previews;
        };
    }
    ~TReportCapture() { ReportPreview() = m_saved; }
    TReportCapture(const TReportCapture&) = delete;
    TReportCapture& operator=(const TReportCapture&) = delete;

    TReportLayout Layout;
    TReportRows Rows;
    int Previews = 0;

private:
    TReportPreview m_saved;
};
