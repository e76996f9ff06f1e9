#pragma once
// The cells a drag passes between two pointer positions: a pointer moved fast enough to skip
// cells between two mouse events still paints a connected line.

#include <vector>

#include "render/map_edit.h"

namespace vormel {

// The cells of the straight line from From to To (Bresenham's rule, each step to a neighbour
// cell, diagonal ones included), without From and with To; empty when they are the same cell.
std::vector<TCellPosition> CellsAfterOnLine(TCellPosition From, TCellPosition To);

}  // namespace vormel
