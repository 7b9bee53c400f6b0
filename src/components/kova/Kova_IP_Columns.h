#pragma once
// The column layouts of the IP card's two configurable lists: the stream
// list (17 optional columns) and the per-stream statistics list (19). Each
// layout is the order and the shown mark of the columns the card offers,
// kept per user in the registry section "IPCard": the id at each position
// ("RouteColumn" / "IPStatsColumn" + position) and whether each id is shown
// (the same prefix + "Visible" + id). The lists ask a layout which columns
// they show and where.
#include <QByteArray>
#include <functional>
#include <vector>

struct TKova_Column {
    const char* Caption;
    int Width;
    // 0: always offered; otherwise the feature that offers it, negative for
    // "offered when the card lacks the feature".
    int Feature;
};

struct TKova_Column_Catalogue {
    const char* Prefix;
    std::vector<TKova_Column> Columns;
};
const TKova_Column_Catalogue& RouteColumnCatalogue();
const TKova_Column_Catalogue& IPStatsColumnCatalogue();

// The stream list's column ids used by the panel.
constexpr int RouteAddressColumn = 11;

class TKova_Column_Layout {
public:
    struct TEntry {
        int Id;
        bool Shown;
        bool operator==(const TEntry&) const = default;
    };

    TKova_Column_Layout(const TKova_Column_Catalogue& catalogue, std::function<bool(int feature)> hasFeature);

    const TKova_Column_Catalogue& Catalogue() const { return m_catalogue; }
    bool IsOffered(int id) const;
    // From the registry (stored positions first, then every offered column
    // they do not name, in catalogue order, shown), or without it (every
    // offered column in catalogue order, shown). A column named at several
    // stored positions is listed once, at its first.
    void LoadLayout(bool useRegistry = true);
    void SaveLayout() const;

    const std::vector<TEntry>& Entries() const { return m_entries; }
    void SetShown(int position, bool shown);
    // Exchange with the neighbour; false (nothing changed) at the end or for
    // a position outside the list.
    bool MoveUp(int position);
    bool MoveDown(int position);

    // Queries of the lists.
    int VisibleColumnCount() const;
    int ColumnPosition(int id) const;       // among the shown columns, -1 when hidden or not offered
    int ColumnIdAt(int position) const;     // 0 when there is none
    QByteArray ColumnCaptionAt(int position) const;
    int ColumnWidth(int id) const;

private:
    const TKova_Column_Catalogue& m_catalogue;
    std::function<bool(int)> m_hasFeature;
    std::vector<TEntry> m_entries;
};
