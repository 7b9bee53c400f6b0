#pragma once
// The program's pictures, all drawn by our own QPainter code.
//
// File pictures: the hierarchy's node and branch pictures, the rack's front
// panel and the scan wizard's pictures are loaded from the data folder's
// graphics folder by their file names. Every one is an entry of
// ProgramPictures(): the file name, the size and a drawing function. At
// start-up the program draws whichever of them is missing
// (DrawMissingPictures), so a new data folder shows every picture however
// the program was started. The file format follows the name: ".bmp" files
// are written as BMP, ".jpg" files as JPEG.
//
// Window pictures (stored with their windows, not in files): the unit
// model pictures of the unit lists, the clock window's status pictures and
// the print button's icon.
#include "settings/Unit_Types.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIcon;
class QPainter;

struct TProgramPicture {
    QString FileName;
    int Width = 0;
    int Height = 0;
    std::function<void(QPainter&, const QSize&)> Draw;
};

// Every file picture, in a fixed order (the shared ones, then each added
// set in the order it was added); file names are unique.
const std::vector<TProgramPicture>& ProgramPictures();
// A family's part of the table, added once at start-up (Family_Windows.h)
// before the pictures are drawn; adding a set again changes nothing.
using TPictureSet = void (*)(std::vector<TProgramPicture>& table);
void AddPictureSet(TPictureSet set);
QImage RenderPicture(const TProgramPicture& picture);
// Writes Image as BMP or JPEG by the name's extension; false when it fails.
bool SavePicture(const QImage& image, const QString& path);

struct TPictureDrawReport {
    int Drawn = 0;      // pictures written now
    int Present = 0;    // pictures already there, left as they are
    QStringList Failed; // paths that could not be written
};
// Draws into Folder (created when missing) every picture of the table whose
// file is not there yet; pictures already there are never replaced, so an
// operator's own pictures stay. Folder empty: the program's graphics folder.
TPictureDrawReport DrawMissingPictures(const QString& folder = QString());

// The scan wizard's pictures (graphics folder), by scan mode.
extern const char* const NetworkWizardPicture;        // "Network Wizard.bmp"
extern const char* const NetworkWizardBriscaPicture;  // "Network Wizard Brisca.bmp"

// ---- Window pictures ------------------------------------------------------------

// A unit model's picture for the unit lists, 128 x 64: the unit with its
// model name; Selected draws it on the selection colour.
constexpr QSize UnitModelPictureSize(128, 64);
QImage UnitModelPicture(TQelUnitType model, bool selected);
// The model's small picture (32 x 16) for report lists.
constexpr QSize UnitModelIconSize(32, 16);
QImage UnitModelIcon(TQelUnitType model);
// Normal and selected picture in one icon: item views show the selected
// one while the item is selected.
QIcon UnitModelListIcon(TQelUnitType model);

// The clock window's status pictures, 16 x 16, by their image-list index:
// 4 connected, 6 no real-time clock, 9 NTP in use, 13 requires
// authentication. Any other index gives a null image.
constexpr int StatusPictureSize = 16;
QImage ClockStatusPicture(int index);

// The print button's printer, 16 x 16.
QImage PrinterPicture();
