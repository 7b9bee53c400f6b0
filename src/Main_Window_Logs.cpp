// Main window: the log viewer.
#include "Main_Window.h"

#include "operator/Log_View_Window.h"
#include "session/Nms_Session.h"
#include "settings/KCS_Global.h"

#include <QAction>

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
