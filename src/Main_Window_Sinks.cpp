// Where the unit objects report: the event log, the Current Alarms list,
// the beep and the message boxes.
#include "Main_Window.h"
#include "Main_Window_Sinks.h"

#include "CurrentAlarms_Form.h"
#include "Kova_Factory.h"
#include "Log_Object_Global.h"
#include "System_Info.h"
#include "Unit_Event_Sinks.h"

#include <QApplication>
#include <QHash>

#include <memory>
#include <unordered_map>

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

void TMain_Form::ConnectAlarmSinks()
{
    if (!m_alarmSources)
        m_alarmSources = std::make_unique<TUnitAlarmSources>();
    TUnitEventSinks& sinks = UnitEventSinks();
    QPointer<TCurrent_Alarms_Form> window = m_currentAlarms;
    sinks.CurrentAlarmsOpen = [window] { return !window.isNull(); };
    sinks.SetUnitAlarm = [this, window](TAbstractQelUnit* unit, int slot, const QByteArray& slotName, int alarmCode,
                             const QByteArray& text, bool raised) {
        if (window)
            window->SetUnitAlarm(m_alarmSources->Of(unit), slot, slotName, quint8(alarmCode), text, raised);
    };
    sinks.RemoveUnitAlarms = [this, window](TAbstractQelUnit* unit) {
        if (IAlarmSource* source = m_alarmSources->Find(unit)) {
            if (window)
                window->RemoveUnitAlarms(source);
            m_alarmSources->Forget(unit);
        }
    };
}

QList<IAlarmSource*> TMain_Form::UnitAlarmSources()
{
    QList<IAlarmSource*> list;
    if (!m_unitFactory || !m_alarmSources)
        return list;
    for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i)
        if (TAbstractQelUnit* unit = m_unitFactory->GetUnit(i))
            list.append(m_alarmSources->Of(unit));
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
    sinks.SetUnitAlarm = nullptr;
    sinks.RemoveUnitAlarms = nullptr;
}
