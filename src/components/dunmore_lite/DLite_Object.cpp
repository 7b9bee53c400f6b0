// The Dunmore Lite unit object: its capability tests, alarm types and
// categories, factory defaults and the memory of the IP statistics.
#include "dunmore_lite/DLite.h"

bool TDLite::SwitchBoxOption() { return false; }
std::array<qint64, 12> TDLite::UnknownCounters() { return {}; }
TDLite::TRateHistory TDLite::EmptyRateHistory() { return {}; }
bool TDLite::SupportsSnmp() const { return false; }
bool TDLite::SipCallInProgress() const { return false; }
bool TDLite::HasActiveStream() const { return false; }
bool TDLite::IsStreamEnabled() const { return false; }
TConnectionKinds TDLite::ActiveConnectionKinds() { return {}; }
TAlarmType TDLite::AlarmTypeRow(int) { return {}; }
QByteArray TDLite::AlarmTypeName(int) { return {}; }
int TDLite::GetAlarmTypeCount() { return 0; }
void TDLite::GetAlarmType(int, TAlarmType& type) { type = TAlarmType(); }
int TDLite::BaudCodeToIndex(int) { return 6; }
int TDLite::BaudIndexToCode(int) { return 7; }
bool TDLite::CanReboot(QByteArray& reason)
{
    reason.clear();
    return true;
}
void TDLite::GetConfiguredIPAddress(QByteArray& text) { text.clear(); }
bool TDLite::GetAlarmCategoryLists(QByteArray&, QByteArray&, QByteArray&) { return false; }
bool TDLite::SetAlarmCategoryLists(const QByteArray&, const QByteArray&, const QByteArray&) { return false; }
void TDLite::RestoreDefaults() { }
QByteArray TDLite::DefaultLocalSipPassword() { return "quiltmob"; }
void TDLite::RemoteLockCleared() { TUnitModelBase::RemoteLockCleared(); }
void TDLite::ResetStatisticsMemory() { }
void TDLite::ClearRateHistory(int) { }
void TDLite::PushRate(int, double) { }
double TDLite::AverageRate(int) const { return 0; }
void TDLite::SendStatisticsReset() { }
