#pragma once
// The Kova window's pictures in the program's picture table (Program_Pictures.h): the rack's empty front, its card faces, lamps and buttons.
#include <vector>

struct TProgramPicture;

namespace pictures {
void AddKovaFrontPanelSet(std::vector<TProgramPicture>& table);
} // namespace pictures
