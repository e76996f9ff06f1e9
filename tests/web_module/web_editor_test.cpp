// The editor behind the web page's calls: what the page is told after each event, the picker's
// controls, the pictures it hands out, and the saves and patches, held against the session and
// the formats they must agree with.
#include "web/web_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "formats/bps_patch.h"
#include "formats/internal_header.h"
#include "formats/rom_patch.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"
#include "render/rasteriser.h"
#include "support/rom_builder.h"

namespace vormel {
namespace {

// The map picture as the renderer draws it, in the page's RGBA bytes.
std::vector<uint8_t> RenderedRgba(TWebEditor& Editor) {
    // Read through the editor's session on each call, so the expected picture follows the edits
    // made so far and must be built again after a change.
    const TSurface Map = Editor.Session().MapSurface().Pixels();
    std::vector<uint8_t> Rgba;
    for (int i = 0; i < Map.Width * Map.Height; ++i) {
        const uint32_t P = Map.Pixels[i];
        // Each surface pixel is one number with red in bits 16 to 23, green in 8 to 15 and blue in
        // 0 to 7. Its top byte is dropped and the alpha byte is a fixed 255, so 0x123456 becomes
        // 12 34 56 FF.
        Rgba.insert(Rgba.end(), {uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P), 255});
    }
    return Rgba;
}

std::string PickerOf(int Tile, int FlipX, int FlipY, int Palette, int Paint2x2,
                     const char* Tool = "brush") {
    // The tests compare this whole string with PickerJson(), so the order of the keys, the missing
    // spaces and the flags written as 0 or 1 are all part of what is checked.
    return "{\"tile\":" + std::to_string(Tile) + ",\"flipX\":" + std::to_string(FlipX) +
           ",\"flipY\":" + std::to_string(FlipY) + ",\"palette\":" + std::to_string(Palette) +
           ",\"paint2x2\":" + std::to_string(Paint2x2) + ",\"tool\":\"" + Tool + "\"}";
}

class WebEditorTest : public ::testing::Test {
protected:
    TWebEditor Editor;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an editor
    // without a map. The load also leaves the whole map waiting as a change, which a test of later
    // changes must take first.
    void SetUp() override { ASSERT_TRUE(Editor.LoadDemo()) << Editor.Message(); }
    // Reads the planes as they are at the call. A test that compares before and after must keep
    // the first value itself.
    uint8_t Low(int Col, int Row) const {
        return Editor.Session().MapPlanes().MapLow[CellIndex(Col, Row)];
    }
    uint8_t High(int Col, int Row) const {
        return Editor.Session().MapPlanes().MapHigh[CellIndex(Col, Row)];
    }
};

TEST(WebEditor, TheTitleFollowsTheLoadTheEditsAndTheMark) {
    TWebEditor Editor;
    EXPECT_EQ(Editor.Title(), "Vormel Overworld Editor");
    // 0 means that no change flag is set: the page has nothing to redraw.
    EXPECT_EQ(Editor.Press(0, {1, 1}), 0);  // nothing to press on before a load
    ASSERT_TRUE(Editor.LoadDemo());
    EXPECT_EQ(Editor.Message(), "Loaded demo.smc with the tiles of graphics.bin.");
    EXPECT_EQ(Editor.Title(), "demo.smc \u2014 Vormel Overworld Editor");
    Editor.Press(0, {1, 1});
    Editor.Release();
    EXPECT_EQ(Editor.Title(), "demo.smc* \u2014 Vormel Overworld Editor");
    ASSERT_TRUE(Editor.Save(false));
    // Save makes the bytes but leaves the star, because the page still has to hand them out.
    // MarkSaved is the separate step that clears it.
    EXPECT_EQ(Editor.Title(), "demo.smc* \u2014 Vormel Overworld Editor");  // not yet downloaded
    Editor.MarkSaved();
    EXPECT_EQ(Editor.Title(), "demo.smc \u2014 Vormel Overworld Editor");
    // The mark also moves the session's starting point: the bytes just saved now count as the
    // loaded ones.
    EXPECT_EQ(Editor.Session().LoadedBytes(), Editor.SavedBytes());
}

TEST(WebEditor, TheDemoIsTheDemoOfTheCommandLine) {
    TWebEditor Editor;
    EXPECT_EQ(Editor.DemoRom(), MakeDemoRom());
    EXPECT_EQ(Editor.DemoGraphics(), MakeDemoGraphics());
}

// A dropped file is graphics.bin when it holds the tiles and no ROM has its size.
TEST(WebEditor, ADroppedFileIsGraphicsBinByItsSize) {
    struct Case {
        int64_t Size;
        bool Graphics;
    };
    // Neighbours pin the edges: 65535 is refused and 65536 taken; 524800, the size of the demo
    // ROM, is refused and 524801 taken. A size is therefore refused for being exactly that of a
    // ROM, not for lying in a range.
    const Case Cases[] = {
        {65535, false},  {65536, true},   {131072, true},   {155278, true},
        {155279, true},  {163840, false}, {164352, false},  {262144, false},
        {524800, false}, {524801, true},  {3146240, false}, {3145728 + 100, true},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(IsDroppedGraphicsSize(Each.Size), Each.Graphics) << Each.Size << " bytes";
    }
}

TEST_F(WebEditorTest, ARefusedLoadNamesTheFileAndLeavesEverythingAsItWas) {
    // One edit first, so that there is a star, an undo step and a changed picture to lose if the
    // refused load touched the session.
    Editor.Press(0, {2, 2});
    Editor.Release();
    const std::vector<uint8_t> Shown = Editor.MapRgba();
    EXPECT_FALSE(Editor.Load(std::vector<uint8_t>(1000, 0x55), "notes.txt", MakeDemoGraphics(),
                             "graphics.bin"));
    EXPECT_NE(Editor.Message().find("notes.txt"), std::string::npos) << Editor.Message();
    EXPECT_EQ(Editor.Title(), "demo.smc* \u2014 Vormel Overworld Editor");
    EXPECT_TRUE(Editor.Session().CanUndo());
    EXPECT_EQ(Editor.MapRgba(), Shown);
}

TEST_F(WebEditorTest, TheMapIsTheRenderersAndOnlyTheChangedPixelsAreReported) {
    TPixelRect Changed;
    // TakeChanged hands over the waiting rectangle and clears it, so the second call finds
    // nothing. Without this step the load's whole-map rectangle would swallow the small one
    // expected below.
    EXPECT_TRUE(Editor.TakeChanged(Changed));  // the load: the whole map
    EXPECT_EQ(Changed.Width * Changed.Height, MapSurfaceWidth * MapSurfaceHeight);
    EXPECT_FALSE(Editor.TakeChanged(Changed));
    EXPECT_EQ(Editor.MapRgba(), RenderedRgba(Editor));

    Editor.SetPicker({0x21, true, false, 3, false});
    // The mask keeps the two flags of interest; a press may set others as well.
    EXPECT_EQ(Editor.Press(0, {5, 7}) & (WebMapChanged | WebStateChanged),
              WebMapChanged | WebStateChanged);
    // A drag to a cell two rows down paints the cell between as well: one rectangle of both.
    EXPECT_EQ(Editor.Drag({5, 9}) & WebMapChanged, WebMapChanged);
    Editor.Release();
    // Nothing was taken between the press and the drag, so both arrive merged. Column 5 starts at
    // pixel 5 x 8 = 40 and row 7 at 56; rows 7 to 9 are three cells, 24 pixels high.
    ASSERT_TRUE(Editor.TakeChanged(Changed));
    EXPECT_EQ(Changed.X, 40);
    EXPECT_EQ(Changed.Y, 56);
    EXPECT_EQ(Changed.Width, 8);
    EXPECT_EQ(Changed.Height, 24);
    EXPECT_EQ(Low(5, 8), 0x21);
    const std::vector<uint8_t> Part = Editor.MapRgbaRect(Changed);
    const std::vector<uint8_t> Whole = RenderedRgba(Editor);
    ASSERT_EQ(Part.size(), size_t{8 * 24 * 4});
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 8 * 4; ++x) {
            // The part is packed at its own width of 8 pixels, while the whole map has rows of
            // MapSurfaceWidth. The same pixel therefore needs a different row step in each, plus
            // the corner (40, 56) in the whole.
            ASSERT_EQ(Part[(y * 8) * 4 + x], Whole[((56 + y) * MapSurfaceWidth + 40) * 4 + x]);
        }
    }
    // Undone in one step, with the same pixels reported again.
    EXPECT_EQ(Editor.Undo() & WebMapChanged, WebMapChanged);
    ASSERT_TRUE(Editor.TakeChanged(Changed));
    EXPECT_EQ(Changed.Height, 24);
    EXPECT_EQ(Editor.Session().Modified(), false);
}

TEST_F(WebEditorTest, APressWhoseReleaseWasNeverSeenEndsBeforeTheNextOne) {
    Editor.SetPicker({1000, false, false, 0, false});
    const uint8_t Between = Low(10, 15);  // on the line from the first press to the second
    // Tile 1000 has the low byte 232. If the demo already held that here, a line wrongly drawn
    // between the two presses could not be told from the old contents.
    ASSERT_NE(Between, 1000 % 256);
    Editor.Press(0, {1, 1});
    Editor.Press(0, {20, 30});  // no release in between: two strokes, two steps
    Editor.Release();
    EXPECT_EQ(Low(1, 1), 1000 % 256);
    EXPECT_EQ(Low(20, 30), 1000 % 256);
    EXPECT_EQ(Low(10, 15), Between);
    // Takes back the second stroke alone; the first press must have become an undo step of its
    // own.
    Editor.Undo();
    EXPECT_EQ(Low(1, 1), 1000 % 256);
    EXPECT_NE(Low(20, 30), 1000 % 256);
}

TEST_F(WebEditorTest, ArgumentsOutsideTheirRangesChangeNothingOrAreBroughtIntoIt) {
    const TMapPlanes Before = Editor.Session().MapPlanes();
    // One cell past each of the four edges, then one far outside in both directions.
    for (TCellPosition Cell : {TCellPosition{-1, 0}, {0, -1}, {32, 0}, {0, 256}, {-99999, 99999}}) {
        EXPECT_EQ(Editor.Press(0, Cell), 0);
        EXPECT_EQ(Editor.Press(2, Cell), 0);
        EXPECT_EQ(Editor.Drag(Cell), 0);
        EXPECT_EQ(Editor.CellStatus(Cell), "");
    }
    EXPECT_EQ(Editor.Press(1, {3, 3}), 0);  // the middle button does nothing
    EXPECT_TRUE(test::SamePlanes(Editor.Session().MapPlanes(), Before));
    // A stroke that leaves the map goes on where it comes back, as on the desktop.
    Editor.Press(0, {31, 0});
    EXPECT_EQ(Editor.Drag({40, -5}) & WebMapChanged, 0);
    Editor.Release();

    struct {
        TWebPicker Asked;
        int Tile;  // as the picker then holds it
    } Pickers[] = {{{-5, false, false, 0, false}, 0}, {{5000, false, false, 300, false}, 1023}};
    for (const auto& Case : Pickers) {
        Editor.SetPicker(Case.Asked);
        EXPECT_EQ(Editor.Picker().Tile, Case.Tile);
    }
    // The sheet is 16 tiles wide and 64 high, so a press far beyond its end lands on column 15 of
    // row 63: 63 x 16 + 15 = 1023.
    for (TCellPosition Tile : {TCellPosition{-3, -3}, {99, 99}}) {
        Editor.SheetPress(Tile);
        Editor.SheetRelease();
        EXPECT_EQ(Editor.Picker().Tile, Tile.Col < 0 ? 0 : 1023);
    }
    // The brush is a single 8-pixel tile here, so a width from 8 to 64 means the scale was brought
    // into 1 to 8.
    for (int Scale : {-4, 0, 1000}) {
        int Width = 0, Height = 0;
        const size_t Size = Editor.PreviewRgba(Scale, Width, Height).size();
        EXPECT_EQ(Size, size_t(Width) * Height * 4);
        EXPECT_GE(Width, 8);
        EXPECT_LE(Width, 64);
    }
    // Covers pixels -10 to -6 and so misses the map altogether: the answer is empty.
    EXPECT_EQ(Editor.MapRgbaRect({-10, -10, 5, 5}).size(), 0u);
    // Clipped at the right and bottom edges: 256 - 250 leaves 6 columns and 2048 - 2040 leaves 8
    // rows.
    EXPECT_EQ(Editor.MapRgbaRect({250, 2040, 100, 100}).size(), size_t{6 * 8 * 4});
    EXPECT_EQ(Editor.SheetRgba(-7, false).size(), size_t{128 * 512 * 4});
}

TEST_F(WebEditorTest, ARightPressPicksTheCellIntoTheControlsWithPriorityAsPalettePlus8) {
    // The palette box is kept apart from the entry because they differ from 8 up: 10 in the box is
    // palette 2 with the priority bit in the entry.
    struct {
        TTileEntry Placed;
        int Palette;  // the palette box after the pick
    } Cases[] = {
        {TBrushCell::Of({.FlipX = 1, .FlipY = 0, .Priority = 0, .Palette = 5, .Tile = 300}).Entry(),
         5},
        // A palette number of 8 or more is stored as its value less 8 with the priority bit.
        {TBrushCell::Of({.FlipX = 0, .FlipY = 1, .Priority = 0, .Palette = 10, .Tile = 7}).Entry(),
         10},
    };
    for (const auto& Case : Cases) {
        Editor.SetPicker({Case.Placed.Tile, Case.Placed.FlipX == 1, Case.Placed.FlipY == 1,
                          Case.Palette, false});
        Editor.Press(0, {9, 9});
        Editor.Release();
        // Clears the controls so that the values checked next can come from the cell alone. The 2
        // x 2 box is switched on to show that a pick leaves it as it was.
        Editor.SetPicker({0, false, false, 0, true});
        EXPECT_EQ(Editor.Press(2, {9, 9}) & WebPickerChanged, WebPickerChanged);
        EXPECT_EQ(Editor.PickerJson(), PickerOf(Case.Placed.Tile, Case.Placed.FlipX,
                                                Case.Placed.FlipY, Case.Palette, 1));
        Editor.Release();
        // Placing the picked entry again writes the same bytes.
        const uint8_t WasLow = Low(9, 9), WasHigh = High(9, 9);
        Editor.Press(0, {10, 10});
        Editor.Release();
        EXPECT_EQ(Low(10, 10), WasLow);
        EXPECT_EQ(High(10, 10), WasHigh);
    }
}

TEST_F(WebEditorTest, TheSheetChoosesATileByAClickAndMakesAStampByADrag) {
    // Sheet positions are column, then row: row 2 x 16 + column 3 gives tile 35.
    EXPECT_EQ(Editor.SheetPress({3, 2}) & WebPickerChanged, WebPickerChanged);
    Editor.SheetRelease();
    EXPECT_EQ(Editor.Picker().Tile, 35);
    EXPECT_EQ(Editor.Session().Brush().Width(), 1);

    Editor.SheetPress({1, 1});
    Editor.SheetDrag({3, 2});
    Editor.SheetRelease();
    EXPECT_EQ(Editor.Session().Brush().Width(), 3);
    EXPECT_EQ(Editor.Session().Brush().Height(), 2);
    int Width = 0, Height = 0;
    // Three tiles by two, 8 pixels each, at 2x: 48 by 32, with four bytes for each pixel.
    EXPECT_EQ(Editor.PreviewRgba(2, Width, Height).size(), size_t{48 * 32 * 4});
    EXPECT_EQ(Width, 48);
    EXPECT_EQ(Height, 32);
    // The 2 x 2 box alone keeps the stamp; a new tile makes the brush one entry again.
    Editor.SetPicker({Editor.Picker().Tile, false, false, 0, true});
    EXPECT_EQ(Editor.Session().Brush().Width(), 3);
    Editor.SetPicker({40, false, false, 0, true});
    EXPECT_EQ(Editor.Session().Brush().Width(), 1);
    // Two cells of 8 pixels at 3x are 48 wide.
    Editor.PreviewRgba(3, Width, Height);
    EXPECT_EQ(Width, 48);  // one entry placed in a 2 x 2 block
}

TEST_F(WebEditorTest, KeysChooseToolsMirrorTheBrushAndActOnTheSelection) {
    Editor.SetPicker({12, false, false, 1, false});
    // The order of the rows matters, since each key acts on what the one before left: x turns the
    // X flip on, Y adds the Y flip, and X turns the first off again. Both letter cases are
    // covered.
    struct {
        const char* Key;
        const char* Tool;
        int FlipX;
        int FlipY;
    } Cases[] = {
        {"f", "fill", 0, 0},  {"R", "rectangle", 0, 0}, {"s", "selection", 0, 0},
        {"b", "brush", 0, 0}, {"x", "brush", 1, 0},     {"Y", "brush", 1, 1},
        {"X", "brush", 0, 1},
    };
    for (const auto& Case : Cases) {
        EXPECT_NE(Editor.Key(Case.Key) & WebPickerChanged, 0) << Case.Key;
        EXPECT_EQ(Editor.PickerJson(), PickerOf(12, Case.FlipX, Case.FlipY, 1, 0, Case.Tool))
            << Case.Key;
    }
    EXPECT_EQ(Editor.Key("q"), 0);
    EXPECT_EQ(Editor.Key("Enter"), 0);

    // Select all, then Delete fills the whole map with the brush, as one step.
    EXPECT_NE(Editor.Key("SelectAll"), 0);
    EXPECT_NE(Editor.Key("Delete") & WebMapChanged, 0);
    // The last cell of the map, so the fill reached the far corner.
    EXPECT_EQ(Low(31, 255), 12);
    EXPECT_TRUE(Editor.Session().CanUndo());
    Editor.Key("Escape");
    EXPECT_EQ(Editor.Copy(), "");  // nothing selected any more
}

TEST_F(WebEditorTest, TheSelectionMaskHoldsTheSelectedCellsAndNoOthers) {
    const auto Selected = [this] {
        std::vector<TCellPosition> Cells;
        const std::vector<uint8_t>& Mask = Editor.SelectionMask();
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a lambda with a result
        // cannot do.
        EXPECT_EQ(Mask.size(), size_t{MapCells});
        for (int i = 0; i < MapCells; ++i) {
            // The mask runs row by row, so the cells come out in that order, and the expected
            // lists must be written the same way.
            if (Mask[i] != 0) Cells.push_back({i % MapColumns, i / MapColumns});
        }
        return Cells;
    };
    EXPECT_TRUE(Selected().empty());
    Editor.Key("r");
    Editor.Press(0, {30, 254});
    Editor.Drag({31, 255});
    Editor.Release();
    EXPECT_EQ(Selected(), (std::vector<TCellPosition>{{30, 254}, {31, 254}, {30, 255}, {31, 255}}));
    Editor.Key("SelectAll");
    EXPECT_EQ(Selected().size(), size_t{MapCells});
    Editor.Key("Escape");
    EXPECT_TRUE(Selected().empty());
}

TEST_F(WebEditorTest, TheRedrawDrawsTheMapsPixelsAgainAndLeavesTheMapAlone) {
    Editor.Press(0, {3, 4});
    Editor.Release();
    TPixelRect Changed;
    // The load and the press are still waiting to be reported. They have to be used up, or the
    // last check would see them and not an effect of the redraw.
    while (Editor.TakeChanged(Changed)) {
    }
    const TSurface Map = Editor.Session().MapSurface().Pixels();
    const TSurface Redrawn = Editor.Redraw();
    // Comparing the map's memory with itself would prove nothing, so the redraw must have pixels
    // of its own.
    ASSERT_NE(Redrawn.Pixels, Map.Pixels);
    EXPECT_TRUE(std::equal(Map.Pixels, Map.Pixels + Map.Width * Map.Height, Redrawn.Pixels));
    EXPECT_FALSE(Editor.TakeChanged(Changed));
}

TEST_F(WebEditorTest, CopyAndPasteGoThroughTheClipboardsText) {
    Editor.Key("r");
    Editor.Press(0, {0, 0});
    Editor.Drag({1, 2});
    Editor.Release();
    const std::vector<uint8_t> Mask = Editor.SelectionMask();
    ASSERT_EQ(Mask.size(), size_t{MapCells});
    // Two columns by three rows. Counting the value 1 also settles that a selected cell holds
    // exactly 1.
    EXPECT_EQ(std::count(Mask.begin(), Mask.end(), 1), 6);
    EXPECT_EQ(Mask[CellIndex(1, 2)], 1);
    EXPECT_EQ(Mask[CellIndex(2, 2)], 0);
    const std::string Text = Editor.Copy();
    // Searching backwards from position 0 tests for a prefix. The size is written as columns, then
    // rows.
    EXPECT_EQ(Text.rfind("vormel-cells 2 3", 0), 0u) << Text;
    EXPECT_EQ(Editor.Paste("no cells here"), 0);
    EXPECT_FALSE(Editor.Message().empty());
    EXPECT_NE(Editor.Paste(Text), 0);
    // The rectangle tool was chosen above; a paste goes over to the brush, which now holds the
    // cells.
    EXPECT_NE(Editor.PickerJson().find("\"tool\":\"brush\""), std::string::npos);
    EXPECT_EQ(Editor.Session().Brush().Height(), 3);
}

TEST_F(WebEditorTest, TheSaveIsTheSessionsAndThePatchTurnsTheOpenedRomIntoIt) {
    Editor.SetPicker({77, false, true, 6, true});
    Editor.Press(0, {20, 100});
    Editor.Release();
    ASSERT_TRUE(Editor.Save(false)) << Editor.Message();
    EXPECT_EQ(Editor.Message().rfind("Saved demo.smc: the file grew from 524,800 to 1,049,088", 0),
              0u)
        << Editor.Message();
    std::vector<uint8_t> Expected;
    // Session() gives a const session but SaveBytes is not const, hence the cast. The bytes are
    // made a second time, apart from the editor, to compare with its save.
    ASSERT_TRUE(const_cast<TEditSession&>(Editor.Session()).SaveBytes(Expected).Done());
    EXPECT_EQ(Editor.SavedBytes(), Expected);

    ASSERT_TRUE(Editor.MakeBpsPatch(false));
    const TPatchNames Names{"demo.smc", "demo.bps"};
    // The patch runs between the patched parts of the two files, not the whole files, so the
    // source and the expected target must both go through PatchedPart with the same flag.
    Result<TBpsResult> Applied = ApplyBpsPatch(PatchedPart(MakeDemoRom(), false),
                                               Editor.PatchBytes(), MaxRomFileSize, Names);
    ASSERT_TRUE(Applied) << Applied.error();
    // A view into Expected, which must stay alive and unchanged until the comparison.
    const std::span<const uint8_t> Image = PatchedPart(Expected, false);
    EXPECT_EQ(Applied.value().Target, std::vector<uint8_t>(Image.begin(), Image.end()));

    // After a mark the next patch still starts from the ROM as it was opened.
    Editor.MarkSaved();
    // The mark has made the larger saved file the loaded one. A patch started from that would not
    // fit the demo ROM it is applied to here.
    ASSERT_TRUE(Editor.MakeBpsPatch(false));
    EXPECT_TRUE(ApplyBpsPatch(PatchedPart(MakeDemoRom(), false), Editor.PatchBytes(),
                              MaxRomFileSize, Names));
}

TEST_F(WebEditorTest, ASaveOverAChangedFileWritesThisMapAndKeepsTheOtherChanges) {
    Editor.Press(0, {5, 6});
    Editor.Release();
    std::vector<uint8_t> Current = MakeDemoRom();
    // XOR with a value other than zero changes the byte whatever it was, so this copy surely
    // differs from the demo.
    Current[0x300] ^= 0x5A;  // another program's change, away from the map's streams
    ASSERT_TRUE(Editor.SaveOver(Current, false)) << Editor.Message();
    EXPECT_EQ(Editor.Message().rfind("Saved demo.smc", 0), 0u) << Editor.Message();
    // These buffers hide the fixture's Low() and High() for the rest of this test.
    TEncodedBuffer Low;
    TEncodedBuffer High;
    // The expected file, planned directly from the same changed bytes and the same map.
    Result<TSavePlan> Plan = PlanSave(Current, Editor.Session().MapPlanes(), "demo.smc", Low, High);
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_EQ(Editor.SavedBytes(), Plan.value().Image);
    EXPECT_EQ(Editor.SavedBytes()[0x300], Current[0x300]);
    Editor.MarkSaved();
    EXPECT_EQ(Editor.Session().LoadedBytes(), Plan.value().Image);
    EXPECT_FALSE(Editor.Session().Modified());

    // Contents that cannot take the map are refused, naming the ROM; the last save stays.
    EXPECT_FALSE(Editor.SaveOver(std::vector<uint8_t>(1000, 0), false));
    EXPECT_NE(Editor.Message().find("demo.smc"), std::string::npos) << Editor.Message();
    EXPECT_EQ(Editor.SavedBytes(), Plan.value().Image);
}

TEST_F(WebEditorTest, TheChecksumBoxSetsTheInternalHeaderInTheSameSave) {
    ASSERT_TRUE(Editor.Save(false));
    // A copy, because the second save replaces the editor's bytes. No mark lies between the two
    // saves, so both start from the same loaded ROM.
    std::vector<uint8_t> Fixed = Editor.SavedBytes();
    ASSERT_TRUE(FixInternalHeader(Fixed, "demo.smc"));
    ASSERT_TRUE(Editor.Save(true));
    EXPECT_EQ(Editor.SavedBytes(), Fixed);
}

TEST_F(WebEditorTest, TheGreySheetShowsColourNumbersAsTheDesktopsSheetDoes) {
    const std::vector<uint8_t>& Sheet = Editor.SheetRgba(0, true);
    ASSERT_EQ(Sheet.size(), size_t{128 * 512 * 4});
    const std::vector<uint8_t> Tiles = MakeDemoGraphics();
    // The first tile, one off the top row and the left column, and the last.
    for (int Tile : {0, 17, 1023}) {
        for (int i : {0, 9, 63}) {
            const int X = 8 * (Tile % 16) + i % 8, Y = 8 * (Tile / 16) + i / 8;
            // Sixteen grey levels in steps of 17, so colour 15 gives 255. Higher colour numbers
            // are capped at 15, as 17 x 16 would no longer fit in a byte.
            const uint8_t Level =
                static_cast<uint8_t>(17 * std::min<int>(Tiles[64 * Tile + i], 15));
            EXPECT_EQ(Sheet[(Y * 128 + X) * 4], Level) << Tile << " " << i;
            EXPECT_EQ(Sheet[(Y * 128 + X) * 4 + 3], 255);
        }
    }
    // In a palette, tile n's pixels are those the map shows for that entry once placed.
    for (int Palette : {1, 3, 9}) {
        Editor.SetPicker({17, false, false, Palette, false});
        Editor.Press(0, {0, 0});
        Editor.Release();
        const std::vector<uint8_t> Map = Editor.MapRgba();
        const std::vector<uint8_t> InPalette = Editor.SheetRgba(Palette, false);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Tile 17 is in column 1 of row 1, so its corner is sheet pixel (8, 8); the placed
                // cell starts at map pixel (0, 0). x counts bytes: 32 are one row of 8 pixels.
                ASSERT_EQ(InPalette[((8 + y) * 128 + 8) * 4 + x], Map[(y * 256) * 4 + x])
                    << Palette;
            }
        }
    }
}

}  // namespace
}  // namespace vormel
