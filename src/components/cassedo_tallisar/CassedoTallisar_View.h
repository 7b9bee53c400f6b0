#pragma once
// What a codec unit (TCassedoTallisar) tells the views that show it: the
// unit window, the unit's Connection Wizard and the front-panel tile of the
// window. The model names no widget: the window library implements these
// interfaces and hands them to the unit.
//
// Every receiver has an empty default, so a view answers only what it
// shows. Records and texts are passed by value (a receiver keeps no
// reference into the unit).
#include "base/Unit_View.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"

#include <QByteArray>
#include <QDateTime>

class TCassedoTallisar;

// What the Performance Monitoring page shows of one kind of stream (the
// audio streams or the aux streams) after an IP statistics reply. Counters
// are -1 when unknown; bit rates are in kbit/s of 1024 bits, -1 unknown.
struct TCassedoTallisar_Stream_Statistics_View {
    bool ReceivePresent = false;  // the receive stream has a block in this reply
    bool ReceiveKnown = false;    // the unit's running receive values are known
    bool TransmitPresent = false;
    bool TransmitKnown = false;
    qint64 TransmittedPackets = 0;
    double TransmittedKilobytes = 0;
    qint64 ReceivedPackets = 0;
    double ReceivedKilobytes = 0;
    qint64 LossOfConnection = 0;
    qint64 SequenceErrors = 0;
    qint64 MisconfiguredPackets = 0;  // units without extended IP
    double TransmitBitRate = 0;
    double ReceiveBitRate = 0;
    quint16 ReceiveBufferLevel = 0;
    quint32 ReceiveBufferSize = 0;  // bytes
    qint64 BlockCounter56 = 0;      // passed on, not shown
    qint64 ResequencingActivity = 0;
    qint64 ExtendedMisconfiguredPackets = 0;
    qint64 FloodedBuffers = 0;
    quint16 AudioBufferLatency = 0;  // ms
    quint32 FecPackets = 0;
    quint32 FecRecoveredPackets = 0;
};

// The unit window as the unit drives it. The window is the unit's view
// (TAbstractQelUnit::View()) while it shows that unit, so a unit reaches
// only the window that shows it.
class ICassedoTallisar_View : public virtual IUnit_View {
public:
    // ---- Notifications (the window half of the unit's Notify* fan-out)
    virtual void FlashIsdnLeds() { }
    virtual void ShowRelayOptoStates(quint8 /*relays*/, quint8 /*optos*/) { }
    virtual void ClearIPAudioProfileLists() { }
    virtual void AddIPAudioProfile(const QByteArray&) { }
    virtual void ClearX21AudioProfileLists() { }
    virtual void AddX21AudioProfile(const QByteArray&) { }
    virtual void ClearIsdnAudioProfileLists() { }
    virtual void AddIsdnAudioProfile(const QByteArray&) { }
    virtual void ClearIPProfileLists() { }
    virtual void AddIPProfileEntry(const QByteArray&) { }
    virtual void ClearSpeedDialLists() { }
    virtual void AddSpeedDialEntry(const QByteArray&) { }
    virtual void ShowIPConnectSettings(TIPProfile /*profile*/, int /*enabledRoutes*/, bool /*ipPrimaryMode*/,
        bool /*streamActive*/) { }
    virtual void ShowIPConnectProfileText(const QByteArray&) { }
    virtual void ShowIPStreamPanels(bool /*receive*/, bool /*transmit*/) { }
    virtual void ShowIPProfile(const QByteArray& /*text*/, TAudioProfile /*audioProfile*/) { }
    virtual void ShowIPBufferLevel(int, int, int, int) { }
    virtual void UpdateIsdnDialButtons() { }
    virtual void ShowDualDestinationStatus() { }
    virtual void ShowIPStreamLeds(int, int, int, int) { }
    virtual void ShowIsdnChannelStates(quint8 /*line1*/, quint8 /*line2*/) { }
    virtual void ShowIsdnStatusText(const QByteArray&) { }
    virtual void ShowIPConnectCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void ShowDualDestination(bool) { }
    virtual void ShowIPConnectAudioProfile(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowIsdnConnectAudioProfile(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowIsdnConnectCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void ShowIsdnCallState(int /*callState*/) { }
    // The audio debug lines of the connection pages.
    virtual void ClearAudioDebugLines() { }
    virtual void AddAudioDebugLine(const QByteArray&) { }
    // ---- end of notifications

    // ---- Status displays and page fillers (alarms, connection state, fills)
    // Fill whole pages from a record (the unit raises Configuration_Loading
    // meanwhile).
    virtual void ShowMcuConfiguration(TCassedoTallisar_MCU_Configuration) { }
    virtual void ShowFpgaRevision(const QByteArray&) { }
    virtual void ShowCodecConfiguration(TCassedoTallisar_CODEC_Configuration) { }
    virtual void ShowAuxConfiguration(TCassedoTallisar_Aux_Configuration, bool /*stereoPossible*/) { }
    virtual void SetAudioActivityUnits(bool /*dBFs*/) { }
    virtual void ShowBackupMode(int /*backupMode*/) { }
    virtual void ShowPrimaryClock(bool /*master*/) { }
    virtual void ShowBackupClock(bool /*master*/) { }
    virtual void ShowPanicDialSettings() { }
    // ---- end of status displays and page fillers

    // ---- Window, panels and title
    // The unit the window shows (none while it shows none).
    virtual TCassedoTallisar* ShownUnit() const { return nullptr; }
    virtual void ShowSlotPanel(int /*slot*/) { }
    virtual void HideAllPanels() { }
    virtual void SetTitle(const QByteArray&) { }
    virtual void SetTestMode(bool) { }
    virtual void ShowAutoTestStatus(int /*mode*/, int /*ipAlarms*/, int /*generalAlarms*/) { }
    // ---- end of window, panels and title

    // ---- System setup pages
    virtual void SetUnitModel(int /*model*/) { }
    virtual void ShowWaitingForStatus(bool) { }
    // ---- end of system setup pages

    // ---- SIP and algorithm preferences
    // ---- end of SIP and algorithm preferences

    // ---- IP statistics
    // The Performance Monitoring page's figures of the last IP statistics
    // reply: the audio streams and the aux streams.
    virtual void ShowIPStatistics(TCassedoTallisar_Stream_Statistics_View /*audio*/,
        TCassedoTallisar_Stream_Statistics_View /*aux*/) { }
    // The IP meter panel of the connection page: shown while the unit's IP
    // statistics are polled.
    virtual void ShowIPMeters(bool /*visible*/) { }
    // ---- end of IP statistics
};

// The unit's Connection Wizard as the unit drives it (the wizard half of
// the fan-out).
class ICassedoTallisar_Wizard_View {
public:
    virtual ~ICassedoTallisar_Wizard_View() = default;
    virtual void AnimateLeds() { }
    virtual void ShowAudioLevels(quint8, quint8) { }
    virtual void ShowFrameSyncLost(bool /*bit0*/, bool /*bit5*/, bool /*bit4*/) { }
    virtual void ClearIPAudioProfiles() { }
    virtual void AddIPAudioProfile(const QByteArray&) { }
    virtual void ClearDialAudioProfiles() { }
    virtual void AddDialAudioProfile(const QByteArray&) { }
    virtual void ClearIPProfiles() { }
    virtual void AddIPProfile(const QByteArray&) { }
    virtual void ClearSpeedDials() { }
    virtual void AddSpeedDial(const QByteArray&) { }
    virtual void UpdateIPStatus(TIPProfile /*profile*/, int /*enabledRoutes*/, bool /*ipPrimaryMode*/,
        bool /*streamActive*/) { }
    virtual void ShowIPProfileText(const QByteArray&) { }
    virtual void ShowIPStreamPanels(bool /*receive*/, bool /*transmit*/) { }
    virtual void ShowIPBufferLevel(int, int, int, int) { }
    virtual void IgnoreNotification() { }
    virtual void UpdateDualDestStatus() { }
    virtual void ShowIPStreamLeds(int, int, int, int) { }
    virtual void ShowIsdnChannelStates(quint8 /*line1*/, quint8 /*line2*/) { }
    virtual void ShowIsdnStatusText(const QByteArray&) { }
    virtual void ShowIPCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void SetDualDestinationMode(bool) { }
    virtual void ShowIPAudioProfileRecord(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowDialAudioProfileRecord(TAudioProfile, bool /*differsFromProfile*/) { }
    virtual void ShowDialCodecSettings(const QByteArray& /*text*/, TCassedoTallisar_Codec_Settings) { }
    virtual void UpdateISDNStatus(int /*callState*/) { }
    virtual void ShowCurrentCodec(TCassedoTallisar_Codec_Settings) { }
    // ---- more wizard receivers
    // ---- end of wizard receivers
};

// The front-panel tile of the unit window: four buttons (MCU 9, Audio 1,
// IP 8, the fourth Aux 6 or the Connection Wizard), state pictures, the
// revision text and the commit and revert buttons.
class ICassedoTallisar_Tile {
public:
    virtual ~ICassedoTallisar_Tile() = default;
    // ---- Tile
    virtual void Redraw() { }
    // Selects a button as a click would (9 MCU, 1 Audio, 8 IP, 6 the fourth).
    virtual void SelectButton(int /*slot*/) { }
    virtual int SelectedButton() const { return 0; }
    virtual void SetRevisionText(const QByteArray&) { }
    // Drawing only while the unit's view is shown.
    virtual void SetPaintingEnabled(bool) { }
    virtual void SetFourthButtonVisible(bool) { }
    // The fourth button is the Connection Wizard's.
    virtual bool WizardMode() const { return false; }
    // 0 normal, 1 warning, 2 alarm (MCU: 0 or 2).
    virtual void SetMcuButtonState(int) { }
    virtual void SetAudioButtonState(int) { }
    virtual void SetIPButtonState(int) { }
    virtual void SetConnectionActive(int) { }
    // The first 12 bytes of each card status record of the last status reply.
    virtual void SetStatusRecord(int /*slot*/, const quint8* /*bytes12*/) { }
    virtual void ShowCommitButtons() { }
    virtual void HideCommitButtons() { }
    // ---- end of tile
};
