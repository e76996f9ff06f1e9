#pragma once
// Drawing tile entries into 32-bit surfaces: fetch the tile, mirror it (left-right first, then
// top-bottom), look every pixel up in the palette and store it. Every pixel of a tile is written;
// there is no transparency. A lookup outside palette entries 1 to 256 (palette 0 with colour 0,
// palette numbers of 16 or more, colour numbers above 15) draws black. Nothing is allocated.

#include "map/palette.h"
#include "map/tile_entry.h"
#include "render/surface.h"
#include "render/tile_store.h"

namespace vormel {

// What a draw reads and the two scratch buffers it overwrites. Not re-entrant: the buffers
// are shared, as the map and the preview drawing share them.
struct TDrawContext {
    const TTileStore& TileStore;
    const TPaletteTable& PaletteTable;
    TTileBuffer& TileBuffer;
    TTileBuffer& FlipBuffer;
};

// Mirror images of Source into Dest; Source is taken by value, so Dest may be the same buffer.
void FlipTileX(TTileBuffer& Dest, TTileBuffer Source);
void FlipTileY(TTileBuffer& Dest, TTileBuffer Source);

// Draws Entry's tile with its top-left pixel at (X0, Y0); the 8 x 8 block must lie inside Surface.
void DrawTile(const TDrawContext& Context, const TTileEntry& Entry, TSurface Surface, int X0,
              int Y0);

// DrawTile of CurrentEntry into map cell (Col, Row) of MapSurface (256 x 2,048).
void DrawCell(const TDrawContext& Context, const TTileEntry& CurrentEntry, TSurface MapSurface,
              int Col, int Row);

// Decodes every cell of Planes into CurrentEntry in cell order and draws it; CurrentEntry ends
// holding the entry of cell 8,191.
void RenderMap(const TDrawContext& Context, const TMapPlanes& Planes, TTileEntry& CurrentEntry,
               TSurface MapSurface);

}  // namespace vormel
