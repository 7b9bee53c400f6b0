/*
 * Turns picture indexes, button states and unit models into bitmap file names; it loads nothing
 * itself. The tree node and tile names come from fixed tables that are read by position. A front
 * panel name is built from a model's word, which the configuration can replace for models other
 * than the Cassedo, with the built-in word as the fallback.
 */
#include "cassedo_tallisar/CassedoTallisar_Pictures.h"

#include "settings/KCS_Global.h"

namespace CassedoTallisarPictures {

// The entries are matched by position, so the empty one has to stay: removing it would shift the
// later names onto the wrong states.
const TUnitPictureNames NodePictures = {
    "Cassedo Front Panel - 238x87.bmp",
    "Cassedo Front Panel - Critical Alarm - 238x87.bmp",
    "Cassedo Front Panel - Alert - 238x87.bmp",
    "Cassedo Front Panel - Search - 238x87.bmp",
    "Cassedo Front Panel - Unavailable - 238x87.bmp",
    "Cassedo Front Panel - Failure - 238x87.bmp",
    "Cassedo Front Panel - 153x23.bmp",
    "",
    "Cassedo Front Panel - Alarm - 153x23.bmp",
    "Cassedo Front Panel - Alert - 153x23.bmp",
    "Cassedo Front Panel - Unavailable - 153x23.bmp",
};

namespace {
// Must follow the order of TTilePicture, since the enum value is the index: IPButton is 3 and
// yields the fourth name. A name left out would shift the rest and leave a null pointer at the
// end.
const char* const TileFiles[TilePictureCount] = {
    "Dunmore Lite Button - MCU.bmp",
    "Dunmore Lite Button - MCU - Selected.bmp",
    "Dunmore Lite Button - MCU - Alarm.bmp",
    "Dunmore Lite Button - IP.bmp",
    "Dunmore Lite Button - IP - Selected.bmp",
    "Dunmore Lite Button - IP - Alarm.bmp",
    "Dunmore Lite Button - IP - Warning.bmp",
    "Dunmore Lite Button - Audio.bmp",
    "Dunmore Lite Button - Audio - Selected.bmp",
    "Dunmore Lite Button - Audio - Alarm.bmp",
    "Dunmore Lite Button - Audio - Warning.bmp",
    "Level bar - green - 7x3.bmp",
    "Level bar - red - 7x3.bmp",
    "Remove Alarm State Icon - 30x30.bmp",
    "Local Active.bmp",
    "Green LED.bmp",
    "Red LED.bmp",
};

// The model's word (its captions use the same).
QByteArray ModelWord(TQelUnitType model)
{
    switch (model) {
    case utTallisar: return "Tallisar";
    case utPellaro: return "Pellaro";
    case utMivane: return "Mivane";
    case utCassedo:
    default: return "Cassedo";
    }
}
} // namespace

const char* TilePictureFile(int picture)
{
    // An index outside the table gives an empty name, never null, so callers can use the result as
    // a string.
    return picture >= 0 && picture < TilePictureCount ? TileFiles[picture] : "";
}

const char* FourthButtonFile(bool wizard, bool selected)
{
    if (wizard)
        return selected ? "Cnx Wizard - Selected.bmp" : "Cnx Wizard.bmp";
    return selected ? "Dunmore Lite Button - Aux - Selected.bmp" : "Dunmore Lite Button - Aux.bmp";
}

QByteArray PanelPictureFile(TQelUnitType model)
{
    if (model == utCassedo)
        return "Cassedo Front Panel.bmp";
    // The key counts from 1 while the enum value is used as it is, so a model with value 2 reads
    // UnitType3.
    const QString name = ReadConfigOption(QStringLiteral("UnitNames"), QStringLiteral("UnitType%1").arg(int(model) + 1));
    if (IsNotFound(name) || name.trimmed().isEmpty())
        return DefaultPanelPictureFile(model);
    return name.toLatin1() + " Front Panel.bmp";
}

QByteArray DefaultPanelPictureFile(TQelUnitType model)
{
    return ModelWord(model) + " Front Panel.bmp";
}

} // namespace CassedoTallisarPictures
