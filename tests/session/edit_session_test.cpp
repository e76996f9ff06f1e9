// The editing rules without windows: place, 2 x 2, strokes, pick, undo and redo, the modified
// state, and the saves and loads with the files they read and write.
#include "session/edit_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "map/crc32.h"
#include "map/rom_load.h"
#include "session/cell_description.h"
#include "session/cell_line.h"
#include "session_fixture.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "support/tile_entries.h"

namespace vormel {
namespace {

using test::BigRecipe;
using test::EditSessionTest;
using test::Entry;
using test::SamePlanes;
using test::TestGraphics;

// Follows two commands back to the loaded map and forward again, which holds only if each press is
// one step, however many cells it writes.
TEST_F(EditSessionTest, APressAndA2x2BlockAreOneStepEachAndUndoGivesTheLoadedMapBack) {
    EXPECT_FALSE(Session->Modified());
    EXPECT_FALSE(Session->CanUndo());
    ASSERT_TRUE(Session->Place({3, 4}, Entry(117, 7), false).Done());
    // 117 is 0x75, which fits the low byte. The high byte holds the palette from bit 2 up, so
    // palette 7 gives 7 * 4 = 0x1C, with no tile bits and no flips.
    EXPECT_EQ(Low(3, 4), 0x75);
    EXPECT_EQ(High(3, 4), 0x1C);
    ASSERT_TRUE(Session->Place({12, 25}, Entry(0x231, 9), true).Done());
    EXPECT_TRUE(Session->Modified());
    const TMapPlanes Both = Session->MapPlanes();

    ASSERT_TRUE(Session->Undo().Done());  // the whole block at once
    // The block's position is its top left cell; the other three lie one column right, one row
    // down, or both.
    for (TCellPosition Cell : {TCellPosition{12, 25}, {12, 26}, {13, 26}, {13, 25}}) {
        EXPECT_EQ(Low(Cell.Col, Cell.Row), Loaded.MapLow[CellIndex(Cell.Col, Cell.Row)]);
        EXPECT_EQ(High(Cell.Col, Cell.Row), Loaded.MapHigh[CellIndex(Cell.Col, Cell.Row)]);
    }
    // The first press is a step of its own and outlives the undo of the block, so the map still
    // counts as modified.
    EXPECT_EQ(Low(3, 4), 0x75);
    EXPECT_TRUE(Session->Modified());
    ASSERT_TRUE(Session->Undo().Done());
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Loaded));
    EXPECT_FALSE(Session->Modified());
    // With no step left, undo is ignored rather than refused, and redo is treated alike below.
    EXPECT_EQ(Session->Undo().Outcome, TSessionOutcome::Ignored);

    ASSERT_TRUE(Session->Redo().Done());
    ASSERT_TRUE(Session->Redo().Done());
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Both));
    EXPECT_EQ(Session->Redo().Outcome, TSessionOutcome::Ignored);
}

TEST_F(EditSessionTest, UndoRedrawsTheCellsItTakesBack) {
    // The surface is fetched once and its pixels are copied out at each comparison, so the later
    // vectors show what the session has drawn since.
    const TSurface Surface = Session->MapSurface().Pixels();
    std::vector<uint32_t> Before(Surface.Pixels, Surface.Pixels + 256 * 2048);
    Session->Place({0, 0}, Entry(5, 5), true);
    // Without this check the last comparison would also hold if the press had drawn nothing.
    EXPECT_NE(std::vector<uint32_t>(Surface.Pixels, Surface.Pixels + 256 * 2048), Before);
    Session->Undo();
    EXPECT_EQ(std::vector<uint32_t>(Surface.Pixels, Surface.Pixels + 256 * 2048), Before);
}

TEST_F(EditSessionTest, APressThatChangesNothingIsNoStep) {
    TTileEntry Same;
    DecodeTileEntry(Same, High(6, 6), Low(6, 6));
    // Decoding splits the palette number from the priority bit. Putting the whole number back into
    // the palette field makes the entry stand for the very bytes the cell holds, so placing it
    // changes nothing.
    Same.Palette = static_cast<uint8_t>(PaletteNumberOf(Same));
    Session->Place({6, 6}, Same, false);
    EXPECT_FALSE(Session->CanUndo());
    EXPECT_FALSE(Session->Modified());
}

TEST_F(EditSessionTest, AStrokeFillsTheLineBetweenCellsAndIsOneStep) {
    // The three moves between BeginStroke and EndStroke form one step. The first paints its own
    // cell; each later one paints the line from the cell before.
    Session->BeginStroke();
    Session->StrokeTo({2, 10}, Entry(40, 1), false);
    Session->StrokeTo({8, 13}, Entry(40, 1), false);  // a fast move: six columns, three rows
    Session->StrokeTo({8, 13}, Entry(40, 1), false);  // no move: nothing more
    Session->EndStroke();
    // The line leaves out its starting cell, so {2, 10} is checked apart from it below. Six
    // columns and three rows make six cells, one for each step of the longer side.
    const std::vector<TCellPosition> Line = CellsAfterOnLine({2, 10}, {8, 13});
    ASSERT_EQ(Line.size(), 6u);
    for (TCellPosition Cell : Line) {
        EXPECT_EQ(Low(Cell.Col, Cell.Row), 40) << Cell.Col << ", " << Cell.Row;
    }
    EXPECT_EQ(Low(2, 10), 40);
    // One step for three moves: a single undo has to bring back the whole loaded map.
    ASSERT_EQ(Session->UndoHistory().StepCount(), 1u);
    Session->Undo();
    EXPECT_TRUE(SamePlanes(Session->MapPlanes(), Loaded));
    EXPECT_FALSE(Session->Modified());
}

TEST_F(EditSessionTest, AStrokeThatLeavesTheMapStartsAfreshWhereItComesBack) {
    Session->BeginStroke();
    Session->StrokeTo({30, 5}, Entry(40, 1), false);
    Session->StrokeTo({40, 5}, Entry(40, 1), false);  // off the map to the right
    // Had the stroke gone on from its last cell on the map, the line from {31, 5} to {31, 20}
    // would run straight down column 31 and through row 12, which is why that cell is looked at
    // below.
    Session->StrokeTo({31, 20}, Entry(40, 1), false);
    Session->EndStroke();
    EXPECT_EQ(Low(31, 5), 40);  // on the way out
    EXPECT_EQ(Low(31, 20), 40);
    EXPECT_NE(Low(31, 12), 40);  // nothing between the exit and the way back in
}

TEST_F(EditSessionTest, APriorityCellPickedAndPlacedAgainIsACopy) {
    // Both mirrors, priority, palette 5, tile 0x231.
    Session->SetCellBytes({2, 50}, 0x31, 0xF6);
    // The high byte 0xF6 is 0x80 and 0x40 for the flips, 0x20 for priority, 5 * 4 = 0x14 for the
    // palette and 2 for the tile's upper bits.
    ASSERT_TRUE(Session->Pick({2, 50}).Done());
    TTileEntry Picked = Session->CurrentEntry();
    // The priority bit counts as 8 in the palette number, so palette 5 with priority is 8 + 5 =
    // 13.
    EXPECT_EQ(PaletteNumberOf(Picked), 13);
    Picked.Palette = static_cast<uint8_t>(PaletteNumberOf(Picked));
    // With the priority field cleared, the bit can come back only by way of the palette number: 13
    // * 4 = 0x34 carries it, and 0xC0 + 0x34 + 2 is 0xF6 again.
    Picked.Priority = 0;
    Session->Place({9, 60}, Picked, false);
    EXPECT_EQ(Low(9, 60), 0x31);
    EXPECT_EQ(High(9, 60), 0xF6);
}

TEST(EditSession, NothingHappensBeforeTheFirstLoad) {
    TEditSession Session;
    // The surface exists, so it is the missing load that makes the commands below do nothing.
    Session.CreateMapSurface();
    EXPECT_EQ(Session.Place({0, 0}, Entry(1, 1), false).Outcome, TSessionOutcome::Ignored);
    EXPECT_EQ(Session.Pick({0, 0}).Outcome, TSessionOutcome::Ignored);
    EXPECT_FALSE(Session.Modified());
    EXPECT_FALSE(Session.CanUndo());
    EXPECT_TRUE(SamePlanes(Session.MapPlanes(), TMapPlanes{}));
}

// The map in memory is all zero before a load: a save then would wipe the chosen ROM's map.
TEST(EditSession, ASaveBeforeTheFirstLoadIsRefusedAndWritesNothing) {
    // The target is a real ROM with a map of its own, so a save that got through would show in its
    // bytes.
    test::TTempDir Dir;
    const std::string Rom = Dir.File("other.smc");
    test::WriteFile(Rom, test::BuildRomWithPlanes(BigRecipe(), test::MakeVariedPlanes()));
    const std::vector<uint8_t> Before = test::ReadFile(Rom);
    TEditSession Session;
    struct Case {
        std::string Into;
        TSessionStatus Saved;
    };
    // Filling the table runs the four saves in this order, so all have been tried before the first
    // check. Leave to overwrite does not help where nothing is loaded.
    const Case Cases[] = {
        {Rom, Session.Save(Rom, TChangedFile::Ask)},
        {Rom, Session.Save(Rom, TChangedFile::Overwrite)},
        {Rom, Session.SaveAs(Rom)},
        {Dir.File("new.smc"), Session.SaveAs(Dir.File("new.smc"))},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Saved.Outcome, TSessionOutcome::Refused);
        EXPECT_EQ(C.Saved.Message, "No ROM is loaded, so there is no map to write into " + C.Into +
                                       ". Nothing was written.");
    }
    EXPECT_EQ(Session.RomName(), "");
    EXPECT_EQ(Session.LoadedRomOnDisk().Outcome, TSessionOutcome::Ignored);
    EXPECT_FALSE(Session.IsLoadedRom(Rom));
    EXPECT_EQ(test::ReadFile(Rom), Before);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("new.smc")));
}

// What a window asks when the loaded ROM's file may have changed under it.
TEST_F(EditSessionTest, TheLoadedRomOnDiskIsComparedWithWhatWasLoadedOrSaved) {
    EXPECT_TRUE(Session->IsLoadedRom(Rom));
    // The same file spelled in another way is still the loaded ROM, so the names are not compared
    // as plain text.
    EXPECT_TRUE(Session->IsLoadedRom(Dir.File("./map.smc")));
    EXPECT_FALSE(Session->IsLoadedRom(Dir.File("other.smc")));
    EXPECT_TRUE(Session->LoadedRomOnDisk().Done());
    std::vector<uint8_t> Changed = test::ReadFile(Rom);
    // Flipping bits with a value other than zero is sure to change the byte, whatever it was, and
    // leaves the file's size as it is.
    Changed[0x7000] ^= 0x5A;
    test::WriteFile(Rom, Changed);
    EXPECT_EQ(Session->LoadedRomOnDisk().Outcome, TSessionOutcome::ChangedOnDisk);
    ASSERT_TRUE(Session->Save(Rom, TChangedFile::Overwrite).Done());
    // The save took the file on disk as the new state to compare with, so the other program's
    // change is no longer reported.
    EXPECT_TRUE(Session->LoadedRomOnDisk().Done());
    std::filesystem::remove(Rom);
    const TSessionStatus Gone = Session->LoadedRomOnDisk();
    // A file that is gone is a refusal and not a change on disk, and the session keeps the ROM's
    // name.
    EXPECT_EQ(Gone.Outcome, TSessionOutcome::Refused);
    EXPECT_NE(Gone.Message.find("map.smc"), std::string::npos) << Gone.Message;
    EXPECT_EQ(Session->RomName(), Rom);
}

TEST_F(EditSessionTest, ALoadClearsTheHistory) {
    Session->Place({1, 1}, Entry(9, 2), false);
    // Loading the same file again still drops the edit and its step: the steps belong to the map
    // they were made on, not to the file's name.
    ASSERT_TRUE(Session->Load(Rom).Done());
    EXPECT_FALSE(Session->CanUndo());
    EXPECT_FALSE(Session->Modified());
}

TEST_F(EditSessionTest, ASaveIntoTheLoadedRomMarksTheMapSaved) {
    Session->Place({1, 1}, Entry(9, 2), false);
    const TSessionStatus Saved = Session->Save(Rom, TChangedFile::Ask);
    ASSERT_TRUE(Saved.Done()) << Saved.Message;
    EXPECT_EQ(Saved.Message.rfind("Saved map.smc: 1,049,088 bytes, the map's streams at ", 0), 0u)
        << Saved.Message;
    EXPECT_FALSE(Session->Modified());
    // Undoing past the save is a change again.
    Session->Undo();
    EXPECT_TRUE(Session->Modified());
    // The file is read back after the undo and still holds tile 9: undo changes the map in memory
    // and leaves the saved file alone.
    Result<TLoadedMap> Back = LoadFirstMapFromRom(test::ReadFile(Rom), Rom);
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back.value().Planes.MapLow[CellIndex(1, 1)], 9);
}

TEST_F(EditSessionTest, ASaveIntoBytesIsByteForByteTheSaveIntoTheFile) {
    Session->Place({1, 1}, Entry(9, 2), false);
    // An edit lives in the planes; the loaded bytes stay those of the file until a save goes
    // through.
    EXPECT_EQ(Session->LoadedBytes(), test::ReadFile(Rom));
    std::vector<uint8_t> Image;
    // Saving into bytes comes first because it leaves the session as it was. The save into the
    // file replaces the loaded bytes, and both should start from the same ones.
    const TSessionStatus IntoBytes = Session->SaveBytes(Image);
    ASSERT_TRUE(IntoBytes.Done()) << IntoBytes.Message;
    const TSessionStatus IntoFile = Session->Save(Rom, TChangedFile::Ask);
    ASSERT_TRUE(IntoFile.Done()) << IntoFile.Message;
    EXPECT_EQ(IntoBytes.Message, IntoFile.Message);
    EXPECT_EQ(test::ReadFile(Rom), Image);
    EXPECT_EQ(Session->LoadedBytes(), Image);
}

TEST_F(EditSessionTest, AFileChangedByAnotherProgramIsWrittenOnlyWhenTheUserSaysSo) {
    Session->Place({1, 1}, Entry(9, 2), false);
    std::vector<uint8_t> Changed = test::ReadFile(Rom);
    Changed[0x7000] ^= 0x5A;  // same size, another program's byte
    test::WriteFile(Rom, Changed);

    // Asked this way, the save stops before it writes: the file keeps the other program's bytes
    // and the map stays modified.
    const TSessionStatus Asked = Session->Save(Rom, TChangedFile::Ask);
    EXPECT_EQ(Asked.Outcome, TSessionOutcome::ChangedOnDisk);
    EXPECT_EQ(Asked.Message,
              "map.smc was changed by another program after it was loaded. Saving writes this "
              "map over its map.");
    EXPECT_EQ(test::ReadFile(Rom), Changed);
    EXPECT_TRUE(Session->Modified());

    ASSERT_TRUE(Session->Save(Rom, TChangedFile::Overwrite).Done());
    // The other program's byte survives the overwrite, so the save puts the map into the file as
    // it is now on disk instead of writing back the bytes once loaded.
    EXPECT_EQ(test::ReadFile(Rom)[0x7000], Changed[0x7000]);
    EXPECT_FALSE(Session->Modified());
    // Saved by this session: no question the next time.
    Session->Place({2, 1}, Entry(9, 2), false);
    EXPECT_TRUE(Session->Save(Rom, TChangedFile::Ask).Done());
}

TEST_F(EditSessionTest, SaveAsWritesTheLoadedBytesWithTheMapAndTakesOverTheName) {
    Session->Place({1, 1}, Entry(9, 2), false);
    const std::vector<uint8_t> Original = test::ReadFile(Rom);
    const std::string Copy = Dir.File("copy.smc");
    const TSessionStatus Saved = Session->SaveAs(Copy);
    ASSERT_TRUE(Saved.Done()) << Saved.Message;
    // Save As leaves the loaded ROM's own file as it was, edit and all left out.
    EXPECT_EQ(test::ReadFile(Rom), Original);
    // Byte for byte what a save into a copy of the loaded ROM gives.
    const std::string Expected = Dir.File("expected.smc");
    test::WriteFile(Expected, Original);
    TEncodedBuffer Low{}, High{};
    // The expected file is made without the session: the loaded bytes are written out and the same
    // map is saved into them.
    ASSERT_TRUE(SaveMapToRomFile(Expected, Session->MapPlanes(), Low, High));
    EXPECT_EQ(test::ReadFile(Copy), test::ReadFile(Expected));
    EXPECT_EQ(Session->RomName(), Copy);
    EXPECT_EQ(Session->RomShownName(), "copy.smc");
    EXPECT_FALSE(Session->Modified());
}

TEST_F(EditSessionTest, SaveAsIsRefusedWhenTheLoadedRomChanged) {
    std::vector<uint8_t> Changed = test::ReadFile(Rom);
    Changed[0x7000] ^= 0x5A;
    test::WriteFile(Rom, Changed);
    // Save As takes no choice of asking or overwriting, so a changed ROM is a plain refusal: no
    // copy appears and the session keeps its name.
    const TSessionStatus Saved = Session->SaveAs(Dir.File("copy.smc"));
    EXPECT_EQ(Saved.Outcome, TSessionOutcome::Refused);
    EXPECT_NE(Saved.Message.find("map.smc was changed by another program"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("copy.smc")));
    EXPECT_EQ(Session->RomName(), Rom);
}

// graphics.bin beside the ROM wins over the current folder's; without one there, the current
// folder's is read; without either, the refusal names both folders.
TEST(EditSessionGraphics, BesideTheRomFirstThenTheCurrentFolder) {
    test::TTempDir Dir;
    std::filesystem::create_directory(Dir.File("roms"));
    std::filesystem::create_directory(Dir.File("work"));
    // Both folders get the same ROM but different tiles, numbered 1 and 2, so the tile store tells
    // which graphics.bin was read.
    const std::vector<uint8_t> Rom =
        test::BuildRomWithPlanes(BigRecipe(), test::MakeVariedPlanes());
    test::WriteFile(Dir.File("roms/a.smc"), Rom);
    test::WriteFile(Dir.File("roms/graphics.bin"), TestGraphics(1));
    test::WriteFile(Dir.File("work/b.smc"), Rom);
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const std::filesystem::path Before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.File("work"));
    TEditSession Session;

    TSessionStatus Failed = Session.Load(Dir.File("work/b.smc"));
    EXPECT_EQ(Failed.Outcome, TSessionOutcome::Refused);
    EXPECT_NE(Failed.Message.find("Cannot open file graphics.bin"), std::string::npos);
    // The expected folder is resolved to its real path, since a temporary folder may be reached
    // through a link.
    EXPECT_NE(Failed.Message.find(std::filesystem::canonical(Dir.File("work")).string()),
              std::string::npos)
        << Failed.Message;
    EXPECT_EQ(Session.RomLoaded(), 0);

    test::WriteFile(Dir.File("work/graphics.bin"), TestGraphics(2));
    // Both folders hold a graphics.bin by now, so getting tiles 1 shows that the ROM's own folder
    // goes first.
    ASSERT_TRUE(Session.Load(Dir.File("roms/a.smc")).Done());
    EXPECT_EQ(
        std::vector<uint8_t>(Session.TileStore().Bytes, Session.TileStore().Bytes + TileStoreSize),
        TestGraphics(1));
    TSessionStatus Loaded = Session.Load(Dir.File("work/b.smc"));
    ASSERT_TRUE(Loaded.Done());
    EXPECT_EQ(
        std::vector<uint8_t>(Session.TileStore().Bytes, Session.TileStore().Bytes + TileStoreSize),
        TestGraphics(2));
    EXPECT_NE(Loaded.Message.find("graphics.bin"), std::string::npos);
    std::filesystem::current_path(Before);
}

TEST(EditSessionGraphics, TheMissingFileMessageNamesBothFolders) {
    test::TTempDir Dir;
    std::filesystem::create_directory(Dir.File("roms"));
    std::filesystem::create_directory(Dir.File("work"));
    test::WriteFile(Dir.File("roms/a.smc"),
                    test::BuildRomWithPlanes(BigRecipe(), test::MakeVariedPlanes()));
    const std::filesystem::path Before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.File("work"));
    TEditSession Session;
    TSessionStatus Failed = Session.Load(Dir.File("roms/a.smc"));
    // Put back before the checks, which need just the message and paths inside Dir.
    std::filesystem::current_path(Before);
    EXPECT_NE(Failed.Message.find(std::filesystem::canonical(Dir.File("roms")).string()),
              std::string::npos)
        << Failed.Message;
    EXPECT_NE(Failed.Message.find(std::filesystem::canonical(Dir.File("work")).string()),
              std::string::npos)
        << Failed.Message;
}

TEST(CellDescription, NamesTheCellTileAndPaletteAndEachBitThatIsSet) {
    struct Case {
        uint8_t High, Low;
        const char* Text;
    };
    // The palette is bits 2 to 4 of the high byte and the tile's upper bits are bits 0 and 1: 0x15
    // gives palette 5 and 1, so with 0x95 tile 0x195. Priority is named apart and not added to the
    // palette, so 0xFF shows palette 7. The bytes C2 B7 are the middle dot in UTF-8.
    const Case Cases[] = {
        {0x15, 0x95, "Cell 14, 60 \xC2\xB7 tile 0x195 \xC2\xB7 palette 5"},
        {0x14, 0x95, "Cell 14, 60 \xC2\xB7 tile 0x095 \xC2\xB7 palette 5"},
        {0x40, 0x00, "Cell 14, 60 \xC2\xB7 tile 0x000 \xC2\xB7 palette 0 \xC2\xB7 flip X"},
        {0x80, 0x00, "Cell 14, 60 \xC2\xB7 tile 0x000 \xC2\xB7 palette 0 \xC2\xB7 flip Y"},
        {0xFF, 0xFF,
         "Cell 14, 60 \xC2\xB7 tile 0x3ff \xC2\xB7 palette 7 \xC2\xB7 flip X and Y \xC2\xB7 "
         "priority"},
        {0x20, 0x01, "Cell 14, 60 \xC2\xB7 tile 0x001 \xC2\xB7 palette 0 \xC2\xB7 priority"},
    };
    for (const Case& C : Cases) {
        TTileEntry E;
        DecodeTileEntry(E, C.High, C.Low);
        EXPECT_EQ(DescribeCell({14, 60}, E), C.Text);
    }
}

TEST(CellLine, EveryCellBetweenTwoPointerPositionsIsReached) {
    // The starting cell is left out because the move before has already reached it; a pointer that
    // stays in its cell therefore gives no cells.
    EXPECT_TRUE(CellsAfterOnLine({4, 4}, {4, 4}).empty());
    EXPECT_EQ(CellsAfterOnLine({0, 0}, {3, 0}),
              (std::vector<TCellPosition>{{1, 0}, {2, 0}, {3, 0}}));
    // Lines run backwards too, and a diagonal step changes column and row at once, so two rows and
    // two columns make two cells.
    EXPECT_EQ(CellsAfterOnLine({5, 5}, {3, 3}), (std::vector<TCellPosition>{{4, 4}, {3, 3}}));
    // Long and steep: one cell per row, each a neighbour of the one before.
    const std::vector<TCellPosition> Steep = CellsAfterOnLine({0, 0}, {2, 9});
    // Nine rows outweigh two columns, so there are nine cells and the column moves on in just two
    // of them.
    ASSERT_EQ(Steep.size(), 9u);
    TCellPosition Previous{0, 0};
    for (TCellPosition Cell : Steep) {
        EXPECT_LE(std::abs(Cell.Col - Previous.Col), 1);
        // Exactly one row for each cell, with the column at most one off, means that a steep
        // stroke leaves no gap.
        EXPECT_EQ(Cell.Row - Previous.Row, 1);
        Previous = Cell;
    }
    EXPECT_EQ(Steep.back(), (TCellPosition{2, 9}));
}

}  // namespace
}  // namespace vormel
