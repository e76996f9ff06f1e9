#pragma once
// Drawing tile entries into 32-bit surfaces: fetch the tile, mirror it (left-right first, then
// top-bottom), look every pixel up in the palette and store it. Every pixel of a tile is written;
// there is no transparency. Pixel value p in palette P is entry 16 P + p; a number outside
// entries 1 to 256 (palette 0 with colour 0, and some pairs of a palette number of 16 or more
// or a colour number above 15) draws black and reads nothing. Nothing is allocated.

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

// Draws Entry's tile with its top-left pixel at (X0, Y0). Only the pixels of the 8 x 8 block that
// lie on Surface are written; TileBuffer and FlipBuffer are filled either way. A tile number
// past 1,023 is taken modulo 1,024.
void DrawTile(const TDrawContext& Context, const TTileEntry& Entry, TSurface Surface, int X0,
              int Y0);

// DrawTile of CurrentEntry into map cell (Col, Row) of MapSurface (256 x 2,048).
void DrawCell(const TDrawContext& Context, const TTileEntry& CurrentEntry, TSurface MapSurface,
              int Col, int Row);

// The inner loops RenderMap can fill the map with; every one gives the same pixels and leaves
// the same buffers and CurrentEntry. Automatic takes the fastest the processor has (AVX2, then
// SSSE3, then Portable); one the processor lacks falls back to Portable. Named so that each can
// be held against the others.
enum class TRenderKernel { Automatic, Portable, Ssse3, Avx2 };
bool RenderKernelAvailable(TRenderKernel Kernel);

// Decodes every cell of Planes into CurrentEntry in cell order and draws it; CurrentEntry ends
// holding the entry of cell 8,191, and TileBuffer and FlipBuffer as the last draws left them.
// A surface smaller than 256 x 2,048 gets the parts of the cells that fall on it.
void RenderMap(const TDrawContext& Context, const TMapPlanes& Planes, TTileEntry& CurrentEntry,
               TSurface MapSurface, TRenderKernel Kernel = TRenderKernel::Automatic);

}  // namespace vormel
