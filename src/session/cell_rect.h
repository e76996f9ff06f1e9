#pragma once
// A rectangle of map cells: its top-left cell and its size in cells. What an observer is told
// was changed, a selection's bounds and a stamp's source; an empty one (no width or no height)
// holds no cell.

#include <algorithm>

#include "render/map_edit.h"

namespace vormel {

struct TCellRect {
    int Col = 0;
    int Row = 0;
    int Width = 0;
    int Height = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool Contains(TCellPosition Cell) const {
        return Cell.Col >= Col && Cell.Row >= Row && Cell.Col < Col + Width &&
               Cell.Row < Row + Height;
    }
    friend bool operator==(const TCellRect&, const TCellRect&) = default;
};

// The rectangle with A and B as opposite corners, both inside it.
inline TCellRect RectBetween(TCellPosition A, TCellPosition B) {
    const int Left = std::min(A.Col, B.Col), Top = std::min(A.Row, B.Row);
    return {Left, Top, std::max(A.Col, B.Col) - Left + 1, std::max(A.Row, B.Row) - Top + 1};
}

// The cells both hold; empty when they do not meet.
inline TCellRect Intersected(const TCellRect& A, const TCellRect& B) {
    const int Left = std::max(A.Col, B.Col), Top = std::max(A.Row, B.Row);
    const int Right = std::min(A.Col + A.Width, B.Col + B.Width);
    const int Bottom = std::min(A.Row + A.Height, B.Row + B.Height);
    if (Right <= Left || Bottom <= Top) return {};
    return {Left, Top, Right - Left, Bottom - Top};
}

// The smallest rectangle holding Rect and Cell; Cell alone when Rect is empty.
inline TCellRect Including(const TCellRect& Rect, TCellPosition Cell) {
    if (Rect.Empty()) return {Cell.Col, Cell.Row, 1, 1};
    const int Left = std::min(Rect.Col, Cell.Col), Top = std::min(Rect.Row, Cell.Row);
    const int Right = std::max(Rect.Col + Rect.Width, Cell.Col + 1);
    const int Bottom = std::max(Rect.Row + Rect.Height, Cell.Row + 1);
    return {Left, Top, Right - Left, Bottom - Top};
}

// Every cell of the map.
inline constexpr TCellRect WholeMap{0, 0, MapColumns, MapRows};

}  // namespace vormel
