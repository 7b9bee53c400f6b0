// The Dunmore Lite unit's side of its window: opening, binding another
// unit, closing, the card panels, the fast poll while the window is open,
// and the fills that copy the pending records into the window's controls.
// The fills decide what to show as control settings (no widget here); the
// window applies them.
#include "dunmore_lite/DLite.h"

#include "settings/KCS_Global.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

#include <exception>
#include <utility>

namespace {

IDLite_View* g_window = nullptr;

QString Number(qint64 value) { return QString::number(value); }

// Sets Enabled for every control named.
void EnableAll(TUnitControlSettings& s, std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names)
        s.Enabled(name, on);
}

} // namespace

IDLite_View* TDLite::UnitWindow() { return g_window; }

void TDLite::SetUnitWindow(IDLite_View* window) { g_window = window; }

IDLite_View* TDLite::FamilyView() const
{
    return g_window && g_window->ShownUnit() == this ? g_window : nullptr;
}

// ---- Opening, binding, closing ------------------------------------------------------------------

int TDLite::ConfiguredStatisticsInterval() const
{
    const QString text
        = ReadConfigOption(QStringLiteral("Zenthar"), QStringLiteral("PerformanceMonitoringUpdateTimerInterval"));
    if (IsNotFound(text))
        return StatisticsInterval;
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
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
    if (!window)
        return;
    RelayStatusCache = 256;
    CreateFrontPanelTile();
    QString model = ReadConfigOption(QStringLiteral("UnitNames"), QStringLiteral("UnitType2"));
    if (IsNotFound(model) || model.isEmpty())
        model = QStringLiteral("Zenthar");
    window->SetTitle(model + QStringLiteral(" : ") + QString::fromLatin1(ShortDescription()));
    RequestSlotConfiguration(McuSlot);
    window->SelectTile(McuSlot);
    ShowSlotPanel(McuSlot, -1);
    ResetBufferScales();
    WindowBound = true;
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
    if (!FamilyView())
        return;
    ResetBufferScales();
    WindowBound = true;
    CreateFrontPanelTile();
    window->SelectTile(McuSlot);
    ShowSlotPanel(McuSlot, -1);
    if (FeatureWordReceived)
        window->ShowFeatures(FeatureWord);
    else
        window->HideFeatures();
    window->ShowWindow();
}

void TDLite::HideView() { WindowBound = false; }

void TDLite::CloseView()
{
    IDLite_View* window = FamilyView();
    const bool bound = WindowBound && window;
    TUnitModelBase::CloseView();
    if (bound) {
        if (UnitWindow() == window)
            SetUnitWindow(nullptr);
        SetBusy(false);
    }
    WindowBound = false;
}

void TDLite::WindowClosing(bool autoRefreshTicked)
{
    WindowBound = false;
    AutoRefreshStatistics = autoRefreshTicked;
    if (FamilyView())
        SetUnitWindow(nullptr);
}

void TDLite::UnitWindowClose()
{
    if (IDLite_View* window = FamilyView()) {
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
    if (occupied)
        ShowSlotPanel(slot, -1);
    return occupied;
}

void TDLite::ShowSlotPanel(int slot, int page)
{
    IDLite_View* window = FamilyView();
    if (!window || (slot != AudioSlot && slot != AuxSlot && slot != IPSlot && slot != McuSlot))
        return;
    window->SelectTile(slot);
    window->ShowCardPanel(slot, page);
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
    if (!window)
        return;
    if (slot == IPSlot) {
        if (const TDLite_IP_Configuration* ip = IPConfiguration(); ip && RefreshPacketSizes()) {
            TUnitControlSettings shown;
            shown.Text("cbxPacketSzR1", ip->PacketSize == 0 ? QStringLiteral("Auto") : Number(ip->PacketSize));
            window->ApplyControlSettings(shown);
        }
        window->EnableStatisticsRefresh(
            window->IPPageShown() == QLatin1String("Performance Monitoring") && window->AutoRefreshTicked());
        window->SetSipStatsTimer(SupportsSip());
        TUnitControlSettings s;
        s.Visible("LargeSequenceErrorStatus", !HasExtendedPacketSizes());
        s.Visible("lblLargeSequenceError", !HasExtendedPacketSizes());
        window->ApplyControlSettings(s);
        return;
    }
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
    if (IPReconfigCountdown > 0) {
        if (!window) {
            IPReconfigCountdown = 0;
        } else {
            --IPReconfigCountdown;
            window->ShowReconfigCountdown(IPReconfigCountdown);
        }
    }
    if (std::exchange(FirmwareUploadPending, false))
        RunFirmwareUpload();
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
    case McuSlot:
        if (shown == McuSlot)
            FillMcuPanel();
        else if (shown == IPSlot)
            FillIPPanel();
        break;
    case IPSlot:
        // The IP record, the SIP records and the port ranges arrive here.
        FillMcuPanel();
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
    SetConfiguration_Loading(false);
}

bool TDLite::FirmwareTooOld() const
{
    const TDLite_MCU_Configuration* mcu = McuConfiguration();
    if (!mcu || mcu->FirmwareVersion.isEmpty())
        return false;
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
    if (FirmwareTooOld() && WindowBound && FamilyView() == window) {
        window->ShowError(QString::fromLatin1(VersionWarning));
        CloseView();
    }
}

TUnitControlSettings TDLite::IPPanelSettings()
{
    TUnitControlSettings s;
    s.Enabled("btnResetStats", HasExtendedStatus() && CurrentUserLevel != utReadOnly);
    if (const TDLite_MCU_Configuration* mcu = McuConfiguration()) {
        s.Text("IP_Address_EditBox", mcu->IPAddress);
        s.Text("Submask_EditBox", mcu->SubnetMask);
        s.Text("GateWay_EditBox", mcu->Gateway);
        s.Text("IPTransport_DNS_Address", mcu->PreferredDns);
        s.Text("IPTransport_DNS2_Address", mcu->AlternateDns);
    }
    const TDLite_IP_Configuration* ip = IPConfiguration();
    if (!ip)
        return s;
    if (SupportsAutoLatency())
        s.Set("Receive_Buffer_Latency_ComboBox", "insertTop", QStringLiteral("Auto"));
    if (FeatureBit(7))
        s.Set("cbxPacketSzR1", "insertTop", QStringLiteral("Auto"));
    s.Text("Receive_Buffer_Latency_ComboBox", ip->ReceiveLatency == 0 ? QStringLiteral("Auto") : Number(ip->ReceiveLatency));
    if (!ip->FpgaRevision.isEmpty())
        s.Text("CODEC_Xil_Version_Label", "FPGA Revision : " + ip->FpgaRevision);
    s.Checked("Master_VCX0_CheckBox", ip->MasterClock);
    s.Checked("Slave_VCX0_CheckBox", !ip->MasterClock);
    s.Checked("ckxMultiCastRx", ip->MulticastReceive);
    s.Checked("ckxMulticastTx", ip->MulticastTransmit);
    s.Text("edtMulticastRx", ip->MulticastAddress);
    s.Visible("labMulticastRx", ip->MulticastReceive);
    s.Visible("edtMulticastRx", ip->MulticastReceive);

    s.Checked("Enable_Receiver_CheckBox", ReceiveActiveSent);
    EnableAll(s, { "ckxMultiCastRx", "labMulticastRx", "Receive_Buffer_Latency_ComboBox", "chkLockedUnicast",
                     "edtUnicastLockAddress" },
        !ReceiveActiveSent);
    EnableAll(s, { "cmbRouteDirection", "ckxAutoDetectHardware", "cbxRemoteRxHardwareType" }, !ip->ReceiveEnabled);
    s.Visible("pnlLockedUnicast", !ip->MulticastReceive && SupportsLockedUnicast());

    s.Set("speQOSR1", "value", int(ip->QoS));
    s.Text("cbxPacketSzR1", ip->PacketSize == 0 ? QStringLiteral("Auto") : Number(ip->PacketSize));
    s.Text("cbxTxIPPortR1", ip->IPPort == 0 ? QStringLiteral("Auto") : Number(ip->IPPort));

    s.Checked("ckxAutoDetectHardware", ip->AutoDetectHardware);
    s.Visible("ckxAutoDetectHardware", !ip->MulticastReceive);
    // The hardware lists hold two items; a value beyond them shows the last.
    constexpr int hardwareItems = 2;
    s.Index("cbxRemoteRxHardwareType", qMin(int(ip->RemoteRxHardwareType), hardwareItems - 1));
    s.Index("cbxRemoteTxHardwareType", qMin(int(ip->RemoteTxHardwareType), hardwareItems - 1));
    const bool rxHardwareShown = !ip->AutoDetectHardware || ip->MulticastReceive;
    s.Visible("cbxRemoteRxHardwareType", rxHardwareShown);
    s.Visible("lblRemoteRxHardwareType", rxHardwareShown);
    s.Checked("chkLockedUnicast", ip->LockedUnicast);
    s.Text("edtUnicastLockAddress", ip->UnicastLockAddress);

    s.Text("edtTxIPAddrR1", ip->Routes[0].Address);
    s.Checked("ckxTransmitEnableR1", TransmitActiveSent);
    EnableAll(s, { "edtTxIPAddrR1", "cbxPacketSzR1", "speQOSR1", "ckxMulticastTx", "cbxRemoteTxHardwareType" },
        !TransmitActiveSent);
    s.Enabled("cbxTxIPPortR1", !TransmitActiveSent && !ip->ReceiveEnabled);
    for (int route = 2; route <= 8; ++route) {
        const TDLite_IP_Route& r = ip->Routes[size_t(route - 1)];
        const QByteArray n = QByteArray::number(route);
        s.Checked(("ckxTransmitEnableR" + n).constData(), r.Enabled);
        s.Enabled(("ckxTransmitEnableR" + n).constData(), !TransmitActiveSent);
        s.Text(("edtTxIPAddrR" + n).constData(), r.Address);
        s.Enabled(("edtTxIPAddrR" + n).constData(), !r.Enabled);
    }

    s.Text("edtSipServerAddress", SipServer.ServerAddress);
    s.Text("edtSipServerPassword", SipServer.ServerPassword);
    s.Checked("chkPeerToPeer", SipServer.PeerToPeer);
    s.Text("edtLocalSipUserName", LocalSipUser.SipUri.left(64));
    s.Text("edtLocalSipPassword", LocalSipUser.Password.left(24));
    for (int n = 0; n <= 13; ++n)
        s.Text(("eSIPUserName_" + QByteArray::number(n)).constData(), AddressBook[size_t(n)].Entry.SipUri);

    // Route 1's SIP user list: the named entries 0..15, and route 1's own
    // entry when it lies beyond them.
    SipUserEntries.clear();
    QStringList users;
    const auto addEntry = [&](int entry) {
        if (entry < 0 || entry > DLiteSip::LastAddressBookIndex || SipUserEntries.contains(entry))
            return;
        const QByteArray& uri = AddressBook[size_t(entry)].Entry.SipUri;
        if (uri.isEmpty() || uri == SipPlaceholder::AddressBookAddress)
            return;
        users.append(QString::fromLatin1(uri));
        SipUserEntries.append(entry);
    };
    for (int entry = 0; entry <= 15; ++entry)
        addEntry(entry);
    const int routeEntry = ip->Routes[0].SipEntry;
    if (routeEntry > 15)
        addEntry(routeEntry);
    s.Items("cmbSipUserR1", users);
    s.Index("cmbSipUserR1", int(SipUserEntries.indexOf(routeEntry)));

    s.Visible("pnlMultipleUnicasting", SupportsMultipleUnicast() && ip->IPMode == 0);
    const bool sip = FeatureBit(7);
    for (const char* name : { "tbsSIP", "lblPreferredDns", "lblAlternateDns", "IPTransport_DNS_Address",
             "IPTransport_DNS2_Address" })
        s.Visible(name, sip);

    QStringList modes { QStringLiteral("IP") };
    if (SupportsLegacyIPMode())
        modes << QStringLiteral("IP (Legacy)");
    if (sip)
        modes << QStringLiteral("SIP");
    s.Items("cmbIPMode", modes);
    QString mode;
    if (ip->LegacyMode == 1)
        mode = QStringLiteral("IP (Legacy)");
    else if (ip->IPMode == 0)
        mode = QStringLiteral("IP");
    else if (ip->IPMode == 1)
        mode = QStringLiteral("SIP");
    s.Index("cmbIPMode", int(modes.indexOf(mode)));

    s.Index("cmbRouteDirection", ip->RouteDirection);
    s.Visible("chkResequencerEnabled", SupportsResequencer());
    s.Checked("chkResequencerEnabled", ip->ResequencerEnabled);
    AdditionalRouteSettings(s, !ip->MulticastTransmit);
    return s;
}

void TDLite::AdditionalRouteSettings(TUnitControlSettings& s, bool shown)
{
    for (const char* name : { "lblAddtionalTxRoutes", "lblAdditionalTxRoutesIPAddr", "lblAdditionalTxRoutesAudioOnly" })
        s.Visible(name, shown);
    for (int route = 2; route <= 8; ++route)
        s.Visible(("panTxR" + QByteArray::number(route)).constData(), shown);
}

void TDLite::FillIPPanel()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    RunFill("IP record", [&](const char*& step) {
        step = "focus";
        window->FocusWindow();
        step = "addresses, routes and SIP settings";
        window->ApplyControlSettings(IPPanelSettings());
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
    if (audio.CardType >= 1 && audio.CardType <= 6)
        return QString::fromLatin1(types[audio.CardType - 1]);
    return QString();
}

bool TDLite::DigitalCard(const TDLite_Audio_Configuration& audio) { return audio.CardType >= 1 && audio.CardType <= 3; }

bool TDLite::DigitalAlarmsApply(const TDLite_Audio_Configuration& audio)
{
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
    return { picture(audio.SilenceDetectLeft, 4), picture(audio.SilenceDetectRight, 5),
        picture(audio.ActivityLeftOutput, 6), picture(audio.ActivityRightOutput, 7), picture(true, 0),
        picture(audio.LossOfDigitalInputAlarm, 1), picture(audio.LossOfReferenceAlarm, 2) };
}

TUnitControlSettings TDLite::StatusLampSettings() const
{
    TUnitControlSettings s;
    if (const TDLite_IP_Configuration* ip = IPConfiguration()) {
        const quint8 f = CardStatusByte(IPSlot, 4);
        const auto bit = [f](int n) { return ((f >> n) & 1) != 0; };
        const auto lamp = [](bool green) { return green ? QStringLiteral("green") : QStringLiteral("red"); };
        const bool transmit = ip->Routes[0].Enabled && !ip->MulticastTransmit;
        s.Set("IPTxStatus", "lamp", transmit ? lamp(bit(0)) : QStringLiteral("gray"));
        const bool receive = ip->ReceiveEnabled;
        s.Set("IPRxStatus", "lamp", receive ? lamp(bit(1)) : QStringLiteral("gray"));
        s.Set("JitterThresholdStatus", "lamp", receive ? lamp(!bit(2)) : QStringLiteral("gray"));
        s.Set("AudioMismatchStatus", "lamp", receive ? lamp(!bit(3)) : QStringLiteral("gray"));
        s.Set("LargeSequenceErrorStatus", "lamp", receive ? lamp(!bit(5)) : QStringLiteral("gray"));
        s.Visible("lblReducedBandwidthMode", bit(6) && FeatureBit(4));
    }
    const quint8 opto = CardStatusByte(AuxSlot, 8);
    for (int n = 0; n < 4; ++n)
        s.Set(("ledOpto" + QByteArray::number(n + 1)).constData(), "lit", ((opto >> n) & 1) != 0);
    s.Visible("lblRelayDescr7", FeatureWordReceived || (CardStatusByte(AuxSlot, 9) & 0x40) != 0);
    // With the backup unit switchover on, optos 1 and 2 tell which output
    // is live and whether the switchover is automatic.
    const TDLite_Audio_Configuration* switchoverAudio = GetAudioCardRecord();
    const bool switchover = switchoverAudio && switchoverAudio->SwitchoverEnabled;
    s.Visible("gbxBackupUnitSwitchoverStatus", switchover);
    const QString output = (opto & 1) ? QStringLiteral("Backup Output") : QStringLiteral("Main Output");
    const QString mode = (opto & 2) ? QStringLiteral("Auto Mode") : QStringLiteral("Manual Mode");
    for (const char* name : {"lblSwitchoverOutput", "lblOptoSwitchoverOutput"})
        s.Visible(name, switchover).Text(name, output);
    for (const char* name : {"lblSwitchoverMode", "lblOptoSwitchoverMode"})
        s.Visible(name, switchover).Text(name, mode);
    // The relays: closed red (set here), closed green (set by the remote
    // unit, relays 1-4 only) or open.
    const quint8 relay = CardStatusByte(AuxSlot, 9);
    const bool remote = RelayModeRemoteFlag();
    for (int n = 0; n < 7; ++n) {
        const bool closed = ((relay >> n) & 1) != 0;
        const QString state = !closed ? QStringLiteral("gray")
            : (n < 4 && remote)        ? QStringLiteral("green")
                                       : QStringLiteral("red");
        s.Set(("imgRelayStatus" + QByteArray::number(n + 1)).constData(), "lamp", state);
    }
    return s;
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
    return audio && audio->Algorithm != 3 && audio->Algorithm != 4;
}

bool TDLite::RemoteControlChoiceOffered() const { return FeatureWordReceived && StreamsReportedOff(*this); }

bool TDLite::EmbeddedRemoteControlOffered() const { return RemoteControlChoiceOffered() && FeatureBit(0); }

int TDLite::RelayAlarmItem(int code)
{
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

TUnitControlSettings TDLite::PortRangeSettings() const
{
    TUnitControlSettings s;
    s.Text("edtFromRtp", Number(PortRanges.RtpFrom));
    s.Text("edtToRtp", Number(PortRanges.RtpTo));
    s.Text("edtFromAux", Number(PortRanges.AuxFrom));
    s.Text("edtToAux", Number(PortRanges.AuxTo));
    s.Text("edtFromFec", Number(PortRanges.FecFrom));
    s.Text("edtToFec", Number(PortRanges.FecTo));
    return s;
}

void TDLite::FillPortRanges()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    RunFill("port ranges", [&](const char*& step) {
        step = "port fields";
        window->ApplyControlSettings(PortRangeSettings());
    });
}

void TDLite::ShowSipLineStates()
{
    IDLite_View* window = FamilyView();
    if (!window)
        return;
    for (int line = 1; line <= DLiteSip::LineCount; ++line) {
        const TDLite_SIP_Line_State& state = SipLineStates[size_t(line - 1)];
        if (state.ErrorCode != 0) {
            window->ShowSipLine(line, 5, QString::fromLatin1(SipErrorText(state.ErrorCode)), false);
            continue;
        }
        const int shown = state.CallState >= 0 && state.CallState <= 4 ? state.CallState : 0;
        window->ShowSipLine(line, shown, QString::fromLatin1(SipCallStateText(shown)), shown == 0);
    }
}
