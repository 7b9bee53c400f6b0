/*
 * Decides which units may have their clock set, describes their state and sends the time to them.
 * Sign-in, NTP use and the presence of a clock are the three facts behind the preselection, the
 * row check and the status text. SendUnitClocks runs the row check again on each unit and collects
 * the outcome in a report, which Text turns into the message for the operator.
 */
#include "operator_tools/Sync_Clocks.h"

#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

namespace SyncClockTexts {
const char* const SignInFirst = "You must sign-in to this unit before you can make configuration changes.";
const char* const NtpQuestion = "This unit is using NTP. Are you sure you want to update its clock now?";
const char* const NoClock = "This unit does not contain a real time clock.";
const char* const NoneSelected = "No units selected for update.";
const char* const Confirm = "Set unit clocks now?";
const char* const ReadOnlyRefused = "A read-only user cannot set unit clocks.";
} // namespace SyncClockTexts

namespace {
bool NeedsSignIn(TAbstractQelUnit& unit)
{
    return unit.RequiresAuthentication() && !unit.Authenticated();
}
bool HasClock(TAbstractQelUnit& unit)
{
    return UnitTypeHas(unit.QelUnitType(), ucUnitClock);
}
} // namespace

bool ClockRowPreselected(TAbstractQelUnit& unit)
{
    // True for exactly the units that CheckClockRow answers with Allowed; a change to one needs
    // the same change in the other.
    return !NeedsSignIn(unit) && !unit.IsUsingNtp() && HasClock(unit);
}

TClockCheck CheckClockRow(TAbstractQelUnit& unit)
{
    // The first match decides: a unit that needs a sign-in and uses NTP is refused for the
    // sign-in, and the NTP question comes only once it is signed in.
    if (NeedsSignIn(unit))
        return TClockCheck::RefusedSignIn;
    if (unit.IsUsingNtp())
        return TClockCheck::AskNtp;
    if (!HasClock(unit))
        return TClockCheck::RefusedNoClock;
    return TClockCheck::Allowed;
}

QByteArray ClockStatusText(TAbstractQelUnit& unit)
{
    QByteArray text = unit.Status();
    if (!unit.CanOpenView())
        return text;
    // Later tests overwrite earlier ones, so the last match is shown: a unit that needs a sign-in
    // and has no clock reads "No Real Time Clock". A unit whose view cannot be opened has already
    // returned its plain status.
    if (NeedsSignIn(unit))
        text = "Requires Authentication";
    if (unit.IsUsingNtp())
        text = "NTP In Use";
    if (!HasClock(unit))
        text = "No Real Time Clock";
    return text;
}

int ClockStatusPictureIndex(const QByteArray& status)
{
    static const struct {
        const char* Text;
        int Index;
    } pictures[] = {
        { "Connected", 4 }, { "Requires Authentication", 13 }, { "NTP In Use", 9 }, { "No Real Time Clock", 6 },
    };
    // Matched by exact text, so the table must change along with the wording in ClockStatusText;
    // any other status gives -1.
    for (const auto& picture : pictures)
        if (status == picture.Text)
            return picture.Index;
    return -1;
}

QByteArray TClockSendReport::Text() const
{
    if (!Refusal.isEmpty())
        return Refusal;
    QByteArray text;
    if (!Sent.isEmpty()) {
        text = "Unit Clocks Updated: the new time was sent to " + QByteArray::number(Sent.size()) + " unit(s):\r\n";
        for (const QByteArray& name : Sent)
            text += "  " + name + "\r\n";
        text += "Units do not confirm a new time; a unit that did not receive it keeps its clock.";
    }
    if (!NotSent.isEmpty()) {
        if (!text.isEmpty())
            text += "\r\n\r\n";
        text += "The time was not sent to:\r\n";
        for (const QByteArray& line : NotSent)
            text += "  " + line + "\r\n";
        // Drops the final line break, so that the message does not end in an empty line.
        text.chop(2);
    }
    return text;
}

TClockSendReport SendUnitClocks(const QList<TAbstractQelUnit*>& units, const QDateTime& time)
{
    TClockSendReport report;
    if (CurrentUserLevel == utReadOnly) {
        report.Refusal = SyncClockTexts::ReadOnlyRefused;
        return report;
    }
    if (units.isEmpty()) {
        report.Refusal = SyncClockTexts::NoneSelected;
        return report;
    }
    const QDate date = time.date();
    // Checked once before the loop, so a bad date reaches no unit at all.
    if (!time.isValid() || date.year() < 2000 || date.year() > 2255) {
        report.Refusal = "Units keep dates from 2000 to 2255 only: " + time.toString(Qt::ISODate).toLatin1()
            + " was not sent.";
        return report;
    }
    for (TAbstractQelUnit* unit : units) {
        const QByteArray name = unit->ShortDescription();
        // Checked again here because a unit's state may have changed since its row was ticked. The
        // continue statements move on to the next unit, while break goes on to the sending.
        switch (CheckClockRow(*unit)) {
        case TClockCheck::RefusedSignIn: report.NotSent << name + ": " + SyncClockTexts::SignInFirst; continue;
        case TClockCheck::RefusedNoClock: report.NotSent << name + ": " + SyncClockTexts::NoClock; continue;
        case TClockCheck::AskNtp: // the operator agreed when checking the row
        case TClockCheck::Allowed: break;
        }
        if (!unit->Active()) {
            report.NotSent << name + ": the unit is not active";
            continue;
        }
        // SendTime takes no time of its own, so the unit must be given the new one first.
        unit->SetKovaTime(time);
        unit->SendTime();
        report.Sent << name;
    }
    return report;
}

TAbstractQelUnit* ListedUnit(const TUnit_Factory* units, const QList<QPointer<TAbstractQelUnit>>& rows, int row)
{
    // A row out of range, or one whose unit has been deleted, gives null, since a QPointer clears
    // itself.
    TAbstractQelUnit* unit = row >= 0 && row < rows.size() ? rows[row].data() : nullptr;
    if (!units || !unit)
        return nullptr;
    // A unit can still exist after leaving the factory, so it is returned only while the factory
    // lists it.
    for (int i = 0; i < units->Kova_Unit_Count(); ++i)
        if (units->GetUnit(i) == unit)
            return unit;
    return nullptr;
}
