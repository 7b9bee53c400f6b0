// The Dunmore Lite unit's side of its window: opening, binding another
// unit, closing, the card panels, the fast poll while the window is open,
// the fills that ask the window to write a card panel from the pending
// records, and the rules the window's record pages ask (what a record shows
// and the unit offers; no widget here).
#include "dunmore_lite/DLite.h"

#include "settings/KCS_Global.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

#include <exception>
#include <utility>

namespace {

// Shared by all units, so it may be showing another one. Unit code reaches it through FamilyView,
// and nothing here deletes it.
IDLite_View* g_window = nullptr;

} // namespace

IDLite_View* TDLite::UnitWindow() { return g_window; }

void TDLite::SetUnitWindow(IDLite_View* window) { g_window = window; }

IDLite_View* TDLite::FamilyView() const
{
    // Null also when the window is open for another unit. This is what keeps a unit's late replies
    // from writing into a window that has moved on.
    return g_window && g_window->ShownUnit() == this ? g_window : nullptr;
}

// ---- Opening, binding, closing ------------------------------------------------------------------

int TDLite::ConfiguredStatisticsInterval() const
{
    const QString text
        = ReadConfigOption(QStringLiteral("Zenthar"), QStringLiteral("PerformanceMonitoringUpdateTimerInterval"));
    // A missing option takes the default silently; only a value that is present but unusable is
    // worth a warning.
    if (IsNotFound(text))
        return StatisticsInterval;
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    // "1.5" fails the conversion, while "0" and "-200" convert but are no usable interval.
    if (!ok || ms <= 0) {
        // Not a whole number of milliseconds: the default serves.
        Console().AddWarning("[Zenthar] PerformanceMonitoringUpdateTimerInterval \"" + text.toLatin1()
            + "\" is not a whole number of milliseconds; " + QByteArray::number(StatisticsInterval) + " ms is used");
        return StatisticsInterval;
    }
    return ms;
}

void TDLite::CreateUnitWindow()
{
    // One window for the whole program: an open one shows this unit instead.
    if (IDLite_View* open = UnitWindow()) {
        // Three cases: the window already shows this unit and only comes forward; it shows another
        // one, which is released before ShowView binds this one; or it shows none and is simply
        // bound.
        TDLite* shown = open->ShownUnit();
        if (shown == this) {
            open->ShowWindow();
            return;
        }
        if (shown)
            shown->HideView();
        ShowView();
        return;
    }
    // The menu, the lock query and the family's window from the registry.
    TUnitModelBase::CreateUnitWindow();
    IDLite_View* window = FamilyView();
    // The base call may end without a window bound to this unit; nothing below can run then.
    if (!window)
        return;
    // The cache otherwise holds a relay byte, 0 to 255, so 256 equals none of them and the first
    // relay status counts as a change.
    RelayStatusCache = 256;
    CreateFrontPanelTile();
    QString model = ReadConfigOption(QStringLiteral("UnitNames"), QStringLiteral("UnitType2"));
    if (IsNotFound(model) || model.isEmpty())
        model = QStringLiteral("Zenthar");
    window->SetTitle(model + QStringLiteral(" : ") + QString::fromLatin1(ShortDescription()));
    RequestSlotConfiguration(McuSlot);
    window->SelectTile(McuSlot);
    // WindowBound is still clear during this first fill, and the firmware check in FillMcuPanel
    // closes the window only with that flag set, so it does not close the window halfway through
    // opening.
    ShowSlotPanel(McuSlot, -1);
    ResetBufferScales();
    // Set before Wake because FastPollIdle reads it: with the flag clear the poll could still
    // count as idle.
    WindowBound = true;
    Wake(); // the fast poll polls the window's unit
    // The tick is the one WindowClosing saved, so auto refresh survives closing and reopening the
    // window.
    window->SetStatisticsInterval(ConfiguredStatisticsInterval(), AutoRefreshStatistics);
    if (FeatureWordReceived)
        window->ShowFeatures(FeatureWord);
    else
        window->HideFeatures();
}

void TDLite::ShowView()
{
    IDLite_View* window = UnitWindow();
    if (!window)
        return;
    if (window->ShownUnit() != this)
        window->BindUnit(*this);
    // Goes on only if the window now names this unit as the one shown.
    if (!FamilyView())
        return;
    ResetBufferScales();
    WindowBound = true;
    Wake(); // the fast poll polls the window's unit
    CreateFrontPanelTile();
    window->SelectTile(McuSlot);
    ShowSlotPanel(McuSlot, -1);
    if (FeatureWordReceived)
        window->ShowFeatures(FeatureWord);
    else
        window->HideFeatures();
    window->ShowWindow();
}

// The window stays open for the next unit; clearing the flag only ends this unit's status requests
// from the fast poll.
void TDLite::HideView() { WindowBound = false; }

void TDLite::CloseView()
{
    // Window and flag are read before the base call, which may change what FamilyView answers; the
    // decision below needs the state from before closing.
    IDLite_View* window = FamilyView();
    const bool bound = WindowBound && window;
    TUnitModelBase::CloseView();
    if (bound) {
        // The shared pointer is cleared only if it still names the window this call started with,
        // so a window set meanwhile is kept.
        if (UnitWindow() == window)
            SetUnitWindow(nullptr);
        SetBusy(false);
    }
    WindowBound = false;
}

void TDLite::WindowClosing(bool autoRefreshTicked)
{
    // The window passes its auto refresh tick along because it can no longer be asked once it is
    // gone. The shared pointer is dropped only while the window shows this unit; one that has
    // moved on belongs to the other unit.
    WindowBound = false;
    AutoRefreshStatistics = autoRefreshTicked;
    if (FamilyView())
        SetUnitWindow(nullptr);
}

void TDLite::UnitWindowClose()
{
    if (IDLite_View* window = FamilyView()) {
        // The tile goes first: once the shared pointer is null, FamilyView no longer leads to the
        // window.
        window->FreeFrontPanelTile();
        SetUnitWindow(nullptr);
    }
    WindowBound = false;
}

void TDLite::CreateFrontPanelTile()
{
    if (IDLite_View* window = FamilyView())
        window->CreateFrontPanelTile();
}

bool TDLite::IsSlotOccupied(int slot)
{
    const bool occupied = TUnitModelBase::IsSlotOccupied(slot);
    // The question has a side effect: for an occupied slot it also selects the tile and fills the
    // panel, so it is not a plain query.
    if (occupied)
        ShowSlotPanel(slot, -1);
    return occupied;
}

void TDLite::ShowSlotPanel(int slot, int page)
{
    IDLite_View* window = FamilyView();
    // Slots without a panel are ignored, which is why the default branch of the switch below can
    // only mean the MCU.
    if (!window || (slot != AudioSlot && slot != AuxSlot && slot != IPSlot && slot != McuSlot))
        return;
    window->SelectTile(slot);
    window->ShowCardPanel(slot, page);
    // A page of -1 leaves the remembered page alone; only an explicit choice replaces it.
    if (page >= 0)
        RequestedPage = page;
    switch (slot) {
    case AudioSlot:
        FillAudioPanel();
        break;
    case AuxSlot:
        FillAuxPanel();
        break;
    case IPSlot:
        FillIPPanel();
        break;
    default:
        FillMcuPanel();
        break;
    }
    // The fill may have closed the window (an MCU older than the window serves).
    window = FamilyView();
    // The pointer from the top of the method must not be used past this point without this second
    // look.
    if (!window)
        return;
    if (slot == IPSlot) {
        // The packet-size list follows the audio record and the latency;
        // the size shown stays the record's.
        if (IPConfiguration() && RefreshPacketSizes())
            window->ShowPacketSize();
        // Refreshing needs both the Performance Monitoring page in front and the tick; either one
        // alone leaves it off.
        window->EnableStatisticsRefresh(
            window->IPPageShown() == QLatin1String("Performance Monitoring") && window->AutoRefreshTicked());
        window->SetSipStatsTimer(SupportsSip());
        window->ShowSequenceErrorLamp(!HasExtendedPacketSizes());
        return;
    }
    // Other panels show no IP statistics, so both timers stop when the IP panel is left.
    window->EnableStatisticsRefresh(false);
    window->SetSipStatsTimer(false);
    // The SIP line states once, as a SIP statistics tick asks for them.
    if (slot == McuSlot)
        RequestSipStatistics(IPSlot);
}

bool TDLite::RefreshPacketSizes()
{
    IDLite_View* window = FamilyView();
    const TDLite_Audio_Configuration* audio = GetAudioCardRecord();
    const TDLite_IP_Configuration* ip = IPConfiguration();
    // Without both records the list in the window stays as it was, and false tells the caller not
    // to select a size.
    if (!window || !audio || !ip)
        return false;
    QStringList sizes;
    for (const QByteArray& size : FillPacketSizes(*audio, ip->ReceiveLatency))
        sizes << QString::fromLatin1(size);
    window->SetPacketSizes(sizes);
    return true;
}

void TDLite::FastPoll()
{
    TUnitModelBase::FastPoll();
    IDLite_View* window = FamilyView();
    // The open window polls its unit's status at the fast-poll rate.
    if (window && WindowBound)
        RequestStatus(false);
    // A start value of 3 shows 2, 1 and 0 on successive polls. Without a window the countdown is
    // dropped at once, or it would keep the poll from going idle.
    if (IPReconfigCountdown > 0) {
        if (!window) {
            IPReconfigCountdown = 0;
        } else {
            --IPReconfigCountdown;
            window->ShowReconfigCountdown(IPReconfigCountdown);
        }
    }
    // The flag is cleared before the upload starts, so a poll arriving during the upload does not
    // start a second one.
    if (std::exchange(FirmwareUploadPending, false))
        RunFirmwareUpload();
}

bool TDLite::FastPollIdle() const
{
    // Each step of FastPoll above with nothing to do.
    return CardCheckIdle() && !(FamilyView() && WindowBound) && IPReconfigCountdown == 0 && !FirmwareUploadPending;
}

void TDLite::RemoteLockDetected()
{
    // The base marks the view read-only and tells it; the window shows the
    // lock-out once.
    TUnitModelBase::RemoteLockDetected();
}

void TDLite::FeatureWordArrived()
{
    IDLite_View* window = FamilyView();
    // Nothing is lost without a window: the word is stored, and CreateUnitWindow and ShowView show
    // it later.
    if (!window)
        return;
    window->ShowFeatures(FeatureWord);
    FillMcuPanel();
}

void TDLite::RecordShown(int slot)
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    const int shown = window->ShownSlot();
    switch (slot) {
    // The IP panel is filled again too when it is the one on show, so a system-control record
    // refreshes either panel.
    case McuSlot:
        if (shown == McuSlot)
            FillMcuPanel();
        else if (shown == IPSlot)
            FillIPPanel();
        break;
    case IPSlot:
        // The IP record, the SIP records and the port ranges arrive here.
        FillMcuPanel();
        // FillMcuPanel may have closed the window over old firmware, so it is looked up again
        // before the other fills.
        if (FamilyView()) {
            FillIPPanel();
            FillPortRanges();
            FillAuxPanel();
        }
        break;
    case AudioSlot:
        if (shown == AudioSlot)
            FillAudioPanel();
        break;
    case AuxSlot:
        if (shown == AuxSlot)
            FillAuxPanel();
        break;
    default:
        break;
    }
}

// ---- Fills --------------------------------------------------------------------------------------

void TDLite::RunFill(const char* record, const std::function<void(const char*& step)>& fill)
{
    // The fill gets this pointer by reference and moves it on as it goes, so the handlers below
    // can name the step that failed. It should point to string literals, which are still valid
    // after the fill has been unwound.
    const char* step = "start";
    SetConfiguration_Loading(true);
    try {
        fill(step);
    } catch (const std::exception& e) {
        Console().AddError(QByteArray("Filling the window from the ") + record + " of " + IPAddress()
            + " stopped at step \"" + step + "\": " + e.what());
    } catch (...) {
        Console().AddError(QByteArray("Filling the window from the ") + record + " of " + IPAddress()
            + " stopped at step \"" + step + "\"");
    }
    // Both handlers end here and none throws on, so the loading flag is cleared after a failed
    // fill too.
    SetConfiguration_Loading(false);
}

bool TDLite::FirmwareTooOld() const
{
    const TDLite_MCU_Configuration* mcu = McuConfiguration();
    // An unknown version does not count as too old; otherwise the window would close before the
    // record had arrived.
    if (!mcu || mcu->FirmwareVersion.isEmpty())
        return false;
    // The margin absorbs rounding in the converted number: 1.31 becomes 1.31001 and is too old,
    // while a 1.32 that comes out a hair low still passes.
    return VersionTextToNumber(mcu->FirmwareVersion, true) + 0.00001 < 1.32;
}

void TDLite::FillMcuPanel()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    RunFill("system-control record", [&](const char*& step) {
        step = "focus";
        window->FocusWindow();
        step = "labels, traps and firmware package";
        window->FillPanel(McuSlot);
    });
    // Checked after the fill, and only if the same window still shows this unit. CloseView leaves
    // FamilyView null, so callers must fetch the window again afterwards.
    if (FirmwareTooOld() && WindowBound && FamilyView() == window) {
        window->ShowError(QString::fromLatin1(VersionWarning));
        CloseView();
    }
}

QStringList TDLite::IPModeNames() const
{
    QStringList modes { QStringLiteral("IP") };
    if (SupportsLegacyIPMode())
        modes << QStringLiteral("IP (Legacy)");
    if (SipSettingsShown())
        modes << QStringLiteral("SIP");
    return modes;
}

QString TDLite::IPModeName(const TDLite_IP_Configuration& ip)
{
    // The legacy flag wins over IPMode, whatever that holds. The texts match those of IPModeNames
    // and should change together with them; an unknown mode gives an empty text.
    if (ip.LegacyMode == 1)
        return QStringLiteral("IP (Legacy)");
    if (ip.IPMode == 0)
        return QStringLiteral("IP");
    if (ip.IPMode == 1)
        return QStringLiteral("SIP");
    return QString();
}

const QList<int>& TDLite::RefreshSipUserEntries(const TDLite_IP_Configuration& ip)
{
    // Rebuilt on each call, and the caller gets a reference to this member, so the next call
    // changes a list still in use.
    SipUserEntries.clear();
    const auto addEntry = [&](int entry) {
        // Bounds come first because the entry indexes the address book below; an entry already
        // listed is not added twice.
        if (entry < 0 || entry > DLiteSip::LastAddressBookIndex || SipUserEntries.contains(entry))
            return;
        const QByteArray& uri = AddressBook[size_t(entry)].Entry.SipUri;
        // Empty entries and those still holding the placeholder are no one to call, so they are
        // left out.
        if (uri.isEmpty() || uri == SipPlaceholder::AddressBookAddress)
            return;
        SipUserEntries.append(entry);
    };
    for (int entry = 0; entry <= 15; ++entry)
        addEntry(entry);
    // The first route may point beyond the first 16 entries; adding its entry keeps the current
    // choice in the list. With entries 0 and 3 in use and the route on 20 the list is 0, 3, 20, so
    // a position in it is not an entry number.
    const int routeEntry = ip.Routes[0].SipEntry;
    if (routeEntry > 15)
        addEntry(routeEntry);
    return SipUserEntries;
}

bool TDLite::MultipleUnicastShown(const TDLite_IP_Configuration& ip) const
{
    return SupportsMultipleUnicast() && ip.IPMode == 0;
}

bool TDLite::LockedUnicastShown(const TDLite_IP_Configuration& ip) const
{
    return !ip.MulticastReceive && SupportsLockedUnicast();
}

bool TDLite::RemoteRxHardwareShown(const TDLite_IP_Configuration& ip)
{
    return !ip.AutoDetectHardware || ip.MulticastReceive;
}

// Needs both a unit with extended status and a user who may change things.
bool TDLite::StatisticsResetOffered() const { return HasExtendedStatus() && CurrentUserLevel != utReadOnly; }

void TDLite::FillIPPanel()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    RunFill("IP record", [&](const char*& step) {
        step = "focus";
        window->FocusWindow();
        step = "addresses, routes and SIP settings";
        window->FillPanel(IPSlot);
    });
}

QStringList TDLite::AlgorithmNames() const
{
    QStringList algorithms { QStringLiteral("Enhanced qel-X 16 bit"), QStringLiteral("Enhanced qel-X 24 bit") };
    if (SupportsLinearPcm())
        algorithms << QStringLiteral("Linear/PCM 16 bit") << QStringLiteral("Linear/PCM 24 bit");
    return algorithms;
}

int TDLite::BandwidthItem(const TDLite_Audio_Configuration& audio)
{
    // Codes 3 and 5 depend on the algorithm: code 5 is item 4 with algorithm 1 and item 1 with any
    // other. Codes without an item, 4 among them, give -1.
    switch (audio.BandwidthCode) {
    case 0:
    case 1:
    case 2: return audio.BandwidthCode;
    case 3: return audio.Algorithm == 1 ? 3 : 0;
    case 5: return audio.Algorithm == 1 ? 4 : 1;
    default: return -1;
    }
}

QString TDLite::CodecTypeText(const TDLite_Audio_Configuration& audio)
{
    static const char* const types[] = { "Codec Type : Digital Encoder ", "Codec Type : Digital Decoder",
        "Codec Type : Digital Duplex", "Codec Type : Analogue Encoder", "Codec Type : Analogue Decoder",
        "Codec Type : Analogue Duplex" };
    // Card types start at 1 and the table at 0, so type 3 reads entry 2, the digital duplex. Other
    // types give an empty text.
    if (audio.CardType >= 1 && audio.CardType <= 6)
        return QString::fromLatin1(types[audio.CardType - 1]);
    return QString();
}

bool TDLite::DigitalCard(const TDLite_Audio_Configuration& audio) { return audio.CardType >= 1 && audio.CardType <= 3; }

bool TDLite::DigitalAlarmsApply(const TDLite_Audio_Configuration& audio)
{
    // Type 2, the digital decoder, is a digital card but has no use for these alarms.
    return audio.CardType == 1 || audio.CardType == 3;
}

TDLite::TAudioAlarmPictures TDLite::AudioAlarmPictures(const TDLite_Audio_Configuration& audio) const
{
    const quint8 a = CardStatusByte(AudioSlot, 4);
    // Failed with the status bit, OK while detection is on, neither otherwise.
    const auto picture = [a](bool detection, int bit) {
        if (!detection)
            return TAlarmPicture::Off;
        return ((a >> bit) & 1) != 0 ? TAlarmPicture::Failed : TAlarmPicture::Ok;
    };
    // The order must match the members of TAudioAlarmPictures. Bit 0 has no detection switch, so
    // its picture is never Off. With a = 0x10 the first picture is Failed if left silence
    // detection is on, and Off if not.
    return { picture(audio.SilenceDetectLeft, 4), picture(audio.SilenceDetectRight, 5),
        picture(audio.ActivityLeftOutput, 6), picture(audio.ActivityRightOutput, 7), picture(true, 0),
        picture(audio.LossOfDigitalInputAlarm, 1), picture(audio.LossOfReferenceAlarm, 2) };
}

void TDLite::ShowStatusInWindow()
{
    if (IDLite_View* window = FamilyView())
        window->ShowUnitStatus();
}

void TDLite::FillAudioPanel()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    RunFill("audio record", [&](const char*& step) {
        step = "focus";
        window->FocusWindow();
        step = "algorithm, alarms and audio settings";
        window->FillPanel(AudioSlot);
    });
}

TDLite_Aux_Configuration TDLite::AuxAsShown(const TDLite_Aux_Configuration& aux) const
{
    // Works on a copy, so the values forced for display do not reach the unit's own record.
    TDLite_Aux_Configuration shown = aux;
    if (FeatureWordMissing()) {
        shown.RelayModeRemote = true;
        shown.EmbeddedRemoteControl = false;
    }
    return shown;
}

namespace {
bool StreamsReportedOff(const TDLite& unit)
{
    return !unit.ReportedStreamEnables[0] && !unit.ReportedStreamEnables[1];
}
} // namespace

bool TDLite::AuxDataChoiceOffered() const { return FeatureBit(0) && StreamsReportedOff(*this); }

bool TDLite::EmbeddedAuxDataOffered() const
{
    const TDLite_Audio_Configuration* audio = GetAudioCardRecord();
    // Without an audio record the algorithm is unknown and the choice is not offered.
    return audio && audio->Algorithm != 3 && audio->Algorithm != 4;
}

bool TDLite::RemoteControlChoiceOffered() const { return FeatureWordReceived && StreamsReportedOff(*this); }

bool TDLite::EmbeddedRemoteControlOffered() const { return RemoteControlChoiceOffered() && FeatureBit(0); }

int TDLite::RelayAlarmItem(int code)
{
    // Item 0 stands for a code that no row has, which shifts the rows by one: a code found in row
    // 2 gives item 3. The loop runs to the end, so of two rows with one code the later wins.
    int item = 0;
    for (int row = 0; row < AlarmTypeCount; ++row)
        if (AlarmTypeRow(row).Code == code)
            item = row + 1;
    return item;
}

void TDLite::FillAuxPanel()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    // Both the aux and the audio record are needed; without them nothing is
    // filled and the loading flag stays clear.
    if (!AuxConfiguration() || !GetAudioCardRecord())
        return;
    RunFill("aux record", [&](const char*& step) {
        step = "focus";
        window->FocusWindow();
        step = "aux data, relays and remote control";
        window->FillPanel(AuxSlot);
    });
}

void TDLite::FillPortRanges()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    RunFill("port ranges", [&](const char*& step) {
        step = "port fields";
        window->ShowPortRanges();
    });
}

void TDLite::ShowSipLineStates()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    for (int line = 1; line <= DLiteSip::LineCount; ++line) {
        const TDLite_SIP_Line_State& state = SipLineStates[size_t(line - 1)];
        // An error takes precedence over the call state: the line gets state 5 and the error's
        // text, and its last argument is false.
        if (state.ErrorCode != 0) {
            window->ShowSipLine(line, 5, QString::fromLatin1(SipErrorText(state.ErrorCode)), false);
            continue;
        }
        // A state outside 0 to 4 is shown as 0: a CallState of 7 gives the text of state 0 and, as
        // for a real 0, true as the last argument.
        const int shown = state.CallState >= 0 && state.CallState <= 4 ? state.CallState : 0;
        window->ShowSipLine(line, shown, QString::fromLatin1(SipCallStateText(shown)), shown == 0);
    }
}
