#pragma once
// Host names of units looked up without ever holding up the main thread.
//
// A unit whose address is a name (not a dotted address) asks the computer
// node's cache for the address at every send. The first ask starts a
// lookup in the background and answers Pending: the datagram is dropped
// (the unit's next poll sends again). A name that did not resolve answers
// Failed and is looked up again no more often than every 30 s on the tick
// source; a resolved name is looked up again every 5 minutes in the
// background while its last address stays in use.
//
// The lookups and the machine's own address list come from a
// THost_Resolver, which the computer node owns; tests give it one that
// counts and answers when they say.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class THost_Resolver {
public:
    virtual ~THost_Resolver() = default;
    // Starts a lookup of Name; Done runs later on the main thread with the
    // addresses found (empty: none). Done is never run after the resolver
    // has been destroyed.
    virtual void Lookup(const QString& name, std::function<void(const QList<QHostAddress>&)> done) = 0;
    // The addresses of this machine's interfaces.
    virtual QList<QHostAddress> LocalAddresses() = 0;
};

// The system's resolver (QHostInfo) and interface list (QNetworkInterface).
class TSystem_Host_Resolver : public QObject, public THost_Resolver {
    Q_OBJECT
public:
    void Lookup(const QString& name, std::function<void(const QList<QHostAddress>&)> done) override;
    QList<QHostAddress> LocalAddresses() override;
};

class THost_Name_Cache {
public:
    enum class TState { Resolved, Pending, Failed };
    static constexpr quint64 RetryAfterFailureMs = 30000;
    static constexpr quint64 RefreshAfterMs = 300000;
    static constexpr quint64 DropReportPeriodMs = 10000;

    explicit THost_Name_Cache(THost_Resolver& resolver) : m_resolver(resolver) { }
    ~THost_Name_Cache();
    THost_Name_Cache(const THost_Name_Cache&) = delete;
    THost_Name_Cache& operator=(const THost_Name_Cache&) = delete;

    // The IPv4 address of Name (Resolved), or why there is none yet.
    // Starts a lookup when none is known or the last one is due again. A
    // text that is no host name (IsHostNameText) answers Failed at once and
    // is never looked up.
    TState Resolve(const QByteArray& name, QHostAddress& address);
    // A first lookup of Name runs (no address known, no failure yet).
    bool FirstLookupRunning(const QByteArray& name) const;
    // True at most once per DropReportPeriodMs for a name, for the console
    // line of the datagrams dropped while it is being looked up. Counts one
    // dropped datagram; Dropped answers how many since the last report.
    bool TakeDropReport(const QByteArray& name, int& dropped);

private:
    struct TEntry {
        QHostAddress Address; // null: no address known
        bool Pending = false;
        bool Failed = false;  // the last lookup found no address
        quint64 LookedUpAt = 0;
        quint64 DropReportedAt = 0;
        bool DropReported = false;
        int Dropped = 0;
    };
    void StartLookup(const QByteArray& name, TEntry& entry);

    THost_Resolver& m_resolver;
    QHash<QByteArray, TEntry> m_entries;
    // Lookups still running when the cache goes answer into nothing.
    std::shared_ptr<THost_Name_Cache*> m_self = std::make_shared<THost_Name_Cache*>(this);
};
