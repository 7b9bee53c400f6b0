// The release file reader: any bytes give whole packages and, where the
// bytes are damaged, a message; never a read past the data, a crash or a
// hang. Every package read is copied as a worker would copy it.
#include "firmware/Firmware_Release.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TSystemReleaseRead release;
    ReadSystemRelease(bytes, release);
    (void)TSystemReleaseInfo::Create(release.HeaderText);
    for (const auto& item : release.Packages) {
        const TFirmwarePackage& package = *item->Package;
        for (const auto& image : package.Images)
            if (!TFirmwarePackage::IsPlainImageName(image->FileName))
                __builtin_trap(); // refused names never get through
        const std::unique_ptr<TFirmwarePackage> copy = TFirmwarePackage::CreateCopy(package);
        if (copy->DataSize() != package.DataSize())
            __builtin_trap();
    }
    // The same bytes as one package.
    TFirmwarePackage package;
    QByteArray error;
    (void)TFirmwarePackage::Read(bytes, package, error);
    return 0;
}
