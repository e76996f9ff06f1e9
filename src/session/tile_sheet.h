#pragma once
// The tile sheet every front end shows the tiles in: 16 x 64 tiles of 8 x 8 pixels, the tile in
// column c, row r being 16 r + c.

#include "render/tile_store.h"

namespace vormel {

inline constexpr int TileSheetColumns = 16;
inline constexpr int TileSheetRows = TileCount / TileSheetColumns;

}  // namespace vormel
