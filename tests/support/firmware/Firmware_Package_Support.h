#pragma once
// Release packages made in the test, as the release reader would give them.
#include "firmware/Firmware_Release.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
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

// ---- Release files as bytes ------------------------------------------------

// A little-endian 32-bit number, as the release file's block sizes.
inline QByteArray ReleaseLe32(qint32 value)
{
    const quint32 v = quint32(value);
    const char bytes[] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
    return QByteArray(bytes, 4);
}

// A block of the release file: its size, then its bytes.
inline QByteArray SizedBlock(const QByteArray& bytes) { return ReleaseLe32(qint32(bytes.size())) + bytes; }

// Piece repeated as often as it fits in Size bytes.
inline QByteArray RepeatedText(const QByteArray& piece, qsizetype size)
{
    QByteArray text;
    text.reserve(size + piece.size());
    while (text.size() + piece.size() <= size)
        text += piece;
    return text;
}

// A release file of one header and one package per description, each
// package followed by Images images; an image holds imagePrefix and a digit
// (nothing when imagePrefix is empty).
inline QByteArray ReleaseFileBytes(const QByteArray& header, const QList<QByteArray>& descriptions = {}, int images = 0,
    const QByteArray& imagePrefix = "img")
{
    QByteArray release = "qelkovar" + SizedBlock(header);
    for (const QByteArray& description : descriptions) {
        QByteArray package = "qelimage" + SizedBlock(description);
        for (int i = 0; i < images; ++i)
            package += SizedBlock(imagePrefix.isEmpty() ? QByteArray() : imagePrefix + QByteArray::number(i % 10));
        release += SizedBlock(package);
    }
    return release;
}
