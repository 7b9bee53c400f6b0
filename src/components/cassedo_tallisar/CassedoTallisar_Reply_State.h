#pragma once
// What the replies of a codec unit leave behind for its fast poll, its
// windows and its calls: the card table of the last status reply, the
// values the records last reported, the dual-destination and ISDN channel
// states, and the requests and countdowns (in fast-poll ticks) the fast
// poll serves. Plain state: TCassedoTallisar is one, so everything here is
// read and set on the unit itself (unit->CardTable, unit->McuRefreshRequested).
#include "cassedo_tallisar/CassedoTallisar_Records.h"

#include <QByteArray>

#include <array>
#include <cstdint>

struct TCassedoTallisar_Reply_State {
    static constexpr int SipLineCount = 8;
    // The card table: per card slot 0-9 the used bytes of its last status
    // record (card type in byte 2, present in byte 1). The base's card check
    // and node state read it through the unit: byte 1 of a slot's entry is
    // its presence, byte 4 of the MCU slot's the unit's alarm summary (bit 0
    // minor, 1 major, 2 critical; the line bits of a dual-destination unit
    // are taken off when the table is filled).
    static constexpr int CardEntryBytes = 20;
    static constexpr int CardSlots = 10;
    static constexpr int CardRecordUsedBytes = 12;
    static constexpr int IPStatisticsBlockBytes = 888;
    static constexpr int IPStatisticsStreamBytes = 88;
    using TCardEntry = std::array<quint8, CardEntryBytes>;
    std::array<TCardEntry, CardSlots> CardTable {};
    // Status replies refused for a payload that is not ten records (the
    // last good table is kept; one console line, then the repeats counted).
    int CardTableBoundaryErrors = 0;

    // Marker of the last single audio profile (type 21) reply.
    int AudioProfileReplyIndex = -1;
    // B-channel states 1-8 of the last type 24 reply (index 0 unused).
    std::array<quint8, 9> IsdnChannelStates {};
    // The unit's second interface address as the program uses it.
    QByteArray IPAddress2;
    // The decoded dual-destination state of the last type 61 reply.
    struct TDualDestinationState {
        bool Received = false;
        int RequestCount = 0;
        bool Mode = false;
        bool Line1Up = false;
        bool Line2Up = false;
        int Line1SpeedDial = 0;
        int Line2SpeedDial = 0;
        QByteArray Line1Number;
        QByteArray Line2Number;
    };
    TDualDestinationState DualDestinationState;
    bool IsDualDestinationMode() const { return DualDestinationState.Received && DualDestinationState.Mode; }
    // The connection the Connection Wizard queued (type 0: none).
    TQueuedConnectionInfo QueuedConnection;

    // The MCU record's modes and interface addresses as last reported.
    int32_t ReportedPrimaryMode = 0;
    int32_t ReportedBackupMode = 0;
    QByteArray ReportedAddress1;
    QByteArray ReportedAddress2;
    // Call state, error code and value of each SIP line (lines 1-8 at 0-7).
    struct SipLineState {
        int32_t CallState = 0;
        int32_t ErrorCode = 0;
        int32_t Value = 0;
    };
    std::array<SipLineState, SipLineCount> SipLineStates {};
    // What the fast poll serves after a record arrived.
    int ReceivedSpeedDial = -1;
    int ReceivedIPProfile = -1;
    int IPProfileReplyIndex = -1;
    // Marker of the last single IP profile (type 29) reply for the waits
    // that ask for one. The fast poll takes IPProfileReplyIndex for the
    // window; a wait reads only this one, so an engine tick between two
    // replies cannot take its reply away.
    int IPProfileWaitIndex = -1;
    bool SpeedDialsReloaded = false;
    bool IPProfilesReloaded = false;
    bool McuDisplayPending = false;
    bool IPCardDisplayPending = false;
    int UnitStatusCountdown = 0;
    int WaitingCountdown = 0;
    // The audio profile shown for editing (-1: none).
    int ShownAudioProfile = -1;

    // Requests the fast poll serves, its countdowns (in fast-poll ticks)
    // and the work the reply handlers leave for it.
    bool McuRefreshRequested = false;
    bool IPCardRefreshRequested = false;
    bool CodecRefreshRequested = false;
    bool AuxRefreshRequested = false;
    bool SipAddressBookSweep = false;
    int SipAddressBookSweepIndex = 0;
    int NamePageCountdown = 0;
    int LevelPollCountdown = 3;
    int IPDropWaitCountdown = 0;
    int TilePageCountdown = 0;
    bool WaitingForStatus = false;
    bool McuAlarmUpdatePending = false;
    bool IPCardAlarmUpdatePending = false;
    bool AudioAlarmUpdatePending = false;
    bool FirmwareUploadPending = false;
    bool AudioChangePending = false;
    int AlarmBitsRequests = 0;

    // The text of the last ISDN command status (type 26/27).
    QByteArray IsdnStatusText;
    // Countdowns of the fast poll (fast-poll ticks).
    int McuRefreshCountdown = 0;
    int IPCardRefreshCountdown = 0;
    int IPCardLateRefreshCountdown = 0;
    int CodecRefreshCountdown = 0;
};
