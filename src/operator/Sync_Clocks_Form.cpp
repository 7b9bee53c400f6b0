/*
 * Lists the units of the unit factory with a check box and a live status, and sends one date and
 * time to the checked ones. FillList builds the rows once, and m_rowUnits holds the unit of each
 * row in the same order. One timer refreshes the status column, another keeps the date and time
 * fields on the PC clock while that option is on. Checking a row runs RowChanged, which may refuse
 * it or ask first. Units can disappear while the dialog is open, so the methods look them up
 * through RowUnit each time and handle null.
 */
#include "operator/Sync_Clocks_Form.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Sync_Clocks.h"

#include "ui/pictures/Program_Pictures.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The status cell: its text as usual, then the status picture at the right
// end, 18 pixels left of the cell's right edge, at the cell's top.
class TStatusPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws over the finished cell, so the picture covers any text beneath it. A cell starting at
    // x 240 and 200 wide gets its picture at x 422.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QImage& picture = Picture(index.data(TSync_Clocks_Form::StatusPictureRole).toInt());
        if (!picture.isNull())
            painter->drawImage(QPoint(option.rect.left() + option.rect.width() - 18, option.rect.top()), picture);
    }

private:
    // Loads a picture on first use and keeps it, null images included, so repainting does not load
    // it again. The reference points into the hash and may not outlast the next insertion; paint
    // uses it at once.
    const QImage& Picture(int index) const
    {
        auto it = m_pictures.find(index);
        if (it == m_pictures.end())
            it = m_pictures.insert(index, ClockStatusPicture(index));
        return *it;
    }
    // Mutable because paint is const and still has to fill the cache.
    mutable QHash<int, QImage> m_pictures;
};

} // namespace

TSync_Clocks_Form::TSync_Clocks_Form(TUnit_Factory* units, TComputer_Factory* computers, QWidget* parent)
    : TOperator_Dialog(parent), m_units(units), m_computers(computers)
{
    setWindowTitle(QStringLiteral("Sync Unit Clocks"));
    auto* outer = new QHBoxLayout(this);
    auto* pnlLeft = new QWidget(this);
    pnlLeft->setFixedWidth(24);
    pnlLeft->setAutoFillBackground(true);
    QPalette p = pnlLeft->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    pnlLeft->setPalette(p);
    outer->addWidget(pnlLeft);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    auto* heading = new QLabel(QStringLiteral("Welcome"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(
        QStringLiteral("This wizard will allow you to set the clocks on all units currently connected to the NMS."), this));

    auto* dateGroup = new QGroupBox(QStringLiteral("Date / Time"), this);
    auto* dateLayout = new QHBoxLayout(dateGroup);
    chkUsePcClock = new QCheckBox(QStringLiteral("Use PC Clock"), dateGroup);
    chkUsePcClock->setChecked(true);
    edtDate = new QDateEdit(dateGroup);
    edtDate->setCalendarPopup(true);
    edtTime = new QTimeEdit(dateGroup);
    edtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edtDate->setEnabled(false);
    edtTime->setEnabled(false);
    dateLayout->addWidget(chkUsePcClock);
    dateLayout->addWidget(edtDate);
    dateLayout->addWidget(edtTime);
    layout->addWidget(dateGroup);

    auto* unitsGroup = new QGroupBox(QStringLiteral("Units To Update"), this);
    auto* unitsLayout = new QVBoxLayout(unitsGroup);
    lvUnits = new QTreeWidget(unitsGroup);
    lvUnits->setRootIsDecorated(false);
    lvUnits->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvUnits->setHeaderLabels({ QStringLiteral("IP Address"), QStringLiteral("Status") });
    lvUnits->setColumnWidth(0, 240);
    lvUnits->setColumnWidth(1, 200);
    lvUnits->setItemDelegateForColumn(1, new TStatusPictureDelegate(lvUnits));
    unitsLayout->addWidget(lvUnits);
    layout->addWidget(unitsGroup, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSetClocks = new QPushButton(QStringLiteral("Set Clocks"), this);
    btnSetClocks->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(btnSetClocks);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnSetClocks, &QPushButton::clicked, this, &TSync_Clocks_Form::btnSetClocksClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Uses clicked rather than toggled, so the setChecked call above does not run the handler;
    // that is why the two fields are disabled by hand.
    connect(chkUsePcClock, &QCheckBox::clicked, this, &TSync_Clocks_Form::chkUsePcClockClick);
    connect(lvUnits, &QTreeWidget::itemChanged, this, &TSync_Clocks_Form::RowChanged);

    tmrUnitStatus = new QTimer(this);
    tmrUnitStatus->setInterval(250);
    connect(tmrUnitStatus, &QTimer::timeout, this, &TSync_Clocks_Form::tmrUnitStatusTimer);
    tmrUpdateClock = new QTimer(this);
    tmrUpdateClock->setInterval(100);
    connect(tmrUpdateClock, &QTimer::timeout, this, &TSync_Clocks_Form::tmrUpdateClockTimer);
    // Fills the fields at once; otherwise they would show the widgets' default date and time until
    // the first tick.
    tmrUpdateClockTimer();
    tmrUnitStatus->start();
    tmrUpdateClock->start();
    FillList();
    resize(520, 480);
}

// Rebuilds the rows and m_rowUnits together. The row number is the link between them, so sorting
// the tree or removing a row alone would pair rows with the wrong units.
void TSync_Clocks_Form::FillList()
{
    // Adding and checking items emits itemChanged; the flag keeps RowChanged from opening message
    // boxes for the preselected rows.
    m_loading = true;
    lvUnits->clear();
    m_rowUnits.clear();
    for (int i = 0; m_units && i < m_units->Kova_Unit_Count(); ++i) {
        // Prefers the unit found by normalised address and falls back to the listed one when that
        // lookup finds nothing.
        TAbstractQelUnit* unit = m_units->FindUnitByNormalisedIPAddress(m_units->GetUnit(i)->IPAddress());
        if (!unit)
            unit = m_units->GetUnit(i);
        auto* item = new QTreeWidgetItem(lvUnits,
            { QString::fromLatin1(unit->ShortDescription()), QStringLiteral("Connecting...") });
        // Marks that no status picture has been chosen yet. The status timer sets one when the
        // text first differs from "Connecting...".
        item->setData(1, StatusPictureRole, -1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, ClockRowPreselected(*unit) ? Qt::Checked : Qt::Unchecked);
        m_rowUnits.append(unit);
    }
    m_loading = false;
}

// Null means that the row has no usable unit any more; callers show it as removed, refuse to check
// it or report it as not sent.
TAbstractQelUnit* TSync_Clocks_Form::RowUnit(int row) const
{
    return ListedUnit(m_units, m_rowUnits, row);
}

// Acts just when a box in column 0 becomes checked. Status updates change column 1 and so pass
// through without effect.
void TSync_Clocks_Form::RowChanged(QTreeWidgetItem* item, int column)
{
    if (m_loading || column != 0 || item->checkState(0) != Qt::Checked)
        return;
    TAbstractQelUnit* unit = RowUnit(lvUnits->indexOfTopLevelItem(item));
    // Clears the box with m_loading set, so the nested itemChanged is ignored.
    auto uncheck = [this, item] {
        m_loading = true;
        item->setCheckState(0, Qt::Unchecked);
        m_loading = false;
    };
    if (!unit) {
        uncheck();
        return;
    }
    switch (CheckClockRow(*unit)) {
    case TClockCheck::RefusedSignIn:
        // Cleared before the message opens, so the refused row does not look selected behind it.
        // The NTP case instead stays checked until the operator has answered.
        uncheck();
        Box(QMessageBox::Critical, QString::fromLatin1(SyncClockTexts::SignInFirst), QMessageBox::Ok);
        break;
    case TClockCheck::AskNtp:
        if (Box(QMessageBox::Warning, QString::fromLatin1(SyncClockTexts::NtpQuestion),
                QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            uncheck();
        break;
    case TClockCheck::RefusedNoClock:
        uncheck();
        Box(QMessageBox::Critical, QString::fromLatin1(SyncClockTexts::NoClock), QMessageBox::Ok);
        break;
    case TClockCheck::Allowed: break;
    }
}

void TSync_Clocks_Form::tmrUnitStatusTimer()
{
    for (int row = 0; row < lvUnits->topLevelItemCount(); ++row) {
        TAbstractQelUnit* unit = RowUnit(row);
        const QString text = unit ? QString::fromLatin1(ClockStatusText(*unit)) : QStringLiteral("Removed");
        QTreeWidgetItem* item = lvUnits->topLevelItem(row);
        // Writes just on a difference, which avoids needless repaints and itemChanged signals four
        // times a second. The picture index follows from the text, so the two change together.
        if (item->text(1) != text) {
            item->setText(1, text);
            item->setData(1, StatusPictureRole, ClockStatusPictureIndex(text.toLatin1()));
        }
    }
}

void TSync_Clocks_Form::tmrUpdateClockTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    edtDate->setDate(now.date());
    edtTime->setTime(now.time());
}

// Turning the PC clock off leaves the last time in the fields as a starting point for editing.
// Turning it on again overwrites the edits at the next tick, within about 100 ms.
void TSync_Clocks_Form::chkUsePcClockClick()
{
    const bool pc = chkUsePcClock->isChecked();
    edtDate->setEnabled(!pc);
    edtTime->setEnabled(!pc);
    if (pc)
        tmrUpdateClock->start();
    else
        tmrUpdateClock->stop();
}

void TSync_Clocks_Form::btnSetClocksClick()
{
    QList<int> rows;
    for (int row = 0; row < lvUnits->topLevelItemCount(); ++row)
        if (lvUnits->topLevelItem(row)->checkState(0) == Qt::Checked)
            rows << row;
    if (rows.isEmpty()) {
        Box(QMessageBox::Information, QString::fromLatin1(SyncClockTexts::NoneSelected), QMessageBox::Ok);
        return;
    }
    if (Box(QMessageBox::Warning, QString::fromLatin1(SyncClockTexts::Confirm), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Read after the confirmation. The clock timer goes on running while the question is open, so
    // with the PC clock the units get the time of the answer and not that of the click.
    const QDateTime time(edtDate->date(), edtTime->time());
    QList<TAbstractQelUnit*> units;
    QList<QByteArray> gone;
    for (int row : rows) {
        // The units are looked up after the question too, so one removed in the meantime is
        // reported by its row text instead of being used.
        if (TAbstractQelUnit* unit = RowUnit(row))
            units << unit;
        else
            gone << lvUnits->topLevelItem(row)->text(0).toLatin1() + ": the unit was removed";
    }
    TClockSendReport report;
    // With no unit left the send is skipped, and the report then holds just the removed ones.
    if (!units.isEmpty())
        report = SendUnitClocks(units, time);
    report.NotSent << gone;
    const bool sent = !report.Sent.isEmpty();
    Box(sent ? QMessageBox::Information : QMessageBox::Warning, QString::fromLatin1(report.Text()), QMessageBox::Ok);
    // One successful unit is enough to close the dialog. If none was sent it stays open with the
    // selection intact for another try.
    if (sent)
        accept();
}
