/*
 * Builds the demo ROM, its tile sheet and its map planes and holds them against one another
 * through the loader, the save planner and the tile entry decoder. The planes are the reference:
 * the ROM has to load back into them, saving them has to enlarge the file, and their cells joined
 * with the tile pixels have to land on coloured palette entries. The tests share no state and
 * build their data afresh.
 */
#include "demo/demo_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "render/tile_store.h"
#include "support/rom_builder.h"

namespace vormel {
namespace {

using test::SamePlanes;

// Length of the longest stretch of equal bytes in plane order. Both counters start at 1 because a
// single byte is already a run of one; 5 5 5 2 gives 3.
int LongestRun(const TPlane& Plane) {
    int Longest = 1, Run = 1;
    for (int I = 1; I < PlaneSize; ++I) {
        Run = Plane[I] == Plane[I - 1] ? Run + 1 : 1;
        if (Run > Longest) Longest = Run;
    }
    return Longest;
}

TEST(DemoData, SameBytesOnEveryRun) {
    EXPECT_EQ(MakeDemoRom(), MakeDemoRom());
    EXPECT_EQ(MakeDemoGraphics(), MakeDemoGraphics());
    EXPECT_TRUE(SamePlanes(MakeDemoPlanes(), MakeDemoPlanes()));
}

TEST(DemoData, RomLoadsIntoTheDemoMapWithStreamsBackToBack) {
    std::vector<uint8_t> Rom = MakeDemoRom();
    ASSERT_EQ(static_cast<int64_t>(Rom.size()), SizeClass512K);
    // Previous contents that differ from every demo byte would show through any cell the
    // streams do not cover.
    auto Previous = std::make_unique<TMapPlanes>();
    std::memset(Previous.get(), 0xEE, sizeof(TMapPlanes));
    Result<TLoadedMap> Loaded = LoadMapFromRom(Rom, "demo.smc", *Previous, TPaletteTable{});
    ASSERT_TRUE(Loaded) << Loaded.error();

    const TLoadedMap& Map = Loaded.value();
    EXPECT_TRUE(SamePlanes(Map.Planes, MakeDemoPlanes()));
    EXPECT_EQ(Map.LowEnd, TDecodeEnd::PlaneFull);
    EXPECT_EQ(Map.HighEnd, TDecodeEnd::PlaneFull);
    EXPECT_EQ(Map.Pointers.HighOffset,
              Map.Pointers.LowOffset + static_cast<int32_t>(Map.LowConsumed));
    // The - 1 picks the last byte the high stream uses. Without it, streams that end exactly at
    // the end of a bank would seem to reach into the next one.
    EXPECT_EQ(BankStartOf(Map.Pointers.LowOffset),
              BankStartOf(Map.Pointers.HighOffset + static_cast<int32_t>(Map.HighConsumed) - 1));
    EXPECT_LT(Map.Pointers.HighOffset + static_cast<int64_t>(Map.HighConsumed), FreeSpaceStart);
}

TEST(DemoData, FillerLeavesNoFreeRoomSoTheFirstSaveGrowsTheFile) {
    std::vector<uint8_t> Rom = MakeDemoRom();
    // Both streams of the smallest possible map take 2 x 138 bytes.
    size_t Zeros = 0, Longest = 0;
    // Starts behind the copier header, so that zeros in it cannot lengthen a run.
    for (size_t I = CopierHeaderSize; I < Rom.size(); ++I) {
        Zeros = Rom[I] == 0 ? Zeros + 1 : 0;
        if (Zeros > Longest) Longest = Zeros;
    }
    EXPECT_LT(Longest, 276u);

    auto Low = std::make_unique<TEncodedBuffer>();
    auto High = std::make_unique<TEncodedBuffer>();
    // Saves the very map the ROM already holds, so the growth comes from the lack of room and not
    // from longer streams.
    Result<TSavePlan> Plan = PlanSave(Rom, MakeDemoPlanes(), "demo.smc", *Low, *High);
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_TRUE(Plan.value().Grew);
    EXPECT_EQ(static_cast<int64_t>(Plan.value().Image.size()), SizeClass1M);
    EXPECT_EQ(Plan.value().StreamOffset, FreeSpaceStart);
}

TEST(DemoData, MapMirrorsUsesPalettesFourToSevenHighTilesAndLongRuns) {
    TMapPlanes Planes = MakeDemoPlanes();
    std::set<int> Palettes;
    bool FlipX = false, FlipY = false, HighTile = false;
    for (int I = 0; I < MapCells; ++I) {
        TTileEntry Entry;
        DecodeTileEntry(Entry, Planes.MapHigh[I], Planes.MapLow[I]);
        Palettes.insert(Entry.Palette);
        FlipX = FlipX || Entry.FlipX;
        FlipY = FlipY || Entry.FlipY;
        HighTile = HighTile || Entry.Tile > 255;
    }
    // Equality works both ways: palettes 4 to 7 all occur, and no cell uses 0 to 3.
    EXPECT_EQ(Palettes, (std::set<int>{4, 5, 6, 7}));
    EXPECT_TRUE(FlipX);
    EXPECT_TRUE(FlipY);
    EXPECT_TRUE(HighTile);
    // Long enough for runs of the longest kind the encoder writes.
    EXPECT_GE(LongestRun(Planes.MapLow), 120);
    EXPECT_GE(LongestRun(Planes.MapHigh), 120);
}

TEST(DemoData, EveryMapPixelHasAColourFromThePaletteRows) {
    std::vector<uint8_t> Graphics = MakeDemoGraphics();
    ASSERT_EQ(Graphics.size(), static_cast<size_t>(TileStoreSize));
    // A pixel is a colour number within its palette; 16 would already spill into the next palette
    // in the sum below.
    for (uint8_t Pixel : Graphics) ASSERT_LE(Pixel, 15);

    Result<TLoadedMap> Loaded =
        LoadMapFromRom(MakeDemoRom(), "demo.smc", TMapPlanes{}, TPaletteTable{});
    ASSERT_TRUE(Loaded) << Loaded.error();
    const TPaletteTable& Palette = Loaded.value().Palette;
    // Entry 65 is colour 1 of palette 4 (16 x 4 + 1). Palette 7 with pixel 15 reaches 127, so 128
    // and 129 are checked beyond what these cells can show.
    for (int Entry = 65; Entry <= 129; ++Entry) {
        EXPECT_NE(Palette.Entry(Entry), TPaletteColor{}) << "entry " << Entry;
    }
    // Colour 0 of palette 4 is black by design (the digits' and labels' background); no cell
    // of the map may show it.
    TMapPlanes Planes = MakeDemoPlanes();
    for (int I = 0; I < MapCells; ++I) {
        TTileEntry Entry;
        DecodeTileEntry(Entry, Planes.MapHigh[I], Planes.MapLow[I]);
        for (int P = 0; P < TileBytes; ++P) {
            // Mirroring only reorders a tile's pixels, so the flips can be ignored here. Palette 5
            // with pixel 3 gives entry 83.
            int Colour = 16 * Entry.Palette + Graphics[TileBytes * Entry.Tile + P];
            ASSERT_TRUE(Colour >= 65 && Colour <= 129)
                << "cell " << I << " tile " << Entry.Tile << " pixel " << P;
        }
    }
}

}  // namespace
}  // namespace vormel
