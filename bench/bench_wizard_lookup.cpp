// The Connection Wizard's directory look-up over 100,000 rows, against a
// MariaDB server started for the run (inside a private network namespace,
// like the tests): the time of one search through the look-up dialog (the
// statement on the database module's worker thread, its rows handed to the
// result list in batches as the server sends them), the time until the
// first rows are in the list, and the longest stall of the window's event
// loop meanwhile, seen by a 1 ms timer.
// Run: unshare -n --fork bash -c 'ip link set lo up; build/bench/bench_wizard_lookup'
#include "Bench_Stall.h"
#include "MariaDB_Server.h"
#include "Speed_Dial_Table.h"
#include "Test_Environment.h"
#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"
#include "database/Data_NMS_DB_Connect.h"
#include "families/Unit_Families.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <memory>

namespace {

struct TRun {
    double Ms = 0;
    double FirstRowsMs = 0;
    double LongestStallMs = 0;
    int Rows = 0;
};

TRun Search(TdlgSpeedDialLookup& lookup, const QString& name)
{
    lookup.Reset();
    lookup.edtName->setText(name);
    QElapsedTimer clock;
    clock.start();
    const TStallWatch stalls;
    double firstRows = -1;
    const QMetaObject::Connection listed
        = QObject::connect(lookup.lstSearchResults->model(), &QAbstractItemModel::rowsInserted, [&] {
              if (firstRows < 0)
                  firstRows = clock.nsecsElapsed() / 1e6;
          });
    lookup.btnSearch->click();
    // The stall that ends with the search is counted too.
    do
        QCoreApplication::processEvents();
    while (lookup.Filling());
    QObject::disconnect(listed);
    return {clock.nsecsElapsed() / 1e6, firstRows, stalls.LongestMs(), lookup.lstSearchResults->count()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterUnitFamilies();
    EnterPrivateNetwork();
    QApplication app(argc, argv);
    TempProgramFolders folders;
    TMariaDB_Server& server = TMariaDB_Server::Shared();
    const QByteArray database = "bench_wizard";
    if (!server.Running() || !server.CreateNmsDatabase(database) || !server.Sql(SpeedDialTableSql(database))
        || !server.Sql("USE " + database
            + "; INSERT INTO JOURNALIST_PANEL_LOOKUP (NAME, LOCATION, DIAL1, DIAL2, AUDIO_PROFILE, CONTACT_NAME)"
              " SELECT CONCAT('Name ', seq), CONCAT('Location ', seq % 50), CONCAT('0', 1000000 + seq),"
              " CONCAT('0', 2000000 + seq), seq % 25, 'Contact' FROM seq_1_to_100000;")) {
        fprintf(stderr, "MariaDB: %s\n", qPrintable(server.Error()));
        return 1;
    }
    auto db = std::make_unique<TdtmNMS_DB_Connect>();
    db->SetHostname(TMariaDB_Server::Host());
    db->SetUsername(TMariaDB_Server::User());
    db->SetDatabase(database);
    db->Client()->Port = server.Port();
    if (!db->Connect(TMariaDB_Server::Password())) {
        fprintf(stderr, "connect: %s\n", db->LastConnectError.constData());
        return 1;
    }
    TdlgSpeedDialLookup lookup;
    lookup.Host.Database = [&] { return db.get(); };
    lookup.Host.ShowBox = [](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        fprintf(stderr, "box: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    };
    const struct {
        const char* What;
        QString Name;
    } searches[] = {
        {"one name (exact)", "name 4711"},
        {"names beginning \"Name 1\" (11,112 rows)", "name 1%"},
        {"every row (\"%\", 100,000 rows)", "%"},
    };
    printf("%-45s %10s %15s %18s %8s\n", "search", "time ms", "first rows ms", "longest stall ms", "rows");
    for (const auto& s : searches) {
        for (int pass = 0; pass < 3; ++pass) {
            const TRun run = Search(lookup, s.Name);
            printf("%-45s %10.1f %15.1f %18.1f %8d\n", s.What, run.Ms, run.FirstRowsMs, run.LongestStallMs, run.Rows);
        }
    }
    return 0;
}
