// Main window: the alarm viewer, one window at a time.
#include "Main_Window.h"

#include "base/Unit_Factory.h"
#include "operator/Alarm_Window.h"
#include "session/Nms_Session.h"
#include "settings/KCS_Global.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"

// Raises the open alarm viewer or builds a new one from the log and alarm stores. When the logs
// come from the database, the connection must succeed before a form is created, so a failed or
// cancelled connection leaves no window behind.
void TMain_Form::actAlarmsExecute()
{
    if (!Allowed(TMainAction::Alarms))
        return;
    if (m_alarmForm) {
        m_alarmForm->raise();
        m_alarmForm->activateWindow();
        return;
    }
    const bool fromDB = IsLogsFromDB();
    if (fromDB && !EnsureDBConnection(true))
        return;
    auto* form = new TAlarm_Form(this);
    form->SetStores(EventLog(), AlarmHistory(), m_session ? m_session->UnitFactory() : nullptr);
    if (fromDB)
        form->SetDatabase(Database());
    form->SetFromDB(fromDB);
    m_alarmForm = form;
    form->show();
}
