#include "firmware/Firmware_Release.h"

#include "util/Console.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// ---- Tagged texts ----------------------------------------------------------

namespace {

// The first occurrence of a needle at or after a position, for positions
// that never go back: a search starts only past the last occurrence found,
// so all the searches of one needle read the text once.
class TForwardFinder {
public:
    TForwardFinder(QByteArrayView text, QByteArrayView needle) : m_text(text), m_needle(needle) { }
    // -1 when there is none.
    qsizetype From(qsizetype from)
    {
        if (m_searched >= 0 && from >= m_searched && (m_found < 0 || m_found >= from))
            return m_found;
        m_searched = from;
        m_found = m_text.indexOf(m_needle, from);
        return m_found;
    }

private:
    QByteArrayView m_text;
    QByteArrayView m_needle;
    qsizetype m_searched = -1;
    qsizetype m_found = -1;
};

// The elements of Names within Begin to End of Lower (the text in lower
// case), positions in the whole text. For a name listed in Outer, an
// element that starts inside the previous one of that name (a damaged
// list nested in itself) is not read again.
QList<TTaggedElement> ReadTaggedRange(const QByteArray& lower, qsizetype begin, qsizetype end,
    const QList<QByteArray>& names, const QList<QByteArray>& outer = {})
{
    QList<TTaggedElement> found;
    const QByteArrayView range = QByteArrayView(lower).sliced(begin, end - begin);
    for (const QByteArray& name : names) {
        const QByteArray start = "<" + name.toLower();
        const QByteArray finish = "</" + name.toLower() + ">";
        const bool skipInner = outer.contains(name);
        TForwardFinder starts(range, start);
        TForwardFinder ends(range, finish);
        TForwardFinder opens(range, ">");
        qsizetype from = 0;
        while (true) {
            const qsizetype at = starts.From(from);
            if (at < 0)
                break;
            TTaggedElement element { name, begin + at, 0, 0 };
            const qsizetype open = opens.From(at + start.size());
            const qsizetype close = ends.From(at);
            from = at + start.size();
            if (open >= 0 && close > open) {
                element.ContentBegin = begin + open + 1;
                element.ContentEnd = begin + close;
                if (skipInner)
                    from = close + finish.size();
            }
            found.append(element);
        }
    }
    std::stable_sort(found.begin(), found.end(),
        [](const TTaggedElement& a, const TTaggedElement& b) { return a.Position < b.Position; });
    return found;
}

} // namespace

QList<TTaggedElement> ReadTaggedElements(const QByteArray& text, const QList<QByteArray>& names)
{
    // Tags are matched in any case: search a lower-case copy (the same
    // length, so positions agree) and take the content from the text.
    return ReadTaggedRange(text.toLower(), 0, text.size(), names);
}

// ---- Release header and package description --------------------------------

TSystemReleaseInfo TSystemReleaseInfo::Create(const QByteArray& headerText)
{
    TSystemReleaseInfo info;
    const QList<TTaggedElement> elements = ReadTaggedElements(headerText, { "ContentDescription" });
    if (!elements.isEmpty())
        info.ContentDescription = elements.last().Content(headerText);
    return info;
}

TFirmwarePackageInfo TFirmwarePackageInfo::Create(const QByteArray& descriptionText)
{
    TFirmwarePackageInfo info;
    const QByteArray& text = descriptionText;
    const QByteArray lower = text.toLower();
    // A list nested in itself would list its items once more per level.
    const QList<QByteArray> lists { "ImageFiles", "RequiredVersions", "Image", "RequiredVersion" };
    const TTaggedElement* description = nullptr;
    const TTaggedElement* version = nullptr;
    const TTaggedElement* unitType = nullptr;
    const TTaggedElement* subType = nullptr;
    const QList<TTaggedElement> elements = ReadTaggedRange(lower, 0, lower.size(),
        { "ContentDescription", "Version", "UnitType", "SubType", "ImageFiles", "RequiredVersions" }, lists);
    // Of the plain fields the last element counts, of Version the first.
    auto content = [&text](const TTaggedElement* e) { return e ? e->Content(text) : QByteArray(); };
    for (const TTaggedElement& e : elements) {
        if (e.Name == "ContentDescription") {
            description = &e;
        } else if (e.Name == "Version") {
            if (!version)
                version = &e;
        } else if (e.Name == "UnitType") {
            unitType = &e;
        } else if (e.Name == "SubType") {
            subType = &e;
        } else if (e.Name == "ImageFiles") {
            for (const TTaggedElement& image : ReadTaggedRange(lower, e.ContentBegin, e.ContentEnd, { "Image" }, lists)) {
                const TTaggedElement* fileName = nullptr;
                const TTaggedElement* compression = nullptr;
                const QList<TTaggedElement> fields
                    = ReadTaggedRange(lower, image.ContentBegin, image.ContentEnd, { "FileName", "Compression" });
                for (const TTaggedElement& field : fields)
                    (field.Name == "FileName" ? fileName : compression) = &field;
                TImageFileCollectionItem item;
                item.FileName = content(fileName);
                item.Compression = compression && content(compression) == "Yes";
                info.ImageFiles.append(item);
            }
        } else if (e.Name == "RequiredVersions") {
            for (const TTaggedElement& required :
                ReadTaggedRange(lower, e.ContentBegin, e.ContentEnd, { "RequiredVersion" }, lists)) {
                const TTaggedElement* cardType = nullptr;
                const TTaggedElement* requiredVersion = nullptr;
                const QList<TTaggedElement> fields
                    = ReadTaggedRange(lower, required.ContentBegin, required.ContentEnd, { "CardType", "Version" });
                for (const TTaggedElement& field : fields)
                    (field.Name == "CardType" ? cardType : requiredVersion) = &field;
                TRequiredVersionCollectionItem item;
                item.CardType = content(cardType);
                item.Version = content(requiredVersion);
                info.RequiredVersions.append(item);
            }
        }
    }
    info.ContentDescription = content(description);
    info.Version = content(version);
    info.UnitType = content(unitType);
    info.SubType = content(subType);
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

// The place and the end of a reading of a release or package, shared by
// the readers from memory and from a file: nothing is read past the end.
class TBoundedPlace {
public:
    qsizetype Left() const { return m_end - m_pos; }
    bool AtEnd() const { return Left() <= 0; }
    // Passes over Length bytes without reading them: At is where they begin.
    // False when Length is negative or more than is left.
    bool Skip(qint32 length, qsizetype& at)
    {
        if (length < 0 || length > Left())
            return false;
        at = m_pos;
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

protected:
    TBoundedPlace(qsizetype begin, qsizetype size) : m_pos(begin), m_end(begin + size) { }
    static qint32 LittleEndian32(const char* bytes)
    {
        const auto* p = reinterpret_cast<const uchar*>(bytes);
        return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
    }

    qsizetype m_pos = 0;
    qsizetype m_end = 0;
};

// Reads the little-endian numbers and byte runs of a release or package held
// in memory.
class TBoundedReader : public TBoundedPlace {
public:
    explicit TBoundedReader(const QByteArray& bytes) : TBoundedPlace(0, bytes.size()), m_bytes(bytes) { }
    // Only the part of Bytes from Begin, Size bytes long (within Bytes).
    TBoundedReader(const QByteArray& bytes, qsizetype begin, qsizetype size)
        : TBoundedPlace(begin, size), m_bytes(bytes)
    {
    }
    // False when fewer than 4 bytes are left.
    bool ReadLength(qint32& length)
    {
        if (Left() < 4)
            return false;
        length = LittleEndian32(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    // False when Length is negative or more than is left.
    bool ReadBytes(qint32 length, QByteArray& out)
    {
        qsizetype at = 0;
        if (!Skip(length, at))
            return false;
        out = m_bytes.mid(at, length);
        return true;
    }
    // A reader of the part just skipped.
    TBoundedReader Part(qsizetype at, qint32 length) const { return TBoundedReader(m_bytes, at, length); }

private:
    const QByteArray& m_bytes;
};

// The same reading from a file: each run of bytes is read straight into the
// bytes that keep it, so a release's images are the only copy of the file
// ever made. A package's reader and the release's share the file; each keeps
// its own place and moves the file there before it reads. A read that
// fails, or a cancel asked for through the progress, answers false like a
// length that runs past the end, and leaves its reason in the shared state.
class TFileReader : public TBoundedPlace {
public:
    struct TShared {
        QFile& File;
        TReleaseLoadProgress* Progress = nullptr;
        QByteArray Failure; // why the file could not be read; empty while it can
        bool Cancelled = false;
    };
    TFileReader(TShared& shared, qsizetype begin, qsizetype size) : TBoundedPlace(begin, size), m_shared(shared) { }
    bool ReadLength(qint32& length)
    {
        char bytes[4];
        if (Left() < 4 || !ReadAt(bytes, 4))
            return false;
        length = LittleEndian32(bytes);
        return true;
    }
    bool ReadBytes(qint32 length, QByteArray& out)
    {
        if (length < 0 || length > Left())
            return false;
        QByteArray bytes(length, Qt::Uninitialized);
        if (!ReadAt(bytes.data(), length))
            return false;
        out = std::move(bytes);
        return true;
    }
    TFileReader Part(qsizetype at, qint32 length) const { return TFileReader(m_shared, at, length); }

private:
    // Reads in steps, so that a cancel stops a large image soon.
    bool ReadAt(char* out, qsizetype size)
    {
        constexpr qsizetype Step = 4 << 20;
        QFile& file = m_shared.File;
        if (!m_shared.Failure.isEmpty() || m_shared.Cancelled)
            return false;
        if (file.pos() != m_pos && !file.seek(m_pos))
            return Fail(file.errorString().toLocal8Bit());
        for (qsizetype done = 0; done < size;) {
            if (m_shared.Progress && m_shared.Progress->Cancel.load()) {
                m_shared.Cancelled = true;
                return false;
            }
            const qint64 n = file.read(out + done, qMin(Step, size - done));
            if (n <= 0)
                return Fail(n < 0 ? file.errorString().toLocal8Bit() : QByteArray("the file ended early"));
            done += n;
            m_pos += n;
            if (m_shared.Progress)
                m_shared.Progress->Done.store(m_pos);
        }
        return true;
    }
    bool Fail(const QByteArray& reason)
    {
        m_shared.Failure = reason.isEmpty() ? QByteArray("the file could not be read") : reason;
        return false;
    }

    TShared& m_shared;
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

namespace {

template <class Reader>
bool ReadPackage(Reader& reader, TFirmwarePackage& package, QByteArray& error);

} // namespace

bool TFirmwarePackage::Read(const QByteArray& bytes, TFirmwarePackage& package, QByteArray& error)
{
    TBoundedReader reader(bytes);
    return ReadPackage(reader, package, error);
}

namespace {

template <class Reader>
bool ReadPackage(Reader& reader, TFirmwarePackage& package, QByteArray& error)
{
    package.Info = TFirmwarePackageInfo();
    package.Images.Clear();
    error.clear();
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
        if (!TFirmwarePackage::IsPlainImageName(file.FileName)) {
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

} // namespace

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

namespace {

template <class Reader>
void ReadRelease(Reader& reader, TSystemReleaseRead& release)
{
    release.Packages.Clear();
    release.HeaderText.clear();
    release.Error.clear();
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
        qsizetype at = 0;
        if (!reader.ReadLength(length)) {
            release.Error = "The release file is damaged: it ends inside the length of " + which + ".";
            return;
        }
        // The package is read where it lies (its images are the only copies).
        if (!reader.Skip(length, at)) {
            release.Error = "The release file is damaged: " + which + " is unreadable, " + reader.LengthFault(length)
                + ".";
            return;
        }
        auto package = std::make_unique<TFirmwarePackage>();
        QByteArray error;
        Reader packageReader = reader.Part(at, length);
        if (!ReadPackage(packageReader, *package, error)) {
            const QByteArray name = package->DisplayName();
            release.Error = "The release file's " + which + (name.isEmpty() ? QByteArray() : " (" + name + ")")
                + " is damaged or refused: " + error + ".";
            return;
        }
        release.Packages.AddPackage(std::move(package));
    }
}

} // namespace

void ReadSystemRelease(const QByteArray& bytes, TSystemReleaseRead& release)
{
    TBoundedReader reader(bytes);
    ReadRelease(reader, release);
}

void LoadSystemRelease(const QString& fileName, TSystemReleaseRead& release, TReleaseLoadProgress* progress)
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
    if (progress)
        progress->Total.store(file.size());
    TFileReader::TShared shared {file, progress, {}, false};
    TFileReader reader(shared, 0, file.size());
    ReadRelease(reader, release);
    if (shared.Cancelled) {
        release.Packages.Clear();
        release.Error = "Reading the release file \"" + fileName.toLocal8Bit() + "\" was cancelled.";
    } else if (!shared.Failure.isEmpty()) {
        release.Error = "The release file \"" + fileName.toLocal8Bit() + "\" could not be read: " + shared.Failure + ".";
    }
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
