// The codec unit's fast poll: at most one configuration request per tick,
// chosen by priority from the refresh requests, the address-book sweep, the
// pending fetches and the name pages, with the countdowns of the unit
// counted in ticks; the full refresh, the full-status step and the revert.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"

#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <utility>

namespace {

constexpr int AddressBookEntriesPerTick = 10;
constexpr int LevelPollTicks = 3;
constexpr int UnitStatusTicks = 10;
constexpr int RevertPumpSteps = 100;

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
    IPStatistics().RunIPStatisticsTimer();
    if (AutoTest && UnitStatusCountdown > 0)
        AddTraceLine("9.2 - RUSCt=" + QByteArray::number(UnitStatusCountdown) + " UDPRec="
            + QByteArray::number(ReceiveDepth()) + ": " + TraceTime());
    if (UDPRxActive())
        return;

    if (LevelPollCountdown > 0 && FastPollLevels) {
        --LevelPollCountdown;
        if (LevelPollCountdown == 0) {
            LevelPollCountdown = LevelPollTicks;
            RequestStatus(false);
        } else if (LevelPollCountdown == 1 && CardTable[9][5] == 3 && (Viewing() || ConnectionWizard)) {
            // The B-channel LEDs of the window or of the wizard in its place.
            Messages().RequestIsdnChannelStates();
        }
    }

    if (std::exchange(FirmwareUploadPending, false))
        Maintenance().StartFirmwareUpload();
    // The evaluations of the last status reply, in this order.
    if (std::exchange(McuAlarmUpdatePending, false))
        Status().UpdateMcuAlarms();
    if (std::exchange(IPCardAlarmUpdatePending, false))
        Status().UpdateConnectionStatus();
    if (std::exchange(AudioAlarmUpdatePending, false))
        Status().UpdateAudioAlarms();

    Notify().NotifyLedTick();
    // The wait after an IP drop: shown while it runs, its end once.
    if (IPDropWaitCountdown > 0) {
        --IPDropWaitCountdown;
        if (IsShownInWindow())
            FamilyView()->ShowIPDropWait(IPDropWaitCountdown);
    }
    if (CountDown(TilePageCountdown) && Tile)
        Tile->SelectButton(IPCardSlot);
    Status().ShowArrivedPresets();

    // The record displays the decoders left for this tick.
    const bool showMcu = std::exchange(McuDisplayPending, false);
    const bool showIPCard = std::exchange(IPCardDisplayPending, false);
    if (showMcu && HasMcuConfiguration())
        Status().ShowSystemSettings();
    if (showIPCard && HasIPCardConfiguration())
        Status().ShowInterfaceSettings();

    if (CountDown(UnitStatusCountdown)) {
        AddTraceLine("9 - RequestUnitStatus: " + TraceTime());
        RequestUnitStatus();
    }
    if (CountDown(McuRefreshCountdown)) {
        McuRefreshRequested = true;
        AddTraceLine("TGMS set to TRUE on count = 0: " + TraceTime());
    }
    if (CountDown(IPCardRefreshCountdown))
        IPCardRefreshRequested = true;
    if (CountDown(IPCardLateRefreshCountdown))
        IPCardRefreshRequested = true;
    if (CountDown(CodecRefreshCountdown))
        CodecRefreshRequested = true;
    // Five ticks after the last audio profile arrived (or when the status
    // wait runs out): the waiting ends and the lists show the profiles.
    if (CountDown(WaitingCountdown)) {
        Calls().SetRefreshing(false);
        if (HasListeners()) {
            Calls().FillAudioProfileLists();
            Calls().FillX21AudioProfileList();
            Calls().FillIsdnAudioProfileList();
        }
    }

    // Exactly one of these, the first that applies.
    if (McuRefreshRequested || (CardPresent(McuSlot) && !HasMcuConfiguration())) {
        RequestSlotConfiguration(McuSlot);
        AddTraceLine("6,11 - MCU Cfg Request Transmitted, TGMS=" + QByteArray(McuRefreshRequested ? "1" : "0")
            + ": " + TraceTime());
        McuRefreshRequested = false;
        McuRefreshCountdown = 0;
    } else if (IPCardRefreshRequested || (CardPresent(IPCardSlot) && !HasIPCardConfiguration())) {
        RequestSlotConfiguration(IPCardSlot);
        if (SupportsSipFeature()) {
            Messages().RequestSipServer(IPCardSlot);
            Messages().RequestLocalSipUsers(IPCardSlot, 0);
            Messages().RequestAlgorithmPreferences(IPCardSlot);
            Messages().RequestPortRanges(IPCardSlot);
        }
        IPCardRefreshRequested = false;
    } else if (SipAddressBookSweep) {
        for (int i = 0; i < AddressBookEntriesPerTick && SipAddressBookSweepIndex <= CassedoTallisarRecords::LastAddressBookEntry; ++i) {
            if (SupportsSipFeature())
                Messages().RequestSipAddressBookEntry(IPCardSlot, SipAddressBookSweepIndex);
            ++SipAddressBookSweepIndex;
        }
        if (SipAddressBookSweepIndex > CassedoTallisarRecords::LastAddressBookEntry)
            SipAddressBookSweep = false;
    } else if (CodecRefreshRequested || (CardPresent(CodecSlot) && !HasCodecConfiguration())) {
        RequestSlotConfiguration(CodecSlot);
        CodecRefreshRequested = false;
    } else if (AuxRefreshRequested) {
        RequestSlotConfiguration(CodecSlot);
        AuxRefreshRequested = false;
    } else if (NamePageCountdown < 1) {
        int number = Notify().TakeAudioProfileFetch();
        if (number >= 0)
            Messages().RequestAudioProfile(number);
        else if ((number = Notify().TakeIPProfileFetch()) >= 0)
            Messages().RequestIPProfile(number);
        else if ((number = Notify().TakeSpeedDialFetch()) >= 0)
            Messages().RequestSpeedDial(number);
    } else {
        Messages().RequestNamePage(NamePageSubCode(NamePageCountdown));
        --NamePageCountdown;
    }
}

void TCassedoTallisar::RequestUnitStatus()
{
    Calls().SetRefreshing(true);
    Messages().RequestAudioProfile(255);
    // The window's pages are read again: the MCU's and the one the tile shows.
    if (Tile) {
        McuRefreshRequested = true;
        AddTraceLine("10 - TGMS set to TRUE in RequestUnitStatus: " + TraceTime());
        switch (Tile->SelectedButton()) {
        case IPCardSlot: IPCardRefreshRequested = true; break;
        case CodecSlot: CodecRefreshRequested = true; break;
        case AuxSlot: AuxRefreshRequested = true; break;
        default: break;
        }
    }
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
    Notify().QueueIPProfileFetch(Calls().ShownIPProfile);
    Notify().QueueIPProfileFetch(Calls().CallIPProfile);
    if (const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration())
        Notify().QueueIPProfileFetch(mcu->IPProfileChoice);
}

void TCassedoTallisar::RequestSelectedSpeedDials()
{
    Notify().QueueSpeedDialFetch(Calls().ShownSpeedDial);
    if (const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration())
        Notify().QueueSpeedDialFetch(mcu->SpeedDialChoice);
}

void TCassedoTallisar::RequestAllConfiguration()
{
    TUnitModelBase::RequestAllConfiguration();
    UnitStatusCountdown = UnitStatusTicks;
    AddTraceLine("4 - ReqUnitStatCt set to 10 (ReqQelUnitConfigDetails): " + TraceTime());
    RequestAlarmBits(0);
    McuRefreshRequested = true;
    IPCardRefreshRequested = true;
    CodecRefreshRequested = true;
    SipAddressBookSweep = true;
    SipAddressBookSweepIndex = 0;
}

void TCassedoTallisar::RefreshSlot(int)
{
    // The revert waits a moment for the unit: a second press meanwhile goes.
    const platform::TOperationGuard guard(this, "RefreshSlot");
    if (!guard.Acquired())
        return;
    AudioChangePending = false;
    // What was edited, before leaving the modified state clears it.
    const bool mcu = McuModified;
    const bool ipCard = IPCardModified;
    const bool codec = CodecModified;
    const bool aux = AuxModified;
    const bool preferences = AlgorithmPreferencesModified;
    if (McuModified)
        RequestSlotConfiguration(McuSlot);
    if (IPCardModified) {
        // The next FEC or resequencer change tells its note again.
        if (ICassedoTallisar_View* view = FamilyView())
            view->ClearTransportNoteShown();
        RequestSlotConfiguration(IPCardSlot);
    }
    if (CodecModified)
        RequestSlotConfiguration(CodecSlot);
    if (AuxModified)
        RequestSlotConfiguration(CodecSlot);
    if (SipServerModified)
        Messages().RequestSipServer(IPCardSlot);
    if (LocalSipUsersModified)
        Messages().RequestLocalSipUsers(IPCardSlot, 0);
    for (const TCassedoTallisar_SIP_Address_Book_Entry& entry : SipAddressBook()) {
        if (entry.Modified) {
            SipAddressBookSweep = true;
            SipAddressBookSweepIndex = 0;
            break;
        }
    }
    if (PortRangesModified)
        Messages().RequestPortRanges(IPCardSlot);
    if (AlgorithmPreferencesModified)
        Messages().RequestAlgorithmPreferences(IPCardSlot);
    // The edited presets are shown again from the held ones.
    const int audioProfile = std::exchange(PendingAudioProfileEdit, -1);
    const int speedDial = std::exchange(PendingSpeedDialEdit, -1);
    const int ipProfile = std::exchange(PendingIPProfileEdit, -1);
    PendingSipEntryEdit = -1;
    if (audioProfile >= 0)
        ShowEditedAudioProfile(audioProfile);
    if (speedDial >= 0)
        Calls().ShowEditedSpeedDial(speedDial);
    if (ipProfile >= 0)
        Calls().ShowReceivedIPProfile(ipProfile);
    // The unit's answers to the requests above get their moment, then the
    // edited pages are filled again.
    if (!Pump(1, RevertPumpSteps))
        return;
    if (mcu || ipCard || preferences || codec) {
        Status().ShowSystemSettings();
        Status().ShowInterfaceSettings();
    }
    if (codec) {
        Status().ShowInterfaceSettings();
        Status().ShowAudioSettings();
    }
    if (aux)
        Status().ShowAuxSettings();
    SetModified(false);
}
