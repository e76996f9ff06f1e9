#include "formats/tile_sheet.h"

#include <gtest/gtest.h>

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

TEST(TileSheet, Refusals) {
    std::vector<uint8_t> Sheet(TileSheetPixels, 15);
    std::vector<uint8_t> Small(64 * 64, 0);
    struct TCase {
        const char* Name;
        TSheetPicture Picture;
        const char* Problem;
    };
    std::vector<uint8_t> Sixteen = Sheet;
    Sixteen[(8 * 3 + 5) * 128 + 8 * 2 + 1] = 16;  // tile 50 (row 3, column 2), pixel (1, 5)
    std::vector<uint8_t> High = Sheet;
    High[511 * 128 + 127] = 255;
    const TCase Cases[] = {
        {"small",
         {64, 64, true, Small},
         "sheet.png is 64 x 64 pixels, but a tile sheet is 128 x 512"},
        {"turned", {512, 128, true, Sheet}, "is 512 x 128 pixels"},
        {"not indexed", {128, 512, false, {}}, "sheet.png has no palette"},
        {"index 16", Picture(Sixteen), "pixel (17, 29), in tile 50, has palette index 16"},
        {"index 255", Picture(High), "pixel (127, 511), in tile 1023, has palette index 255"},
    };
    for (const TCase& Case : Cases) {
        Result<std::vector<uint8_t>> Tiles = TilesFromSheet(Case.Picture, "sheet.png");
        ASSERT_FALSE(Tiles) << Case.Name;
        EXPECT_NE(Tiles.error().find(Case.Problem), std::string::npos) << Tiles.error();
    }
}

}  // namespace
}  // namespace vormel
