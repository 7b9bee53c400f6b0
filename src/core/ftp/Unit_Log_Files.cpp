/*
 * Supplies the pieces for importing a unit's log files: numbered file names, line parsing, FTP
 * settings and a bookmark for each serial. File numbers are 32-bit, written as eight hex digits,
 * and the name functions convert between the two to step through a run of files. SplitCommaText
 * breaks a log line into fields, which ParseUnitLogLine picks by position. The FTP options are
 * built afresh from the current settings on each call. The bookmark's reader and writer must agree
 * on the encoding marker.
 */
#include "ftp/Unit_Log_Files.h"

#include "platform/Ini_File.h"
#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h"

#include <QDateTime>
#include <algorithm>

namespace {

constexpr int NumberedNameLength = 16; // "log_" + 8 + ".txt"

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

QByteArray NumberedName(quint32 n)
{
    // A 32-bit number has at most eight hex digits, so the name keeps its fixed length: 26 gives
    // log_0000001a.txt.
    return "log_" + QByteArray::number(n, 16).rightJustified(8, '0') + ".txt";
}

// Expects a name that passed IsNumberedLogFileName; text that is not hex would come back as 0.
quint32 NumberOf(const QByteArray& name)
{
    return name.mid(4, 8).toUInt(nullptr, 16);
}

// Two digits at Pos, or -1.
int TwoDigits(const QByteArray& line, int pos)
{
    if (line.size() < pos + 2)
        return -1;
    const char a = line.at(pos);
    const char b = line.at(pos + 1);
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

bool WholeNumber(const QByteArray& text, qint32& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

bool IsNumberedLogFileName(const QByteArray& name)
{
    if (name.size() != NumberedNameLength || !name.startsWith("log_") || !name.endsWith(".txt"))
        return false;
    // The length check above makes positions 4 to 11 readable. Upper-case digits are refused
    // because NumberedName builds lower-case names and the searches compare bytes.
    for (int i = 4; i < 12; ++i)
        if (!IsLowerHex(name.at(i)))
            return false;
    return true;
}

bool IsAcceptedLogFileName(const QByteArray& name)
{
    return name == UnitCurrentLogName || IsNumberedLogFileName(name);
}

QByteArray NextLogFileName(const QByteArray& name)
{
    // Unsigned arithmetic wraps, so log_ffffffff.txt is followed by log_00000000.txt.
    return NumberedName(NumberOf(name) + 1u);
}

QByteArray PreviousLogFileName(const QByteArray& name)
{
    return NumberedName(NumberOf(name) - 1u);
}

// Finds where the run of files begins, even when the numbering has wrapped. With 00000000,
// 00000001, fffffffe and ffffffff listed, it starts at 00000000, steps back to ffffffff and
// fffffffe, and stops because fffffffd is absent. Without a numbered name the result is empty.
QByteArray FindFirstLogFile(const QList<QByteArray>& listing)
{
    QList<QByteArray> sorted = listing;
    // With fixed-width lower-case hex, byte order is also number order; the binary search below
    // needs the sorting too.
    std::sort(sorted.begin(), sorted.end());
    const auto first = std::find_if(sorted.cbegin(), sorted.cend(), IsNumberedLogFileName);
    if (first == sorted.cend())
        return {};
    QByteArray name = *first;
    // At most one step per listed name, so a listing of all numbers ends.
    for (qsizetype steps = 0; steps < sorted.size(); ++steps) {
        const QByteArray previous = PreviousLogFileName(name);
        if (!std::binary_search(sorted.cbegin(), sorted.cend(), previous))
            break;
        name = previous;
    }
    return name;
}

// Blanks separate items just as commas do, so "a b,c" gives three items and "a,,b" gives an empty
// one in the middle. Inside quotes both are plain text, and a doubled quote stands for one.
QList<QByteArray> SplitCommaText(const QByteArray& text)
{
    QList<QByteArray> items;
    const char* p = text.constData();
    const char* end = p + text.size();
    auto skipBlanks = [&] {
        // The cast keeps bytes past ASCII from counting as blanks where char is signed.
        while (p < end && quint8(*p) <= ' ')
            ++p;
    };
    skipBlanks();
    while (p < end) {
        QByteArray item;
        if (*p == '"') {
            ++p;
            while (p < end) {
                if (*p == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        item.append('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.append(*p++);
            }
        } else {
            const char* start = p;
            while (p < end && quint8(*p) > ' ' && *p != ',')
                ++p;
            item = QByteArray(start, p - start);
        }
        items.append(item);
        skipBlanks();
        if (p < end && *p == ',') {
            // A comma at the very end still announces one more, empty item; the loop would stop
            // without adding it.
            if (p + 1 == end)
                items.append(QByteArray());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

bool ParseUnitLogLine(const QByteArray& line, TUnitLogLine& out)
{
    out = TUnitLogLine();
    const int day = TwoDigits(line, 0), month = TwoDigits(line, 3), year = TwoDigits(line, 6);
    const int hour = TwoDigits(line, 9), minute = TwoDigits(line, 12), second = TwoDigits(line, 15);
    const QDate date(2000 + year, month, day);
    const QTime time(hour, minute, second);
    // The year needs its own check: a failed read of -1 would make 1999, a valid year. A line
    // without a usable date can still be parsed; it only leaves HasDate unset.
    if (day >= 0 && month >= 0 && year >= 0 && date.isValid() && time.isValid()) {
        out.HasDate = true;
        out.DateTime = DateTimeToDayNumber(QDateTime(date, time));
    }

    const QList<QByteArray> fields = SplitCommaText(line);
    if (fields.size() < 9)
        return false;
    if (!WholeNumber(fields.at(6), out.Slot) || !WholeNumber(fields.at(7), out.LogCode))
        return false;
    out.Cleared = fields.at(5) == "R";
    static const char* const severities[] = { "NO", "MI", "MA", "CR" };
    for (int i = 0; i < 4; ++i)
        if (fields.at(8) == severities[i])
            out.Severity = i;

    // The parameters begin after the first ten fields and one separator each.
    qsizetype start = 0;
    // The parameters are cut from the raw line because they may hold blanks, which SplitCommaText
    // would split at. The sum gives the right position when the leading fields are unquoted and
    // one separator follows each.
    for (int i = 0; i < 10 && i < fields.size(); ++i)
        start += fields.at(i).size() + 1;
    const QByteArray rest = start < line.size() ? line.mid(start) : QByteArray();
    const qsizetype comma = rest.indexOf(',');
    // The first comma divides the two, so "a,b,c" gives "a" and "b,c"; each is cut to 50 bytes.
    out.Param1 = (comma < 0 ? rest : rest.left(comma)).left(50);
    out.Param2 = comma < 0 ? QByteArray() : rest.mid(comma + 1).left(50);
    return true;
}

QByteArray MapLogParameter(const QByteArray& text, int logCode, int unitType)
{
    if (!HasOffsetLogCodes(unitType))
        return text;
    if (logCode == 14)
        return {};
    if (logCode == 15) {
        static const char* const names[] = { "STANDBY", "X21", "IP", "ISDN", "SIP" };
        // The match is on the exact text: "2" becomes "IP", while "5" or "02" falls through
        // unchanged.
        for (int i = 0; i < 5; ++i)
            if (text == QByteArray::number(i))
                return names[i];
    }
    return text;
}

namespace {

QByteArray OptionOr(const char* key, const char* def)
{
    const QString value = ReadConfigOption(QStringLiteral("ConfigOptions"), QString::fromLatin1(key));
    if (IsNotFound(value))
        return def;
    return value.toLatin1();
}

} // namespace

QByteArray UnitFtpUser()
{
    return OptionOr("UnitFTPUser", "user");
}

QByteArray UnitFtpPassword()
{
    return OptionOr("UnitFTPPassword", "quiltmob");
}

TFtpOptions UnitFtpOptions(const QByteArray& host)
{
    TFtpOptions o;
    o.Host = host;
    o.Port = 21;
    o.User = UnitFtpUser();
    o.Password = UnitFtpPassword();
    o.Passive = PassiveFTP;
    o.TimeoutMs = FTPTimeout;
    o.BytesPerSecond = FTPBandwidthThrottle;
    return o;
}

QByteArray UnitFtpPath(const QByteArray& folder, const QByteArray& name)
{
    // An empty folder must not leave a leading slash, so the name stays relative to the login
    // folder.
    return folder.isEmpty() ? name : folder + "/" + name;
}

TFtpOptions UnlimitedUnitFtpOptions(const QByteArray& host)
{
    TFtpOptions o = UnitFtpOptions(host);
    o.BytesPerSecond = 0;
    return o;
}

// ---- Import bookmark -----------------------------------------------------------

namespace {

const char* const EntryEncodingKey = "LastLogEntryEncoding";
const char* const PercentEncoding = "percent";

QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

QString LastLogFileName()
{
    // The name is joined directly, so GetDataFolder has to end with a separator.
    return GetDataFolder() + QStringLiteral("LastLog.ini");
}

TLogBookmark ReadLogBookmark(const QString& iniFile, const QByteArray& serial)
{
    // No cut of long values: an encoded line may pass the usual length.
    const platform::TIniFile ini(iniFile, 0);
    const QString section = QString::fromLatin1(serial);
    TLogBookmark b;
    b.File = ini.ReadString(section, Key("LastFile"), {}).toLatin1();
    b.LastLine = ini.ReadString(section, Key("LastLogEntry"), {}).toLatin1();
    b.Count = ini.ReadInteger(section, Key("LastLogLineNumber"), 0);
    // Decoding depends on the marker: an entry without it is taken as written, so a literal "%20"
    // in it stays.
    if (ini.ReadString(section, Key(EntryEncodingKey), {}).compare(Key(PercentEncoding), Qt::CaseInsensitive) == 0)
        b.LastLine = QByteArray::fromPercentEncoding(b.LastLine);
    return b;
}

bool WriteLogBookmark(const QString& iniFile, const QByteArray& serial, const TLogBookmark& bookmark)
{
    platform::TIniFile ini(iniFile, 0);
    // Blanks, quotes, line breaks, '%' and every byte past ASCII go encoded.
    const QByteArray entry = bookmark.LastLine.toPercentEncoding("/:,");
    // The marker goes out together with the entry; without it ReadLogBookmark would return the
    // encoded text. For example, "7/1 5%" is stored as "7/1%205%25".
    return ini.WriteStrings(QString::fromLatin1(serial),
        { { Key("LastFile"), QString::fromLatin1(bookmark.File) }, { Key("LastLogEntry"), QString::fromLatin1(entry) },
            { Key("LastLogLineNumber"), QString::number(bookmark.Count) },
            { Key(EntryEncodingKey), Key(PercentEncoding) } });
}
