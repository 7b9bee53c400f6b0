// The main window's SIP windows: the SIP dialler for the selected unit and
// the single SIP call list.
#include "Main_Window.h"

#include "base/Abstract_Qel_Unit.h"
#include "operator/SIP_Call_List_Form.h"
#include "operator/SIP_Dialer_Form.h"

#include <QScopedValueRollback>

TSIP_Call_List_Form* TMain_Form::SipCallListWindow() const
{
    return m_sipCallList;
}

void TMain_Form::OpenSipDialer(TAbstractQelUnit* unit, int audioCard)
{
    if (!unit)
        return;
    TSIP_Dialer_Form dialer(this, audioCard, unit);
    RunDialog(dialer);
}

void TMain_Form::tbtSipCallsExecute()
{
    if (!Allowed(TMainAction::SipCalls))
        return;
    if (m_sipCallList) {
        m_sipCallList->raise();
        m_sipCallList->activateWindow();
        return;
    }
    // The list's first refresh lets events run; a second press meanwhile
    // must not make a second list.
    static bool opening = false;
    if (opening)
        return;
    const QScopedValueRollback<bool> guard(opening, true);
    auto* list = new TSIP_Call_List_Form(UnitFactory(), this);
    m_sipCallList = list;
    list->show();
}
