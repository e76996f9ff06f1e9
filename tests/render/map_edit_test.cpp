/*
 * Checks placing and picking map entries, in the two byte planes and in the pixels together. A
 * placement encodes CurrentEntry into the cell's low and high bytes, decodes those bytes back into
 * CurrentEntry and draws the result, so the entry is both input and output, and a palette above 7
 * can change it. The tests compare bytes, entry and pixels with worked values and with a separate
 * reference draw. Others cover the order of a two-by-two press, the map's edges, and picking,
 * which only reads the planes.
 */
#include "render/map_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/reference_draw.h"

namespace vormel {
namespace {

using test::Entry;

// The editor's data on the heap at their exact sizes, so that a write past the planes or the
// surface is caught by the address sanitizer.
struct TEditFixture {
    std::unique_ptr<TMapPlanes> Planes = std::make_unique<TMapPlanes>();
    std::unique_ptr<TTileStore> Store = std::make_unique<TTileStore>();
    std::unique_ptr<TPaletteTable> Palette = std::make_unique<TPaletteTable>();
    std::vector<uint32_t> Pixels =
        std::vector<uint32_t>(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight, 0);
    TTileBuffer TileBuffer{};
    TTileBuffer FlipBuffer{};
    TTileEntry CurrentEntry{};

    TEditFixture() {
        // Pixel i of tile t gets colour (5i + t) mod 16, so neighbouring tiles differ, mirroring
        // changes the picture, and no colour leaves its palette's row of 16.
        for (int I = 0; I < TileStoreSize; ++I) Store->Bytes[I] = uint8_t((I * 5 + I / 64) % 16);
        // Palette entries are numbered from 1. The low byte of N tells the entries apart, except
        // that it is 0 for 256, where N >> 8 adds a bit to the second byte.
        for (int N = 1; N <= PaletteEntries; ++N) {
            Palette->Entry(N) = {uint8_t(N), uint8_t(0x40 | (N >> 8)), 0x22};
        }
        for (int K = 0; K < MapCells; ++K) {
            Planes->MapLow[K] = uint8_t(K * 3);
            Planes->MapHigh[K] = uint8_t(0x20 | (K % 0x20));  // priority set everywhere
        }
    }
    TSurface Surface() { return {Pixels.data(), MapSurfaceWidth, MapSurfaceHeight}; }
    // The edit refers to the fixture's own planes, buffers and CurrentEntry, so changes made
    // through this temporary are seen in the fixture afterwards. The fixture must outlive it.
    TMapEdit Edit() {
        return {*Planes, {*Store, *Palette, TileBuffer, FlipBuffer}, Surface(), CurrentEntry};
    }
};

// The 64 pixels of cell (Col, Row) are those of Expected drawn on its own.
void ExpectCellShows(TEditFixture& F, TCellPosition Cell, const TTileEntry& Expected) {
    // The reference draws into a block of its own at (0, 0), so a cell drawn at the wrong place on
    // the map cannot match by sharing the same mistake.
    test::TReferenceDraw Reference{*F.Store, *F.Palette};
    std::vector<uint32_t> Block(64);
    Reference.Draw(Expected, {Block.data(), 8, 8}, 0, 0);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            EXPECT_EQ(F.Surface().At(8 * Cell.Col + X, 8 * Cell.Row + Y), Block[8 * Y + X])
                << "cell " << Cell.Col << "," << Cell.Row << " pixel " << X << "," << Y;
        }
    }
}

// The high byte is a sum: tile >> 8, plus 4 times the palette, plus 64 for Flip X and 128 for Flip
// Y. Tile 513 with palette 5 and both mirrors gives 2 + 20 + 64 + 128 = 214, or 0xD6. Palette 16
// with Flip X gives 64 + 64 = 128, which decodes as Flip Y alone.
TEST(MapEdit, PlaceEntryStoresTheEncodedEntryAndDrawsWhatTheCellHolds) {
    struct Case {
        const char* Name;
        TTileEntry Placed;
        uint8_t Low, High;
        TTileEntry Held;  // CurrentEntry afterwards, and what the cell shows
    };
    TTileEntry PriorityOnly = Entry(0x100, 0);
    // Priority is set by hand because it comes from the decoded byte: 0x21 has bit 5 set, left
    // there by palette 8.
    PriorityOnly.Priority = 1;
    TTileEntry FlipYOnly = Entry(0x3FF, 0, 0, 1);
    const Case Cases[] = {
        {"tile 117, palette 7", Entry(117, 7), 0x75, 0x1C, Entry(117, 7)},
        // Palette 8 carries into the priority bit and is drawn as palette 0.
        {"palette 8", Entry(0x100, 8), 0x00, 0x21, PriorityOnly},
        // Palette 16 with Flip X carries into bit 7: only the top-bottom mirror is left.
        {"Flip X and palette 16", Entry(0x3FF, 16, 1, 0), 0xFF, 0x83, FlipYOnly},
        {"both mirrors", Entry(513, 5, 1, 1), 0x01, 0xD6, Entry(513, 5, 1, 1)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TEditFixture F;
        const TCellPosition Cell{12, 25};
        F.CurrentEntry = C.Placed;
        PlaceEntry(F.Edit(), Cell);
        EXPECT_EQ(F.Planes->MapLow[CellIndex(12, 25)], C.Low);
        EXPECT_EQ(F.Planes->MapHigh[CellIndex(12, 25)], C.High);
        EXPECT_EQ(F.CurrentEntry, C.Held);
        ExpectCellShows(F, Cell, C.Held);
    }
}

TEST(MapEdit, PlacingOverACellWithPriorityClearsIt) {
    TEditFixture F;
    F.Planes->MapHigh[CellIndex(3, 4)] = 0xFF;
    F.CurrentEntry = Entry(2, 6);
    PlaceEntry(F.Edit(), {3, 4});
    // The byte is replaced, not merged: palette 6 gives 6 * 4 = 24, or 0x18, and nothing of the
    // old 0xFF stays.
    EXPECT_EQ(F.Planes->MapHigh[CellIndex(3, 4)], 0x18);
    EXPECT_EQ(F.CurrentEntry.Priority, 0);
}

TEST(MapEdit, PlaceEntryChangesOnlyItsCell) {
    TEditFixture F;
    const TMapPlanes Before = *F.Planes;
    const std::vector<uint32_t> PixelsBefore = F.Pixels;
    F.CurrentEntry = Entry(40, 4);
    PlaceEntry(F.Edit(), {31, 255});
    // The cell placed is the last one, index 8,191, so the loop stops just before it. Its pixel
    // block starts at x = 31 * 8 = 248 and y = 255 * 8 = 2040, which the pixel loop skips.
    for (int K = 0; K < MapCells - 1; ++K) {
        ASSERT_EQ(F.Planes->MapLow[K], Before.MapLow[K]) << K;
        ASSERT_EQ(F.Planes->MapHigh[K], Before.MapHigh[K]) << K;
    }
    for (int Y = 0; Y < MapSurfaceHeight; ++Y) {
        for (int X = 0; X < MapSurfaceWidth; ++X) {
            if (X >= 248 && Y >= 2040) continue;
            ASSERT_EQ(F.Surface().At(X, Y), PixelsBefore[size_t(Y) * MapSurfaceWidth + X]);
        }
    }
}

TEST(MapEdit, CellsOutsideTheMapAreLeftAlone) {
    // Column and row must each be checked: (32, 0) would give index 32, a valid index that belongs
    // to cell (0, 1).
    const TCellPosition Outside[] = {{-1, 0}, {0, -1}, {32, 0}, {0, 256}, {32, 256}, {-1, -1}};
    for (const TCellPosition& Cell : Outside) {
        SCOPED_TRACE(testing::Message() << Cell.Col << "," << Cell.Row);
        TEditFixture F;
        const TMapPlanes Before = *F.Planes;
        const std::vector<uint32_t> PixelsBefore = F.Pixels;
        F.CurrentEntry = Entry(7, 9);
        PlaceEntries(F.Edit(), Cell, true);
        EXPECT_EQ(0, std::memcmp(F.Planes.get(), &Before, sizeof Before));
        EXPECT_TRUE(F.Pixels == PixelsBefore);
        EXPECT_EQ(F.CurrentEntry, Entry(7, 9));
        // A refused pick must leave the caller's entry as it was, so it starts with values to
        // recognise.
        TTileEntry Picked = Entry(1, 2);
        EXPECT_FALSE(PickEntry(*F.Planes, Cell, Picked));
        EXPECT_EQ(Picked, Entry(1, 2));
    }
}

TEST(MapEdit, TwoByTwoPlacesBelowThenBelowRightThenRightAndLeavesOutCellsOffTheMap) {
    struct Case {
        TCellPosition Pressed;
        std::vector<TCellPosition> Placed;
    };
    const Case Cases[] = {
        {{12, 25}, {{12, 25}, {12, 26}, {13, 26}, {13, 25}}},
        {{0, 0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {{31, 10}, {{31, 10}, {31, 11}}},
        {{5, 255}, {{5, 255}, {6, 255}}},
        {{31, 255}, {{31, 255}}},
        {{32, 0}, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Pressed.Col << "," << C.Pressed.Row);
        const TPlacedCells Cells = CellsToPlace(C.Pressed, true);
        // The vectors are compared in order, so the sequence counts as well as the set. For (31,
        // 10) both cells in column 32 drop out and the two in column 31 remain.
        EXPECT_EQ(std::vector<TCellPosition>(Cells.begin(), Cells.end()), C.Placed);
        const TPlacedCells Single = CellsToPlace(C.Pressed, false);
        EXPECT_EQ(Single.Count, C.Placed.empty() ? 0 : 1);
    }
}

TEST(MapEdit, TwoByTwoGivesTheFurtherCellsTheFirstCellsBytesWithoutPriority) {
    // Column 12, row 25: cells 812, 844, 845 and 813.
    TEditFixture F;
    // Palette 9 adds 36, which is priority (32) plus palette 1 (4). Placing the first cell writes
    // that decoded entry back to CurrentEntry, so the next cells encode palette 1, and priority is
    // never encoded: 2 + 4 + 64 = 0x46.
    F.CurrentEntry = Entry(0x2A5, 9, 1, 0);
    PlaceEntries(F.Edit(), {12, 25}, true);
    EXPECT_EQ(F.Planes->MapLow[812], 0xA5);
    EXPECT_EQ(F.Planes->MapHigh[812], 0x66);  // Flip X, priority from palette 9, palette 1
    for (int K : {844, 845, 813}) {
        EXPECT_EQ(F.Planes->MapLow[K], 0xA5) << K;
        EXPECT_EQ(F.Planes->MapHigh[K], 0x46) << K;
    }
    EXPECT_EQ(F.CurrentEntry, Entry(0x2A5, 1, 1, 0));
    for (TCellPosition Cell : {TCellPosition{12, 25}, {12, 26}, {13, 26}, {13, 25}}) {
        ExpectCellShows(F, Cell, Entry(0x2A5, 1, 1, 0));
    }
}

TEST(MapEdit, TwoByTwoAtTheLastCellWritesNothingOutsideThePlanesOrTheSurface) {
    TEditFixture F;
    F.CurrentEntry = Entry(99, 3, 1, 1);
    PlaceEntries(F.Edit(), {31, 255}, true);
    EXPECT_EQ(F.Planes->MapLow[MapCells - 1], 99);
    // The cells to the left, (30, 255), and above, (31, 254), must keep the fixture's K * 3 cut to
    // a byte: 250 and 157, neither of them the 99 just placed.
    EXPECT_EQ(F.Planes->MapLow[MapCells - 2], uint8_t((MapCells - 2) * 3));
    EXPECT_EQ(F.Planes->MapLow[MapCells - 1 - MapColumns], uint8_t((MapCells - 33) * 3));
    ExpectCellShows(F, {31, 255}, Entry(99, 3, 1, 1));
}

TEST(MapEdit, PickDecodesTheCellAndChangesNothing) {
    TEditFixture F;
    F.Planes->MapLow[CellIndex(7, 100)] = 0xFF;
    // 0xDF is every bit but priority. The old palette of 200 in Picked would show if a field were
    // not overwritten.
    F.Planes->MapHigh[CellIndex(7, 100)] = 0xDF;
    const TMapPlanes Before = *F.Planes;
    TTileEntry Picked = Entry(5, 200);
    ASSERT_TRUE(PickEntry(*F.Planes, {7, 100}, Picked));
    EXPECT_EQ(Picked, Entry(1023, 7, 1, 1));
    EXPECT_EQ(0, std::memcmp(F.Planes.get(), &Before, sizeof Before));
}

TEST(MapEdit, APickPlacedElsewhereCopiesTheCellWithoutItsPriority) {
    TEditFixture F;
    F.Planes->MapLow[CellIndex(2, 2)] = 0x31;
    F.Planes->MapHigh[CellIndex(2, 2)] = 0xB9;  // Flip Y, priority, palette 6, tile bit 8
    ASSERT_TRUE(PickEntry(*F.Planes, {2, 2}, F.CurrentEntry));
    PlaceEntry(F.Edit(), {20, 200});
    EXPECT_EQ(F.Planes->MapLow[CellIndex(20, 200)], 0x31);
    // Priority is decoded by the pick but not encoded again: 128 for Flip Y, 24 for palette 6 and
    // 1 for the tile bit make 153, or 0x99.
    EXPECT_EQ(F.Planes->MapHigh[CellIndex(20, 200)], 0x99);
}

}  // namespace
}  // namespace vormel
