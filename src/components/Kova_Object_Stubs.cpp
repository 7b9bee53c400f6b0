// Temporary bodies while the unit's operations are being written.
#include "Kova_Object.h"

// Forwarded, not left empty, so that the base class still does its own part; the same goes for
// SetBasicView, SetAutoClearAlarms, ConnectionRestored, FastPoll and RemoteLockDetected below.
void TKova::HandleStatusReply(TDatagramStream& stream) { TUnitModelBase::HandleStatusReply(stream); }
// False means nothing was decoded: both output arguments are left exactly as the caller passed
// them.
bool TKova::ParseStatusPayload(QByteArrayView, TKova_Wire_Status&, QByteArray&) { return false; }
quint16 TKova::LastIPStatusWord(int) const { return 0; }
quint16 TKova::LastGpiWord(int) const { return 0; }
void TKova::ShowMCUStatus() { }
void TKova::ShowE1T1Status(int) { }
void TKova::ShowIPTransportStatus(int) { }
void TKova::ShowCodecStatus(int) { }
void TKova::ShowAux10ChIOCardStatus(int) { }
void TKova::ShowAux5ChIOCardStatus(int) { }
void TKova::ShowVoiceCardStatus(int) { }
void TKova::ShowJPEG2000Status(int) { }
void TKova::HandleSlotConfiguration(TDatagramStream&) { }
bool TKova::StoreSlotConfiguration(int, QByteArrayView) { return false; }
TKova_Decode_Context TKova::DecodeContext(int) const { return {}; }
TKova_Encode_Context TKova::EncodeContext(int) const { return {}; }
bool TKova::SendCardConfiguration(int) { return false; }
void TKova::ResetCard(int) { }
void TKova::ResetStreamTable(int) { }
void TKova::ResetSipAddressBook(int) { }
void TKova::ClearStreamStatusTables() { }
bool TKova::RefreshUnitLog() { return true; }
void TKova::SetPingPoll(int, bool) { }
bool TKova::PingPoll(int) const { return false; }
void TKova::RequestStreamEntry(int, int) { }
void TKova::RequestCardResult(int) { }
void TKova::RequestSipAddressBookEntry(int, int) { }
void TKova::RequestPresetNames() { }
void TKova::RequestPingResult(int) { }
void TKova::ShowDelayedMessage(const QByteArray&) { }
// A second attach replaces the first view without telling it.
void TKova::AttachView(TKova_View* view) { m_view = view; }
// Only the view attached now can detach itself: with B attached over A, a late call for A leaves B
// in place.
void TKova::DetachView(TKova_View* view) { if (m_view == view) m_view = nullptr; }
int TKova::GetAlarmTypeCount() { return 19; }
// The caller's record is reset to its defaults for any index, so nothing from an earlier call
// shows through.
void TKova::GetAlarmType(int, TAlarmType& type) { type = TAlarmType(); }
bool TKova::GetAlarmGradingLists(TAlarmCategoryLists&) const { return false; }
bool TKova::GetAlarmCategoryListsWide(QList<quint16>&, QList<quint16>&, QList<quint16>&) { return false; }
void TKova::CloseView() { }
void TKova::SetViewBounds(int, int, int, int) { }
void TKova::SetBasicView(bool value) { TUnitModelBase::SetBasicView(value); }
void TKova::SetAutoClearAlarms(bool value) { TUnitModelBase::SetAutoClearAlarms(value); }
void TKova::DescriptionChanged() { }
// Cleared, not left alone, so a buffer reused between units cannot carry another unit's address.
void TKova::GetConfiguredIPAddress(QByteArray& text) { text.clear(); }
void TKova::ConnectionRestored() { TUnitModelBase::ConnectionRestored(); }
void TKova::UnitTimeReceived(const QDateTime&) { }
void TKova::CardRemoved(int) { }
// The reason is emptied together with the true answer, so a caller cannot show an older refusal.
bool TKova::CanReboot(QByteArray& reason) { reason.clear(); return true; }
void TKova::GetLogCodeDescription(int, QByteArray& text) { text.clear(); }
void TKova::GetLogCodeName(int, QByteArray& text) { text.clear(); }
quint8 TKova::GetLogCodeSeverity(int) { return 6; }
void TKova::FastPoll() { TUnitModelBase::FastPoll(); }
// 0 lies outside the 1 to 9 that the base class accepts as a card slot, so a caller that passes it
// on to HasCard gets an ERangeError. SelectedSlot answers the same.
int TKova::GetSelectedSlot() { return 0; }
void TKova::RemoteLockDetected() { TUnitModelBase::RemoteLockDetected(); }
int TKova::SelectedSlot() const { return 0; }
void TKova::RedrawTile(int) { }
void TKova::SetPhaseLockEnabled(bool) { }
void TKova::PresetNamesRetrievedChanged() { }
void TKova::ReportSlotAlarm(int, const QByteArray&, int, const QByteArray&, bool) { }
QByteArray TKova::SlotName(int) const { return {}; }
void TKova::SendShort(quint8, quint8, quint8, std::initializer_list<quint8>) { }
