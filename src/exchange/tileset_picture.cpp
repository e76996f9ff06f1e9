/*
 * Draws every tile of one tileset by changing only the tile number of a single entry and letting
 * the rasteriser place each one.
 */
#include "exchange/tileset_picture.h"

#include "exchange/tiled_tilesets.h"
#include "render/rasteriser.h"

namespace vormel {

void DrawTilesetPicture(const TTileStore& Tiles, const TPaletteTable& Palette, int PaletteNumber,
                        TSurface Picture) {
    TTileBuffer TileBuffer{}, FlipBuffer{};
    const TDrawContext Context{Tiles, Palette, TileBuffer, FlipBuffer};
    TTileEntry Entry;
    Entry.Palette = static_cast<uint8_t>(PaletteNumber);
    for (int Tile = 0; Tile < TiledTilesetTiles; ++Tile) {
        Entry.Tile = static_cast<uint16_t>(Tile);
        // Tile 37 lands in column 5 of row 2, at (40, 16).
        DrawTile(Context, Entry, Picture, TiledTileSize * (Tile % TiledTilesetColumns),
                 TiledTileSize * (Tile / TiledTilesetColumns));
    }
}

}  // namespace vormel
