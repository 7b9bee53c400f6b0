// The Ombrell unit's side of the batch firmware update. The batch uploads
// the package's images under their own names, then the unit is told to
// install (command 127) and reports the installation in its status replies
// (bytes 34-36). The unit is handed over to the batch's reboot wait by a
// 90 s watchdog counted from the first command or report of the upgrade;
// what the installation reports after that is not passed on.
#include "ombrell/Ombrell.h"
#include "ombrell/Ombrell_Firmware_Planner.h"

#include "firmware/Firmware_Release.h"
#include "firmware/Upgrade_Action.h"
#include "base/Unit_Upgrade_Steps.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "util/Console.h"
#include "wire/Unit_Messages.h"

#include <QPointer>
#include <cctype>
#include <cstring>

using namespace Ombrell;

namespace {

// The upgrade runs on the unit itself: its reports are the controller's.
constexpr int UnitSlot = TUpgradeUnitItem::ControllerSlot;

class TOmbrellUpgradeSteps : public IUnitUpgradeSteps {
public:
    void PrepareFirmwareUpload(TUpgradeUnitItem& item) override
    {
        if (auto* unit = qobject_cast<TOmbrell*>(item.Unit.data()))
            unit->PrepareFirmwareUpload();
    }
    bool StartFirmwareUpgrade(TUpgradeUnitItem& item) override
    {
        auto* unit = qobject_cast<TOmbrell*>(item.Unit.data());
        return unit && unit->StartFirmwareUpgrade(item);
    }
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

IUnitUpgradeSteps* OmbrellUpgradeSteps()
{
    static TOmbrellUpgradeSteps steps;
    return &steps;
}

// ---- Pure rules ------------------------------------------------------------

QByteArray TOmbrell::BuildPrepareFirmwareUpload()
{
    QByteArray frame(FrameHeaderSize, '\0');
    WriteFrameHeader(frame.data(), PrepareFirmwareUploadType, quint16(AlarmMasksSize), TByteOrder::Big);
    return frame;
}

QByteArray TOmbrell::BuildStartFirmwareUpgrade(const QByteArray& imageName)
{
    if (imageName.isEmpty() || imageName.size() > MaxInstallNameLength)
        return {};
    QByteArray frame(FrameHeaderSize + imageName.size(), '\0');
    WriteFrameHeader(frame.data(), StartFirmwareUpgradeType, quint16(imageName.size()), TByteOrder::Big);
    std::memcpy(frame.data() + FrameHeaderSize, imageName.constData(), size_t(imageName.size()));
    return frame;
}

QByteArray TOmbrell::InstalledVersion(const TOmbrellStatusRecord& record)
{
    // A build note after the number ("V2.1.4 b7") is no part of it.
    const QByteArray text = RecordText(record.data() + StatusFirmware, StatusFirmwareSize).trimmed();
    QByteArray version;
    for (const char c : text) {
        if (IsBlank(c))
            break;
        if ((c >= '0' && c <= '9') || c == '.')
            version.append(c);
    }
    return version;
}

int TOmbrell::UpgradePercent(int step, int steps)
{
    if (steps <= 0 || step <= 0)
        return 0;
    if (step >= steps)
        return 100;
    const int scaled = step * 100;
    int percent = scaled / steps;
    const int twice = 2 * (scaled % steps);
    if (twice > steps || (twice == steps && percent % 2 != 0))
        ++percent;
    return percent;
}

const TFirmwareImageItem* TOmbrell::InstallImage(const TFirmwarePackage& package)
{
    for (const auto& image : package.Images)
        if (image->UploadName.toUpper().contains(".ZIP"))
            return image.get();
    return nullptr;
}

// ---- The steps -------------------------------------------------------------

void TOmbrell::PrepareUpgradeAction(TUpgradeActionItem& action, TFirmwarePackage& package)
{
    action.CardType = "Ombrell Unit";
    action.CurrentVersion = InstalledVersion(StatusRecord);
    action.NewVersion = package.Info.Version;
    action.Package = &package;
    action.UploadOnly = false;
    // The images go up under their final names: nothing is renamed later.
    for (const auto& image : package.Images) {
        image->UploadName = image->FileName;
        image->FinalName = image->FileName;
    }
}

void TOmbrell::PrepareFirmwareUpload()
{
    if (!HasClient() || !ClientOpen() || RefuseReadOnlyAccess("Firmware upload"))
        return;
    const QByteArray frame = BuildPrepareFirmwareUpload();
    SendPacket(frame.constData(), int(frame.size()));
}

bool TOmbrell::StartFirmwareUpgrade(TUpgradeUnitItem& item)
{
    if (RefuseReadOnlyAccess("Firmware upgrade"))
        return false;
    const QPointer<TOmbrell> alive(this);
    m_upgradeHandedOver = false;
    bool started = false;
    for (const auto& action : item.Actions) {
        if (!action->Package || !action->ToProcess())
            continue;
        const TFirmwareImageItem* image = InstallImage(*action->Package);
        if (!image)
            continue;
        const QByteArray frame = BuildStartFirmwareUpgrade(image->UploadName);
        if (frame.isEmpty()) {
            Console().AddWarning("Ombrell " + IPAddress() + ": the image name \"" + image->UploadName.left(60)
                + "...\" is longer than the unit takes; it is not installed");
            continue;
        }
        // Dropped while the unit's client is closed; the watchdog runs all the same.
        if (HasClient() && ClientOpen())
            SendPacket(frame.constData(), int(frame.size()));
        if (!UpgradeWatchdog.IsActive())
            UpgradeWatchdog.Start();
        started = true;
        StatusObservers().NotifyCardReprogramReport(*this, UnitSlot, usInProgress, 1, 1);
        if (!alive)
            return true;
    }
    return started;
}

void TOmbrell::FollowUpgradeProgress()
{
    if (StatusRecord[StatusUpgradeRunning] == 0)
        m_upgradeHandedOver = false;
    if (StatusRecord[StatusUpgradeRunning] == 0 || m_upgradeHandedOver || !StatusObservers().UpgradeFollowed(*this))
        return;
    if (const int steps = StatusRecord[StatusUpgradeSteps]; steps != 0) {
        const QPointer<TOmbrell> alive(this);
        StatusObservers().NotifyCardReprogramReport(
            *this, UnitSlot, usInProgress, 1, UpgradePercent(StatusRecord[StatusUpgradeStep], steps));
        if (!alive)
            return;
    }
    if (!UpgradeWatchdog.IsActive())
        UpgradeWatchdog.Start();
}

void TOmbrell::UpgradeWatchdogExpired()
{
    UpgradeWatchdog.Stop();
    m_upgradeHandedOver = true;
    if (StatusObservers().UpgradeFollowed(*this))
        StatusObservers().NotifyUnitRebooting(*this, UnitSlot);
}
