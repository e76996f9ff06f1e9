/*
 * Keeps a block of map cells as raw byte pairs, repeats it as a pattern and mirrors it. Entries
 * become bytes through the tile entry codec, and each mirroring builds a new block and leaves its
 * source as it was.
 */
#include "session/brush.h"

#include <cstddef>
#include <utility>

namespace vormel {

namespace {

int Wrapped(int Offset, int Size) {
    // The remainder takes the sign of Offset: -1 % 3 is -1, which becomes 2, the last column of a
    // block 3 wide.
    const int Remainder = Offset % Size;
    return Remainder < 0 ? Remainder + Size : Remainder;
}

// The mirroring bits of a cell's high byte.
constexpr uint8_t FlipXBit = 0x40;
constexpr uint8_t FlipYBit = 0x80;

}  // namespace

TBrushCell TBrushCell::Of(const TTileEntry& Entry) {
    TBrushCell Cell;
    EncodeTileEntry(Entry, Cell.High, Cell.Low);
    return Cell;
}

TTileEntry TBrushCell::Entry() const {
    TTileEntry Decoded;
    DecodeTileEntry(Decoded, High, Low);
    return Decoded;
}

TBrush::TBrush() : Cells(1) {}

TBrush TBrush::Single(const TTileEntry& Entry) { return TBrush(1, 1, {TBrushCell::Of(Entry)}); }

TBrush::TBrush(int Width, int Height, std::vector<TBrushCell> BlockCells)
    : BlockWidth(Width), BlockHeight(Height), Cells(std::move(BlockCells)) {}

const TBrushCell& TBrush::PatternAt(int Col, int Row) const {
    return At(Wrapped(Col, BlockWidth), Wrapped(Row, BlockHeight));
}

TBrush MirroredX(const TBrush& Brush) {
    std::vector<TBrushCell> Cells;
    Cells.reserve(static_cast<size_t>(Brush.Width() * Brush.Height()));
    for (int Row = 0; Row < Brush.Height(); ++Row) {
        // Reversing the columns moves the tiles and toggling the bit turns each tile's own
        // picture, so both are needed; a cell already mirrored becomes plain again.
        for (int Col = Brush.Width() - 1; Col >= 0; --Col) {
            TBrushCell Cell = Brush.At(Col, Row);
            Cell.High ^= FlipXBit;
            Cells.push_back(Cell);
        }
    }
    return TBrush(Brush.Width(), Brush.Height(), std::move(Cells));
}

TBrush MirroredY(const TBrush& Brush) {
    std::vector<TBrushCell> Cells;
    Cells.reserve(static_cast<size_t>(Brush.Width() * Brush.Height()));
    // Here the rows are reversed and the columns keep their order.
    for (int Row = Brush.Height() - 1; Row >= 0; --Row) {
        for (int Col = 0; Col < Brush.Width(); ++Col) {
            TBrushCell Cell = Brush.At(Col, Row);
            Cell.High ^= FlipYBit;
            Cells.push_back(Cell);
        }
    }
    return TBrush(Brush.Width(), Brush.Height(), std::move(Cells));
}

}  // namespace vormel
