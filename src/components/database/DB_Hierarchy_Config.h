#pragma once
// Named hierarchy configurations in the database: the whole tree (branches
// with their pictures, units with their places) stored under a name, loaded
// in place of the current tree, deleted. Tables HIER_CONFIG, HIER_OBJECT and
// HIER_BITMAP; every value goes to the server as a bound parameter.
//
// A load reads everything it needs from the server first and only then
// replaces the tree, so a server that fails half-way leaves the tree as it
// was. The windows (dialogs, boxes) stay outside: THierarchyDBHost carries
// what the store asks of them.
#include "database/Data_NMS_DB_Connect.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class TBranch_Factory;
class TComputer;
class THierarchy_Nodes;
class TUnit_Factory;

struct THierarchyConfig {
    qint32 ID = -1;
    QByteArray Name;
    QByteArray Description;
    QByteArray Levels; // NUM_LEVELS as stored (may be empty)
};

struct THierarchyDBHost {
    THierarchy_Nodes* Engine = nullptr;
    TBranch_Factory* Branches = nullptr;
    TUnit_Factory* Units = nullptr;
    TComputer* Computer = nullptr;
    QString GraphicsFolder; // ends in '/'
    std::function<void()> Beep;
    std::function<void(const QByteArray&)> Warning;
    // The browsing history is cleared and an entry without a branch recorded.
    std::function<void()> ClearHistory;
    // The save's short pauses between statements (plain sleeps).
    int PauseMs = 20;
};

class TDB_Hierarchy_Store {
public:
    static constexpr int MaxBranches = 1000;
    static constexpr int PumpEveryRows = 200;
    static constexpr int MaxWrongModelLines = 20;

    explicit TDB_Hierarchy_Store(TdtmNMS_DB_Connect& db) : m_db(db) {}

    // The stored configurations by name; false when the query failed.
    bool ListConfigurations(QList<THierarchyConfig>& configs);

    enum class TLoadOutcome { Loaded, TooManyBranches, Failed };
    struct TLoadResult {
        TLoadOutcome Outcome = TLoadOutcome::Failed;
        qint32 BranchCount = 0; // branches counted in the configuration
        QByteArray Error;       // why it failed (server's text)
        int Branches = 0;       // made
        int Units = 0;          // made
    };
    // Checks the branch count (first step; nothing changes when refused).
    TLoadResult CheckBranchCount(qint32 id);
    // Reads the configuration and replaces the tree with it.
    TLoadResult Load(qint32 id, const THierarchyDBHost& host);

    // Stores the tree under Name (a new configuration or over an existing
    // one) in one transaction; false with the reason when a text is too
    // long for its column (checked before any change) or a statement
    // failed, and then the stored configurations are as they were.
    // InBandLeftOut: the in-band children, which are not stored.
    bool Save(const QByteArray& name, const QByteArray& description, bool isNew, const THierarchyDBHost& host,
              QByteArray& error, int* inBandLeftOut = nullptr);
    bool DeleteByID(qint32 id);

    // What the load dialog shows for a configuration's stored level count:
    // a count other than the tree's own is red and cannot be chosen.
    struct TLevelsView {
        QByteArray Text;
        bool Red = false;
        bool OkEnabled = true;
    };
    static TLevelsView LevelsView(const QByteArray& storedLevels, int engineLevels);

    // The lines of the wrong-model warning (empty when every unit is the
    // model it was stored as).
    static QByteArray WrongModelReport(const TUnit_Factory& units);
    // A stored picture name that may become a file name: no separator, no
    // "." or "..", no control character.
    static bool IsPlainPictureName(const QByteArray& name);
    // Names compared without regard to letter case (8-bit letters included).
    static QByteArray CaseKey(const QByteArray& name);

    // The first text of a save that is longer than its column allows
    // (limits by "TABLE.COLUMN"), with how many more are; empty when all fit.
    static QByteArray TooLongText(const QByteArray& name, const QByteArray& description, const THierarchyDBHost& host,
                                  const QHash<QByteArray, int>& limits);

private:
    // The text columns' lengths of the three tables, as the server has them.
    bool ReadColumnLimits(QHash<QByteArray, int>& limits);

    TdtmNMS_DB_Connect& m_db;
};
