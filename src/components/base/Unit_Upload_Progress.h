#pragma once
// What a long operation of the model shows the operator while it runs (a
// unit's upload, a rack's preset operation, a card's or a unit's firmware
// upload): the shared progress window (the main window disabled
// meanwhile), its operation line, its bar, its sub-operation line and its
// Cancel button. The one interface of the model side over that window; the
// operator side answers it with one adapter (TUpload_Progress,
// ui/widgets/Upload_Progress.h), made for a unit's upload through
// UnitEventSinks().CreateUploadProgress. The model holds no widgets.
#include "base/Unit_Event_Sinks.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TAbstractQelUnit;

class IUnitUploadProgress {
public:
    virtual ~IUnitUploadProgress() = default;
    // Shown in front, the bar at 0 of Maximum.
    virtual void Begin(int maximum) = 0;
    virtual void SetOperationText(const QByteArray& text) = 0;
    // The line under the bar (where the window shows one).
    virtual void SetSubOperationText(const QByteArray& /*text*/) { }
    // At least 1.
    virtual void SetMaximum(int /*maximum*/) { }
    virtual void SetPosition(int /*position*/) { }
    // The bar moved on, up to its maximum.
    virtual void Advance(int by) = 0;
    // True once the operator pressed Cancel.
    virtual bool Cancelled() const = 0;
    // Hidden, the main window enabled again; always called once Begin was.
    virtual void End() = 0;
};

// The progress of an operation nobody watches: shows nothing and is never
// cancelled.
class TNoUploadProgress : public IUnitUploadProgress {
public:
    void Begin(int) override { }
    void SetOperationText(const QByteArray&) override { }
    void Advance(int) override { }
    bool Cancelled() const override { return false; }
    void End() override { }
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

// A SIP address-book upload, the same loop for every family: the progress
// window at Maximum; for each entry from 0 to Entries - 1 the operation line
// "Uploading SIP user "N"..", the entry sent when SendIfEdited sends it
// (answers true), then StepsPerEntry steps of the bar, 10 ms each, after a
// sent entry (or after every entry with EveryEntryWaits). After Cancel,
// AfterCancel runs (the family reads the unit again) and answers the
// upload's result. False at once when the unit went away during a wait.
struct TUnitAddressBookUpload {
    int Entries = 0;
    int Maximum = 0;
    int StepsPerEntry = 50;
    bool EveryEntryWaits = false;
    std::function<bool(int entry)> SendIfEdited;
    std::function<bool()> AfterCancel;
};
bool RunUnitAddressBookUpload(TAbstractQelUnit& unit, const TUnitAddressBookUpload& upload);

// Steps of 10 ms, each a step of the progress bar; false when the unit went
// away meanwhile.
bool UnitUploadSteps(TAbstractQelUnit& unit, TUnitUploadProgressScope& progress, int steps);
