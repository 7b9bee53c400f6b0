// The main window's database side: the connection with its password prompt,
// the stored hierarchies ("From DB", "To DB", delete) and the About box.
#include "Main_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Computer_Factory.h"
#include "database/Unit_Logs_DB.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "operator/AboutForm.h"
#include "operator/DB_Config_Sel_Windows.h"
#include "operator/DB_Password_Window.h"
#include "operator/DB_Wait_Window.h"
#include "platform/Wait_Helper.h"
#include "session/Nms_Session.h"
#include "ui/widgets/Please_Wait_Form.h"

#include <QApplication>

// Holds the window's single database connection and runs the commands that load, save and delete
// stored hierarchies. Database creates the connection object on first use without connecting;
// EnsureDBConnection connects it and asks for a password when needed. Each command then lists the
// configurations, lets the user pick one in a dialog and hands the work to a TDB_Hierarchy_Store
// made for that call. For loading and saving, MakeHierarchyDBHost supplies the engine, the
// factories and the callbacks into the window. Failures end in a message box.
TdtmNMS_DB_Connect* TMain_Form::Database()
{
    if (!m_database) {
        m_database = std::make_unique<TdtmNMS_DB_Connect>();
        m_database->ApplySettings();
        // The callbacks capture the window, so the connection must not be used after the window is
        // gone.
        m_database->PasswordPrompt = [this](const QByteArray& host, const QByteArray& user, QByteArray& password) {
            return RunDBPasswordDialog(host, user, password);
        };
        m_database->Client()->OnWaitBox = [this](bool show, const QByteArray& taskName) {
            ShowDBWaitBox(show, taskName);
        };
        // Made known to the rest of the program only after settings and callbacks are in place.
        // ReadConfigurations reads its error text through this global pointer.
        SetNMS_DB_Connect(m_database.get());
        AttachLogsToDatabase(m_database.get());
    }
    return m_database.get();
}

void TMain_Form::ShowDBWaitBox(bool show, const QByteArray& taskName)
{
    // The old box goes first in both cases, so there is at most one. Deleting a null pointer does
    // nothing, so a hide without a box is harmless.
    delete m_dbWaitBox.data();
    if (!show)
        return;
    TmySQLClient* client = Database()->Client();
    // The box gets a function that cancels the running statement. It captures the client, which
    // belongs to the connection, so the box must not outlive that.
    auto* box = new TDB_Wait_Form(taskName, [client] { client->CancelStatement(); }, this);
    m_dbWaitBox = box;
    box->show();
    box->raise();
}

bool TMain_Form::RunDBPasswordDialog(const QByteArray& host, const QByteArray& user, QByteArray& password)
{
    TDB_Password_Form form(this);
    return form.Ask(host, user, password);
}

// Returns true when connected. An open connection is used as it is, so changed host, user or
// catalog settings take effect only at the next connect.
bool TMain_Form::EnsureDBConnection(bool reportCancel)
{
    TdtmNMS_DB_Connect* db = Database();
    if (db->IsConnected())
        return true;
    db->SetHostname(GetDatabaseHost().toLatin1());
    db->SetUsername(GetDatabaseUser().toLatin1());
    db->SetDatabase(GetDatabaseCatalog().toLatin1());
    // Below 0 is a failure and is reported here, 0 means that the user cancelled, above 0 is
    // connected. Callers need no failure message of their own; reportCancel decides whether a
    // cancel is told as well.
    const int result = db->ConnectWithPasswordPrompt();
    if (result < 0) {
        ShowMessageBox(QMessageBox::Critical,
            QStringLiteral("Database connection failed. ") + QString::fromLatin1(db->LastConnectError));
        return false;
    }
    if (result == 0 && reportCancel)
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Database connection cancelled"));
    return result > 0;
}

// On cancel selected is left untouched. Accepting without a selected row sets it to a negative
// index and also returns false, so the index may be used only after true.
bool TMain_Form::RunDBLoadDialog(const QString& caption, const QList<THierarchyConfig>& configs, int& selected)
{
    TDB_Load_Config_Sel_Form form(this);
    form.Fill(configs, Engine() ? Engine()->NumberOfLevels() : 1, caption);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    selected = form.SelectedIndex();
    return selected >= 0;
}

bool TMain_Form::RunDBSaveDialog(const QList<THierarchyConfig>& configs, QByteArray& name, QByteArray& description,
    bool& isNew)
{
    TDB_Save_Config_Sel_Form form(this);
    // Passes the name last picked for loading or last saved along with the list. The three results
    // are written only when the dialog is accepted.
    form.Fill(configs, m_dbConfigName);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    name = form.ChosenName();
    description = form.Description();
    isNew = form.IsNew();
    return true;
}

// Gathers what the store needs from the window for one load or save. Pointers can be null when the
// part does not exist, and the callbacks are valid only as long as the window.
THierarchyDBHost TMain_Form::MakeHierarchyDBHost()
{
    THierarchyDBHost host;
    host.Engine = Engine();
    host.Branches = BranchFactory();
    host.Units = UnitFactory();
    host.Computer = ComputerFactory() ? ComputerFactory()->GetComputer() : nullptr;
    host.GraphicsFolder = GetHierarchicalGraphicsFolder();
    // The pause between the save's statements: [Database] SavePauseMs,
    // 0 to 1000 ms, 20 when not set.
    bool ok = false;
    const int pause = ReadConfigOption(QStringLiteral("Database"), QStringLiteral("SavePauseMs")).trimmed().toInt(&ok);
    // A value outside the range falls back to 20 and is not cut to the limit: "50" gives 50, "0"
    // gives 0, but "1500", "-5" and "abc" all give 20.
    host.PauseMs = ok && pause >= 0 && pause <= 1000 ? pause : 20;
    host.Beep = [] { QApplication::beep(); };
    host.Warning = [this](const QByteArray& text) {
        ShowMessageBox(QMessageBox::Warning, QString::fromLatin1(text));
    };
    // The old entries refer to the hierarchy being replaced. After clearing, one null entry is
    // added so that the history is not left empty.
    host.ClearHistory = [this] {
        if (m_browsingHistory) {
            m_browsingHistory->Clear();
            m_browsingHistory->Add(nullptr);
        }
    };
    return host;
}

// The stored configurations, or the reason they could not be read (shown).
static bool ReadConfigurations(TDB_Hierarchy_Store& store, QList<THierarchyConfig>& configs,
    const std::function<void(const QString&)>& error)
{
    if (store.ListConfigurations(configs))
        return true;
    error(QStringLiteral("The configurations could not be read from the database: ")
        + QString::fromLatin1(dtmNMS_DB_Connect() ? dtmNMS_DB_Connect()->LastError() : QByteArray()));
    return false;
}

// The common start of "From DB" and "To DB": the family tree view, a
// database connection and the stored configurations; false (told) when any
// is missing.
bool TMain_Form::StartDBHierarchyAction(QList<THierarchyConfig>& configs)
{
    // Tested before connecting, so that nobody is asked for a password for an operation that
    // cannot go on.
    if (NodeViewOpen()) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Please go to the Family Tree View to perform this operation"));
        return false;
    }
    // A missing engine ends this without a box; connection failures and cancels are told by
    // EnsureDBConnection.
    if (!Engine() || !EnsureDBConnection(true))
        return false;
    TDB_Hierarchy_Store store(*Database());
    return ReadConfigurations(store, configs,
        [this](const QString& text) { ShowMessageBox(QMessageBox::Critical, text); });
}

void TMain_Form::actDesModFromDBExecute()
{
    QList<THierarchyConfig> configs;
    if (!StartDBHierarchyAction(configs))
        return;
    TDB_Hierarchy_Store store(*Database());
    auto error = [this](const QString& text) { ShowMessageBox(QMessageBox::Critical, text); };
    int selected = -1;
    if (!RunDBLoadDialog(QStringLiteral("Select a Configuration to load..."), configs, selected))
        return;
    const THierarchyConfig config = configs.value(selected);
    // The earlier state is kept and put back, so a load already under way is not marked as
    // finished.
    const bool wasLoading = Engine()->Loading();
    Engine()->SetLoading(true); // no painting until the end
    // Runs on every return below, early ones included. Without it a failed load would leave
    // painting switched off. On success it runs after the last message box is closed.
    auto resume = qScopeGuard([&] {
        Engine()->SetLoading(wasLoading);
        RepaintFamilyTree();
    });
    // Done before the wait box is shown and before anything in the current hierarchy is touched.
    const auto check = store.CheckBranchCount(config.ID);
    if (check.Outcome == TDB_Hierarchy_Store::TLoadOutcome::TooManyBranches) {
        error(QStringLiteral("The number of hierarchical objects in this configuration (%1) exceeds the limit of %2. "
                             "The configuration cannot be loaded")
                .arg(check.BranchCount)
                .arg(TDB_Hierarchy_Store::MaxBranches));
        return;
    }
    if (check.Outcome == TDB_Hierarchy_Store::TLoadOutcome::Failed) {
        error(QStringLiteral("Loading the configuration from the database failed: ") + QString::fromLatin1(check.Error));
        return;
    }
    m_dbConfigName = config.Name;
    auto box = TPlease_Wait_Form::Show(QStringLiteral("Loading configuration from the Database.. Please wait"),
        QString(), this);
    // Lets the wait box paint itself before the load keeps this thread busy.
    platform::TWaitHelper::ProcessMessages(this);
    // A negative ID is no stored configuration, so there is nothing to load. The guard and the
    // wait box clean up by themselves.
    if (config.ID < 0)
        return;
    const auto result = store.Load(config.ID, MakeHierarchyDBHost());
    RepaintFamilyTree();
    // The wait box is taken down before any message box, and the pending events are handled so
    // that it leaves the screen.
    box.reset();
    platform::TWaitHelper::ProcessMessages(this);
    QApplication::beep();
    if (result.Outcome != TDB_Hierarchy_Store::TLoadOutcome::Loaded) {
        error(QStringLiteral("Loading the configuration from the database failed: ") + QString::fromLatin1(result.Error)
            + QStringLiteral("\nThe hierarchy was not changed."));
        return;
    }
    // Only a completed load changes the hierarchy, so only then is the profile due for saving.
    ScheduleProfileSave();
    ShowMessageBox(QMessageBox::Information,
        QStringLiteral("Configuration ") + QString::fromLatin1(config.Name) + QStringLiteral(" loaded from the Database"));
    platform::TWaitHelper::ProcessMessages(this);
    // An empty report means that there is nothing to tell about the unit models.
    const QByteArray wrong = UnitFactory() ? TDB_Hierarchy_Store::WrongModelReport(*UnitFactory()) : QByteArray();
    if (!wrong.isEmpty()) {
        QApplication::beep();
        ShowMessageBox(QMessageBox::Information, QString::fromLatin1(wrong));
    }
}

void TMain_Form::actDesModToDBExecute()
{
    QList<THierarchyConfig> configs;
    if (!StartDBHierarchyAction(configs))
        return;
    TDB_Hierarchy_Store store(*Database());
    auto error = [this](const QString& text) { ShowMessageBox(QMessageBox::Critical, text); };
    QByteArray name, description;
    bool isNew = true;
    if (!RunDBSaveDialog(configs, name, description, isNew))
        return;
    auto box = TPlease_Wait_Form::Show(QStringLiteral("Saving configuration to Database.. Please wait"), QString(), this);
    platform::TWaitHelper::ProcessMessages(this);
    QByteArray failure;
    // Filled by Save with the number of in-band children it skipped; the closing message mentions
    // them only when there are any.
    int inBandLeftOut = 0;
    const bool saved = store.Save(name, description, isNew, MakeHierarchyDBHost(), failure, &inBandLeftOut);
    box.reset();
    platform::TWaitHelper::ProcessMessages(this);
    QApplication::beep();
    if (!saved) {
        error(QStringLiteral("Saving the configuration to the database failed: ") + QString::fromLatin1(failure)
            + QStringLiteral("\nThe stored configurations were not changed."));
        return;
    }
    // Remembered only after a successful save, so a failed one does not change the name passed to
    // the next save dialog.
    m_dbConfigName = name;
    QString text = QStringLiteral("Configuration ") + QString::fromLatin1(name) + QStringLiteral(" saved to the Database");
    if (inBandLeftOut > 0)
        text += QStringLiteral("\n\n%1 in-band child unit(s) were left out: the database holds only the units "
                               "reached directly, and each master finds its in-band children again.")
                    .arg(inBandLeftOut);
    ShowMessageBox(QMessageBox::Information, text);
}

// Deletes a stored configuration and leaves the displayed hierarchy alone. It therefore does not
// go through StartDBHierarchyAction and works without an engine and with a node view open.
void TMain_Form::DeleteDBConfiguration()
{
    if (!EnsureDBConnection(true))
        return;
    TDB_Hierarchy_Store store(*Database());
    QList<THierarchyConfig> configs;
    if (!ReadConfigurations(store, configs,
            [this](const QString& text) { ShowMessageBox(QMessageBox::Critical, text); }))
        return;
    int selected = -1;
    if (!RunDBLoadDialog(QStringLiteral("Select a Configuration to delete..."), configs, selected))
        return;
    const THierarchyConfig config = configs.value(selected);
    if (config.ID < 0)
        return;
    if (ShowMessageBox(QMessageBox::Question,
            QStringLiteral("Are our sure you want to delete the configuration ") + QString::fromLatin1(config.Name)
                + QStringLiteral("+ from the database?"),
            QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        DeleteDBConfigurationByID(config.ID);
}

// Checks the connection for itself, because it can be called with an ID alone and the connection
// may have dropped while the question was open.
void TMain_Form::DeleteDBConfigurationByID(qint32 id)
{
    if (!EnsureDBConnection(true))
        return;
    TDB_Hierarchy_Store store(*Database());
    if (!store.DeleteByID(id))
        ShowMessageBox(QMessageBox::Critical, QStringLiteral("Deleting the configuration from the database failed: ")
                + QString::fromLatin1(Database()->LastError()));
}

void TMain_Form::RunAboutBox()
{
    // Opening the box creates the connection object but does not connect; that happens only if the
    // box calls the function it is given.
    TAboutBox box(Database(), [this] { return EnsureDBConnection(true); }, this);
    ExecModal(box);
}

void TMain_Form::actAboutExecute()
{
    if (!Allowed(TMainAction::About))
        return;
    RunAboutBox();
}
