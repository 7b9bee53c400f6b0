// The main window's SIP windows: the SIP dialler for the selected unit and
// the single SIP call list.
#include "Main_Window.h"

#include "base/Abstract_Qel_Unit.h"
#include "operator/SIP_Call_List_Form.h"
#include "operator/SIP_Dialer_Form.h"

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
    m_sipCallList = new TSIP_Call_List_Form(UnitFactory(), this);
    m_sipCallList->show();
}
