/*
 * Runs a borrowed progress dialog for one operation at a time: Begin prepares it by the options,
 * the setters and Advance update its texts and bar, and End puts it back. m_shown pairs Begin with
 * End, and the destructor calls End, so leaving a scope early still closes the operation. The
 * dialog can be shared and outlives this object, so End undoes the layout changes for the next
 * user.
 */
#include "ui/widgets/Upload_Progress.h"

#include "ui/widgets/Progress_Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The dialog's height with the sub-operation line and after it.
constexpr int SubOperationHeight = 120;
constexpr int PlainHeight = 140;
} // namespace

TUpload_Progress::TUpload_Progress(TProgress_Form& form, TOptions options) : m_form(form), m_options(options) { }

TUpload_Progress::~TUpload_Progress() { End(); }

TProgress_Form& TUpload_Progress::Form()
{
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    return *Progress_Form;
}

std::unique_ptr<IUnitUploadProgress> TUpload_Progress::Create()
{
    return std::make_unique<TUpload_Progress>(Form());
}

void TUpload_Progress::Begin(int maximum)
{
    // A Cancel of an earlier operation does not stop this one.
    m_form.SetModalResult(TProgress_Form::mrNone);
    m_form.BeginOperation(QString(), qMax(1, maximum), nullptr);
    if (!m_options.Cancel)
        m_form.BitBtn1->hide();
    else if (m_options.CancelDisabled)
        m_form.BitBtn1->setEnabled(false);
    if (m_options.SubOperation) {
        m_form.setFixedHeight(SubOperationHeight);
        m_form.sub_operation->clear();
        m_form.sub_operation->show();
    }
    m_hourglass.Set(m_options.Hourglass);
    m_shown = true;
}

void TUpload_Progress::SetOperationText(const QByteArray& text)
{
    m_form.Operation_Label->setText(QString::fromLatin1(text));
}

void TUpload_Progress::SetSubOperationText(const QByteArray& text)
{
    m_form.sub_operation->setText(QString::fromLatin1(text));
}

void TUpload_Progress::SetMaximum(int maximum)
{
    // QProgressBar shows a busy indicator when minimum and maximum are both 0, so 0 becomes 1.
    m_form.ProgressBar->setMaximum(qMax(1, maximum));
}

void TUpload_Progress::SetPosition(int position)
{
    m_form.ProgressBar->setValue(position);
}

void TUpload_Progress::Advance(int by)
{
    QProgressBar* bar = m_form.ProgressBar;
    // QProgressBar ignores a value above its maximum, so the step is capped: at 8 of 10, an
    // advance by 5 gives 10.
    bar->setValue(qMin(bar->maximum(), bar->value() + by));
}

bool TUpload_Progress::Cancelled() const
{
    return m_form.Cancelled();
}

void TUpload_Progress::End()
{
    // Makes a second End harmless, such as the destructor's after an explicit call.
    if (!m_shown)
        return;
    m_shown = false;
    m_hourglass.Set(false);
    m_form.EndOperation();
    if (!m_options.Cancel)
        m_form.BitBtn1->show();
    if (m_options.SubOperation) {
        m_form.setFixedHeight(PlainHeight);
        m_form.sub_operation->clear();
        m_form.sub_operation->hide();
    }
}
