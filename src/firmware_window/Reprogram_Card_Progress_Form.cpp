/*
 * Shows how one card's reprogramming goes, fed by the unit status observers with which the dialog
 * registers itself for its whole life. ShowFor picks the unit and slot, and reports for others are
 * dropped. Each accepted report updates the attempt, bar and outcome; a success starts the timer
 * that closes the dialog, while a failure leaves it open in red.
 */
#include "firmware_window/Reprogram_Card_Progress_Form.h"

#include "base/Abstract_Qel_Unit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* BoldLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void SetColour(QLabel* label, Qt::GlobalColor colour)
{
    // Works on a copy, because a label's palette can only be changed by setting a whole new one.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TfrmReprogramCardProgress::TfrmReprogramCardProgress(QWidget* parent)
    : QDialog(parent,
        Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReprogramCardProgress"));
    setWindowTitle(QStringLiteral("Re-Programme Card Status"));
    setModal(false);
    auto* column = new QVBoxLayout(this);
    labAttempt = BoldLabel(this, "labAttempt");
    SetColour(labAttempt, Qt::red);
    labAttempt->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    labOutcome = BoldLabel(this, "labOutcome");
    column->addWidget(labAttempt);
    column->addWidget(ProgressBar1);
    column->addWidget(labOutcome);
    resize(320, sizeHint().height());
    tmrClose.OnTimer = [this] { tmrCloseTimer(); };
    // Paired with the Remove in the destructor; without that, the observer list would keep a
    // pointer to a destroyed dialog.
    TAbstractQelUnit::StatusObservers().Add(this);
}

TfrmReprogramCardProgress::~TfrmReprogramCardProgress()
{
    TAbstractQelUnit::StatusObservers().Remove(this);
}

void TfrmReprogramCardProgress::ShowFor(TAbstractQelUnit& unit, int slot)
{
    m_unit = &unit;
    m_slot = slot;
    // A close still pending from an earlier success would otherwise shut the dialog in the middle
    // of the new run.
    tmrClose.Stop();
    // show() on a visible dialog raises no show event, so the reset has to be called directly.
    if (isVisible())
        FormShow(); // a new reprogramming starts afresh
    else
        show();
    raise();
}

void TfrmReprogramCardProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    // Subtracts half the dialog's size from the screen centre: with the centre at (960, 520), a
    // 320 by 80 dialog goes to (801, 481).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmReprogramCardProgress::FormShow()
{
    labAttempt->hide();
    ProgressBar1->setValue(0);
    m_failed = false;
    SetOutcome(QStringLiteral("Starting to program ..."), false);
}

void TfrmReprogramCardProgress::CardReprogramReport(TAbstractQelUnit& unit, int slot, int status, int attempt,
    int percent)
{
    UpdateProgress(&unit, slot, status, attempt, percent);
}

void TfrmReprogramCardProgress::UpdateProgress(TAbstractQelUnit* unit, int slot, int status, int attempt,
    int percent)
{
    // Only the card the dialog was opened for.
    if (!unit || unit != m_unit || slot != m_slot)
        return;
    // Written first as the default text; a final status below replaces it. Passing m_failed keeps
    // the red of an earlier failure.
    SetOutcome(QStringLiteral("Programming Card (%1%)").arg(percent), m_failed);
    // The first attempt is not announced; the label appears from attempt 2 on.
    if (attempt < 2) {
        labAttempt->hide();
    } else {
        labAttempt->setText(QStringLiteral("Attempt %1").arg(attempt));
        labAttempt->show();
    }
    // Only the bar is limited: a report of 120 fills it to 100 while the text shows 120%.
    ProgressBar1->setValue(std::clamp(percent, 0, 100));
    switch (status) {
    case 0:
        SetOutcome(QStringLiteral("Programming Completed OK"), m_failed);
        tmrClose.Start();
        break;
    case 2: SetOutcome(QStringLiteral("Image file missing"), true); break;
    case 3: SetOutcome(QStringLiteral("Erase failed"), true); break;
    case 4: SetOutcome(QStringLiteral("Reprogram failed"), true); break;
    default: break;
    }
}

void TfrmReprogramCardProgress::tmrCloseTimer()
{
    tmrClose.Stop();
    // Only hides the dialog, since it is not set to delete itself on close; the same instance
    // serves the next card.
    close();
}

void TfrmReprogramCardProgress::SetOutcome(const QString& text, bool failed)
{
    // Red once a failure was reported, until the dialog is shown again.
    m_failed = failed;
    labOutcome->setText(text);
    SetColour(labOutcome, failed ? Qt::red : Qt::blue);
}
