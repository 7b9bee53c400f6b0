/*
 * Lets the operator sort a unit's alarms into critical, major and minor and write the result to
 * the unit. Selecting a unit takes a snapshot of the categories in the event log store and fills
 * the four boxes. Moves change the boxes and the store at once, but reach the unit only through
 * the configure button. Leaving the unit or the window with unwritten moves restores the snapshot,
 * and a successful write replaces it. Units whose configuration is still to arrive call back into
 * the window, so those callbacks must be removed before it goes away.
 */
#include "operator/Alarm_Category_Modification_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"
#include "ui/pictures/Program_Pictures.h"
#include "ui/widgets/PrintQelUtil.h"
#include "ui/widgets/Title_Button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

const char* const TAlarm_Category_Modification_Form::NoUnitsText
    = "The GUI cannot find any running Qel units to configure";
const char* const TAlarm_Category_Modification_Form::NotConfigurableText
    = "Alarms are not currently configurable for this unit type.";
const char* const TAlarm_Category_Modification_Form::NeedsSignInText
    = "This unit requires authentication. You must sign in before configuring alarms.";
const char* const TAlarm_Category_Modification_Form::CannotRetrieveText
    = "Cannot retrieve alarm configuration for this unit.";
const char* const TAlarm_Category_Modification_Form::NoUnitSelectedText
    = "You have deselected the Qel unit, please reselect a unit and configure its alarms.";
const char* const TAlarm_Category_Modification_Form::EmulatedUnitText
    = "You cannot configure an emulated Qel Unit, it does not \"save\" any information.";
const char* const TAlarm_Category_Modification_Form::AbortQuestionText
    = "You have made change to the current Qel unit, Are you sure you wish to abort these?";

namespace {

// The box sorts itself, so an added alarm lands at its alphabetical place and not at the end.
QListWidget* AlarmBox(QWidget* parent, const char* name)
{
    auto* box = new QListWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    box->setSortingEnabled(true);
    return box;
}

QPushButton* ArrowButton(QWidget* parent, const char* caption, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog a focused button would otherwise take the Enter key; this leaves Enter to the
    // configure button.
    button->setAutoDefault(false);
    return button;
}

// Returns the texts in the order shown. Latin-1 is used in both directions, so a text filled in by
// AddTexts comes back unchanged.
QList<QByteArray> Texts(const QListWidget* box)
{
    QList<QByteArray> texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->item(i)->text().toLatin1());
    return texts;
}

void AddTexts(QListWidget* box, const QList<QByteArray>& texts)
{
    for (const QByteArray& text : texts)
        box->addItem(QString::fromLatin1(text));
}

} // namespace

TAlarm_Category_Modification_Form::TAlarm_Category_Modification_Form(TLog* log, TUnit_Factory* factory,
    QWidget* parent)
    : QDialog(parent), m_log(log), m_factory(factory)
{
    setObjectName(QStringLiteral("Alarm_Category_Modification_Form"));
    setWindowTitle(QStringLiteral("Alarm Category Modification.."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(800, 607);

    auto* units = new QGroupBox(QStringLiteral("Available Units"), this);
    units->setObjectName(QStringLiteral("GroupBox5"));
    ListView = new QListWidget(units);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setViewMode(QListView::IconMode);
    ListView->setFlow(QListView::LeftToRight);
    ListView->setWrapping(false);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setIconSize(UnitModelPictureSize);
    (new QVBoxLayout(units))->addWidget(ListView);
    units->setFixedHeight(150);

    labNotConfigurable = new QLabel(this);
    labNotConfigurable->setObjectName(QStringLiteral("labNotConfigurable"));
    labNotConfigurable->setAutoFillBackground(true);
    labNotConfigurable->setBackgroundRole(QPalette::ToolTipBase);
    labNotConfigurable->setForegroundRole(QPalette::ToolTipText);
    labNotConfigurable->setText(QString::fromLatin1(NotConfigurableText));
    labNotConfigurable->setAlignment(Qt::AlignCenter);
    labNotConfigurable->hide();

    // Adding the box to the group's layout also makes the group its parent, so the form given to
    // AlarmBox is only a first owner.
    auto group = [this](const char* caption, const char* name, QListWidget* box) {
        auto* g = new QGroupBox(QString::fromLatin1(caption), this);
        g->setObjectName(QString::fromLatin1(name));
        (new QVBoxLayout(g))->addWidget(box);
        return g;
    };
    Available_Alarms_ListBox = AlarmBox(this, "Available_Alarms_ListBox");
    Critical_Alarms_ListBox = AlarmBox(this, "Critical_Alarms_ListBox");
    Major_Alarms_ListBox = AlarmBox(this, "Major_Alarms_ListBox");
    Minor_Alarms_ListBox = AlarmBox(this, "Minor_Alarms_ListBox");
    btnAssignCritical = ArrowButton(this, "&>>", "btnAssignCritical");
    btnAssignMajor = ArrowButton(this, "&>>", "btnAssignMajor");
    btnAssignMinor = ArrowButton(this, "&>>", "btnAssignMinor");
    btnDeAssignCritical = ArrowButton(this, "&<<", "btnDeAssignCritical");
    btnDeAssignMajor = ArrowButton(this, "&<<", "btnDeAssignMajor");
    btnDeAssignMinor = ArrowButton(this, "&<<", "btnDeAssignMinor");
    Configure_Unit_Button = new QPushButton(QStringLiteral("C&onfigure Unit"), this);
    Configure_Unit_Button->setObjectName(QStringLiteral("Configure_Unit_Button"));
    Configure_Unit_Button->setDefault(true);
    Configure_Unit_Button->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Close"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* alarms = new QGridLayout;
    alarms->addWidget(group("Available Alarms", "GroupBox1", Available_Alarms_ListBox), 0, 0, 3, 1);
    // Each row ties one category to its box and its two arrows. A category added here also needs a
    // case in CategoryBox and a place in the lists that clear the boxes and disable the arrows.
    const struct {
        const char* Caption;
        const char* Name;
        QListWidget* Box;
        QPushButton* In;
        QPushButton* Out;
        TAlarm_Category Category;
    } rows[] = {
        { "Critical Alarms", "GroupBox2", Critical_Alarms_ListBox, btnAssignCritical, btnDeAssignCritical, cCritical },
        { "Major Alarms", "GroupBox3", Major_Alarms_ListBox, btnAssignMajor, btnDeAssignMajor, cMajor },
        { "Minor Alarms", "GroupBox4", Minor_Alarms_ListBox, btnAssignMinor, btnDeAssignMinor, cMinor },
    };
    int r = 0;
    for (const auto& row : rows) {
        auto* arrows = new QVBoxLayout;
        arrows->addStretch();
        arrows->addWidget(row.In);
        arrows->addWidget(row.Out);
        arrows->addStretch();
        alarms->addLayout(arrows, r, 1);
        alarms->addWidget(group(row.Caption, row.Name, row.Box), r, 2);
        // Copied because the handlers outlive the table, which is local to the constructor.
        const TAlarm_Category category = row.Category;
        connect(row.In, &QPushButton::clicked, this, [this, category] { Assign(category); });
        connect(row.Out, &QPushButton::clicked, this, [this, category] { DeAssign(category); });
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Configure_Unit_Button);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the content clear of the title button placed on the form itself.
    layout->setContentsMargins(8, TTitleButton::StandardWidth() + 2, 8, 8);
    layout->addWidget(units);
    layout->addWidget(labNotConfigurable);
    layout->addLayout(alarms, 1);
    layout->addLayout(buttons);

    TitleButton1 = AddPrintButton(this, PrintForm);

    // The unit list is still empty here; the first show fills it, and selecting its first row runs
    // the whole path through UnitSelected.
    connect(ListView, &QListWidget::itemSelectionChanged, this, &TAlarm_Category_Modification_Form::UnitSelected);
    connect(Configure_Unit_Button, &QPushButton::clicked, this,
        &TAlarm_Category_Modification_Form::Configure_Unit_ButtonClick);
    connect(btnCancel, &QPushButton::clicked, this, &TAlarm_Category_Modification_Form::btnCancelClick);
}

// Covers a form destroyed without having been closed. After done() both calls find nothing left to
// do. The child widgets still exist at this point, and the log must too.
TAlarm_Category_Modification_Form::~TAlarm_Category_Modification_Form()
{
    DropUnwrittenMoves();
    ClearCallbacks();
}

void TAlarm_Category_Modification_Form::SetPrintHandler(std::function<bool(QWidget*)> handler)
{
    // The old button goes first so that the form never carries two.
    delete TitleButton1;
    TitleButton1 = AddPrintButton(this, std::move(handler));
}

// All questions and messages pass through here, so a set MessageHook answers them without a box on
// screen.
QMessageBox::StandardButton TAlarm_Category_Modification_Form::Ask(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    if (MessageHook)
        return MessageHook(icon, text, buttons);
    return ShowMessageBox(this, icon, QApplication::applicationName(), text, buttons);
}

// Gives nullptr for an index outside the list, such as the -1 that stands before any selection,
// and the stored pointer may be null as well. Callers must check the result.
TAbstractQelUnit* TAlarm_Category_Modification_Form::SelectedUnit() const
{
    return m_selected >= 0 && m_selected < m_units.size() ? m_units[m_selected].data() : nullptr;
}

QListWidget* TAlarm_Category_Modification_Form::CategoryBox(TAlarm_Category category) const
{
    switch (category) {
    case cCritical: return Critical_Alarms_ListBox;
    case cMajor: return Major_Alarms_ListBox;
    case cMinor: return Minor_Alarms_ListBox;
    case cNone: break;
    }
    // No category means the box of available alarms, so cNone serves as the target of a
    // de-assignment.
    return Available_Alarms_ListBox;
}

void TAlarm_Category_Modification_Form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show events can come again, for instance after the window was hidden; filling the list again
    // would throw away the selection and the boxes.
    if (m_shown)
        return;
    m_shown = true;
    FillUnitList();
}

// Every active unit with a serial number, in the factory's order.
void TAlarm_Category_Modification_Form::FillUnitList()
{
    m_selected = -1;
    m_units.clear();
    ListView->clear();
    const int count = m_factory ? m_factory->Kova_Unit_Count() : 0;
    for (int i = 0; i < count; ++i) {
        TAbstractQelUnit* unit = m_factory->GetUnit(i);
        if (!unit || !unit->Active() || unit->SerialNumber().isEmpty())
            continue;
        // Appended together with the list item, so that a row number is also an index into
        // m_units. With units A, B and C where B has no serial number, rows 0 and 1 are A and C,
        // and B is in neither list.
        m_units.append(unit);
        auto* item = new QListWidgetItem(QString::fromLatin1(unit->ShortDescription()), ListView);
        item->setData(Qt::UserRole, int(unit->QelUnitType()));
        // The model's picture; item views show its selected picture while
        // the item is the selected one.
        item->setIcon(UnitModelListIcon(unit->QelUnitType()));
    }
    if (!m_units.isEmpty()) {
        // Selecting the row emits the selection signal, which shows the first unit without a
        // direct call.
        ListView->setCurrentRow(0);
        return;
    }
    QApplication::beep();
    Ask(QMessageBox::Warning, QString::fromLatin1(NoUnitsText));
    ListView->setEnabled(false);
    for (QPushButton* b : { btnAssignCritical, btnAssignMajor, btnAssignMinor, btnDeAssignCritical,
             btnDeAssignMajor, btnDeAssignMinor })
        b->setEnabled(false);
    // Closing waits for the event loop because this still runs inside the show event. With the
    // form as context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_closeBox = true;
        close();
    });
}

void TAlarm_Category_Modification_Form::UnitSelected()
{
    // Deselecting also emits the signal. The boxes and m_selected then stay as they are, and
    // Configure_Unit_ButtonClick refuses to write until a unit is selected again.
    if (!ListView->selectedItems().isEmpty())
        ShowSelectedUnit();
}

void TAlarm_Category_Modification_Form::ClearLists()
{
    for (QListWidget* box :
        { Available_Alarms_ListBox, Critical_Alarms_ListBox, Major_Alarms_ListBox, Minor_Alarms_ListBox })
        box->clear();
}

void TAlarm_Category_Modification_Form::ShowLabel(const char* text)
{
    labNotConfigurable->setText(QString::fromLatin1(text));
    labNotConfigurable->show();
}

// Also run by the unit's callback, so it must be able to start over for the same unit. The early
// returns leave the boxes empty with a label saying why, and the arrows then have nothing to move.
void TAlarm_Category_Modification_Form::ShowSelectedUnit()
{
    const QList<QListWidgetItem*> selected = ListView->selectedItems();
    if (selected.isEmpty())
        return;
    // Moves of the unit shown so far that were never written go back first.
    DropUnwrittenMoves();
    // Set only after the old moves are dropped. DropUnwrittenMoves needs the button still enabled
    // to know there is something to restore, and the snapshot below must not be taken while
    // unwritten moves are in the store.
    m_selected = ListView->row(selected.first());
    ClearLists();
    SetPending(false);
    TAbstractQelUnit* unit = SelectedUnit();
    if (!unit)
        return;
    if (m_log)
        m_written.Take(*m_log);

    // The unit calls back once its configuration has arrived; the window then
    // shows the unit again, unless the operator has moved to another one.
    QPointer<TAlarm_Category_Modification_Form> self(this);
    // Set before the configuration is read, so that an answer arriving later finds it. It stays in
    // place on the early returns below, which lets the window refresh itself once the
    // configuration comes. The unit pointer is only compared here, never followed.
    unit->OnMCUConfigurationProcessEvent = [self, unit] {
        if (self && self->SelectedUnit() == unit)
            self->ShowSelectedUnit();
    };
    // Remembered once per unit, so that ClearCallbacks also reaches units the operator has since
    // moved away from.
    if (!m_callbackUnits.contains(unit))
        m_callbackUnits.append(unit);
    if (!unit->AlarmsConfigurable()) {
        ShowLabel(NotConfigurableText);
        return;
    }
    if (unit->RequiresAuthentication() && !unit->Authenticated()) {
        ShowLabel(NeedsSignInText);
        return;
    }
    TAlarmCategoryTexts texts;
    if (!ReadAlarmCategoryTexts(unit, texts)) {
        ShowLabel(CannotRetrieveText);
        return;
    }
    labNotConfigurable->hide();
    // Once the lists are shown, another arrival must not show the unit again, since that would
    // drop moves the operator is making.
    unit->OnMCUConfigurationProcessEvent = nullptr;
    AddTexts(Available_Alarms_ListBox, texts.Available);
    AddTexts(Critical_Alarms_ListBox, texts.Critical);
    AddTexts(Major_Alarms_ListBox, texts.Major);
    AddTexts(Minor_Alarms_ListBox, texts.Minor);
}

void TAlarm_Category_Modification_Form::Assign(TAlarm_Category category)
{
    QListWidget* target = CategoryBox(category);
    const int selected = int(Available_Alarms_ListBox->selectedItems().size());
    if (selected == 0)
        return;
    // The limit is tested for the whole selection before anything moves. If the limit were 10, a
    // box with 8 alarms would refuse 3 more altogether and not take the first 2.
    if (target->count() + selected > MaxAlarmsPerCategory) {
        Ask(QMessageBox::Critical, QString::fromLatin1(CategoryLimitText));
        return;
    }
    MoveSelected(Available_Alarms_ListBox, target, category);
}

// No limit is tested, since the box of available alarms may hold any number.
void TAlarm_Category_Modification_Form::DeAssign(TAlarm_Category category)
{
    MoveSelected(CategoryBox(category), Available_Alarms_ListBox, cNone);
}

// Moves the selected alarms, top to bottom, and gives their alarm types in
// the event log store the category at once.
void TAlarm_Category_Modification_Form::MoveSelected(QListWidget* from, QListWidget* to, TAlarm_Category category)
{
    // The two boxes must be different, because the loop walks one while adding to the other. The
    // selection is remembered here for the deletion at the end.
    const QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    SetPending(true);
    // Walks the box itself because selectedItems() promises no particular order.
    for (int i = 0; i < from->count(); ++i) {
        QListWidgetItem* item = from->item(i);
        if (!item->isSelected())
            continue;
        // Without a log, or for a text with no entry in it, the alarm still moves between the
        // boxes and is part of what gets written; only the store stays unchanged.
        if (TAlarmEntry* entry = m_log ? AlarmTypeEntryOf(*m_log, item->text().toLatin1()) : nullptr)
            entry->Category = category;
        auto* moved = new QListWidgetItem(item->text(), to);
        // The moved alarm arrives selected, so the opposite arrow can take it straight back.
        moved->setSelected(true);
    }
    // Deleting an item also removes it from its box, so it waits until the loop is over. With A, B
    // and C in the box and A removed inside the loop, B would slide to index 0 and be skipped.
    qDeleteAll(selected);
}

void TAlarm_Category_Modification_Form::Configure_Unit_ButtonClick()
{
    TAbstractQelUnit* unit = SelectedUnit();
    // A selection is asked for as well as a unit, because m_selected keeps its value when the
    // operator deselects the row.
    if (!unit || ListView->selectedItems().isEmpty()) {
        Ask(QMessageBox::Critical, QString::fromLatin1(NoUnitSelectedText));
        return;
    }
    if (unit->IsEmulated()) {
        Ask(QMessageBox::Information, QString::fromLatin1(EmulatedUnitText));
        return;
    }
    // A model whose categories are not edited is never written.
    if (!unit->AlarmsConfigurable())
        return;
    // A unit that did not take the lists keeps the moves unwritten, so that
    // leaving the unit puts them back.
    if (!WriteAlarmCategoryTexts(unit, Texts(Critical_Alarms_ListBox), Texts(Major_Alarms_ListBox),
            Texts(Minor_Alarms_ListBox)))
        return;
    // What the unit has accepted becomes the new restore point; with the old snapshot, later
    // dropped moves would also undo the written ones in the store.
    if (m_log)
        m_written.Take(*m_log);
    SetPending(false);
}

void TAlarm_Category_Modification_Form::SetPending(bool pending)
{
    // The button's enabled state is itself the record of unwritten moves. DropUnwrittenMoves and
    // reject() read it, so enabling or disabling the button for another purpose would change what
    // is restored and when the operator is asked.
    Configure_Unit_Button->setEnabled(pending);
}

void TAlarm_Category_Modification_Form::DropUnwrittenMoves()
{
    // Restores only when moves are pending and a snapshot was taken. A second call finds the
    // button disabled and changes nothing.
    if (Configure_Unit_Button->isEnabled() && m_log && !m_written.Empty())
        m_written.Restore(*m_log);
    SetPending(false);
}

void TAlarm_Category_Modification_Form::ClearCallbacks()
{
    // No unit may call a closed window.
    for (const QPointer<TAbstractQelUnit>& unit : m_callbackUnits)
        if (unit)
            unit->OnMCUConfigurationProcessEvent = nullptr;
    m_callbackUnits.clear();
}

void TAlarm_Category_Modification_Form::btnCancelClick()
{
    reject();
}

// Answering No leaves the window open with the moves still pending. Otherwise the base class goes
// on to done(), which puts them back.
void TAlarm_Category_Modification_Form::reject()
{
    // "&Close" and Escape ask before dropping unwritten moves; the close box
    // does not.
    if (!m_closeBox && Configure_Unit_Button->isEnabled()
        && Ask(QMessageBox::Information, QString::fromLatin1(AbortQuestionText), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::No)
        return;
    QDialog::reject();
}

void TAlarm_Category_Modification_Form::closeEvent(QCloseEvent* e)
{
    // The base class calls reject() from its close event, so the flag must be set around that
    // call. It is reset afterwards so that a later Escape asks again.
    m_closeBox = true;
    QDialog::closeEvent(e);
    m_closeBox = false;
}

// Accepting and rejecting both end here, which makes it the common place to restore the store and
// detach the units. Both happen before the base class hides the window and signals that it has
// finished.
void TAlarm_Category_Modification_Form::done(int result)
{
    DropUnwrittenMoves();
    ClearCallbacks();
    QDialog::done(result);
}
