#pragma once
// The Dunmore Lite unit's pictures in the program's picture table (Program_Pictures.h): its tree nodes and the empty front panel of its window.
#include <vector>

struct TProgramPicture;

namespace pictures {
void AddDunmoreLitePictures(std::vector<TProgramPicture>& table);
} // namespace pictures
