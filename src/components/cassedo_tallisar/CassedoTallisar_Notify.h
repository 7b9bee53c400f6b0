#pragma once
// The notifications of a codec unit to its viewers and the preset fetch
// queues the fast poll serves. Every TCassedoTallisar owns one; the unit's
// reply handlers, the collaborators and the tests reach it through
// unit->Notify():
//
//   unit->Notify().NotifyCardStatus();          // the window, then the wizard
//   unit->Notify().QueueSpeedDialFetch(12);     // fetched on an idle tick
#include "cassedo_tallisar/CassedoTallisar.h"

#include <array>

class TCassedoTallisar_Notify {
public:
    explicit TCassedoTallisar_Notify(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Notify(const TCassedoTallisar_Notify&) = delete;
    TCassedoTallisar_Notify& operator=(const TCassedoTallisar_Notify&) = delete;

    // Every change a viewer displays is announced here. With nobody showing
    // the unit (HasListeners) nothing is called; else the window showing
    // this unit gets its receiver first, then the unit's wizard, with the
    // same values. A window showing another unit is never told.
    void NotifyLedTick();
    void NotifyCardStatus();
    void NotifyIPAudioProfilesCleared();
    void NotifyIPAudioProfileAdded(const QByteArray& text);
    void NotifyX21AudioProfilesCleared();
    void NotifyX21AudioProfileAdded(const QByteArray& text);
    void NotifyIsdnAudioProfilesCleared();
    void NotifyIsdnAudioProfileAdded(const QByteArray& text);
    void NotifyIPProfilesCleared();
    void NotifyIPProfileAdded(const QByteArray& text);
    void NotifySpeedDialsCleared();
    void NotifySpeedDialAdded(const QByteArray& text);
    void NotifyIPStatus(const TIPProfile& profile, int enabledRoutes, bool ipPrimaryMode, bool streamActive);
    void NotifyIPProfileText(const QByteArray& text);
    void NotifyIPStreamPanels(bool receive, bool transmit);
    void NotifyIPProfileShown(const QByteArray& text, const TAudioProfile& audioProfile);
    // The connect pages' packet counts and receive buffer: HalfBufferSize
    // is the unit's figure, half the buffer's size in bytes; both viewers
    // draw the bar alike (ShowIPBufferBar).
    void NotifyIPBufferLevel(int received, int transmitted, int halfBufferSize, int level);
    void NotifyIsdnDialState();
    void NotifyDualDestinationStatus();
    void NotifyIPStreamLeds(int a, int b, int c, int d);
    void NotifyIsdnChannelStates(quint8 line1, quint8 line2);
    void NotifyIsdnStatusText(const QByteArray& text);
    // The codec-settings group is copied on entry: the receivers get the
    // values of the moment of the call.
    void NotifyIPCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings);
    void NotifyDualDestinationMode(bool on);
    void NotifyIPAudioProfile(const TAudioProfile& profile, bool differsFromProfile);
    void NotifyDialAudioProfile(const TAudioProfile& profile, bool differsFromProfile);
    void NotifyDialCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings);
    void NotifyIsdnCallState(int callState);

    // Presets waiting for an idle fast-poll tick. Place 0 is unused; places
    // 1-25 queue audio profiles, 26-281 speed dials (position p at 25 + p),
    // 282-537 IP profiles (position p at 281 + p). A place holds the
    // preset number plus 1; 0 is free.
    static constexpr int FetchQueuePlaces = 538;
    static constexpr int AudioFetchFirst = 1;
    static constexpr int SpeedDialFetchFirst = 26;
    static constexpr int IPProfileFetchFirst = 282;
    std::array<qint32, FetchQueuePlaces> FetchQueues {};
    // A number already waiting or outside the preset table is not queued;
    // a full queue drops the request. The audio queue also takes the
    // request for the whole table.
    static constexpr int AllAudioProfiles = 255;
    void QueueAudioProfileFetch(int number);
    void QueueSpeedDialFetch(int number);
    void QueueIPProfileFetch(int number);
    // The waiting number of the lowest position, taken off its queue; -1
    // when the queue is empty.
    int TakeAudioProfileFetch();
    int TakeSpeedDialFetch();
    int TakeIPProfileFetch();

private:
    TCassedoTallisar& m_unit;
};
