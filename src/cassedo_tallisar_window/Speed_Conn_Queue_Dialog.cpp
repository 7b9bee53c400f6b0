/*
 * Lets the operator choose between a start time for a queued connection and cancelling it. The
 * radio buttons hold that choice, and rgrQueueCancelClick enables or disables the date and time
 * fields to match. A caller sets the choice and the time, runs the dialog and reads both back once
 * it is accepted. OK goes through BitBtn1Click, which keeps the dialog open when a queued time is
 * refused, while Cancel rejects without a check.
 */
#include "Speed_Conn_Queue_Dialog.h"

#include "cassedo_tallisar/CassedoTallisar_Recent_Dials.h"
#include "platform/System_Info.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmSpeedConnQueueDlg::TfrmSpeedConnQueueDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Box(MessageBoxFunction(this))
{
    setObjectName(QStringLiteral("frmSpeedConnQueueDlg"));
    setWindowTitle(QStringLiteral("Enter Call Start Time"));

    gbxDateTime = new QGroupBox(QStringLiteral("Date and Time Settings..."), this);
    lblDate = new QLabel(QStringLiteral("Date :"), gbxDateTime);
    lblTime = new QLabel(QStringLiteral("Time :"), gbxDateTime);
    dtpDate = new QDateEdit(gbxDateTime);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    dtpTime = new QTimeEdit(gbxDateTime);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* grid = new QGridLayout(gbxDateTime);
    grid->addWidget(lblDate, 0, 0);
    grid->addWidget(dtpDate, 0, 1);
    grid->addWidget(lblTime, 1, 0);
    grid->addWidget(dtpTime, 1, 1);

    rgrQueueCancel = new QGroupBox(QStringLiteral("Connection..."), this);
    rgrQueueCancel->setObjectName(QStringLiteral("rgrQueueCancel"));
    rbtCancel = new QRadioButton(QStringLiteral("Cancel Connection"), rgrQueueCancel);
    rbtQueue = new QRadioButton(QStringLiteral("Queue Connection"), rgrQueueCancel);
    // Checked before the signal is connected, so the handler does not run here; the call at the
    // end of the constructor sets the fields.
    rbtQueue->setChecked(true);
    auto* radios = new QVBoxLayout(rgrQueueCancel);
    radios->addWidget(rbtCancel);
    radios->addWidget(rbtQueue);
    // Radio handlers run when code changes them too, as the queued flag's
    // setter relies on.
    connect(rbtQueue, &QRadioButton::toggled, this, [this] { rgrQueueCancelClick(); });

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(gbxDateTime);
    main->addWidget(rgrQueueCancel);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    rgrQueueCancelClick();
}

// The radios share a parent and exclude each other, so checking rbtCancel unchecks rbtQueue and
// fires its toggled signal.
void TfrmSpeedConnQueueDlg::SetQueued(bool queued)
{
    (queued ? rbtQueue : rbtCancel)->setChecked(true);
    // No signal comes when the choice is already the wanted one, so the fields are set here in any
    // case.
    rgrQueueCancelClick();
}

bool TfrmSpeedConnQueueDlg::IsQueued() const
{
    return rbtQueue->isChecked();
}

void TfrmSpeedConnQueueDlg::SetQueuedTime(const QDateTime& time)
{
    dtpDate->setDate(time.date());
    dtpTime->setTime(time.time());
}

QDateTime TfrmSpeedConnQueueDlg::GetQueuedTime() const
{
    // Built as local time, like the default clock in Now.
    return QDateTime(dtpDate->date(), dtpTime->time());
}

void TfrmSpeedConnQueueDlg::showEvent(QShowEvent* event)
{
    rgrQueueCancelClick();
    // A 300 x 200 dialog has its centre at (149, 99), so over a window centred at (500, 400) it
    // moves to (351, 301). Without a parent the position is left alone.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmSpeedConnQueueDlg::rgrQueueCancelClick()
{
    const bool on = IsQueued();
    for (QWidget* w : { static_cast<QWidget*>(gbxDateTime), static_cast<QWidget*>(lblDate),
             static_cast<QWidget*>(lblTime), static_cast<QWidget*>(dtpDate), static_cast<QWidget*>(dtpTime) })
        w->setEnabled(on);
}

void TfrmSpeedConnQueueDlg::BitBtn1Click()
{
    // The time is judged only for a queued connection; a cancelled one is accepted whatever the
    // fields hold. Now is read at each click, so a time that was good when the dialog opened can
    // be refused later.
    if (IsQueued() && !IsQueuedTimeAccepted(GetQueuedTime(), Now())) {
        platform::Beep();
        if (Box)
            Box(QMessageBox::Critical, QString::fromLatin1(QueuedTimeInvalidText), QMessageBox::Ok);
        return;
    }
    accept();
}
