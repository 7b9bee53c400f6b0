#pragma once
// The codec family's pictures in the program's picture table (Program_Pictures.h): its tree nodes, front panels and tile buttons.
#include <vector>

struct TProgramPicture;

namespace pictures {
void AddCassedoTallisarPictures(std::vector<TProgramPicture>& table);
} // namespace pictures
