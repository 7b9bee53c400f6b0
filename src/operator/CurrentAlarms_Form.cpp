/*
 * Keeps a live list of unit alarms, shows it filtered by category and unit, and plays the alarm
 * sounds. Alarm changes enter through SetUnitAlarm and RemoveUnitAlarms, go into m_alarms, and
 * reach the view when a refresh runs RebuildUnitMenu and then Populate. That order matters,
 * because RebuildUnitMenu hands the model the set of shown units that Populate works with. Sounds
 * run on their own timer through the player set in m_alarms, which is the form's own media player
 * unless SetSoundPlayer replaces it.
 */
#include "operator/CurrentAlarms_Form.h"

#include "platform/Sound_Backend.h"
#include "stores/Record_File.h"
#include "util/Console.h"
#include "ui/widgets/Owned_Window.h"

#include <QAction>
#include <QAudioOutput>
#include <QButtonGroup>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

const QString TCurrent_Alarms_Form::HeaderText = QStringLiteral(
    "The current alarms list show all current alarms across all units connected to the NMS. You can filter out "
    "certain alarm types using the filter buttons below.");

// ---- Sound player ---------------------------------------------------------------

TMediaAlarmSoundPlayer::TMediaAlarmSoundPlayer(TBackendCheck check)
    : m_check(check ? std::move(check) : TBackendCheck(platform::MissingSoundElements))
{
}

// Defined here, where QMediaPlayer and QAudioOutput are complete types, as the smart pointers
// holding them need for deletion.
TMediaAlarmSoundPlayer::~TMediaAlarmSoundPlayer() = default;

// Runs the check once, at the first Play, and keeps the answer for the life of this object. So the
// warning is written at most once, and plugins installed later are not noticed by this player.
bool TMediaAlarmSoundPlayer::BackendReady()
{
    if (!m_checked) {
        m_checked = true;
        const QStringList missing = m_check();
        if (!missing.isEmpty()) {
            m_soundOff = true;
            Console().AddWarning("Alarm sounds are off: the sound back end lacks "
                + missing.join(QStringLiteral(", ")).toLatin1()
                + " (install the GStreamer base and good plugins)");
        }
    }
    return !m_soundOff;
}

bool TMediaAlarmSoundPlayer::IsPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

// The rewind makes the next Play of the same file start from the beginning, as Play does not set
// the source again for an unchanged name.
void TMediaAlarmSoundPlayer::StopAndRewind()
{
    if (m_player) {
        m_player->stop();
        m_player->setPosition(0);
    }
}

void TMediaAlarmSoundPlayer::Play(const QString& fileName)
{
    if (!BackendReady())
        return;
    // Created at the first sound that passes the check, so without a usable back end no media
    // object is ever made.
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>(); // the default output device
        m_player->setAudioOutput(m_output.get());
    }
    // The source is loaded again just when the name changes; repeating one sound reuses the loaded
    // file.
    if (m_fileName != fileName) {
        m_player->stop();
        m_player->setSource(QUrl::fromLocalFile(fileName));
        m_fileName = fileName;
    }
    m_player->play();
}

// ---- Rows ------------------------------------------------------------------------

namespace {

// The picture of a category (0 none to 3 critical).
QIcon CategoryIcon(int severity)
{
    static const QColor colours[] = { QColor(0, 160, 0), QColor(230, 200, 0), QColor(240, 130, 0), QColor(210, 0, 0) };
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // Values outside the table are clamped: -1 takes the first colour and 7 the last.
    painter.setBrush(colours[qBound(0, severity, 3)]);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(picture);
}

// Category icon in the first column; a Cleared row is gray and struck through.
class TAlarmRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == TCurrentAlarmsModel::colUnit) {
            // Static, so the four pictures are drawn once and shared by every row. They are built
            // at the first use of the delegate, since a QPixmap needs the application object to
            // exist.
            static const QIcon icons[] = { CategoryIcon(0), CategoryIcon(1), CategoryIcon(2), CategoryIcon(3) };
            option->icon = icons[qBound(0, index.data(TCurrentAlarmsModel::SeverityRole).toInt(), 3)];
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        // Both text colours are changed, because a selected row is drawn with HighlightedText and
        // would otherwise look like an active alarm.
        if (index.data(TCurrentAlarmsModel::StateRole).toInt() == asCleared) {
            option->palette.setColor(QPalette::Text, Qt::gray);
            option->palette.setColor(QPalette::HighlightedText, Qt::lightGray);
        }
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints first, so the strike line lies on top of the text and background.
        // Each cell draws its own piece from edge to edge, and the pieces join into one line
        // across the row.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.data(TCurrentAlarmsModel::StateRole).toInt() != asCleared)
            return;
        painter->save();
        painter->setPen(QPen((option.state & QStyle::State_Selected) ? Qt::white : Qt::gray, 1));
        // A cell with top 40 and height 20 gets its line at 50.
        const int middle = option.rect.top() + option.rect.height() / 2;
        painter->drawLine(option.rect.left(), middle, option.rect.right(), middle);
        painter->restore();
    }
};

// A negative severity stands for no category: the button then carries the word "All" instead of an
// icon.
QToolButton* SeverityFilterButton(const QString& hint, int severity, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setCheckable(true);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    if (severity >= 0)
        button->setIcon(CategoryIcon(severity));
    else
        button->setText(QStringLiteral("All"));
    return button;
}

} // namespace

// ---- Window ----------------------------------------------------------------------

TCurrent_Alarms_Form::TCurrent_Alarms_Form(TUnitList units, QWidget* parent)
    : QWidget(parent, OwnedWindowFlags()), m_units(std::move(units))
{
    setWindowTitle(QStringLiteral("Current Alarms"));
    // The model works on m_alarms by address, so it must not outlive this form's members; the
    // destructor sees to that.
    m_model = new TCurrentAlarmsModel(&m_alarms, this);
    m_alarms.SetPlayer(&m_mediaPlayer);
    BuildControls();

    tmrNextAlarm = new QTimer(this);
    tmrNextAlarm->setInterval(250);
    connect(tmrNextAlarm, &QTimer::timeout, this, &TCurrent_Alarms_Form::tmrNextAlarmTimer);
    tmrNextAlarm->start();
    // This timer is set up but not started here; an alarm change starts it while the window is
    // visible.
    tmrRepopulate = new QTimer(this);
    tmrRepopulate->setInterval(1000);
    connect(tmrRepopulate, &QTimer::timeout, this, &TCurrent_Alarms_Form::tmrRepopulateTimer);
    tmrUpdate = new QTimer(this);
    tmrUpdate->setInterval(10000);
    connect(tmrUpdate, &QTimer::timeout, this, &TCurrent_Alarms_Form::tmrUpdateTimer);

    // BuildControls has to run before this, as it computes m_listWidth. A list width of 940 gives
    // a 940 wide window, while 700 leaves it at 888.
    resize(qMax(888, m_listWidth), 526);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TCurrent_Alarms_Form::~TCurrent_Alarms_Form()
{
    // The list dies before the widget base: the view and the model go first.
    delete lvAlarms;
    // As a child it would otherwise be deleted by the QWidget base, after m_alarms is already
    // destroyed. Deleting a child early also takes it off its parent's list, so it is not deleted
    // twice.
    delete m_model;
    m_alarms.SetPlayer(nullptr);
}

void TCurrent_Alarms_Form::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    lblHeaderTitle = new QLabel(QStringLiteral("Current Alarms"), this);
    QFont titleFont = lblHeaderTitle->font();
    titleFont.setBold(true);
    lblHeaderTitle->setFont(titleFont);
    lblHeaderText = new QLabel(HeaderText, this);
    lblHeaderText->setWordWrap(true);
    layout->addWidget(lblHeaderTitle);
    layout->addWidget(lblHeaderText);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Category Filter:"), this));
    btnNoFilter = SeverityFilterButton(QStringLiteral("No filter"), -1, this);
    btnMinorFilter = SeverityFilterButton(QStringLiteral("Only show minor alarms"), cMinor, this);
    btnMajorFilter = SeverityFilterButton(QStringLiteral("Only show major alarms"), cMajor, this);
    btnCriticalFilter = SeverityFilterButton(QStringLiteral("Only show critical alarms"), cCritical, this);
    m_categoryGroup = new QButtonGroup(this);
    m_categoryGroup->setExclusive(true);
    m_categoryGroup->addButton(btnNoFilter, TCurrentAlarmsModel::cfAll);
    m_categoryGroup->addButton(btnMinorFilter, TCurrentAlarmsModel::cfMinor);
    m_categoryGroup->addButton(btnMajorFilter, TCurrentAlarmsModel::cfMajor);
    m_categoryGroup->addButton(btnCriticalFilter, TCurrentAlarmsModel::cfCritical);
    btnNoFilter->setChecked(true);
    for (QToolButton* b : { btnNoFilter, btnMinorFilter, btnMajorFilter, btnCriticalFilter })
        filters->addWidget(b);
    // idClicked comes from user clicks and not from setChecked, so selecting the initial button
    // above does not fill the list.
    connect(m_categoryGroup, &QButtonGroup::idClicked, this, [this] { FiltersChanged(); });
    filters->addSpacing(24);
    filters->addWidget(new QLabel(QStringLiteral("Unit filter:"), this));
    btnUnitFilter = new QToolButton(this);
    btnUnitFilter->setText(QStringLiteral("Show All"));
    btnUnitFilter->setMinimumWidth(160);
    btnUnitFilter->setPopupMode(QToolButton::InstantPopup);
    mnuUnits = new QMenu(btnUnitFilter);
    btnUnitFilter->setMenu(mnuUnits);
    connect(mnuUnits, &QMenu::triggered, this, &TCurrent_Alarms_Form::UnitsMenuClick);
    filters->addWidget(btnUnitFilter);
    filters->addStretch();
    layout->addLayout(filters);

    lvAlarms = new QTreeView(this);
    lvAlarms->setModel(m_model);
    // A view does not own its delegate, so the view is made its parent to have it freed.
    lvAlarms->setItemDelegate(new TAlarmRowDelegate(lvAlarms));
    lvAlarms->setRootIsDecorated(false);
    lvAlarms->setUniformRowHeights(true);
    lvAlarms->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAlarms->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvAlarms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvAlarms->setSortingEnabled(false);
    // This must follow setSortingEnabled(false), which also makes the header unclickable. Without
    // clickable sections there is no sectionClicked, and lvAlarmsColumnClick, which passes the
    // column to the model, would not run.
    lvAlarms->header()->setSectionsClickable(true);
    lvAlarms->header()->setStretchLastSection(false);
    for (int c = 0; c < TCurrentAlarmsModel::ColumnCount; ++c)
        lvAlarms->setColumnWidth(c, TCurrentAlarmsModel::ColumnWidths[c]);
    // The status column holds its longest word whole ("Acknowledged" is
    // wider than the column in the list's font), "Start Time" its widest
    // date and time in the locale's format, and the window is wide enough
    // for all the columns beside a vertical scroll bar.
    const auto widenTo = [this](int column, const QString& text) {
        // Columns are widened but never narrowed. A text 84 pixels wide needs 100 with the margin,
        // so a column of 80 grows to 100 and one of 120 stays.
        const int need = lvAlarms->fontMetrics().horizontalAdvance(text) + 16;
        if (lvAlarms->columnWidth(column) < need)
            lvAlarms->setColumnWidth(column, need);
    };
    widenTo(TCurrentAlarmsModel::colStatus, QStringLiteral("Acknowledged"));
    // Month names differ in width, so all twelve are measured; day 28 exists in each of them,
    // February included.
    for (int month = 1; month <= 12; ++month)
        widenTo(TCurrentAlarmsModel::colStartTime, TCurrentAlarmsModel::StartTimeText(
            DateTimeToDayNumber(QDateTime(QDate(2026, month, 28), QTime(20, 58, 58)))));
    const QMargins margins = layout->contentsMargins();
    // Room for the columns, the frame on both sides, a vertical scroll bar and the layout margins.
    // It has to be taken after the widening above.
    m_listWidth = lvAlarms->header()->length() + 2 * lvAlarms->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvAlarms) + margins.left() + margins.right();
    connect(lvAlarms->header(), &QHeaderView::sectionClicked, this, &TCurrent_Alarms_Form::lvAlarmsColumnClick);
    // A double click acknowledges the whole selection, not just the row under the mouse.
    connect(lvAlarms, &QTreeView::doubleClicked, this, [this] { btnAcknowledgeClick(); });
    layout->addWidget(lvAlarms, 1);

    auto* footer = new QHBoxLayout;
    btnRemoveClearedAlarms = new QPushButton(QStringLiteral("Remove Cleared Alarms"), this);
    btnAcknowledge = new QPushButton(QStringLiteral("Acknowledge"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    footer->addWidget(btnRemoveClearedAlarms);
    footer->addStretch();
    footer->addWidget(btnAcknowledge);
    footer->addWidget(btnClose);
    layout->addLayout(footer);
    connect(btnRemoveClearedAlarms, &QPushButton::clicked, this, &TCurrent_Alarms_Form::btnRemoveClearedAlarmsClick);
    connect(btnAcknowledge, &QPushButton::clicked, this, &TCurrent_Alarms_Form::btnAcknowledgeClick);
    connect(btnClose, &QPushButton::clicked, this, &TCurrent_Alarms_Form::btnCloseClick);
    // A plain QWidget does not close on Escape as a QDialog does, so a shortcut supplies it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TCurrent_Alarms_Form::btnCloseClick);
}

void TCurrent_Alarms_Form::SetSoundPlayer(IAlarmSoundPlayer* player)
{
    // Null goes back to the form's own player. The form never deletes a player passed in here.
    m_alarms.SetPlayer(player ? player : &m_mediaPlayer);
}

void TCurrent_Alarms_Form::SetUnitAlarm(IAlarmSource* unit, qint32 slot, const QByteArray& slotName,
    quint8 alarmCode, const QByteArray& text, bool raised)
{
    m_alarms.SetUnitAlarm(unit, slot, slotName, alarmCode, text, raised);
    // A running timer is not restarted, so a burst costs one refresh and a steady stream cannot
    // put it off. Changes at 0, 300 and 900 ms show together at about 1000 ms. While the window is
    // hidden no refresh is started, as showEvent fills the list anyway.
    if (isVisible() && !tmrRepopulate->isActive())
        tmrRepopulate->start();
}

void TCurrent_Alarms_Form::RemoveUnitAlarms(IAlarmSource* unit)
{
    m_alarms.RemoveUnitAlarms(unit);
    if (isVisible() && !tmrRepopulate->isActive())
        tmrRepopulate->start();
}

// Matches the menu to the current units while keeping the user's check marks. With A checked and B
// unchecked, a new list of B and C keeps B unchecked, adds C checked and deletes A's item; the
// caption then reads "Showing 1 Unit(s)".
void TCurrent_Alarms_Form::RebuildUnitMenu()
{
    const QList<IAlarmSource*> units = m_units ? m_units() : QList<IAlarmSource*>();
    QHash<IAlarmSource*, QAction*> kept;
    for (IAlarmSource* unit : units) {
        // Null entries and repeats are skipped; a repeat would find its item already taken and add
        // a second one to the menu.
        if (!unit || kept.contains(unit))
            continue;
        // take() removes the item from the old map, so what is left there after the loop belongs
        // to units no longer listed.
        QAction* item = m_unitItems.take(unit);
        if (!item) {
            item = mnuUnits->addAction(QString());
            item->setCheckable(true);
            item->setChecked(true);
        }
        item->setText(QString::fromLatin1(unit->ShortDescription()));
        kept.insert(unit, item);
    }
    // Deleting an action also removes it from the menu.
    for (QAction* gone : std::as_const(m_unitItems))
        delete gone;
    m_unitItems = kept;

    QSet<const IAlarmSource*> shown;
    for (auto it = m_unitItems.cbegin(); it != m_unitItems.cend(); ++it)
        if (it.value()->isChecked())
            shown.insert(it.key());
    m_model->SetShownUnits(shown);
    UpdateUnitFilterCaption();
}

void TCurrent_Alarms_Form::UpdateUnitFilterCaption()
{
    const int checked = int(std::count_if(
        m_unitItems.cbegin(), m_unitItems.cend(), [](const QAction* item) { return item->isChecked(); }));
    // With no units at all both counts are 0, which also reads as showing all.
    if (checked == m_unitItems.size())
        btnUnitFilter->setText(QStringLiteral("Showing All Units"));
    else
        btnUnitFilter->setText(QStringLiteral("Showing %1 Unit(s)").arg(checked));
}

void TCurrent_Alarms_Form::Populate()
{
    // Painting is held back so that the view repaints once, after the filter and the rows agree.
    lvAlarms->setUpdatesEnabled(false);
    // checkedId() is -1 when no button is checked; qMax turns that into 0 before the cast.
    m_model->SetCategoryFilter(TCurrentAlarmsModel::TCategoryFilter(qMax(0, m_categoryGroup->checkedId())));
    m_model->Populate();
    lvAlarms->setUpdatesEnabled(true);
}

void TCurrent_Alarms_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Alarm changes made while the window was hidden started no refresh, so the menu and the list
    // are brought up to date here.
    RebuildUnitMenu();
    Populate();
}

void TCurrent_Alarms_Form::FiltersChanged()
{
    Populate();
}

void TCurrent_Alarms_Form::UnitsMenuClick(QAction* item)
{
    // The menu toggles the check mark itself.
    Q_UNUSED(item);
    // The check mark has changed by now, so the rebuild reads the new state and passes it to the
    // model.
    RebuildUnitMenu();
    Populate();
}

void TCurrent_Alarms_Form::lvAlarmsColumnClick(int column)
{
    m_model->ColumnClick(column);
}

void TCurrent_Alarms_Form::btnAcknowledgeClick()
{
    QList<int> rows;
    for (const QModelIndex& index : lvAlarms->selectionModel()->selectedRows())
        rows.append(index.row());
    // Highest row first: should an entry leave the list during the loop, the rows still to come,
    // all lower, keep their numbers. With rows 2 and 5 selected, 5 is handled before 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_alarms.Acknowledge(m_model->EntryAt(row));
    RebuildUnitMenu();
    Populate();
    lvAlarms->viewport()->update();
}

void TCurrent_Alarms_Form::btnCloseClick()
{
    close();
}

void TCurrent_Alarms_Form::btnRemoveClearedAlarmsClick()
{
    tmrUpdate->stop();
    m_alarms.RemoveCleared();
    RebuildUnitMenu();
    Populate();
    tmrUpdate->start();
}

void TCurrent_Alarms_Form::tmrNextAlarmTimer()
{
    // Stopped during the call, so the 250 ms pause counts from the end of PlayNextSound and not
    // from its start. The timer runs from construction on, so sounds do not depend on the window
    // being shown.
    tmrNextAlarm->stop();
    m_alarms.PlayNextSound();
    tmrNextAlarm->start();
}

void TCurrent_Alarms_Form::tmrRepopulateTimer()
{
    RebuildUnitMenu();
    Populate();
    // A QTimer repeats unless stopped. Stopping it makes this a single delayed refresh, and lets
    // the isActive() test in SetUnitAlarm and RemoveUnitAlarms start the next one.
    tmrRepopulate->stop();
}

void TCurrent_Alarms_Form::tmrUpdateTimer()
{
    RebuildUnitMenu();
    Populate();
}
