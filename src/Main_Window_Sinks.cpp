// Where the unit objects report: the event log, the Current Alarms list,
// the beep and the message boxes.
#include "Main_Window.h"

#include "operator/CurrentAlarms_Form.h"
#include "kova/Kova_Factory.h"
#include "stores/Log_Object_Global.h"
#include "platform/System_Info.h"
#include "base/Unit_Alarm_Wiring.h"
#include "base/Unit_Event_Sinks.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace {

TLog_Record LogRecordOf(const TUnitEventRecord& r)
{
    TLog_Record record;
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

void TMain_Form::ConnectSinks()
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.AddLogRecord = [](const TUnitEventRecord& record) {
        if (TLog* log = EventLog())
            log->Add(LogRecordOf(record));
    };
    sinks.Beep = [] { platform::Beep(); };
    sinks.ShowMessage = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::NoIcon, QString::fromLatin1(text));
    };
    sinks.LastInputTick = [] { return platform::LastInputTick(); };
    sinks.UnitStatusChanged = [this](TAbstractQelUnit* unit) { UnitStatusChanged(unit); };
}

// Alarm reports of the units reach the Current Alarms list whether or not
// its window is showing; the window refreshes itself within a second.
void TMain_Form::ConnectAlarmSinks()
{
    ConnectUnitAlarmSinks(m_currentAlarms->Alarms());
    TUnitEventSinks& sinks = UnitEventSinks();
    QPointer<TCurrent_Alarms_Form> window = m_currentAlarms;
    sinks.CurrentAlarmsOpen = [window] { return !window.isNull(); };
    // The list changes behind the window's back: an open window is told to
    // fill itself again, as its own entry points do.
    auto refresh = [window] {
        if (window && window->isVisible() && !window->tmrRepopulate->isActive())
            window->tmrRepopulate->start();
    };
    sinks.SetUnitAlarm = [set = sinks.SetUnitAlarm, refresh](TAbstractQelUnit* unit, int slot,
                             const QByteArray& slotName, int alarmCode, const QByteArray& text, bool raised) {
        if (set)
            set(unit, slot, slotName, alarmCode, text, raised);
        refresh();
    };
    sinks.SetUnitAlarms = [set = sinks.SetUnitAlarms, refresh](TAbstractQelUnit* unit,
                              const TUnitAlarmReport* reports, int count) {
        if (set)
            set(unit, reports, count);
        refresh();
    };
    sinks.RemoveUnitAlarms = [remove = sinks.RemoveUnitAlarms, refresh](TAbstractQelUnit* unit) {
        if (remove)
            remove(unit);
        refresh();
    };
}

QList<IAlarmSource*> TMain_Form::UnitAlarmSources()
{
    QList<IAlarmSource*> list;
    if (!m_unitFactory)
        return list;
    for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i)
        if (TAbstractQelUnit* unit = m_unitFactory->GetUnit(i))
            list.append(unit);
    return list;
}

void TMain_Form::DisconnectSinks()
{
    TUnitEventSinks& sinks = UnitEventSinks();
    sinks.AddLogRecord = nullptr;
    sinks.Beep = nullptr;
    sinks.ShowMessage = nullptr;
    sinks.LastInputTick = nullptr;
    sinks.UnitStatusChanged = nullptr;
    sinks.CurrentAlarmsOpen = nullptr;
    DisconnectUnitAlarmSinks();
}
