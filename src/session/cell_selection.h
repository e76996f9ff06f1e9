#pragma once
// The selected cells of the map: any set of cells, with the rectangle that bounds them. What
// copy takes (the bounding rectangle) and Delete fills (the cells themselves).

#include <bitset>
#include <cstddef>

#include "session/cell_rect.h"

namespace vormel {

class TCellSelection {
public:
    bool Empty() const { return Count() == 0; }
    size_t Count() const { return Cells.count(); }
    // The smallest rectangle holding every selected cell; empty when none is.
    const TCellRect& Bounds() const { return Bounding; }
    // False for a cell outside the map.
    bool Contains(TCellPosition Cell) const;

    void Clear();
    // Adds Cell; a cell outside the map is left out.
    void Add(TCellPosition Cell);
    // Adds the cells of Rect that lie on the map.
    void AddRect(const TCellRect& Rect);

    friend bool operator==(const TCellSelection&, const TCellSelection&) = default;

private:
    std::bitset<MapCells> Cells;
    TCellRect Bounding;
};

}  // namespace vormel
