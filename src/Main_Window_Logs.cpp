// Main window: downloading every unit's new log lines, and the log viewer.
#include "Main_Window.h"

#include "base/Unit_Factory.h"
#include "operator/Log_View_Window.h"
#include "session/Nms_Session.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Log_Scan_Progress.h"
#include "ui/widgets/Progress_Form.h"

#include <QAction>

void TMain_Form::actDownloadUnitLogsExecute()
{
    if (!Allowed(TMainAction::DownloadUnitLogs))
        return;
    TUnit_Factory* factory = m_session ? m_session->UnitFactory() : nullptr;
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

// "Log Viewer..": one window at a time, brought to the front when open.
void TMain_Form::actLogsExecute()
{
    if (!Allowed(TMainAction::Logs))
        return;
    if (m_logView) {
        m_logView->show();
        m_logView->raise();
        m_logView->activateWindow();
        return;
    }
    if (!m_session)
        return;
    const bool fromDB = IsLogsFromDB();
    if (fromDB && !EnsureDBConnection(true))
        return;
    m_logView = new TLog_View_Form(m_session->EventLog(), m_session->UnitFactory(), this);
    m_logView->SetInBandLog(m_session->InBandLog());
    m_logView->SetFromDB(fromDB, fromDB ? Database() : nullptr);
    m_logView->show();
    m_logView->Rebuild(true);
}
