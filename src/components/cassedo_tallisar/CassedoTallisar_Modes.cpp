// Mode selection and profile editing, and the refresh of what the unit
// window and the Connection Wizard show about the running or next call.
//
// Mode and backup choices are edits of the held MCU record (they wait for
// the commit). The refreshes only read: they change what is shown and may
// ask the unit for presets, but never write to it.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QDateTime>
#include <cmath>

namespace {

constexpr int ModeStandby = 0;
constexpr int ModeX21 = 1;
constexpr int ModeIP = 2;
constexpr int ModeIsdn = 3;
constexpr int ModeSip = 4;
constexpr int BackupSdCard = 5;
constexpr int TemplateProfiles = 24;

bool IsLinearAlgorithm(int algorithm) { return algorithm == 15 || algorithm == 17; }

// The selection a mode uses from the MCU record's per-mode choices.
int SelectionOfMode(const TCassedoTallisar_MCU_Configuration& mcu, int mode, int keep)
{
    switch (mode) {
    case ModeStandby: return 0;
    case ModeX21: return mcu.X21AudioProfile;
    case ModeIP: return mcu.IPProfileChoice;
    case ModeIsdn: return mcu.SpeedDialChoice;
    default: return keep;
    }
}

// The live IP card settings as an IP profile (number and name left empty).
TIPProfile LiveProfile(const TCassedoTallisar_IP_Card_Configuration& card, const TIPProfile& base)
{
    TIPProfile live = base;
    live.ReceiveEnabled = card.ReceiveEnabled;
    live.MulticastReceive = card.MulticastReceive;
    live.MulticastTransmit = card.MulticastTransmit;
    live.MulticastReceiveAddress = card.MulticastReceiveAddress;
    live.RxLatency = card.RxLatency;
    live.PacketSize = card.PacketSize;
    live.UdpPort = card.UdpPort;
    live.Qos = card.Qos;
    live.TxRoutes = card.TxRoutes;
    return live;
}

bool SameStream(const TCassedoTallisar_IP_Card_Configuration& card, const TIPProfile& profile)
{
    return card.ReceiveEnabled == profile.ReceiveEnabled && card.MulticastReceive == profile.MulticastReceive
        && card.MulticastTransmit == profile.MulticastTransmit
        && card.MulticastReceiveAddress == profile.MulticastReceiveAddress && card.RxLatency == profile.RxLatency
        && card.PacketSize == profile.PacketSize && card.UdpPort == profile.UdpPort && card.Qos == profile.Qos
        && card.TxRoutes == profile.TxRoutes;
}

int EnabledRoutes(const TCassedoTallisar_TxRoutes& routes)
{
    int count = 0;
    for (const TCassedoTallisar_TxRoute& route : routes)
        count += route.Enabled ? 1 : 0;
    return count;
}

TCassedoTallisar_Codec_Settings SettingsOf(const TAudioProfile& profile)
{
    TCassedoTallisar_Codec_Settings s;
    s.Algorithm = profile.Algorithm;
    s.Rate = profile.Rate;
    s.MpegMode = profile.MpegMode;
    s.MpegRate = profile.MpegRate;
    s.Imux = profile.Imux;
    s.AutoSync = profile.AutoSync;
    return s;
}

} // namespace

// ---- Mode selection ----------------------------------------------------------------------------

bool TCassedoTallisar::RefuseModeChange(const char* operation) const
{
    const QByteArray refusal = ReadOnlyRefusal();
    if (refusal.isEmpty())
        return false;
    Console().AddWarning(QByteArray(operation) + " of " + IPAddress() + " refused: " + refusal);
    return true;
}

void TCassedoTallisar::SetOperatingMode(int mode)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (mode < ModeStandby || mode > ModeSip || RefuseModeChange("Primary mode change") || !GetMcuConfiguration(mcu))
        return;
    mcu.PrimaryMode = uint8_t(mode);
    mcu.PrimarySelection = uint8_t(SelectionOfMode(mcu, mode, mcu.PrimarySelection));
    SetMcuConfiguration(mcu);
}

void TCassedoTallisar::SetBackupMode(int mode)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (mode < 0 || mode > BackupSdCard || mode == ModeSip || RefuseModeChange("Backup mode change")
        || !GetMcuConfiguration(mcu))
        return;
    mcu.BackupMode = uint8_t(mode);
    mcu.BackupSelection = uint8_t(SelectionOfMode(mcu, mode, mcu.BackupSelection));
    SetMcuConfiguration(mcu);
    ShowBackupSelection(mode);
}

bool TCassedoTallisar::ConnectionPageShown(int page) const
{
    ICassedoTallisar_View* view = FamilyView();
    return view && IsShownInWindow() && view->ActiveConnectionPage() == page;
}

void TCassedoTallisar::SetX21AudioProfileChoice(const QByteArray& text)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (RefuseModeChange("X21 audio profile choice") || !GetMcuConfiguration(mcu))
        return;
    const int number = NumberPrefix(text);
    if (number < 0 || number >= AudioProfileCount) {
        Console().AddError("X21 audio profile " + QByteArray::number(number) + " of " + IPAddress()
            + " not chosen: audio profiles are 0 to 24");
        return;
    }
    const bool x21Page = ConnectionPageShown(ICassedoTallisar_View::cpX21);
    if (x21Page && GetPrimaryMode() == ModeX21) {
        // The profile in use chosen again is applied again at the commit.
        if (number == mcu.AudioProfile)
            PendingX21Edit = number;
        mcu.AudioProfile = uint8_t(number);
        mcu.PrimarySelection = uint8_t(number);
    }
    if (x21Page)
        mcu.X21AudioProfile = uint8_t(number);
    if (ConnectionPageShown(ICassedoTallisar_View::cpModeStatus) && mcu.BackupMode == ModeX21) {
        mcu.X21AudioProfile = uint8_t(number);
        mcu.BackupSelection = uint8_t(number);
    }
    SetMcuConfiguration(mcu);
    RefreshModeStatus();
}

void TCassedoTallisar::SetIsdnBackupSpeedDial(const QByteArray& text)
{
    TCassedoTallisar_MCU_Configuration mcu;
    const int number = NumberPrefix(text);
    if (RefuseModeChange("ISDN backup speed dial") || number < 0 || number >= MaxSpeedDials()
        || !GetMcuConfiguration(mcu))
        return;
    mcu.SpeedDialChoice = uint8_t(number);
    mcu.BackupSelection = uint8_t(number);
    SetMcuConfiguration(mcu);
}

void TCassedoTallisar::SetIPBackupProfile(const QByteArray& text)
{
    TCassedoTallisar_MCU_Configuration mcu;
    const int number = NumberPrefix(text);
    if (RefuseModeChange("IP backup profile") || number < 0 || number >= MaxIPProfiles() || !GetMcuConfiguration(mcu))
        return;
    mcu.IPProfileChoice = uint8_t(number);
    mcu.BackupSelection = uint8_t(number);
    SetMcuConfiguration(mcu);
}

// ---- Applying an audio profile -----------------------------------------------------------------

bool TCassedoTallisar::ApplyAudioProfile(int number, int algorithm)
{
    if (RefuseModeChange("Audio profile apply"))
        return false;
    if (number < 0 || number >= AudioProfileCount) {
        Console().AddError("Audio profile " + QByteArray::number(number) + " of " + IPAddress()
            + " not applied: audio profiles are 0 to 24");
        return false;
    }
    // One apply of this unit at a time: a second one during the wait would
    // judge a profile the first one is still reading.
    if (platform::TWaitHelper::IsWaiting(this, "ApplyAudioProfile")) {
        Console().AddWarning("Audio profile apply to " + IPAddress() + " refused: another apply is waiting");
        return false;
    }
    const int mode = GetPrimaryMode();
    if ((mode == ModeX21 || mode == ModeIsdn) && IsLinearAlgorithm(algorithm)) {
        Beep();
        ShowMessage(LinearNotIsdnX21Text);
        return false;
    }
    if (mode == ModeIsdn && !m_audioProfiles[size_t(number)].IsdnApplicable) {
        Beep();
        ShowMessage(NotIsdnCompatibleText);
        return false;
    }
    if (mode == ModeIP && CallIPProfile >= 0 && CallIPProfile < MaxIPProfiles()) {
        const int ipNumber = CallIPProfile;
        IPProfileReplyIndex = -1;
        RequestIPProfile(ipNumber);
        platform::TWaitOptions options;
        options.TimeoutMs = 0; // bounded by its steps
        options.StepMs = ApplyWaitStepMs;
        options.MaxSteps = ApplyWaitSteps;
        options.Owner = this;
        options.Operation = "ApplyAudioProfile";
        platform::TWaitHelper::Until([&] { return IPProfileReplyIndex == ipNumber; }, options);
        if (Destroying())
            return false;
        // Read after the wait: a reply may have replaced the record; without
        // one the profile held is checked.
        const TIPProfile* ip = GetIPProfile(ipNumber);
        const TAudioProfile& audio = m_audioProfiles[size_t(number)];
        if (ip && ip->PacketSize != 0) {
            const int minimum = MinimumPacketSize(audio.Rate);
            if (minimum > 0 && ip->PacketSize < minimum) {
                Beep();
                ShowMessage(PacketSizeTooSmallText);
                return false;
            }
            if (!IsPacketLatencyValid(audio.Rate, ip->RxLatency, ip->PacketSize, SupportsExtendedIP())) {
                Beep();
                ShowMessage(PacketLatencyMismatchText);
                return false;
            }
        }
    }
    if (SendApplyAudioProfile(number) != TCassedoTallisar_Send::Sent)
        return false;
    CodecRefreshCountdown = 20;
    AudioChangePending = true;
    if (ConnectionWizard)
        CommitConfiguration(true);
    return true;
}

// ---- Editor selections -------------------------------------------------------------------------

void TCassedoTallisar::ShowSpeedDialNumber(int number)
{
    if (number < 0 || number >= MaxSpeedDials()) {
        number = MaxSpeedDials() - 1;
        Beep();
    }
    SelectSpeedDialForEdit(number);
    ChosenSpeedDialNumber = number;
}

void TCassedoTallisar::SelectSpeedDialForEdit(int number)
{
    if (number < 0 || number >= MaxSpeedDials() || number == ShownSpeedDial)
        return;
    ShownSpeedDial = number;
    ShowEditedSpeedDial(number);
    RefreshIsdnAudioDisplay();
    if (!ShowingIPProfile)
        RequestSpeedDial(number);
}

void TCassedoTallisar::ShowEditedSpeedDial(int number)
{
    if (number != ShownSpeedDial || !IsShownInWindow())
        return;
    const TISDN_SpeedDial* dial = GetSpeedDial(number);
    const TAudioProfile* profile = dial ? GetAudioProfile(dial->AudioProfile) : nullptr;
    FamilyView()->ShowSpeedDialAudioProfile(profile ? dial->AudioProfile : -1,
        profile ? IsdnChannelCount(profile->Rate) : 0);
}

void TCassedoTallisar::ShowIPProfileNumber(int number)
{
    if (number < 0 || number >= MaxSpeedDials()) {
        Beep();
        return;
    }
    SelectIPProfileForEdit(number);
    ChosenIPProfileNumber = number;
}

void TCassedoTallisar::SelectIPProfileForEdit(int number)
{
    if (number < 0 || number >= MaxIPProfiles() || number == ShownIPProfile)
        return;
    ShownIPProfile = number;
    ShowReceivedIPProfile(number);
    if (!ShowingIPProfile)
        RequestIPProfile(number);
}

void TCassedoTallisar::ShowReceivedIPProfile(int number)
{
    if (!ViewOpen() || number < 0 || number >= MaxIPProfiles())
        return;
    TIPProfile& ip = m_ipProfiles[size_t(number)];
    if (number == CallIPProfile) {
        if (CallIPAudioProfile == -1)
            CallIPAudioProfile = ip.AudioProfile;
        RefreshIPConnectionDisplay();
    }
    if (number == ShownIPProfile) {
        const bool was = std::exchange(ShowingIPProfile, true);
        if (ip.AudioProfile < 0 || ip.AudioProfile >= AudioProfileCount)
            ip.AudioProfile = 0;
        Notify().NotifyIPProfileShown(IPProfileText(number), m_audioProfiles[size_t(ip.AudioProfile)]);
        ShowingIPProfile = was;
    }
    if (!IsShownInWindow())
        return;
    ICassedoTallisar_View* view = FamilyView();
    const int rate = m_audioProfiles[size_t(ip.AudioProfile)].Rate;
    const bool judged = view->ActiveConnectionPage() == ICassedoTallisar_View::cpIPProfiles
        && number == ShownIPProfile && !ip.Name.isEmpty() && rate != 0 && ip.PacketSize != 0 && ip.RxLatency != 0;
    if (!judged || IsPacketLatencyValid(rate, ip.RxLatency, ip.PacketSize, SupportsExtendedIP())) {
        ProfileInvalidShown = false;
        view->HideProfileInvalidButton();
        return;
    }
    if (!ProfileInvalidShown)
        Beep();
    ProfileInvalidShown = true;
    const double factor = PacketLatencyRatio(rate, ip.RxLatency, ip.PacketSize, SupportsExtendedIP());
    ProfileHintFactor = factor;
    ProfileHintPacketSize = factor > 0 ? int(std::trunc(ip.PacketSize / factor)) : 0;
    ProfileHintLatency = int(std::trunc(ip.RxLatency * factor)) + 1;
    view->ShowProfileInvalidButton();
}

void TCassedoTallisar::WriteSpeedDial(int number)
{
    QByteArray record;
    if (BuildSpeedDialRecord(number, record))
        SendSpeedDial(number, record);
}

void TCassedoTallisar::WriteIPProfile(int number)
{
    QByteArray record;
    if (BuildIPProfileRecord(number, record) && SendIPProfile(number, record) == TCassedoTallisar_Send::Sent)
        Notify().QueueIPProfileFetch(number);
}

bool TCassedoTallisar::IsLinearAudioProfile(int number) const
{
    const TAudioProfile* profile = GetAudioProfile(number);
    return profile && IsLinearAlgorithm(profile->Algorithm);
}

int TCassedoTallisar::GetChannelStatus(int channel) const
{
    return channel >= 1 && channel <= 8 ? IsdnChannelStates[size_t(channel)] & 0x0F : 0;
}

void TCassedoTallisar::LoadAudioProfileTemplates()
{
    CallIPAudioProfile = 1;
    auto set = [this](int number, const QByteArray& name, int algorithm, int n) {
        TAudioProfile& p = m_audioProfiles[size_t(number)];
        p = TAudioProfile();
        p.Number = number;
        p.Name = name;
        p.Algorithm = uint8_t(algorithm);
        p.Rate = uint8_t(BitRateFromVisualControl(n - 1, algorithm));
        p.Imux = uint8_t((n - 1) % 4);
        p.IsdnApplicable = 1;
        return &p;
    };
    for (int n = 1; n <= 8; ++n)
        set(n, "E16 Template " + QByteArray::number(n), 1, n);
    for (int n = 1; n <= 4; ++n)
        set(8 + n, "E24 Template " + QByteArray::number(n), 2, n);
    for (int n = 1; n <= 5; ++n) {
        TAudioProfile* p = set(12 + n, "Mpeg L2 Template " + QByteArray::number(n), 3, n);
        p->MpegMode = uint8_t(n <= 3 ? n - 1 : n == 4 ? 1 : 2);
        p->MpegRate = uint8_t(n % 2 + 1);
    }
    for (int number = 18; number <= TemplateProfiles; ++number) {
        TAudioProfile copy = m_audioProfiles[size_t(number - 12)];
        copy.Number = number;
        copy.Name += "(2)";
        m_audioProfiles[size_t(number)] = copy;
    }
    m_audioProfiles[0] = TAudioProfile();
    ShownAudioProfile = -1;
    SelectAudioProfileForEdit(1);
}

// ---- Edit notifications ------------------------------------------------------------------------

namespace {

// Ends an edit notification: the preset becomes pending and the unit
// enters the modified state.
void MarkPending(TCassedoTallisar& unit, int& pending, int number)
{
    pending = number;
    unit.SetModified(true);
}

} // namespace

void TCassedoTallisar::SpeedDialEdited(int number)
{
    if (!ShowingIPProfile && !RefuseModeChange("Speed dial edit"))
        MarkPending(*this, PendingSpeedDialEdit, number);
}

int TCassedoTallisar::SpeedDialAudioProfileChanged(int audioProfile)
{
    const TAudioProfile* profile = GetAudioProfile(audioProfile);
    const int channels = audioProfile < 0 ? -1 : profile ? IsdnChannelCount(profile->Rate) : 0;
    if (ShowingIPProfile || RefuseModeChange("Speed dial edit"))
        return channels;
    if (IsShownInWindow())
        FamilyView()->ShowSpeedDialAudioProfile(profile ? audioProfile : -1, channels < 0 ? 0 : channels);
    MarkPending(*this, PendingSpeedDialEdit, ShownSpeedDial);
    return channels;
}

void TCassedoTallisar::IPProfileEdited()
{
    if (!ShowingIPProfile && !RefuseModeChange("IP profile edit"))
        MarkPending(*this, PendingIPProfileEdit, ShownIPProfile);
}

void TCassedoTallisar::IPProfileAudioProfileChanged(int audioProfile)
{
    if (ShowingIPProfile || RefuseModeChange("IP profile edit"))
        return;
    if (const TAudioProfile* profile = GetAudioProfile(audioProfile))
        Notify().NotifyIPProfileShown(IPProfileText(ShownIPProfile), *profile);
    MarkPending(*this, PendingIPProfileEdit, ShownIPProfile);
}

void TCassedoTallisar::SipAddressBookEntryEdited(int entry)
{
    if (!ShowingIPProfile && !RefuseModeChange("SIP address book edit"))
        MarkPending(*this, PendingSipEntryEdit, entry);
}

// ---- Display refresh ---------------------------------------------------------------------------

int TCassedoTallisar::DisplayedSpeedDial(int choice) const
{
    return choice >= 0 && choice < MaxSpeedDials() ? choice : 0;
}

void TCassedoTallisar::RefreshIsdnAudioDisplay()
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (!ViewOpen() || !GetMcuConfiguration(mcu))
        return;
    bool manual = false;
    bool differs = false;
    int alternative = -1;
    int profileShown = CallDialAudioProfile;
    int speedDial = CallSpeedDial;
    if (mcu.PrimaryMode != ModeIsdn) {
        const TISDN_SpeedDial* dial = GetSpeedDial(CallSpeedDial);
        differs = dial && dial->AudioProfile != CallDialAudioProfile;
    } else {
        // The unit's choice becomes the call's and its speed dial is read;
        // only the dial sends a choice (a refresh writes nothing to the unit).
        speedDial = DisplayedSpeedDial(mcu.SpeedDialChoice);
        if (speedDial != CallSpeedDial)
            ReadAwaitedSpeedDial(speedDial);
        CallSpeedDial = speedDial;
        if (mcu.ManualAudio != 0) {
            manual = true;
        } else {
            int fallback = CallDialAudioProfile;
            if (IsdnCallUp)
                fallback = mcu.AudioProfile;
            else if (const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration())
                fallback = codec->BackupClockMaster != 0 ? CallDialAudioProfile : mcu.AudioProfile;
            CallDialAudioProfile = fallback;
            profileShown = fallback;
            const TISDN_SpeedDial* dial = GetSpeedDial(speedDial);
            if (dial && dial->AudioProfile != fallback) {
                differs = true;
                alternative = dial->AudioProfile;
            }
        }
    }
    const bool canDial = mcu.PrimaryMode == ModeIsdn;
    ICassedoTallisar_View* view = IsShownInWindow() ? FamilyView() : nullptr;
    const TISDN_SpeedDial* dial = GetSpeedDial(speedDial);
    if (view && dial) {
        const int page = view->ActiveConnectionPage();
        if (page == ICassedoTallisar_View::cpISDNConnect || page == ICassedoTallisar_View::cpISDNSettings
            || page == ICassedoTallisar_View::cpPanicDial) {
            view->ShowIsdnConnectSpeedDial(*dial, canDial);
            if (const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration()) {
                ICassedoTallisar_View::TControlSettings texts;
                texts.append({"cmbPanicDialNumber", "text",
                    QString::fromLatin1(NumberedText(codec->PanicDialNumber, GetSpeedDial(codec->PanicDialNumber)
                            ? GetSpeedDial(codec->PanicDialNumber)->Name
                            : QByteArray()))});
                for (int i = 0; i < 8; ++i) {
                    const int entry = codec->PanicDialEntry[size_t(i)];
                    const TISDN_SpeedDial* panic = GetSpeedDial(entry);
                    texts.append({"cmbPanicDialISDN" + QByteArray::number(i + 1), "text",
                        QString::fromLatin1(NumberedText(entry, panic ? panic->Name : QByteArray()))});
                }
                view->ApplyControlSettings(texts);
            }
        }
    }
    if (ConnectionWizard && dial)
        ConnectionWizard->ShowSpeedDial(*dial, canDial);
    if (view) {
        view->ClearAudioDebugLines();
        view->AddAudioDebugLine("Audio Info ISDN (1):");
        view->AddAudioDebugLine(manual ? QByteArray("Manual Audio")
                                       : "Def Prof: " + QByteArray::number(profileShown)
                                           + "   Alt Prof: " + QByteArray::number(alternative));
    }
    if (manual) {
        if (const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration())
            Notify().NotifyDialCodecSettings(ManualSettingsText, codec->CodecSettings);
        return;
    }
    const bool listFocused = (view && mcu.PrimaryMode == ModeIsdn && !IsDualDestinationActive()
                                 && view->IsSpeedDialListFocused())
        || (ConnectionWizard && ConnectionWizard->PrefersSpeedDialAudioProfile());
    if (alternative >= 0 && listFocused) {
        if (const TAudioProfile* profile = GetAudioProfile(alternative))
            Notify().NotifyDialAudioProfile(*profile, false);
    } else if (const TAudioProfile* profile = GetAudioProfile(profileShown)) {
        Notify().NotifyDialAudioProfile(*profile, differs);
    }
}

void TCassedoTallisar::RefreshIPConnectionDisplay()
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (!ViewOpen() || !GetMcuConfiguration(mcu))
        return;
    const bool inIP = mcu.PrimaryMode == ModeIP;
    const TCassedoTallisar_IP_Card_Configuration* card = IPCardConfiguration();
    const bool live = inIP && card && (card->ReceiveEnabled || card->TxRoutes[0].Enabled);
    QByteArray caption;
    if (live) {
        const int number = mcu.PrimarySelection;
        const TIPProfile* profile = GetIPProfile(number);
        const bool custom = !profile || !SameStream(*card, *profile);
        TIPProfile shown = custom ? LiveProfile(*card, profile ? *profile : TIPProfile()) : *profile;
        shown.Number = number;
        caption = custom ? QByteArray(CustomIPText) : IPProfileText(number);
        Notify().NotifyIPStreamPanels(card->ReceiveEnabled != 0, card->TxRoutes[0].Enabled != 0);
        Notify().NotifyIPStatus(shown, EnabledRoutes(card->TxRoutes), inIP, true);
        if (mcu.ManualAudio == 0) {
            if (const TAudioProfile* audio = GetAudioProfile(mcu.AudioProfile))
                Notify().NotifyIPAudioProfile(*audio, !custom && profile && mcu.AudioProfile != profile->AudioProfile);
        } else if (const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration()) {
            Notify().NotifyIPCodecSettings(ManualSettingsText, codec->CodecSettings);
        }
    } else if (const TIPProfile* profile = GetIPProfile(CallIPProfile)) {
        caption = IPProfileText(CallIPProfile);
        if (CallIPAudioProfile == -1)
            CallIPAudioProfile = profile->AudioProfile;
        Notify().NotifyIPStatus(*profile, EnabledRoutes(profile->TxRoutes), inIP, false);
        if (const TAudioProfile* audio = GetAudioProfile(CallIPAudioProfile))
            Notify().NotifyIPAudioProfile(*audio, CallIPAudioProfile != profile->AudioProfile);
    }
    IPStatistics().SetIPStatsPolling(live);
    if (!caption.isEmpty())
        Notify().NotifyIPProfileText(caption);
    if (IsShownInWindow()) {
        if (const TCassedoTallisar_CODEC_Configuration* codec = CodecConfiguration()) {
            ICassedoTallisar_View::TControlSettings texts;
            for (int i = 0; i < 8; ++i) {
                const int entry = codec->PanicDialEntry[size_t(i)];
                const TIPProfile* panic = GetIPProfile(entry);
                texts.append({"cmbPanicDialIP" + QByteArray::number(i + 1), "text",
                    QString::fromLatin1(NumberedText(entry, panic ? panic->Name : QByteArray()))});
            }
            FamilyView()->ApplyControlSettings(texts);
        }
    }
}

void TCassedoTallisar::SetRefreshing(bool value)
{
    const bool was = std::exchange(WaitingForStatus, value);
    WaitingCountdown = value ? WaitingForStatusTicks : 0;
    ICassedoTallisar_View* view = IsShownInWindow() ? FamilyView() : nullptr;
    if (view)
        view->ShowWaitingForStatus(value);
    // The wizard shows "Waiting for Unit Status..." meanwhile and refreshes
    // from the unit's own displays below.
    if (ConnectionWizard)
        ConnectionWizard->SetWaitingForStatus(value);
    if (value || !was)
        return;
    RefreshIPConnectionDisplay();
    RefreshSipConnectPage();
    if (QelUnitType() == utCassedo || QelUnitType() == utPellaro)
        RefreshIsdnAudioDisplay();
    if (const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration())
        ShowBackupSelection(mcu->BackupMode);
}

namespace {

// The numbered texts of the named audio profiles that Keep accepts; the
// one line NoProfilesText when none is.
template <class Keep>
QList<QByteArray> NamedProfileTexts(const TCassedoTallisar& unit, Keep keep)
{
    QList<QByteArray> texts;
    for (int i = 0; i < TCassedoTallisar::AudioProfileCount; ++i) {
        const TAudioProfile* p = unit.GetAudioProfile(i);
        if (p && !p->Name.isEmpty() && keep(*p))
            texts.append(NumberedText(i, p->Name));
    }
    if (texts.isEmpty())
        texts.append(TCassedoTallisar::NoProfilesText);
    return texts;
}

} // namespace

void TCassedoTallisar::FillAudioProfileLists()
{
    Notify().NotifyIPAudioProfilesCleared();
    for (const QByteArray& text : NamedProfileTexts(*this, [](const TAudioProfile&) { return true; }))
        Notify().NotifyIPAudioProfileAdded(text);
}

void TCassedoTallisar::FillX21AudioProfileList()
{
    Notify().NotifyX21AudioProfilesCleared();
    auto usable = [](const TAudioProfile& p) {
        return p.Algorithm != 8 && p.Algorithm != 9 && p.Algorithm != 15 && p.Algorithm != 17;
    };
    for (const QByteArray& text : NamedProfileTexts(*this, usable))
        Notify().NotifyX21AudioProfileAdded(text);
}

void TCassedoTallisar::FillIsdnAudioProfileList()
{
    Notify().NotifyIsdnAudioProfilesCleared();
    for (const QByteArray& text : NamedProfileTexts(*this, [](const TAudioProfile& p) { return p.IsdnApplicable != 0; }))
        Notify().NotifyIsdnAudioProfileAdded(text);
}

void TCassedoTallisar::FillSpeedDialList()
{
    if (!ViewOpen())
        return;
    Notify().NotifySpeedDialsCleared();
    for (int i = 0; i < MaxSpeedDials(); ++i)
        if (const TISDN_SpeedDial* dial = GetSpeedDial(i); dial && !dial->Name.isEmpty())
            Notify().NotifySpeedDialAdded(NumberedText(i, dial->Name));
}

void TCassedoTallisar::FillIPProfileList()
{
    if (!ViewOpen())
        return;
    Notify().NotifyIPProfilesCleared();
    for (int i = 0; i < MaxIPProfiles(); ++i)
        if (const TIPProfile* profile = GetIPProfile(i); profile && !profile->Name.isEmpty())
            Notify().NotifyIPProfileAdded(NumberedText(i, profile->Name));
}

void TCassedoTallisar::ShowBackupSelection(int mode)
{
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (!IsShownInWindow() || !mcu)
        return;
    ICassedoTallisar_View* view = FamilyView();
    const int n = mcu->BackupSelection;
    switch (mode) {
    case ModeX21:
        if (const QByteArray text = AudioProfileText(n); !text.isEmpty())
            view->ShowX21BackupAudioProfile(text);
        break;
    case ModeIP:
        if (const QByteArray text = IPProfileText(n); !text.isEmpty())
            view->ShowIPBackupProfile(text);
        break;
    case ModeIsdn:
        if (const QByteArray text = SpeedDialText(n); !text.isEmpty())
            view->ShowIsdnBackupSpeedDial(text);
        break;
    default: break;
    }
}

void TCassedoTallisar::RefreshModeStatus()
{
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = m_mcu.Shared();
    if (!IsShownInWindow() || !mcu)
        return;
    ICassedoTallisar_View* view = FamilyView();
    const int page = view->ActiveConnectionPage();
    QByteArray x21BackupText, isdnBackupText, x21Text;
    if (page == ICassedoTallisar_View::cpModeStatus) {
        if (mcu->BackupMode == ModeX21 && mcu->BackupSelection != 0)
            x21BackupText = AudioProfileText(mcu->BackupSelection);
        if (mcu->BackupMode == ModeIsdn)
            isdnBackupText = SpeedDialText(mcu->BackupSelection);
    } else if (page == ICassedoTallisar_View::cpX21) {
        const int x21 = mcu->PrimaryMode == ModeX21 ? mcu->PrimarySelection
            : mcu->BackupMode == ModeX21           ? mcu->BackupSelection
                                                    : mcu->X21AudioProfile;
        x21Text = AudioProfileText(x21);
        if (const TAudioProfile* profile = GetAudioProfile(x21))
            view->ShowX21CodecSettings(SettingsOf(*profile));
    } else if (page == ICassedoTallisar_View::cpIPConnect) {
        RefreshIPConnectionDisplay();
    } else if (page == ICassedoTallisar_View::cpSIPConnect) {
        RefreshSipConnectPage();
    } else if (page == ICassedoTallisar_View::cpISDNConnect) {
        Notify().NotifyIsdnCallState(IsdnCallUp ? 1 : 0);
    }
    RefreshIsdnAudioDisplay();
    if (page != ICassedoTallisar_View::cpIPConnect && page != ICassedoTallisar_View::cpSIPConnect
        && page != ICassedoTallisar_View::cpPerformanceMonitoring)
        IPStatistics().SetIPStatsPolling(false);
    if (!x21BackupText.isEmpty())
        view->ShowX21BackupAudioProfile(x21BackupText);
    if (!isdnBackupText.isEmpty())
        view->ShowIsdnBackupSpeedDial(isdnBackupText);
    if (!x21Text.isEmpty())
        view->ShowX21AudioProfile(x21Text);
    // The active-connection panel is redrawn by the next status reply.
    ConnectionMode = -1;
    view->ShowBackupMode(mcu->BackupMode);
}

void TCassedoTallisar::RefreshConnectionPage(int page)
{
    using V = ICassedoTallisar_View;
    switch (page) {
    case V::cpModeStatus:
        FillAudioProfileLists();
        FillSpeedDialList();
        FillIPProfileList();
        break;
    case V::cpISDNConnect:
    case V::cpSpeedDials:
    case V::cpPanicDial:
    case V::cpISDNSettings:
        FillIsdnAudioProfileList();
        FillSpeedDialList();
        if (ShownSpeedDial >= 0)
            RequestSpeedDial(ShownSpeedDial);
        break;
    case V::cpX21: FillX21AudioProfileList(); break;
    case V::cpIPProfiles:
        FillAudioProfileLists();
        if (ShownIPProfile >= 0)
            RequestIPProfile(ShownIPProfile);
        break;
    case V::cpIPConnect:
        FillAudioProfileLists();
        FillIPProfileList();
        if (CallIPProfile >= 0)
            RequestIPProfile(CallIPProfile);
        RefreshIPConnectionDisplay();
        break;
    case V::cpPerformanceMonitoring: RequestIPStatistics(); break;
    default: break;
    }
    RefreshModeStatus();
}

void TCassedoTallisar::RefreshSipConnectPage()
{
    if (!IsShownInWindow())
        return;
    const bool up = SipCallState[0] >= 1 && SipCallState[0] <= 4;
    const TCassedoTallisar_IP_Card_Configuration* card = IPCardConfiguration();
    const int direction = card ? card->RouteDirection : 0;
    FamilyView()->ShowSipMeters(up, up && (direction == 0 || direction == 2), up && (direction == 1 || direction == 2));
}

void TCassedoTallisar::ShowTestAudioLevels()
{
    if (!IsShownInWindow())
        return;
    const quint8 c = CardTableByte(CodecSlot, 10);
    const quint8 d = CardTableByte(CodecSlot, 11);
    FamilyView()->ApplyControlSettings({{"edtAutoTestLevelC", "text", QString::number(c & 0x0F)},
        {"edtAutoTestLevelD", "text", QString::number(d & 0x0F)}});
}

void TCassedoTallisar::RemoteLockCleared()
{
    TUnitModelBase::RemoteLockCleared();
    ClearFeatures();
    DualDestinationState = TDualDestinationState();
}

void TCassedoTallisar::BadHeaderReceived()
{
    TUnitModelBase::BadHeaderReceived();
    AddTraceLine("0 - Invalid UDP Cmd Header: " + QDateTime::currentDateTime().toString().toLatin1());
}
