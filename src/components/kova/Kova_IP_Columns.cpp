/*
 * Keeps the order and visibility of a table's columns, with the card's features deciding which
 * ones are offered. A catalogue fixes each column's caption, width and feature condition, and a
 * column's id is its index there. LoadLayout must run before the queries and edits mean anything,
 * since it rebuilds the entry list they share; SaveLayout writes that list back to the registry.
 * Two kinds of position are in use: moves and SetShown count hidden entries, while the column
 * lookups count shown ones only.
 */
#include "kova/Kova_IP_Columns.h"

#include "platform/Registry.h"

#include <algorithm>
#include <utility>

namespace {
const QString Section = QStringLiteral("IPCard");

QString PositionName(const TKova_Column_Catalogue& c, int position)
{
    return QString::fromLatin1(c.Prefix) + QString::number(position);
}

// Visibility is keyed by id, not position, so "RouteColumnVisible3" follows column 3 wherever it
// is moved, while "RouteColumn3" holds the id at position 3.
QString VisibleName(const TKova_Column_Catalogue& c, int id)
{
    return QString::fromLatin1(c.Prefix) + QStringLiteral("Visible") + QString::number(id);
}
} // namespace

const TKova_Column_Catalogue& RouteColumnCatalogue()
{
    // Saved layouts store indexes into this list, so inserting or reordering entries would make
    // them point at other columns.
    static const TKova_Column_Catalogue c{"RouteColumn",
        {{"ID", 30, 0}, {"Name", 100, 80}, {"Type", 40, 0}, {"Direction", 50, 0}, {"Casting", 60, 0},
            {"TTL", 60, 0}, {"Braidcast", 68, 75}, {"Latency", 70, 0}, {"QoS", 40, 0}, {"Packet Size", 70, 0},
            {"Mode", 50, 0}, {"Address", 120, 0}, {"Port", 42, 0}, {"Channels", 114, 0},
            {"Ethernet Port", 74, 0}, {"SIP Status", 90, 0}, {"Alarms Disabled", 90, 77}}};
    return c;
}

const TKova_Column_Catalogue& IPStatsColumnCatalogue()
{
    // Features 8 and -8 are complements: with feature 8 the list offers "Dropped Pkts" and "Reseq
    // Activity", without it "Sequence Err" and "Large Seq Err".
    static const TKova_Column_Catalogue c{"IPStatsColumn",
        {{"Name", 100, 80}, {"Port", 46, 0}, {"Packets", 90, 0}, {"Bytes", 110, 0}, {"Dropped Pkts", 80, 8},
            {"Reseq Activity", 80, 8}, {"LOC", 64, 0}, {"Dup Pkts", 68, 0}, {"Receive Buffer Levels", 150, 0},
            {"SIP Status", 120, 0}, {"SIP Error", 120, 0}, {"Redial Count", 73, 0}, {"Sequence Err", 80, -8},
            {"Large Seq Err", 80, -8}, {"Tx Pkt Size", 74, 83}, {"Rx Pkt Size", 74, 83},
            {"Physical Port", 74, 83}, {"Source IP", 90, 83}, {"Source IP Port", 86, 83}}};
    return c;
}

TKova_Column_Layout::TKova_Column_Layout(const TKova_Column_Catalogue& catalogue,
    std::function<bool(int)> hasFeature)
    : m_catalogue(catalogue), m_hasFeature(std::move(hasFeature))
{
}

bool TKova_Column_Layout::IsOffered(int id) const
{
    if (id < 0 || id >= int(m_catalogue.Columns.size()))
        return false;
    const int feature = m_catalogue.Columns[size_t(id)].Feature;
    if (feature == 0)
        return true;
    // With no feature callback every feature counts as absent, so columns with a negative number
    // are still offered.
    const bool has = m_hasFeature && m_hasFeature(std::abs(feature));
    return feature > 0 ? has : !has;
}

void TKova_Column_Layout::LoadLayout(bool useRegistry)
{
    m_entries.clear();
    const int n = int(m_catalogue.Columns.size());
    auto listed = [this](int id) {
        return std::any_of(m_entries.begin(), m_entries.end(), [id](const TEntry& e) { return e.Id == id; });
    };
    if (useRegistry) {
        for (int k = 0; k < n; ++k) {
            const int id = platform::TRegistryKey::ReadInteger(Section, PositionName(m_catalogue, k), -1);
            // SaveLayout does not erase positions beyond a shorter list, so an id can turn up
            // twice; the first one wins.
            if (id == -1 || !IsOffered(id) || listed(id))
                continue;
            m_entries.push_back({id, platform::TRegistryKey::ReadBool(Section, VisibleName(m_catalogue, id), true)});
        }
    }
    // Offered columns the registry did not name go to the end, shown, in catalogue order.
    for (int id = 0; id < n; ++id)
        if (!listed(id) && IsOffered(id))
            m_entries.push_back({id, true});
}

void TKova_Column_Layout::SaveLayout() const
{
    for (size_t p = 0; p < m_entries.size(); ++p) {
        platform::TRegistryKey::WriteInteger(Section, PositionName(m_catalogue, int(p)), m_entries[p].Id);
        platform::TRegistryKey::WriteBool(Section, VisibleName(m_catalogue, m_entries[p].Id), m_entries[p].Shown);
    }
}

void TKova_Column_Layout::SetShown(int position, bool shown)
{
    if (position >= 0 && position < int(m_entries.size()))
        m_entries[size_t(position)].Shown = shown;
}

bool TKova_Column_Layout::MoveUp(int position)
{
    if (position < 1 || position >= int(m_entries.size()))
        return false;
    std::swap(m_entries[size_t(position)], m_entries[size_t(position - 1)]);
    return true;
}

bool TKova_Column_Layout::MoveDown(int position)
{
    if (position < 0 || position >= int(m_entries.size()) - 1)
        return false;
    std::swap(m_entries[size_t(position)], m_entries[size_t(position + 1)]);
    return true;
}

int TKova_Column_Layout::VisibleColumnCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const TEntry& e) { return e.Shown; }));
}

int TKova_Column_Layout::ColumnPosition(int id) const
{
    int position = 0;
    for (const TEntry& e : m_entries) {
        if (!e.Shown)
            continue;
        if (e.Id == id)
            return position;
        ++position;
    }
    return -1;
}

int TKova_Column_Layout::ColumnIdAt(int position) const
{
    for (const TEntry& e : m_entries)
        if (e.Shown && position-- == 0)
            return e.Id;
    // Past the last shown column the answer is 0, which is also the id of the first catalogue
    // column.
    return 0;
}

QByteArray TKova_Column_Layout::ColumnCaptionAt(int position) const
{
    for (const TEntry& e : m_entries)
        if (e.Shown && position-- == 0)
            return m_catalogue.Columns[size_t(e.Id)].Caption;
    return {};
}

int TKova_Column_Layout::ColumnWidth(int id) const
{
    const int n = int(m_catalogue.Columns.size());
    // Ids wrap: with 17 columns, 130 gives 2 and -1 gives 16, the last column.
    return m_catalogue.Columns[size_t(((id % 128) + n) % n)].Width;
}
