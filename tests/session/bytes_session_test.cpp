// The session's loads and saves of bytes, as the web page makes them: the same checks, refusals,
// drawing, plan and words as those of files, and nothing marked saved until the host says the
// bytes arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "formats/internal_header.h"
#include "map/rom_save.h"
#include "render/rasteriser.h"
#include "session/edit_session.h"
#include "session/session_observer.h"
#include "support/rom_builder.h"
#include "support/tile_entries.h"

namespace vormel {
namespace {

using test::Entry;

// Builds tile bytes by rule, so a tile drawn from the wrong place is likely to look different:
// each value from 0 to 15 fills five bytes and the cycle starts over after 80, so bytes 0 to 4 are
// 0, byte 5 is 1 and byte 80 is 0 again. The size can be set to try graphics shorter or longer
// than the tile store.
std::vector<uint8_t> Graphics(size_t Size = TileStoreSize) {
    std::vector<uint8_t> Bytes(Size);
    for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = static_cast<uint8_t>((i / 5) % 16);
    return Bytes;
}

// 0x0421 has one bit at the foot of each five-bit channel, so word k is a grey of level k. The
// last, k = 16, gives 0x4210; no channel carries into the next while k stays below 32.
std::vector<uint8_t> VariedRom() {
    test::TRomRecipe Recipe;
    for (int k = 0; k < 17; ++k) Recipe.PaletteWords[0][k] = uint16_t(0x0421 * k);
    return test::BuildRomWithPlanes(Recipe, test::MakeVariedPlanes());
}

class BytesSessionTest : public ::testing::Test {
protected:
    TEditSession Session;
    // The surface is made before any load, because Pixels reads it even in tests whose load is
    // refused.
    void SetUp() override { Session.CreateMapSurface(); }
    // Returns a copy, not a view: a picture kept from before a command stays as it was while the
    // session goes on drawing into its surface.
    std::vector<uint32_t> Pixels() const {
        const TSurface Map = Session.MapSurface().Pixels();
        return {Map.Pixels, Map.Pixels + Map.Width * Map.Height};
    }
};

TEST_F(BytesSessionTest, ALoadDrawsTheMapAsTheRendererDoesAndNamesBothInputs) {
    // 100 bytes more than the tile store needs: longer graphics are taken, while the next test has
    // shorter ones refused.
    const TSessionStatus Loaded =
        Session.LoadBytes(VariedRom(), "map.smc", Graphics(TileStoreSize + 100), "tiles.bin");
    ASSERT_TRUE(Loaded.Done()) << Loaded.Message;
    EXPECT_EQ(Loaded.Message, "Loaded map.smc with the tiles of tiles.bin.");
    EXPECT_EQ(Session.RomShownName(), "map.smc");
    EXPECT_EQ(Session.GraphicsName(), "tiles.bin");
    EXPECT_EQ(Session.LoadedBytes(), VariedRom());
    EXPECT_FALSE(Session.Modified());
    EXPECT_TRUE(test::SamePlanes(Session.MapPlanes(), test::MakeVariedPlanes()));

    std::vector<uint32_t> Expected(MapSurfaceWidth * MapSurfaceHeight);
    TTileEntry Current{};
    // The expected picture is drawn into a buffer of the test's own from the session's context and
    // planes, so a load that set the planes but left the surface undrawn fails here.
    RenderMap(Session.DrawContext(), Session.MapPlanes(), Current,
              {Expected.data(), MapSurfaceWidth, MapSurfaceHeight});
    EXPECT_EQ(Pixels(), Expected);
}

TEST_F(BytesSessionTest, ARefusedLoadNamesTheFileAndKeepsMapHistoryAndName) {
    ASSERT_TRUE(Session.LoadBytes(VariedRom(), "map.smc", Graphics(), "graphics.bin").Done());
    // An edit comes first, so that there is an undo step, a modified state and a changed picture
    // for a refused load to lose.
    ASSERT_TRUE(Session.Place({4, 5}, Entry(3, 1), false).Done());
    const TMapPlanes Edited = Session.MapPlanes();
    const std::vector<uint32_t> Shown = Pixels();
    // The first two cases pair a good ROM with too few tiles, the last two good tiles with a ROM
    // too short; 0x300 bytes are the 768 of the message. Each refusal has to name the input that
    // is at fault.
    struct TCase {
        std::vector<uint8_t> Rom;
        std::vector<uint8_t> Tiles;
        std::string Expected;  // the refusal starts with it
    } Cases[] = {
        {VariedRom(), Graphics(1000), "tiles.bin holds 1,000 bytes, but the 1,024 tiles need"},
        {VariedRom(), {}, "tiles.bin holds 0 bytes, but the 1,024 tiles need"},
        {std::vector<uint8_t>(0x300, 0xFF), Graphics(),
         "Cannot load \"other.smc\": the file is 768 bytes long"},
        {{}, Graphics(), "Cannot load \"other.smc\": the file is 0 bytes long"},
    };
    for (const TCase& Case : Cases) {
        const TSessionStatus Refused =
            Session.LoadBytes(Case.Rom, "other.smc", Case.Tiles, "tiles.bin");
        EXPECT_EQ(Refused.Outcome, TSessionOutcome::Refused);
        // Searching backwards from position 0 can match at position 0 alone, so this asks whether
        // the message starts with the expected words.
        EXPECT_EQ(Refused.Message.rfind(Case.Expected, 0), 0u) << Refused.Message;
        EXPECT_TRUE(test::SamePlanes(Session.MapPlanes(), Edited));
        EXPECT_EQ(Pixels(), Shown);
        EXPECT_EQ(Session.RomShownName(), "map.smc");
        EXPECT_TRUE(Session.CanUndo());
        EXPECT_TRUE(Session.Modified());
    }
}

TEST_F(BytesSessionTest, ASaveIsThePlanOfEverySaveAndIsMarkedOnlyWhenTheHostSaysSo) {
    const std::vector<uint8_t> Demo = MakeDemoRom();
    ASSERT_TRUE(Session.LoadBytes(Demo, "demo.smc", MakeDemoGraphics(), "graphics.bin").Done());
    ASSERT_TRUE(Session.Place({7, 9}, Entry(0x12, 3, 1), false).Done());

    std::vector<uint8_t> Saved;
    const TSessionStatus Report = Session.SaveBytes(Saved);
    ASSERT_TRUE(Report.Done()) << Report.Message;
    TEncodedBuffer Low{}, High{};
    // The plan is made apart from the session, from the bytes first loaded and the map as edited.
    // Equal images show that SaveBytes takes the same road and adds nothing of its own.
    Result<TSavePlan> Plan = PlanSave(Demo, Session.MapPlanes(), "demo.smc", Low, High);
    ASSERT_TRUE(Plan);
    EXPECT_EQ(Saved, Plan.value().Image);
    // The demo has no free room: the save grows it, in the desktop's words.
    EXPECT_EQ(Report.Message.rfind("Saved demo.smc: the file grew from 524,800 to 1,049,088 bytes, "
                                   "the map's streams at ",
                                   0),
              0u)
        << Report.Message;
    // SaveBytes has only handed out an image. Until the host reports that it arrived, the map
    // counts as unsaved and the loaded bytes remain the base of the next save.
    EXPECT_TRUE(Session.Modified());
    EXPECT_EQ(Session.LoadedBytes(), Demo);

    Session.MarkBytesSaved(Saved);
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Session.LoadedBytes(), Saved);
    // The next save starts from the saved bytes: the same map gives the same file again.
    std::vector<uint8_t> Again;
    ASSERT_TRUE(Session.SaveBytes(Again).Done());
    EXPECT_EQ(Again, Saved);
}

TEST_F(BytesSessionTest, TheChangeBeforeTheWriteIsMadeOrRefusesTheWholeSave) {
    ASSERT_TRUE(
        Session.LoadBytes(MakeDemoRom(), "demo.smc", MakeDemoGraphics(), "graphics.bin").Done());
    std::vector<uint8_t> Fixed;
    // The change works on the finished image in place, before SaveBytes hands it out. An error
    // from the header fix is passed on as a Status, which would refuse the save.
    auto FixChecksum = [](std::vector<uint8_t>& Image) -> Status {
        Result<TInternalHeaderCheck> Check = FixInternalHeader(Image, "demo.smc");
        if (!Check) return Error{Check.error()};
        return Ok{};
    };
    ASSERT_TRUE(Session.SaveBytes(Fixed, FixChecksum).Done());
    std::vector<uint8_t> Plain;
    ASSERT_TRUE(Session.SaveBytes(Plain).Done());
    ASSERT_EQ(Fixed.size(), Plain.size());
    EXPECT_NE(Fixed, Plain);  // the grown file's checksum is another

    std::vector<uint8_t> Untouched{1, 2, 3};
    // The change's own words become the refusal as they are, and the caller's vector keeps its
    // three bytes: it is not even cleared when the save is refused.
    const TSessionStatus Refused =
        Session.SaveBytes(Untouched, [](std::vector<uint8_t>&) -> Status { return Error{"no."}; });
    EXPECT_EQ(Refused.Outcome, TSessionOutcome::Refused);
    EXPECT_EQ(Refused.Message, "no.");
    EXPECT_EQ(Untouched, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(BytesSessionTest, NothingIsSavedOrMarkedBeforeALoad) {
    std::vector<uint8_t> Image;
    const TSessionStatus Refused = Session.SaveBytes(Image);
    EXPECT_EQ(Refused.Outcome, TSessionOutcome::Refused);
    EXPECT_EQ(Refused.Message,
              "No ROM is loaded, so there is no map to save. Nothing was written.");
    EXPECT_TRUE(Image.empty());
    // Without a load there is nothing to mark, so these bytes must not become the loaded ROM.
    Session.MarkBytesSaved({1, 2});
    EXPECT_TRUE(Session.LoadedBytes().empty());
    EXPECT_FALSE(Session.Modified());
}

// What a view is told of each bytes command.
struct TSeen : TSessionObserver {
    std::vector<TCellRect> Cells;
    TSessionChanges Changes;
    void CellsChanged(const TCellRect& Rect) override { Cells.push_back(Rect); }
    // Changes are gathered over every notice since the last reset, so a test can ask what was told
    // without knowing in how many calls.
    void StateChanged(TSessionChanges Changed) override { Changes |= Changed; }
};

TEST_F(BytesSessionTest, ViewsAreToldOfALoadAndOfTheMarkButNotOfARefusalOrASave) {
    TSeen Seen;
    Session.AddObserver(Seen);
    ASSERT_TRUE(Session.LoadBytes(VariedRom(), "map.smc", Graphics(), "graphics.bin").Done());
    EXPECT_EQ(Seen.Cells, (std::vector<TCellRect>{{0, 0, MapColumns, MapRows}}));
    EXPECT_TRUE(Seen.Changes.Has(TSessionState::Loaded));
    EXPECT_TRUE(Seen.Changes.Has(TSessionState::Title));

    // Emptying the record leaves the observer registered, since the session knows it by its
    // address, which stays the same.
    Seen = {};
    EXPECT_FALSE(Session.LoadBytes({}, "bad.smc", Graphics(), "graphics.bin").Done());
    EXPECT_TRUE(Seen.Cells.empty());
    EXPECT_FALSE(Seen.Changes.Any());
    ASSERT_TRUE(Session.Place({2, 3}, Entry(5, 1), false).Done());
    // The notices of the press are dropped here, so that what follows shows the save alone.
    Seen = {};
    std::vector<uint8_t> Saved;
    ASSERT_TRUE(Session.SaveBytes(Saved).Done());
    EXPECT_TRUE(Seen.Cells.empty());
    EXPECT_FALSE(Seen.Changes.Any());

    Session.MarkBytesSaved(Saved);
    EXPECT_TRUE(Seen.Changes.Has(TSessionState::Modified));
    // Marking keeps the ROM's name, so views hear of the modified state and not of a new title.
    EXPECT_FALSE(Seen.Changes.Has(TSessionState::Title));
    // Seen is a local and ends before the fixture's session does, so it has to be taken off the
    // list first.
    Session.RemoveObserver(Seen);
}

}  // namespace
}  // namespace vormel
