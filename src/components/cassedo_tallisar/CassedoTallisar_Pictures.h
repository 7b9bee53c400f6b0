#pragma once
// The file names of the codec units' pictures in the graphics folder: the
// tree node pictures (the same for the four models), the front panel of
// each model and the pictures the front-panel tile draws with. The program
// draws its own pictures under these names (ui/pictures).
#include "base/Unit_Model_Base.h"
#include "settings/Unit_Types.h"

#include <QByteArray>

namespace CassedoTallisarPictures {

// The node pictures of the four models (the basic view's alert picture has
// no file and stays empty).
extern const TUnitPictureNames NodePictures;

// The pictures every tile shares, in the order they are loaded.
enum TTilePicture {
    McuButton,
    McuSelected,
    McuAlarm,
    IPButton,
    IPSelected,
    IPAlarm,
    IPWarning,
    AudioButton,
    AudioSelected,
    AudioAlarm,
    AudioWarning,
    LevelGreen,
    LevelRed,
    RemoveAlarm, // loaded, never drawn by the tile
    LocalActive,
    GreenLed,
    RedLed,
    TilePictureCount
};
const char* TilePictureFile(int picture);

// The fourth button: Aux, or the Connection Wizard's.
const char* FourthButtonFile(bool wizard, bool selected);
inline constexpr const char* CommitButtonFile = "ConfigTick.bmp";
inline constexpr const char* RevertButtonFile = "RevertX.bmp";

// The model's front panel as the tile loads it: "Cassedo Front Panel.bmp"
// for a Cassedo, else the model's name from ConfigOptions.ini [UnitNames]
// UnitType<model + 1> followed by " Front Panel.bmp"; the model's own name
// when that key is missing.
QByteArray PanelPictureFile(TQelUnitType model);
// The front panel the program draws for a model (its own model name).
QByteArray DefaultPanelPictureFile(TQelUnitType model);

} // namespace CassedoTallisarPictures
