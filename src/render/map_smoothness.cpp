/*
 * Compares colour jumps across a drawing's cell edges with those between the same cells paired in
 * scrambled order. A first pass marks the cells of one colour, and these marks decide which real
 * and shuffled pairs count. Sums and pair counts gather in one result; the score divides their
 * means, so the differing numbers of pairs do not skew it.
 */
#include "render/map_smoothness.h"

#include <cstdlib>
#include <vector>

namespace vormel {

namespace {

constexpr int CellPixels = 8;
// Orders the shuffled cells are tried in: cell I meets cell (I * M + 1) mod the cell count, a
// permutation for an odd M and a count that is a power of two (8,192 for the map).
constexpr uint32_t ShuffleMultipliers[] = {2654435761u, 40503u, 69069u, 1103515245u};

uint32_t ColourDifference(uint32_t A, uint32_t B) {
    uint32_t Sum = 0;
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        // The channels are subtracted as int because an unsigned 10 - 20 would wrap. Bits 24 to 31
        // are ignored, so the sum stays within 0 to 765.
        Sum += static_cast<uint32_t>(std::abs(static_cast<int>((A >> Shift) & 0xFF) -
                                              static_cast<int>((B >> Shift) & 0xFF)));
    }
    return Sum;
}

struct TCells {
    int Columns = 0;
    int Rows = 0;
    std::vector<bool> OneColour;
    int X(int Cell) const { return Cell % Columns * CellPixels; }
    int Y(int Cell) const { return Cell / Columns * CellPixels; }
};

TCells FindOneColourCells(const TSurface& Drawing) {
    // Integer division drops partial cells: a width of 260 gives 32 columns, and the last 4 pixels
    // are not measured.
    TCells Cells{Drawing.Width / CellPixels, Drawing.Height / CellPixels, {}};
    Cells.OneColour.resize(static_cast<size_t>(Cells.Columns) * Cells.Rows);
    for (size_t Cell = 0; Cell < Cells.OneColour.size(); ++Cell) {
        const int X0 = Cells.X(static_cast<int>(Cell)), Y0 = Cells.Y(static_cast<int>(Cell));
        bool Same = true;
        for (int Y = 0; Y < CellPixels && Same; ++Y) {
            for (int X = 0; X < CellPixels; ++X)
                Same &= Drawing.At(X0 + X, Y0 + Y) == Drawing.At(X0, Y0);
        }
        Cells.OneColour[Cell] = Same;
    }
    return Cells;
}

// The differences along the edge where cell B lies right of (Right) or below cell A.
uint64_t EdgeDifference(const TSurface& Drawing, const TCells& Cells, int A, int B, bool Right) {
    // A and B need not touch in the drawing: each side is read at its own cell's place, which lets
    // shuffled pairs use this too.
    uint64_t Sum = 0;
    for (int K = 0; K < CellPixels; ++K) {
        Sum += Right ? ColourDifference(Drawing.At(Cells.X(A) + 7, Cells.Y(A) + K),
                                        Drawing.At(Cells.X(B), Cells.Y(B) + K))
                     : ColourDifference(Drawing.At(Cells.X(A) + K, Cells.Y(A) + 7),
                                        Drawing.At(Cells.X(B) + K, Cells.Y(B)));
    }
    return Sum;
}

}  // namespace

double TSmoothness::Score() const {
    // Flat() covers zero EdgePairs and a zero shuffled sum, so with ShuffledPairs checked no
    // division below is by zero. Means of 20 and 80 give 0.25.
    if (Flat() || ShuffledPairs == 0) return 0.0;
    const double Edge = static_cast<double>(EdgeDifference) / static_cast<double>(EdgePairs);
    const double Shuffled =
        static_cast<double>(ShuffledDifference) / static_cast<double>(ShuffledPairs);
    return Edge / Shuffled;
}

TSmoothness MeasureSmoothness(const TSurface& Drawing) {
    const TCells Cells = FindOneColourCells(Drawing);
    const int Count = Cells.Columns * Cells.Rows;
    TSmoothness Result;
    auto Informative = [&](int A, int B) { return !Cells.OneColour[A] || !Cells.OneColour[B]; };
    for (int Cell = 0; Cell < Count; ++Cell) {
        const int Right = Cell + 1, Below = Cell + Cells.Columns;
        // With 32 columns, cell 31 has no right neighbour: cell 32 starts the next row.
        if (Cell % Cells.Columns + 1 < Cells.Columns && Informative(Cell, Right)) {
            Result.EdgeDifference += EdgeDifference(Drawing, Cells, Cell, Right, true);
            Result.EdgePairs += CellPixels;
        }
        if (Below < Count && Informative(Cell, Below)) {
            Result.EdgeDifference += EdgeDifference(Drawing, Cells, Cell, Below, false);
            Result.EdgePairs += CellPixels;
        }
    }
    for (uint32_t Multiplier : ShuffleMultipliers) {
        for (int Cell = 0; Cell < Count; ++Cell) {
            // On the map, cell 3 with multiplier 40503 meets 121510 mod 8192 = 6822. An odd
            // multiplier and an even count never pair a cell with itself.
            const int Other = static_cast<int>((static_cast<uint64_t>(Cell) * Multiplier + 1) %
                                               static_cast<uint64_t>(Count));
            if (!Informative(Cell, Other)) continue;
            // Other is tried both right of and below Cell, giving 8 + 8 pixel pairs.
            Result.ShuffledDifference += EdgeDifference(Drawing, Cells, Cell, Other, true) +
                                         EdgeDifference(Drawing, Cells, Cell, Other, false);
            Result.ShuffledPairs += 2 * CellPixels;
        }
    }
    return Result;
}

}  // namespace vormel
