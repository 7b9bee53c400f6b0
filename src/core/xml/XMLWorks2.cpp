/*
 * Writes objects as element text and reads them back, driven by property tables whose entries
 * carry getters and setters. Writing runs from ObjectPropertiesToXML through PropertyToXMLText,
 * and reading from GetElementContent through ForEachElement to XMLTextToProperty; nested objects
 * and collections recurse through the same path. The search functions share 1-based cursors in
 * which 0 means nothing was found. Number and date texts depend on the shared XMLFormatSettings,
 * so a text must be read under the settings it was written with. Conversion errors are wrapped on
 * the way up with the element or property concerned.
 */
#include "xml/XMLWorks2.h"

#include "platform/File_Replace.h"

#include <cstring>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

const QByteArray kCRLF = "\r\n";
constexpr qint64 kMSecsPerDay = 86400000;
constexpr qint64 kDateDelta = 2415019; // Julian day of 30 December 1899

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool SameText(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as blanks.
bool IsBlankOrControl(char c) { return quint8(c) <= 0x20; }

QByteArray Trim(const QByteArray& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && IsBlankOrControl(text[start]))
        ++start;
    while (end > start && IsBlankOrControl(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

[[noreturn]] void ConvertFail(const QByteArray& text, const char* what)
{
    // Never returns, so callers may go on after it as if the conversion had succeeded.
    throw EConvertError("'" + text + "' is not a valid " + what);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Upper(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses an integer text the way the reader accepts it: blanks around,
// optional sign, decimal digits or "$"/"0x" hexadecimal. Hexadecimal may use
// all 64 (or 32) bits. Returns false when the text is not such a number or
// does not fit.
bool ParseInteger(const QByteArray& raw, int bits, qint64& out)
{
    const QByteArray t = raw.trimmed();
    qsizetype i = 0;
    bool neg = false;
    // The sign comes before a hexadecimal prefix, as in "-$10", which gives -16.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        neg = t[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < t.size() && t[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digit after it is not a number; neither is empty text.
    if (i >= t.size())
        return false;
    quint64 value = 0;
    const quint64 hexLimit = bits == 64 ? std::numeric_limits<quint64>::max() : 0xFFFFFFFFull;
    for (; i < t.size(); ++i) {
        if (hex) {
            const int d = HexDigit(t[i]);
            // Tested before the shift, which would push the top digit out. At 32 bits "$FFFFFFFF"
            // passes, while a ninth significant digit fails; leading zeros do no harm.
            if (d < 0 || value > (hexLimit >> 4))
                return false;
            value = (value << 4) | quint64(d);
        } else {
            if (t[i] < '0' || t[i] > '9')
                return false;
            const int d = t[i] - '0';
            // Rearranged so that the test itself cannot overflow: value * 10 + d must stay within
            // 64 unsigned bits.
            if (value > (std::numeric_limits<quint64>::max() - quint64(d)) / 10)
                return false;
            value = value * 10 + quint64(d);
        }
    }
    if (hex) {
        // A hexadecimal text gives the bit pattern, so at 32 bits "$FFFFFFFF" reads as -1.
        qint64 v = bits == 64 ? qint64(value) : qint64(qint32(quint32(value)));
        out = neg ? -v : v;
        return true;
    }
    const quint64 maxPos = bits == 64 ? quint64(std::numeric_limits<qint64>::max()) : quint64(INT32_MAX);
    if (neg) {
        // The negative range is one larger: at 32 bits "-2147483648" is accepted and "2147483648"
        // is not.
        if (value > maxPos + 1)
            return false;
        // The lowest value is set directly, since its magnitude does not fit in qint64 at 64 bits
        // and could not be negated.
        out = value == maxPos + 1 ? (bits == 64 ? std::numeric_limits<qint64>::min() : qint64(INT32_MIN))
                                  : -qint64(value);
    } else {
        if (value > maxPos)
            return false;
        out = qint64(value);
    }
    return true;
}

// ---- Dates ------------------------------------------------------------------

struct DateParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

// Splits a day number into calendar and clock parts. The fraction counts forward from midnight
// even for negative days, so -1.25 is 29 December 1899 at 06:00.
DateParts DecodeDateTime(double value)
{
    DateParts p;
    double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMSecsPerDay));
    // Rounding to milliseconds can reach a full day: 1.9999999999 gives 86400000 and becomes day 2
    // at midnight. Without the carry the hour would be 24.
    if (ms >= kMSecsPerDay) {
        ms -= kMSecsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    const QDate d = QDate::fromJulianDay(qint64(whole) + kDateDelta);
    p.Year = d.year();
    p.Month = d.month();
    p.Day = d.day();
    p.Hour = int(ms / 3600000);
    p.Min = int(ms / 60000 % 60);
    p.Sec = int(ms / 1000 % 60);
    p.MSec = int(ms % 1000);
    return p;
}

// NaN reports an impossible date such as 31 February or a year outside 1 to 9999; ScanDate tests
// for it. 1 January 1900 gives 2.
double EncodeDate(int y, int m, int d)
{
    const QDate date(y, m, d);
    if (!date.isValid() || y < 1 || y > 9999)
        return std::numeric_limits<double>::quiet_NaN();
    return double(date.toJulianDay() - kDateDelta);
}

// Checks no ranges; ScanTime does so first. Noon gives 43200000 / 86400000 = 0.5.
double EncodeTime(int h, int n, int s, int ms) { return double(((h * 60 + n) * 60 + s) * 1000 + ms) / kMSecsPerDay; }

// The counterpart of DecodeDateTime: before day 0 the time is subtracted, so day -1 at 06:00
// becomes -1.25.
double CombineDateTime(double date, double time) { return date < 0 ? date - time : date + time; }

QByteArray Pad(int value, int width) { return QByteArray::number(value).rightJustified(width, '0'); }

// Formats with the letters of TXMLFormatSettings (case-insensitive).
QByteArray FormatParts(const DateParts& p, const QByteArray& format)
{
    const TXMLFormatSettings& fs = XMLFormatSettings();
    // Looked up before the loop because the hour usually stands in front of the marker and must
    // already know about it.
    const bool ampm = format.toLower().contains("ampm") || format.toLower().contains("am/pm");
    QByteArray out;
    qsizetype i = 0;
    // Counts how often the letter repeats from the current position; the count selects the
    // padding.
    auto run = [&](char c) {
        qsizetype n = 0;
        while (i + n < format.size() && Upper(format[i + n]) == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const char c = Upper(format[i]);
        // Both markers are tested ahead of the single letters, or their M would be written as the
        // month.
        if (format.mid(i, 5).toLower() == "am/pm") {
            out += p.Hour < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        if (format.mid(i, 4).toLower() == "ampm") {
            out += p.Hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        qsizetype n = 0;
        switch (c) {
        case 'D':
            n = run('D');
            out += n >= 2 ? Pad(p.Day, 2) : QByteArray::number(p.Day);
            break;
        case 'M':
            n = run('M');
            out += n >= 2 ? Pad(p.Month, 2) : QByteArray::number(p.Month);
            break;
        case 'Y':
            n = run('Y');
            // One or two letters give the last two digits of the year, more give four: 2005 is
            // "05" or "2005".
            out += n <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
            break;
        case 'H': {
            n = run('H');
            int h = p.Hour;
            if (ampm) {
                // The 12-hour clock has no zero: hour 0 and hour 12 both show as 12, and 13 shows
                // as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n >= 2 ? Pad(h, 2) : QByteArray::number(h);
            break;
        }
        case 'N':
            // Minutes use N, because M is taken by the month.
            n = run('N');
            out += n >= 2 ? Pad(p.Min, 2) : QByteArray::number(p.Min);
            break;
        case 'S':
            n = run('S');
            out += n >= 2 ? Pad(p.Sec, 2) : QByteArray::number(p.Sec);
            break;
        case 'Z':
            n = run('Z');
            out += n >= 3 ? Pad(p.MSec, 3) : QByteArray::number(p.MSec);
            break;
        case '/':
            // The slash and the colon stand for the configured separators and are not copied as
            // they are.
            n = 1;
            out += fs.DateSeparator;
            break;
        case ':':
            n = 1;
            out += fs.TimeSeparator;
            break;
        default:
            n = 1;
            out += format[i];
        }
        // Each branch sets n to at least 1, so the loop moves on for any format.
        i += n;
    }
    return out;
}

enum class DateOrder { DMY, MDY, YMD };

// The first D, M or Y in the short date format decides the order in which ScanDate takes its
// numbers. A format with none of them counts as day first.
DateOrder CurrentDateOrder()
{
    for (char c : XMLFormatSettings().ShortDateFormat) {
        switch (Upper(c)) {
        case 'D': return DateOrder::DMY;
        case 'M': return DateOrder::MDY;
        case 'Y': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::DMY;
}

struct Scanner {
    // A reference, so the text must live longer than the scanner.
    const QByteArray& t;
    qsizetype pos = 0;
    void SkipBlanks()
    {
        // Skips spaces only; a tab or line break ends the scan and makes the text invalid.
        while (pos < t.size() && t[pos] == ' ')
            ++pos;
    }
    bool Number(int& value, int& digits)
    {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
            // Digits after the ninth are counted but not added, which keeps value within an int.
            // The run is still consumed and then reported as a failure.
            if (digits < 9)
                value = value * 10 + (t[pos] - '0');
            ++digits;
            ++pos;
        }
        return digits > 0 && digits <= 9;
    }
    bool Char(char c)
    {
        SkipBlanks();
        if (pos < t.size() && t[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos >= t.size();
    }
};

// Reads two or three numbers joined by the date separator. On failure the position goes back to
// the start, which lets XMLTextToDateTime try the same text as a time.
bool ScanDate(Scanner& s, double& out)
{
    const qsizetype start = s.pos;
    const char sep = XMLFormatSettings().DateSeparator;
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int count = 0;
    if (!s.Number(n[0], digits[0])) {
        s.pos = start;
        return false;
    }
    count = 1;
    if (s.Char(sep) && s.Number(n[1], digits[1])) {
        count = 2;
        // A third number is optional. If it does not follow, the position returns to the end of
        // the second, and the leftover is judged by the caller.
        const qsizetype save = s.pos;
        if (s.Char(sep) && s.Number(n[2], digits[2]))
            count = 3;
        else
            s.pos = save;
    }
    if (count < 2) {
        s.pos = start;
        return false;
    }
    int y, m, d;
    const int thisYear = QDate::currentDate().year();
    int yearDigits = 4;
    const DateOrder order = CurrentDateOrder();
    // With two numbers the year is the current one. Year-first order then reads month and day,
    // like month-first order.
    if (count == 2) {
        y = thisYear;
        if (order == DateOrder::MDY || order == DateOrder::YMD) {
            m = n[0];
            d = n[1];
        } else {
            d = n[0];
            m = n[1];
        }
    } else {
        switch (order) {
        case DateOrder::MDY: m = n[0]; d = n[1]; y = n[2]; yearDigits = digits[2]; break;
        case DateOrder::YMD: y = n[0]; m = n[1]; d = n[2]; yearDigits = digits[0]; break;
        default: d = n[0]; m = n[1]; y = n[2]; yearDigits = digits[2]; break;
        }
        if (yearDigits <= 2) {
            // Two-digit years fall within 50 years either side of now.
            const int base = thisYear - 50;
            y += base / 100 * 100;
            if (y < base)
                y += 100;
        }
    }
    // Also refuses days the month does not have. The position is then reset as for any other
    // failure.
    const double date = EncodeDate(y, m, d);
    if (std::isnan(date)) {
        s.pos = start;
        return false;
    }
    out = date;
    return true;
}

// Reads hour, minute, optional second and fraction, and an optional AM/PM. Like ScanDate it
// restores the position when it fails.
bool ScanTime(Scanner& s, double& out)
{
    const qsizetype start = s.pos;
    const char sep = XMLFormatSettings().TimeSeparator;
    int h = 0, n = 0, sec = 0, ms = 0, dig = 0;
    if (!s.Number(h, dig)) {
        s.pos = start;
        return false;
    }
    if (s.Char(sep)) {
        // A separator promises another number, so "12:" fails instead of reading as 12 o'clock.
        if (!s.Number(n, dig)) {
            s.pos = start;
            return false;
        }
        if (s.Char(sep)) {
            if (!s.Number(sec, dig)) {
                s.pos = start;
                return false;
            }
            if (s.Char(XMLFormatSettings().DecimalSeparator)) {
                if (!s.Number(ms, dig) || dig > 3) {
                    s.pos = start;
                    return false;
                }
                // The fraction counts from the left: "5" means 500 milliseconds and "05" means 50.
                for (; dig < 3; ++dig)
                    ms *= 10;
            }
        }
    } else {
        // A lone number is no time unless AM/PM follows.
        s.SkipBlanks();
        const QByteArray rest = s.t.mid(s.pos).toUpper();
        // Checks just the first letter. Text that merely begins with A or P is left unread further
        // down and makes the caller refuse it.
        if (!rest.startsWith('A') && !rest.startsWith('P')) {
            s.pos = start;
            return false;
        }
    }
    s.SkipBlanks();
    const QByteArray rest = s.t.mid(s.pos).toUpper();
    int ampm = 0;
    if (rest.startsWith("AM") || rest.startsWith("PM")) {
        ampm = rest[0] == 'A' ? 1 : 2;
        s.pos += 2;
    } else if (rest == "A" || rest == "P" || rest.startsWith("A ") || rest.startsWith("P ")) {
        ampm = rest[0] == 'A' ? 1 : 2;
        s.pos += 1;
    }
    if (ampm) {
        if (h < 1 || h > 12) {
            s.pos = start;
            return false;
        }
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13. Hours outside 1 to 12 were refused
        // just before.
        h = (h % 12) + (ampm == 2 ? 12 : 0);
    }
    if (h > 23 || n > 59 || sec > 59 || ms > 999) {
        s.pos = start;
        return false;
    }
    out = EncodeTime(h, n, sec, ms);
    return true;
}

// ---- Floats -------------------------------------------------------------------

QByteArray WithSeparator(QByteArray text)
{
    const char sep = XMLFormatSettings().DecimalSeparator;
    // The text is built with a point first; it occurs at most once, so replacing it is enough.
    if (sep != '.')
        text.replace('.', sep);
    return text;
}

// ---- Elements ------------------------------------------------------------------

// Appends "<name>value</name>" and CR LF in place (a nested collection's
// text can be large; joining it with operator+ copies it several times).
void AppendEnclosedLine(QByteArray& out, const QByteArray& name, const QByteArray& value)
{
    out += '<';
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += '>';
    out += kCRLF;
}

TXMLObjectRef ObjectOf(TXMLPersistent& owner, const TXMLPropInfo& prop)
{
    // A property without a getter gives a reference that holds nothing, which the writers turn
    // into empty text.
    return prop.GetObj ? prop.GetObj(owner) : TXMLObjectRef{};
}

// Picks the writer by what the reference holds, with Persistent first. ObjectFromXML tests in the
// same order, and the two must stay alike or a text is read by a different class than wrote it.
QByteArray ObjectToXML(const TXMLObjectRef& ref)
{
    if (ref.Persistent)
        return ref.Persistent->ToXML();
    if (ref.Object) {
        if (auto* c = dynamic_cast<TXMLCollection*>(ref.Object))
            return c->ToXML();
        if (auto* i = dynamic_cast<TXMLCollectionItem*>(ref.Object))
            return i->ToXML();
        // Just the properties, without the object's own element, because the caller encloses the
        // text in the property's element.
        if (auto* o = dynamic_cast<TXMLObject*>(ref.Object))
            return o->PropertiesToXML();
        return {};
    }
    if (ref.StringList) {
        // The comma text: items with blanks, commas or quotes are quoted,
        // quotes inside doubled.
        QByteArray out;
        for (qsizetype i = 0; i < ref.StringList->size(); ++i) {
            const QByteArray& s = ref.StringList->at(i);
            if (i)
                out += ',';
            // A list of one empty item is written as "" so that it reads back.
            bool quote = s.isEmpty() && ref.StringList->size() == 1;
            for (char c : s)
                if (quint8(c) <= ' ' || c == ',' || c == '"')
                    quote = true;
            if (quote) {
                QByteArray q = s;
                // The item say "x" is written as "say ""x""", with outer quotes and the inner ones
                // doubled.
                q.replace("\"", "\"\"");
                out += '"' + q + '"';
            } else {
                out += s;
            }
        }
        // Escaped after quoting, since the quotes themselves need escaping. Reading undoes this in
        // reverse, unescaping before ParseCommaText.
        return XMLEscape(out);
    }
    return {};
}

// Splits comma text into items. Blanks outside quotes separate items as commas do, so a b gives
// two items, which is why the writer quotes items that contain blanks.
QList<QByteArray> ParseCommaText(const QByteArray& text)
{
    QList<QByteArray> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && quint8(text[i]) <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QByteArray item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    // Two quotes in a row stand for one and do not end the item.
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && quint8(text[i]) > ' ' && text[i] != ',')
                item += text[i++];
        }
        out.append(item);
        skipBlanks();
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
            // A comma at the very end announces one more item, an empty one: "a," gives two items.
            if (i >= n)
                out.append(QByteArray());
        }
    }
    return out;
}

// Fills the object that is already there and creates none. A string list is replaced as a whole,
// not appended to.
void ObjectFromXML(const TXMLObjectRef& ref, const QByteArray& content)
{
    if (ref.Persistent) {
        ref.Persistent->FromXML(content);
    } else if (ref.Object) {
        if (auto* c = dynamic_cast<TXMLCollection*>(ref.Object))
            c->FromXML(content);
        else if (auto* i = dynamic_cast<TXMLCollectionItem*>(ref.Object))
            i->FromXML(content);
        else if (auto* o = dynamic_cast<TXMLObject*>(ref.Object))
            o->PropertiesFromXML(content);
    } else if (ref.StringList) {
        *ref.StringList = ParseCommaText(XMLUnescape(content));
    }
}

bool IsType(const TXMLPropInfo& prop, const char* name) { return SameText(prop.TypeName, name); }

// Exchanges the lowest and the third byte and drops the fourth. It is its own inverse for 24-bit
// values, so writing and reading share it: 0x0000FF becomes 0xFF0000 and back.
quint32 SwapRGB(quint32 v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

QByteArray ErrorMessage(const std::exception& e)
{
    if (auto* x = dynamic_cast<const EXMLException*>(&e))
        return x->Message();
    if (auto* c = dynamic_cast<const EConvertError*>(&e))
        return c->Message();
    return QByteArray(e.what());
}

// The loop shared by objects and collections: each element of content is
// handed to handle(tag, element content).
template <class Handle>
void ForEachElement(const QByteArray& content, Handle handle)
{
    // One cursor finds the next tag name, the other cuts out the element of that name. They are
    // separate because finding the name moves past the start tag, which ExtractElement needs to
    // see.
    int tagCursor = 1;
    int elementCursor = 1;
    // Declared outside the try block so that the message below can name the element that failed.
    QByteArray tag;
    try {
        do {
            tag = GetTextBetween(content, "<", ">", tagCursor);
            // An element that is not closed comes back empty and sets the cursor to 0. It is still
            // handed over, and then the loop ends.
            const QByteArray element = ExtractElement(content, tag, elementCursor);
            if (!tag.isEmpty())
                handle(tag, element);
            // Jumps behind the end tag, so tags nested in the element are not visited at this
            // level.
            tagCursor = elementCursor;
        } while (tagCursor != 0 && tagCursor <= content.size());
    } catch (const EXMLException&) {
        // Passed on unchanged, because it already names the place of the error.
        throw;
    } catch (const std::exception& e) {
        throw EXMLException("(" + ErrorMessage(e) + ")Error Processing XML - " + tag);
    }
}

} // namespace

// ---- Formats -----------------------------------------------------------------------

TXMLFormatSettings& XMLFormatSettings()
{
    // A single instance handed out by reference: a change affects all later conversions, including
    // texts written earlier and read afterwards.
    static TXMLFormatSettings settings;
    return settings;
}

// Day numbers beyond the years 1 to 9999 (and NaN) have no date form; they
// are written as plain numbers, which the date reader refuses.
static bool HasDateForm(double value) { return std::isfinite(value) && std::fabs(value) < 2958466.0; }

QByteArray XMLDateToText(double value)
{
    if (!HasDateForm(value))
        return XMLFloatToText(value);
    return FormatParts(DecodeDateTime(value), XMLFormatSettings().ShortDateFormat);
}

QByteArray XMLTimeToText(double value)
{
    if (!HasDateForm(value))
        return XMLFloatToText(value);
    return FormatParts(DecodeDateTime(value), XMLFormatSettings().LongTimeFormat);
}

// Leaves out the time when it is midnight to the millisecond, so whole days are written as a bare
// date. XMLTextToDateTime reads both forms.
QByteArray XMLDateTimeToText(double value)
{
    if (!HasDateForm(value))
        return XMLFloatToText(value);
    const DateParts p = DecodeDateTime(value);
    QByteArray out = FormatParts(p, XMLFormatSettings().ShortDateFormat);
    if (p.Hour || p.Min || p.Sec || p.MSec)
        out += ' ' + FormatParts(p, XMLFormatSettings().LongTimeFormat);
    return out;
}

// The whole text read by one scanner, blanks around allowed.
static double ScanWhole(const QByteArray& text, bool (*scan)(Scanner&, double&), const char* what)
{
    Scanner s{text};
    double value = 0;
    // Text left over after a valid beginning is an error, not ignored.
    if (!scan(s, value) || !s.AtEnd())
        ConvertFail(text, what);
    return value;
}

double XMLTextToDate(const QByteArray& text) { return ScanWhole(text, ScanDate, "date"); }

double XMLTextToTime(const QByteArray& text) { return ScanWhole(text, ScanTime, "time"); }

double XMLTextToDateTime(const QByteArray& text)
{
    Scanner s{text};
    double date = 0, time = 0;
    // A failed date scan has put the position back, so the time scan starts from the beginning. A
    // lone time belongs to day 0.
    if (ScanDate(s, date)) {
        if (!s.AtEnd() && !ScanTime(s, time))
            ConvertFail(text, "date and time");
    } else if (!ScanTime(s, time)) {
        ConvertFail(text, "date and time");
    }
    if (!s.AtEnd())
        ConvertFail(text, "date and time");
    return CombineDateTime(date, time);
}

// Writes up to 15 significant digits, so the last bits of a double may not survive. NaN and
// infinities get names that XMLTextToFloat knows.
QByteArray XMLFloatToText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Also catches negative zero, which would otherwise be written with a sign.
    if (value == 0)
        return "0";
    // Digits and decimal exponent of the value rounded to 15 digits.
    char buf[40];
    // One digit before the point and 14 after it. 1234.5 leaves the digits 12345 with exp10 3 and
    // exponent 4, and becomes "1234.5".
    std::snprintf(buf, sizeof buf, "%.14e", value);
    QByteArray sci(buf);
    const bool neg = sci.startsWith('-');
    if (neg)
        sci.remove(0, 1);
    const qsizetype e = sci.indexOf('e');
    const int exp10 = sci.mid(e + 1).toInt(); // value = d.ddd * 10^exp10
    QByteArray digits = sci.left(e);
    digits.remove(1, 1); // drop the point
    // Keeps at least one digit; trailing zeros needed in front of the point are added again below.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const int exponent = exp10 + 1; // value = 0.ddd * 10^exponent
    QByteArray out;
    // 1E15 has exponent 16 and is written in this form, 1E14 is written in full. On the small side
    // 0.0001 is plain and 0.00001 becomes "1E-5".
    if (exponent > 15 || exponent < -3) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += '.' + digits.mid(1);
        out += 'E' + QByteArray::number(exp10);
    } else if (exponent <= 0) {
        // For 0.0001 the exponent is -3, so three zeros go between the point and the digit.
        out = "0." + QByteArray(-exponent, '0') + digits;
    } else if (digits.size() <= exponent) {
        // 1500 has the digits 15 and exponent 4, so two zeros are added.
        out = digits + QByteArray(exponent - digits.size(), '0');
    } else {
        out = digits.left(exponent) + '.' + digits.mid(exponent);
    }
    if (neg)
        out.prepend('-');
    return WithSeparator(out);
}

// Copies the accepted characters into c with a point as separator, then converts that copy. The
// strict scan keeps out forms that strtod would take, such as hexadecimal.
double XMLTextToFloat(const QByteArray& text)
{
    const QByteArray t = Trim(text);
    const QByteArray up = t.toUpper();
    if (up == "NAN")
        return std::numeric_limits<double>::quiet_NaN();
    if (up == "INF" || up == "+INF")
        return std::numeric_limits<double>::infinity();
    if (up == "-INF")
        return -std::numeric_limits<double>::infinity();
    // Sign, digits, one decimal separator, digits, optional exponent.
    const char sep = XMLFormatSettings().DecimalSeparator;
    QByteArray c;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        c += t[i++];
    int mantissaDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        c += t[i++];
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == sep) {
        c += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            c += t[i++];
            ++mantissaDigits;
        }
    }
    // Digits on one side of the separator are enough: ".5" and "5." pass, a lone sign or separator
    // does not.
    if (mantissaDigits == 0)
        ConvertFail(text, "floating point value");
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            c += t[i++];
        int expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            c += t[i++];
            ++expDigits;
        }
        if (!expDigits)
            ConvertFail(text, "floating point value");
    }
    // Also refuses a wrong separator: with a point configured, "1,5" stops at the comma.
    if (i != t.size())
        ConvertFail(text, "floating point value");
    const double v = std::strtod(c.constData(), nullptr);
    // An overflow such as "1E999" is an error; infinity must be written by name.
    if (std::isinf(v))
        ConvertFail(text, "floating point value");
    return v;
}

qint32 XMLTextToInt(const QByteArray& text)
{
    qint64 v = 0;
    if (!ParseInteger(text, 32, v))
        ConvertFail(text, "integer value");
    return qint32(v);
}

qint64 XMLTextToInt64(const QByteArray& text)
{
    qint64 v = 0;
    if (!ParseInteger(text, 64, v))
        ConvertFail(text, "integer value");
    return v;
}

// ---- Property tables ---------------------------------------------------------------

bool TXMLPropInfo::ReadOnly() const
{
    switch (Kind) {
    case TXMLPropKind::Float: return !SetFloat;
    case TXMLPropKind::String: return !SetStr;
    // Objects and interfaces have no setter and report read-only, yet their content can be loaded.
    // XMLTextToProperty makes an exception for them.
    case TXMLPropKind::Object:
    case TXMLPropKind::Interface: return true;
    case TXMLPropKind::Variant: return !SetVar;
    default: return !SetOrd;
    }
}

bool XMLPropNameLess(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Clearing this bit makes upper and lower case letters compare equal. Digits still sort
        // before letters.
        const quint8 x = quint8(a[i]) & 0xDF;
        const quint8 y = quint8(b[i]) & 0xDF;
        if (x != y)
            return x < y;
    }
    // When one name begins the other, the shorter comes first.
    return a.size() < b.size();
}

TXMLPropertyTable::TXMLPropertyTable(QList<TXMLPropInfo> props) : m_props(std::move(props)) { Sort(); }

// Sorts again instead of copying m_sorted, whose pointers would refer to the entries of the other
// table.
TXMLPropertyTable& TXMLPropertyTable::operator=(const TXMLPropertyTable& other)
{
    if (this != &other) {
        m_props = other.m_props;
        Sort();
    }
    return *this;
}

void TXMLPropertyTable::Sort()
{
    m_sorted.clear();
    // Looping over the non-const list makes Qt detach it from shared copies, so the pointers refer
    // to this table's own entries. They hold as long as m_props is not changed.
    for (const TXMLPropInfo& p : m_props)
        m_sorted.append(&p);
    // Stable, so names that differ only in case keep the order of the table.
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const TXMLPropInfo* a, const TXMLPropInfo* b) { return XMLPropNameLess(a->Name, b->Name); });
}

// Compares names without case and returns the first match. Null for an unknown name is expected:
// XMLTextToProperty then ignores the element.
const TXMLPropInfo* TXMLPropertyTable::Find(const QByteArray& name) const
{
    for (const TXMLPropInfo& p : m_props)
        if (SameText(p.Name, name))
            return &p;
    return nullptr;
}

TXMLObjectRef XMLObjectRef(TXMLPersistent* object)
{
    TXMLObjectRef r;
    // Both members can be set for one object; the readers and writers then prefer Persistent. A
    // null object gives a reference that holds nothing.
    if (auto* p = dynamic_cast<IXMLPersistent*>(object))
        r.Persistent = p;
    r.Object = object;
    return r;
}

const TXMLPropertyTable& TXMLPersistent::Properties() const
{
    // Static, because callers keep a reference and pointers to its entries.
    static const TXMLPropertyTable empty;
    return empty;
}

// ---- TXMLObject -----------------------------------------------------------------

QByteArray TXMLObject::ElementNameOf(const QByteArray& className) { return className.mid(1); }

QByteArray TXMLObject::PropertiesToXML() const { return ObjectPropertiesToXML(*this); }

void TXMLObject::PropertiesFromXML(const QByteArray& content) { XMLToObjectProperties(*this, content); }

QByteArray TXMLObject::ToXML() const
{
    const QByteArray name = ElementName();
    const QByteArray properties = PropertiesToXML();
    QByteArray out;
    // The 5 covers the brackets and the slash of both tags, so the buffer does not have to grow.
    out.reserve(properties.size() + 2 * name.size() + 5);
    out += '<';
    out += name;
    out += '>';
    out += properties;
    out += "</";
    out += name;
    out += '>';
    return out;
}

// When the element is not found its content is empty, and from empty content no property is set.
void TXMLObject::FromXML(const QByteArray& text) { PropertiesFromXML(GetElementContent(text, ElementName())); }

void TXMLObject::SaveToFile(const QString& fileName) const { SaveXMLTextToFile(ToXML(), fileName); }

// A missing file reads as empty text and raises nothing; one that cannot be opened does raise.
void TXMLObject::LoadFromFile(const QString& fileName) { FromXML(LoadXMLTextFromFile(fileName)); }

// ---- TXMLCollectionItem -----------------------------------------------------------

QByteArray TXMLCollectionItem::ElementNameOf(const QByteArray& className)
{
    const qsizetype at = className.indexOf("Collection");
    if (at < 1)
        return {};
    return className.mid(1, at - 1);
}

QByteArray TXMLCollectionItem::ToXML() const { return ObjectPropertiesToXML(*this); }

void TXMLCollectionItem::FromXML(const QByteArray& content) { XMLToObjectProperties(*this, content); }

// Searches the collection by address, so the cost grows with the position. An item without a
// collection has index -1.
int TXMLCollectionItem::Index() const
{
    if (!m_collection)
        return -1;
    for (int i = 0; i < m_collection->Count(); ++i)
        if (m_collection->Items(i) == this)
            return i;
    return -1;
}

// ---- TXMLCollection ----------------------------------------------------------------

TXMLCollection::TXMLCollection(TXMLItemClass itemClass) : m_itemClass(std::move(itemClass)) {}

TXMLCollection::~TXMLCollection() = default;

QByteArray TXMLCollection::ItemElementName() const { return TXMLCollectionItem::ElementNameOf(m_itemClass.ClassName); }

QByteArray TXMLCollection::ListElementName() const
{
    const QByteArray name = ClassName();
    const qsizetype at = name.indexOf("Collection");
    // TTaskCollection gives "Task-list"; a class name without the word gives just "-list".
    return (at < 1 ? QByteArray() : name.mid(1, at - 1)) + "-list";
}

// The collection owns the item. The returned pointer survives later calls of Add, because the list
// moves owners and not items, but it ends with Clear or with the collection.
TXMLCollectionItem* TXMLCollection::Add()
{
    std::unique_ptr<TXMLCollectionItem> item = m_itemClass.Create();
    item->m_collection = this;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

TXMLCollectionItem* TXMLCollection::Items(int n) const { return m_items.at(size_t(n)).get(); }

void TXMLCollection::Clear() { m_items.clear(); }

// Writes the collection's own properties first and then the items in order, each as an element
// named after the item class.
QByteArray TXMLCollection::ToXML() const
{
    QByteArray out = ObjectPropertiesToXML(*this);
    const QByteArray name = ItemElementName();
    for (const auto& item : m_items)
        AppendEnclosedLine(out, name, item->ToXML());
    return out;
}

void TXMLCollection::FromXML(const QByteArray& content)
{
    // Loading replaces the items. If an element further on raises, the old items are gone and
    // those read so far remain.
    Clear();
    const QByteArray itemName = ItemElementName();
    ForEachElement(content, [&](const QByteArray& tag, const QByteArray& element) {
        // The item name must match in case. Another tag is taken as a property of the collection,
        // where case does not count and unknown names are ignored.
        if (tag == itemName)
            Add()->FromXML(element);
        else
            XMLTextToProperty(*this, Properties().Find(tag), element);
    });
}

// ---- Escaping ------------------------------------------------------------------------

QByteArray XMLEscape(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, because the value is split into two table indexes; a negative char would index
        // outside the table.
        const quint8 c = quint8(ch);
        const bool keep = c == ' ' || c == '!' || c == ',' || c == '-' || c == '.' || c == '/'
                          || (c >= '0' && c <= '9') || c == ':' || c == ';' || c == '=' || (c >= 'A' && c <= 'Z')
                          || c == '[' || c == '\\' || c == ']' || c == '_' || (c >= 'a' && c <= 'z');
        // Works byte by byte on a list of characters to keep. Others become a two-digit
        // hexadecimal reference, so quotes, angle brackets, ampersands, control characters and
        // bytes above 0x7F are all escaped.
        if (keep) {
            out += ch;
        } else {
            out += "&#x";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += ';';
        }
    }
    return out;
}

QByteArray XMLUnescape(const QByteArray& text)
{
    if (text.size() >= 9 && text.left(9).compare("<![CDATA[", Qt::CaseInsensitive) == 0)
        return text.size() >= 12 ? text.mid(9, text.size() - 12) : QByteArray();
    // Trimmed after decoding, so blanks at the ends are lost even if they were written as
    // references. Callers that need them use XMLUnescapeRefs.
    return Trim(XMLUnescapeRefs(text));
}

QByteArray XMLUnescapeRefs(const QByteArray& text)
{
    QByteArray s = text;
    // 1-based positions from length - 5 down to 1; a reference needs "&#x",
    // two hex digits and one more character (normally ";").
    for (qsizetype pos = s.size() - 5; pos >= 1; --pos) {
        const qsizetype i = pos - 1;
        if (s[i] != '&' || s[i + 1] != '#' || s[i + 2] != 'x')
            continue;
        const int hi = HexDigit(s[i + 3]);
        const int lo = HexDigit(s[i + 4]);
        if (hi < 0 || lo < 0)
            continue; // not a reference we understand: kept as it is
        // The decoded byte goes where the closing character stood, and the five characters before
        // it are removed. The six characters of &#x41; shrink to A.
        s[i + 5] = char(hi * 16 + lo);
        s.remove(i, 5);
    }
    return s;
}

// ---- Property values ------------------------------------------------------------------

QByteArray PropertyToXMLText(const TXMLPersistent& object, const TXMLPropInfo& prop)
{
    switch (prop.Kind) {
    case TXMLPropKind::Integer:
    case TXMLPropKind::Set: {
        // A missing getter counts as 0, here and in the cases below.
        const qint64 v = prop.GetOrd ? prop.GetOrd(object) : 0;
        // Written as a dollar sign and six hexadecimal digits after the byte swap: 0x0000FF
        // becomes "$FF0000". XMLTextToInt reads that prefix as hexadecimal.
        if (IsType(prop, "XMLRGBTColor"))
            return "$" + QByteArray::number(SwapRGB(quint32(v)) & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
        // Cut to 32 signed bits, so 4294967295 is written as -1 and stays within what the reader
        // accepts.
        return QByteArray::number(qint32(quint32(quint64(v))));
    }
    case TXMLPropKind::Int64:
        return QByteArray::number(prop.GetOrd ? prop.GetOrd(object) : 0);
    case TXMLPropKind::Char:
        return XMLEscape(QByteArray(1, char(prop.GetOrd ? prop.GetOrd(object) : 0)));
    case TXMLPropKind::Enumeration: {
        const qint64 v = prop.GetOrd ? prop.GetOrd(object) : 0;
        // A value without a name gives empty text, which the reader skips, leaving the property
        // alone.
        return v >= 0 && v < prop.EnumNames.size() ? XMLEscape(prop.EnumNames.at(v)) : QByteArray();
    }
    case TXMLPropKind::Float: {
        const double v = prop.GetFloat ? prop.GetFloat(object) : 0;
        // The type name selects the form. Reading tests the same names, so a new one has to be
        // added on both sides.
        if (IsType(prop, "TDateTime"))
            return XMLDateTimeToText(v);
        if (IsType(prop, "TTime"))
            return XMLTimeToText(v);
        if (IsType(prop, "TDate"))
            return XMLDateToText(v);
        return XMLFloatToText(v);
    }
    case TXMLPropKind::String: {
        const QByteArray v = prop.GetStr ? prop.GetStr(object) : QByteArray();
        // Written without escaping and also read back raw, so the value has to fit into the
        // surrounding elements by itself.
        if (IsType(prop, "XMLString"))
            return v;
        if (IsType(prop, "XMLMIMEString"))
            return v.toBase64();
        return XMLEscape(v);
    }
    case TXMLPropKind::Object:
        // The object getter takes a non-const owner because reading shares it; writing does not
        // change the object through it.
        return ObjectToXML(ObjectOf(const_cast<TXMLPersistent&>(object), prop));
    case TXMLPropKind::Interface: {
        const TXMLObjectRef ref = ObjectOf(const_cast<TXMLPersistent&>(object), prop);
        return ref.Persistent ? ref.Persistent->ToXML() : QByteArray();
    }
    case TXMLPropKind::Variant:
        return prop.GetVar ? VariantToXML(prop.GetVar(object)) : QByteArray();
    }
    return {};
}

// Converts the content by the property's kind and stores it. Unknown properties and empty contents
// change nothing, so an empty element does not clear an old string.
void XMLTextToProperty(TXMLPersistent& object, const TXMLPropInfo* prop, const QByteArray& content)
{
    if (!prop || content.isEmpty())
        return;
    const bool objectKind = prop->Kind == TXMLPropKind::Object || prop->Kind == TXMLPropKind::Interface;
    // Object kinds pass although they report read-only, because their content is loaded into the
    // existing object.
    if (prop->ReadOnly() && !objectKind)
        return;
    switch (prop->Kind) {
    case TXMLPropKind::Integer:
    case TXMLPropKind::Set: {
        const QByteArray text = XMLUnescape(content);
        qint32 v = XMLTextToInt(text);
        // Undoes the swap of the writer: "$FF0000" reads as 0xFF0000 and is stored as 0x0000FF, or
        // 255.
        if (IsType(*prop, "XMLRGBTColor"))
            v = qint32(SwapRGB(quint32(v)));
        prop->SetOrd(object, v);
        break;
    }
    case TXMLPropKind::Int64:
        prop->SetOrd(object, XMLTextToInt64(XMLUnescape(content)));
        break;
    case TXMLPropKind::Char: {
        QByteArray text = XMLUnescape(content);
        // A blank or control character is all the trim would leave nothing
        // of: take it from the text before trimming.
        if (text.isEmpty())
            text = XMLUnescapeRefs(content);
        if (text.isEmpty())
            throw EConvertError("Empty character value");
        // Unsigned, so characters above 0x7F do not become negative ordinals. Characters after the
        // first are ignored.
        prop->SetOrd(object, quint8(text[0]));
        break;
    }
    case TXMLPropKind::Enumeration: {
        const QByteArray text = XMLUnescape(content);
        for (qsizetype i = 0; i < prop->EnumNames.size(); ++i) {
            if (SameText(prop->EnumNames.at(i), text)) {
                prop->SetOrd(object, i);
                break;
            }
        }
        // An unknown identifier leaves the value as it was.
        break;
    }
    case TXMLPropKind::Float: {
        const QByteArray text = XMLUnescape(content);
        double v;
        if (IsType(*prop, "TDateTime"))
            v = XMLTextToDateTime(text);
        else if (IsType(*prop, "TTime"))
            v = XMLTextToTime(text);
        else if (IsType(*prop, "TDate"))
            v = XMLTextToDate(text);
        else
            v = XMLTextToFloat(text);
        prop->SetFloat(object, v);
        break;
    }
    case TXMLPropKind::String:
        if (IsType(*prop, "XMLString")) {
            prop->SetStr(object, content);
        } else if (IsType(*prop, "XMLMIMEString")) {
            // With this option a damaged text gives an error instead of the bytes that could be
            // decoded, and the property keeps its value.
            auto decoded = QByteArray::fromBase64Encoding(content, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw EConvertError("'" + content.left(40) + "' is not valid Base64 text");
            prop->SetStr(object, *decoded);
        } else {
            prop->SetStr(object, XMLUnescape(content));
        }
        break;
    case TXMLPropKind::Object: {
        const TXMLObjectRef ref = ObjectOf(object, *prop);
        if (!ref.Assigned())
            return;
        try {
            ObjectFromXML(ref, content);
        } catch (const std::exception& e) {
            // Adds the property's name, so the message shows where in nested objects the text
            // failed.
            throw EXMLException("(" + ErrorMessage(e) + ")Error with property - " + prop->Name);
        }
        break;
    }
    case TXMLPropKind::Interface: {
        const TXMLObjectRef ref = ObjectOf(object, *prop);
        if (ref.Persistent)
            ref.Persistent->FromXML(content);
        break;
    }
    case TXMLPropKind::Variant: {
        // Starts from the present value, because XMLToVariant fills objects and matching arrays in
        // place. The setter is reached only if the conversion did not raise.
        TVariant v = prop->GetVar(object);
        XMLToVariant(content, v);
        prop->SetVar(object, v);
        break;
    }
    }
}

const QList<const TXMLPropInfo*>& GetSortedPropList(const TXMLPersistent& object) { return object.Properties().Sorted(); }

// Properties come out in the order of their names, not of the table, so regrouping the table does
// not alter the text.
QByteArray ObjectPropertiesToXML(const TXMLPersistent& object)
{
    QByteArray out;
    for (const TXMLPropInfo* p : GetSortedPropList(object))
        AppendEnclosedLine(out, p->Name, PropertyToXMLText(object, *p));
    return out;
}

// Setters run in the order of the elements in the text. Properties without an element keep their
// values.
void XMLToObjectProperties(TXMLPersistent& object, const QByteArray& content)
{
    const TXMLPropertyTable& table = object.Properties();
    ForEachElement(content, [&](const QByteArray& tag, const QByteArray& element) {
        XMLTextToProperty(object, table.Find(tag), element);
    });
}

// ---- Element search ------------------------------------------------------------------

int FindText(const QByteArray& source, const QByteArray& find, int from)
{
    if (find.isEmpty() || from < 1 || from > source.size())
        return 0;
    const qsizetype at = source.indexOf(find, from - 1);
    return at < 0 ? 0 : int(at + 1);
}

// On success the cursor stands behind the end mark, ready for the next call. In "x=[ab]" with
// square brackets as marks it starts at 1, returns "ab" and ends at 7. On failure it becomes 0,
// which ends the callers' loops.
QByteArray GetTextBetween(const QByteArray& source, const QByteArray& startMark, const QByteArray& endMark,
                          int& cursor)
{
    if (cursor > 0 && cursor < source.size() && !startMark.isEmpty() && !endMark.isEmpty()) {
        const int start = FindText(source, startMark, cursor);
        if (start > 0) {
            const int contentStart = start + int(startMark.size());
            const int end = FindText(source, endMark, contentStart);
            if (end > 0) {
                cursor = end + int(endMark.size());
                return source.mid(contentStart - 1, end - contentStart);
            }
        }
    }
    cursor = 0;
    return {};
}

// Returns the content of the next element of this name, counting nested elements of the same name.
// The tag must be given exactly as in the text, case included. As an empty result may be valid,
// the cursor tells success from failure.
QByteArray ExtractElement(const QByteArray& source, const QByteArray& tag, int& cursor)
{
    if (cursor > 0 && cursor < source.size() && !tag.isEmpty()) {
        const QByteArray startTag = "<" + tag + ">";
        const QByteArray endTag = "</" + tag + ">";
        const int start = FindText(source, startTag, cursor);
        if (start > 0) {
            const int contentStart = start + int(startTag.size());
            int open = 1;
            int searchFrom = contentStart;
            int end = 0;
            while (open > 0) {
                end = FindText(source, endTag, searchFrom);
                if (end == 0)
                    break;
                // Start tags in front of the end tag just found open further levels. With one
                // element nested in another of the same name, open goes to 2 and the first end tag
                // takes it back to 1, so the search goes on.
                for (int s = FindText(source, startTag, searchFrom); s > 0 && s < end;
                     s = FindText(source, startTag, s + int(startTag.size())))
                    ++open;
                --open;
                searchFrom = end + int(endTag.size());
            }
            if (open == 0 && end > 0) {
                cursor = end + int(endTag.size());
                return source.mid(contentStart - 1, end - contentStart);
            }
        }
    }
    cursor = 0;
    return {};
}

bool IsXMLDeclaration(const QByteArray& tag) { return tag.size() >= 4 && tag.left(4).compare("?xml", Qt::CaseInsensitive) == 0; }

// Steps over one comment, declaration or processing instruction. Positions count from 0 here,
// unlike the cursors. The same position back means nothing to skip, and -1 means it is not closed.
int SkipNonElementMarkup(const QByteArray& document, int position)
{
    if (position < 0 || position + 1 >= document.size() || document[position] != '<')
        return position;
    const char kind = document[position + 1];
    if (kind != '!' && kind != '?')
        return position;
    // A DOCTYPE with an internal subset ends at "]>".
    const char* end = document.mid(position, 4) == "<!--" ? "-->"
        : kind == '?'                                     ? "?>"
        : document.mid(position, 10).compare("<!DOCTYPE ", Qt::CaseInsensitive) == 0
            && document.indexOf('[', position) >= 0
            && document.indexOf('[', position) < document.indexOf('>', position)
        ? "]>"
        : ">";
    // Starts after the first two characters. The end mark depends on the kind, so an angle bracket
    // inside a comment does not end it.
    const qsizetype at = document.indexOf(end, position + 2);
    return at < 0 ? -1 : int(at + qsizetype(std::strlen(end)));
}

// The strict counterpart of GetElementContent: the named element must be the only one at the top,
// closed and followed by nothing but blanks and comments. On failure problem says why.
bool GetRootElementContent(const QByteArray& document, const QByteArray& name, QByteArray& content,
                           QByteArray& problem)
{
    const auto skipProlog = [&document](int at) {
        for (;;) {
            // The three bytes are a UTF-8 byte order mark, which is accepted at the very start
            // only.
            if (at == 0 && document.startsWith("\xEF\xBB\xBF"))
                at = 3;
            while (at < document.size() && (document[at] == ' ' || document[at] == '\t' || document[at] == '\r'
                                               || document[at] == '\n'))
                ++at;
            const int past = SkipNonElementMarkup(document, at);
            // No progress means real content or the end of the document; otherwise the loop goes
            // on, as blanks and comments may alternate.
            if (past == at || past < 0)
                return past;
            at = past;
        }
    };
    content.clear();
    const int start = skipProlog(0);
    const QByteArray startTag = "<" + name + ">";
    if (start < 0) {
        problem = "a comment or declaration is not closed";
        return false;
    }
    if (start >= document.size()) {
        problem = "the file holds no <" + name + "> element";
        return false;
    }
    // The name in any case, as the element reader takes it.
    if (document.mid(start, startTag.size()).compare(startTag, Qt::CaseInsensitive) != 0) {
        problem = "the file does not start with the <" + name + "> element";
        return false;
    }
    // From a position counted from 0 to a cursor counted from 1.
    int cursor = start + 1;
    // The name is copied from the document, because ExtractElement compares case while the test
    // above does not.
    content = ExtractElement(document, document.mid(start + 1, name.size()), cursor);
    // Judged by the cursor, since an empty root element is valid.
    if (cursor == 0) {
        problem = "the <" + name + "> element is not closed (the file is cut short)";
        return false;
    }
    const int rest = skipProlog(cursor - 1);
    // Covers an unclosed comment too, as -1 differs from the size.
    if (rest != document.size()) {
        problem = "more text follows the <" + name + "> element";
        return false;
    }
    return true;
}

// Searches the top level for the element and returns its content, with the name in any case.
// Missing and empty elements look alike; GetRootElementContent tells them apart.
QByteArray GetElementContent(const QByteArray& document, const QByteArray& name)
{
    int cursor = 1;
    int tagCursor = 1;
    // Starts behind a DOCTYPE with an internal subset, whose declarations would otherwise be taken
    // for elements.
    if (!GetTextBetween(document, "<!DOCTYPE ", "]>", cursor).isEmpty())
        tagCursor = cursor;
    int elementCursor = 1;
    while (tagCursor != 0 && tagCursor <= document.size()) {
        const QByteArray tag = GetTextBetween(document, "<", ">", tagCursor);
        if (tagCursor == 0)
            break;
        // The cursor already stands behind the declaration, so the loop can go on at once.
        if (IsXMLDeclaration(tag))
            continue;
        const QByteArray element = ExtractElement(document, tag, elementCursor);
        if (SameText(tag, name))
            return element;
        // Continues after the whole element, so a nested element of the wanted name is not found.
        tagCursor = elementCursor;
    }
    return {};
}

// ---- Files and streams ----------------------------------------------------------------

void SaveXMLTextToFile(const QByteArray& text, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target at commit. If writing raises
    // before that, the old file stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EXMLIOException("Cannot create file \"" + fileName.toLocal8Bit() + "\". "
                              + file.errorString().toLocal8Bit());
    SaveXMLTextToStream(text, &file);
    if (!file.commit())
        throw EXMLIOException("Cannot write file \"" + fileName.toLocal8Bit() + "\". "
                              + file.errorString().toLocal8Bit());
    // By now the new file is in place, so this exception does not mean that the old content was
    // kept.
    if (!platform::SyncFolderOf(fileName))
        throw EXMLIOException("Cannot sync the folder of \"" + fileName.toLocal8Bit() + "\".");
}

QByteArray LoadXMLTextFromFile(const QString& fileName)
{
    // No file is not an error: callers get empty text and keep their defaults.
    if (!QFileInfo::exists(fileName))
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLIOException("Cannot open file \"" + fileName.toLocal8Bit() + "\". "
                              + file.errorString().toLocal8Bit());
    return LoadXMLTextFromStream(&file);
}

void SaveXMLTextToStream(const QByteArray& text, QIODevice* stream)
{
    if (!stream)
        throw EXMLIOException("Could not save to Stream: Stream is not assigned");
    // A random access device is used from its start, wherever it stood; a sequential one cannot
    // seek and continues where it is.
    if (!stream->isSequential())
        stream->seek(0);
    // A short write counts as a failure too, not just the -1 of an error.
    if (stream->write(text) != text.size())
        throw EXMLIOException("Could not save to Stream: " + stream->errorString().toLocal8Bit());
}

QByteArray LoadXMLTextFromStream(QIODevice* stream)
{
    if (!stream)
        throw EXMLIOException("Could not load from Stream: Stream is not assigned");
    if (!stream->isSequential())
        stream->seek(0);
    QByteArray text = stream->readAll();
    // The text ends at the first zero byte; what follows is dropped.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// ---- Items without classes ----------------------------------------------------------------

bool TXMLFields::Has(const QByteArray& name) const
{
    for (const auto& e : Elements)
        if (SameText(e.first, name))
            return true;
    return false;
}

// Returns the first match, still escaped, so nested elements can be parsed further.
QByteArray TXMLFields::Raw(const QByteArray& name) const
{
    for (const auto& e : Elements)
        if (SameText(e.first, name))
            return e.second;
    return {};
}

QByteArray TXMLFields::Text(const QByteArray& name) const { return XMLUnescape(Raw(name)); }

// The default stands in for a missing, empty or blank element. Text that is present but no number
// raises. Int64, Float and DateTime follow the same rule.
qint32 TXMLFields::Integer(const QByteArray& name, qint32 def) const
{
    const QByteArray t = Text(name);
    return t.isEmpty() ? def : XMLTextToInt(t);
}

qint64 TXMLFields::Int64(const QByteArray& name, qint64 def) const
{
    const QByteArray t = Text(name);
    return t.isEmpty() ? def : XMLTextToInt64(t);
}

double TXMLFields::Float(const QByteArray& name, double def) const
{
    const QByteArray t = Text(name);
    return t.isEmpty() ? def : XMLTextToFloat(t);
}

double TXMLFields::DateTime(const QByteArray& name, double def) const
{
    const QByteArray t = Text(name);
    return t.isEmpty() ? def : XMLTextToDateTime(t);
}

bool TXMLFields::Boolean(const QByteArray& name, bool def) const
{
    // The position in the list is the value, so "False" must come first. Other texts, "1"
    // included, give the default.
    return Enumeration(name, {"False", "True"}, def ? 1 : 0) == 1;
}

// An unknown identifier gives the default and raises nothing, unlike the numeric readers.
int TXMLFields::Enumeration(const QByteArray& name, const QList<QByteArray>& identifiers, int def) const
{
    const QByteArray t = Text(name);
    for (qsizetype i = 0; i < identifiers.size(); ++i)
        if (SameText(identifiers.at(i), t))
            return int(i);
    return def;
}

// Goes down three levels: the root's content, the list within it, and one set of fields per item.
// If root or list is missing, the loops find nothing and the result is empty.
QList<TXMLFields> ReadXMLItems(const QByteArray& document, const QByteArray& rootElement,
                               const QByteArray& listElement, const QByteArray& itemElement)
{
    QList<TXMLFields> items;
    const QByteArray root = GetElementContent(document, rootElement);
    QByteArray list;
    bool found = false;
    ForEachElement(root, [&](const QByteArray& tag, const QByteArray& element) {
        // The first list wins. A flag is needed because the loop cannot be stopped and because
        // that list may itself be empty.
        if (!found && SameText(tag, listElement)) {
            list = element;
            found = true;
        }
    });
    ForEachElement(list, [&](const QByteArray& tag, const QByteArray& element) {
        // The item name must match in case, while the root and list names need not.
        if (tag != itemElement)
            return;
        TXMLFields fields;
        ForEachElement(element, [&](const QByteArray& name, const QByteArray& value) {
            // Values are stored raw and in order; TXMLFields unescapes and converts them when
            // asked, so a bad value raises at that point and not here.
            fields.Elements.append({name, value});
        });
        items.append(fields);
    });
    return items;
}

QList<TXMLFields> LoadXMLItems(const QString& fileName, const QByteArray& rootElement, const QByteArray& listElement,
                               const QByteArray& itemElement)
{
    // A missing file gives an empty list, through the empty text of LoadXMLTextFromFile.
    return ReadXMLItems(LoadXMLTextFromFile(fileName), rootElement, listElement, itemElement);
}
