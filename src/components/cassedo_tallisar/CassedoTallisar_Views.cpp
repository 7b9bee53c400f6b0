// The codec unit's life in the tree and its views: the caption per model,
// the one unit window (opening in fixed steps, rebinding to another unit,
// hiding, closing), the tile click, the popup menu and the small overrides
// that belong to the unit's life.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Point_To_Point.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"

#include "base/Unit_Menu.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QDateTime>
#include <QRect>

namespace {

ICassedoTallisar_View* g_unitWindow = nullptr;

} // namespace

QByteArray TCassedoTallisar::TraceTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toLatin1();
}

ICassedoTallisar_View* TCassedoTallisar::UnitWindow() { return g_unitWindow; }

void TCassedoTallisar::SetUnitWindow(ICassedoTallisar_View* window) { g_unitWindow = window; }

QByteArray TCassedoTallisar::ModelWord(TQelUnitType model)
{
    switch (model) {
    case utTallisar: return "Tallisar";
    case utCassedo: return "Cassedo";
    case utPellaro: return "Pellaro";
    case utMivane: return "Mivane";
    default: return QByteArray();
    }
}

QByteArray TCassedoTallisar::UnitCaption() const
{
    const TQelUnitType model = QelUnitType();
    if (model == utCassedo)
        return "Cassedo Unit : " + ShortDescription();
    // A missing entry would put the ini layer's "not found" text into the
    // title: the model's own word stands in for it.
    QString name = ReadConfigOption(QStringLiteral("UnitNames"), QStringLiteral("UnitType%1").arg(int(model) + 1));
    if (IsNotFound(name))
        name = QString::fromLatin1(ModelWord(model));
    return name.toLatin1() + " Unit : " + ShortDescription();
}

bool TCassedoTallisar::HoldsCardRecord(int slot) const
{
    switch (slot) {
    case McuSlot: return HasMcuConfiguration();
    case IPCardSlot: return HasIPCardConfiguration();
    case CodecSlot: return HasCodecConfiguration();
    case AuxSlot: return HasAuxConfiguration();
    default: return false;
    }
}

// ---- Views --------------------------------------------------------------------------------------

bool TCassedoTallisar::IsViewOpen() const
{
    // A wizard on the screen comes to the front for the caller.
    if (ConnectionWizard) {
        const TCassedoTallisar_Wizard::TWizardFormHooks& hooks = TCassedoTallisar_Wizard::WizardFormHooks();
        if (hooks.IsShown && hooks.BringToFront && hooks.IsShown(*ConnectionWizard))
            hooks.BringToFront(*ConnectionWizard);
    }
    return IsViewOpenQuietly();
}

bool TCassedoTallisar::IsViewOpenQuietly() const { return ConnectionWizard != nullptr || UnitWindowShown; }

void TCassedoTallisar::CreateUnitWindow()
{
    // One window for the whole program: another unit's goes first.
    if (ICassedoTallisar_View* open = UnitWindow()) {
        TCassedoTallisar* shown = open->ShownUnit();
        if (shown && shown != this)
            shown->CloseView();
    }
    TraceLines.clear();
    AddTraceLine("Unit: " + IPAddress());
    AddTraceLine("1 - Form being created: " + TraceTime());
    // The menu, the lock query and the family's window from the registry,
    // shown in the work area with the main caption naming this unit.
    TUnitModelBase::CreateUnitWindow();
    ICassedoTallisar_View* window = FamilyView();
    if (!window)
        return;
    window->SetSettingUp(true);
    window->SetUnitModel(int(QelUnitType()));
    CreateTile();
    window->SetTitle(UnitCaption());
    if (ReadConfigOption(QStringLiteral("Backup"), QStringLiteral("Option1")) == QLatin1String("NOIP"))
        window->SetNoIPBackup();
    for (const auto& [key, set] :
        { std::pair { "IPPresetsName", &ICassedoTallisar_View::SetIPProfileCaption },
            std::pair { "DialPresetsName", &ICassedoTallisar_View::SetSpeedDialCaption } }) {
        const QString name = ReadConfigOption(QStringLiteral("ConfigOptions"), QString::fromLatin1(key));
        if (!IsNotFound(name) && !name.isEmpty())
            (window->*set)(name.toLatin1());
    }
    QList<QByteArray> hardware { "IP Legacy", "IP 3rd Party Legacy" };
    if (SupportsSip())
        hardware.prepend("IP DEZUV");
    window->SetRemoteHardwareTypes(hardware);
    UpdateDisabledAlgorithms();
    QList<QByteArray> algorithms;
    for (int type = 0; type <= MaxAlgorithmType; ++type)
        if (!DisabledAlgorithms.test(size_t(type)))
            algorithms.append(AlgorithmText(type));
    window->SetAlgorithmList(algorithms);
    window->SetTestMode(AutoTest);
    window->SetAuxPagesVisible(!LacksVersionText());
    if (Tile)
        Tile->SelectButton(McuSlot);
    McuRefreshRequested = true;
    AddTraceLine("3 - TGMS set to TRUE in DoFormCreate: " + TraceTime());
    window->HideAllPanels();
    LastShownPresets.fill(-1);
    UnitWindowShown = true;
    if (Tile)
        Tile->SetPaintingEnabled(true);
    window->SetEntryLimits(AudioProfileCount - 1, MaxIPProfiles() - 1, MaxSpeedDials() - 1);
    QList<int> ports;
    for (int port = 5000; port <= 5020; port += 2)
        ports.append(port);
    window->SetIPPortList(ports);
    window->SetPacketSizeList({ "128", "192", "256", "384", "512", "768", "1024", "1280" });
    Status().ShowInputSelect();
    EmulatedView = IPAddress().startsWith("127");
    // An emulated unit shows demo audio profiles of its own.
    if (EmulatedView)
        Calls().LoadAudioProfileTemplates();
    if (JournalistOnlyView() && Tile)
        Tile->SetFourthButtonVisible(false);
    if (IsDualDestinationMode())
        Messages().RequestDualDestinationState();
    window->SetPresetNumberMaximum(SupportsLargePresetTables() ? 255 : 149);
    window->SetSettingUp(false);
}

void TCassedoTallisar::CreateTile()
{
    ICassedoTallisar_View* window = FamilyView();
    if (!window)
        return;
    // The window makes the picture and sets Tile; its buttons come back to
    // this unit's tile click, commit and refresh.
    window->CreateTile();
    if (!Tile)
        return;
    // A record that arrived before the tile existed shows at once.
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    Tile->SetMcuRecordHeld(mcu != nullptr);
    Tile->SetRevisionText(mcu ? mcu->UnitRevision : QByteArray());
}

void TCassedoTallisar::ShowView()
{
    ICassedoTallisar_View* window = UnitWindow();
    if (!window)
        return;
    window->BindUnit(*this);
    LastShownPresets.fill(-1);
    UnitWindowShown = true;
    PendingPrimaryMode = -1;
    Calls().ShownSpeedDial = 0;
    Calls().ShownIPProfile = 0;
    ShownAudioProfile = 0;
    if (!Tile) {
        CreateTile();
        if (Tile)
            Tile->SelectButton(McuSlot);
    }
    if (Tile)
        Tile->SetPaintingEnabled(true);
    McuRefreshCountdown = 2;
    AddTraceLine("5 - TGMS Count set = 2 in View: " + TraceTime());
    window->ShowWindow();
}

void TCassedoTallisar::HideView()
{
    UnitWindowShown = false;
    if (Tile)
        Tile->SetPaintingEnabled(false);
}

void TCassedoTallisar::CloseView() { CloseViews(true); }

void TCassedoTallisar::CloseUnitWindow() { CloseViews(false); }

void TCassedoTallisar::CloseViews(bool wizardToo)
{
    ICassedoTallisar_View* window = FamilyView();
    if (UnitWindowShown && window) {
        SetModified(false);
        // The window frees the tile with itself and forgets this unit.
        TUnitModelBase::CloseView();
        if (UnitWindow() == window)
            SetUnitWindow(nullptr);
        SetBusy(false);
    } else {
        TUnitModelBase::CloseView();
    }
    if (wizardToo && ConnectionWizard) {
        Wizard().CloseConnectionWizardForm();
        SetBusy(false);
    }
    // Nobody watches the unit's IP statistics any more.
    IPStatistics().SetIPStatsPolling(false);
    UnitWindowShown = false;
}

void TCassedoTallisar::UnitWindowClose()
{
    Tile = nullptr;
    if (ICassedoTallisar_View* window = UnitWindow(); window && window->ShownUnit() == this)
        SetUnitWindow(nullptr);
}

void TCassedoTallisar::UnitWindowClosing()
{
    UnitWindowShown = ConnectionWizard != nullptr;
    IPDropWaitCountdown = 0;
    if (ICassedoTallisar_View* window = UnitWindow(); window && window->ShownUnit() == this)
        SetUnitWindow(nullptr);
}

bool TCassedoTallisar::ReopenUnitWindow()
{
    // The window opens where the wizard was; without a wizard it keeps the
    // place it opens at (a size of 0 x 0 would leave nothing to see).
    QRect place;
    if (ConnectionWizard) {
        if (TCassedoTallisar_Wizard::WizardFormHooks().Bounds)
            place = TCassedoTallisar_Wizard::WizardFormHooks().Bounds(*ConnectionWizard);
        Wizard().CloseConnectionWizardForm();
    }
    CreateUnitWindow();
    if (!place.isEmpty())
        SetViewBounds(place.left(), place.top(), place.width(), place.height());
    RequestAllConfiguration();
    // The full refresh is only asked for: it cannot fail here.
    return true;
}

bool TCassedoTallisar::GetBusy() const
{
    if (TUnitModelBase::GetBusy())
        return true;
    // The wizard is busy while it may not close (a call it would cut short).
    ICassedoTallisar_Wizard_View* wizard = ConnectionWizard;
    return wizard && TCassedoTallisar_Wizard::WizardFormHooks().CanClose && !TCassedoTallisar_Wizard::WizardFormHooks().CanClose(*wizard);
}

void TCassedoTallisar::UnitTimeReceived(const QDateTime& time)
{
    // The window's time pickers, while it shows this unit.
    if (IsShownInWindow())
        TUnitModelBase::UnitTimeReceived(time);
}

// ---- Tile click ---------------------------------------------------------------------------------

bool TCassedoTallisar::IgnoresTileClicks() const { return WaitingForStatus || Status().GetLinkState() != 0; }

bool TCassedoTallisar::IsSlotOccupied(int slot)
{
    if (WaitingForStatus)
        return false;
    const bool answer = HoldsCardRecord(slot);
    if (Status().GetLinkState() != 0) {
        Beep();
        return false;
    }
    SelectedTileSlot = slot;
    SetAlarmAcknowledged(true);
    ICassedoTallisar_View* window = FamilyView();
    if (window)
        window->ShowSlotPanel(slot);
    if (slot != IPCardSlot)
        IPStatistics().SetIPStatsPolling(false);
    switch (slot) {
    case CodecSlot:
        if (window) {
            // The audio lists of the connection page on show.
            switch (window->ActiveConnectionPage()) {
            case ICassedoTallisar_View::cpISDNConnect:
            case ICassedoTallisar_View::cpSpeedDials: Calls().FillIsdnAudioProfileList(); break;
            case ICassedoTallisar_View::cpIPConnect:
            case ICassedoTallisar_View::cpIPProfiles: Calls().FillAudioProfileLists(); break;
            case ICassedoTallisar_View::cpX21: Calls().FillX21AudioProfileList(); break;
            default: break;
            }
            window->SetPerformanceRefresh(false);
        }
        CodecRefreshRequested = true;
        Status().ShowAudioSettings();
        if (window) {
            window->UpdateDualDestinationNote();
            window->SetStatusTimer(false);
        }
        break;
    case AuxSlot:
        Status().ShowAuxSettings();
        if (window)
            window->UpdateAuxControls();
        AuxRefreshRequested = true;
        if (Tile && Tile->WizardMode())
            Wizard().OpenConnectionWizardFromTile();
        if (window) {
            window->SetStatusTimer(false);
            window->SetPerformanceRefresh(false);
        }
        break;
    case IPCardSlot:
        if (CardTableByte(IPCardSlot, 2) == 9) {
            Status().ShowInterfaceSettings();
            IPCardRefreshRequested = true;
        }
        CodecRefreshRequested = true;
        if (window) {
            window->SetStatusTimer(true);
            window->EnableResetStatistics(SupportsSnmp() && UserAccessLevel() != utReadOnly);
            window->SetPerformanceRefresh(
                window->ActiveConnectionPage() == ICassedoTallisar_View::cpPerformanceMonitoring);
        }
        break;
    case McuSlot:
        Status().ShowSystemSettings();
        McuRefreshRequested = true;
        AddTraceLine("2 - TGMS set to TRUE in RenderImageTileSelection: " + TraceTime());
        if (window) {
            window->SetStatusTimer(true);
            window->SetSnmpPageVisible(SupportsSnmp());
            window->SetPerformanceRefresh(false);
        }
        break;
    default: break;
    }
    return answer;
}

// ---- Popup menu ---------------------------------------------------------------------------------

void TCassedoTallisar::BuildPopupMenu()
{
    const bool first = !m_menuBuilt;
    TUnitModelBase::BuildPopupMenu();
    if (first)
        m_menuItems << "-" << TCassedoTallisar_Point_To_Point::PointToPointConnectCaption << TCassedoTallisar_Point_To_Point::PointToPointDisconnectCaption;
}

void TCassedoTallisar::UpdateMenuItems()
{
    TUnitModelBase::UpdateMenuItems();
    const bool ipMode = IsIPMode();
    const quint8 alarm = GetAlarmState();
    const bool connected = ConnectionActiveByte() != 0;
    // Neither a read-only user nor a unit another copy of the program is
    // configuring may change the link.
    const bool mayChange = !ReadOnlyAccess();
    PointToPoint().PointToPointConnectEnabled = mayChange && ipMode && !connected && alarm == 3;
    PointToPoint().PointToPointDisconnectEnabled = mayChange && ipMode && (connected || alarm == 5 || alarm == 6 || alarm == 7);
}

bool TCassedoTallisar::ModelMenuItemEnabled(const QByteArray& caption)
{
    if (caption == TCassedoTallisar_Point_To_Point::PointToPointConnectCaption)
        return PointToPoint().PointToPointConnectEnabled;
    if (caption == TCassedoTallisar_Point_To_Point::PointToPointDisconnectCaption)
        return PointToPoint().PointToPointDisconnectEnabled;
    return TUnitModelBase::ModelMenuItemEnabled(caption);
}

void TCassedoTallisar::RunModelMenuItem(const QByteArray& caption, IUnitMenuHost& host)
{
    if (caption == TCassedoTallisar_Point_To_Point::PointToPointConnectCaption) {
        PointToPoint().PointToPointConnectClick(host);
        return;
    }
    if (caption == TCassedoTallisar_Point_To_Point::PointToPointDisconnectCaption) {
        PointToPoint().PointToPointDisconnectClick(host);
        return;
    }
    TUnitModelBase::RunModelMenuItem(caption, host);
}

// ---- Other overrides ----------------------------------------------------------------------------

void TCassedoTallisar::AutoDisconnect()
{
    // The wizard runs its own auto-disconnect.
    if (ConnectionWizard)
        return;
    TUnitModelBase::AutoDisconnect();
    Calls().ShowConnectionSetupNote(true);
    switch (GetPrimaryMode()) {
    case 2: Calls().DropIP(); break;
    case 3: Calls().DropIsdn(); break;
    default: break;
    }
}

void TCassedoTallisar::RestoreDefaults()
{
    if (Messages().SendRestoreDefaults() != TCassedoTallisar_Send::Sent)
        return;
    // The unit's records are its defaults now (the message counts as a
    // write of those the program sends back): each is read again, so that
    // the window and the wizard show them.
    RequestAllConfiguration();
    CloseView();
}

bool TCassedoTallisar::GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor)
{
    if (!HasMcuConfiguration()) {
        for (int slot : { McuSlot, IPCardSlot, CodecSlot, AuxSlot }) {
            RequestSlotConfiguration(slot);
            platform::TWaitHelper::Pause(20, 1, this);
        }
        for (int pass = 0; pass < 50 && !HasMcuConfiguration(); ++pass)
            platform::TWaitHelper::Pause(20, 1, this);
    }
    // The record is read again after the waits: a reply may have replaced it.
    const TCassedoTallisar_MCU_Configuration* mcu = McuConfiguration();
    if (!mcu)
        return false;
    auto copy = [](const auto& codes, QByteArray& out) {
        out.resize(20);
        for (int i = 0; i < 20; ++i)
            out[i] = char(codes[size_t(i)]);
    };
    copy(mcu->CriticalAlarmCodes, critical);
    copy(mcu->MajorAlarmCodes, major);
    copy(mcu->MinorAlarmCodes, minor);
    return true;
}

void TCassedoTallisar::RequestSipStatus()
{
    switch (GetPrimaryMode()) {
    case 2: RequestSlotConfiguration(IPCardSlot); break;
    case 4: RequestSipStatistics(IPCardSlot); break;
    default: break;
    }
}

void TCassedoTallisar::ShowFirmwareTooOld()
{
    ShowMessage(TCassedoTallisar_Maintenance::FirmwareTooOldText);
}

void TCassedoTallisar::RemoteLockDetected()
{
    TUnitModelBase::RemoteLockDetected();
    if (ConnectionWizard)
        ConnectionWizard->RemoteLockDetected();
}
