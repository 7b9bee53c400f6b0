#pragma once
// The program's progress dialog as the window of a unit's long upload: the
// operation line, the bar, Cancel, and the hourglass while it shows.
#include "base/Unit_Upload_Progress.h"

#include <memory>

class TProgress_Form;

class TUpload_Progress : public IUnitUploadProgress {
public:
    explicit TUpload_Progress(TProgress_Form& form);
    // On the program-wide dialog (made when there is none yet).
    static std::unique_ptr<IUnitUploadProgress> Create();

    void Begin(int maximum) override;
    void SetOperationText(const QByteArray& text) override;
    void Advance(int by) override;
    bool Cancelled() const override;
    void End() override;

private:
    TProgress_Form& m_form;
    bool m_shown = false;
};
