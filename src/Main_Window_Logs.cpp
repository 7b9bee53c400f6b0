// Main window: downloading every unit's new log lines.
#include "Main_Window.h"

#include "kova/Kova_Factory.h"
#include "session/Nms_Session.h"
#include "ui/widgets/Log_Scan_Progress.h"
#include "ui/widgets/Progress_Form.h"

#include <QAction>

void TMain_Form::actDownloadUnitLogsExecute()
{
    if (!Allowed(TMainAction::DownloadUnitLogs))
        return;
    TKova_Factory* factory = m_session ? m_session->UnitFactory() : nullptr;
    if (!factory || factory->LogScanRunning())
        return;
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    TLog_Scan_Progress progress(*Progress_Form, [factory] { factory->CancelLogScan(); });
    const TLogScanReport report = factory->ScanForNewLogs(&progress);
    const QByteArray summary = report.Summary();
    if (!summary.isEmpty())
        ShowMessageBox(report.Failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
            QString::fromLatin1(summary.trimmed()));
}
