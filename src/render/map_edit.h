#pragma once
// Editing map cells: placing an entry into a cell through the codec and redrawing it, the cells a
// 2 x 2 block covers, and picking a cell's entry. Everything works on the data it is given; the
// main window calls these with its own planes, tile store, palette and surface.

#include <array>

#include "map/tile_entry.h"
#include "render/rasteriser.h"
#include "render/surface.h"

namespace vormel {

// What an edit changes and draws with. The entry is the one placed and, after a place or a pick,
// the one the cell holds; the draw context's buffers are scratch, as in every draw.
struct TMapEdit {
    TMapPlanes& Planes;
    TDrawContext Draw;
    TSurface MapSurface;
    TTileEntry& CurrentEntry;
};

struct TCellPosition {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const TCellPosition&, const TCellPosition&) = default;
};

bool IsMapCell(TCellPosition Cell);

// The cells a press at Cell places, in the order they are placed: the cell itself and, for a
// 2 x 2 block, the cells below, below right and right of it. Cells that would lie outside the
// map (a press in the last column or row) are left out; a press outside the map gives none.
struct TPlacedCells {
    std::array<TCellPosition, 4> Cells{};
    int Count = 0;
    const TCellPosition* begin() const { return Cells.data(); }
    const TCellPosition* end() const { return Cells.data() + Count; }
};
TPlacedCells CellsToPlace(TCellPosition Cell, bool Block2x2);

// Writes Edit.CurrentEntry into Cell: both bytes cleared, the entry encoded into them and
// decoded back into CurrentEntry, which then holds exactly what the cell stores (palette reduced
// to 0-7, priority from a palette number of 8 or more), and the cell drawn into Edit.MapSurface.
// A cell outside the map is left alone and nothing changes.
void PlaceEntry(const TMapEdit& Edit, TCellPosition Cell);

// PlaceEntry at every cell of CellsToPlace(Cell, Block2x2), in that order. CurrentEntry is not
// rebuilt in between: each further cell gets the entry as the cell before it decoded to.
void PlaceEntries(const TMapEdit& Edit, TCellPosition Cell, bool Block2x2);

// Decodes Cell's two bytes into Entry. Planes are not changed; a cell outside the map leaves
// Entry as it was and returns false.
bool PickEntry(const TMapPlanes& Planes, TCellPosition Cell, TTileEntry& Entry);

}  // namespace vormel
