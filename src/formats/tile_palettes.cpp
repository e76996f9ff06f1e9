/*
 * Picks a display palette for each tile by counting, over the map's cells, how often each tile and
 * palette pair occurs, then taking the tile's highest count.
 */
#include "formats/tile_palettes.h"

#include <algorithm>

namespace vormel {

TTilePalettes MostUsedTilePalettes(const TMapPlanes& Planes) {
    // The braces zero the counts, which the increments below rely on.
    std::array<std::array<int, SheetPalettes>, SheetTiles> Uses{};
    TTileEntry Entry;
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        DecodeTileEntry(Entry, Planes.MapHigh[Cell], Planes.MapLow[Cell]);
        ++Uses[Entry.Tile][Entry.Palette];
    }
    TTilePalettes Result;
    for (int Tile = 0; Tile < SheetTiles; ++Tile) {
        const std::array<int, SheetPalettes>& Counts = Uses[Tile];
        const auto Most = std::max_element(Counts.begin(), Counts.end());
        // A highest count of 0 means that no cell names the tile.
        if (*Most == 0) {
            Result.Palette[Tile] = UnusedTilePalette;
            ++Result.UnusedTiles;
        } else {
            // max_element keeps the first of equal counts: the lowest palette.
            Result.Palette[Tile] = static_cast<uint8_t>(Most - Counts.begin());
        }
    }
    return Result;
}

}  // namespace vormel
