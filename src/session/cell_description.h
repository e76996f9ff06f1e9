#pragma once
// The status line's words for a map cell: "Cell 14, 60 · tile 0x095 · palette 5", then
// " · flip X", " · flip Y" or " · flip X and Y" and " · priority" where set. Column first, then
// row; the tile in three lower-case hexadecimal digits; the palette as the cell stores it, 0 to 7.

#include <string>

#include "map/tile_entry.h"
#include "render/map_edit.h"

namespace vormel {

std::string DescribeCell(TCellPosition Cell, const TTileEntry& Entry);

}  // namespace vormel
