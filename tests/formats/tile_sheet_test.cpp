#include "formats/tile_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vormel {
namespace {

// Tile t's pixel (x, y) gets (t + 3x + 5y) mod 16: every colour number in every tile.
std::vector<uint8_t> PatternTiles() {
    std::vector<uint8_t> Tiles(TileSheetPixels);
    for (int t = 0; t < 1024; ++t) {
        for (int p = 0; p < 64; ++p) {
            Tiles[64 * t + p] = static_cast<uint8_t>((t + 3 * (p % 8) + 5 * (p / 8)) % 16);
        }
    }
    return Tiles;
}

TSheetPicture Picture(const std::vector<uint8_t>& Indices) {
    return {TileSheetWidth, TileSheetHeight, true, Indices};
}

TEST(TileSheet, TileAtColumnAndRowAsThePickerShowsIt) {
    std::vector<uint8_t> Tiles(TileSheetPixels, 0);
    Tiles[64 * 17 + 8 * 2 + 3] = 9;  // tile 17 = row 1, column 1: pixel (3, 2)
    Tiles[64 * 1023 + 63] = 15;      // the last tile's last pixel
    Tiles[64 * 15 + 7] = 4;          // tile 15, the top row's last tile: pixel (7, 0)
    std::vector<uint8_t> Sheet = SheetFromTiles(std::span<const uint8_t, TileSheetPixels>(Tiles));
    EXPECT_EQ(Sheet[(8 + 2) * 128 + 8 + 3], 9);
    EXPECT_EQ(Sheet[511 * 128 + 127], 15);
    EXPECT_EQ(Sheet[0 * 128 + 127], 4);
    EXPECT_EQ(std::count(Sheet.begin(), Sheet.end(), 0), TileSheetPixels - 3);
}

TEST(TileSheet, RoundTrip) {
    const std::vector<uint8_t> Tiles = PatternTiles();
    std::vector<uint8_t> Sheet = SheetFromTiles(std::span<const uint8_t, TileSheetPixels>(Tiles));
    Result<std::vector<uint8_t>> Back = TilesFromSheet(Picture(Sheet), "sheet.png");
    ASSERT_TRUE(Back) << Back.error();
    EXPECT_EQ(Back.value(), Tiles);
}

// A sheet in the colours of several palettes holds palette P's colours at indices 16 P + v: every
// tile goes out in its own block and comes back as the same colour numbers.
TEST(TileSheet, EachTileInItsPalettesBlockAndBackModulo16) {
    const std::vector<uint8_t> Tiles = PatternTiles();
    std::array<uint8_t, SheetTiles> Palettes{};
    for (int t = 0; t < SheetTiles; ++t) Palettes[t] = static_cast<uint8_t>(t * 5 % 8);
    const std::vector<uint8_t> Sheet =
        SheetFromTiles(std::span<const uint8_t, TileSheetPixels>(Tiles), Palettes);
    // Tile 17 (palette 5) at column 1, row 1: its pixel (3, 2) is colour (17 + 9 + 10) % 16 = 4.
    EXPECT_EQ(Sheet[(8 + 2) * 128 + 8 + 3], 16 * 5 + 4);
    EXPECT_EQ(Sheet[0], 0);                         // tile 0, palette 0, colour 0
    EXPECT_EQ(Sheet[511 * 128 + 127], 16 * 3 + 7);  // tile 1023, palette 3, colour 7
    Result<std::vector<uint8_t>> Back = TilesFromSheet(Picture(Sheet), "sheet.png");
    ASSERT_TRUE(Back) << Back.error();
    EXPECT_EQ(Back.value(), Tiles);

    // Any index, whichever editor wrote it, is read modulo 16.
    std::vector<uint8_t> High(TileSheetPixels, 255);
    High[(8 * 3 + 5) * 128 + 8 * 2 + 1] = 16;  // tile 50 (row 3, column 2), pixel (1, 5)
    Back = TilesFromSheet(Picture(High), "sheet.png");
    ASSERT_TRUE(Back) << Back.error();
    EXPECT_EQ(Back.value()[64 * 50 + 8 * 5 + 1], 0);
    EXPECT_EQ(std::count(Back.value().begin(), Back.value().end(), 15), TileSheetPixels - 1);
}

TEST(TileSheet, Refusals) {
    std::vector<uint8_t> Sheet(TileSheetPixels, 15);
    std::vector<uint8_t> Small(64 * 64, 0);
    struct TCase {
        const char* Name;
        TSheetPicture Picture;
        const char* Problem;
    };
    const TCase Cases[] = {
        {"small",
         {64, 64, true, Small},
         "sheet.png is 64 x 64 pixels, but a tile sheet is 128 x 512"},
        {"turned", {512, 128, true, Sheet}, "is 512 x 128 pixels"},
        {"not indexed", {128, 512, false, {}}, "sheet.png has no palette"},
    };
    for (const TCase& Case : Cases) {
        Result<std::vector<uint8_t>> Tiles = TilesFromSheet(Case.Picture, "sheet.png");
        ASSERT_FALSE(Tiles) << Case.Name;
        EXPECT_NE(Tiles.error().find(Case.Problem), std::string::npos) << Tiles.error();
    }
}

// A palette of one entry whose pixels use indices 0 to 15: a damaged picture, not a sheet of
// colour 0 (as an earlier reader made of it).
TEST(TileSheet, AnIndexPastThePaletteIsRefusedNamingThePixelAndItsTile) {
    std::vector<uint8_t> Sheet(TileSheetPixels, 0);
    Sheet[(8 * 3 + 5) * 128 + 8 * 2 + 1] = 15;  // tile 50 (row 3, column 2), pixel (1, 5)
    Sheet[(8 * 9) * 128] = 1;                   // a later one
    for (size_t Palette : {size_t{1}, size_t{15}}) {
        SCOPED_TRACE(Palette);
        Result<std::vector<uint8_t>> Tiles =
            TilesFromSheet({TileSheetWidth, TileSheetHeight, true, Sheet, Palette}, "sheet.png");
        ASSERT_FALSE(Tiles);
        EXPECT_NE(
            Tiles.error().find("sheet.png: pixel (17, 29), in tile 50, has palette index 15, "
                               "past the " +
                               std::to_string(Palette) + (Palette == 1 ? " colour" : " colours") +
                               " of the picture's palette"),
            std::string::npos)
            << Tiles.error();
    }
    Result<std::vector<uint8_t>> Tiles =
        TilesFromSheet({TileSheetWidth, TileSheetHeight, true, Sheet, 16}, "sheet.png");
    EXPECT_TRUE(Tiles) << Tiles.error();
}

}  // namespace
}  // namespace vormel
