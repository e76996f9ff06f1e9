#include "formats/tile_palettes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormel {
namespace {

struct TUse {
    int Tile;
    int Palette;
    int Cells;
};

// Planes whose first cells name the given tiles and palettes, with both mirror bits and the
// priority bit set on every other cell; the rest of the map names tile 0 in palette 2.
TMapPlanes PlanesWith(const std::vector<TUse>& Uses) {
    TMapPlanes Planes{};
    int Cell = 0;
    auto Put = [&](int Tile, int Palette) {
        TTileEntry Entry;
        Entry.Tile = static_cast<uint16_t>(Tile);
        Entry.Palette = static_cast<uint8_t>(Palette);
        Entry.FlipX = Entry.FlipY = static_cast<uint8_t>(Cell % 2);
        EncodeTileEntry(Entry, Planes.MapHigh[Cell], Planes.MapLow[Cell]);
        if (Cell % 2) Planes.MapHigh[Cell] |= 0x20;
        ++Cell;
    };
    for (const TUse& Use : Uses) {
        for (int k = 0; k < Use.Cells; ++k) Put(Use.Tile, Use.Palette);
    }
    while (Cell < MapCells) Put(0, 2);
    return Planes;
}

TEST(TilePalettes, EachTileInThePaletteTheMapUsesItWithMost) {
    const TMapPlanes Planes = PlanesWith({
        {3, 5, 2},
        {3, 2, 1},  // most: 5
        {4, 6, 2},
        {4, 1, 2},     // equally often: the lower, 1
        {1023, 4, 1},  // tile number bits 8 and 9 from the attribute byte
        {256, 0, 3},
        {256, 7, 1},  // palette 0 wins too
        {5, 7, 1},    // used in 7: the same as unused, but counted as used
    });
    const TTilePalettes Palettes = MostUsedTilePalettes(Planes);
    EXPECT_EQ(Palettes.Palette[3], 5);
    EXPECT_EQ(Palettes.Palette[4], 1);
    EXPECT_EQ(Palettes.Palette[1023], 4);
    EXPECT_EQ(Palettes.Palette[256], 0);
    EXPECT_EQ(Palettes.Palette[5], 7);
    EXPECT_EQ(Palettes.Palette[0], 2);
    EXPECT_EQ(Palettes.Palette[6], UnusedTilePalette);
    EXPECT_EQ(Palettes.Palette[1022], UnusedTilePalette);
    EXPECT_EQ(Palettes.UnusedTiles, 1024 - 6);
}

}  // namespace
}  // namespace vormel
