// The Dunmore Lite unit object: its capability tests, alarm types and
// categories, factory defaults and the memory of the IP statistics.
#include "dunmore_lite/DLite.h"

#include "base/Unit_Hourglass.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"
#include "wire/Unit_Messages.h"

#include <QDateTime>

#include <cmath>

namespace {

// The row number is the index AlarmTypeRow hands out and the number beside the name is the code
// AlarmTypeName looks up. The two differ: index 1 is code 11. AlarmTypeCount fixes the array size,
// so a new row needs the count raised with it.
const TAlarmType AlarmTypes[TDLite::AlarmTypeCount] = {
    { "Auto Sync Alarm", 1 },
    { "Audio Alarm 1", 11 },
    { "Audio Alarm 2", 12 },
    { "Audio Alarm 3", 13 },
    { "Audio Alarm 4", 14 },
};

// Message 19: the statistics reset, the header alone with the word 00 00.
const TMessageLayout StatisticsReset = MESSAGE_LAYOUT_PLAIN("StatisticsReset", 19, 8, 0, TByteOrder::Big);

// The waits between the steps of the factory defaults (31 x 20 ms) and
// after an alarm category write (91 x 10 ms).
constexpr int DefaultsStepMs = 20;
// With the 20 ms step this makes 620 ms after each record RestoreDefaults sends. With an audio
// card fitted there are seven sends, so the waits alone take 4340 ms.
constexpr int DefaultsSteps = 31;
constexpr int CategoryStepMs = 10;
// Makes 910 ms, spent at the end of SetAlarmCategoryLists before it returns to its caller.
constexpr int CategorySteps = 91;

} // namespace

// ---- Construction defaults -------------------------------------------------------------------

bool TDLite::SwitchBoxOption()
{
    // Spaces around the value are ignored, but only the text "1" switches the option on. A missing
    // option or a word such as "true" reads as off.
    const QString value = ReadConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("SwitchBox"));
    return !IsNotFound(value) && value.trimmed() == QLatin1String("1");
}

// Fills the counters with -1, so that one not yet known can be told from one that reads zero.
std::array<qint64, 12> TDLite::UnknownCounters()
{
    std::array<qint64, 12> counters {};
    counters.fill(-1);
    return counters;
}

// AverageRate leaves out slots that are NaN, so NoRate has to be a NaN for a fresh history not to
// pull the averages down.
TDLite::TRateHistory TDLite::EmptyRateHistory()
{
    TRateHistory history {};
    for (auto& kind : history)
        kind.fill(NoRate);
    return history;
}

void TDLite::RemoteLockCleared()
{
    TUnitModelBase::RemoteLockCleared();
    // The feature word is asked for again from the next status replies.
    FeatureWord = 0;
    // Cleared together with the word, because a zero word alone could pass for a word the unit
    // really sent.
    FeatureWordReceived = false;
    FeatureWordRequests = 0;
}

// The base class builds its menu first, since the place of the extra item depends on where
// "Reboot..." ended up.
void TDLite::BuildPopupMenu()
{
    TUnitModelBase::BuildPopupMenu();
    static const QByteArray identify = "Identify Unit...";
    // A rebuild that finds the item already in the list adds no second one.
    if (m_menuItems.contains(identify))
        return;
    const qsizetype reboot = m_menuItems.indexOf("Reboot...");
    // The item goes directly before "Reboot...". When that is absent indexOf gives -1 and the item
    // is appended at the end instead.
    m_menuItems.insert(reboot < 0 ? m_menuItems.size() : reboot, identify);
}

// ---- Capabilities and state ------------------------------------------------------------------

bool TDLite::SupportsSnmp() const
{
    const TDLite_MCU_Configuration* mcu = McuConfiguration();
    if (!mcu)
        return false;
    // A set feature bit settles the matter, whatever the firmware version says.
    if (FeatureBit(3))
        return true;
    // The version counts only while FeatureWordMissing() holds, and then 1.3 or later is enough.
    // Otherwise a clear bit 3 means no, even on newer firmware.
    return FeatureWordMissing() && VersionTextToNumber(mcu->FirmwareVersion, true) >= 1.3;
}

// Looks at the first line alone, and every call state other than 0 counts as a call.
bool TDLite::SipCallInProgress() const { return SipLineStates[0].CallState != 0; }

bool TDLite::HasActiveStream() const { return CanOpenView() && ConnectionActiveByte() != 0; }

bool TDLite::IsStreamEnabled() const
{
    // Reads the pending record, so an enable the operator has set but not yet applied already
    // counts here, unlike in ActiveConnectionKinds. Without a record the answer is false.
    const TDLite_IP_Configuration* ip = IPConfiguration();
    return ip && (ip->ReceiveEnabled || ip->Routes[0].Enabled);
}

TConnectionKinds TDLite::ActiveConnectionKinds()
{
    // What the unit itself reported, not the operator's unsent edits.
    TConnectionKinds kinds;
    const TDLite_IP_Configuration* ip = ReceivedIPConfiguration();
    if (!ip)
        return kinds;
    // In SIP mode one call state answers for both directions, and the route and receive enables
    // are not consulted.
    if (ip->IPMode == 1) {
        kinds.Mode = "SIP";
        kinds.Sending = kinds.Receiving = SipCallInProgress();
    } else {
        kinds.Mode = "IP";
        kinds.Sending = ip->Routes[0].Enabled;
        kinds.Receiving = ip->ReceiveEnabled;
    }
    return kinds;
}

// ---- Alarm types and baud codes ----------------------------------------------------------------

TAlarmType TDLite::AlarmTypeRow(int index)
{
    // Checked by exception, so GetAlarmType with a bad index leaves its output argument untouched.
    if (index < 0 || index >= AlarmTypeCount)
        throw ERangeError("Alarm type index out of range");
    return AlarmTypes[index];
}

// Searches by code, not by row: 12 gives "Audio Alarm 2". A code outside the table gives an empty
// name.
QByteArray TDLite::AlarmTypeName(int code)
{
    for (const TAlarmType& type : AlarmTypes)
        if (type.Code == code)
            return type.Name;
    return {};
}

int TDLite::GetAlarmTypeCount()
{
    TUnitModelBase::GetAlarmTypeCount();
    return AlarmTypeCount;
}

void TDLite::GetAlarmType(int index, TAlarmType& type) { type = AlarmTypeRow(index); }

int TDLite::BaudCodeToIndex(int code) { return DLiteBaud::IndexOfCode(code); }

int TDLite::BaudIndexToCode(int index) { return DLiteBaud::CodeOfIndex(index); }

// ---- Reboot and the configured address ----------------------------------------------------------

bool TDLite::CanReboot(QByteArray& reason)
{
    // Cleared first, so a reason left from an earlier call cannot accompany a true result.
    reason.clear();
    TDLite_Aux_Configuration aux;
    // Without an aux record, with aux data off, or when the unit allows a reboot despite aux data,
    // the streams need not be looked at.
    if (!GetAuxConfiguration(aux) || !aux.AuxDataEnabled || AllowsRebootWithAuxData())
        return true;
    const TDLite_IP_Configuration* ip = IPConfiguration();
    // Only route 1 and the SIP call block the reboot. The route enable is the pending one, so an
    // unsent edit can change the answer.
    if ((ip && ip->Routes[0].Enabled) || SipCallInProgress()) {
        reason = AuxRebootRefusal;
        return false;
    }
    return true;
}

void TDLite::GetConfiguredIPAddress(QByteArray& text)
{
    const TDLite_MCU_Configuration* mcu = McuConfiguration();
    text = mcu ? mcu->IPAddress : QByteArray();
}

// ---- Alarm categories ---------------------------------------------------------------------------

bool TDLite::GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor)
{
    const TDLite_MCU_Configuration* mcu = McuConfiguration();
    // Asks the unit for the record and gives up for now. The lists are left as the caller passed
    // them, and a later call can succeed once the record has arrived.
    if (!mcu) {
        RequestSlotConfiguration(McuSlot);
        return false;
    }
    const auto copy = [](QByteArray& list, const std::array<uint8_t, 20>& codes) {
        // A short list is grown to the full length first, because the loop writes by index. A
        // longer list keeps its tail after the copied codes.
        if (list.size() < AlarmCategoryCodes)
            list.resize(AlarmCategoryCodes, '\0');
        for (int i = 0; i < AlarmCategoryCodes; ++i)
            list[i] = char(codes[size_t(i)]);
    };
    copy(critical, mcu->CriticalAlarmCodes);
    copy(major, mcu->MajorAlarmCodes);
    copy(minor, mcu->MinorAlarmCodes);
    return true;
}

// Writes the lists to the unit at once instead of leaving them for the apply. The order is check,
// refresh an outdated copy, send, then bring the received and pending copies into line. A failure
// up to and including the send returns false with both copies still without the new lists.
bool TDLite::SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor)
{
    constexpr const char* operation = "Alarm category update";
    if (ViewShowsOnly()) {
        Console().AddWarning(QByteArray(operation) + " to " + IPAddress() + " refused: the unit is read-only here");
        return false;
    }
    // Both copies are needed: the received one is the base of what is sent, and the pending one
    // has to take the lists afterwards.
    const TDLite_MCU_Configuration* received = ReceivedMcuConfiguration();
    if (!received || !McuConfiguration()) {
        ShowMessage(NoUnitForAlarmsText);
        return false;
    }
    // The loop below reads by position up to AlarmCategoryCodes, so a shorter list would be read
    // past its end. Codes beyond that count are ignored.
    for (const QByteArray* list : { &critical, &major, &minor }) {
        if (list->size() < AlarmCategoryCodes) {
            Console().AddError(QByteArray(operation) + " to " + IPAddress() + " refused: a list holds "
                + QByteArray::number(list->size()) + " codes, not " + QByteArray::number(AlarmCategoryCodes));
            return false;
        }
    }
    const auto put = [&](TDLite_MCU_Configuration& m) {
        for (int i = 0; i < AlarmCategoryCodes; ++i) {
            m.CriticalAlarmCodes[size_t(i)] = uint8_t(critical.at(i));
            m.MajorAlarmCodes[size_t(i)] = uint8_t(major.at(i));
            m.MinorAlarmCodes[size_t(i)] = uint8_t(minor.at(i));
        }
    };
    // The record as the unit last sent it, with only the three lists
    // replaced: the operator's other edits stay pending for the commit. A
    // copy from before the program's last write of the record (an apply
    // since) would put back what that write changed: the record is read
    // again first.
    if (!ReadCurrentRecordsOrTell({ McuSlot }, [this] { return m_receivedMcu.Current(RecordWrites(McuSlot)); },
            operation, "its record"))
        return false;
    // Copied only after the read above, which may have brought in a newer record than the one
    // tested at the start.
    TDLite_MCU_Configuration write = *m_receivedMcu.Get();
    put(write);
    if (!SendMcuRecord(write))
        return false;
    // The unit now holds the record just sent.
    m_receivedMcu.Replace(write, RecordWrites(McuSlot));
    // The pending record takes the same lists, its edit flag and the
    // unit's modified mark as they were.
    const TDLite_MCU_Configuration* held = McuConfiguration();
    // The unit has the lists by now, so a pending record that is gone does not turn the result
    // into a failure.
    if (!held)
        return true;
    TDLite_MCU_Configuration pending = *held;
    put(pending);
    // SetMcuConfiguration goes through StoreEdit, which raises both marks. Without saving them, a
    // unit with no pending edits would look edited although these lists have already been sent.
    const bool edited = McuEdited;
    const bool modified = Modified();
    if (SetMcuConfiguration(pending)) {
        McuEdited = edited;
        SetModifiedFlag(modified);
    }
    platform::TWaitHelper::Pause(CategoryStepMs, CategorySteps, this);
    return true;
}

// ---- Factory defaults ---------------------------------------------------------------------------

QByteArray TDLite::DefaultLocalSipPassword()
{
    // A value that is found is passed on untrimmed, unlike in SwitchBoxOption. The built-in text
    // serves only when the option is missing.
    const QString value = ReadConfigOption(QStringLiteral("Zenthar"), QStringLiteral("DefaultLocalSipPassword"));
    if (IsNotFound(value))
        return QByteArrayLiteral("quiltmob");
    return value.toLatin1();
}

// Works card by card on copies of the pending records: change, store, send, wait. The first step
// that fails ends the whole run, and records sent before it stay on the unit.
void TDLite::RestoreDefaults()
{
    TUnitModelBase::RestoreDefaults();
    if (RefuseReadOnlyAccess("Factory defaults"))
        return;
    const bool audioCard = CardFitted(AudioSlot);
    TDLite_MCU_Configuration mcu;
    TDLite_IP_Configuration ip;
    TDLite_Aux_Configuration aux;
    TDLite_Audio_Configuration audio;
    // Every copy is fetched before the first send, so a missing record refuses the whole operation
    // and leaves no unit half restored. The audio record is required only when the card is fitted.
    if (!GetMcuConfiguration(mcu) || !GetIPCardConfiguration(ip) || !GetAuxConfiguration(aux)
        || (audioCard && !GetAudioConfiguration(audio))) {
        ShowMessage(RestoreDefaultsRefusal);
        return;
    }
    const TUnitHourglassScope hourglass;
    // Each step stores its record, then sends it and lets the unit take it.
    const auto step = [this](bool stored, const std::function<bool()>& send, bool& flag, const char* what) {
        // A record that could not be stored is not sent. The edit flag is cleared only after a
        // successful send, so a failed step leaves that card marked as it was.
        if (!stored || !send()) {
            ShowMessage(QByteArray("Restoring the factory defaults stopped: the ") + what
                + " settings could not be sent to the unit.");
            return false;
        }
        flag = false;
        platform::TWaitHelper::Pause(DefaultsStepMs, DefaultsSteps, this);
        return true;
    };

    if (audioCard) {
        audio.Algorithm = 1; // Enhanced 16-bit
        audio.BandwidthCode = 3;
        audio.OutputSampleRate = 5; // 48 kHz
        audio.SilenceDetectLeft = audio.SilenceDetectRight = false;
        audio.ActivityLeftOutput = audio.ActivityRightOutput = false;
        audio.LeftInputThreshold = audio.RightInputThreshold = 14;
        audio.LeftOutputThreshold = audio.RightOutputThreshold = 14;
        audio.LossOfDigitalInputAlarm = audio.LossOfReferenceAlarm = false;
        audio.SilenceTimeout = 4;
        audio.SwitchoverEnabled = false;
        audio.SwitchoverSeconds = 5;
        audio.Stereo = 1;
        audio.Loopback = 0;
        audio.IOImpedance = 0;
        if (!step(StorePending(audio), [&] { return SendAudioRecord(); }, AudioEdited, "audio"))
            return;
    }

    ip.IPMode = 0;
    ip.ReceiveLatency = 100;
    ip.IPPort = 5004;
    ip.PacketSize = 512;
    ip.QoS = 0;
    ip.RouteDirection = 2;
    ip.ResequencerEnabled = false;
    // Route 1 is switched off but keeps its address. The other seven routes lose theirs as well.
    for (size_t n = 0; n < ip.Routes.size(); ++n) {
        ip.Routes[n].Enabled = false;
        if (n > 0)
            ip.Routes[n].Address = "0.0.0.0";
    }
    ip.ReceiveEnabled = ip.MulticastReceive = ip.MulticastTransmit = false;
    ip.AutoDetectHardware = false;
    ip.RemoteRxHardwareType = ip.RemoteTxHardwareType = 0;
    ip.IPValue85 = 0xFFFFFFFFu; // -1
    if (!step(StorePending(ip), [&] { return SendIPRecord(); }, IPEdited, "IP"))
        return;
    platform::TWaitHelper::ProcessMessages(this);

    // Starts from the current settings, so only the two fields set here change. The SIP server,
    // local user and port ranges have no card block; their members are assigned directly, which is
    // why step gets true for "stored".
    TDLite_SIP_Server_Address_Configuration server = GetSipServer();
    server.PeerToPeer = false;
    server.ServerAddress = SipPlaceholder::ServerAddress;
    SipServer = server;
    if (!step(true, [&] { return SendSipServer(IPSlot, server); }, SipServerEdited, "SIP server"))
        return;

    TDLite_Local_SIP_User_Record user = GetLocalSipUser();
    user.SipUri = SipPlaceholder::LocalUserAddress;
    user.Password = DefaultLocalSipPassword();
    LocalSipUser = user;
    if (!step(true, [&] { return SendLocalSipUser(IPSlot); }, LocalSipUserEdited, "local SIP user"))
        return;

    const TDLite_Port_Ranges ranges { 5070, 5133, 4000, 4500, 5134, 5262 };
    PortRanges = ranges;
    if (!step(true, [&] { return SendPortRanges(IPSlot, ranges); }, PortRangesEdited, "port range"))
        return;

    for (int relay = 0; relay < 6; ++relay)
        mcu.RelayAlarmCodes[size_t(relay)] = 0;
    mcu.ControlFlag90 = false;
    // Travels as 120, because the record codec multiplies this value by 12.
    mcu.ControlValue91 = 10;
    mcu.TrapEnabled.fill(false);
    mcu.TrapDestination.fill("0.0.0.0");
    mcu.CriticalAlarmCodes.fill(0);
    mcu.MajorAlarmCodes.fill(0);
    mcu.MinorAlarmCodes.fill(0);
    mcu.ControlByte154 = 15;
    mcu.ControlFlag153 = false;
    // The unit's clock is set from the PC's.
    SetKovaTime(QDateTime::currentDateTime());
    SendTime();
    mcu.ControlWord155 = 10000;
    // The unit's own address, mask, gateway and DNS entries are not touched above, so they go back
    // as the pending copy held them.
    if (!step(StorePending(mcu), [&] { return SendMcuRecord(); }, McuEdited, "system"))
        return;

    // Built from a fresh record rather than the pending one, so no earlier aux setting survives
    // except through the type's defaults.
    aux = TDLite_Aux_Configuration();
    // Code 7 is index 6 of DLiteBaud::Rates, 9600 baud.
    aux.BaudCode = 7;
    if (!step(StorePending(aux), [&] { return SendAuxRecord(); }, AuxEdited, "aux data"))
        return;

    // What the defaults replaced has gone to the unit: nothing waits for
    // an apply unless an address-book edit does.
    if (!AnyEdited()) {
        SetModified(false);
        if (IDLite_View* view = FamilyView())
            view->ShowApplyButtons(false);
    }
    // Reads everything back, so the copies held here come from the unit's own replies.
    RequestAllConfiguration();
}

// ---- Statistics memory --------------------------------------------------------------------------

void TDLite::ResetStatisticsMemory()
{
    // The time, the counters and the rates go back together to the state before the first sample,
    // so that no old value is left beside new ones.
    PreviousSampleTime = 0;
    PreviousCounters = UnknownCounters();
    RateHistory = EmptyRateHistory();
}

void TDLite::ClearRateHistory(int kind)
{
    if (kind >= 0 && kind < RateKinds)
        RateHistory[size_t(kind)].fill(NoRate);
}

// Shifts the kind's history one place to the front, dropping the oldest rate, and puts the new one
// last: 1, 2, 3 with 4 pushed becomes 2, 3, 4. An unknown kind is ignored.
void TDLite::PushRate(int kind, double value)
{
    if (kind < 0 || kind >= RateKinds)
        return;
    auto& rates = RateHistory[size_t(kind)];
    for (size_t i = 0; i + 1 < rates.size(); ++i)
        rates[i] = rates[i + 1];
    rates.back() = value;
}

// Averages only the slots that hold a rate: NaN, 10, 20 gives 15, not 10. With no rate at all it
// returns NoRate instead of dividing by zero.
double TDLite::AverageRate(int kind) const
{
    if (kind < 0 || kind >= RateKinds)
        return NoRate;
    double sum = 0;
    int count = 0;
    for (double rate : RateHistory[size_t(kind)]) {
        if (std::isnan(rate))
            continue;
        sum += rate;
        ++count;
    }
    return count == 0 ? NoRate : sum / count;
}

void TDLite::SendStatisticsReset()
{
    // Without an open client neither the unit nor the local statistics are reset, so the two do
    // not drift apart.
    if (!HasClient() || !ClientOpen())
        return;
    SendMessage(StatisticsReset, {}, true);
    ResetIPStatistics();
}
