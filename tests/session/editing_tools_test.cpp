// The editing tools on a loaded map: the stamp at the map's edges and as the pattern of a drag,
// stamps taken from the map and the sheet, fill, the selections, copy, paste and Delete. Each
// edit is one undo step, and the observers hear the bounds of exactly the changed cells.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/cell_description.h"
#include "session/cell_text.h"
#include "session/edit_session.h"
#include "session_fixture.h"

namespace vormel {
namespace {

using test::BytesLoadedSessionTest;
using test::Entry;
using test::SamePlanes;

// W x H cells, each of its own bytes, none found in the loaded map's cells near the ones used.
TBrush Numbered(int Width, int Height) {
    // Cells are listed row by row, the order in which TBrush takes them. The low byte is sixteen
    // times the row plus the column, so up to 16 x 16 no two cells are equal and a shifted or
    // swapped cell shows up in a comparison.
    std::vector<TBrushCell> Cells;
    for (int Row = 0; Row < Height; ++Row) {
        for (int Col = 0; Col < Width; ++Col) {
            // The high byte comes first. Odd rows have bit 0x40 set, the flip X bit, so mirroring
            // has to toggle a set bit as well as a clear one. In Numbered(3, 2) the cell at column
            // 2, row 1 is 0x4B, 0x12.
            Cells.push_back({static_cast<uint8_t>(0x0B + 0x40 * (Row % 2)),
                             static_cast<uint8_t>(0x10 * Row + Col)});
        }
    }
    return TBrush(Width, Height, Cells);
}

// A TBrushCell is written high byte first, while SetCellBytes takes the low byte first; swapping
// the two compiles without complaint and puts down another tile.
constexpr TBrushCell Ground{0x08, 0x01};  // palette 2, tile 1
constexpr TBrushCell Wall{0x0C, 0x02};    // palette 3, tile 2

// Loaded is the snapshot the expectations are built on, and the session holds the live map. A test
// that changes the map directly must take the snapshot again before it compares with Loaded, as
// Lay does.
class EditingToolsTest : public BytesLoadedSessionTest {
protected:
    // Reads the session's map as it is now, after the edits of the test; LoadedAt reads the same
    // cell from the snapshot.
    TBrushCell At(TCellPosition Cell) const {
        const int k = CellIndex(Cell.Col, Cell.Row);
        return {Session->MapPlanes().MapHigh[k], Session->MapPlanes().MapLow[k]};
    }
    TBrushCell LoadedAt(TCellPosition Cell) const {
        const int k = CellIndex(Cell.Col, Cell.Row);
        return {Loaded.MapHigh[k], Loaded.MapLow[k]};
    }
    // The loaded map with Brush placed at each origin of Origins, its cells past the edge left
    // out.
    TMapPlanes Stamped(const TBrush& Brush, const std::vector<TCellPosition>& Origins) const {
        // The expected map is worked out cell by cell from the snapshot, without the session's
        // stamping code. Origins are applied in order, so where blocks overlap the later one wins.
        TMapPlanes Expected = Loaded;
        for (const TCellPosition& Origin : Origins) {
            for (int Row = 0; Row < Brush.Height(); ++Row) {
                for (int Col = 0; Col < Brush.Width(); ++Col) {
                    const TCellPosition Cell{Origin.Col + Col, Origin.Row + Row};
                    // With a brush 3 wide at column 30, columns 30 and 31 are written and 32 is
                    // skipped. At column -2 the first two brush columns are skipped and the last
                    // one lands on column 0.
                    if (!IsMapCell(Cell)) continue;
                    Expected.MapHigh[CellIndex(Cell.Col, Cell.Row)] = Brush.At(Col, Row).High;
                    Expected.MapLow[CellIndex(Cell.Col, Cell.Row)] = Brush.At(Col, Row).Low;
                }
            }
        }
        return Expected;
    }
    // Every cell Ground, then Wall where Walled says, as if loaded so.
    void Lay(const std::function<bool(TCellPosition)>& Walled) {
        // Writes each cell directly rather than through a tool. The tests rely on this leaving no
        // undo step and no modified mark, since ExpectOneStep wants nothing left to undo after a
        // single undo.
        for (int k = 0; k < MapCells; ++k) {
            const TCellPosition Cell{k % MapColumns, k / MapColumns};
            const TBrushCell Bytes = Walled(Cell) ? Wall : Ground;
            Session->SetCellBytes(Cell, Bytes.Low, Bytes.High);
        }
        // The laid map becomes the snapshot, so LoadedAt, Stamped and ExpectOneStep(Loaded)
        // compare with it instead of the map from the fixture.
        Loaded = Session->MapPlanes();
    }
    // The edit was one step on the map as loaded: one undo gives that map back, unmodified.
    void ExpectOneStep(const TMapPlanes& Before) {
        // The edited map is copied before the undo, because the redo below has to bring back
        // exactly these planes.
        const TMapPlanes After = Session->MapPlanes();
        EXPECT_TRUE(Session->Modified());
        // A failed ASSERT leaves this helper but not the test that called it, so the caller goes
        // on with its next line.
        ASSERT_TRUE(Session->Undo().Done());
        EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Before));
        // Nothing more to undo means that the whole edit, a drag of many blocks included, was
        // recorded as one step. It also means the session must have had no undo steps before the
        // edit.
        EXPECT_FALSE(Session->CanUndo());
        EXPECT_FALSE(Session->Modified());
        // The redo leaves the session with the edit in place again, as the caller had it.
        ASSERT_TRUE(Session->Redo().Done());
        EXPECT_TRUE(SamePlanes(Session->MapPlanes(), After));
        EXPECT_TRUE(Session->Modified());
    }
};

TEST_F(EditingToolsTest, AClickPlacesTheBrushFromTheCellAndLeavesOutWhatIsPastTheEdge) {
    const TBrush Brush = Numbered(3, 2);
    // The brush is 3 x 2. At 30, 0 two of its columns fit, at 31, 100 one column, at 5, 255 one
    // row, and at 31, 255 just its top left cell.
    const TCellPosition Clicks[] = {{0, 0}, {12, 40}, {30, 0}, {31, 100}, {5, 255}, {31, 255}};
    for (const TCellPosition& Click : Clicks) {
        SCOPED_TRACE(std::to_string(Click.Col) + ", " + std::to_string(Click.Row));
        // Called again by hand for each click, as the redo in ExpectOneStep leaves a step on the
        // undo stack and the next case would then find more than one.
        SetUp();
        Session->SetBrush(Brush);
        ASSERT_TRUE(Session->Stamp(Click, false).Done());
        EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Stamped(Brush, {Click})));
        EXPECT_TRUE(Session->Modified());
        ExpectOneStep(Loaded);
    }
    // The clicked cell itself must be on the map. At 0, -1 the brush's second row would still
    // reach row 0, yet the click is ignored rather than clipped.
    EXPECT_EQ(Session->Stamp({32, 0}, false).Outcome, TSessionOutcome::Ignored);
    EXPECT_EQ(Session->Stamp({0, -1}, false).Outcome, TSessionOutcome::Ignored);
}

TEST_F(EditingToolsTest, ADragRepeatsTheBrushAtWholeMultiplesOfItsSizeFromThePress) {
    // Press and Moves are the cells the pointer visits; Origins are the top left cells of the
    // blocks expected on the map. Blocks wholly off the map are not listed, as they would change
    // nothing.
    struct Case {
        const char* Name;
        int Width, Height;
        TCellPosition Press;
        std::vector<TCellPosition> Moves;
        std::vector<TCellPosition> Origins;
    };
    // A block's index is the distance from the press divided by the brush size, rounded down. One
    // column left of 10 with width 2 is -1 / 2, so block -1 at column 8; rounding towards zero
    // would stay in block 0. Row 16 from row 20 with height 3 is -4 / 3, so block -2 at row 14,
    // and block -1 at row 17, which the move jumped over, is filled in too. In the same way a
    // single move from column 0 to 31 lays sixteen blocks.
    const Case Cases[] = {
        {"inside the first block", 2, 3, {10, 20}, {{11, 21}, {11, 22}}, {{10, 20}}},
        {"to the right", 2, 3, {10, 20}, {{12, 20}}, {{10, 20}, {12, 20}}},
        {"a column left", 2, 3, {10, 20}, {{9, 20}}, {{10, 20}, {8, 20}}},
        {"up one block", 2, 3, {10, 20}, {{10, 17}}, {{10, 20}, {10, 17}}},
        {"up into the second", 2, 3, {10, 20}, {{10, 16}}, {{10, 20}, {10, 17}, {10, 14}}},
        {"a row along the top",
         2,
         3,
         {0, 0},
         {{31, 0}},
         {{0, 0},
          {2, 0},
          {4, 0},
          {6, 0},
          {8, 0},
          {10, 0},
          {12, 0},
          {14, 0},
          {16, 0},
          {18, 0},
          {20, 0},
          {22, 0},
          {24, 0},
          {26, 0},
          {28, 0},
          {30, 0}}},
        // The pattern stays where the press put it: past the left edge only its last column.
        {"past the left edge", 3, 1, {1, 5}, {{0, 5}}, {{1, 5}, {-2, 5}}},
        {"past the bottom edge", 1, 2, {4, 254}, {{4, 255}, {4, 256}}, {{4, 254}}},
        {"out and back in", 2, 2, {0, 0}, {{-5, 0}, {-5, 9}, {0, 9}}, {{0, 0}, {0, 8}}},
        {"a 1 x 1 brush on every cell", 1, 1, {3, 3}, {{6, 3}}, {{3, 3}, {4, 3}, {5, 3}, {6, 3}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        const TBrush Brush = Numbered(C.Width, C.Height);
        Session->SetBrush(Brush);
        Session->SetTool(TEditTool::Stamp);
        ASSERT_TRUE(Session->ToolPress(C.Press, false).Done());
        // Moves may lie off the map, and the stroke goes on: in the case that leaves and comes
        // back, the return at row 9 lands in the block at row 8, since 9 / 2 rounds down to 4.
        for (const TCellPosition& Move : C.Moves) Session->ToolDrag(Move, false);
        Session->ToolRelease();
        // The release ends the stroke; the check of the undo step below comes after it.
        EXPECT_FALSE(Session->Stroking());
        EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Stamped(Brush, C.Origins)));
        ExpectOneStep(Loaded);
    }
}

TEST_F(EditingToolsTest, Paint2x2KeepsPlacingItsBlockAtEveryCellWithA1x1Brush) {
    Session->SetBrush(TBrush::Single(Entry(0x40, 9)));  // palette 9: priority in the first cell
    Session->ToolPress({4, 4}, true);
    Session->ToolDrag({5, 4}, true);
    Session->ToolRelease();
    // Palette 9 shifted into bits 2 and up is 0x24, which is palette 1 plus the priority bit 0x20.
    // The three further cells of a block keep the palette bits 0x04 without the priority.
    const TBrushCell First{0x24, 0x40};
    const TBrushCell Further{0x04, 0x40};
    // The blocks at 4, 4 and 5, 4: the second's first cell over the first's further one.
    for (TCellPosition Cell : {TCellPosition{4, 4}, {5, 4}}) EXPECT_EQ(At(Cell), First);
    // The first block covers columns 4 and 5, the second columns 5 and 6, both on rows 4 and 5.
    // The blocks overlap because the drag advances by one cell here, not by the size of the block.
    for (TCellPosition Cell : {TCellPosition{4, 5}, {5, 5}, {6, 5}, {6, 4}}) {
        EXPECT_EQ(At(Cell), Further);
    }
    // The second block ends at column 6, so column 7 must still have its loaded bytes.
    EXPECT_EQ(At({7, 4}), LoadedAt({7, 4}));
    ExpectOneStep(Loaded);
    // A larger brush ignores the box.
    SetUp();
    const TBrush Brush = Numbered(2, 1);
    Session->SetBrush(Brush);
    // With a 2 x 1 brush the true has no effect: two cells change and row 5 stays as loaded.
    Session->Stamp({4, 4}, true);
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Stamped(Brush, {{4, 4}})));
}

TEST_F(EditingToolsTest, TheMirroredBrushPlacesItsColumnsAndRowsInReverseWithTheFlipsToggled) {
    const TBrush Brush = Numbered(3, 2);
    // Mirror acts on the session's own brush, and Expected comes from the free functions applied
    // to a copy, so the two paths are checked against each other.
    struct Case {
        const char* Name;
        std::function<void(TEditSession&)> Mirror;
        TBrush Expected;
    };
    const Case Cases[] = {
        {"X", [](TEditSession& S) { S.MirrorBrushX(); }, MirroredX(Brush)},
        {"Y", [](TEditSession& S) { S.MirrorBrushY(); }, MirroredY(Brush)},
        {"X and Y",
         [](TEditSession& S) {
             S.MirrorBrushX();
             S.MirrorBrushY();
         },
         MirroredY(MirroredX(Brush))},
        {"X twice",
         [](TEditSession& S) {
             S.MirrorBrushX();
             S.MirrorBrushX();
         },
         Brush},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        Session->SetBrush(Brush);
        C.Mirror(*Session);
        EXPECT_EQ(Session->Brush(), C.Expected);
        // Column 32 is off the map, so the first two columns of the mirrored brush are placed. For
        // the X mirror these are columns 2 and 1 of the original.
        Session->Stamp({30, 10}, false);
        EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Stamped(C.Expected, {{30, 10}})));
    }
    // The first column of the X mirror is the last one of the brush, with its flip X bit set.
    EXPECT_EQ(MirroredX(Brush).At(0, 0), (TBrushCell{0x4B, 0x02}));
}

TEST_F(EditingToolsTest, TheRightButtonTakesARectangleOfTheMapOrPicksOneCell) {
    struct Case {
        TCellPosition From, To;
        TCellRect Block;
    };
    // Both corners belong to the block: columns 3 to 5 and rows 2 to 5 make 3 x 4, whichever
    // corner was pressed. An end past the edge is pulled back to it, so 30, 250 to 40, 300 leaves
    // columns 30 and 31 and rows 250 to 255, which is 2 x 6.
    const Case Cases[] = {
        {{5, 5}, {3, 2}, {3, 2, 3, 4}},
        {{3, 2}, {5, 5}, {3, 2, 3, 4}},
        {{30, 250}, {40, 300}, {30, 250, 2, 6}},
        {{0, 3}, {-4, 3}, {0, 3, 1, 1}},
    };
    for (const Case& C : Cases) {
        ASSERT_TRUE(Session->TakeStamp(C.From, C.To).Done());
        const TBrush& Brush = Session->Brush();
        ASSERT_EQ(Brush.Width(), C.Block.Width);
        ASSERT_EQ(Brush.Height(), C.Block.Height);
        for (int Row = 0; Row < Brush.Height(); ++Row) {
            for (int Col = 0; Col < Brush.Width(); ++Col) {
                EXPECT_EQ(Brush.At(Col, Row), LoadedAt({C.Block.Col + Col, C.Block.Row + Row}));
            }
        }
    }
    // A click: the pick, and the cell's bytes, priority and all, as the brush.
    Session->SetCellBytes({2, 50}, 0x31, 0xF6);
    ASSERT_TRUE(Session->TakeStamp({2, 50}, {2, 50}).Done());
    EXPECT_EQ(Session->Brush(), TBrush(1, 1, {{0xF6, 0x31}}));
    EXPECT_EQ(Session->CurrentEntry(), (TBrushCell{0xF6, 0x31}.Entry()));
    // The start has to be on the map, unlike the end, which is clamped in the cases above.
    EXPECT_EQ(Session->TakeStamp({-1, 0}, {3, 3}).Outcome, TSessionOutcome::Ignored);
    // Loaded was not taken again after the direct write, so the expected map is the snapshot plus
    // that one cell. Taking stamps has changed nothing else.
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Stamped(TBrush(1, 1, {{0xF6, 0x31}}), {{2, 50}})));
}

TEST_F(EditingToolsTest, ASheetStampHasTheControlsPaletteAndMirrorsTheBlockAsAWhole) {
    // Selected is the tile where the drag started, before mirroring. That is why it is 35 when
    // dragged up and left, and still 18 when the mirrored brush begins with 19.
    struct Case {
        const char* Name;
        TCellPosition From, To;
        int Palette;
        bool FlipX, FlipY;
        int Width;
        std::vector<int> Tiles;  // row by row
        uint8_t HighBits;        // of every cell, besides the tile's upper bits
        int Selected;
    };
    // The sheet is 16 tiles wide, so column 2, row 1 is tile 18 and column 15, row 63 is tile
    // 1023. HighBits is the palette times 4, plus 0x40 for flip X and 0x80 for flip Y: palette 5
    // with flip X gives 0x14 + 0x40 = 0x54. A mirrored block reverses the order of its tiles as
    // well as setting the bit in each.
    const Case Cases[] = {
        {"a block", {2, 1}, {3, 2}, 5, false, false, 2, {18, 19, 34, 35}, 0x14, 18},
        {"dragged up and left", {3, 2}, {2, 1}, 5, false, false, 2, {18, 19, 34, 35}, 0x14, 35},
        {"mirrored left to right", {2, 1}, {3, 2}, 5, true, false, 2, {19, 18, 35, 34}, 0x54, 18},
        {"mirrored both ways", {2, 1}, {3, 2}, 0, true, true, 2, {35, 34, 19, 18}, 0xC0, 18},
        {"past the sheet's edge", {15, 63}, {20, 70}, 1, false, false, 1, {1023}, 0x04, 1023},
        {"palette 13 carries into the priority bit",
         {0, 0},
         {0, 0},
         13,
         false,
         false,
         1,
         {0},
         0x34,
         0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Session->TakeSheetStamp(C.From, C.To, C.Palette, C.FlipX, C.FlipY);
        const TBrush& Brush = Session->Brush();
        ASSERT_EQ(Brush.Width(), C.Width);
        ASSERT_EQ(Brush.Width() * Brush.Height(), static_cast<int>(C.Tiles.size()));
        for (size_t k = 0; k < C.Tiles.size(); ++k) {
            const TBrushCell& Cell =
                Brush.At(static_cast<int>(k) % C.Width, static_cast<int>(k) / C.Width);
            EXPECT_EQ(Cell.Entry().Tile, C.Tiles[k]);
            // The mask drops the two lowest bits, which hold bits 8 and 9 of the tile number. Tile
            // 1023 with palette 1 has the high byte 0x07, of which 0x04 remains.
            EXPECT_EQ(Cell.High & 0xFC, C.HighBits);
        }
        EXPECT_EQ(Session->SelectedTile(), C.Selected);
    }
    // One tile is the entry the picker's controls give.
    TTileEntry Controls = Entry(0x95, 13, 1, 0);
    // Column 5, row 9 is tile 9 x 16 + 5 = 149, or 0x95, the tile of the entry above.
    Session->TakeSheetStamp({5, 9}, {5, 9}, 13, true, false);
    EXPECT_EQ(Session->Brush(), TBrush::Single(Controls));
}

TEST_F(EditingToolsTest, FillReplacesTheFourConnectedRegionOfEqualCellsUpToTheEdges) {
    // Walled lays out the map before the fill, and Filled says which cells must hold the brush
    // afterwards; the rest must keep their laid bytes.
    struct Case {
        const char* Name;
        std::function<bool(TCellPosition)> Walled;
        TCellPosition Click;
        std::function<bool(TCellPosition)> Filled;
    };
    const auto Nowhere = [](TCellPosition) { return false; };
    const auto Everywhere = [](TCellPosition) { return true; };
    const auto WallAt10 = [](TCellPosition C) { return C.Col == 10; };
    // The region is made of cells equal to the clicked one, so a click on the wall fills column 10
    // and leaves the ground. In the gap case the cell at 10, 100 is ground itself: the fill passes
    // through it to the right side and replaces it too.
    const Case Cases[] = {
        {"the whole map", Nowhere, {7, 100}, Everywhere},
        {"left of a wall", WallAt10, {3, 3}, [](TCellPosition C) { return C.Col < 10; }},
        {"right of the wall, from the corner",
         WallAt10,
         {31, 255},
         [](TCellPosition C) { return C.Col > 10; }},
        {"the wall itself", WallAt10, {10, 0}, WallAt10},
        {"through a gap",
         [](TCellPosition C) { return C.Col == 10 && C.Row != 100; },
         {0, 0},
         [](TCellPosition C) { return C.Col != 10 || C.Row == 100; }},
        // Diagonal neighbours are not connected: the wall's corner cells close the box.
        {"a box closed at its corners only",
         [](TCellPosition C) {
             return (C.Row == 5 || C.Row == 9) && C.Col >= 5 && C.Col <= 9
                        ? true
                        : (C.Col == 5 || C.Col == 9) && C.Row > 5 && C.Row < 9;
         },
         {7, 7},
         [](TCellPosition C) { return C.Col > 5 && C.Col < 9 && C.Row > 5 && C.Row < 9; }},
        {"one cell",
         [](TCellPosition C) { return !(C.Col == 0 && C.Row == 0); },
         {0, 0},
         [](TCellPosition C) { return C.Col == 0 && C.Row == 0; }},
    };
    // Differs from both Ground and Wall, so a filled cell can be told from an untouched one on
    // either side of the wall.
    const TBrush Brush = TBrush(1, 1, {{0x10, 0x33}});
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        Lay(C.Walled);
        Session->SetBrush(Brush);
        Session->SetTool(TEditTool::Fill);
        // The press alone does the fill; the release merely ends the stroke.
        ASSERT_TRUE(Session->ToolPress(C.Click, false).Done());
        Session->ToolDrag({C.Click.Col, C.Click.Row + 1}, false);  // a drag adds nothing
        Session->ToolRelease();
        for (int k = 0; k < MapCells; ++k) {
            const TCellPosition Cell{k % MapColumns, k / MapColumns};
            const TBrushCell Expected = C.Filled(Cell) ? Brush.At(0, 0) : LoadedAt(Cell);
            // ASSERT stops at the first wrong cell, which keeps one bad fill from printing a
            // message for thousands of cells.
            ASSERT_EQ(At(Cell), Expected) << Cell.Col << ", " << Cell.Row;
        }
        ExpectOneStep(Loaded);
    }
}

TEST_F(EditingToolsTest, FillLaysABlockBrushAsAPatternAnchoredAtTheClickedCell) {
    Lay([](TCellPosition C) { return C.Row >= 200; });
    const TBrush Brush = Numbered(2, 3);
    Session->SetBrush(Brush);
    ASSERT_TRUE(Session->Fill({5, 7}).Done());
    struct Case {
        TCellPosition Cell;
        TBrushCell Expected;
    };
    // The brush cell is the distance from the click, modulo the brush size and never negative.
    // Cell 0, 0 lies at -5, -7 from 5, 7: -5 modulo 2 is 1 and -7 modulo 3 is 2. Cell 31, 199 lies
    // at 26, 192, both whole multiples, so it gets the brush's first cell. Row 200 is wall and
    // stops the fill.
    const Case Cases[] = {
        {{5, 7}, Brush.At(0, 0)}, {{6, 7}, Brush.At(1, 0)}, {{4, 7}, Brush.At(1, 0)},
        {{5, 6}, Brush.At(0, 2)}, {{0, 0}, Brush.At(1, 2)}, {{31, 199}, Brush.At(0, 0)},
        {{5, 200}, Wall},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(At(C.Cell), C.Expected) << C.Cell.Col << ", " << C.Cell.Row;
    ExpectOneStep(Loaded);
}

TEST_F(EditingToolsTest, AFillThatChangesNothingIsNoStep) {
    Lay([](TCellPosition) { return false; });
    // The brush equals the cells it would replace. The call still reports Done, but with no
    // changed cell there is nothing to record, so undo gains no empty step.
    Session->SetBrush(TBrush(1, 1, {Ground}));
    EXPECT_TRUE(Session->Fill({3, 3}).Done());
    EXPECT_FALSE(Session->CanUndo());
    EXPECT_FALSE(Session->Modified());
    EXPECT_EQ(Session->Fill({32, 3}).Outcome, TSessionOutcome::Ignored);
}

TEST_F(EditingToolsTest, ARectangleSelectionHoldsBothCornersAndEndsAtTheMapsEdges) {
    struct Case {
        TCellPosition Press;
        std::vector<TCellPosition> Drag;
        TCellRect Bounds;
    };
    // A press alone selects one cell. Ends past the edge are clamped: 1, 1 to -3, -3 becomes
    // columns 0 and 1 and rows 0 and 1.
    const Case Cases[] = {
        {{2, 3}, {}, {2, 3, 1, 1}},
        {{2, 3}, {{5, 7}}, {2, 3, 4, 5}},
        {{5, 7}, {{9, 9}, {2, 3}}, {2, 3, 4, 5}},  // the last drag position counts
        {{30, 250}, {{40, 300}}, {30, 250, 2, 6}},
        {{1, 1}, {{-3, -3}}, {0, 0, 2, 2}},
    };
    // The session is shared by the cases without a new SetUp, so each press must also replace the
    // selection of the case before.
    Session->SetTool(TEditTool::RectangleSelect);
    for (const Case& C : Cases) {
        Session->ToolPress(C.Press, false);
        for (const TCellPosition& Cell : C.Drag) Session->ToolDrag(Cell, false);
        Session->ToolRelease();
        const TCellSelection& Selected = Session->Selection();
        EXPECT_EQ(Selected.Bounds(), C.Bounds);
        // The count equals the area, so the rectangle is completely filled and no cell is counted
        // twice.
        EXPECT_EQ(Selected.Count(), static_cast<size_t>(C.Bounds.Width * C.Bounds.Height));
        EXPECT_TRUE(Selected.Contains({C.Bounds.Col, C.Bounds.Row}));
        // The last column is the first plus the width minus 1, likewise for rows; this is the
        // corner an exclusive end would lose.
        EXPECT_TRUE(Selected.Contains(
            {C.Bounds.Col + C.Bounds.Width - 1, C.Bounds.Row + C.Bounds.Height - 1}));
    }
    // A drag after the release moves nothing.
    Session->ToolDrag({20, 20}, false);
    EXPECT_EQ(Session->Selection().Bounds(), (TCellRect{0, 0, 2, 2}));
    // Selecting is not an edit: the planes stay equal and the session stays unmodified.
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Loaded));
    EXPECT_FALSE(Session->Modified());
}

TEST_F(EditingToolsTest, SelectSameTileTakesEveryCellWithTheTileNumberWhateverItsOtherBits) {
    Lay([](TCellPosition) { return false; });
    // Tile 0x155 with another palette, both mirrors and priority, and tile 0x055 (another one).
    const std::pair<TCellPosition, TBrushCell> Cells[] = {
        {{3, 10}, {0x01, 0x55}},
        {{20, 40}, {0xFD, 0x55}},
        {{7, 200}, {0x25, 0x55}},
        {{8, 8}, {0x00, 0x55}},
    };
    for (const auto& [Cell, Bytes] : Cells) Session->SetCellBytes(Cell, Bytes.Low, Bytes.High);
    Session->SetTool(TEditTool::SelectSameTile);
    // The tile number is the two lowest bits of the high byte followed by the low byte. The
    // pressed cell's 0xFD and the others' 0x01 and 0x25 all end in binary 01, so the three share
    // tile 0x155, while 0x00 gives 0x055.
    ASSERT_TRUE(Session->ToolPress({20, 40}, false).Done());
    const TCellSelection& Selected = Session->Selection();
    EXPECT_EQ(Selected.Count(), 3u);
    EXPECT_TRUE(Selected.Contains({3, 10}) && Selected.Contains({20, 40}) &&
                Selected.Contains({7, 200}));
    EXPECT_FALSE(Selected.Contains({8, 8}));
    // Columns 3 to 20 are 18 wide and rows 10 to 200 are 191 high.
    EXPECT_EQ(Selected.Bounds(), (TCellRect{3, 10, 18, 191}));

    Session->SelectAll();
    EXPECT_EQ(Session->Selection().Count(), static_cast<size_t>(MapCells));
    EXPECT_EQ(Session->Selection().Bounds(), WholeMap);
    Session->ClearSelection();
    EXPECT_TRUE(Session->Selection().Empty());
    EXPECT_TRUE(Session->Selection().Bounds().Empty());
}

TEST_F(EditingToolsTest, CopyTakesTheBoundingRectangleAsBrushAndText) {
    Lay([](TCellPosition) { return false; });
    std::string Text = "untouched";
    // With nothing selected the copy is ignored and must not touch the caller's string, so a
    // clipboard filled from it keeps its text.
    EXPECT_EQ(Session->Copy(Text).Outcome, TSessionOutcome::Ignored);
    EXPECT_EQ(Text, "untouched");

    Session->SetCellBytes({4, 6}, 0x75, 0x1C);
    Session->SetCellBytes({5, 6}, 0x00, 0x00);
    Session->SetCellBytes({4, 7}, 0xFF, 0xFF);
    Session->SetCellBytes({5, 7}, 0x0A, 0x40);
    // Given from the bottom right to the top left corner; the text and the brush still start at
    // the top left cell.
    Session->SelectRectangle({5, 7}, {4, 6});
    const TSessionStatus Copied = Session->Copy(Text);
    ASSERT_TRUE(Copied.Done());
    EXPECT_EQ(Copied.Message, "Copied 2 x 2 cells.");
    // The header holds width and height, then comes one line for each row. A cell is four hex
    // digits, high byte first: low 0x75 and high 0x1C give 1C75.
    EXPECT_EQ(Text, "vormel-cells 2 2\n1C75 0000\nFFFF 400A\n");
    EXPECT_EQ(Session->Brush(), TBrush(2, 2, {{0x1C, 0x75}, {0, 0}, {0xFF, 0xFF}, {0x40, 0x0A}}));
    EXPECT_FALSE(Session->Modified());

    // Of a selection that is not a rectangle, the rectangle around it.
    Session->SetCellBytes({9, 9}, 0x42, 0x00);
    Session->SetCellBytes({11, 10}, 0x42, 0x00);
    Session->SelectSameTile({9, 9});
    ASSERT_TRUE(Session->Copy(Text).Done());
    EXPECT_EQ(Session->Brush().Width(), 3);
    EXPECT_EQ(Session->Brush().Height(), 2);
    // The cell at 10, 9 is ground and not part of the selection, but it lies within columns 9 to
    // 11 and rows 9 to 10 and so is copied along.
    EXPECT_EQ(Session->Brush().At(1, 0), LoadedAt({10, 9}));
}

TEST_F(EditingToolsTest, PasteMakesTheBlockTheStampBrushOrChangesNothing) {
    Session->SetTool(TEditTool::Fill);
    // Windows line ends and lower case digits are accepted, although Copy writes neither.
    const TSessionStatus Pasted = Session->Paste("vormel-cells 2 1\r\n1c75 0000\r\n");
    ASSERT_TRUE(Pasted.Done()) << Pasted.Message;
    EXPECT_EQ(Pasted.Message, "Pasted 2 x 1 cells as the brush.");
    EXPECT_EQ(Session->Brush(), TBrush(2, 1, {{0x1C, 0x75}, {0, 0}}));
    // The tool was Fill before, so the paste itself switched to Stamp.
    EXPECT_EQ(Session->Tool(), TEditTool::Stamp);

    Session->SetTool(TEditTool::RectangleSelect);
    // Two spaces between the cells are enough for a refusal. The brush and the tool must then stay
    // as they were, as the checks below show.
    const TSessionStatus Refused = Session->Paste("vormel-cells 2 1\n1C75  0000\n");
    EXPECT_EQ(Refused.Outcome, TSessionOutcome::Refused);
    // A result of 0 from rfind with start position 0 means that the message begins with this text;
    // what follows it is left open.
    EXPECT_EQ(Refused.Message.rfind("The clipboard does not hold a block of cells", 0), 0u);
    EXPECT_EQ(Session->Brush(), TBrush(2, 1, {{0x1C, 0x75}, {0, 0}}));
    EXPECT_EQ(Session->Tool(), TEditTool::RectangleSelect);
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Loaded));
}

TEST_F(EditingToolsTest, DeleteFillsTheSelectedCellsWithThePatternFromTheirTopLeftCell) {
    Lay([](TCellPosition) { return false; });
    Session->SetCellBytes({6, 3}, 0x42, 0x00);
    Session->SetCellBytes({9, 3}, 0x42, 0x00);
    Session->SetCellBytes({7, 5}, 0x42, 0x00);
    // The three cells were set after Lay took its snapshot. Without taking it again, ExpectOneStep
    // would compare the undone map with plain ground and fail.
    Loaded = Session->MapPlanes();
    EXPECT_EQ(Session->FillSelection().Outcome, TSessionOutcome::Ignored);
    Session->SelectSameTile({6, 3});  // bounds 6, 3 to 9, 5
    const TBrush Brush = Numbered(2, 2);
    Session->SetBrush(Brush);
    ASSERT_TRUE(Session->FillSelection().Done());
    EXPECT_EQ(At({6, 3}), Brush.At(0, 0));
    // The pattern counts from 6, 3, the top left of the bounds. Cell 9, 3 is 3 columns on, and 3
    // modulo 2 is column 1; cell 7, 5 is 1 column and 2 rows on, which gives column 1 and row 0.
    EXPECT_EQ(At({9, 3}), Brush.At(1, 0));
    EXPECT_EQ(At({7, 5}), Brush.At(1, 0));
    EXPECT_EQ(At({7, 3}), Ground);  // inside the bounds, not selected
    ExpectOneStep(Loaded);
}

TEST_F(EditingToolsTest, TheCellsTextAndTheBrushAsItWillBePlacedComeFromTheSession) {
    Session->SetCellBytes({14, 60}, 0x95, 0x14);
    TTileEntry Shown;
    // DecodeTileEntry takes the high byte first, the reverse of SetCellBytes above.
    DecodeTileEntry(Shown, 0x14, 0x95);
    EXPECT_EQ(Session->DescribeCell({14, 60}), DescribeCell({14, 60}, Shown));
    EXPECT_EQ(Session->DescribeCell({32, 60}), "");

    // A 2 x 1 brush at 3x: each map pixel as a 3 x 3 block, as the map shows it once placed.
    const TBrush Brush = TBrush(2, 1, {{0xF6, 0x31}, {0x1C, 0x75}});
    Session->SetBrush(Brush);
    // Placed at the map's origin, so a brush pixel and its map pixel have the same coordinates
    // once divided by the scale.
    Session->Stamp({0, 0}, false);
    constexpr int Scale = 3;
    // One element more than the 48 x 24 pixels of the target. It keeps its starting value unless
    // the drawing runs past the end.
    std::vector<uint32_t> Pixels(static_cast<size_t>(16 * Scale * 8 * Scale + 1), 0xABCDEF);
    Session->DrawBrush(TSurface{Pixels.data(), 16 * Scale, 8 * Scale}, Scale);
    const TSurface Map = Session->MapSurface().Pixels();
    for (int y = 0; y < 8 * Scale; ++y) {
        for (int x = 0; x < 16 * Scale; ++x) {
            ASSERT_EQ(Pixels[static_cast<size_t>(y * 16 * Scale + x)], Map.At(x / Scale, y / Scale))
                << x << ", " << y;
        }
    }
    EXPECT_EQ(Pixels.back(), 0xABCDEFu);
    // A smaller target gets the part of the brush that lies on it.
    std::vector<uint32_t> Small(5 * 4 + 1, 0xABCDEF);
    Session->DrawBrush(TSurface{Small.data(), 5, 4}, Scale);
    EXPECT_EQ(Small[4 * 5 + 0], 0xABCDEFu);
    // Pixel 4, 3 of the target is map pixel 1, 1, as 4 / 3 and 3 / 3 both round down to 1. The
    // element at index 20, just past the 5 x 4 target, must be untouched.
    EXPECT_EQ(Small[3 * 5 + 4], Map.At(1, 1));
}

TEST_F(EditingToolsTest, ALoadClearsTheSelectionAndKeepsTheBrushAndTheTool) {
    const TBrush Brush = Numbered(2, 2);
    Session->SetBrush(Brush);
    Session->SetTool(TEditTool::RectangleSelect);
    Session->ToolPress({3, 3}, false);
    // No release follows, so the load happens in the middle of a drag and has to end it along with
    // the selection.
    Session->ToolDrag({5, 5}, false);
    ASSERT_TRUE(Session
                    ->LoadBytes(test::BuildRomWithPlanes(test::BigRecipe(), Loaded), "other.smc",
                                test::TestGraphics(1), "graphics.bin")
                    .Done());
    EXPECT_TRUE(Session->Selection().Empty());
    Session->ToolDrag({9, 9}, false);  // the drag of before the load is over
    EXPECT_TRUE(Session->Selection().Empty());
    EXPECT_EQ(Session->Brush(), Brush);
    EXPECT_EQ(Session->Tool(), TEditTool::RectangleSelect);
}

TEST_F(EditingToolsTest, APreviewWithPaint2x2ShowsTheBlockAOneCellBrushPlaces) {
    Session->SetBrush(TBrush::Single(Entry(0x95, 13, 1, 0)));
    // The result is a size held in a TCellPosition: Col is the width and Row the height in cells.
    EXPECT_EQ(Session->BrushCells(true), (TCellPosition{2, 2}));
    EXPECT_EQ(Session->BrushCells(false), (TCellPosition{1, 1}));
    // Palette 13 carries into the priority bit, so the block's first cell differs from the other
    // three in its bytes. Stamping it on the map gives the preview a reference to be compared
    // with.
    Session->Stamp({0, 0}, true);
    std::vector<uint32_t> Pixels(16 * 16);
    Session->DrawBrush(TSurface{Pixels.data(), 16, 16}, 1, true);
    const TSurface Map = Session->MapSurface().Pixels();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Pixels[y * 16 + x], Map.At(x, y)) << x << ", " << y;
    }
    // A larger brush is drawn as it is.
    Session->SetBrush(Numbered(3, 1));
    // The 2 x 2 box applies to a 1 x 1 brush, so a 3 x 1 brush keeps its own size even when the
    // box is on.
    EXPECT_EQ(Session->BrushCells(true), (TCellPosition{3, 1}));
}

TEST(EditingTools, NothingIsSelectedOrPlacedBeforeTheFirstLoad) {
    // A session of its own without the fixture, since the fixture would already have loaded a map.
    TEditSession Session;
    Session.SelectAll();
    Session.SelectRectangle({0, 0}, {3, 3});
    EXPECT_TRUE(Session.Selection().Empty());
    // These calls return Ignored for cells that would be valid on a loaded map, and the session
    // stays unmodified.
    EXPECT_EQ(Session.ToolPress({0, 0}, false).Outcome, TSessionOutcome::Ignored);
    EXPECT_EQ(Session.Fill({0, 0}).Outcome, TSessionOutcome::Ignored);
    EXPECT_EQ(Session.TakeStamp({0, 0}, {2, 2}).Outcome, TSessionOutcome::Ignored);
    EXPECT_EQ(Session.DescribeCell({0, 0}), "");
    EXPECT_FALSE(Session.Modified());
}

}  // namespace
}  // namespace vormel
