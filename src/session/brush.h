#pragma once
// The brush: a block of W x H cells, what a click of the stamp tool places and a fill or a drag
// repeats as a pattern. A 1 x 1 brush is the picker's one entry (tile, mirroring, palette). Each
// cell is kept as the map stores it, its two bytes, so the brush is exactly what it writes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/tile_entry.h"

namespace vormel {

struct TBrushCell {
    uint8_t High = 0;
    uint8_t Low = 0;

    // The bytes a place of Entry writes (the tile entry codec's sum: a palette number of 8 or
    // more carries into the priority and mirror bits).
    static TBrushCell Of(const TTileEntry& Entry);
    TTileEntry Entry() const;
    friend bool operator==(const TBrushCell&, const TBrushCell&) = default;
};

// The largest brush: the whole map.
inline constexpr int MaxBrushWidth = MapColumns;
inline constexpr int MaxBrushHeight = MapRows;

class TBrush {
public:
    // One cell of all zero bits.
    TBrush();
    // The cell a place of Entry writes, alone.
    static TBrush Single(const TTileEntry& Entry);
    // Width x Height cells, row by row. Preconditions: 1 <= Width <= MaxBrushWidth,
    // 1 <= Height <= MaxBrushHeight, Cells.size() == Width * Height.
    TBrush(int Width, int Height, std::vector<TBrushCell> Cells);

    int Width() const { return BlockWidth; }
    int Height() const { return BlockHeight; }
    // Preconditions: 0 <= Col < Width(), 0 <= Row < Height().
    const TBrushCell& At(int Col, int Row) const {
        return Cells[static_cast<size_t>(Row * BlockWidth + Col)];
    }
    // The cell the brush as an endless pattern has at Col, Row (any sign) columns and rows from
    // its top-left cell: At(Col mod Width, Row mod Height), the remainder never negative.
    const TBrushCell& PatternAt(int Col, int Row) const;

    friend bool operator==(const TBrush&, const TBrush&) = default;

private:
    int BlockWidth = 1;
    int BlockHeight = 1;
    std::vector<TBrushCell> Cells;
};

// Brush mirrored left to right (MirroredX) or top to bottom (MirroredY) as a whole: its columns
// (rows) in reverse order and each cell's FlipX (FlipY) bit toggled. Twice gives Brush again.
TBrush MirroredX(const TBrush& Brush);
TBrush MirroredY(const TBrush& Brush);

}  // namespace vormel
