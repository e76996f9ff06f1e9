// Tiles from an emulator's save state in the editing session: the demo loaded with other tiles
// takes those of a real state of the demo, draws the map with them and says so; the map, its
// history and graphics.bin stay as they are; a bad state changes nothing; the tiles can then be
// written as graphics.bin.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "session/edit_session.h"
#include "session/session_observer.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

// VORMEL_STATE_FIXTURES has to be defined at compile time as the folder that holds the save
// states.
std::string Fixture(const std::string& Name) {
    return std::string(VORMEL_STATE_FIXTURES) + "/" + Name;
}

class TRecorder : public TSessionObserver {
public:
    std::vector<TCellRect> Cells;
    std::vector<TSessionChanges> States;
    void CellsChanged(const TCellRect& Rect) override { Cells.push_back(Rect); }
    void StateChanged(TSessionChanges Changes) override { States.push_back(Changes); }
};

// Returns a copy, so a result taken earlier does not follow later changes to the session's tiles.
std::vector<uint8_t> TilesOf(const TEditSession& Session) {
    return {std::begin(Session.TileStore().Bytes), std::end(Session.TileStore().Bytes)};
}

// Copies Width * Height pixels in one run, which relies on rows without gaps between them. The map
// surface must have been created first.
std::vector<uint32_t> SurfaceOf(const TEditSession& Session) {
    const TSurface Map = Session.MapSurface().Pixels();
    return {Map.Pixels, Map.Pixels + Map.Width * Map.Height};
}

class SessionStateTiles : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile(Dir.File("demo.smc"), MakeDemoRom());
        // Every byte is 3, unlike the demo's own tiles, so it shows whether the tiles were
        // replaced or kept.
        test::WriteFile(Dir.File("graphics.bin"), std::vector<uint8_t>(65536, 3));
        Session.CreateMapSurface();
        ASSERT_TRUE(Session.Load(Dir.File("demo.smc")).Done());
        // Added after the load, so the tests see only what taking the tiles tells.
        Session.AddObserver(Recorder);
    }
    void TearDown() override { Session.RemoveObserver(Recorder); }

    test::TTempDir Dir;
    TEditSession Session;
    TRecorder Recorder;
};

TEST_F(SessionStateTiles, TheStatesTilesDrawTheMapAsItsGraphicsBinWould) {
    // The reference: the same ROM loaded with the demo's own graphics, whose drawn map the state's
    // tiles must match pixel for pixel.
    TEditSession WithDemoTiles;
    test::TTempDir Other;
    test::WriteFile(Other.File("demo.smc"), MakeDemoRom());
    test::WriteFile(Other.File("graphics.bin"), MakeDemoGraphics());
    WithDemoTiles.CreateMapSurface();
    ASSERT_TRUE(WithDemoTiles.Load(Other.File("demo.smc")).Done());

    // A copy made before the command; a reference into the session would compare the planes with
    // themselves.
    const TMapPlanes Planes = Session.MapPlanes();
    const TSessionStatus Took = Session.TakeTilesFromStateFile(Fixture("snes9x.000"));
    ASSERT_TRUE(Took.Done()) << Took.Message;
    EXPECT_EQ(Took.Message, "Took the tiles from " + Fixture("snes9x.000") +
                                " (a snes9x snapshot (version 0012), gzip-compressed), character "
                                "base 0x0000, which draws the map most smoothly.");
    EXPECT_TRUE(TilesOf(Session) == MakeDemoGraphics());
    EXPECT_TRUE(SurfaceOf(Session) == SurfaceOf(WithDemoTiles));
    // New tiles can alter the look of any cell, so the whole map is told once although no cell's
    // contents changed.
    EXPECT_EQ(Recorder.Cells, std::vector<TCellRect>{WholeMap});
    EXPECT_EQ(Recorder.States, std::vector<TSessionChanges>{TSessionState::Tiles});
    EXPECT_TRUE(std::equal(std::begin(Planes.MapLow), std::end(Planes.MapLow),
                           std::begin(Session.MapPlanes().MapLow)));
    // Taking tiles is no edit of the map: there is nothing to save in the ROM and nothing to undo.
    EXPECT_FALSE(Session.Modified());
    EXPECT_FALSE(Session.CanUndo());
    // The file still holds the old tiles here; WriteTiles below is what replaces them.
    EXPECT_EQ(test::ReadFile(Dir.File("graphics.bin")), std::vector<uint8_t>(65536, 3));

    // Compares the files and not the spelling of their paths.
    EXPECT_TRUE(std::filesystem::equivalent(Session.GraphicsBesideRom(), Dir.File("graphics.bin")))
        << Session.GraphicsBesideRom();
    ASSERT_TRUE(Session.WriteTiles(Session.GraphicsBesideRom()).Done());
    EXPECT_TRUE(test::ReadFile(Dir.File("graphics.bin")) == MakeDemoGraphics());
}

TEST_F(SessionStateTiles, AStateWithoutUsableVideoMemoryChangesNothing) {
    std::vector<uint8_t> Cut = test::ReadFile(Fixture("snes9x.s9xsnp"));
    // What is left is enough to recognise the format and its version, but not to take tiles from.
    Cut.resize(5000);
    test::WriteFile(Dir.File("cut.000"), Cut);
    struct TCase {
        std::string State;
        const char* Message;
    };
    // Three ways to fail: a known format that is incomplete, a file that is no state, and no file
    // at all. Message is only a part of the text expected.
    const TCase Cases[] = {
        {Dir.File("cut.000"), "cut.000 is a snes9x snapshot (version 0012), but it is cut short"},
        {Dir.File("demo.smc"), "but no save state of snes9x, RetroArch, bsnes-mercury or Mednafen"},
        {Dir.File("missing.000"), "Cannot open file"},
    };
    // Taken once for all cases, since each refusal must leave the picture as it was.
    const std::vector<uint32_t> Before = SurfaceOf(Session);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.State);
        const TSessionStatus Took = Session.TakeTilesFromStateFile(Case.State);
        EXPECT_EQ(Took.Outcome, TSessionOutcome::Refused);
        EXPECT_NE(Took.Message.find(Case.Message), std::string::npos) << Took.Message;
        EXPECT_NE(Took.Message.find("Nothing was loaded."), std::string::npos) << Took.Message;
        EXPECT_EQ(TilesOf(Session), std::vector<uint8_t>(65536, 3));
        EXPECT_TRUE(SurfaceOf(Session) == Before);
    }
    // The recorder is not cleared between cases, so this covers all three.
    EXPECT_TRUE(Recorder.Cells.empty());
    EXPECT_TRUE(Recorder.States.empty());
}

// The state file is the one the first test takes tiles from, so the outcome is due to there being
// no map: Ignored, not Refused.
TEST(SessionStateTilesBeforeALoad, AreIgnored) {
    TEditSession Session;
    EXPECT_EQ(Session.TakeTilesFromStateFile(Fixture("snes9x.000")).Outcome,
              TSessionOutcome::Ignored);
    // Without a ROM there is no folder to name, so the path is empty.
    EXPECT_EQ(Session.GraphicsBesideRom(), "");
}

}  // namespace
}  // namespace vormel
