#include "Family_Windows.h"

#include "cassedo_tallisar_window/CassedoTallisar_Pictures.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "dunmore_lite_window/DunmoreLite_Pictures.h"
#include "dunmore_lite_window/DunmoreLite_Windows.h"
#include "kova_window/Kova_Pictures.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "ombrell_window/Ombrell_Pictures.h"
#include "ombrell_window/Ombrell_Windows.h"

const std::vector<TFamilyWindows>& FamilyWindows()
{
    static const std::vector<TFamilyWindows> rows {
        { &RegisterKovaWindows, &UnregisterKovaWindows, nullptr, &pictures::AddKovaFrontPanelSet },
        { &RegisterCassedoTallisarWindows, &UnregisterCassedoTallisarWindows, nullptr,
            &pictures::AddCassedoTallisarPictures },
        { &RegisterDunmoreLiteWindows, &UnregisterDunmoreLiteWindows, nullptr, &pictures::AddDunmoreLitePictures },
        { &RegisterOmbrellWindows, &UnregisterOmbrellWindows, &CloseAllOmbrellWebWindows,
            &pictures::AddOmbrellPictures },
    };
    return rows;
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
    for (const TFamilyWindows& row : FamilyWindows())
        AddPictureSet(row.Pictures);
}
