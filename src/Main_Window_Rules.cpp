/*
 * Decides which main window actions a user may run and builds the window's status, refusal and
 * warning texts; it also handles the log size limit, the log backup and the window's place on the
 * screens. ActionEnabled looks up an action's row in one constant table, tests the user's level
 * through ActionAllowedForLevel, then the row's condition against the state passed in. The refusal
 * functions return the reason as text, and an empty string means go ahead. What they decide on
 * comes in as arguments, and nothing is remembered between calls.
 */
#include "Main_Window_Rules.h"
#include "settings/Unit_Class_Table.h"

#include "base/Abstract_Qel_Unit.h"
#include "hierarchy/Branch_Object.h"
#include "base/Unit_Factory.h"
#include "util/Console.h"

#include <QFile>

// Each row pairs who may use an action with the state it needs, and both have to hold for it to be
// enabled. RuleOf stops at the first match, so a second row for the same action would have no
// effect. An action without a row is refused to every user, so a new action needs one here.
const TActionRule MainActionRules[] = {
    { TMainAction::AddUnit, TActionAccess::NotReadOnlyOrMonitor, TActionCondition::None },
    { TMainAction::DeleteUnit, TActionAccess::NotReadOnlyOrMonitor, TActionCondition::None },
    { TMainAction::NetWizard, TActionAccess::NotReadOnlyOrMonitor, TActionCondition::None },
    { TMainAction::Logs, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::Alarms, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::CurrentAlarms, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::Users, TActionAccess::Administrators, TActionCondition::None },
    { TMainAction::Settings, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::AlarmConfig, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::SyncClocks, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::CnxWizard, TActionAccess::Everyone, TActionCondition::WizardsVisible },
    { TMainAction::Tree, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::UpLevel, TActionAccess::Everyone, TActionCondition::HierarchyLevels },
    { TMainAction::DesModFromDB, TActionAccess::Everyone, TActionCondition::DesignMode },
    { TMainAction::DesModToDB, TActionAccess::Everyone, TActionCondition::DesignMode },
    { TMainAction::DesModAddChild, TActionAccess::Everyone, TActionCondition::DesignMode },
    { TMainAction::DesModAddParallel, TActionAccess::Everyone, TActionCondition::DesignMode },
    { TMainAction::About, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::Help, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::Copy, TActionAccess::Nobody, TActionCondition::None },
    { TMainAction::Paste, TActionAccess::Nobody, TActionCondition::None },
    { TMainAction::SipDialer, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::FirmwareUpdate, TActionAccess::NotReadOnly, TActionCondition::None },
    { TMainAction::ActiveConnections, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::SipCalls, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::AutoBackup, TActionAccess::Everyone, TActionCondition::None },
    { TMainAction::NetworkUsage, TActionAccess::Everyone, TActionCondition::None },
    // The time-slot editor changes a Kova's E1/T1 maps.
    { TMainAction::TSA, TActionAccess::NotReadOnly, TActionCondition::None },
};
const int MainActionRuleCount = int(sizeof MainActionRules / sizeof MainActionRules[0]);

namespace {

const TActionRule* RuleOf(TMainAction action)
{
    for (const TActionRule& rule : MainActionRules)
        if (rule.Action == action)
            return &rule;
    return nullptr;
}

} // namespace

// Looks at the user's level only, not at the program's state. Monitor mode matters for a single
// kind of access: a read-only user in monitor mode may add units but still not open the logs.
bool ActionAllowedForLevel(TMainAction action, TUser_Type level, bool monitorMode)
{
    const TActionRule* rule = RuleOf(action);
    if (!rule)
        return false;
    const bool readOnly = level == utReadOnly;
    switch (rule->Access) {
    case TActionAccess::Everyone:
        return true;
    case TActionAccess::NotReadOnly:
        return !readOnly;
    case TActionAccess::NotReadOnlyOrMonitor:
        return !readOnly || monitorMode;
    case TActionAccess::Administrators:
        return level == utAdmin || level == utInstallationAdmin;
    case TActionAccess::Nobody:
        return false;
    }
    // Reached only by an access value that the switch does not name, which is refused.
    return false;
}

// The level is tested before the condition, so a state that fits cannot open an action to a user
// who may not have it. Example: UpLevel is open to everyone, yet stays disabled while
// state.HierarchyLevels is false.
bool ActionEnabled(TMainAction action, TUser_Type level, bool monitorMode, const TActionState& state)
{
    const TActionRule* rule = RuleOf(action);
    if (!rule || !ActionAllowedForLevel(action, level, monitorMode))
        return false;
    switch (rule->Condition) {
    case TActionCondition::None:
        return true;
    case TActionCondition::WizardsVisible:
        return state.WizardsVisible;
    case TActionCondition::HierarchyLevels:
        return state.HierarchyLevels;
    case TActionCondition::DesignMode:
        return state.DesignMode;
    }
    return false;
}

QString UnitLimitText()
{
    return QStringLiteral("A maximum number of units (") + QString::number(TUnit_Factory::MaxUnits)
        + QStringLiteral("), supported by the NMS has been reached.") + QStringLiteral("\r\n")
        + QStringLiteral("No more units can be added");
}

QString BranchLimitText()
{
    return QStringLiteral("The hierarchical object limit of ") + QString::number(TBranch_Factory::MaxBranches)
        + QStringLiteral(" is reached.") + QStringLiteral("\r\n")
        + QStringLiteral("No more hierarchical objects can be added");
}

// Returns the first reason that applies, in the order open view, level, number of units. The path
// only picks the wording; the limits are the same for both. Levels 0 and 1 accept units, level 2
// and up do not. With MaxUnits - 1 units one more is accepted, with MaxUnits none.
QString UnitAddRefusal(TUnitAddPath path, const TUnitAddState& state)
{
    const bool scan = path == TUnitAddPath::NetWizard;
    if (state.NodeViewOpen)
        return scan ? QStringLiteral("Please go to the Family Tree View to use Network Scan Wizard")
                    : QStringLiteral("Please go to the Family Tree View to add unit(s)");
    if (state.CurrentLevel >= 2)
        return scan ? QStringLiteral("Units cannot be added on this view level")
                    : QStringLiteral("A unit cannot be added on this view level");
    if (state.UnitCount >= TUnit_Factory::MaxUnits)
        return UnitLimitText();
    return QString();
}

// The tests run from the general to the particular, and the user sees the first that fails. The
// null test has to stay first, because the others call the unit.
QString SipDialerRefusal(TAbstractQelUnit* unit)
{
    if (!unit)
        return QStringLiteral("Please select a unit before proceeding.");
    if (!unit->CanOpenView())
        return QStringLiteral("Unable to start SIP dialer for selected unit. Please check the unit is connected.");
    if (unit->RequiresAuthentication() && !unit->Authenticated())
        return QString::fromLatin1(SignInRequiredText);
    // Stays false for a dialer kind that the switch does not name, so such a unit is reported as
    // not supporting SIP.
    bool supported = false;
    const TUnitSipTraits sip = UnitSipTraits(unit->QelUnitType());
    switch (sip.Dialer) {
    case TUnitSipTraits::DialerSlotFeature12:
        // Looks through slots 0 to 15 and stops at the first with feature 12. HasSlot comes first,
        // so the unit is asked only about slots its type's traits include.
        for (int slot = 0; slot < 16 && !supported; ++slot)
            supported = sip.HasSlot(slot) && unit->HasFeature(slot, 12);
        break;
    case TUnitSipTraits::DialerAlways:
        supported = true;
        break;
    case TUnitSipTraits::DialerAsksUnit:
        // The unit answers for itself (codec and stream models).
        supported = unit->SupportsSip();
        break;
    }
    return supported ? QString()
                     : QStringLiteral("Unable to start SIP dialer for selected unit. The selected unit does not support SIP.");
}

QString TSARefusal(TAbstractQelUnit* unit)
{
    // No selection and a unit type without a time-slot editor get the same text. Only a unit of a
    // fitting type goes on to the test for being active.
    if (!unit || !UnitTypeHas(unit->QelUnitType(), ucTimeSlotEditor))
        return QStringLiteral("You must select a Kova before you can view/alter its E1T1 Time-Slot allocation. Please "
                              "select an Kova and try again.");
    if (!unit->Active())
        return QStringLiteral("Please select an Kova that is currently active and/or visible to the Kova.");
    return QString();
}

// Both administrator levels read "Admin", so the text cannot be used to tell them apart.
QString UserLevelText(TUser_Type level)
{
    switch (level) {
    case utNormal:
        return QStringLiteral("Normal");
    case utAdmin:
    case utInstallationAdmin:
        return QStringLiteral("Admin");
    case utReadOnly:
        return QStringLiteral("Read only");
    }
    return QStringLiteral("Unknown");
}

QString UserPanelText(const QString& name, TUser_Type level)
{
    return QStringLiteral("User: ") + name + QStringLiteral(" (") + UserLevelText(level) + QStringLiteral(")");
}

// Adds one unit to the totals. The top bit of the state is masked off before the comparison, so
// 0x86 counts as 6, a major alarm. States 0x86, 4 and 0 together give three units, one major and
// one disconnected; the last adds to Units alone.
void TUnitCounts::Count(quint8 alarmState)
{
    ++Units;
    switch (alarmState & 0x7F) {
    case 1:
    case 4:
        ++Disconnected;
        break;
    case 5:
        ++Minor;
        break;
    case 6:
        ++Major;
        break;
    case 7:
        ++Critical;
        break;
    default:
        break;
    }
}

QString UnitsPanelText(const TUnitCounts& c)
{
    QString text = QStringLiteral("Units: ") + QString::number(c.Units);
    if (c.Disconnected > 0)
        text += QStringLiteral(" (Disconnected: ") + QString::number(c.Disconnected) + QStringLiteral(")");
    return text;
}

// Disconnected units are left out of this sum; UnitsPanelText shows them. One critical and two
// major alarms give "Alarmed Units: 3 (Critical: 1, Major: 2, Minor: 0)", and with no alarms the
// bracket is dropped.
QString AlarmedUnitsPanelText(const TUnitCounts& c)
{
    const int alarmed = c.Critical + c.Major + c.Minor;
    QString text = QStringLiteral("Alarmed Units: ") + QString::number(alarmed);
    if (alarmed > 0)
        text += QStringLiteral(" (Critical: %1, Major: %2, Minor: %3)").arg(c.Critical).arg(c.Major).arg(c.Minor);
    return text;
}

QString LevelPanelText(const QString& levelName)
{
    return QStringLiteral("Level: ") + levelName;
}

// The limit is a fifth of the memory, but never above the ceiling. With 4 GiB the fifth is
// 858993459 bytes, which applies unless LogSizeCeiling is lower.
qint64 LogSizeLimit(qint64 totalPhysicalMemory)
{
    const qint64 fifth = totalPhysicalMemory / 5;
    // A system that reports no memory keeps the fixed ceiling.
    if (fifth <= 0)
        return LogSizeCeiling;
    return qMin(LogSizeCeiling, fifth);
}

qint64 LogFilesSize()
{
    // The file names are appended directly, so the folder text has to end with its separator.
    // BackupLogFiles joins its paths the same way and copies the same two files.
    const QString folder = GetDataFolder();
    return FileSizeOf(folder + QStringLiteral("log.dat")) + FileSizeOf(folder + QStringLiteral("Alarm.dat"));
}

// The division drops the fraction: a limit of 858993459 bytes is shown as 819 MB.
QString LogSizeWarningText(qint64 limit)
{
    return QStringLiteral("The combined size of accumulated Logs and Alarms exceeds ") + QString::number(limit / 1048576)
        + QStringLiteral(" MB.");
}

QString LogSizeStillTooLargeText(qint64 limit)
{
    return QStringLiteral("After the purge, the log files still exceed ") + QString::number(limit / 1048576)
        + QStringLiteral(" MB. You must reduce the size of the logs before continuing.");
}

const char* const SkipPurgeQuestion = "Skipping the purging of large log files may result in slow performance and "
                                      "system instability. Are you sure you want to skip the log purge?";

// Two-digit fields with the year first make the backups sort by time when sorted by name. The
// stamp has no colons, which Windows does not accept in file names. It goes down to seconds, so
// two backups within one second would want the same name.
QString PurgeBackupStamp(const QDateTime& now)
{
    return now.toString(QStringLiteral("yy_MM_dd__HH_mm_ss"));
}

// Copies both logs and leaves the originals in place. One stamp serves both, so the copies of one
// purge can be matched by name. A failed copy is reported and makes the result false, but the
// other file is still tried. A missing log is no failure: with neither file present the result is
// true.
bool BackupLogFiles(const QDateTime& now)
{
    const QString folder = GetDataFolder();
    const QString stamp = PurgeBackupStamp(now);
    bool ok = true;
    const struct {
        const char* File;
        const char* Prefix;
    } copies[] = { { "log.dat", "log_old_" }, { "Alarm.dat", "Alarm_old_" } };
    for (const auto& c : copies) {
        const QString source = folder + QLatin1String(c.File);
        if (!QFile::exists(source))
            continue;
        const QString target = folder + QLatin1String(c.Prefix) + stamp + QStringLiteral(".dat");
        // QFile::copy never overwrites an existing file.
        if (!QFile::copy(source, target)) {
            Console().AddError("Could not copy " + source.toLocal8Bit() + " to " + target.toLocal8Bit());
            ok = false;
        }
    }
    return ok;
}

// Turns a stored place into a frame that fits one of the screen areas, and the client rectangle
// inside that frame. With no areas, the stored figures are only brought within range and not
// moved. The least size wins over the screen's size, so the frame can be larger than a small
// screen.
TMainWindowPlace MainWindowPlace(
    const QList<QRect>& areas, const TStoredPlace& stored, const QMargins& margins, const QSize& minimum)
{
    // Every figure within reach before any sum: the frame's least size is
    // the window's minimum within its edges.
    const auto within = [](qint64 value, qint64 least, qint64 most) { return int(qBound(least, value, most)); };
    const int reach = MainWindowPlaceReach;
    // The sum is made in 64 bits, so that a very large minimum cannot overflow before it is cut to
    // the range.
    const int leastWidth = within(qint64(minimum.width()) + margins.left() + margins.right(), 1, reach);
    const int leastHeight = within(qint64(minimum.height()) + margins.top() + margins.bottom(), 1, reach);
    QRect frame(within(stored.Left, -reach, reach), within(stored.Top, -reach, reach),
        within(stored.Width, leastWidth, reach), within(stored.Height, leastHeight, reach));
    const QRect* screen = nullptr;
    qint64 most = 0;
    for (const QRect& area : areas) {
        const QRect common = area.intersected(frame);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        // The first area is taken whatever its overlap, and a later one only if it covers strictly
        // more of the frame. A window stored on a screen that is gone overlaps nothing and so goes
        // to the first area; on a tie the earlier area stays.
        if (!screen || overlap > most) {
            screen = &area;
            most = overlap;
        }
    }
    if (screen && !screen->isEmpty()) {
        // Shrinks the frame to the screen first and then raises it to the least size. The size has
        // to be settled before the moves below, which work from it.
        frame.setWidth(qMax(qMin(frame.width(), screen->width()), leastWidth));
        frame.setHeight(qMax(qMin(frame.height(), screen->height()), leastHeight));
        // Within the area; a frame larger than the area at its top left.
        frame.moveLeft(qMax(screen->left(), qMin(frame.left(), screen->right() + 1 - frame.width())));
        // QRect::bottom() is the last row inside, hence the + 1. On an area from 0 to 1079, a
        // frame 600 high at top 900 moves to 1080 - 600 = 480. One 1200 high would get -120, and
        // qMax puts it back to 0, so its top edge stays in view.
        frame.moveTop(qMax(screen->top(), qMin(frame.top(), screen->bottom() + 1 - frame.height())));
    }
    // With margins of 8 left, right and below and 31 above, a frame of 800 x 600 leaves a client
    // of 784 x 561. The two lines below keep it at least 1 x 1, for instance when the minimum size
    // is zero.
    QRect client = frame.marginsRemoved(margins);
    client.setWidth(qMax(client.width(), 1));
    client.setHeight(qMax(client.height(), 1));
    return { frame, client };
}

// Only words the warning; whether the two numbers call for one is the caller's decision.
QString ProfileLevelsWarning(int maxLevel, int numberOfLevels)
{
    return QStringLiteral("The existing profile contains objects at hierarchy levels up to ") + QString::number(maxLevel)
        + QStringLiteral(",") + QStringLiteral(" while the NumberOfLevels is set to ") + QString::number(numberOfLevels)
        + QStringLiteral(" in the ViewLevels.ini file.") + QStringLiteral("\r") + QStringLiteral("\n")
        + QStringLiteral("You may need to change that setting for a correct representation of the hierarchical view");
}

// A missing option, text that is not a whole decimal number and a number too large for an int all
// give 0, so the caller cannot tell these from a stored 0. Spaces around the number are accepted:
// " 12 " gives 12, while "12px" gives 0.
int ReadConfigInteger(const QString& section, const QString& key)
{
    const QString value = ReadConfigOption(section, key);
    if (IsNotFound(value))
        return 0;
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : 0;
}
