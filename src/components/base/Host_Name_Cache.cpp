#include "base/Host_Name_Cache.h"

#include "platform/Tick_Source.h"
#include "util/uIPUtils.h"

#include <QHostInfo>
#include <QNetworkInterface>

void TSystem_Host_Resolver::Lookup(const QString& name, std::function<void(const QList<QHostAddress>&)> done)
{
    // With this object as the context the answer never reaches a resolver
    // that has gone.
    QHostInfo::lookupHost(name, this, [done = std::move(done)](const QHostInfo& info) {
        done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

QList<QHostAddress> TSystem_Host_Resolver::LocalAddresses()
{
    return QNetworkInterface::allAddresses();
}

THost_Name_Cache::~THost_Name_Cache()
{
    *m_self = nullptr;
}

void THost_Name_Cache::StartLookup(const QByteArray& name, TEntry& entry)
{
    entry.Pending = true;
    entry.LookedUpAt = platform::GetTickCount64();
    std::weak_ptr<THost_Name_Cache*> self = m_self;
    m_resolver.Lookup(QString::fromLatin1(name), [self, name](const QList<QHostAddress>& addresses) {
        const auto cache = self.lock();
        if (!cache || !*cache)
            return;
        auto it = (*cache)->m_entries.find(name);
        if (it == (*cache)->m_entries.end())
            return;
        it->Pending = false;
        it->LookedUpAt = platform::GetTickCount64();
        for (const QHostAddress& a : addresses)
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                it->Address = a;
                it->Failed = false;
                return;
            }
        // Not found: a name that resolved before keeps its last address
        // until a later lookup answers.
        if (it->Address.isNull())
            it->Failed = true;
    });
}

THost_Name_Cache::TState THost_Name_Cache::Resolve(const QByteArray& name, QHostAddress& address)
{
    // Neither a dotted address nor a host name ("10.1"): never looked up.
    if (!IsHostNameText(name))
        return TState::Failed;
    auto it = m_entries.find(name);
    if (it == m_entries.end()) {
        it = m_entries.insert(name, TEntry());
        StartLookup(name, *it);
        it = m_entries.find(name); // the resolver may have answered at once
    }
    const bool known = !it->Address.isNull();
    if (!it->Pending && platform::GetTickCount64() - it->LookedUpAt >= (known ? RefreshAfterMs : RetryAfterFailureMs)) {
        StartLookup(name, *it);
        it = m_entries.find(name);
    }
    if (!it->Address.isNull()) {
        address = it->Address;
        return TState::Resolved;
    }
    // A name that failed stays failed while it is looked up again.
    return it->Failed ? TState::Failed : TState::Pending;
}

bool THost_Name_Cache::FirstLookupRunning(const QByteArray& name) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->Pending && it->Address.isNull() && !it->Failed;
}

bool THost_Name_Cache::TakeDropReport(const QByteArray& name, int& dropped)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    ++it->Dropped;
    const quint64 now = platform::GetTickCount64();
    if (it->DropReported && now - it->DropReportedAt < DropReportPeriodMs)
        return false;
    it->DropReported = true;
    it->DropReportedAt = now;
    dropped = it->Dropped;
    it->Dropped = 0;
    return true;
}
