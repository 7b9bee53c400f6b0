// The operator side of the session: where the unit objects' messages, the
// profile's boxes and the Current Alarms list reach the windows.
#include "Main_Window.h"

#include "base/Abstract_Qel_Unit.h"
#include "operator/Authentication_Form.h"
#include "operator/CurrentAlarms_Form.h"
#include "session/Nms_Session.h"
#include "ui/widgets/Upload_Progress.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QTimer>

void TMain_Form::ConnectSessionUi()
{
    m_session->OnShowMessage = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::NoIcon, QString::fromLatin1(text));
    };
    m_session->OnUnitStatusChanged = [this](TAbstractQelUnit* unit) { UnitStatusChanged(unit); };
    m_session->OnRepaintWindow = [this] { RepaintFamilyTree(); };
    m_session->OnCreateSignInPrompt = [](TAbstractQelUnit* unit, const QByteArray& password,
                                          bool remember) -> IUnitSignInPrompt* {
        return TAuthentication_Form::Open(unit, password, remember);
    };
    m_session->OnCreateUploadProgress = [] { return TUpload_Progress::Create(); };
    m_session->OnCreateHourglass = []() -> std::shared_ptr<void> { return std::make_shared<TWait_Cursor>(); };
    m_session->OnProfileError = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(text));
    };
    m_session->OnProfileInformation = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::Information, QString::fromLatin1(text));
    };
}

// Alarm reports of the units reach the Current Alarms list whether or not
// its window is showing; the window refreshes itself within a second.
void TMain_Form::ConnectAlarmSinks()
{
    QPointer<TCurrent_Alarms_Form> window = m_currentAlarms;
    // The list changes behind the window's back: an open window is told to
    // fill itself again, as its own entry points do.
    m_session->ConnectCurrentAlarms(
        m_currentAlarms->Alarms(), [window] { return !window.isNull(); },
        [window] {
            if (window && window->isVisible() && !window->tmrRepopulate->isActive())
                window->tmrRepopulate->start();
        });
}

QList<IAlarmSource*> TMain_Form::UnitAlarmSources()
{
    QList<IAlarmSource*> list;
    if (!m_session)
        return list;
    for (TAbstractQelUnit* unit : m_session->Units())
        list.append(unit);
    return list;
}
