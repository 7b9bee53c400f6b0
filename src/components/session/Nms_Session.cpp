/*
 * Builds, wires and tears down the objects that run behind the program's windows. The stores come
 * first, because CreateHierarchy hands the event log to the profile; the local computer and the
 * profile then need the factories and the model made there. Units report through one shared table
 * of callbacks, UnitEventSinks, which is filled here with lambdas that look up the session's
 * optional handlers at the moment of each report, so a handler may be set or replaced after the
 * wiring. Close takes the units away first, then the wiring, then the objects.
 */
#include "session/Nms_Session.h"
#include "base/Unit_Password_Cache.h"

#include "kova/backup/Backup_Groups.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Alarm_Wiring.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Upload_Progress.h"
#include "firmware/Firmware_Ftp_Threads.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "base/Unit_Factory.h"
#include "platform/System_Info.h"
#include "platform/Wait_Helper.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "util/Console.h"

#include <exception>

namespace {

TLog_Record LogRecordOf(const TUnitEventRecord& r)
{
    TLog_Record record;
    // The three quint8 casts in this function keep the low eight bits, so only values from 0 to
    // 255 come through unchanged; 256 would be stored as 0.
    record.AlarmType = quint8(r.AlarmType);
    record.IPAddress = r.IPAddress;
    record.UnitName = r.UnitName;
    record.Source = r.Source;
    record.DateTime = r.DateTime;
    record.LogCategory = quint8(r.LogCategory);
    record.CardID = r.CardID;
    record.LogCode = r.LogCode;
    record.Cleared = r.Cleared;
    record.Severity = quint8(r.Severity);
    record.Description = r.Description;
    record.Details = r.Details;
    record.Param1 = r.Param1;
    record.Param2 = r.Param2;
    record.Param3 = r.Param3;
    return record;
}

} // namespace

TNms_Session::TNms_Session() = default;

TNms_Session::~TNms_Session()
{
    // Returns at once when the owner has already closed the session, since m_closed is then set.
    Close();
}

void TNms_Session::LoadStores()
{
    m_eventLog = std::make_unique<TLog>();
    m_eventLog->LoadFromFile();
    // Unlike the other two stores, this one is not read from a file here, and SaveStores leaves it
    // out.
    m_inBandLog = std::make_unique<TLog>(true);
    m_alarmHistory = std::make_unique<TAlarm>();
    m_alarmHistory->LoadFromFile();
    // The session keeps ownership. These program-wide pointers only borrow the stores, and Close
    // sets them back to null before it frees them.
    SetEventLog(m_eventLog.get());
    SetInBandLog(m_inBandLog.get());
    SetAlarmHistory(m_alarmHistory.get());
    TUnitPasswordCache::Instance().Load();
    ConnectSinks();
}

void TNms_Session::ConnectSinks()
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.AddLogRecord = [](const TUnitEventRecord& record) {
        // The leading :: picks the program-wide function; without it the name would mean the
        // session's own EventLog, which a lambda that captures no this cannot call. While no log
        // is set, the record is dropped.
        if (TLog* log = ::EventLog())
            log->Add(LogRecordOf(record));
    };
    sinks.Beep = [] { platform::Beep(); };
    // This lambda and the others that capture this point at the session itself, so DisconnectSinks
    // has to clear them before the session is gone.
    sinks.ShowMessage = [this](const QByteArray& text) {
        if (OnShowMessage)
            OnShowMessage(text);
    };
    sinks.LastInputTick = [] { return platform::LastInputTick(); };
    sinks.UnitStatusChanged = [this](TAbstractQelUnit* unit) {
        if (OnUnitStatusChanged)
            OnUnitStatusChanged(unit);
    };
    // Unit sign-in: the silent sign-in with a cached password after a unit's
    // first identity reply, and the operator's password prompt.
    sinks.StartCachedSignIn = [](TAbstractQelUnit* unit) { return unit->StartCachedSignIn(); };
    sinks.CreateSignInPrompt = [this](TAbstractQelUnit* unit, const QByteArray& password,
                                   bool remember) -> IUnitSignInPrompt* {
        // Without a handler the unit gets a null prompt; the two Create callbacks below answer
        // with null in the same way.
        return OnCreateSignInPrompt ? OnCreateSignInPrompt(unit, password, remember) : nullptr;
    };
    sinks.CreateUploadProgress = [this]() -> std::unique_ptr<IUnitUploadProgress> {
        return OnCreateUploadProgress ? OnCreateUploadProgress() : nullptr;
    };
    sinks.CreateHourglass = [this]() -> std::shared_ptr<void> {
        return OnCreateHourglass ? OnCreateHourglass() : nullptr;
    };
}

void TNms_Session::ConnectCurrentAlarms(TAlarmCollection& alarms, std::function<bool()> open,
    std::function<void()> changed)
{
    // Has to run before the wrapping below: each wrapper keeps a copy of the function it finds in
    // the table at that moment and calls it first, so whatever is installed here still runs before
    // the changed callback.
    ConnectUnitAlarmSinks(alarms);
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.CurrentAlarmsOpen = std::move(open);
    // The list changes behind its window's back: the window is told after
    // every report, as its own entry points do.
    sinks.SetUnitAlarm = [set = sinks.SetUnitAlarm, changed](TAbstractQelUnit* unit, int slot,
                             const QByteArray& slotName, int alarmCode, const QByteArray& text, bool raised) {
        if (set)
            set(unit, slot, slotName, alarmCode, text, raised);
        if (changed)
            changed();
    };
    // The capture copies the old function before the assignment replaces it, so the wrapper calls
    // its predecessor and not itself. However many reports the array holds, this wrapper calls
    // changed once.
    sinks.SetUnitAlarms = [set = sinks.SetUnitAlarms, changed](TAbstractQelUnit* unit,
                              const TUnitAlarmReport* reports, int count) {
        if (set)
            set(unit, reports, count);
        if (changed)
            changed();
    };
    sinks.RemoveUnitAlarms = [remove = sinks.RemoveUnitAlarms, changed](TAbstractQelUnit* unit) {
        if (remove)
            remove(unit);
        if (changed)
            changed();
    };
}

void TNms_Session::DisconnectCurrentAlarms()
{
    DisconnectUnitAlarmSinks();
}

void TNms_Session::DisconnectSinks()
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.AddLogRecord = nullptr;
    sinks.Beep = nullptr;
    sinks.ShowMessage = nullptr;
    sinks.LastInputTick = nullptr;
    sinks.UnitStatusChanged = nullptr;
    sinks.CurrentAlarmsOpen = nullptr;
    sinks.StartCachedSignIn = nullptr;
    sinks.CreateSignInPrompt = nullptr;
    sinks.CreateUploadProgress = nullptr;
    sinks.CreateHourglass = nullptr;
    DisconnectUnitAlarmSinks();
}

void TNms_Session::CreateHierarchy(TUser_Type userLevel, std::unique_ptr<TXML_Configuration> profile)
{
    // Made first because both factories and the branch factory are given a plain pointer to it.
    m_model = std::make_unique<THierarchy_Nodes>();
    m_model->LoadLevels();

    m_computerFactory = std::make_unique<TComputer_Factory>();
    m_computerFactory->SetRenderEngine(m_model.get());

    m_unitFactory = std::make_unique<TUnit_Factory>();
    m_unitFactory->SetUserAccessLevel(userLevel);
    m_unitFactory->SetComputerFactory(m_computerFactory.get());
    m_unitFactory->SetRenderEngine(m_model.get());
    m_unitFactory->OnRepaintWindow = [this] {
        if (OnRepaintWindow)
            OnRepaintWindow();
    };
    // Holds a reference to the unit factory, so it is made after it and Close frees it before it.
    m_backupGroups = std::make_unique<TBackup_Groups>(*m_unitFactory);

    m_branchFactory = std::make_unique<TBranch_Factory>();
    m_branchFactory->Init(m_model.get());
    // The links run both ways: the factories already know the model, and the model now learns of
    // them. Close has to undo this side by hand.
    m_model->SetUnitFactory(m_unitFactory.get());
    m_model->SetBranchFactory(m_branchFactory.get());

    // The profile object.
    m_profile = std::move(profile);
    // The profile is used without a null check, so the caller must pass a real object. It gets
    // plain pointers to the factories and the event log and must go before them.
    m_profile->Init(m_computerFactory.get(), m_unitFactory.get(), m_eventLog.get(), m_branchFactory.get());
    m_profile->OnProcessMessages = [] { platform::TWaitHelper::ProcessMessages(); };
    m_profile->OnError = [this](const QByteArray& text) {
        if (OnProfileError)
            OnProfileError(text);
    };
    m_profile->OnInformation = [this](const QByteArray& text) {
        if (OnProfileInformation)
            OnProfileInformation(text);
    };
}

bool TNms_Session::CreateLocalComputer(int viewWidth, QByteArray& message)
{
    // On failure the message is left for the caller to show and the model gets no root node.
    if (!OpenLocalComputer(*m_computerFactory, message))
        return false;
    TComputer* computer = m_computerFactory->GetComputer();
    computer->SetTop(50);
    // Half the view less half the node: a view of 1000 and a node of 100 give 500 - 50 = 450. A
    // view narrower than the node gives a negative position.
    computer->SetLeft(viewWidth / 2 - computer->Width() / 2);
    computer->SetIPAddress("127.0.0.1");
    computer->SetShortDescription("Local Computer");
    computer->SetKovaFactory(m_unitFactory.get());
    m_model->SetRootNode(computer);
    return true;
}

void TNms_Session::LoadProfile()
{
    m_model->SetLoading(true);
    try {
        const TProfileLoadResult result = m_profile->LoadProfile(true);
        // An incomplete load comes back as a result, not as an exception, so it is reported apart
        // from the handlers below.
        if (!result.Complete)
            Console().AddError("The profile was not loaded completely: " + result.Error);
    } catch (const std::exception& e) {
        // The rest of the start-up goes on with what was loaded.
        Console().AddError(QByteArray("Loading the profile failed: ") + e.what());
    } catch (...) {
        Console().AddError("Loading the profile failed");
    }
    // Reached after a failure too, as both handlers swallow the exception; otherwise the model
    // would stay marked as loading.
    m_profileLoaded = true;
    m_model->SetLoading(false);
}

// Returns a separate list of pointers the session's factory still owns, so a caller can loop over
// it while the factory's own list changes. It is empty before CreateHierarchy and after Close.
QList<TAbstractQelUnit*> TNms_Session::Units() const
{
    QList<TAbstractQelUnit*> list;
    if (!m_unitFactory)
        return list;
    for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i)
        if (TAbstractQelUnit* unit = m_unitFactory->GetUnit(i))
            list.append(unit);
    return list;
}

void TNms_Session::ActivateAllUnits()
{
    for (TAbstractQelUnit* unit : Units())
        if (!unit->Active())
            unit->SetActive(true);
}

bool TNms_Session::ActivateNextUnit()
{
    // The search starts from the front on every call. With three units of which the first is
    // active, successive calls take the second, then the third, then answer false, provided a unit
    // reports Active once it has been set.
    for (TAbstractQelUnit* unit : Units())
        if (!unit->Active()) {
            unit->SetActive(true);
            return true;
        }
    return false;
}

void TNms_Session::SaveProfile(int left, int top, int width, int height)
{
    // Both tests are needed: m_profileLoaded stays true after Close, while m_profile is null by
    // then. A save therefore has to come before Close.
    if (!m_profile || !m_profileLoaded)
        return;
    m_profile->SetGeometry(left, top, width, height, m_unitFactory && m_unitFactory->KovaView());
    QByteArray error;
    if (!m_profile->SaveProfile(&error))
        Console().AddError("The profile was not saved: " + error);
}

void TNms_Session::SaveStores()
{
    if (m_alarmHistory)
        m_alarmHistory->AppendToFile(m_alarmHistory->SavedCount());
    if (m_eventLog) {
        // Appending cannot change or remove records that are already in the file, so an edited log
        // is written whole. Close does not save, so SaveStores has to run before it.
        if (m_eventLog->Edited())
            m_eventLog->SaveToFile();
        else
            m_eventLog->AppendToFile(m_eventLog->SavedCount());
    }
}

void TNms_Session::Close()
{
    if (m_closed)
        return;
    // Set before the work starts, so that a second call made during the teardown returns at once.
    m_closed = true;
    // Firmware transfers still running end now (their workers abort).
    TFirmwareFtpThread::StopAll(5000);
    if (m_unitFactory) {
        for (TAbstractQelUnit* unit : Units()) {
            // Waits still running for the unit (a configuration refresh at
            // start-up) end now instead of at their time-out.
            platform::TWaitHelper::Cancel(unit);
            unit->SetActive(false);
        }
        m_unitFactory->RemoveAllUnits();
    }
    if (m_branchFactory)
        m_branchFactory->ClearBranches();
    // Comes after the units are removed, so that reports they make while stopping still find the
    // log and the handlers, and before the stores are freed.
    DisconnectSinks();
    SetAlarmHistory(nullptr);
    SetEventLog(nullptr);
    SetInBandLog(nullptr);

    // Goes first because it was given pointers to both factories, the branch factory and the event
    // log.
    m_profile.reset();
    m_branchFactory.reset();
    if (m_model) {
        // The model outlives the unit and computer factories, so its pointers are cleared before
        // those are freed below.
        m_model->SetRootNode(nullptr);
        m_model->SetUnitFactory(nullptr);
        m_model->SetBranchFactory(nullptr);
    }
    m_backupGroups.reset();
    m_unitFactory.reset();
    m_computerFactory.reset();
    m_model.reset();
    m_alarmHistory.reset();
    m_inBandLog.reset();
    m_eventLog.reset();
}
