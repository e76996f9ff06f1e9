/*
 * Converts tiles between four bit planes and one byte per pixel. The single-tile functions are
 * inverses for colour numbers 0 to 15, and the sheet functions call them tile by tile over
 * fixed-size spans, so their offsets stay in range.
 */
#include "formats/snes_tiles.h"

namespace vormel {

namespace {

// Byte offsets of the four bit planes of row y within a planar tile.
constexpr size_t PlaneOffset[4] = {0, 1, 16, 17};

}  // namespace

void DecodeSnes4bppTile(const uint8_t* Planar, uint8_t* Pixels) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t Colour = 0;
            for (int Plane = 0; Plane < 4; ++Plane) {
                // Row 2 of plane 3 is byte 17 + 4 = 21.
                const uint8_t Bits = Planar[PlaneOffset[Plane] + 2 * y];
                // The leftmost pixel is the highest bit. A pixel set in planes 0 and 2 collects 1
                // + 4 = colour 5.
                Colour |= static_cast<uint8_t>(((Bits >> (7 - x)) & 1) << Plane);
            }
            Pixels[8 * y + x] = Colour;
        }
    }
}

void EncodeSnes4bppTile(const uint8_t* Pixels, uint8_t* Planar) {
    for (int y = 0; y < 8; ++y) {
        for (int Plane = 0; Plane < 4; ++Plane) {
            // Built from zero and then assigned, so Planar's old contents do not matter.
            uint8_t Bits = 0;
            for (int x = 0; x < 8; ++x) {
                Bits |= static_cast<uint8_t>(((Pixels[8 * y + x] >> Plane) & 1) << (7 - x));
            }
            Planar[PlaneOffset[Plane] + 2 * y] = Bits;
        }
    }
}

void DecodeSnes4bppTiles(std::span<const uint8_t, Snes4bppSheetBytes> Planar,
                         std::span<uint8_t, PixelSheetBytes> Pixels) {
    for (size_t Tile = 0; Tile < Snes4bppTileCount; ++Tile) {
        DecodeSnes4bppTile(Planar.data() + Snes4bppTileBytes * Tile,
                           Pixels.data() + PixelTileBytes * Tile);
    }
}

void EncodeSnes4bppTiles(std::span<const uint8_t, PixelSheetBytes> Pixels,
                         std::span<uint8_t, Snes4bppSheetBytes> Planar) {
    for (size_t Tile = 0; Tile < Snes4bppTileCount; ++Tile) {
        EncodeSnes4bppTile(Pixels.data() + PixelTileBytes * Tile,
                           Planar.data() + Snes4bppTileBytes * Tile);
    }
}

}  // namespace vormel
