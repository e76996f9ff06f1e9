// The brush as a block and as an endless pattern, and mirrored as a whole.
#include "session/brush.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormel {
namespace {

// W x H cells, each of its own bytes: row in the high byte's low bits, column in the low byte.
TBrush Numbered(int Width, int Height, uint8_t HighBits = 0) {
    std::vector<TBrushCell> Cells;
    for (int Row = 0; Row < Height; ++Row) {
        for (int Col = 0; Col < Width; ++Col) {
            Cells.push_back({static_cast<uint8_t>(HighBits | Row), static_cast<uint8_t>(Col)});
        }
    }
    return TBrush(Width, Height, Cells);
}

TEST(Brush, APatternRepeatsTheBlockOnEverySide) {
    const TBrush Block = Numbered(3, 2);
    struct Case {
        int Col, Row;
        TBrushCell Expected;
    };
    const Case Cases[] = {
        {0, 0, {0, 0}},   {2, 1, {1, 2}},   {3, 0, {0, 0}},   {4, 3, {1, 1}},    {-1, 0, {0, 2}},
        {-3, -2, {0, 0}}, {-4, -1, {1, 2}}, {-7, -5, {1, 2}}, {31, 255, {1, 1}},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Block.PatternAt(C.Col, C.Row), C.Expected) << C.Col << ", " << C.Row;
    }
}

TEST(Brush, MirroringReversesTheBlockAndTogglesEachCellsFlipBit) {
    // Palette 1 in every cell; the flip bits are 0x40 (X) and 0x80 (Y).
    const TBrush Block = Numbered(3, 2, 0x04);
    const TBrush X = MirroredX(Block);
    const TBrush Y = MirroredY(Block);
    ASSERT_EQ(X.Width(), 3);
    ASSERT_EQ(X.Height(), 2);
    struct Case {
        const TBrush& Mirrored;
        int Col, Row;
        TBrushCell Expected;
    };
    const Case Cases[] = {
        {X, 0, 0, {0x44, 2}}, {X, 2, 0, {0x44, 0}}, {X, 1, 1, {0x45, 1}},
        {Y, 0, 0, {0x85, 0}}, {Y, 2, 1, {0x84, 2}},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Mirrored.At(C.Col, C.Row), C.Expected) << C.Col << ", " << C.Row;
    }
    EXPECT_EQ(MirroredX(X), Block);
    EXPECT_EQ(MirroredY(Y), Block);
    EXPECT_EQ(MirroredX(MirroredY(Block)), MirroredY(MirroredX(Block)));
    // A cell already mirrored loses the bit.
    const TBrush Flipped = TBrush(1, 1, {{0xC4, 9}});
    EXPECT_EQ(MirroredX(Flipped).At(0, 0), (TBrushCell{0x84, 9}));
    EXPECT_EQ(MirroredY(Flipped).At(0, 0), (TBrushCell{0x44, 9}));
}

TEST(Brush, ASingleEntryIsTheBytesAPlaceWrites) {
    TTileEntry Entry;
    Entry.Tile = 0x231;
    Entry.Palette = 13;  // carries into the priority bit
    Entry.FlipX = 1;
    const TBrush One = TBrush::Single(Entry);
    EXPECT_EQ(One.Width(), 1);
    EXPECT_EQ(One.At(0, 0), (TBrushCell{0x40 + 0x34 + 2, 0x31}));
    EXPECT_EQ(One.At(0, 0).Entry().Priority, 1);
    EXPECT_EQ(One.At(0, 0).Entry().Palette, 5);
}

}  // namespace
}  // namespace vormel
