// The codec unit's fast poll: at most one configuration request per tick,
// chosen by priority from the refresh requests, the address-book sweep, the
// pending fetches and the name pages, with the countdowns of the unit
// counted in ticks; the full refresh, the full-status step and the revert.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "settings/KCS_Global.h"

#include <utility>

namespace {

constexpr int LastAddressBookEntry = 252;
constexpr int AddressBookEntriesPerTick = 10;
constexpr int LevelPollTicks = 3;
constexpr int UnitStatusTicks = 10;

// The name page sub-code sent for a countdown value (1-12).
int NamePageSubCode(int countdown)
{
    static const int codes[] = { 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11 };
    return countdown >= 1 && countdown <= 12 ? codes[countdown - 1] : 0;
}

// Counts a countdown down; true when it reached 0 on this tick.
bool CountDown(int& countdown)
{
    if (countdown <= 0)
        return false;
    return --countdown == 0;
}

} // namespace

void TCassedoTallisar::FastPoll()
{
    RunIPStatisticsTimer();
    if (UDPRxActive())
        return;

    if (LevelPollCountdown > 0 && FastPollLevels) {
        --LevelPollCountdown;
        if (LevelPollCountdown == 0) {
            LevelPollCountdown = LevelPollTicks;
            RequestStatus(false);
        } else if (LevelPollCountdown == 1 && CardTable[9][5] == 3 && Viewing()) {
            RequestIsdnChannelStates();
        }
    }

    if (std::exchange(FirmwareUploadPending, false))
        StartFirmwareUpload();
    // The evaluations of the last status reply, in this order.
    if (std::exchange(McuAlarmUpdatePending, false))
        UpdateMcuAlarms();
    if (std::exchange(IPCardAlarmUpdatePending, false))
        UpdateConnectionStatus();
    if (std::exchange(AudioAlarmUpdatePending, false))
        UpdateAudioAlarms();

    CountDown(IPDropWaitCountdown);
    if (IsShownInWindow())
        FamilyView()->ShowIPDropWait(IPDropWaitCountdown);
    CountDown(TilePageCountdown);
    NotifyLedTick();
    if (ReceivedSpeedDial >= 0 && ReceivedSpeedDial == CallSpeedDial)
        RefreshIsdnAudioDisplay();
    DialAudioSpeedDialArrived(ReceivedSpeedDial);
    if (ReceivedSpeedDial >= 0 && ConnectionWizard)
        ConnectionWizard->SpeedDialReceived(ReceivedSpeedDial);
    ReceivedSpeedDial = -1;
    if (Viewing())
        IPProfileReplyIndex = -1;
    SpeedDialsReloaded = false;
    IPProfilesReloaded = false;
    McuDisplayPending = false;
    IPCardDisplayPending = false;

    if (CountDown(UnitStatusCountdown))
        RequestUnitStatus();
    if (CountDown(McuRefreshCountdown))
        McuRefreshRequested = true;
    if (CountDown(IPCardRefreshCountdown))
        IPCardRefreshRequested = true;
    if (CountDown(IPCardLateRefreshCountdown))
        IPCardRefreshRequested = true;
    if (CountDown(CodecRefreshCountdown))
        CodecRefreshRequested = true;
    if (WaitingForStatus && CountDown(WaitingCountdown)) {
        SetRefreshing(false);
        if (HasListeners()) {
            FillAudioProfileLists();
            FillX21AudioProfileList();
            FillIsdnAudioProfileList();
        }
    }

    // Exactly one of these, the first that applies.
    if (McuRefreshRequested || (CardPresent(McuSlot) && !HasMcuConfiguration())) {
        RequestSlotConfiguration(McuSlot);
        McuRefreshRequested = false;
        McuRefreshCountdown = 0;
    } else if (IPCardRefreshRequested || (CardPresent(IPCardSlot) && !HasIPCardConfiguration())) {
        RequestSlotConfiguration(IPCardSlot);
        if (SupportsSipFeature()) {
            RequestSipServer(IPCardSlot);
            RequestLocalSipUsers(IPCardSlot, 0);
            RequestAlgorithmPreferences(IPCardSlot);
            RequestPortRanges(IPCardSlot);
        }
        IPCardRefreshRequested = false;
    } else if (SipAddressBookSweep) {
        for (int i = 0; i < AddressBookEntriesPerTick && SipAddressBookSweepIndex <= LastAddressBookEntry; ++i) {
            if (SupportsSipFeature())
                RequestSipAddressBookEntry(IPCardSlot, SipAddressBookSweepIndex);
            ++SipAddressBookSweepIndex;
        }
        if (SipAddressBookSweepIndex > LastAddressBookEntry)
            SipAddressBookSweep = false;
    } else if (CodecRefreshRequested || (CardPresent(CodecSlot) && !HasCodecConfiguration())) {
        RequestSlotConfiguration(CodecSlot);
        CodecRefreshRequested = false;
    } else if (AuxRefreshRequested) {
        RequestSlotConfiguration(CodecSlot);
        AuxRefreshRequested = false;
    } else if (NamePageCountdown < 1) {
        int number = TakeAudioProfileFetch();
        if (number >= 0)
            RequestAudioProfile(number);
        else if ((number = TakeIPProfileFetch()) >= 0)
            RequestIPProfile(number);
        else if ((number = TakeSpeedDialFetch()) >= 0)
            RequestSpeedDial(number);
    } else {
        RequestNamePage(NamePageSubCode(NamePageCountdown));
        --NamePageCountdown;
    }
}

void TCassedoTallisar::RequestUnitStatus()
{
    SetRefreshing(true);
    RequestAudioProfile(255);
    RequestSelectedIPProfiles();
    if (QelUnitType() == utTallisar || QelUnitType() == utMivane) {
        NamePageCountdown = 3;
    } else {
        RequestSelectedSpeedDials();
        NamePageCountdown = SupportsLargePresetTables() ? 12 : 6;
    }
}

void TCassedoTallisar::RequestSelectedIPProfiles()
{
    QueueIPProfileFetch(ShownIPProfile);
    QueueIPProfileFetch(CallIPProfile);
    if (const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration())
        QueueIPProfileFetch(mcu->IPProfileChoice);
}

void TCassedoTallisar::RequestSelectedSpeedDials()
{
    QueueSpeedDialFetch(ShownSpeedDial);
    if (const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration())
        QueueSpeedDialFetch(mcu->SpeedDialChoice);
}

void TCassedoTallisar::RequestAllConfiguration()
{
    TUnitModelBase::RequestAllConfiguration();
    UnitStatusCountdown = UnitStatusTicks;
    RequestAlarmBits(0);
    McuRefreshRequested = true;
    IPCardRefreshRequested = true;
    CodecRefreshRequested = true;
    SipAddressBookSweep = true;
    SipAddressBookSweepIndex = 0;
}

void TCassedoTallisar::RefreshSlot(int)
{
    AudioChangePending = false;
    if (McuModified)
        RequestSlotConfiguration(McuSlot);
    if (IPCardModified)
        RequestSlotConfiguration(IPCardSlot);
    if (CodecModified)
        RequestSlotConfiguration(CodecSlot);
    if (AuxModified)
        RequestSlotConfiguration(CodecSlot);
    if (SipServerModified)
        RequestSipServer(IPCardSlot);
    if (LocalSipUsersModified)
        RequestLocalSipUsers(IPCardSlot, 0);
    for (const TCassedoTallisar_SIP_Address_Book_Entry& entry : SipAddressBook()) {
        if (entry.Modified) {
            SipAddressBookSweep = true;
            SipAddressBookSweepIndex = 0;
            break;
        }
    }
    if (PortRangesModified)
        RequestPortRanges(IPCardSlot);
    if (AlgorithmPreferencesModified)
        RequestAlgorithmPreferences(IPCardSlot);
    PendingAudioProfileEdit = -1;
    PendingSpeedDialEdit = -1;
    PendingIPProfileEdit = -1;
    PendingSipEntryEdit = -1;
    SetModified(false);
}
