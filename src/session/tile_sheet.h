#pragma once
// The tile sheet every front end shows the tiles in: 16 x 64 tiles of 8 x 8 pixels, the tile in
// column c, row r being 16 r + c.

#include <cstdint>

#include "render/rasteriser.h"
#include "render/surface.h"
#include "render/tile_store.h"

namespace vormel {

inline constexpr int TileSheetColumns = 16;
inline constexpr int TileSheetRows = TileCount / TileSheetColumns;
inline constexpr int TileSheetWidth = 8 * TileSheetColumns;  // 128 pixels
inline constexpr int TileSheetHeight = 8 * TileSheetRows;    // 512 pixels

// The grey the sheet shows colour number Colour of a tile in, the tile set as it is rather than
// in a palette: level 17 v, numbers above 15 as 15.
uint32_t SheetGrey(uint8_t Colour);

// Draws the sheet into Target (pixels outside it are left out): with Grey, every pixel in
// SheetGrey of its colour number; otherwise each tile as a cell shows it once placed with the
// palette box's PaletteNumber (8 to 15: palettes 0 to 7 with the priority bit), unmirrored.
void DrawTileSheet(const TDrawContext& Draw, int PaletteNumber, bool Grey, TSurface Target);

}  // namespace vormel
