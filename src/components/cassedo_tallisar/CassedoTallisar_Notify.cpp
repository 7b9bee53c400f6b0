// The codec unit's notifications to its viewers (the unit window showing it
// and its Connection Wizard), the preset fetch queues the fast poll serves,
// the wait that reads the running IP call, the configuring wait, the
// diagnostic trace and the small refreshes of the unit window.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

// ---- Notification fan-out -----------------------------------------------------------

namespace {

// Calls the window half, then the wizard half, when someone shows the unit.
// The window half reaches only the window showing this unit. The wizard is
// looked up after the window's receiver ran (it may have closed it).
template <class WindowCall, class WizardCall>
void FanOut(TCassedoTallisar& unit, WindowCall&& toWindow, WizardCall&& toWizard)
{
    if (!unit.HasListeners())
        return;
    if (ICassedoTallisar_View* view = unit.FamilyView())
        toWindow(*view);
    if (ICassedoTallisar_Wizard_View* wizard = unit.ConnectionWizard)
        toWizard(*wizard);
}

template <class WindowCall>
void WindowOnly(TCassedoTallisar& unit, WindowCall&& toWindow)
{
    FanOut(unit, std::forward<WindowCall>(toWindow), [](ICassedoTallisar_Wizard_View&) { });
}

} // namespace

void TCassedoTallisar::NotifyLedTick()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.FlashIsdnLeds(); },
        [](ICassedoTallisar_Wizard_View& w) { w.AnimateLeds(); });
}

void TCassedoTallisar::NotifyCardStatus()
{
    // Slot 1's card table: relay and opto bytes at 7 and 8, the frame-sync
    // flags in byte 4, the two audio level bytes at 10 and 11.
    const quint8 relays = CardTableByte(CodecSlot, 7);
    const quint8 optos = CardTableByte(CodecSlot, 8);
    const quint8 sync = CardTableByte(CodecSlot, 4);
    const quint8 levelA = CardTableByte(CodecSlot, 10);
    const quint8 levelB = CardTableByte(CodecSlot, 11);
    FanOut(
        *this,
        [&](ICassedoTallisar_View& v) {
            if (Tile)
                Tile->Redraw();
            v.ShowRelayOptoStates(relays, optos);
        },
        [&](ICassedoTallisar_Wizard_View& w) {
            w.ShowAudioLevels(levelA, levelB);
            w.ShowFrameSyncLost((sync & 0x01) != 0, (sync & 0x20) != 0, (sync & 0x10) != 0);
        });
}

void TCassedoTallisar::NotifyIPAudioProfilesCleared()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.ClearIPAudioProfileLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearIPAudioProfiles(); });
}

void TCassedoTallisar::NotifyIPAudioProfileAdded(const QByteArray& text)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.AddIPAudioProfile(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddIPAudioProfile(text); });
}

void TCassedoTallisar::NotifyX21AudioProfilesCleared()
{
    WindowOnly(*this, [](ICassedoTallisar_View& v) { v.ClearX21AudioProfileLists(); });
}

void TCassedoTallisar::NotifyX21AudioProfileAdded(const QByteArray& text)
{
    WindowOnly(*this, [&](ICassedoTallisar_View& v) { v.AddX21AudioProfile(text); });
}

void TCassedoTallisar::NotifyIsdnAudioProfilesCleared()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.ClearIsdnAudioProfileLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearDialAudioProfiles(); });
}

void TCassedoTallisar::NotifyIsdnAudioProfileAdded(const QByteArray& text)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.AddIsdnAudioProfile(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddDialAudioProfile(text); });
}

void TCassedoTallisar::NotifyIPProfilesCleared()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.ClearIPProfileLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearIPProfiles(); });
}

void TCassedoTallisar::NotifyIPProfileAdded(const QByteArray& text)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.AddIPProfileEntry(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddIPProfile(text); });
}

void TCassedoTallisar::NotifySpeedDialsCleared()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.ClearSpeedDialLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearSpeedDials(); });
}

void TCassedoTallisar::NotifySpeedDialAdded(const QByteArray& text)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.AddSpeedDialEntry(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddSpeedDial(text); });
}

void TCassedoTallisar::NotifyIPStatus(const TIPProfile& profile, int enabledRoutes, bool ipPrimaryMode,
    bool streamActive)
{
    // Receivers get their own copy (the caller's record may be the unit's).
    const TIPProfile copy = profile;
    FanOut(
        *this,
        [&](ICassedoTallisar_View& v) { v.ShowIPConnectSettings(copy, enabledRoutes, ipPrimaryMode, streamActive); },
        [&](ICassedoTallisar_Wizard_View& w) { w.UpdateIPStatus(copy, enabledRoutes, ipPrimaryMode, streamActive); });
}

void TCassedoTallisar::NotifyIPProfileText(const QByteArray& text)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIPConnectProfileText(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPProfileText(text); });
}

void TCassedoTallisar::NotifyIPStreamPanels(bool receive, bool transmit)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIPStreamPanels(receive, transmit); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPStreamPanels(receive, transmit); });
}

void TCassedoTallisar::NotifyIPProfileShown(const QByteArray& text, const TAudioProfile& audioProfile)
{
    const TAudioProfile copy = audioProfile;
    WindowOnly(*this, [&](ICassedoTallisar_View& v) { v.ShowIPProfile(text, copy); });
}

void TCassedoTallisar::NotifyIPBufferLevel(int a, int b, int c, int d)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIPBufferLevel(a, b, c, d); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPBufferLevel(a, b, c, d); });
}

void TCassedoTallisar::NotifyIsdnDialState()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.UpdateIsdnDialButtons(); },
        [](ICassedoTallisar_Wizard_View& w) { w.IgnoreNotification(); });
}

void TCassedoTallisar::NotifyDualDestinationStatus()
{
    FanOut(*this, [](ICassedoTallisar_View& v) { v.ShowDualDestinationStatus(); },
        [](ICassedoTallisar_Wizard_View& w) { w.UpdateDualDestStatus(); });
}

void TCassedoTallisar::NotifyIPStreamLeds(int a, int b, int c, int d)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIPStreamLeds(a, b, c, d); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPStreamLeds(a, b, c, d); });
}

void TCassedoTallisar::NotifyIsdnChannelStates(quint8 line1, quint8 line2)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIsdnChannelStates(line1, line2); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIsdnChannelStates(line1, line2); });
}

void TCassedoTallisar::NotifyIsdnStatusText(const QByteArray& text)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIsdnStatusText(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIsdnStatusText(text); });
}

void TCassedoTallisar::NotifyIPCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIPConnectCodecSettings(text, settings); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPCodecSettings(text, settings); });
}

void TCassedoTallisar::NotifyDualDestinationMode(bool on)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowDualDestination(on); },
        [&](ICassedoTallisar_Wizard_View& w) { w.SetDualDestinationMode(on); });
}

void TCassedoTallisar::NotifyIPAudioProfile(const TAudioProfile& profile, bool differsFromProfile)
{
    const TAudioProfile copy = profile;
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIPConnectAudioProfile(copy, differsFromProfile); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPAudioProfileRecord(copy, differsFromProfile); });
}

void TCassedoTallisar::NotifyDialAudioProfile(const TAudioProfile& profile, bool differsFromProfile)
{
    const TAudioProfile copy = profile;
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIsdnConnectAudioProfile(copy, differsFromProfile); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowDialAudioProfileRecord(copy, differsFromProfile); });
}

void TCassedoTallisar::NotifyDialCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIsdnConnectCodecSettings(text, settings); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowDialCodecSettings(text, settings); });
}

void TCassedoTallisar::NotifyIsdnCallState(int callState)
{
    FanOut(*this, [&](ICassedoTallisar_View& v) { v.ShowIsdnCallState(callState); },
        [&](ICassedoTallisar_Wizard_View& w) { w.UpdateISDNStatus(callState); });
}

// ---- Preset fetch queues ----------------------------------------------------------------

namespace {

// Positions 1..Count of the queue starting at place First.
void QueueAt(std::array<qint32, TCassedoTallisar::FetchQueuePlaces>& places, int first, int count, int number)
{
    qint32* free = nullptr;
    for (int i = 0; i < count; ++i) {
        qint32& place = places[size_t(first + i)];
        if (place == number + 1)
            return;
        if (place == 0 && !free)
            free = &place;
    }
    if (free)
        *free = number + 1;
}

int TakeAt(std::array<qint32, TCassedoTallisar::FetchQueuePlaces>& places, int first, int count)
{
    for (int i = 0; i < count; ++i) {
        qint32& place = places[size_t(first + i)];
        if (place != 0) {
            const int number = place - 1;
            place = 0;
            return number;
        }
    }
    return -1;
}

} // namespace

void TCassedoTallisar::QueueAudioProfileFetch(int number)
{
    if (number >= 0 && number < AudioProfileCount)
        QueueAt(FetchQueues, AudioFetchFirst, AudioProfileCount, number);
}

void TCassedoTallisar::QueueSpeedDialFetch(int number)
{
    if (number >= 0 && number < MaxSpeedDials())
        QueueAt(FetchQueues, SpeedDialFetchFirst, MaxSpeedDials(), number);
}

void TCassedoTallisar::QueueIPProfileFetch(int number)
{
    if (number >= 0 && number < MaxIPProfiles())
        QueueAt(FetchQueues, IPProfileFetchFirst, MaxIPProfiles(), number);
}

int TCassedoTallisar::TakeAudioProfileFetch()
{
    return TakeAt(FetchQueues, AudioFetchFirst, AudioProfileCount);
}

int TCassedoTallisar::TakeSpeedDialFetch()
{
    return TakeAt(FetchQueues, SpeedDialFetchFirst, MaxSpeedDials());
}

int TCassedoTallisar::TakeIPProfileFetch()
{
    return TakeAt(FetchQueues, IPProfileFetchFirst, MaxIPProfiles());
}

// ---- Waits --------------------------------------------------------------------------------

bool TCassedoTallisar::ReadRunningIPCall(TIPProfile&, TAudioProfile&, int&)
{
    return false;
}

void TCassedoTallisar::StartConfiguringWait(int intervalMs)
{
    ConfiguringTimer.stop();
    ConfiguringTimer.setSingleShot(true);
    ConfiguringTimer.setInterval(qMax(0, intervalMs));
    ConfiguringTimer.start();
    ConfiguringStart = QDateTime::currentDateTime();
}

int TCassedoTallisar::ConfiguringSecondsLeft(const QDateTime& now) const
{
    if (!ConfiguringStart.isValid() || now < ConfiguringStart)
        return 0;
    const int elapsed = int((ConfiguringStart.msecsTo(now) + 500) / 1000);
    const int left = ConfiguringTimer.interval() / 1000 - elapsed;
    return left > 0 ? left : 1;
}

// ---- Trace --------------------------------------------------------------------------------

bool TCassedoTallisar::ReadAutoTestOption()
{
    return ReadConfigOption("TestOptions", "AutoTest").trimmed() == "1";
}

void TCassedoTallisar::AddTraceLine(const QByteArray& text)
{
    if (AutoTest && TraceLines.size() < MaxTraceLines)
        TraceLines.append(text);
}

// ---- Pending edits ------------------------------------------------------------------------

bool TCassedoTallisar::HasUnsentSectionEdits() const
{
    if (McuModified || IPCardModified || CodecModified || AuxModified || PortRangesModified || SipServerModified
        || LocalSipUsersModified || AlgorithmPreferencesModified || UnitPasswordEntered || PendingX21Edit >= 0
        || PendingPrimaryMode >= 0)
        return true;
    for (const TCassedoTallisar_SIP_Address_Book_Entry& entry : SipAddressBook())
        if (entry.Modified)
            return true;
    return false;
}

void TCassedoTallisar::ClearPendingEdits(bool audioProfile, bool ipProfile, bool speedDial, bool sipEntry)
{
    if (!Modified())
        return;
    if (audioProfile)
        PendingAudioProfileEdit = -1;
    if (ipProfile)
        PendingIPProfileEdit = -1;
    if (speedDial)
        PendingSpeedDialEdit = -1;
    if (sipEntry)
        PendingSipEntryEdit = -1;
    // Leaving the modified state clears every section flag: only when
    // nothing else waits to be sent.
    if (!HasUnsentSectionEdits() && PendingAudioProfileEdit < 0 && PendingIPProfileEdit < 0
        && PendingSpeedDialEdit < 0 && PendingSipEntryEdit < 0)
        SetModified(false);
}

// ---- Small refreshes of the unit window -------------------------------------------------

void TCassedoTallisar::ShowPanicDialSettingsQuietly()
{
    if (!IsShownInWindow())
        return;
    const bool wasLoading = Configuration_Loading();
    SetConfiguration_Loading(true);
    if (ICassedoTallisar_View* view = FamilyView())
        view->ShowPanicDialSettings();
    SetConfiguration_Loading(wasLoading);
}

void TCassedoTallisar::ShowDialAudioInfo()
{
    if (ICassedoTallisar_View* view = FamilyView()) {
        view->ClearAudioDebugLines();
        view->AddAudioDebugLine("Audio Info ISDN (5):");
        view->AddAudioDebugLine("Def Prof: " + QByteArray::number(CallDialAudioProfile));
    }
    const TAudioProfile* profile = GetAudioProfile(CallDialAudioProfile);
    if (!profile)
        return;
    const TISDN_SpeedDial* dial = GetSpeedDial(CallSpeedDial);
    // Without a speed dial there is no default to differ from.
    const bool differs = dial && dial->AudioProfile != CallDialAudioProfile;
    NotifyDialAudioProfile(*profile, differs);
}

void TCassedoTallisar::RequestCodecRefresh()
{
    CodecRefreshRequested = true;
}

void TCassedoTallisar::HideWizardButton()
{
    if (Tile)
        Tile->SetFourthButtonVisible(false);
}
