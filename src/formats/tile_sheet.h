#pragma once
// The tiles laid out as one picture, as the picker shows them: 128 x 512 pixels, 16 columns by 64
// rows of 8 x 8 tiles, tile 16r + c at column c, row r; one palette index per pixel, whose low
// four bits are the colour number (a sheet in the colours of several palettes keeps palette P's
// colours as the block of indices 16P to 16P + 15). Pictures of it come from outside (pixel
// editors), so reading one checks the size and the kind of picture before any tile is made.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vormel {

inline constexpr int TileSheetWidth = 128;
inline constexpr int TileSheetHeight = 512;
inline constexpr int TileSheetColumns = 16;
inline constexpr int TileSheetPixels = TileSheetWidth * TileSheetHeight;  // 65,536
inline constexpr int SheetColourNumbers = 16;                             // 0 to 15
inline constexpr int SheetTiles = 1024;
inline constexpr int SheetPalettes = 8;  // the palettes a map cell can name, 0 to 7

// The sheet picture's pixels, rows top-down, of the 65,536 tile bytes of graphics.bin: each
// pixel's index is its colour number, or with TilePalettes (one palette, 0 to 7, per tile)
// 16 P + its colour number, P the palette of its tile. Colour numbers must be 0 to 15.
std::vector<uint8_t> SheetFromTiles(std::span<const uint8_t, TileSheetPixels> Tiles);
std::vector<uint8_t> SheetFromTiles(std::span<const uint8_t, TileSheetPixels> Tiles,
                                    std::span<const uint8_t, SheetTiles> TilePalettes);

// What a picture reader delivers of a sheet file: its size, whether it is indexed, and for an
// indexed picture one palette index per pixel as stored, rows top-down, and the number of
// entries of its palette.
struct TSheetPicture {
    int Width = 0;
    int Height = 0;
    bool Indexed = false;
    std::span<const uint8_t> Indices;
    size_t PaletteSize = 256;
};

// The 65,536 tile bytes of an indexed sheet picture, each pixel's index modulo 16 its colour
// number, so that a sheet drawn in several palettes reads back to the same tiles. Refuses,
// naming FileName: another size (saying which), a picture without a palette, and an index past
// its palette (saying which pixel, its tile and its index).
Result<std::vector<uint8_t>> TilesFromSheet(const TSheetPicture& Picture,
                                            const std::string& FileName);

}  // namespace vormel
