/*
 * Keeps a short list of directory entries in a text file, newest first, and turns each entry into
 * one line of comma-separated values and back. The raw lines in Lines are the only state:
 * LoadFromFile fills them, AddEntry edits them and SaveToFile writes them, so a line that is
 * neither dropped nor replaced keeps its bytes. Lines are parsed only to compare names or to hand
 * entries out. AddToFile and LoadEntryList run the steps on a loader of their own, and a failed
 * load ends AddToFile before the save, so a file that could not be read is not overwritten.
 */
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

// Channels count from 1, so channel 8 lands in DIAL[7]; a number outside 1 to 8 changes nothing.
void TLookUpEntry::SetDial(int channel, const QByteArray& text)
{
    if (channel >= 1 && channel <= 8)
        DIAL[std::size_t(channel - 1)] = CutLookUpText(text);
}

void ClearLookUpEntry(TLookUpEntry& entry)
{
    // The fresh value empties every text but leaves ID and AUDIO_PROFILE at 0, and 0 is a real
    // audio profile, so both are set to -1 after it.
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
    // The console gets the text even when the caller passes no error string.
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
    // The cast keeps Latin-1 letters out of the test: 0xE9 compares as 233, where a signed char
    // would be negative and count as blank.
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
    // A blank line gives no values at all, not one empty value, so ParseLine then leaves every
    // text of the entry as it was.
    if (i >= n)
        return values;
    // One pass takes one value and the separator after it. The line "A ""B""",,5 gives three
    // values: A "B", an empty one (the unquoted loop stops at once on the second comma) and 5. A
    // blank alone also separates, so a bare a b is two values.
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

// Text is a whole entry as FormatLine writes it: the audio profile bare
// (an optional minus and digits), every other field in quotes with doubled
// quotes inside, commas between and nothing around them.
bool IsWholeEntry(const QByteArray& text, int fields, int profileField)
{
    const int n = int(text.size());
    int i = 0;
    for (int field = 0; field < fields; ++field) {
        if (field > 0) {
            if (i >= n || text[i] != ',')
                return false;
            ++i;
        }
        if (field == profileField) {
            if (i < n && text[i] == '-')
                ++i;
            // A minus without a digit after it is refused.
            const int digits = i;
            while (i < n && text[i] >= '0' && text[i] <= '9')
                ++i;
            if (i == digits)
                return false;
            continue;
        }
        if (i >= n || text[i] != '"')
            return false;
        // Runs from behind the opening quote to the first quote that is not doubled. Line breaks
        // pass as ordinary characters, which is what lets an entry joined from several lines
        // match.
        for (++i;; ++i) {
            if (i >= n)
                return false;
            if (text[i] != '"')
                continue;
            if (i + 1 < n && text[i + 1] == '"') {
                ++i;
                continue;
            }
            ++i;
            break;
        }
    }
    // Anything left after the last field means the text is more than one entry, so it is refused
    // too.
    return i == n;
}

} // namespace

bool TRecentDialsLoader::LoadFromFile(const QString& fileName, QString* error)
{
    // Emptied before anything can fail, so a failed load does not leave the lines of an earlier
    // file.
    Lines.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        Report("The recent dials file " + fileName + " cannot be read: " + file.errorString(), error);
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll returns what it got and cannot signal a failure itself; without this check a partly
    // read file would pass as complete and a later save would drop the rest.
    if (file.error() != QFileDevice::NoError) {
        Report("The recent dials file " + fileName + " cannot be read: " + file.errorString(), error);
        return false;
    }
    // Lines end in CR LF; a lone LF or CR ends one too. A line break inside
    // a quoted value belongs to the value when the lines it joins make one
    // whole entry as written; otherwise a line whose quotes do not balance
    // ends at its own line end, so a stray quote cannot take the entries
    // after it.
    struct TPhysicalLine {
        int Start;
        int End; // the break, or the end of the data
        bool OddQuotes;
    };
    QList<TPhysicalLine> physical;
    const int n = int(data.size());
    int start = 0;
    bool odd = false;
    // Goes one step past the data so that a last line without a break is still recorded.
    for (int i = 0; i <= n; ++i) {
        // A doubled quote flips the flag twice, so a complete line from FormatLine ends even.
        if (i < n && data[i] == '"')
            odd = !odd;
        if (i < n && data[i] != '\r' && data[i] != '\n')
            continue;
        // A break records its line even when that is empty; the end of the data records only text
        // left over, so a file ending in CR LF gives no extra empty line.
        if (i < n || start < n)
            physical.append({ start, i, odd });
        if (i + 1 < n && data[i] == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
        odd = false;
    }
    // Lines whose quote is not closed are told once per load: how many, and
    // the first of them.
    int unclosed = 0;
    int firstUnclosed = 0;
    for (int k = 0; k < physical.size(); ++k) {
        const TPhysicalLine& line = physical[k];
        if (line.OddQuotes) {
            // The quote closes in the first later line whose quotes do not
            // balance either.
            int last = k + 1;
            // Lines with even quotes in between may be the middle of the value. A name of A, a
            // break and B gives the line "A with one quote and then a line starting B" with an odd
            // count; the joined text keeps the break between them.
            while (last < physical.size() && !physical[last].OddQuotes)
                ++last;
            if (last < physical.size()) {
                const QByteArray joined = data.mid(line.Start, physical[last].End - line.Start);
                if (IsWholeEntry(joined, FieldCount, ProfileField)) {
                    Lines.append(joined);
                    // The loop's own step then moves on to the line after the joined ones.
                    k = last;
                    continue;
                }
            }
            if (unclosed++ == 0)
                firstUnclosed = k + 1;
        }
        Lines.append(data.mid(line.Start, line.End - line.Start));
    }
    if (unclosed > 0)
        Console().AddWarning("The recent dials file " + fileName.toLatin1() + ": " + QByteArray::number(unclosed)
            + (unclosed == 1 ? " line has" : " lines have") + " a quote that is not closed, the first line "
            + QByteArray::number(firstUnclosed) + "; each is read up to its line end");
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
    // The old file stays in place until commit renames the temporary one over it, and a short
    // write is caught before commit runs.
    if (file.write(data) != data.size() || !file.commit()) {
        Report("The recent dials file " + fileName + " cannot be written: " + file.errorString(), error);
        file.cancelWriting();
        return false;
    }
    return true;
}

// The order is what ParseLine reads by index: name, location and address at 0 to 2, the dials at 3
// to 10, the profile at 11, the contact at 12 and 13. Both must change together. Texts are not cut
// here but when a line is parsed.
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
    // Channel 1 is value 3 and channel 8 value 10; a shorter line ends the loop early.
    for (int channel = 1; channel <= 8 && channel + 2 < count; ++channel)
        entry.SetDial(channel, values[channel + 2]);
    if (count > 11) {
        bool ok = false;
        // Text that is no number becomes -1, because the 0 that toInt returns on failure would
        // name a real profile.
        const int profile = values[ProfileField].toInt(&ok);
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
    // Runs from the end so that removeAt does not shift lines still to be compared. Each stored
    // entry is cleared first, since ParseLine leaves missing fields alone.
    for (int i = int(Lines.size()) - 1; i >= 0; --i) {
        TLookUpEntry stored;
        ClearLookUpEntry(stored);
        ParseLine(Lines[i], stored);
        if (stored.NAME.toUpper() == name && stored.LOCATION.toUpper() == location) {
            Lines.removeAt(i);
            removed = true;
        }
    }
    // The list was cut to the limit above, so one removal is enough. With a limit of 20 and 20
    // lines, a new name drops the last one (19, then 20 again); a replaced entry has already made
    // the room.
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
    // msecsTo is negative when the queued time has passed. A start 60 s ago gives -60000 and is
    // accepted, one 90 s ago gives -90000 and is refused; exactly -86400 still passes.
    return queued.isValid() && now.msecsTo(queued) >= -QueuedTimeSlackMs;
}
