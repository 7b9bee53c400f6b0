// Decoding of the records a Cassedo/Tallisar unit sends: the three card
// records, the presets and their name pages, the port ranges, the
// algorithm preferences and the SIP line states.
#include "cassedo_tallisar/CassedoTallisar.h"

bool TCassedoTallisar::ProcessMcuRecord(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessCodecRecord(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessIPCardRecord(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessAudioProfile(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessSpeedDial(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessIPProfile(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessAudioProfileNames(QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessIPProfileNames(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessSpeedDialNames(int, QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessPortRanges(QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessAlgorithmPreferences(QByteArrayView) { return false; }
bool TCassedoTallisar::ProcessSipLineStates(int, QByteArrayView) { return false; }

void TCassedoTallisar::ResetAlarmCodeSeverity() { AlarmCodeSeverity.fill(255); }

void TCassedoTallisar::GetConfiguredIPAddress(QByteArray& text)
{
    text = m_mcu.Held() ? m_mcu.Get()->UnitIPAddress : QByteArray();
}
