#include "formats/snes_tiles.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vormel {
namespace {

// A tile drawn by hand: row 0 holds colour numbers 0..7, row 1 holds 8..15, row 7 has colour 15
// at its last pixel only; every other pixel is 0.
std::array<uint8_t, 64> HandTilePixels() {
    std::array<uint8_t, 64> Pixels{};
    for (int x = 0; x < 8; ++x) {
        Pixels[x] = static_cast<uint8_t>(x);
        Pixels[8 + x] = static_cast<uint8_t>(8 + x);
    }
    Pixels[63] = 15;
    return Pixels;
}

// The same tile in planar form, worked out bit by bit: pixel x is bit 7 - x.
std::array<uint8_t, 32> HandTilePlanar() {
    std::array<uint8_t, 32> Planar{};
    Planar[0] = 0x55;   // row 0, plane 0: colours 1, 3, 5, 7 at x = 1, 3, 5, 7
    Planar[1] = 0x33;   // row 0, plane 1: colours 2, 3, 6, 7
    Planar[16] = 0x0F;  // row 0, plane 2: colours 4 to 7
    Planar[17] = 0x00;  // row 0, plane 3: none
    Planar[2] = 0x55;   // row 1, plane 0
    Planar[3] = 0x33;   // row 1, plane 1
    Planar[18] = 0x0F;  // row 1, plane 2
    Planar[19] = 0xFF;  // row 1, plane 3: every colour of the row is 8 or more
    Planar[14] = 0x01;  // row 7, plane 0: the last pixel
    Planar[15] = 0x01;
    Planar[30] = 0x01;
    Planar[31] = 0x01;
    return Planar;
}

TEST(SnesTiles, HandMadeTilePinsTheBitOrder) {
    std::array<uint8_t, 32> Planar{};
    EncodeSnes4bppTile(HandTilePixels().data(), Planar.data());
    EXPECT_EQ(Planar, HandTilePlanar());

    std::array<uint8_t, 64> Pixels{};
    DecodeSnes4bppTile(HandTilePlanar().data(), Pixels.data());
    EXPECT_EQ(Pixels, HandTilePixels());
}

TEST(SnesTiles, SheetRoundTripsEveryColourNumberAtEveryPosition) {
    std::vector<uint8_t> Pixels(PixelSheetBytes);
    for (size_t i = 0; i < Pixels.size(); ++i) {
        Pixels[i] = static_cast<uint8_t>((i * 7 + i / 64) % 16);
    }
    std::vector<uint8_t> Planar(Snes4bppSheetBytes);
    EncodeSnes4bppTiles(std::span<const uint8_t, PixelSheetBytes>(Pixels.data(), PixelSheetBytes),
                        std::span<uint8_t, Snes4bppSheetBytes>(Planar.data(), Snes4bppSheetBytes));
    std::vector<uint8_t> Back(PixelSheetBytes);
    DecodeSnes4bppTiles(
        std::span<const uint8_t, Snes4bppSheetBytes>(Planar.data(), Snes4bppSheetBytes),
        std::span<uint8_t, PixelSheetBytes>(Back.data(), PixelSheetBytes));
    EXPECT_EQ(Back, Pixels);
}

}  // namespace
}  // namespace vormel
