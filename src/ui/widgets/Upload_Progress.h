#pragma once
// The program's progress dialog as the window of a long operation (a unit's
// upload, a rack's preset operation, a card's firmware upload): the
// operation line, the bar, Cancel (or none), the sub-operation line where
// asked, and the hourglass while it shows where asked.
#include "base/Unit_Upload_Progress.h"
#include "ui/widgets/Wait_Cursor.h"

#include <memory>

class TProgress_Form;

class TUpload_Progress : public IUnitUploadProgress {
public:
    struct TOptions {
        // The Cancel button shows (hidden: the operation runs to its end).
        bool Cancel = true;
        // Shown but disabled (with Cancel): the operation cannot be stopped.
        bool CancelDisabled = false;
        // The sub-operation line shows under the bar.
        bool SubOperation = false;
        // The hourglass over the program while the dialog shows.
        bool Hourglass = true;
    };

    TUpload_Progress(TProgress_Form& form, TOptions options);
    explicit TUpload_Progress(TProgress_Form& form) : TUpload_Progress(form, TOptions {}) { }
    ~TUpload_Progress() override;
    TUpload_Progress(const TUpload_Progress&) = delete;
    TUpload_Progress& operator=(const TUpload_Progress&) = delete;
    // On the program-wide dialog (made when there is none yet): a unit's
    // upload, with Cancel and the hourglass.
    static std::unique_ptr<IUnitUploadProgress> Create();
    // The program-wide dialog, made when there is none yet.
    static TProgress_Form& Form();

    // Shown in front, the bar at 0 of Maximum (at least 1), a Cancel of an
    // earlier operation forgotten.
    void Begin(int maximum) override;
    void SetOperationText(const QByteArray& text) override;
    void SetSubOperationText(const QByteArray& text) override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void Advance(int by) override;
    bool Cancelled() const override;
    // Hidden again; nothing when it does not show.
    void End() override;
    bool Shown() const { return m_shown; }

private:
    TProgress_Form& m_form;
    const TOptions m_options;
    bool m_shown = false;
    TWait_Cursor m_hourglass { false };
};
