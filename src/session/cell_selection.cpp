/*
 * Keeps the selection as one bit per map cell and grows the bounding rectangle with each cell
 * added; cells off the map are dropped.
 */
#include "session/cell_selection.h"

namespace vormel {

bool TCellSelection::Contains(TCellPosition Cell) const {
    return IsMapCell(Cell) && Cells.test(static_cast<size_t>(CellIndex(Cell.Col, Cell.Row)));
}

void TCellSelection::Clear() {
    Cells.reset();
    Bounding = {};
}

void TCellSelection::Add(TCellPosition Cell) {
    if (!IsMapCell(Cell)) return;
    Cells.set(static_cast<size_t>(CellIndex(Cell.Col, Cell.Row)));
    Bounding = Including(Bounding, Cell);
}

void TCellSelection::AddRect(const TCellRect& Rect) {
    // Clipping first keeps the loops within the map, however large Rect is.
    const TCellRect OnMap = Intersected(Rect, WholeMap);
    for (int Row = OnMap.Row; Row < OnMap.Row + OnMap.Height; ++Row) {
        for (int Col = OnMap.Col; Col < OnMap.Col + OnMap.Width; ++Col) Add({Col, Row});
    }
}

}  // namespace vormel
