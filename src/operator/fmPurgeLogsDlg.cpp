/*
 * Builds two fixed-size dialogs that turn the user's choice into values the caller reads back: an
 * age, and in the first dialog also a date range or everything. Both fill their age list from one
 * pair of parallel tables, so the chosen row is also the index that gives the number of days. In
 * the first dialog the checked radio button decides which inputs are enabled, and showing it
 * resets the dates but keeps the chosen age.
 */
#include "operator/fmPurgeLogsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TfrmPurgeLogsDlg* frmPurgeLogsDlg = nullptr;

namespace {

// Row i of this table is the label for AgeDays[i]; a new age has to go into both tables at the
// same position.
const char* const AgeItems[] = {"1 day",   "2 days",   "3 days",   "5 days",   "1 week",    "2 weeks",
                                "3 weeks", "1 month",  "2 months", "A quarter", "6 Months", "A year"};
// Months and longer spans are fixed day counts, not calendar steps: "1 month" at index 7 gives 30
// and "A quarter" at index 9 gives 90.
constexpr int AgeDays[] = {1, 2, 3, 5, 7, 14, 21, 30, 60, 90, 180, 365};
// Catches a missing entry only; two swapped entries would still compile.
static_assert(std::size(AgeItems) == std::size(AgeDays));

// Offers the first itemCount ages. Taking them from the start keeps row and table index equal, and
// itemCount must not exceed the table's length.
QComboBox* MakeAgeList(QWidget* parent, int itemCount)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("cbxOlderThan"));
    for (int i = 0; i < itemCount; ++i)
        list->addItem(QString::fromLatin1(AgeItems[i]));
    // Adding the first item to an empty combo box selects it, so the selection is cleared to make
    // the user pick an age. Until then the purge days read as -1.
    list->setCurrentIndex(-1);
    return list;
}

// OK/Cancel-style pair at the bottom of a dialog.
QWidget* MakeButtonPanel(QDialog* dialog, const QString& okText, const QString& cancelText, QPushButton*& ok,
                         QPushButton*& cancel)
{
    auto* panel = new QWidget(dialog);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both buttons are handed back through the reference parameters, while the panel owns them as
    // their parent.
    ok = new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogOkButton), okText, panel);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // Enter triggers this button unless another button has the focus.
    ok->setDefault(true);
    cancel = new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton), cancelText, panel);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    layout->addStretch(1);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    layout->addStretch(1);
    // The buttons only close the dialog with a result code; whoever opened it acts on that.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return panel;
}

} // namespace

int PurgeDaysForIndex(int index)
{
    // Covers the -1 that a combo box reports for no selection as well as an index past the end.
    // Index 4 gives 7 days, index 12 gives -1.
    if (index < 0 || index >= int(std::size(AgeDays)))
        return -1;
    return AgeDays[index];
}

// ---- TfrmPurgeLogsDlg -------------------------------------------------------

TfrmPurgeLogsDlg::TfrmPurgeLogsDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Purge Log Entries"));
    setFixedSize(348, 228);

    rbtOlderThan = new QRadioButton(QStringLiteral("Purge Log Entries Older than :"), this);
    rbtOlderThan->setObjectName(QStringLiteral("rbtOlderThan"));
    // The three radio buttons share this dialog as parent, which makes them exclusive: checking
    // one unchecks the others.
    rbtOlderThan->setChecked(true);
    cbxOlderThan = MakeAgeList(this, int(std::size(AgeItems)));

    rbtDateRange = new QRadioButton(QStringLiteral("Purge entries occurring between:"), this);
    rbtDateRange->setObjectName(QStringLiteral("rbtDateRange"));
    edtFromDate = new QDateEdit(this);
    edtFromDate->setObjectName(QStringLiteral("edtFromDate"));
    edtFromDate->setCalendarPopup(true);
    Label1 = new QLabel(QStringLiteral("and"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtToDate = new QDateEdit(this);
    edtToDate->setObjectName(QStringLiteral("edtToDate"));
    edtToDate->setCalendarPopup(true);

    rbtAll = new QRadioButton(QStringLiteral("Purge ALL Log Entries"), this);
    rbtAll->setObjectName(QStringLiteral("rbtAll"));
    chkPurgeCurrentAlarms = new QCheckBox(QStringLiteral("Including current alarm entries"), this);
    chkPurgeCurrentAlarms->setObjectName(QStringLiteral("chkPurgeCurrentAlarms"));
    // Applies to alarms only, so it stays hidden until SetupForAlarms shows it.
    chkPurgeCurrentAlarms->setVisible(false);

    pnlButtons = MakeButtonPanel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), BitBtn1, BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbtOlderThan);
    auto* ageRow = new QHBoxLayout;
    ageRow->addSpacing(20);
    ageRow->addWidget(cbxOlderThan, 1);
    layout->addLayout(ageRow);
    layout->addWidget(rbtDateRange);
    auto* dateRow = new QHBoxLayout;
    dateRow->addSpacing(20);
    dateRow->addWidget(edtFromDate, 1);
    dateRow->addWidget(Label1);
    dateRow->addWidget(edtToDate, 1);
    layout->addLayout(dateRow);
    layout->addWidget(rbtAll);
    layout->addWidget(chkPurgeCurrentAlarms);
    layout->addStretch(1);
    layout->addWidget(pnlButtons);

    // A switch toggles two buttons, the one unchecked and the one checked, so the handler runs
    // twice. That does no harm, as it derives everything from the current button states.
    for (QRadioButton* button : {rbtOlderThan, rbtDateRange, rbtAll})
        connect(button, &QRadioButton::toggled, this, [this] { SelectionChange(); });
    // The default button was checked before the signals were connected, so the first enabling has
    // to be done by hand.
    SelectionChange();
}

void TfrmPurgeLogsDlg::SetupForLogs()
{
    setWindowTitle(QStringLiteral("Purge logs.."));
    rbtOlderThan->setText(QStringLiteral("Purge Log entries older than:"));
    rbtAll->setText(QStringLiteral("Purge ALL Log entries"));
    // Hides the box again in case the same dialog was set up for alarms before.
    chkPurgeCurrentAlarms->setVisible(false);
}

void TfrmPurgeLogsDlg::SetupForAlarms()
{
    setWindowTitle(QStringLiteral("Purge alarms.."));
    rbtOlderThan->setText(QStringLiteral("Purge Alarm entries older than:"));
    rbtAll->setText(QStringLiteral("Purge ALL Alarm entries"));
    chkPurgeCurrentAlarms->setVisible(true);
}

int TfrmPurgeLogsDlg::GetPurgeDays() const
{
    // Reads the list whether or not rbtOlderThan is checked, so the caller has to look at the
    // radio buttons first.
    return PurgeDaysForIndex(cbxOlderThan->currentIndex());
}

void TfrmPurgeLogsDlg::FormShow(const QDate& today)
{
    // With today the 15th, the range runs from the 8th to the 15th.
    edtToDate->setDate(today);
    edtFromDate->setDate(today.addDays(-7));
    SelectionChange();
}

void TfrmPurgeLogsDlg::SelectionChange()
{
    // With rbtAll checked, the age list and both dates end up disabled.
    cbxOlderThan->setEnabled(rbtOlderThan->isChecked());
    edtFromDate->setEnabled(rbtDateRange->isChecked());
    edtToDate->setEnabled(rbtDateRange->isChecked());
}

void TfrmPurgeLogsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would overwrite dates the user has already picked.
    if (!event->spontaneous())
        FormShow();
}

// ---- TfrmLogAlarmPurgeDlg ---------------------------------------------------

TfrmLogAlarmPurgeDlg::TfrmLogAlarmPurgeDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Purge old Logs and Alarms.."));
    setFixedSize(406, 184);

    // Has no text until SetSizeLimitWarning is called.
    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setMinimumSize(377, 31);
    Label1 = new QLabel(QStringLiteral("Do you want to purge the old Logs and alarms now (recommended)?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Purge Logs/alarms older than:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Only the first nine ages (up to "2 months") are offered here.
    cbxOlderThan = MakeAgeList(this, 9);
    chkBackup = new QCheckBox(QStringLiteral("Backup the existing Log.dat and Alarm.dat files"), this);
    chkBackup->setObjectName(QStringLiteral("chkBackup"));
    pnlButtons = MakeButtonPanel(this, QStringLiteral("Purge"), QStringLiteral("Skip"), BitBtn1, BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWarning);
    layout->addWidget(Label1);
    auto* ageRow = new QHBoxLayout;
    ageRow->addWidget(Label2);
    ageRow->addWidget(cbxOlderThan, 1);
    layout->addLayout(ageRow);
    layout->addWidget(chkBackup);
    layout->addStretch(1);
    layout->addWidget(pnlButtons);
}

void TfrmLogAlarmPurgeDlg::SetSizeLimitWarning(qint64 megabytes)
{
    lblWarning->setText(QStringLiteral("The combined size of accumulated Logs and Alarms exceeds ")
                        + QString::number(megabytes) + QStringLiteral(" MB."));
}

int TfrmLogAlarmPurgeDlg::GetPurgeDays() const
{
    // The nine rows are the start of the shared table, so the same lookup works: the last row,
    // index 8, gives 60.
    return PurgeDaysForIndex(cbxOlderThan->currentIndex());
}
