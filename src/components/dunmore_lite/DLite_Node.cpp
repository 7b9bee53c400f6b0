// The Dunmore Lite unit's node in the tree: its pictures, size and texts,
// laid on light green while the unit has an active stream.
#include "dunmore_lite/DLite.h"

const TUnitPictureNames TDLite::NodePictures = {
    "Dunmore Lite Front Panel - 238x87.bmp",
    "Dunmore Lite Front Panel - Critical Alarm - 238x87.bmp",
    "Dunmore Lite Front Panel - Alert - 238x87.bmp",
    "Dunmore Lite Front Panel - Search - 238x87.bmp",
    "Dunmore Lite Front Panel - Unavailable - 238x87.bmp",
    "Dunmore Lite Front Panel - Failure - 238x87.bmp",
    "Dunmore Lite Front Panel - 153x23.bmp",
    "Dunmore Lite Front Panel - Alert - 153x23.bmp",
    "Dunmore Lite Front Panel - Alarm - 153x23.bmp",
    // The basic view's minor picture is the alert picture again.
    "Dunmore Lite Front Panel - Alert - 153x23.bmp",
    "Dunmore Lite Front Panel - Unavailable - 153x23.bmp",
};

QList<TNodeMark> TDLite::NodeMarks() const
{
    return CompactNodeMarks(HasActiveStream() ? ActiveConnectionGround : 0xFFFFFFFF);
}

void TDLite::SetBasicView(bool value)
{
    TUnitModelBase::SetBasicView(value);
    SetCompactNodeSize(value);
}
