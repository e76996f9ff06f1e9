#pragma once
// The tiles laid out as one picture, as the picker shows them: 128 x 512 pixels, 16 columns by 64
// rows of 8 x 8 tiles, tile 16r + c at column c, row r; one colour number per pixel. Pictures of
// it come from outside (pixel editors), so reading one checks the size, the kind of picture and
// every pixel before any tile is made.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/result.h"

namespace vormel {

inline constexpr int TileSheetWidth = 128;
inline constexpr int TileSheetHeight = 512;
inline constexpr int TileSheetColumns = 16;
inline constexpr int TileSheetPixels = TileSheetWidth * TileSheetHeight;  // 65,536
inline constexpr int SheetColourNumbers = 16;                             // 0 to 15

// The sheet picture's pixels, rows top-down, of the 65,536 tile bytes of graphics.bin.
std::vector<uint8_t> SheetFromTiles(std::span<const uint8_t, TileSheetPixels> Tiles);

// What a picture reader delivers of a sheet file: its size, whether it is indexed, and for an
// indexed picture one palette index per pixel, rows top-down.
struct TSheetPicture {
    int Width = 0;
    int Height = 0;
    bool Indexed = false;
    std::span<const uint8_t> Indices;
};

// The 65,536 tile bytes of an indexed sheet picture, the index of each pixel its colour number.
// Refuses, naming FileName: another size (saying which), a picture without a palette, and an
// index above 15 (saying which pixel, its tile and its index).
Result<std::vector<uint8_t>> TilesFromSheet(const TSheetPicture& Picture,
                                            const std::string& FileName);

}  // namespace vormel
