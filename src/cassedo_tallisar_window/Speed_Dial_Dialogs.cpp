/*
 * Lets the user find a speed dial in the database or among recently used ones, and add or update
 * such entries. Both dialogs reach the database, the recent dials file and message boxes through a
 * host whose parts can be replaced. The look-up streams matching rows into a list and offers the
 * chosen entry through GetSelectedEntry. The add dialog works directly on an entry handed in by
 * SetEntry, which has to come before SetUpdateMode(true) because that call displays the entry.
 * Saving also puts the entry in the recent dials file, even when the database cannot be reached.
 */
#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"

#include "database/Data_NMS_DB_Connect.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Trimming makes a field of blanks count as empty. Characters outside Latin-1 do not survive the
// conversion.
QByteArray Typed(const QLineEdit* edit) { return edit->text().trimmed().toLatin1(); }

QString Shown(const QByteArray& text) { return QString::fromLatin1(text); }

} // namespace

// ---- Shared ---------------------------------------------------------------------------------

TdtmNMS_DB_Connect* TSpeedDialDialogHost::Module() const
{
    // A supplied Database function takes precedence over the shared module. The result may be
    // null, and the callers here test for that.
    return Database ? Database() : dtmNMS_DB_Connect();
}

QString TSpeedDialDialogHost::RecentFilePath() const
{
    return RecentFile.isEmpty() ? TRecentDialsLoader::DefaultFilePath() : RecentFile;
}

QMessageBox::StandardButton TSpeedDialDialogHost::Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons) const
{
    if (ShowBox)
        return ShowBox(icon, text, buttons);
    return MessageBoxFunction(parent)(icon, text, buttons);
}

bool TSpeedDialDialogHost::EnsureDatabase(QWidget* parent) const
{
    // The database code knows nothing of widgets, so its messages are turned into boxes here:
    // errors are critical, other kinds warnings.
    return speed_dial::EnsureDatabase(Module(), [&](speed_dial::TBoxKind kind, const QByteArray& text) {
        Box(parent, kind == speed_dial::TBoxKind::Error ? QMessageBox::Critical : QMessageBox::Warning, Shown(text));
    });
}

// ---- Look-up --------------------------------------------------------------------------------

TdlgSpeedDialLookup::TdlgSpeedDialLookup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSpeedDialLookup"));
    setWindowTitle(QStringLiteral("Speed Connect Look-up"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto addRow = [&](int row, const char* caption, QWidget* field) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(field, row, 1);
    };
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtLocation = new QLineEdit(this);
    edtLocation->setObjectName(QStringLiteral("edtLocation"));
    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    cbxRecent = new QComboBox(this);
    cbxRecent->setObjectName(QStringLiteral("cbxRecent"));
    addRow(0, "Name :", edtName);
    addRow(1, "Location :", edtLocation);
    addRow(2, "Number :", edtNumber);
    addRow(3, "Recent :", cbxRecent);

    pnlSearchResults = new QWidget(this);
    pnlSearchResults->setObjectName(QStringLiteral("pnlSearchResults"));
    auto* results = new QVBoxLayout(pnlSearchResults);
    results->setContentsMargins(0, 0, 0, 0);
    results->addWidget(new QLabel(QStringLiteral("Matching entries found (Please select one) :"), pnlSearchResults));
    lstSearchResults = new QListWidget(pnlSearchResults);
    lstSearchResults->setObjectName(QStringLiteral("lstSearchResults"));
    // One line per entry: the list lays out a large result at once.
    lstSearchResults->setUniformItemSizes(true);
    results->addWidget(lstSearchResults);
    layout->addWidget(pnlSearchResults);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnSearch = new QPushButton(QStringLiteral("&Search"), this);
    btnSearchAgain = new QPushButton(QStringLiteral("Search &Again"), this);
    btnNext = new QPushButton(QStringLiteral("&Next"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QPushButton* button : {btnSearch, btnSearchAgain, btnNext, btnCancel}) {
        // Buttons in a dialog are auto-default by themselves and would take the Enter key when
        // focused. With that off, SetDefaultButton alone decides what Enter does.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    connect(btnSearch, &QPushButton::clicked, this, &TdlgSpeedDialLookup::btnSearchClick);
    connect(btnSearchAgain, &QPushButton::clicked, this, &TdlgSpeedDialLookup::btnSearchAgainClick);
    connect(btnNext, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from a choice by the user, so filling the box or setting its
    // index to -1 does not enable Next.
    connect(cbxRecent, &QComboBox::activated, this, &TdlgSpeedDialLookup::cbxRecentChange);
    for (QLineEdit* edit : {edtName, edtLocation, edtNumber})
        connect(edit, &QLineEdit::textChanged, this, &TdlgSpeedDialLookup::UpdateButtons);
    Reset();
}

TdlgSpeedDialLookup::~TdlgSpeedDialLookup() = default;

void TdlgSpeedDialLookup::SetDefaultButton(QPushButton* button)
{
    // Only these two can be the default, and passing null clears both.
    for (QPushButton* b : {btnSearch, btnNext})
        b->setDefault(b == button);
}

void TdlgSpeedDialLookup::Reset()
{
    {
        // The signals are blocked so that UpdateButtons does not run on half-cleared fields; the
        // button states are set outright below.
        const QSignalBlocker name(edtName), location(edtLocation), number(edtNumber);
        edtName->clear();
        edtLocation->clear();
        edtNumber->clear();
    }
    cbxRecent->clear();
    btnNext->setEnabled(false);
    btnSearch->setEnabled(false);
    SetDefaultButton(nullptr);
    setWindowTitle(QStringLiteral("Speed Connect Look-up"));
    pnlSearchResults->hide();
    btnSearchAgain->hide();
    RecentEntries.clear();
    ResultEntries.clear();
    StopFilling();
    lstSearchResults->clear();
}

void TdlgSpeedDialLookup::StopFilling()
{
    // Every search remembers the number it started with. Raising it makes a running search see
    // that it is out of date and stop at its next batch.
    ++m_search;
}

void TdlgSpeedDialLookup::LoadRecentDials()
{
    RecentEntries.clear();
    cbxRecent->clear();
    const QString file = Host.RecentFilePath();
    // A missing file is no error and just leaves the list empty; only a file that fails to load
    // brings a warning.
    if (QFileInfo::exists(file)) {
        QString error;
        if (!TRecentDialsLoader::LoadEntryList(file, RecentEntries, &error))
            Host.Box(this, QMessageBox::Warning, error);
    }
    for (const auto& entry : RecentEntries)
        cbxRecent->addItem(EntryText(entry->Entry));
    // A combo box selects the first item added to it. Without this, GetSelectedEntry would return
    // a recent dial nobody had picked.
    cbxRecent->setCurrentIndex(-1);
}

QString TdlgSpeedDialLookup::EntryText(const TLookUpEntry& entry)
{
    return Shown(entry.NAME) + QStringLiteral(" (") + Shown(entry.LOCATION) + QStringLiteral(")");
}

// Visible search results come first, and the recent box is used when no result row is selected.
// The dialog keeps ownership, so the pointer lasts only until the next reset, search or reload of
// the recent dials.
TLookUpObj* TdlgSpeedDialLookup::GetSelectedEntry() const
{
    if (!pnlSearchResults->isHidden()) {
        const int row = lstSearchResults->currentRow();
        // A list can have a current row that is not selected, so both are checked.
        if (row >= 0 && row < int(ResultEntries.size()) && lstSearchResults->currentItem()
            && lstSearchResults->currentItem()->isSelected())
            return ResultEntries[std::size_t(row)].get();
    }
    const int recent = cbxRecent->currentIndex();
    if (recent >= 0 && recent < int(RecentEntries.size()))
        return RecentEntries[std::size_t(recent)].get();
    return nullptr;
}

bool TdlgSpeedDialLookup::EnsureDatabase() { return Host.EnsureDatabase(this); }

void TdlgSpeedDialLookup::UpdateButtons()
{
    const bool any = !Typed(edtName).isEmpty() || !Typed(edtLocation).isEmpty() || !Typed(edtNumber).isEmpty();
    btnSearch->setEnabled(any);
    // Next takes Enter whenever it is enabled; Search gets it only while there is nothing to go on
    // with.
    if (btnSearch->isEnabled() && !btnNext->isEnabled())
        SetDefaultButton(btnSearch);
    else if (btnNext->isEnabled())
        SetDefaultButton(btnNext);
}

void TdlgSpeedDialLookup::btnSearchClick()
{
    // The statement's wait lets events in: a second click meanwhile (the
    // Enter key) starts nothing.
    if (m_filling)
        return;
    ResultEntries.clear();
    StopFilling();
    lstSearchResults->clear();
    if (!EnsureDatabase())
        return;
    TdtmNMS_DB_Connect* db = Host.Module();
    pnlSearchResults->show();
    btnSearchAgain->show();
    // Search stays off until a field changes or Search Again is pressed, both of which go through
    // UpdateButtons.
    btnSearch->setEnabled(false);
    if (!db)
        return;
    // The rows go into the list as they come; a reset, a new search or the
    // dialog's closing meanwhile drops the rest.
    const quint64 search = m_search;
    const QPointer<TdlgSpeedDialLookup> self(this);
    m_filling = true;
    speed_dial::SearchStreamed(*db, Typed(edtName), Typed(edtLocation), edtNumber->text().toLatin1(),
        [self, search](const TSqlResult& rows) {
            // The dialog may have been deleted during the wait, so the guarded pointer is tested
            // before any member is read. Returning false ends the stream.
            if (!self || search != self->m_search)
                return false;
            self->AddResults(rows);
            return true;
        });
    if (self)
        m_filling = false;
}

void TdlgSpeedDialLookup::AddResults(const TSqlResult& rows)
{
    QStringList texts;
    texts.reserve(rows.RowCount());
    for (int row = 0; row < rows.RowCount(); ++row) {
        auto object = std::make_unique<TLookUpObj>();
        object->Entry = speed_dial::SearchEntry(rows, row);
        texts.append(EntryText(object->Entry));
        // Entries and list lines are added in the same order, which lets GetSelectedEntry use the
        // list row as an index into ResultEntries.
        ResultEntries.push_back(std::move(object));
    }
    // Taken before the lines are added. Only the first batch with rows selects line one and moves
    // the focus; later batches leave the user's selection alone, and an empty batch does not count
    // as the first.
    const bool first = lstSearchResults->count() == 0;
    lstSearchResults->addItems(texts);
    if (first && !ResultEntries.empty()) {
        lstSearchResults->setCurrentRow(0);
        btnNext->setEnabled(true);
        SetDefaultButton(btnNext);
        lstSearchResults->setFocus();
    }
}

void TdlgSpeedDialLookup::btnSearchAgainClick()
{
    // The results are hidden but kept. While they are hidden, GetSelectedEntry looks only at the
    // recent box.
    pnlSearchResults->hide();
    btnSearchAgain->hide();
    UpdateButtons();
}

void TdlgSpeedDialLookup::cbxRecentChange()
{
    // A recent dial is enough to go on with, without any search.
    btnNext->setEnabled(true);
    SetDefaultButton(btnNext);
}

void TdlgSpeedDialLookup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtName->setFocus();
}

void TdlgSpeedDialLookup::hideEvent(QHideEvent* event)
{
    // Closed while rows still come: the rest is dropped.
    StopFilling();
    QDialog::hideEvent(event);
}

// ---- Add and update -------------------------------------------------------------------------

TdlgSpeedDialAdd::TdlgSpeedDialAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgSpeedDialAdd"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto addRow = [&](int row, const char* caption, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    edtName = addRow(0, "Name :", "edtName");
    edtLocation = addRow(1, "Location :", "edtLocation");
    edtContactName = addRow(2, "Contact Name :", "edtContactName");
    edtContactPhone = addRow(3, "Contact Phone :", "edtContactPhone");
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnAdd = new QPushButton(QStringLiteral("&Add"), this);
    btnUpdate = new QPushButton(QStringLiteral("&Update"), this);
    btnAddAsNew = new QPushButton(QStringLiteral("Add as &New..."), this);
    btnClose = new QPushButton(QStringLiteral("&Next"), this);
    for (QPushButton* button : {btnAdd, btnUpdate, btnAddAsNew, btnClose}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(btnAdd, &QPushButton::clicked, this, &TdlgSpeedDialAdd::btnAddClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TdlgSpeedDialAdd::btnUpdateClick);
    connect(btnAddAsNew, &QPushButton::clicked, this, &TdlgSpeedDialAdd::btnAddAsNewClick);
    // Leaves the dialog without saving anything, although the button reads Next.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(edtName, &QLineEdit::textChanged, this, &TdlgSpeedDialAdd::edtNameChange);
    connect(edtLocation, &QLineEdit::textChanged, this, &TdlgSpeedDialAdd::edtNameChange);
    SetUpdateMode(false);
    Clear();
}

bool TdlgSpeedDialAdd::EnsureDatabase() { return Host.EnsureDatabase(this); }

qint32 TdlgSpeedDialAdd::FindEntryID(const QByteArray& name, const QByteArray& location)
{
    TdtmNMS_DB_Connect* db = Host.Module();
    // With no database the NoInteger marker comes back. btnAddClick treats ids from 0 upwards as
    // an existing entry.
    return db ? speed_dial::FindEntryID(*db, name, location) : TdtmNMS_DB_Connect::NoInteger;
}

void TdlgSpeedDialAdd::InsertEntry(const TLookUpEntry& entry)
{
    if (TdtmNMS_DB_Connect* db = Host.Module())
        speed_dial::InsertEntry(*db, entry);
    // Runs with or without a database. It records the member Entry, into which the argument refers
    // when called from btnAddClick.
    AddToRecentDials(Entry);
}

void TdlgSpeedDialAdd::UpdateEntry(qint32 id, const TLookUpEntry& entry)
{
    if (TdtmNMS_DB_Connect* db = Host.Module())
        speed_dial::UpdateEntry(*db, id, entry);
    AddToRecentDials(Entry);
}

void TdlgSpeedDialAdd::AddToRecentDials(const TLookUpObj* entry)
{
    if (!entry)
        return;
    QString error;
    if (!TRecentDialsLoader::AddToFile(Host.RecentFilePath(), entry->Entry, &error))
        Host.Box(this, QMessageBox::Warning, error);
}

void TdlgSpeedDialAdd::Clear()
{
    for (QLineEdit* edit : {edtName, edtLocation, edtContactName, edtContactPhone})
        edit->clear();
    // Clearing a box that is already empty sends no change signal, so the button is switched off
    // explicitly.
    btnAdd->setEnabled(false);
    // The entry is let go of, not deleted; it belongs to whoever passed it to SetEntry.
    Entry = nullptr;
}

void TdlgSpeedDialAdd::SetEntry(TLookUpObj* entry)
{
    // The entry must outlive its use here, because the save buttons write straight into it.
    // Passing null leaves the texts in the boxes as they are.
    Entry = entry;
    if (!Entry)
        return;
    edtName->setText(Shown(Entry->Entry.NAME));
    edtLocation->setText(Shown(Entry->Entry.LOCATION));
}

void TdlgSpeedDialAdd::SetUpdateMode(bool on)
{
    UpdateMode = on ? 1 : 0;
    if (on) {
        setWindowTitle(QStringLiteral("Update a modified Lookup entry..."));
        // The boxes are filled first because the Update button's state below depends on the name
        // shown.
        ShowEntry();
        // An update changes the contact details only, so the name and location cannot be edited in
        // this mode.
        edtName->setEnabled(false);
        edtLocation->setEnabled(false);
        btnUpdate->show();
        btnUpdate->setEnabled(!Typed(edtName).isEmpty());
        btnAdd->hide();
        btnAddAsNew->show();
    } else {
        // The texts stay in the boxes, which gives Add as New the old entry as its starting point.
        setWindowTitle(QStringLiteral("Add a new Speed Dial for Lookup..."));
        edtName->setEnabled(true);
        edtLocation->setEnabled(true);
        btnAdd->show();
        btnUpdate->hide();
        btnAddAsNew->hide();
    }
}

void TdlgSpeedDialAdd::ShowEntry()
{
    if (!Entry)
        return;
    edtName->setText(Shown(Entry->Entry.NAME));
    edtLocation->setText(Shown(Entry->Entry.LOCATION));
    edtContactName->setText(Shown(Entry->Entry.CONTACT_NAME));
    edtContactPhone->setText(Shown(Entry->Entry.CONTACT_PHONE));
}

void TdlgSpeedDialAdd::btnAddClick()
{
    if (!Entry)
        return;
    // A reference, so the caller's entry is changed even if the database step fails or the user
    // declines.
    TLookUpEntry& entry = Entry->Entry;
    entry.NAME = CutLookUpText(Typed(edtName));
    entry.LOCATION = CutLookUpText(Typed(edtLocation));
    entry.CONTACT_NAME = CutLookUpText(Typed(edtContactName));
    entry.CONTACT_PHONE = CutLookUpText(Typed(edtContactPhone));
    // Done before the database is tried, so the dial is remembered even if no database can be
    // reached.
    AddToRecentDials(Entry);
    if (!EnsureDatabase())
        return;
    const qint32 id = FindEntryID(entry.NAME, entry.LOCATION);
    if (id >= 0) {
        // Answering No leaves the dialog open, so the name or location can be changed and added
        // again.
        if (Host.Box(this, QMessageBox::Question, QString::fromLatin1(speed_dial::DuplicateQuestion),
                QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
        UpdateEntry(id, entry);
    } else {
        InsertEntry(entry);
    }
    close();
}

void TdlgSpeedDialAdd::btnUpdateClick()
{
    if (!Entry)
        return;
    TLookUpEntry& entry = Entry->Entry;
    entry.CONTACT_NAME = CutLookUpText(Typed(edtContactName));
    entry.CONTACT_PHONE = CutLookUpText(Typed(edtContactPhone));
    // UpdateEntry adds to the recent dials itself, so the other branch does so only when there is
    // no database. EntryID must already hold the id of the row to change.
    if (EnsureDatabase())
        UpdateEntry(EntryID, entry);
    else
        AddToRecentDials(Entry);
    close();
}

void TdlgSpeedDialAdd::btnAddAsNewClick()
{
    SetUpdateMode(false);
    // Neither the mode change nor the unchanged name text updates this button, so its state is
    // worked out here.
    btnAdd->setEnabled(!Typed(edtName).isEmpty());
    edtName->setFocus();
}

void TdlgSpeedDialAdd::edtNameChange()
{
    // Also runs for changes to the location, but only the name counts: an entry cannot be added
    // without one.
    btnAdd->setEnabled(!Typed(edtName).isEmpty());
}
