#pragma once
// What a unit's long upload shows the operator while it runs: the shared
// progress window (the main window disabled meanwhile), its operation line,
// its bar and its Cancel button. The operator side makes one through
// UnitEventSinks().CreateUploadProgress; the unit objects hold no widgets.
#include "base/Unit_Event_Sinks.h"

#include <QByteArray>
#include <memory>

class IUnitUploadProgress {
public:
    virtual ~IUnitUploadProgress() = default;
    // Shown in front, the bar at 0 of Maximum.
    virtual void Begin(int maximum) = 0;
    virtual void SetOperationText(const QByteArray& text) = 0;
    virtual void Advance(int by) = 0;
    // True once the operator pressed Cancel.
    virtual bool Cancelled() const = 0;
    // Hidden, the main window enabled again; always called once Begin was.
    virtual void End() = 0;
};

// The progress window for one upload, begun at Maximum and ended when the
// scope ends (none without an operator side).
class TUnitUploadProgressScope {
public:
    explicit TUnitUploadProgressScope(int maximum)
    {
        if (UnitEventSinks().CreateUploadProgress)
            m_progress = UnitEventSinks().CreateUploadProgress();
        if (m_progress)
            m_progress->Begin(maximum);
    }
    ~TUnitUploadProgressScope()
    {
        if (m_progress)
            m_progress->End();
    }
    TUnitUploadProgressScope(const TUnitUploadProgressScope&) = delete;
    TUnitUploadProgressScope& operator=(const TUnitUploadProgressScope&) = delete;
    IUnitUploadProgress* operator->() const { return m_progress.get(); }
    explicit operator bool() const { return m_progress != nullptr; }

private:
    std::unique_ptr<IUnitUploadProgress> m_progress;
};
