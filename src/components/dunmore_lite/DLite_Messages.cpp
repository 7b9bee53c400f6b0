// The Dunmore Lite message set: every request and write the class sends on
// the base frame, and the handlers of the unit's replies.
#include "dunmore_lite/DLite.h"

#include "util/Console.h"
#include "wire/Unit_Messages.h"

const TUnit_Reply_Table& TDLite::FamilyReplies() { return BaseReplies(); }

bool TDLite::SendMessage(const TMessageLayout&, const QByteArray&, bool) { return false; }
bool TDLite::SendMcuRecord() { return false; }
bool TDLite::SendMcuRecord(const TDLite_MCU_Configuration&) { return false; }
bool TDLite::SendIPRecord() { return false; }
bool TDLite::SendAudioRecord() { return false; }
bool TDLite::SendAuxRecord() { return false; }
bool TDLite::RequestIPStatistics() { return false; }
bool TDLite::RequestAddressBookEntry(int, int) { return false; }
bool TDLite::SendAddressBookEntry(int, int) { return false; }
bool TDLite::UploadAddressBook(int) { return false; }
void TDLite::RequestAddressBook() { }
bool TDLite::RequestLocalSipUser(int, int) { return false; }
bool TDLite::SendLocalSipUser(int) { return false; }
bool TDLite::SendSipServer(int, const TDLite_SIP_Server_Address_Configuration&) { return false; }
bool TDLite::RequestSipServer(int) { return false; }
bool TDLite::SendSipCallCommand(int, int) { return false; }
bool TDLite::SendPortRanges(int, const TDLite_Port_Ranges&) { return false; }
bool TDLite::RequestPortRanges(int) { return false; }
bool TDLite::SendAlgorithmPreferences(int, const TDLite_Algorithm_Preferences&) { return false; }
bool TDLite::RequestAlgorithmPreferences(int) { return false; }
void TDLite::RequestAllConfiguration() { }
void TDLite::RequestSipStatus() { }
void TDLite::HandleSlotConfiguration(TDatagramStream&) { }
void TDLite::HandleConfigurationAck(TDatagramStream&) { }
void TDLite::HandleSipAddressBookEntry(TDatagramStream&) { }
void TDLite::HandleLocalSipUsers(TDatagramStream&) { }
void TDLite::HandleReply48(TDatagramStream&) { }
void TDLite::HandleSipStatistics(TDatagramStream&) { }
void TDLite::HandleReply74(TDatagramStream&) { }
void TDLite::HandleReply76(TDatagramStream&) { }
void TDLite::HandleReply77(TDatagramStream&) { }
void TDLite::ReconnectAfterMcuWrite() { }
bool TDLite::ReplyHolds(const TDatagramStream&, int, const char*) const { return false; }
