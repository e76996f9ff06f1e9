/*
 * Draws the tiles as a grid of 8 x 8 squares, row by row: in colour through DrawTile, or in grey
 * straight from the tile store.
 */
#include "session/tile_sheet.h"

#include <algorithm>

#include "session/brush.h"

namespace vormel {

// 17 x 15 is 255, so 16 levels span a channel; the cap at 15 keeps larger values out of the next
// channel.
uint32_t SheetGrey(uint8_t Colour) {
    const uint32_t Level = 17u * std::min<uint32_t>(Colour, 15);
    return Level | Level << 8 | Level << 16;
}

void DrawTileSheet(const TDrawContext& Draw, int PaletteNumber, bool Grey, TSurface Target) {
    for (int Tile = 0; Tile < TileCount; ++Tile) {
        const int X0 = 8 * (Tile % TileSheetColumns);
        const int Y0 = 8 * (Tile / TileSheetColumns);
        if (!Grey) {
            TTileEntry Entry;
            Entry.Tile = static_cast<uint16_t>(Tile);
            Entry.Palette = static_cast<uint8_t>(PaletteNumber);
            DrawTile(Draw, TBrushCell::Of(Entry).Entry(), Target, X0, Y0);
            continue;
        }
        // The grey pixels are written directly, so they are clipped here to the target's size.
        for (int y = 0; y < 8 && Y0 + y < Target.Height; ++y) {
            for (int x = 0; x < 8 && X0 + x < Target.Width; ++x) {
                Target.At(X0 + x, Y0 + y) =
                    SheetGrey(Draw.TileStore.Bytes[TileBytes * Tile + 8 * y + x]);
            }
        }
    }
}

}  // namespace vormel
