/*
 * Works out the texts, rows and report of a batch firmware update from the units and their upgrade
 * items. The welcome checks ask each unit and its family's planner whether the batch may start;
 * the action rows then list the slots, and TBatchProcessingRows::Build keeps those with work to
 * do. Progress reports find their row by item and slot and store text and state in it, which the
 * report later reads. The rows point to the items and actions without owning them, so these must
 * outlive the rows.
 */
#include "firmware/Batch_Firmware_Rows.h"

#include "base/Abstract_Qel_Unit.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "settings/Unit_Class_Table.h"
#include "util/Csv_Text.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool NotInStandby(TAbstractQelUnit& unit)
{
    return UnitFirmwarePlanner(unit.QelUnitType()).NotInStandby(unit);
}

bool StreamActive(TAbstractQelUnit& unit)
{
    return UnitFirmwarePlanner(unit.QelUnitType()).StreamActive(unit);
}

// A unit that needs no sign-in is never locked, whatever Authenticated answers.
bool Locked(TAbstractQelUnit& unit)
{
    return unit.RequiresAuthentication() && !unit.Authenticated();
}

QByteArray UnitText(const TUpgradeUnitItem& item)
{
    return item.Unit ? item.Unit->ShortDescription() : QByteArray();
}

} // namespace

// ---- welcome page ------------------------------------------------------------

QByteArray BatchUnitStatusText(TAbstractQelUnit& unit)
{
    // The first match wins, so a locked unit that is also out of stand-by shows "Requires
    // Authentication". A unit that can't open its view keeps its plain status text.
    QByteArray text = unit.Status();
    if (unit.CanOpenView()) {
        if (Locked(unit))
            text = "Requires Authentication";
        else if (NotInStandby(unit))
            text = "Unit Not In Standby";
        else if (StreamActive(unit))
            text = "Unit has active stream";
    }
    return text;
}

// The match is on the exact text, so the strings here and in BatchUnitStatusText must change
// together; a text that is not listed gets the Failed icon.
TBatchStatusIcon BatchUnitStatusIcon(const QByteArray& statusText)
{
    if (statusText == "Connected")
        return TBatchStatusIcon::Connected;
    if (statusText == "Requires Authentication")
        return TBatchStatusIcon::Locked;
    if (statusText == "Unit Not In Standby" || statusText == "Unit has active stream")
        return TBatchStatusIcon::Warning;
    return TBatchStatusIcon::Failed;
}

TBatchWelcomeCheck CheckBatchWelcome(const QString& releaseFile, const QList<TAbstractQelUnit*>& units)
{
    TBatchWelcomeCheck check;
    if (releaseFile.isEmpty() || !QFile::exists(releaseFile)) {
        check.Error = QStringLiteral("Selected firmware file does not exist. Please check file name before proceeding.");
        return check;
    }
    // Reachability is checked over the whole list before any lock is, so an unreachable unit at
    // the end is reported ahead of a locked one at the start.
    for (TAbstractQelUnit* unit : units)
        if (!unit->CanOpenView()) {
            check.Error = QStringLiteral("Not all selected units are currently reachable. Please connect all units, "
                                         "or remove the disconnected units from the batch update.");
            return check;
        }
    for (TAbstractQelUnit* unit : units)
        if (Locked(*unit)) {
            check.Error = QStringLiteral("Some of the selected units require authentication. Please sign into all "
                                         "units, or remove the locked units from the batch update.");
            return check;
        }
    for (TAbstractQelUnit* unit : units) {
        // Both flags gather over all units and both may end up set. Once a flag is true, the || no
        // longer asks the planner for it.
        check.AskStandby = check.AskStandby || NotInStandby(*unit);
        check.AskActiveStream = check.AskActiveStream || StreamActive(*unit);
    }
    return check;
}

QList<QByteArray> ParseUnitList(const QByteArray& text)
{
    QList<QByteArray> addresses;
    for (const QByteArray& line : text.split('\n')) {
        // Trimming also removes the CR that splitting at LF leaves behind, so the CR LF files of
        // UnitListText read back unchanged. Repeated addresses are kept.
        const QByteArray address = line.trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QByteArray UnitListText(const QList<QByteArray>& addresses)
{
    QByteArray text;
    for (const QByteArray& address : addresses)
        text += address + "\r\n";
    return text;
}

// ---- action summary ----------------------------------------------------------

QList<QByteArray> TBatchActionRow::Cells() const
{
    // The separator row still gives six cells, the same number as the other rows.
    if (!Action)
        return { {}, {}, {}, {}, {}, {} };
    const QByteArray unit = FirstOfUnit && Item ? UnitText(*Item) : QByteArray();
    const QByteArray slot = QByteArray::number(Slot);
    if (!Action->CardPresent)
        return { unit, slot, "<No Card Present>", {}, {}, {} };
    return { unit, slot, Action->CardType, Action->CurrentVersion, Action->NewVersion, {} };
}

QList<TBatchActionRow> BuildActionRows(const TUpgradeUnitCollection& units)
{
    QList<TBatchActionRow> rows;
    for (int u = 0; u < units.Count(); ++u) {
        TUpgradeUnitItem* item = units.GetItem(u);
        // A null unit counts as one without card slots, so only its rows from the controller slot
        // on are listed.
        const bool allSlots = item->Unit && UnitTypeHas(item->Unit->QelUnitType(), ucCardSlots);
        bool first = true;
        for (int i = 0; i < item->Actions.Count(); ++i) {
            const int slot = i + 1;
            if (!allSlots && slot < TUpgradeUnitItem::ControllerSlot)
                continue;
            // The flag marks the first row listed, not slot 1: for a unit without card slots it
            // falls on the controller slot's row, and Cells writes the unit's name there.
            rows.append({ item, item->Actions.GetItem(i), slot, first });
            first = false;
        }
        rows.append({ item, nullptr, 0, false });
    }
    return rows;
}

// ---- processing --------------------------------------------------------------

void TBatchProcessingRows::Build(const TUpgradeUnitCollection& units)
{
    m_rows.clear();
    int group = 0;
    for (int u = 0; u < units.Count(); ++u) {
        TUpgradeUnitItem* item = units.GetItem(u);
        bool any = false;
        // A unit with nothing to process gets no upload row either, so AllFinished doesn't wait
        // for it.
        for (const auto& action : item->Actions)
            any = any || action->ToProcess();
        if (!any)
            continue;
        TBatchProcessingRow unitRow;
        unitRow.Item = item;
        unitRow.UnitRow = true;
        unitRow.Unit = UnitText(*item);
        unitRow.CardType = "System Control";
        unitRow.Action = "Upload";
        unitRow.Group = group;
        m_rows.append(unitRow);
        for (int i = 0; i < item->Actions.Count(); ++i) {
            TUpgradeActionItem* action = item->Actions.GetItem(i);
            if (!action->ToProcess())
                continue;
            TBatchProcessingRow row;
            row.Item = item;
            row.Slot = i + 1;
            row.Unit = unitRow.Unit;
            row.CardType = action->CardType;
            row.Action = "Reprogram";
            row.Group = group;
            row.UpgradeAction = action;
            m_rows.append(row);
        }
        // The group flips only after a unit that got rows, so neighbouring units in the list
        // differ even when one between them was left out.
        group = 1 - group;
    }
}

int TBatchProcessingRows::UploadProgress(const TUpgradeUnitItem& item, int percent)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        TBatchProcessingRow& row = m_rows[r];
        if (row.Item != &item || !row.UnitRow)
            continue;
        // The text comes from the item's flags as well as the percentage, so the item must be
        // updated before this call for the row to show the end of an upload.
        const TUpgradeProgressText text
            = UploadProgressText(percent, item.UploadFinished, item.Succeeded, item.ErrorText);
        row.Progress = text.Text;
        row.State = text.State;
        return r;
    }
    return -1;
}

int TBatchProcessingRows::ActionProgress(const TUpgradeUnitItem& item, int slot, int status, int attempt, int percent)
{
    // Unlike the action list, which can show a slot above the controller's, progress is taken only
    // from slot 1 up to the controller slot.
    if (slot < 1 || slot > TUpgradeUnitItem::ControllerSlot)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        TBatchProcessingRow& row = m_rows[r];
        if (row.Item != &item || row.UnitRow || row.Slot != slot)
            continue;
        const TUpgradeActionItem* action = item.ActionOfSlot(slot);
        const TUpgradeProgressText text
            = UpgradeProgressText(status, attempt, percent, action ? action->ErrorText : QByteArray());
        // A negative state means the status code has no text; the row keeps its last progress and
        // the caller is told that nothing changed.
        if (text.State < 0)
            return -1;
        row.Progress = text.Text;
        row.State = text.State;
        return r;
    }
    return -1;
}

bool TBatchProcessingRows::AllFinished() const
{
    // The flags are read from the items at each call, not from the rows' State. Action rows don't
    // count here.
    for (const TBatchProcessingRow& row : m_rows)
        if (row.UnitRow && !row.Item->Finished)
            return false;
    return true;
}

bool TBatchProcessingRows::AllSucceeded() const
{
    for (const TBatchProcessingRow& row : m_rows)
        if (row.UnitRow && !row.Item->Succeeded)
            return false;
    return true;
}

QByteArray ReportField(const QByteArray& text)
{
    // The guard runs before the quoting test, so whatever it adds is inside the quotes. With a
    // text the guard leaves alone, 4" rack, v2 becomes "4"" rack, v2".
    const QByteArray field = FormulaGuarded(text);
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n'))
        return field;
    QByteArray quoted = field;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QByteArray TBatchProcessingRows::Report() const
{
    QByteArray text = QByteArray(BatchReportHeader) + "\r\n";
    for (const TBatchProcessingRow& row : m_rows) {
        if (row.UnitRow || !row.UpgradeAction)
            continue;
        const TUpgradeActionItem& a = *row.UpgradeAction;
        // Versions and actions are read from the action at the time of writing, while the result
        // is the row's last progress text; a row that had no report still says Pending.
        const QList<QByteArray> fields { row.Unit, QByteArray::number(row.Slot), a.CardType, a.CurrentVersion,
            a.NewVersion, UpgradeActionText(a.RecommendedAction), UpgradeActionText(a.UserAction), row.Progress };
        QByteArray line;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += ',';
            line += ReportField(fields[i]);
        }
        text += line + "\r\n";
    }
    return text;
}

bool TBatchProcessingRows::WriteReport(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    // QSaveFile replaces the target only in commit, so if opening, writing or committing fails, a
    // report already under that name stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(Report()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
