/*
 * Keeps one table with a row of functions per unit family, and lets the rest of the program reach
 * the windows, pictures and editors of all families without naming one. Calls that concern
 * everyone walk the whole table in order and skip the entries a family leaves out. Calls that open
 * something for one unit or model stop at the first family that accepts it. Rows can be added and
 * removed at run time, and all functions share the same table.
 */
#include "Family_Windows.h"

#include "cassedo_tallisar_window/CassedoTallisar_Pictures.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "dunmore_lite_window/DunmoreLite_Pictures.h"
#include "dunmore_lite_window/DunmoreLite_Windows.h"
#include "kova_window/Kova_Pictures.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "ombrell_window/Ombrell_Pictures.h"
#include "ombrell_window/Ombrell_Windows.h"

#include <algorithm>

namespace {

// The table is built on first use, so it is ready even for a caller that runs during static
// initialization. Entries not named in a row keep their default, which is why the loops below test
// an entry before calling it.
std::vector<TFamilyWindows>& Rows()
{
    static std::vector<TFamilyWindows> rows {
        {
            .Register = &RegisterKovaWindows,
            .Unregister = &UnregisterKovaWindows,
            .CloseAll = &CloseAllKovaWindows,
            .Pictures = &pictures::AddKovaFrontPanelSet,
            .OpenTimeSlotEditor = &OpenKovaTimeSlotEditor,
            .CloseTimeSlotEditor = &CloseKovaTimeSlotEditor,
            .OpenBackupMonitor = &OpenKovaBackupMonitor,
            .CloseMonitors = &CloseKovaMonitors,
            .PickEmulatedCards = &PickKovaEmulatedCards,
            .LoadPictures = &LoadKovaPictures,
            .FreePictures = &FreeKovaPictures,
        },
        {
            .Register = &RegisterCassedoTallisarWindows,
            .Unregister = &UnregisterCassedoTallisarWindows,
            .Pictures = &pictures::AddCassedoTallisarPictures,
            .OpenConnectionWizard = &OpenCassedoTallisarConnectionWizard,
        },
        {
            .Register = &RegisterDunmoreLiteWindows,
            .Unregister = &UnregisterDunmoreLiteWindows,
            .Pictures = &pictures::AddDunmoreLitePictures,
        },
        {
            .Register = &RegisterOmbrellWindows,
            .Unregister = &UnregisterOmbrellWindows,
            .CloseAll = &CloseAllOmbrellWebWindows,
            .Pictures = &pictures::AddOmbrellPictures,
        },
    };
    return rows;
}

// The Register function serves as the identity of a family; the other entries are not compared.
// Two rows that both lack it therefore count as the same family.
bool SameFamily(const TFamilyWindows& a, const TFamilyWindows& b)
{
    return a.Register == b.Register;
}

} // namespace

// This is a reference to the live table, not a copy. A function called from one of the loops below
// must not add or remove rows, since that would invalidate the running iteration.
const std::vector<TFamilyWindows>& FamilyWindows()
{
    return Rows();
}

// A row of a family already present is ignored, even when its other entries differ; to replace
// one, remove it first. Adding does not call Register, so a row added after RegisterFamilyWindows
// has run waits for the next such call.
void AddFamilyWindows(const TFamilyWindows& row)
{
    std::vector<TFamilyWindows>& rows = Rows();
    if (std::none_of(rows.begin(), rows.end(), [&](const TFamilyWindows& r) { return SameFamily(r, row); }))
        rows.push_back(row);
}

// Only takes the row out of the table; its Unregister is not called, and UnregisterFamilyWindows
// will no longer reach it. An unknown row changes nothing.
void RemoveFamilyWindows(const TFamilyWindows& row)
{
    std::vector<TFamilyWindows>& rows = Rows();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const TFamilyWindows& r) { return SameFamily(r, row); }),
        rows.end());
}

void RegisterFamilyWindows(const TUnit_Window_Host& host)
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.Register)
            row.Register(host);
}

void UnregisterFamilyWindows()
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.Unregister)
            row.Unregister();
}

void CloseAllFamilyWindows()
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.CloseAll)
            row.CloseAll();
}

void AddFamilyPictures()
{
    // Pictures is handed on without a test; the four built-in rows all set it.
    for (const TFamilyWindows& row : FamilyWindows())
        AddPictureSet(row.Pictures);
}

void LoadFamilyPictures()
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.LoadPictures)
            row.LoadPictures();
}

void FreeFamilyPictures()
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.FreePictures)
            row.FreePictures();
}

bool OpenFamilyTimeSlotEditor(TAbstractQelUnit& unit, int slot)
{
    // A false result means "not mine" and passes the unit to the next family; after the first true
    // no other family is asked.
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.OpenTimeSlotEditor && row.OpenTimeSlotEditor(unit, slot))
            return true;
    return false;
}

void CloseFamilyTimeSlotEditors(bool confirm)
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.CloseTimeSlotEditor)
            row.CloseTimeSlotEditor(confirm);
}

bool OpenFamilyConnectionWizard(TAbstractQelUnit& unit, IUnitMenuHost& host)
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.OpenConnectionWizard && row.OpenConnectionWizard(unit, host))
            return true;
    return false;
}

void OpenFamilyBackupMonitors(TUnit_Factory* factory, TComputer* computer, QWidget* owner)
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.OpenBackupMonitor)
            row.OpenBackupMonitor(factory, computer, owner);
}

void CloseFamilyMonitors()
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.CloseMonitors)
            row.CloseMonitors();
}

// An empty result from one family moves the search on to the next, so a picker that was cancelled
// and one that does not know the model look the same here. The caller gets nullopt when no family
// returned cards.
std::optional<TEmulatedRackCards> PickFamilyEmulatedCards(TQelUnitType model, QWidget& parent, const TRunDialog& run)
{
    for (const TFamilyWindows& row : FamilyWindows())
        if (row.PickEmulatedCards)
            if (std::optional<TEmulatedRackCards> cards = row.PickEmulatedCards(model, parent, run))
                return cards;
    return std::nullopt;
}
