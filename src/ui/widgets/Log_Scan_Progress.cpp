/*
 * Passes the calls of a log scan on to a progress form that it only references, so the form must
 * outlive it.
 */
#include "ui/widgets/Log_Scan_Progress.h"

#include "ui/widgets/Progress_Form.h"

#include <QLabel>
#include <QProgressBar>

TLog_Scan_Progress::TLog_Scan_Progress(TProgress_Form& form, std::function<void()> onCancel)
    : m_form(form), m_onCancel(std::move(onCancel))
{
}

void TLog_Scan_Progress::Begin()
{
    m_form.BeginOperation(QString(), 100, [this](QObject*) {
        // The callback may be empty; Cancel then runs nothing here.
        if (m_onCancel)
            m_onCancel();
    });
}

void TLog_Scan_Progress::SetOperationText(const QByteArray& text)
{
    m_form.Operation_Label->setText(QString::fromLatin1(text));
}

void TLog_Scan_Progress::SetPosition(int percent)
{
    m_form.ProgressBar->setValue(percent);
}

bool TLog_Scan_Progress::Cancelled() const
{
    return m_form.Cancelled();
}

void TLog_Scan_Progress::End()
{
    // The handler set in Begin captures this object, so the form must not keep it.
    m_form.SetOnCancel(nullptr);
    m_form.EndOperation();
}
