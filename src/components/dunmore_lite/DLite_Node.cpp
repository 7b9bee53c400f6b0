// The Dunmore Lite unit's node in the tree: its pictures, size and texts.
#include "dunmore_lite/DLite.h"

const TUnitPictureNames TDLite::NodePictures = {};

QList<TNodeMark> TDLite::NodeMarks() const { return {}; }

void TDLite::SetBasicView(bool value) { TUnitModelBase::SetBasicView(value); }
