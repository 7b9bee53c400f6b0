#include "ui/widgets/Upload_Progress.h"

#include "ui/widgets/Progress_Form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

TUpload_Progress::TUpload_Progress(TProgress_Form& form) : m_form(form) { }

std::unique_ptr<IUnitUploadProgress> TUpload_Progress::Create()
{
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    return std::make_unique<TUpload_Progress>(*Progress_Form);
}

void TUpload_Progress::Begin(int maximum)
{
    // A Cancel of an earlier operation does not stop this one.
    m_form.SetModalResult(TProgress_Form::mrNone);
    m_form.BeginOperation(QString(), maximum, nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_shown = true;
}

void TUpload_Progress::SetOperationText(const QByteArray& text)
{
    m_form.Operation_Label->setText(QString::fromLatin1(text));
}

void TUpload_Progress::Advance(int by)
{
    m_form.ProgressBar->setValue(m_form.ProgressBar->value() + by);
}

bool TUpload_Progress::Cancelled() const
{
    return m_form.Cancelled();
}

void TUpload_Progress::End()
{
    if (!m_shown)
        return;
    m_shown = false;
    QApplication::restoreOverrideCursor();
    m_form.EndOperation();
}
