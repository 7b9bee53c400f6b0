#include "firmware/Firmware_Release.h"

#include "util/Console.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// ---- Tagged texts ----------------------------------------------------------

QList<TTaggedElement> ReadTaggedElements(const QByteArray& text, const QList<QByteArray>& names)
{
    QList<TTaggedElement> found;
    // Tags are matched in any case: search a lower-case copy (the same
    // length, so positions agree) and take the content from the text.
    const QByteArray lower = text.toLower();
    for (const QByteArray& name : names) {
        const QByteArray start = "<" + name.toLower();
        const QByteArray end = "</" + name.toLower() + ">";
        qsizetype from = 0;
        while (true) {
            const qsizetype at = lower.indexOf(start, from);
            if (at < 0)
                break;
            TTaggedElement element { name, at, {} };
            const qsizetype open = lower.indexOf('>', at + start.size());
            const qsizetype close = lower.indexOf(end, at);
            if (open >= 0 && close > open)
                element.Content = text.mid(open + 1, close - open - 1);
            found.append(element);
            from = at + start.size();
        }
    }
    std::stable_sort(found.begin(), found.end(),
        [](const TTaggedElement& a, const TTaggedElement& b) { return a.Position < b.Position; });
    return found;
}

// ---- Release header and package description --------------------------------

TSystemReleaseInfo TSystemReleaseInfo::Create(const QByteArray& headerText)
{
    TSystemReleaseInfo info;
    for (const TTaggedElement& e : ReadTaggedElements(headerText, { "ContentDescription" }))
        info.ContentDescription = e.Content;
    return info;
}

TFirmwarePackageInfo TFirmwarePackageInfo::Create(const QByteArray& descriptionText)
{
    TFirmwarePackageInfo info;
    bool versionSeen = false;
    const QList<TTaggedElement> elements = ReadTaggedElements(descriptionText,
        { "ContentDescription", "Version", "UnitType", "SubType", "ImageFiles", "RequiredVersions" });
    for (const TTaggedElement& e : elements) {
        if (e.Name == "ContentDescription") {
            info.ContentDescription = e.Content;
        } else if (e.Name == "Version") {
            if (!versionSeen)
                info.Version = e.Content;
            versionSeen = true;
        } else if (e.Name == "UnitType") {
            info.UnitType = e.Content;
        } else if (e.Name == "SubType") {
            info.SubType = e.Content;
        } else if (e.Name == "ImageFiles") {
            for (const TTaggedElement& image : ReadTaggedElements(e.Content, { "Image" })) {
                TImageFileCollectionItem item;
                for (const TTaggedElement& field : ReadTaggedElements(image.Content, { "FileName", "Compression" })) {
                    if (field.Name == "FileName")
                        item.FileName = field.Content;
                    else
                        item.Compression = field.Content == "Yes";
                }
                info.ImageFiles.append(item);
            }
        } else if (e.Name == "RequiredVersions") {
            for (const TTaggedElement& required : ReadTaggedElements(e.Content, { "RequiredVersion" })) {
                TRequiredVersionCollectionItem item;
                for (const TTaggedElement& field : ReadTaggedElements(required.Content, { "CardType", "Version" })) {
                    if (field.Name == "CardType")
                        item.CardType = field.Content;
                    else
                        item.Version = field.Content;
                }
                info.RequiredVersions.append(item);
            }
        }
    }
    return info;
}

// ---- Packages and images ---------------------------------------------------

void TFirmwareImageItem::Assign(const TFirmwareImageItem& source)
{
    FileName = source.FileName;
    UploadName = source.UploadName;
    FinalName = source.FinalName;
    SkipHosts = source.SkipHosts;
    if (Data.isEmpty())
        Data = source.Data; // shared, not copied
    else
        Data.append(source.Data);
    Position = 0;
}

namespace {

// Reads the little-endian numbers and byte runs of a release or package,
// never past the end of the data.
class TBoundedReader {
public:
    explicit TBoundedReader(const QByteArray& bytes) : m_bytes(bytes) {}
    qsizetype Left() const { return m_bytes.size() - m_pos; }
    bool AtEnd() const { return Left() <= 0; }
    // False when fewer than 4 bytes are left.
    bool ReadLength(qint32& length)
    {
        if (Left() < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + m_pos);
        length = qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }
    // False when Length is negative or more than is left.
    bool ReadBytes(qint32 length, QByteArray& out)
    {
        if (length < 0 || length > Left())
            return false;
        out = m_bytes.mid(m_pos, length);
        m_pos += length;
        return true;
    }
    // Why a length could not be used.
    QByteArray LengthFault(qint32 length) const
    {
        if (length < 0)
            return "its length " + QByteArray::number(length) + " is negative";
        return "its length " + QByteArray::number(length) + " runs past the end (" + QByteArray::number(Left())
            + " bytes left)";
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

constexpr char PackageMagic[] = "qelimage";
constexpr char ReleaseMagic[] = "qelkovar";

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
        || c == '-';
}

} // namespace

bool TFirmwarePackage::IsPlainImageName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (const QByteArray& part : name.split('\\')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
        if (!std::all_of(part.begin(), part.end(), IsNameCharacter))
            return false;
    }
    return true;
}

bool TFirmwarePackage::Read(const QByteArray& bytes, TFirmwarePackage& package, QByteArray& error)
{
    package.Info = TFirmwarePackageInfo();
    package.Images.Clear();
    error.clear();
    TBoundedReader reader(bytes);
    QByteArray magic;
    if (!reader.ReadBytes(8, magic) || magic != PackageMagic)
        return true;
    qint32 length = 0;
    QByteArray description;
    if (!reader.ReadLength(length)) {
        error = "the package ends before the length of its description";
        return false;
    }
    if (!reader.ReadBytes(length, description)) {
        error = "its description is damaged: " + reader.LengthFault(length);
        return false;
    }
    package.Info = TFirmwarePackageInfo::Create(description);
    // Image names become folders and a file on the unit: only plain ones.
    for (const TImageFileCollectionItem& file : package.Info.ImageFiles)
        if (!IsPlainImageName(file.FileName)) {
            error = "the image file name \"" + PeerText(file.FileName)
                + "\" is refused (allowed: parts of letters, digits, \".\", \"_\" and \"-\" separated by \"\\\")";
            return false;
        }
    for (const TImageFileCollectionItem& file : package.Info.ImageFiles) {
        if (!reader.ReadLength(length)) {
            error = "the image \"" + file.FileName + "\" is missing: the package ends before its length";
            return false;
        }
        QByteArray data;
        if (!reader.ReadBytes(length, data)) {
            error = "the image \"" + file.FileName + "\" is damaged: " + reader.LengthFault(length);
            return false;
        }
        TFirmwareImageItem* image = package.Images.Add();
        image->FileName = file.FileName;
        image->Data = data;
        image->Position = 0;
    }
    return true;
}

std::unique_ptr<TFirmwarePackage> TFirmwarePackage::CreateCopy(const TFirmwarePackage& source)
{
    auto copy = std::make_unique<TFirmwarePackage>();
    for (const auto& image : source.Images)
        copy->Images.Add()->Assign(*image);
    return copy;
}

qint64 TFirmwarePackage::DataSize() const
{
    qint64 total = 0;
    for (const auto& image : Images)
        total += image->Data.size();
    return total;
}

QByteArray TFirmwarePackage::DisplayName() const
{
    QList<QByteArray> parts;
    for (const QByteArray& part : { Info.UnitType, Info.SubType, Info.Version })
        if (!part.trimmed().isEmpty())
            parts.append(PeerText(part.trimmed()));
    return parts.join(' ');
}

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

// ---- Release files ---------------------------------------------------------

void ReadSystemRelease(const QByteArray& bytes, TSystemReleaseRead& release)
{
    release.Packages.Clear();
    release.HeaderText.clear();
    release.Error.clear();
    TBoundedReader reader(bytes);
    QByteArray magic;
    if (!reader.ReadBytes(8, magic) || magic != ReleaseMagic)
        return;
    qint32 length = 0;
    if (!reader.ReadLength(length)) {
        release.Error = "The release file is damaged: it ends before the length of its header.";
        return;
    }
    if (!reader.ReadBytes(length, release.HeaderText)) {
        release.Error = "The release file is damaged: its header is unreadable, " + reader.LengthFault(length) + ".";
        return;
    }
    for (int number = 1; !reader.AtEnd(); ++number) {
        const QByteArray which = "package " + QByteArray::number(number);
        QByteArray packageBytes;
        if (!reader.ReadLength(length)) {
            release.Error = "The release file is damaged: it ends inside the length of " + which + ".";
            return;
        }
        if (!reader.ReadBytes(length, packageBytes)) {
            release.Error = "The release file is damaged: " + which + " is unreadable, " + reader.LengthFault(length)
                + ".";
            return;
        }
        auto package = std::make_unique<TFirmwarePackage>();
        QByteArray error;
        if (!TFirmwarePackage::Read(packageBytes, *package, error)) {
            const QByteArray name = package->DisplayName();
            release.Error = "The release file's " + which + (name.isEmpty() ? QByteArray() : " (" + name + ")")
                + " is damaged or refused: " + error + ".";
            return;
        }
        release.Packages.AddPackage(std::move(package));
    }
}

void LoadSystemRelease(const QString& fileName, TSystemReleaseRead& release)
{
    release.Packages.Clear();
    release.HeaderText.clear();
    release.Error.clear();
    if (!QFileInfo::exists(fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        release.Error = "The release file \"" + fileName.toLocal8Bit() + "\" could not be read: "
            + file.errorString().toLocal8Bit() + ".";
        return;
    }
    ReadSystemRelease(file.readAll(), release);
}

TSystemReleaseInfo ReadSystemReleaseHeader(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the magic, the length and the header are read.
    const QByteArray head = file.read(12);
    TBoundedReader reader(head);
    QByteArray magic;
    qint32 length = 0;
    if (!reader.ReadBytes(8, magic) || magic != ReleaseMagic || !reader.ReadLength(length) || length < 0
        || length > file.size() - head.size())
        return {};
    const QByteArray text = file.read(length);
    return TSystemReleaseInfo::Create(text);
}
