// The closing sequence of the main window and the profile save.
#include "Main_Window.h"
#include "Family_Windows.h"
#include "firmware_window/Firmware_Windows.h"
#include "platform/Wait_Helper.h"

#include "base/Abstract_Qel_Unit.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "operator/ActiveConnections_Form.h"
#include "operator/Alarm_Window.h"
#include "operator/Log_View_Window.h"
#include "operator/Network_Usage_Form.h"
#include "operator/SIP_Call_List_Form.h"
#include "session/Nms_Session.h"
#include "ui/widgets/Please_Wait_Form.h"

#include <QApplication>
#include <QTimer>

void TMain_Form::RestartSaveTimer()
{
    if (!ComputerFactory() || m_closing)
        return;
    tmrSaveConfiguration->stop();
    tmrSaveConfiguration->start();
}

void TMain_Form::tmrSaveConfigurationTimer()
{
    tmrSaveConfiguration->stop();
    SaveProfile(nullptr);
}

void TMain_Form::SaveProfile(TPlease_Wait_Form* progressWindow)
{
    if (!m_session)
        return;
    // The frame's outer place, as the start-up places it (ApplyProfileGeometry).
    const QRect frame = frameGeometry();
    m_session->SaveProfile(frame.left(), frame.top(), frame.width(), frame.height());
    if (progressWindow) {
        progressWindow->SetCaption(QStringLiteral("Saving the logs and alarms.."));
        platform::TWaitHelper::ProcessMessages();
    }
    m_session->SaveStores();
}

void TMain_Form::FormClose()
{
    if (m_closing)
        return;
    m_closing = true;
    m_stage = TStage::Closing;
    // The units' web sessions are signed out while waits still run.
    CloseAllFamilyWindows();
    // Waits still running (a refresh, a commit, the activation of a unit)
    // end now, and none starts from here on.
    platform::TWaitHelper::CancelAllWaits();
    Login_Timer->stop();
    tmrUnitStartup->stop();
    tmrSaveConfiguration->stop();
    tmrUpdateStatusBar->stop();
    if (m_hookInstalled) {
        qApp->removeEventFilter(this);
        m_hookInstalled = false;
    }
    {
        auto box = TPlease_Wait_Form::Show(QStringLiteral("Closing the application.. Please wait"),
            QStringLiteral("Saving the profile.."), this);
        if (Engine())
            Engine()->SetLoading(true);
        // Monitoring stops, and says so in the event log, before the stores are saved.
        CloseFamilyMonitors();
        // The firmware update's temporary units go before the profile is saved.
        CloseBatchFirmwareUpdate();
        platform::TWaitHelper::ProcessMessages();
        SaveProfile(box.get());
        box->SetCaption(QStringLiteral("Closing the application.."));
        platform::TWaitHelper::ProcessMessages();
        ReleaseSession();
    }
    m_stage = TStage::Ended;
}

void TMain_Form::ReleaseWithoutSaving()
{
    m_closing = true;
    tmrSaveConfiguration->stop();
    tmrUnitStartup->stop();
    ReleaseSession();
    m_stage = TStage::Ended;
}

// The one teardown of the run: the views that show the session's objects go
// first, then the session frees its objects in its own order.
void TMain_Form::ReleaseSession()
{
    CloseSessionWindows();
    if (m_session)
        m_session->Close();
    m_browsingHistory.reset();
}

// Every window that shows or reads the session's units, stores or factories
// is freed here, whichever road ended the run (File > Exit, the window's
// close, a termination, a start-up that stopped): its timers and repaints
// would otherwise read them once freed. No loop of theirs is on the stack:
// a close inside a loop waits for the loops to return (closeEvent), and a
// log download they ran has ended by then.
void TMain_Form::CloseSessionWindows()
{
    // The Current Alarms window holds the list the units report into.
    if (m_session && m_currentAlarms)
        m_session->DisconnectCurrentAlarms();
    const QList<QPointer<QWidget>> toolWindows {m_logView.data(), m_alarmForm.data(), m_currentAlarms.data(),
        m_activeConnections.data(), m_networkUsage.data(), m_sipCallList.data()};
    for (const QPointer<QWidget>& window : toolWindows)
        delete window.data();
    // The families' windows outside the work area (stream monitors, web
    // windows), the time-slot editor and each unit's own window.
    CloseAllFamilyWindows();
    CloseFamilyTimeSlotEditors(false);
    if (m_session)
        for (TAbstractQelUnit* unit : m_session->Units())
            unit->CloseView();
    CloseFamilyMonitors();
    CloseBatchFirmwareUpdate();
    FreeFamilyTreeWindow();
}
