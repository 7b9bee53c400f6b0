// The closing sequence of the main window and the profile save.
#include "Main_Window.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "util/Console.h"
#include "operator/CurrentAlarms_Form.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova/Kova_Factory.h"
#include "stores/Log_Object_Global.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Please_Wait_Form.h"
#include "hierarchy/XML_Configuration_Object.h"

#include <QApplication>
#include <QTimer>

void TMain_Form::RestartSaveTimer()
{
    if (!m_computerFactory || m_closing)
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
    // config.xml is written only once it was read: a run that ended before
    // the profile was loaded must not replace it with an empty one.
    if (m_profile && m_profileLoaded) {
        const QRect frame = geometry();
        m_profile->SetGeometry(frame.left(), frame.top(), frame.width(), frame.height(),
            m_unitFactory && m_unitFactory->KovaView());
        QByteArray error;
        if (!m_profile->SaveProfile(&error))
            Console().AddError("The profile was not saved: " + error);
    }
    if (progressWindow) {
        progressWindow->SetCaption(QStringLiteral("Saving the logs and alarms.."));
        QCoreApplication::processEvents();
    }
    if (m_alarmHistory)
        m_alarmHistory->AppendToFile(m_alarmHistory->SavedCount());
    if (m_eventLog) {
        if (m_eventLog->Edited())
            m_eventLog->SaveToFile();
        else
            m_eventLog->AppendToFile(m_eventLog->SavedCount());
    }
}

void TMain_Form::FormClose()
{
    if (m_closing)
        return;
    m_closing = true;
    m_stage = TStage::Closing;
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
        if (m_engine)
            m_engine->SetLoading(true);
        QCoreApplication::processEvents();
        SaveProfile(box.get());
        box->SetCaption(QStringLiteral("Closing the application.."));
        QCoreApplication::processEvents();

        if (m_unitFactory) {
            for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i)
                if (TAbstractQelUnit* unit = m_unitFactory->GetUnit(i)) {
                    // Waits still running for the unit (a configuration
                    // refresh at start-up) end now instead of at their time-out.
                    platform::TWaitHelper::Cancel(unit);
                    unit->SetActive(false);
                }
            m_unitFactory->RemoveAllUnits();
        }
        if (m_branchFactory)
            m_branchFactory->ClearBranches();
        DisconnectSinks();
        m_browsingHistory.reset();
        SetAlarmHistory(nullptr);
        SetEventLog(nullptr);
        SetInBandLog(nullptr);
        m_alarmHistory.reset();
        m_eventLog.reset();
        m_inBandLog.reset();
        m_profile.reset();
        m_branchFactory.reset();
    }
    // The engine and the factories go with the family-tree window.
    FreeHierarchy();
    m_stage = TStage::Ended;
}

void TMain_Form::ReleaseWithoutSaving()
{
    m_closing = true;
    tmrSaveConfiguration->stop();
    tmrUnitStartup->stop();
    if (m_unitFactory)
        m_unitFactory->RemoveAllUnits();
    if (m_branchFactory)
        m_branchFactory->ClearBranches();
    DisconnectSinks();
    SetAlarmHistory(nullptr);
    SetEventLog(nullptr);
    SetInBandLog(nullptr);
    m_profile.reset();
    m_branchFactory.reset();
    FreeHierarchy();
    m_alarmHistory.reset();
    m_eventLog.reset();
    m_inBandLog.reset();
    m_stage = TStage::Ended;
}
