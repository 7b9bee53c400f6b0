#include "platform/Ini_File.h"
#include "platform/File_Replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    QString name;  // section or key name, trimmed
    QString value; // entry value, trimmed, quotes removed
};

QList<QByteArray> readLines(const QString& fileName, bool* exists)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (exists)
            *exists = false;
        return {};
    }
    if (exists)
        *exists = true;
    QByteArray data = f.readAll();
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSpace(char c)
{
    return QChar::isSpace(char32_t(uchar(c)));
}

// One line, as QString::trimmed sees it, its names and value as places in
// the file's bytes.
struct TLineSpans {
    Line::Kind Kind = Line::Other;
    qsizetype NameBegin = 0, NameEnd = 0; // section or key name, trimmed
    qsizetype ValueBegin = 0, ValueEnd = 0; // entry value, trimmed, quotes removed
};

TLineSpans lineSpans(const char* data, qsizetype begin, qsizetype end)
{
    const auto trim = [&](qsizetype* from, qsizetype* to) {
        while (*from < *to && isSpace(data[*from]))
            ++*from;
        while (*to > *from && isSpace(data[*to - 1]))
            --*to;
    };
    TLineSpans line;
    trim(&begin, &end);
    if (begin == end || data[begin] == ';')
        return line;
    if (data[begin] == '[') {
        const void* close = std::memchr(data + begin + 1, ']', size_t(end - begin - 1));
        line = { Line::Section, begin + 1, close ? static_cast<const char*>(close) - data : end };
        trim(&line.NameBegin, &line.NameEnd);
        return line;
    }
    const void* eq = std::memchr(data + begin, '=', size_t(end - begin));
    if (!eq)
        return line;
    const qsizetype at = static_cast<const char*>(eq) - data;
    line = { Line::Entry, begin, at, at + 1, end };
    trim(&line.NameBegin, &line.NameEnd);
    trim(&line.ValueBegin, &line.ValueEnd);
    if (line.ValueEnd - line.ValueBegin >= 2) {
        const char q = data[line.ValueBegin];
        if ((q == '"' || q == '\'') && data[line.ValueEnd - 1] == q) {
            ++line.ValueBegin;
            --line.ValueEnd;
        }
    }
    return line;
}

// One line as text: comments and lines that are neither a section nor an
// entry make no text at all, so that a large file of comments or noise
// costs one pass over its bytes.
Line parse(QByteArrayView raw)
{
    const TLineSpans spans = lineSpans(raw.data(), 0, raw.size());
    Line line;
    line.kind = spans.Kind;
    if (spans.Kind != Line::Other)
        line.name = QString::fromLatin1(raw.sliced(spans.NameBegin, spans.NameEnd - spans.NameBegin));
    if (spans.Kind == Line::Entry)
        line.value = QString::fromLatin1(raw.sliced(spans.ValueBegin, spans.ValueEnd - spans.ValueBegin));
    return line;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [first, end) of the lines after the header of a section, or
// first = -1 when the section is missing.
void findSection(const QList<QByteArray>& lines, const QString& section, int* header, int* end)
{
    *header = -1;
    *end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const Line l = parse(lines[i]);
        if (l.kind != Line::Section)
            continue;
        if (*header >= 0) {
            *end = i;
            return;
        }
        if (sameName(l.name, section))
            *header = i;
    }
}

bool writeLines(const QString& fileName, const QList<QByteArray>& lines)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& l : lines) {
        f.write(l);
        f.write("\r\n");
    }
    return f.commit() && SyncFolderOf(fileName);
}

// Each Latin-1 character case-folded, as QString::toCaseFolded folds it: a
// Latin-1 character folds to one UTF-16 unit, so a name of the file matches
// a folded name of the same length unit by unit.
const std::array<char16_t, 256>& latin1Folded()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> folded {};
        for (int c = 0; c < 256; ++c)
            folded[size_t(c)] = QChar(char16_t(c)).toCaseFolded().unicode();
        return folded;
    }();
    return table;
}

// A hash of case-folded text, one UTF-16 unit at a time.
class TFoldedHash {
public:
    void Add(char16_t c) { m_hash = (m_hash ^ c) * 0x100000001b3ULL; }
    void Add(quint64 n) { m_hash = (m_hash ^ n) * 0x9e3779b97f4a7c15ULL; }
    quint32 Value() const
    {
        quint64 h = m_hash;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return quint32(h);
    }

private:
    quint64 m_hash = 0xcbf29ce484222325ULL;
};

// Items found by a 32-bit hash: hash and index pairs sorted by the hash,
// the items of one hash in the order they were given.
class THashIndex {
public:
    // Items: hash << 32 | index, in the order of their indexes.
    void Build(std::vector<quint64> items)
    {
        // A byte of the hash at a time, the lowest first: each pass keeps
        // the order the pass before left.
        std::vector<quint64> sorted(items.size());
        for (int shift = 32; shift < 64; shift += 8) {
            std::array<size_t, 257> starts {};
            for (const quint64 item : items)
                ++starts[((item >> shift) & 0xff) + 1];
            for (size_t b = 0; b < 256; ++b)
                starts[b + 1] += starts[b];
            for (const quint64 item : items)
                sorted[starts[(item >> shift) & 0xff]++] = item;
            items.swap(sorted);
        }
        m_items = std::move(items);
    }
    // The first item of the hash that Same takes, or -1.
    template <typename Same>
    qint64 Find(quint32 hash, Same same) const
    {
        for (auto at = std::lower_bound(m_items.begin(), m_items.end(), quint64(hash) << 32);
             at != m_items.end() && quint32(*at >> 32) == hash; ++at)
            if (same(quint32(*at)))
                return quint32(*at);
        return -1;
    }

private:
    std::vector<quint64> m_items;
};

// Files larger than the places reach are read up to there.
constexpr qsizetype MaxParsedSize = std::numeric_limits<quint32>::max();

// What the readers need of a file, parsed once: every section header in
// order, and for the first section of each name (later ones of the same
// name are not read) its keys in order and the first value of each key.
// The file's bytes are kept once and names and values are places in them,
// compared and hashed case-folded a character at a time: a file costs its
// size and a fixed few bytes a line however many sections and keys it
// holds (see TIniFile), and parses in one pass.
class TIniContents {
public:
    TIniContents() = default;
    explicit TIniContents(QByteArray data);

    bool HasSection(const QString& section) const { return findSection(section.toCaseFolded()) >= 0; }
    // The first value of the key in the first section of the name.
    std::optional<QString> Value(const QString& section, const QString& key, int maxLength) const;
    QStringList Keys(const QString& section) const;
    QStringList Sections() const;

private:
    // A name or value: its place in the file's bytes.
    struct TSpan {
        quint32 At = 0;
        quint32 Size = 0;
    };
    struct TEntry {
        TSpan Key;
        TSpan Value;
    };
    // A section of up to this many keys is searched key by key; a larger
    // one's keys are hashed.
    static constexpr quint32 ScannedKeys = 8;

    QLatin1String text(TSpan span) const { return QLatin1String(m_data.constData() + span.At, span.Size); }
    TFoldedHash hashOf(TSpan span) const;
    bool same(TSpan span, const QString& folded) const;
    static quint32 keyHash(quint32 section, TFoldedHash key);
    // The first section of the name, -1 when there is none.
    qint64 findSection(const QString& folded) const;
    // The entries of a section: [first, end).
    quint32 firstEntry(qint64 section) const { return m_firstEntries[size_t(section)]; }
    quint32 entriesEnd(qint64 section) const { return m_firstEntries[size_t(section) + 1]; }
    void indexKeysOfLargeSections();

    QByteArray m_data;
    std::vector<TSpan> m_headers; // every section header's name, in order
    std::vector<quint32> m_firstEntries; // of each section, and the number of entries at the end
    std::vector<TEntry> m_entries; // the entries after a header, in order
    THashIndex m_sectionIndex;
    THashIndex m_keyIndex; // the keys of the sections of more than ScannedKeys entries
};

TFoldedHash TIniContents::hashOf(TSpan span) const
{
    const std::array<char16_t, 256>& folded = latin1Folded();
    TFoldedHash hash;
    for (quint32 i = 0; i < span.Size; ++i)
        hash.Add(folded[uchar(m_data[span.At + i])]);
    return hash;
}

TFoldedHash foldedHash(const QString& folded)
{
    TFoldedHash hash;
    for (const QChar c : folded)
        hash.Add(c.unicode());
    return hash;
}

bool TIniContents::same(TSpan span, const QString& folded) const
{
    if (qsizetype(span.Size) != folded.size())
        return false;
    const std::array<char16_t, 256>& table = latin1Folded();
    for (quint32 i = 0; i < span.Size; ++i)
        if (table[uchar(m_data[span.At + i])] != folded[qsizetype(i)].unicode())
            return false;
    return true;
}

quint32 TIniContents::keyHash(quint32 section, TFoldedHash key)
{
    key.Add(quint64(section));
    return key.Value();
}

qint64 TIniContents::findSection(const QString& folded) const
{
    return m_sectionIndex.Find(foldedHash(folded).Value(), [&](quint32 s) { return same(m_headers[s], folded); });
}

// Calls Take with each line's spans.
template <typename Take>
void forEachLine(const QByteArray& bytes, Take take)
{
    const char* const data = bytes.constData();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const void* newline = std::memchr(data + at, '\n', size_t(bytes.size() - at));
        const qsizetype end = newline ? static_cast<const char*>(newline) - data : bytes.size();
        take(lineSpans(data, at, end));
        at = end + 1;
    }
}

TIniContents::TIniContents(QByteArray data)
    : m_data(std::move(data))
{
    if (m_data.size() > MaxParsedSize)
        m_data.truncate(MaxParsedSize);
    // Counted first, so that nothing grows (and is copied) on the way.
    size_t headers = 0;
    size_t entries = 0;
    forEachLine(m_data, [&](const TLineSpans& line) {
        headers += line.Kind == Line::Section;
        entries += line.Kind == Line::Entry;
    });
    m_headers.reserve(headers);
    m_firstEntries.reserve(headers + 1);
    m_entries.reserve(entries);
    std::vector<quint64> sections;
    sections.reserve(headers);
    const auto span = [](qsizetype from, qsizetype to) { return TSpan { quint32(from), quint32(to - from) }; };
    forEachLine(m_data, [&](const TLineSpans& line) {
        if (line.Kind == Line::Section) {
            const TSpan name = span(line.NameBegin, line.NameEnd);
            sections.push_back(quint64(hashOf(name).Value()) << 32 | m_headers.size());
            m_headers.push_back(name);
            m_firstEntries.push_back(quint32(m_entries.size()));
        } else if (line.Kind == Line::Entry && !m_headers.empty()) {
            m_entries.push_back({ span(line.NameBegin, line.NameEnd), span(line.ValueBegin, line.ValueEnd) });
        }
    });
    m_firstEntries.push_back(quint32(m_entries.size()));
    // A later section of a name read before is not read: a name finds the
    // first of its sections.
    m_sectionIndex.Build(std::move(sections));
    indexKeysOfLargeSections();
}

void TIniContents::indexKeysOfLargeSections()
{
    // Counted first: a vector grown by doubling would keep up to twice the
    // room it needs once sorted.
    size_t count = 0;
    for (quint32 s = 0; s < m_headers.size(); ++s)
        if (entriesEnd(s) - firstEntry(s) > ScannedKeys)
            count += entriesEnd(s) - firstEntry(s);
    std::vector<quint64> keys;
    keys.reserve(count);
    for (quint32 s = 0; s < m_headers.size(); ++s)
        if (entriesEnd(s) - firstEntry(s) > ScannedKeys)
            for (quint32 e = firstEntry(s); e < entriesEnd(s); ++e)
                keys.push_back(quint64(keyHash(s, hashOf(m_entries[e].Key))) << 32 | e);
    m_keyIndex.Build(std::move(keys));
}

std::optional<QString> TIniContents::Value(const QString& section, const QString& key, int maxLength) const
{
    const qint64 s = findSection(section.toCaseFolded());
    if (s < 0)
        return std::nullopt;
    const quint32 first = firstEntry(s);
    const quint32 end = entriesEnd(s);
    const QString folded = key.toCaseFolded();
    // The first entry of the key is read.
    qint64 e = -1;
    if (end - first <= ScannedKeys) {
        for (quint32 i = first; i < end && e < 0; ++i)
            if (same(m_entries[i].Key, folded))
                e = i;
    } else {
        e = m_keyIndex.Find(keyHash(quint32(s), foldedHash(folded)),
            [&](quint32 i) { return i >= first && i < end && same(m_entries[i].Key, folded); });
    }
    if (e < 0)
        return std::nullopt;
    const QLatin1String value = text(m_entries[size_t(e)].Value);
    return maxLength > 0 ? QString(value.left(maxLength)) : QString(value);
}

QStringList TIniContents::Keys(const QString& section) const
{
    const qint64 s = findSection(section.toCaseFolded());
    QStringList keys;
    if (s < 0)
        return keys;
    keys.reserve(entriesEnd(s) - firstEntry(s));
    for (quint32 e = firstEntry(s); e < entriesEnd(s); ++e)
        keys << QString(text(m_entries[e].Key));
    return keys;
}

QStringList TIniContents::Sections() const
{
    QStringList sections;
    sections.reserve(qsizetype(m_headers.size()));
    for (const TSpan& header : m_headers)
        sections << QString(text(header));
    return sections;
}

QByteArray readUpToLimit(QFile& f)
{
    return f.size() > MaxParsedSize ? f.read(MaxParsedSize) : f.readAll();
}

std::shared_ptr<const TIniContents> parseContents(QByteArray data)
{
    return std::make_shared<const TIniContents>(std::move(data));
}

// A file as stat sees it: any write, rename or copy over it gives another
// stamp (the change time cannot be set back).
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified {};
    timespec Changed {};

    bool operator==(const TFileStamp& o) const
    {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec
            && Modified.tv_nsec == o.Modified.tv_nsec && Changed.tv_sec == o.Changed.tv_sec
            && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

TFileStamp stampOf(const struct stat& st)
{
    return { st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim };
}

// A stamp may be trusted only once the file has been still for longer than
// the file system's clock step: a second write within the same step as the
// first would leave the stamp as it was. Timestamps with no nanoseconds come
// from a file system that counts whole seconds (or two, as FAT does).
bool settled(const TFileStamp& stamp)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    const qint64 last = std::max(ns(stamp.Modified), ns(stamp.Changed));
    const bool wholeSeconds = stamp.Modified.tv_nsec == 0 && stamp.Changed.tv_nsec == 0;
    const qint64 step = wholeSeconds ? 2100000000LL : 100000000LL;
    return ns(now) - last > step;
}

// The parsed files last read, each kept while its stamp stays the same; a
// read that finds the stamp changed reads and parses the file again. A few
// files at most are kept.
class TIniCache {
public:
    static constexpr int Capacity = 8;

    std::shared_ptr<const TIniContents> Contents(const QString& fileName)
    {
        struct stat st {};
        const QByteArray path = QFile::encodeName(fileName);
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            Forget(fileName);
            return Empty();
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (int i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].FileName == fileName && m_entries[i].Stamp == stampOf(st)) {
                    m_entries.move(i, 0);
                    return m_entries.front().Contents;
                }
            }
        }
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            return Empty();
        // The stamp of what is read, taken before the read: a write during
        // the read leaves a stamp that differs from the file's next one.
        if (::fstat(f.handle(), &st) != 0)
            return parseContents(readUpToLimit(f));
        const TFileStamp stamp = stampOf(st);
        std::shared_ptr<const TIniContents> contents = parseContents(readUpToLimit(f));
        f.close();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.removeIf([&](const TEntry& e) { return e.FileName == fileName; });
        if (settled(stamp)) {
            m_entries.prepend({ fileName, stamp, contents });
            if (m_entries.size() > Capacity)
                m_entries.removeLast();
        }
        return contents;
    }

    void Forget(const QString& fileName)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.removeIf([&](const TEntry& e) { return e.FileName == fileName; });
    }

private:
    struct TEntry {
        QString FileName;
        TFileStamp Stamp;
        std::shared_ptr<const TIniContents> Contents;
    };
    static std::shared_ptr<const TIniContents> Empty()
    {
        static const auto empty = std::make_shared<const TIniContents>();
        return empty;
    }

    std::mutex m_mutex;
    QList<TEntry> m_entries;
};

TIniCache& cache()
{
    static TIniCache instance;
    return instance;
}

} // namespace

bool ParseIniInteger(const QString& input, int* out)
{
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    } else if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const bool ok = base == 16 ? (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                                   : c.isDigit();
        if (!ok || c.unicode() > 127)
            return false;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -v : v;
    if (base == 10 && (signedValue < INT32_MIN || signedValue > INT32_MAX))
        return false;
    if (base == 16 && (v > 0xFFFFFFFFLL))
        return false;
    *out = base == 16 ? static_cast<int>(static_cast<quint32>(v)) * (negative ? -1 : 1) : static_cast<int>(signedValue);
    return true;
}

TIniFile::TIniFile(QString fileName, int maxValueLength)
    : m_fileName(std::move(fileName)), m_maxValueLength(maxValueLength)
{
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const QString marker = QStringLiteral("\x01missing\x01");
    return ReadString(section, key, marker) != marker;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return cache().Contents(m_fileName)->HasSection(section);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return cache().Contents(m_fileName)->Value(section, key, m_maxValueLength).value_or(def);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int v = def;
    const QString marker = QStringLiteral("\x01missing\x01");
    const QString text = ReadString(section, key, marker);
    if (text == marker || !ParseIniInteger(text, &v))
        return def;
    return v;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    return cache().Contents(m_fileName)->Keys(section);
}

QStringList TIniFile::ReadSections() const
{
    return cache().Contents(m_fileName)->Sections();
}

namespace {

// Puts Key=Value into the section of Lines: in place of the key's line, or
// after the section's last entry, or in a new section at the end.
void putEntry(QList<QByteArray>& lines, const QString& section, const QString& key, const QString& value)
{
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray entry = key.toLatin1() + '=' + clean.toLatin1();
    int header, end;
    findSection(lines, section, &header, &end);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << ('[' + section.toLatin1() + ']') << entry;
        return;
    }
    int lastEntry = header;
    for (int i = header + 1; i < end; ++i) {
        const Line l = parse(lines[i]);
        if (l.kind == Line::Entry) {
            if (sameName(l.name, key)) {
                lines[i] = entry;
                return;
            }
            lastEntry = i;
        }
    }
    lines.insert(lastEntry + 1, entry);
}

} // namespace

// The parsed copy goes with the write (the new file's stamp differs anyway).
bool TIniFile::write(const QList<QByteArray>& lines)
{
    const bool written = writeLines(m_fileName, lines);
    cache().Forget(m_fileName);
    return written;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteStrings(section, { { key, value } });
}

bool TIniFile::WriteStrings(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    QList<QByteArray> lines = readLines(m_fileName, nullptr);
    for (const auto& [key, value] : entries)
        putEntry(lines, section, key, value);
    return write(lines);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    QList<QByteArray> lines = readLines(m_fileName, nullptr);
    int header, end;
    findSection(lines, section, &header, &end);
    if (header < 0)
        return true;
    for (int i = header + 1; i < end; ++i) {
        const Line l = parse(lines[i]);
        if (l.kind == Line::Entry && sameName(l.name, key)) {
            lines.removeAt(i);
            return write(lines);
        }
    }
    return true;
}

bool TIniFile::EraseSection(const QString& section)
{
    QList<QByteArray> lines = readLines(m_fileName, nullptr);
    int header, end;
    findSection(lines, section, &header, &end);
    if (header < 0)
        return true;
    lines.erase(lines.begin() + header, lines.begin() + end);
    return write(lines);
}

} // namespace platform
