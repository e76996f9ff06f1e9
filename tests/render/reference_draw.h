/*
 * Turns map planes into pixels, one 8 x 8 tile at a time. Render decodes each cell into the
 * caller's entry and passes it to Draw, which copies the tile out of the store, mirrors it as the
 * entry asks and looks up a colour for each pixel. The two buffers are scratch that every Draw
 * fills before reading, so nothing carries over between tiles.
 */
#pragma once
// The drawing pipeline written out step by step, with its own buffers and one bounds-checked
// palette lookup per pixel: the yardstick for the rasteriser's faster paths.

#include <cassert>
#include <cstdint>

#include "map/palette.h"
#include "map/tile_entry.h"
#include "render/surface.h"
#include "render/tile_store.h"
#include "support/tile_entries.h"

namespace vormel::test {

struct TReferenceDraw {
    const TTileStore& TileStore;
    const TPaletteTable& PaletteTable;
    TTileBuffer TileBuffer{};
    TTileBuffer FlipBuffer{};

    static void MirrorX(TTileBuffer& Dest, TTileBuffer Source) {
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X) Dest[8 * Y + (7 - X)] = Source[8 * Y + X];
    }
    static void MirrorY(TTileBuffer& Dest, TTileBuffer Source) {
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X) Dest[8 * (7 - Y) + X] = Source[8 * Y + X];
    }

    // Entries outside 1 to 256 do not exist and draw black.
    uint32_t Lookup(int Number) const {
        // Palette 0 with pixel 0 gives number 0, which stops here instead of reaching the table.
        if (Number < 1 || Number > PaletteEntries) return 0;
        const TPaletteColor& Color = PaletteTable.Entry(Number);
        return Color.Blue + 256u * Color.Green + 65536u * Color.Red;
    }

    // Pixels that fall outside the surface are skipped.
    void Draw(const TTileEntry& Entry, TSurface Surface, int X0, int Y0) {
        assert(Entry.Tile < TileCount);
        for (int i = 0; i < TileBytes; ++i)
            TileBuffer[i] = TileStore.Bytes[TileBytes * Entry.Tile + i];
        if (Entry.FlipX) {
            MirrorX(FlipBuffer, TileBuffer);
            for (int i = 0; i < TileBytes; ++i) TileBuffer[i] = FlipBuffer[i];
        }
        // Starts from the result of the X flip, so an entry with both flips comes out turned by
        // 180 degrees.
        if (Entry.FlipY) {
            MirrorY(FlipBuffer, TileBuffer);
            for (int i = 0; i < TileBytes; ++i) TileBuffer[i] = FlipBuffer[i];
        }
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                const int P = TileBuffer[8 * Y + X];
                // Widened before adding, so an origin near the limits of int cannot overflow
                // before the range check.
                const int64_t SX = int64_t{X0} + X;
                const int64_t SY = int64_t{Y0} + Y;
                if (SX < 0 || SY < 0 || SX >= Surface.Width || SY >= Surface.Height) continue;
                // Palette 2 with pixel 3 looks up number 35.
                Surface.At(int(SX), int(SY)) = Lookup(16 * Entry.Palette + P);
            }
        }
    }

    void Render(const TMapPlanes& Planes, TTileEntry& CurrentEntry, TSurface MapSurface) {
        for (int Row = 0; Row < MapRows; ++Row) {
            for (int Col = 0; Col < MapColumns; ++Col) {
                // Row 2, column 3 is cell 67, drawn from pixel (24, 16).
                const int K = 32 * Row + Col;
                DecodeTileEntry(CurrentEntry, Planes.MapHigh[K], Planes.MapLow[K]);
                Draw(CurrentEntry, MapSurface, 8 * Col, 8 * Row);
            }
        }
    }
};

}  // namespace vormel::test
