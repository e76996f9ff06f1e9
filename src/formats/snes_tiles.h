#pragma once
// SNES 4-bit-per-pixel planar tiles, the form the game's tiles take in ROM and in video memory,
// and their conversion to and from the tile store's one byte per pixel.
//
// One planar tile is 32 bytes. For row y, byte 2y holds bit plane 0 and byte 2y + 1 bit plane 1,
// byte 16 + 2y bit plane 2 and byte 17 + 2y bit plane 3; pixel x of the row is bit 7 - x of each,
// and its colour number is p0 + 2 p1 + 4 p2 + 8 p3.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vormel {

inline constexpr size_t Snes4bppTileBytes = 32;
inline constexpr size_t Snes4bppTileCount = 1024;
inline constexpr size_t Snes4bppSheetBytes = Snes4bppTileBytes * Snes4bppTileCount;  // 32,768
inline constexpr size_t PixelTileBytes = 64;
inline constexpr size_t PixelSheetBytes = PixelTileBytes * Snes4bppTileCount;  // 65,536

// Unpacks one planar tile into 64 colour numbers (0 to 15), pixel (x, y) at 8y + x.
void DecodeSnes4bppTile(const uint8_t* Planar, uint8_t* Pixels);

// Packs 64 colour numbers into one planar tile. Only the low four bits of each pixel are kept:
// callers that must not lose higher bits check them first before packing.
void EncodeSnes4bppTile(const uint8_t* Pixels, uint8_t* Planar);

// The same for all 1,024 tiles of a sheet, tile t at 32t planar and at 64t in pixels.
void DecodeSnes4bppTiles(std::span<const uint8_t, Snes4bppSheetBytes> Planar,
                         std::span<uint8_t, PixelSheetBytes> Pixels);
void EncodeSnes4bppTiles(std::span<const uint8_t, PixelSheetBytes> Pixels,
                         std::span<uint8_t, Snes4bppSheetBytes> Planar);

}  // namespace vormel
