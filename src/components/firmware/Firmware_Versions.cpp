/*
 * Decides whether an offered firmware version or date is newer than, or the same as, the installed
 * one. Texts are first parsed into integer parts or QDate values, and every later comparison works
 * on those. The IsNewer and IsSame functions pass the offered value first to the three-way
 * comparisons, so a positive result means an upgrade. No state is kept between calls, but
 * two-digit years depend on the current year unless a reference year is given.
 */
#include "firmware/Firmware_Versions.h"

#include "base/Abstract_Qel_Unit.h"

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <array>

namespace {

// The dotted parts of a version text: split at "." and blanks.
QList<qint64> VersionParts(const QByteArray& text)
{
    QList<qint64> parts;
    if (text.isEmpty())
        return parts;
    QByteArray part;
    auto take = [&parts, &part] {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        parts.append(ok ? value : 0);
        part.clear();
    };
    for (char c : text) {
        if (c == '.' || c == ' ')
            take();
        else
            part.append(c);
    }
    // The last part has no separator after it, so it is taken here. Adjacent separators give a 0
    // part: "1..2" becomes 1, 0, 2.
    take();
    return parts;
}

// The three dates of a date set; missing ones are zero dates.
std::array<QDate, 3> DateSet(const QByteArray& text)
{
    std::array<QDate, 3> dates;
    int n = 0;
    for (const QByteArray& part : text.split(' ')) {
        // Repeated blanks must not use up a slot, whereas an unreadable date does and stays a zero
        // date.
        if (part.isEmpty())
            continue;
        if (n == 3)
            break;
        dates[size_t(n++)] = ReadCodeDate(part);
    }
    return dates;
}

bool AllDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

int CompareVersionText(const QByteArray& a, const QByteArray& b)
{
    QList<qint64> pa = VersionParts(a);
    QList<qint64> pb = VersionParts(b);
    // Padding makes "1.2" equal to "1.2.0", and an empty text equal to "0". Parts compare as
    // integers, so "1.10" is above "1.9".
    while (pa.size() < pb.size())
        pa.append(0);
    while (pb.size() < pa.size())
        pb.append(0);
    for (qsizetype i = 0; i < pa.size(); ++i) {
        if (pa[i] > pb[i])
            return 1;
        if (pa[i] < pb[i])
            return -1;
    }
    return 0;
}

bool IsNewerVersionText(const QByteArray& a, const QByteArray& b)
{
    return CompareVersionText(b, a) > 0;
}

bool IsSameVersionText(const QByteArray& a, const QByteArray& b)
{
    return CompareVersionText(b, a) == 0;
}

bool IsNewerVersionNumber(const QByteArray& a, const QByteArray& b)
{
    return TAbstractQelUnit::VersionTextToNumber(b, false) > TAbstractQelUnit::VersionTextToNumber(a, false);
}

bool IsSameVersionNumber(const QByteArray& a, const QByteArray& b)
{
    return TAbstractQelUnit::VersionTextToNumber(b, false) == TAbstractQelUnit::VersionTextToNumber(a, false);
}

QDate ReadCodeDate(const QByteArray& text, int referenceYear)
{
    const QList<QByteArray> parts = text.trimmed().split('/');
    if (parts.size() != 3)
        return {};
    // The digit test refuses signs and inner blanks, which toInt would accept; the length limit
    // keeps the conversions from overflowing.
    for (const QByteArray& part : parts)
        if (!AllDigits(part) || part.size() > 4)
            return {};
    const int day = parts[0].toInt();
    const int month = parts[1].toInt();
    int year = parts[2].toInt();
    if (parts[2].size() <= 2) {
        // The hundred years that begin fifty years back (from the UTC year:
        // the local date reads the time zone again on every call, which a
        // plan of many units feels).
        const int base = (referenceYear > 0 ? referenceYear : QDateTime::currentDateTimeUtc().date().year()) - 50;
        // With reference year 2024 the base is 1974: 74 becomes 1974, while 73 gives 1973, below
        // the base, and so moves to 2073.
        year += base / 100 * 100;
        if (year < base)
            year += 100;
    }
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

int CompareCodeDates(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? 1 : b.isValid() ? -1 : 0;
    return a < b ? -1 : a > b ? 1 : 0;
}

bool IsNewerDate(const QByteArray& a, const QByteArray& b)
{
    return CompareCodeDates(ReadCodeDate(b), ReadCodeDate(a)) > 0;
}

bool IsSameDate(const QByteArray& a, const QByteArray& b)
{
    return CompareCodeDates(ReadCodeDate(b), ReadCodeDate(a)) == 0;
}

bool IsNewerDateSet(const QByteArray& a, const QByteArray& b)
{
    const std::array<QDate, 3> da = DateSet(a);
    const std::array<QDate, 3> db = DateSet(b);
    bool later = false;
    for (size_t k = 0; k < 3; ++k) {
        const int c = CompareCodeDates(db[k], da[k]);
        // One earlier date rules the whole set out, whatever the others say. With mixed changes
        // IsNewerDateSet and IsSameDateSet are both false, so "not newer" does not imply "same".
        if (c < 0)
            return false;
        later = later || c > 0;
    }
    return later;
}

bool IsSameDateSet(const QByteArray& a, const QByteArray& b)
{
    const std::array<QDate, 3> da = DateSet(a);
    const std::array<QDate, 3> db = DateSet(b);
    for (size_t k = 0; k < 3; ++k)
        if (CompareCodeDates(db[k], da[k]) != 0)
            return false;
    return true;
}

void ClassifyCodecCardDate(const QByteArray& dateText, int& generation, bool& known)
{
    // The lists overlap in time (15/10/07 is generation 4, the later 22/10/07 is 3), so date order
    // cannot replace them. They match the exact text: "2/6/08" is not found as "02/06/08".
    static const QList<QByteArray> third { "14/03/07", "31/05/07", "08/10/07", "22/10/07" };
    static const QList<QByteArray> fourth { "15/10/07", "14/12/07", "04/03/08", "02/06/08", "11/06/08" };
    known = true;
    if (third.contains(dateText)) {
        generation = 3;
        return;
    }
    generation = 4;
    if (fourth.contains(dateText) || CompareCodeDates(ReadCodeDate(dateText), QDate(2008, 6, 11)) > 0)
        return;
    generation = 0;
    known = false;
}
