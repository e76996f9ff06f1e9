/*
 * Turns a position on the map into changed cells, or reads a cell back into an entry. Bounds are
 * checked before a plane index is computed, and the current entry is shared state that each placed
 * cell rewrites.
 */
#include "render/map_edit.h"

namespace vormel {

bool IsMapCell(TCellPosition Cell) {
    return Cell.Col >= 0 && Cell.Row >= 0 && Cell.Col < MapColumns && Cell.Row < MapRows;
}

TPlacedCells CellsToPlace(TCellPosition Cell, bool Block2x2) {
    TPlacedCells Placed;
    if (!IsMapCell(Cell)) return Placed;
    Placed.Cells[static_cast<size_t>(Placed.Count++)] = Cell;
    if (!Block2x2) return Placed;
    // A press at column 31, row 10 keeps only (31, 11) of these.
    const TCellPosition Further[] = {
        {Cell.Col, Cell.Row + 1}, {Cell.Col + 1, Cell.Row + 1}, {Cell.Col + 1, Cell.Row}};
    for (const TCellPosition& Next : Further) {
        if (IsMapCell(Next)) Placed.Cells[static_cast<size_t>(Placed.Count++)] = Next;
    }
    return Placed;
}

void PlaceEntry(const TMapEdit& Edit, TCellPosition Cell) {
    if (!IsMapCell(Cell)) return;
    const int k = CellIndex(Cell.Col, Cell.Row);
    uint8_t& Low = Edit.Planes.MapLow[k];
    uint8_t& High = Edit.Planes.MapHigh[k];
    Low = 0;
    High = 0;
    EncodeTileEntry(Edit.CurrentEntry, High, Low);
    DecodeTileEntry(Edit.CurrentEntry, High, Low);
    DrawCell(Edit.Draw, Edit.CurrentEntry, Edit.MapSurface, Cell.Col, Cell.Row);
}

void PlaceEntries(const TMapEdit& Edit, TCellPosition Cell, bool Block2x2) {
    // The order matters: palette 9 adds 36 to the first cell's attribute byte, which decodes to
    // palette 1 with priority set. The later cells encode palette 1 and drop the priority.
    for (const TCellPosition& Placed : CellsToPlace(Cell, Block2x2)) PlaceEntry(Edit, Placed);
}

bool PickEntry(const TMapPlanes& Planes, TCellPosition Cell, TTileEntry& Entry) {
    if (!IsMapCell(Cell)) return false;
    const int k = CellIndex(Cell.Col, Cell.Row);
    DecodeTileEntry(Entry, Planes.MapHigh[k], Planes.MapLow[k]);
    return true;
}

}  // namespace vormel
