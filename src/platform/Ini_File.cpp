#include "platform/Ini_File.h"
#include "platform/File_Replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

Line parse(const QByteArray& raw)
{
    Line line;
    const QString text = QString::fromLatin1(raw).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        line.kind = Line::Section;
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.kind = Line::Entry;
    line.name = text.left(eq).trimmed();
    QString value = text.mid(eq + 1).trimmed();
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
    const QList<QByteArray> lines = readLines(m_fileName, nullptr);
    int header, end;
    findSection(lines, section, &header, &end);
    return header >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const QList<QByteArray> lines = readLines(m_fileName, nullptr);
    int header, end;
    findSection(lines, section, &header, &end);
    if (header < 0)
        return def;
    for (int i = header + 1; i < end; ++i) {
        const Line l = parse(lines[i]);
        if (l.kind == Line::Entry && sameName(l.name, key))
            return m_maxValueLength > 0 ? l.value.left(m_maxValueLength) : l.value;
    }
    return def;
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
    const QList<QByteArray> lines = readLines(m_fileName, nullptr);
    int header, end;
    findSection(lines, section, &header, &end);
    QStringList keys;
    if (header < 0)
        return keys;
    for (int i = header + 1; i < end; ++i) {
        const Line l = parse(lines[i]);
        if (l.kind == Line::Entry)
            keys << l.name;
    }
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const QByteArray& raw : readLines(m_fileName, nullptr)) {
        const Line l = parse(raw);
        if (l.kind == Line::Section)
            names << l.name;
    }
    return names;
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

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteStrings(section, { { key, value } });
}

bool TIniFile::WriteStrings(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    QList<QByteArray> lines = readLines(m_fileName, nullptr);
    for (const auto& [key, value] : entries)
        putEntry(lines, section, key, value);
    return writeLines(m_fileName, lines);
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
            return writeLines(m_fileName, lines);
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
    return writeLines(m_fileName, lines);
}

} // namespace platform
