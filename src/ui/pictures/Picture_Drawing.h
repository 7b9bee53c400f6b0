#pragma once
// Shared ground of the picture drawing files: one small palette and the
// pieces several pictures reuse. Only the picture files include this.
#include "ui/pictures/Program_Pictures.h"

#include "base/Unit_Model_Base.h"

#include <QColor>

namespace pictures {

// None of these is the light grey (192, 192, 192) that the hierarchy view
// treats as transparent.
inline const QColor Ink(0x24, 0x2f, 0x3d);     // outlines and dark parts
inline const QColor InkSoft(0x5b, 0x6b, 0x7f); // secondary lines
inline const QColor Paper(0xff, 0xff, 0xff);
inline const QColor ScreenTop(0x5a, 0xa9, 0xe6);
inline const QColor ScreenBottom(0x1f, 0x5f, 0xa8);

enum TAlarmLook { alStandard, alMinor, alMajor, alCritical };

struct TStateColours {
    QColor accent; // glyph and frame
    QColor tint;   // card background
};
TStateColours ColoursFor(TAlarmLook look);

enum TRackLook { rkStandard, rkMinor, rkAlert, rkCritical, rkSearch, rkUnavailable, rkFailure };
// A Kova rack's front filling Size: ears, nine card slots, the state band.
void DrawKovaRack(QPainter& p, const QSize& size, TRackLook look);
// The small mark of a state (a magnifier for search, a cross for failure, a
// bar for unavailable, "!" for the alarms, none for standard), centred on C
// with half-size M, in the painter's pen.
void DrawStateMark(QPainter& p, const QPointF& c, double m, TRackLook look);
// The computer node's monitor filling a 32 x 32 square.
void DrawComputer(QPainter& p, const QSize& size);

// The colour of a state on a compact unit's node (its band and alarm lamp).
QColor NodeStateBand(TRackLook look);
// Draws a compact unit's front into R in a state's look.
using TUnitFrontDrawer = void (*)(QPainter& p, const QRectF& r, TRackLook look);
// The node pictures of a compact unit model, one per state: full view 238 x
// 87 (the unit in the top 60 pixels, the lower part left free for the
// node's three lines of text), basic view 153 x 23 (the unit at the left,
// the right left for the address and the name). A name listed twice is
// drawn once; an empty name is skipped.
void AddCompactNodeSet(std::vector<TProgramPicture>& table, const TUnitPictureNames& names, TUnitFrontDrawer draw);

// The shared parts of the picture table, each in its own file; each
// family adds its own from its window folder (Program_Pictures.h).
void AddNodePictures(std::vector<TProgramPicture>& table);
void AddWizardPictures(std::vector<TProgramPicture>& table);

} // namespace pictures
