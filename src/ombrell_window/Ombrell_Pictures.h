#pragma once
// The Ombrell models' pictures in the program's picture table (Program_Pictures.h): their tree nodes.
#include <vector>

struct TProgramPicture;

namespace pictures {
void AddOmbrellPictures(std::vector<TProgramPicture>& table);
} // namespace pictures
