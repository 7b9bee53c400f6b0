#pragma once
// The version and date rules of the firmware update. Every pair takes the
// installed version A first and the offered version B second; nothing here
// raises: unreadable parts, numbers and dates count as 0 (or the zero date).
#include <QByteArray>
#include <QDate>

// 1 when A is above B, -1 when below, 0 when equal, by dotted parts: the
// texts are split at "." and blanks, the shorter list is padded with 0 and
// the parts compare as integers (a part that is not an integer is 0).
int CompareVersionText(const QByteArray& a, const QByteArray& b);
bool IsNewerVersionText(const QByteArray& a, const QByteArray& b); // B above A
bool IsSameVersionText(const QByteArray& a, const QByteArray& b);
// The texts as numbers (TAbstractQelUnit::VersionTextToNumber, not stopping
// at a blank), compared as floating-point values.
bool IsNewerVersionNumber(const QByteArray& a, const QByteArray& b);
bool IsSameVersionNumber(const QByteArray& a, const QByteArray& b);

// A code date "d/m/y" ("/" whatever the locale); a year of one or two
// digits lies in the hundred years that begin fifty years before
// ReferenceYear (0: the current year). Anything else is the zero date,
// an invalid QDate, which comes before every real date.
QDate ReadCodeDate(const QByteArray& text, int referenceYear = 0);
// -1, 0 or 1 as A is before, on or after B (zero dates are equal).
int CompareCodeDates(const QDate& a, const QDate& b);
bool IsNewerDate(const QByteArray& a, const QByteArray& b); // B after A
bool IsSameDate(const QByteArray& a, const QByteArray& b);
// Sets of three code dates separated by blanks, compared date by date. A
// set with fewer than three dates has the zero date for each missing one.
// Newer: no date of B before its partner in A and at least one after it.
bool IsNewerDateSet(const QByteArray& a, const QByteArray& b);
bool IsSameDateSet(const QByteArray& a, const QByteArray& b);

// The image generation of a codec card from its code date: 3 or 4 for the
// listed dates, 4 for a date after 11 June 2008; otherwise Known is false
// and Generation 0.
void ClassifyCodecCardDate(const QByteArray& dateText, int& generation, bool& known);
