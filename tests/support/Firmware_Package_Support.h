#pragma once
// Release packages made in the test, as the release reader would give them.
#include "firmware/Firmware_Release.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <utility>

// A package of the unit type, sub-type and version whose images carry
// these file names and bytes.
inline std::unique_ptr<TFirmwarePackage> MakeReleasePackage(const QByteArray& unitType, const QByteArray& subType,
    const QByteArray& version, const QList<std::pair<QByteArray, QByteArray>>& images)
{
    auto package = std::make_unique<TFirmwarePackage>();
    package->Info.UnitType = unitType;
    package->Info.SubType = subType;
    package->Info.Version = version;
    for (const auto& [name, bytes] : images) {
        TFirmwareImageItem* image = package->Images.Add();
        image->FileName = name;
        image->Data = bytes;
    }
    return package;
}
