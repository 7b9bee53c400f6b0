#include "firmware/Firmware_Release.h"

QList<TTaggedElement> ReadTaggedElements(const QByteArray&, const QList<QByteArray>&) { return {}; }
TSystemReleaseInfo TSystemReleaseInfo::Create(const QByteArray&) { return {}; }
TFirmwarePackageInfo TFirmwarePackageInfo::Create(const QByteArray&) { return {}; }
void TFirmwareImageItem::Assign(const TFirmwareImageItem&) {}
bool TFirmwarePackage::Read(const QByteArray&, TFirmwarePackage&, QByteArray&) { return true; }
std::unique_ptr<TFirmwarePackage> TFirmwarePackage::CreateCopy(const TFirmwarePackage&)
{
    return std::make_unique<TFirmwarePackage>();
}
bool TFirmwarePackage::IsPlainImageName(const QByteArray&) { return false; }
qint64 TFirmwarePackage::DataSize() const { return 0; }
QByteArray TFirmwarePackage::DisplayName() const { return {}; }
TFirmwarePackage* TFirmwarePackageCollection::AddPackage(std::unique_ptr<TFirmwarePackage> package)
{
    auto item = std::make_unique<TFirmwarePackageItem>();
    item->Package = std::move(package);
    return Add(std::move(item))->Package.get();
}
TFirmwarePackage* TFirmwarePackageCollection::GetPackage(int index) const
{
    TFirmwarePackageItem* item = GetItem(index);
    return item ? item->Package.get() : nullptr;
}
void ReadSystemRelease(const QByteArray&, TSystemReleaseRead&) {}
void LoadSystemRelease(const QString&, TSystemReleaseRead&) {}
TSystemReleaseInfo ReadSystemReleaseHeader(const QString&) { return {}; }
