#pragma once
// The picture of one Tiled tileset: all 1,024 tiles in palette P, 16 to a row, drawn by the
// rasteriser as the map draws them.

#include "map/palette.h"
#include "render/surface.h"
#include "render/tile_store.h"

namespace vormel {

// Draws tile t of Tiles in palette Palette (0 to 7) at (8 (t mod 16), 8 (t div 16)) of Picture,
// which is 128 x 512 pixels.
void DrawTilesetPicture(const TTileStore& Tiles, const TPaletteTable& Palette, int PaletteNumber,
                        TSurface Picture);

}  // namespace vormel
