#pragma once
// The progress dialog as the window of a unit log download: texts in its
// operation line, the bar from 0 to 100, Cancel ending the download.
#include "base/Unit_Log_Import.h"

#include <functional>

class TProgress_Form;

class TLog_Scan_Progress : public IUnitLogScanProgress {
public:
    // OnCancel runs when the operator presses Cancel.
    TLog_Scan_Progress(TProgress_Form& form, std::function<void()> onCancel);

    void Begin() override;
    void SetOperationText(const QByteArray& text) override;
    void SetPosition(int percent) override;
    bool Cancelled() const override;
    void End() override;

private:
    TProgress_Form& m_form;
    std::function<void()> m_onCancel;
};
