#pragma once
// The rules of setting unit clocks: which units are preselected, what a
// check of a unit's row answers, the status text of a row, and the sending
// of one date and time to the chosen units with a report that tells what
// was done.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>

class TAbstractQelUnit;

namespace SyncClockTexts {
extern const char* const SignInFirst;
extern const char* const NtpQuestion;
extern const char* const NoClock;
extern const char* const NoneSelected;
extern const char* const Confirm;
extern const char* const ReadOnlyRefused;
} // namespace SyncClockTexts

// Listed checked: signed in where needed, not on NTP, and has a clock.
bool ClockRowPreselected(TAbstractQelUnit& unit);

// What checking a unit's row answers, in the order of the rules.
enum class TClockCheck { Allowed, RefusedSignIn, AskNtp, RefusedNoClock };
TClockCheck CheckClockRow(TAbstractQelUnit& unit);

// The row's status: the unit's status text, overwritten (when the unit can
// open its view) by "Requires Authentication", "NTP In Use" and "No Real
// Time Clock", the last that applies standing.
QByteArray ClockStatusText(TAbstractQelUnit& unit);
// The status picture of a status text, as an index of the window's small
// image list: "Connected" 4, "No Real Time Clock" 6, "NTP In Use" 9,
// "Requires Authentication" 13; any other text -1 (no picture).
int ClockStatusPictureIndex(const QByteArray& status);

struct TClockSendReport {
    QList<QByteArray> Sent;     // names of the units the time went to
    QList<QByteArray> NotSent;  // "name: reason"
    QByteArray Refusal;         // set when nothing was sent at all
    // The text of the information box.
    QByteArray Text() const;
};

// Sets every unit's clock time to Time and sends it (message type 4). The
// rules of the rows are checked again here; a unit that has gone (not in
// the unit factory any more) is skipped by the caller.
TClockSendReport SendUnitClocks(const QList<TAbstractQelUnit*>& units, const QDateTime& time);

class TUnit_Factory;
// The unit a window row holds while it is still one of the factory's units,
// nullptr once it has gone (a row never reaches a deleted unit).
TAbstractQelUnit* ListedUnit(const TUnit_Factory* units, const QList<QPointer<TAbstractQelUnit>>& rows, int row);
