#include "CassedoTallisar_Recent_Dials.h"

#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray CutLookUpText(const QByteArray& text)
{
    return text.size() > LookUpTextMax ? text.left(LookUpTextMax) : text;
}

void TLookUpEntry::SetDial(int channel, const QByteArray& text)
{
    if (channel >= 1 && channel <= 8)
        DIAL[std::size_t(channel - 1)] = CutLookUpText(text);
}

void ClearLookUpEntry(TLookUpEntry& entry)
{
    entry = TLookUpEntry();
    entry.Valid = 0;
    entry.ID = -1;
    entry.AUDIO_PROFILE = -1;
}

QString TRecentDialsLoader::DefaultFilePath()
{
    return QDir(GetDataFolder()).filePath(QString::fromLatin1(FileName));
}

namespace {

void Report(const QString& text, QString* error)
{
    Console().AddError(text.toLatin1());
    if (error)
        *error = text;
}

QByteArray Quoted(const QByteArray& text)
{
    QByteArray doubled = text;
    doubled.replace('"', "\"\"");
    return '"' + doubled + '"';
}

bool IsBlankOrControl(char c)
{
    return quint8(c) <= ' ';
}

// The values of a line: a quoted value runs to its closing quote (two
// quotes inside stand for one); any other ends at a comma, blank or control
// character. Blanks between values are skipped; a comma at the end adds an
// empty value.
QList<QByteArray> SplitValues(const QByteArray& line)
{
    QList<QByteArray> values;
    const int n = int(line.size());
    int i = 0;
    while (i < n && IsBlankOrControl(line[i]))
        ++i;
    if (i >= n)
        return values;
    for (;;) {
        QByteArray value;
        if (i < n && line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += line[i++];
            }
        } else {
            while (i < n && line[i] != ',' && !IsBlankOrControl(line[i]))
                value += line[i++];
        }
        values.append(value);
        while (i < n && IsBlankOrControl(line[i]))
            ++i;
        if (i >= n)
            break;
        if (line[i] == ',') {
            ++i;
            while (i < n && IsBlankOrControl(line[i]))
                ++i;
            if (i >= n) {
                values.append(QByteArray());
                break;
            }
        }
    }
    return values;
}

} // namespace

bool TRecentDialsLoader::LoadFromFile(const QString& fileName, QString* error)
{
    Lines.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        Report("The recent dials file " + fileName + " cannot be read: " + file.errorString(), error);
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Report("The recent dials file " + fileName + " cannot be read: " + file.errorString(), error);
        return false;
    }
    // Lines end in CR LF; a lone LF or CR ends one too. A line break inside
    // a quoted value belongs to the value (a doubled quote inside a value
    // closes and reopens it, which keeps the count right).
    int start = 0;
    bool quoted = false;
    const int n = int(data.size());
    for (int i = 0; i <= n; ++i) {
        if (i < n && data[i] == '"')
            quoted = !quoted;
        if (i < n && (quoted || (data[i] != '\r' && data[i] != '\n')))
            continue;
        quoted = false;
        if (i < n || start < n)
            Lines.append(data.mid(start, i - start));
        if (i + 1 < n && data[i] == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return true;
}

bool TRecentDialsLoader::SaveToFile(const QString& fileName, QString* error) const
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Report("The recent dials file " + fileName + " cannot be written: " + file.errorString(), error);
        return false;
    }
    QByteArray data;
    for (const QByteArray& line : Lines)
        data += line + "\r\n";
    if (file.write(data) != data.size() || !file.commit()) {
        Report("The recent dials file " + fileName + " cannot be written: " + file.errorString(), error);
        file.cancelWriting();
        return false;
    }
    return true;
}

QByteArray TRecentDialsLoader::FormatLine(const TLookUpEntry& entry)
{
    QByteArray line = Quoted(entry.NAME) + ',' + Quoted(entry.LOCATION) + ',' + Quoted(entry.IP_ADDR);
    for (const QByteArray& dial : entry.DIAL)
        line += ',' + Quoted(dial);
    line += ',' + QByteArray::number(entry.AUDIO_PROFILE);
    line += ',' + Quoted(entry.CONTACT_NAME) + ',' + Quoted(entry.CONTACT_PHONE);
    return line;
}

void TRecentDialsLoader::ParseLine(const QByteArray& text, TLookUpEntry& entry)
{
    entry.Valid = 1;
    entry.ID = -1;
    const QList<QByteArray> values = SplitValues(text);
    const int count = int(values.size());
    if (count > 0)
        entry.NAME = CutLookUpText(values[0]);
    if (count > 1)
        entry.LOCATION = CutLookUpText(values[1]);
    if (count > 2)
        entry.IP_ADDR = CutLookUpText(values[2]);
    for (int channel = 1; channel <= 8 && channel + 2 < count; ++channel)
        entry.SetDial(channel, values[channel + 2]);
    if (count > 11) {
        bool ok = false;
        const int profile = values[11].toInt(&ok);
        entry.AUDIO_PROFILE = ok ? profile : -1;
    }
    if (count > 12)
        entry.CONTACT_NAME = CutLookUpText(values[12]);
    if (count > 13)
        entry.CONTACT_PHONE = CutLookUpText(values[13]);
}

void TRecentDialsLoader::AddEntry(const TLookUpEntry& entry, int limit)
{
    if (limit <= 0)
        return;
    while (Lines.size() > limit)
        Lines.removeLast();
    const QByteArray name = entry.NAME.toUpper();
    const QByteArray location = entry.LOCATION.toUpper();
    bool removed = false;
    for (int i = int(Lines.size()) - 1; i >= 0; --i) {
        TLookUpEntry stored;
        ClearLookUpEntry(stored);
        ParseLine(Lines[i], stored);
        if (stored.NAME.toUpper() == name && stored.LOCATION.toUpper() == location) {
            Lines.removeAt(i);
            removed = true;
        }
    }
    if (!removed && Lines.size() >= limit)
        Lines.removeLast();
    Lines.prepend(FormatLine(entry));
}

void TRecentDialsLoader::FillEntryList(TLookUpList& list) const
{
    list.clear();
    for (const QByteArray& line : Lines) {
        auto object = std::make_unique<TLookUpObj>();
        ParseLine(line, object->Entry);
        list.push_back(std::move(object));
    }
}

bool TRecentDialsLoader::AddToFile(const QString& fileName, const TLookUpEntry& entry, QString* error)
{
    TRecentDialsLoader loader;
    if (!loader.LoadFromFile(fileName, error))
        return false;
    loader.AddEntry(entry, MaxEntries);
    return loader.SaveToFile(fileName, error);
}

bool TRecentDialsLoader::LoadEntryList(const QString& fileName, TLookUpList& list, QString* error)
{
    list.clear();
    TRecentDialsLoader loader;
    if (!loader.LoadFromFile(fileName, error))
        return false;
    loader.FillEntryList(list);
    return true;
}

bool IsQueuedTimeAccepted(const QDateTime& queued, const QDateTime& now)
{
    return queued.isValid() && now.msecsTo(queued) >= -QueuedTimeSlackMs;
}
