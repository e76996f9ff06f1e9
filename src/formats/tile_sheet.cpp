/*
 * Translates between tile order, where the 64 bytes of one tile lie together, and picture order,
 * where each row of pixels crosses 16 tiles. Writing and reading both find a pixel's tile byte
 * through the same helper, which keeps them exact inverses for colour numbers 0 to 15. A palette
 * is added on top of the plain sheet when writing and dropped again by the modulo when reading.
 */
#include "formats/tile_sheet.h"

namespace vormel {

namespace {

// The tile sheet pixel (X, Y) lies in.
int TileAt(int X, int Y) { return (Y / 8) * TileSheetColumns + X / 8; }

// Byte of graphics.bin that holds sheet pixel (X, Y).
size_t TileByteOf(int X, int Y) {
    // Pixel (9, 17) lies in tile 2 * 16 + 1 = 33, at row 1, column 1 of it, so its byte is 64 * 33
    // + 8 + 1 = 2121.
    return static_cast<size_t>(64 * TileAt(X, Y) + 8 * (Y % 8) + X % 8);
}

}  // namespace

std::vector<uint8_t> SheetFromTiles(std::span<const uint8_t, TileSheetPixels> Tiles) {
    std::vector<uint8_t> Sheet(TileSheetPixels);
    for (int Y = 0; Y < TileSheetHeight; ++Y) {
        for (int X = 0; X < TileSheetWidth; ++X) {
            Sheet[static_cast<size_t>(Y * TileSheetWidth + X)] = Tiles[TileByteOf(X, Y)];
        }
    }
    return Sheet;
}

std::vector<uint8_t> SheetFromTiles(std::span<const uint8_t, TileSheetPixels> Tiles,
                                    std::span<const uint8_t, SheetTiles> TilePalettes) {
    std::vector<uint8_t> Sheet = SheetFromTiles(Tiles);
    for (int Y = 0; Y < TileSheetHeight; ++Y) {
        for (int X = 0; X < TileSheetWidth; ++X) {
            // Colour 5 of a tile in palette 7 becomes 16 * 7 + 5 = 117. A colour number above 15
            // would spill into the next palette's block.
            Sheet[static_cast<size_t>(Y * TileSheetWidth + X)] +=
                static_cast<uint8_t>(SheetColourNumbers * TilePalettes[TileAt(X, Y)]);
        }
    }
    return Sheet;
}

Result<std::vector<uint8_t>> TilesFromSheet(const TSheetPicture& Picture,
                                            const std::string& FileName) {
    if (Picture.Width != TileSheetWidth || Picture.Height != TileSheetHeight) {
        return Error{FileName + " is " + std::to_string(Picture.Width) + " x " +
                         std::to_string(Picture.Height) +
                         " pixels, but a tile sheet is 128 x 512 (16 x 64 tiles of 8 "
                         "x 8).",
                     TRefusalKind::NothingWritten};
    }
    // The loop below indexes the pixels unchecked, so their count must match the sheet as well as
    // the flag.
    if (!Picture.Indexed || Picture.Indices.size() != static_cast<size_t>(TileSheetPixels)) {
        return Error{FileName +
                         " has no palette: a tile sheet is an indexed-colour PNG whose "
                         "palette index of each pixel is its colour number (0 to 15).",
                     TRefusalKind::NothingWritten};
    }
    std::vector<uint8_t> Tiles(TileSheetPixels);
    for (int Y = 0; Y < TileSheetHeight; ++Y) {
        for (int X = 0; X < TileSheetWidth; ++X) {
            const uint8_t Index = Picture.Indices[static_cast<size_t>(Y * TileSheetWidth + X)];
            // Tested on the stored index, because the modulo below would hide the damage: with 16
            // colours, index 20 would pass as colour 4.
            if (Index >= Picture.PaletteSize) {
                const int Tile = (Y / 8) * TileSheetColumns + X / 8;
                return Error{FileName + ": pixel (" + std::to_string(X) + ", " + std::to_string(Y) +
                                 "), in tile " + std::to_string(Tile) + ", has palette index " +
                                 std::to_string(Index) + ", past the " +
                                 std::to_string(Picture.PaletteSize) +
                                 (Picture.PaletteSize == 1 ? " colour" : " colours") +
                                 " of the picture's palette (a damaged PNG).",
                             TRefusalKind::NothingWritten};
            }
            Tiles[TileByteOf(X, Y)] = Index % SheetColourNumbers;
        }
    }
    return Tiles;
}

}  // namespace vormel
