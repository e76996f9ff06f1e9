// The tile sheet as every front end shows it: in grey as the tile set is, or in the palette of
// the palette box as the tiles will look once placed.
#include "session/tile_sheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "map/palette.h"
#include "render/tile_store.h"

namespace vormel {
namespace {

struct TSheetFixture {
    TTileStore Tiles{};
    TPaletteTable Palette{};
    TTileBuffer TileBuffer{}, FlipBuffer{};
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(TileSheetWidth * TileSheetHeight, 1);

    TSheetFixture() {
        for (int k = 0; k < TileStoreSize; ++k) Tiles.Bytes[k] = static_cast<uint8_t>(k * 7 % 17);
        for (int k = 0; k < 256; ++k) {
            Palette.Entry(k + 1) = TPaletteColor{static_cast<uint8_t>(k), 3, 5};
        }
    }
    TDrawContext Draw() { return {Tiles, Palette, TileBuffer, FlipBuffer}; }
    TSurface Sheet() { return {Pixels.data(), TileSheetWidth, TileSheetHeight}; }
    std::vector<uint32_t> Drawn(int PaletteNumber, bool Grey) {
        DrawTileSheet(Draw(), PaletteNumber, Grey, Sheet());
        return Pixels;
    }
};

TEST(TileSheet, GreyShowsEachColourNumberAsItsLevel) {
    struct Case {
        uint8_t Colour;
        uint32_t Grey;
    };
    const Case Cases[] = {{0, 0},         {1, 0x111111},  {8, 0x888888},
                          {15, 0xFFFFFF}, {16, 0xFFFFFF}, {255, 0xFFFFFF}};
    for (const Case& C : Cases) EXPECT_EQ(SheetGrey(C.Colour), C.Grey) << int(C.Colour);

    TSheetFixture F;
    const std::vector<uint32_t> Sheet = F.Drawn(5, true);
    // Tile 16 r + c at column c, row r; its pixel (x, y) is byte 64 t + 8 y + x.
    for (int Tile : {0, 17, 1023}) {
        for (int i : {0, 9, 63}) {
            const int X = 8 * (Tile % 16) + i % 8, Y = 8 * (Tile / 16) + i / 8;
            EXPECT_EQ(Sheet[static_cast<size_t>(Y * TileSheetWidth + X)],
                      SheetGrey(F.Tiles.Bytes[64 * Tile + i]));
        }
    }
}

TEST(TileSheet, InColourEachTileLooksAsItWillOncePlaced) {
    TSheetFixture F;
    for (int PaletteNumber : {0, 3, 7}) {
        const std::vector<uint32_t> Sheet = F.Drawn(PaletteNumber, false);
        for (int Tile : {0, 95, 1023}) {
            std::vector<uint32_t> One(64);
            TTileEntry Entry;
            Entry.Tile = static_cast<uint16_t>(Tile);
            Entry.Palette = static_cast<uint8_t>(PaletteNumber);
            DrawTile(F.Draw(), Entry, TSurface{One.data(), 8, 8}, 0, 0);
            for (int i = 0; i < 64; ++i) {
                const int X = 8 * (Tile % 16) + i % 8, Y = 8 * (Tile / 16) + i / 8;
                ASSERT_EQ(F.Pixels[static_cast<size_t>(Y * TileSheetWidth + X)], One[i])
                    << PaletteNumber << ", tile " << Tile;
            }
        }
        EXPECT_NE(Sheet, F.Drawn(PaletteNumber + 1, false));
    }
    // 8 to 15 are palettes 0 to 7 with the priority bit, which draws the same.
    EXPECT_EQ(F.Drawn(9, false), F.Drawn(1, false));
}

}  // namespace
}  // namespace vormel
