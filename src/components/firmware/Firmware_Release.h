#pragma once
// System release files (".kvr") and the firmware packages they bundle.
//
// Release file, numbers little-endian, lengths signed 32-bit:
//   "qelkovar", N, N bytes of header text, then length-and-package pairs
//   until the end of the file.
// Package:
//   "qelimage", D, D bytes of description text, then one length-and-data
//   pair per image listed in the description, in the order of the listing;
//   bytes after the last listed image are ignored.
//
// The texts are read with the tag rules of ReadTaggedElements. Image bytes
// are held in QByteArray (implicitly shared): a copy of a package for a
// worker thread shares the bytes with the loaded release, so a batch of
// many units never holds more than one copy of an image.
//
// Lengths in the files are untrusted: a negative length or one that runs
// past the end of the data ends the reading with a message naming the
// package; nothing is read past the data. An image name becomes folders
// and a file on the unit, so a package whose image names are not plain
// ("\"-separated parts of letters, digits, ".", "_" and "-", no empty part,
// no "..") is refused the same way.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// A list that owns its items and keeps their addresses for their lifetime
// (items are referred to by pointer from elsewhere).
template <class T>
class TOwnedCollection {
public:
    T* Add() { return Add(std::make_unique<T>()); }
    T* Add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    // Null when Index is out of range.
    T* GetItem(int index) const
    {
        return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
    }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// ---- Tagged texts ----------------------------------------------------------

struct TTaggedElement {
    QByteArray Name;           // as asked for
    qsizetype Position = 0;    // of the start tag in the text
    qsizetype ContentBegin = 0; // the content's place in the text (empty when
    qsizetype ContentEnd = 0;   // there is none)
    // Raw: neither trimmed nor unescaped. Text is the text searched.
    QByteArray Content(const QByteArray& text) const
    {
        return ContentEnd > ContentBegin ? text.mid(ContentBegin, ContentEnd - ContentBegin) : QByteArray();
    }
};

// Every occurrence of the named elements in Text, in the order of their
// positions. A start tag is found case-insensitively as "<" + name, so
// attributes may follow the name; the content begins after the first ">"
// from there and ends at the first end tag "</name>" (any case) found from
// the start tag on, and is empty when there is none. Elements are not
// nested by name: the search for further occurrences resumes after each
// start tag, so inner elements of the same name are found too. The text is
// read once per name whatever its tags (elements keep the places of their
// contents, not copies), so the time grows with the text's length alone.
QList<TTaggedElement> ReadTaggedElements(const QByteArray& text, const QList<QByteArray>& names);

// ---- Release header and package description --------------------------------

class TSystemReleaseInfo {
public:
    TSystemReleaseInfo() = default;
    // Reads ContentDescription from a release header (empty when absent).
    static TSystemReleaseInfo Create(const QByteArray& headerText);
    QByteArray ContentDescription;
};

struct TImageFileCollectionItem {
    QByteArray FileName;
    bool Compression = false; // the content was exactly "Yes"
};
using TImageFileCollection = QList<TImageFileCollectionItem>;

struct TRequiredVersionCollectionItem {
    QByteArray Version;
    QByteArray CardType;
};
using TRequiredVersionsCollection = QList<TRequiredVersionCollectionItem>;

class TFirmwarePackageInfo {
public:
    TFirmwarePackageInfo() = default;
    // Reads every element of a package description; the first Version
    // element of the whole text is the package version (so one inside a
    // RequiredVersions block that comes first wins); of the other plain
    // fields the last element counts. An ImageFiles, Image,
    // RequiredVersions or RequiredVersion element that starts inside the
    // one before it of the same name (only a damaged text has one) is part
    // of that one, not a list of its own.
    static TFirmwarePackageInfo Create(const QByteArray& descriptionText);

    QByteArray Version;
    QByteArray ContentDescription;
    QByteArray SubType;
    QByteArray UnitType;
    TImageFileCollection ImageFiles;
    TRequiredVersionsCollection RequiredVersions;
};

// ---- Packages and images ---------------------------------------------------

class TFirmwareImageItem {
public:
    // Copies the names and the skip list and appends Source's bytes to
    // Data (shared, not copied, when Data is empty); the read position
    // goes back to 0.
    void Assign(const TFirmwareImageItem& source);

    QByteArray Data;          // the image bytes
    qint64 Position = 0;      // read position in Data
    QByteArray FileName;      // from the description
    QByteArray UploadName;    // path on the unit ("\"-separated), set by the planning
    QByteArray FinalName;     // path on the unit, set by the planning
    QList<QByteArray> SkipHosts; // unit address texts that must not receive this image
};
using TFirmwareImageCollection = TOwnedCollection<TFirmwareImageItem>;

class TFirmwarePackage {
public:
    TFirmwarePackage() = default;
    TFirmwarePackage(const TFirmwarePackage&) = delete;
    TFirmwarePackage& operator=(const TFirmwarePackage&) = delete;

    // Reads one package from Bytes. Fewer than 8 bytes or another magic
    // than "qelimage" give an empty package (true, no message). A damaged
    // package (a length that is negative or runs past the end, an image
    // listed but not carried) or one with an image name that may not
    // become a unit path answers false with Error naming what is wrong;
    // Package then holds what was read before.
    static bool Read(const QByteArray& bytes, TFirmwarePackage& package, QByteArray& error);
    // A new package with an empty Info and a copy of every image of Source
    // (TFirmwareImageItem::Assign: the bytes are shared).
    static std::unique_ptr<TFirmwarePackage> CreateCopy(const TFirmwarePackage& source);

    // True when every part of Name ("\"-separated) is a non-empty run of
    // letters, digits, ".", "_" and "-" other than "." and "..".
    static bool IsPlainImageName(const QByteArray& name);

    // The total bytes of the images.
    qint64 DataSize() const;
    // A short name for messages: "UnitType SubType Version" as far as known.
    QByteArray DisplayName() const;

    TFirmwarePackageInfo Info;
    TFirmwareImageCollection Images;
};

struct TFirmwarePackageItem {
    std::unique_ptr<TFirmwarePackage> Package;
};

class TFirmwarePackageCollection : public TOwnedCollection<TFirmwarePackageItem> {
public:
    // Appends a package, taking it over.
    TFirmwarePackage* AddPackage(std::unique_ptr<TFirmwarePackage> package);
    // The package of item Index; null when out of range.
    TFirmwarePackage* GetPackage(int index) const;

    // Copies of packages made for single units by the upgrade planning
    // (Upgrade_Planning.h), kept apart from the release's own packages.
    TOwnedCollection<TFirmwarePackage> UnitCopies;
};

// ---- Release files ---------------------------------------------------------

// The file dialogs' filter and default extension of release files.
inline constexpr const char* SystemReleaseFilter = "System Release|*.kvr|All files (*.*)|*.*";
inline constexpr const char* SystemReleaseExtension = ".kvr";

struct TSystemReleaseRead {
    TFirmwarePackageCollection Packages; // in file order
    QByteArray HeaderText;               // the release header, raw
    // Empty when the whole file was read; otherwise what stopped the
    // reading (the packages read before it stay in Packages).
    QByteArray Error;
    bool Ok() const { return Error.isEmpty(); }
};

// Reads a release held in memory. Fewer than 8 bytes or another magic than
// "qelkovar" give no packages and no error. An empty or unrecognised
// package is kept as an empty package and reading goes on; a damaged one
// stops the reading with Error.
void ReadSystemRelease(const QByteArray& bytes, TSystemReleaseRead& release);
// What a release read on a worker thread shares with the window thread while
// it runs: the bytes read so far of the file's size, and a request to stop.
struct TReleaseLoadProgress {
    std::atomic<qint64> Done {0};
    std::atomic<qint64> Total {0};
    std::atomic<bool> Cancel {false};
};

// Reads the release file FileName (a missing file gives no packages and no
// error; one that cannot be read gives an error). Each block is read from
// the file straight into the bytes that keep it: the images are the only
// copy of the file made. Progress, when given, follows the reading; a
// cancel asked for through it ends the reading with no packages and the
// error "Reading the release file "..." was cancelled.".
void LoadSystemRelease(const QString& fileName, TSystemReleaseRead& release,
    TReleaseLoadProgress* progress = nullptr);
// The header of the release file FileName (empty when it is none).
TSystemReleaseInfo ReadSystemReleaseHeader(const QString& fileName);
