#pragma once
// What a unit's log import reports and asks while it runs (the progress
// dialog, or nothing), and what it reports at the end.
#include <QByteArray>
#include <QList>

class IUnitLogProgress {
public:
    virtual ~IUnitLogProgress() = default;
    // The progress dialog's operation line.
    virtual void SetOperationText(const QByteArray& text) = 0;
    // True once the operator asked to stop.
    virtual bool Cancelled() const = 0;
};

enum class TLogUpdateResult { Skipped, Imported, Failed, Cancelled };

struct TLogUpdateReport {
    TLogUpdateResult Result = TLogUpdateResult::Skipped;
    QByteArray Error;                 // why it failed (also on the console)
    int ImportedLines = 0;
    int SkippedLines = 0;             // lines that could not be read
    QList<QByteArray> RefusedNames;   // listing entries that are no unit log file
};

// The progress dialog of a scan of every unit: shown at the start, its bar
// (0..100) moved after each unit, hidden at the end.
class IUnitLogScanProgress : public IUnitLogProgress {
public:
    virtual void Begin() = 0;
    virtual void SetPosition(int percent) = 0;
    virtual void End() = 0;
};

// What a scan of every unit did.
struct TLogScanReport {
    int UnitsScanned = 0;
    int ImportedLines = 0;
    int SkippedLines = 0;
    bool Cancelled = false;
    QList<QByteArray> Failures; // "unit name: error", one per unit that failed

    // The operator's summary (empty when there is nothing to report).
    QByteArray Summary() const;
};
