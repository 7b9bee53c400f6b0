#include "platform/Ini_File.h"
#include "platform/File_Replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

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

// One line, as QString::trimmed sees it: comments and lines that are
// neither a section nor an entry make no text at all, so that a large file
// of comments or noise costs one pass over its bytes.
Line parse(QByteArrayView raw)
{
    Line line;
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && isSpace(raw[begin]))
        ++begin;
    while (end > begin && isSpace(raw[end - 1]))
        --end;
    if (begin == end || raw[begin] == ';')
        return line;
    const QByteArrayView text = raw.sliced(begin, end - begin);
    if (text.front() == '[') {
        const qsizetype close = text.indexOf(']');
        line.kind = Line::Section;
        line.name = QString::fromLatin1(close < 0 ? text.sliced(1) : text.sliced(1, close - 1)).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return line;
    line.kind = Line::Entry;
    line.name = QString::fromLatin1(text.first(eq)).trimmed();
    QString value = QString::fromLatin1(text.sliced(eq + 1)).trimmed();
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            value = value.mid(1, value.size() - 2);
    }
    line.value = value;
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

// What the readers need of a file, parsed once: every section header in
// order, and for the first section of each name (later ones of the same
// name are not read, as before) its keys in order and the first value of
// each key. Names are held case-folded.
struct TIniSection {
    QStringList Keys;
    QHash<QString, QString> Values;
};

struct TIniContents {
    QStringList Sections;
    std::unordered_map<QString, TIniSection> ByName;

    const TIniSection* Find(const QString& section) const
    {
        const auto found = ByName.find(section.toCaseFolded());
        return found == ByName.end() ? nullptr : &found->second;
    }
};

std::shared_ptr<const TIniContents> parseContents(const QByteArray& data)
{
    auto contents = std::make_shared<TIniContents>();
    TIniSection* current = nullptr;
    qsizetype at = 0;
    while (at < data.size()) {
        qsizetype end = data.indexOf('\n', at);
        if (end < 0)
            end = data.size();
        const Line l = parse(QByteArrayView(data).sliced(at, end - at));
        at = end + 1;
        if (l.kind == Line::Section) {
            contents->Sections << l.name;
            const auto [place, added] = contents->ByName.try_emplace(l.name.toCaseFolded());
            current = added ? &place->second : nullptr;
        } else if (l.kind == Line::Entry && current) {
            current->Keys << l.name;
            const QString key = l.name.toCaseFolded();
            if (!current->Values.contains(key)) // the first one is read
                current->Values.insert(key, l.value);
        }
    }
    return contents;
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
            return parseContents(f.readAll());
        const TFileStamp stamp = stampOf(st);
        std::shared_ptr<const TIniContents> contents = parseContents(f.readAll());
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
    return cache().Contents(m_fileName)->Find(section) != nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const std::shared_ptr<const TIniContents> contents = cache().Contents(m_fileName);
    const TIniSection* s = contents->Find(section);
    if (!s)
        return def;
    const auto found = s->Values.constFind(key.toCaseFolded());
    if (found == s->Values.cend())
        return def;
    return m_maxValueLength > 0 ? found->left(m_maxValueLength) : *found;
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
    const std::shared_ptr<const TIniContents> contents = cache().Contents(m_fileName);
    const TIniSection* s = contents->Find(section);
    return s ? s->Keys : QStringList();
}

QStringList TIniFile::ReadSections() const
{
    return cache().Contents(m_fileName)->Sections;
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
