// The unit factory's scan of every unit for new log lines.
#include "base/Unit_Factory.h"

#include "platform/Wait_Helper.h"

#include <QPointer>

QByteArray TLogScanReport::Summary() const
{
    QByteArray text;
    if (!Failures.isEmpty()) {
        text += "The logs of " + QByteArray::number(Failures.size()) + " unit(s) could not be downloaded:\n";
        for (const QByteArray& failure : Failures)
            text += failure + "\n";
    }
    if (SkippedLines > 0)
        text += QByteArray::number(SkippedLines) + " log line(s) could not be read and were skipped.\n";
    if (Cancelled)
        text += "The log download was cancelled.\n";
    return text;
}

// Works on a copy of the table made of guarded pointers, because the event processing between
// units can delete some of them; a deleted unit then reads as null and is passed over.
TLogScanReport TUnit_Factory::ScanForNewLogs(IUnitLogScanProgress* progress)
{
    TLogScanReport report;
    // A call that arrives through the event loop while a scan is running gets an empty report and
    // leaves the first scan's flags alone.
    if (m_count == 0 || m_logScanRunning)
        return report;
    QList<QPointer<TAbstractQelUnit>> units;
    for (int i = 0; i < m_count; ++i)
        if (TAbstractQelUnit* unit = GetUnit(i))
            units.append(unit);
    m_logScanRunning = true;
    m_logScanCancelled = false;
    if (progress)
        progress->Begin();
    float sum = 0;
    // With 8 units each step is 12.5, so the bar shows 37 after three. Skipped units add nothing.
    const float step = 100.0f / float(units.size());
    for (const QPointer<TAbstractQelUnit>& unit : units) {
        if (m_logScanCancelled || (progress && progress->Cancelled()) || platform::TWaitHelper::WaitsCancelled()) {
            report.Cancelled = true;
            break;
        }
        if (!unit || unit->Destroying())
            continue;
        if (progress)
            progress->SetOperationText("Scanning " + unit->ShortDescription() + " for any new logs. ");
        platform::TWaitHelper::ProcessMessages(this);
        // The events just handled may have deleted this unit, so the pointer is tested again
        // before use.
        if (!unit)
            continue;
        // Set only around UpdateLog, so that CancelLogScan reaches the unit whose download is
        // running.
        m_logScanUnit = unit;
        const TLogUpdateReport result = unit->UpdateLog(progress);
        m_logScanUnit = nullptr;
        ++report.UnitsScanned;
        report.ImportedLines += result.ImportedLines;
        report.SkippedLines += result.SkippedLines;
        if (result.Result == TLogUpdateResult::Failed)
            report.Failures.append((unit ? unit->ShortDescription() : QByteArray("unit")) + ": " + result.Error);
        if (result.Result == TLogUpdateResult::Cancelled)
            report.Cancelled = true;
        sum += step;
        if (progress)
            progress->SetPosition(int(sum));
        platform::TWaitHelper::ProcessMessages(this);
    }
    platform::TWaitHelper::Pause(50, 10, this);
    if (progress)
        progress->End();
    m_logScanRunning = false;
    return report;
}

void TUnit_Factory::CancelLogScan()
{
    // The flag stops the loop before its next unit, while the abort below ends the current
    // transfer; between units the flag alone does the work.
    m_logScanCancelled = true;
    if (m_logScanUnit)
        m_logScanUnit->AbortFtpTransfer();
}
