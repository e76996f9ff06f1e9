/*
 * Makes test data that is the same on every run, since its randomness comes from NextRandom with a
 * fixed or given seed. In MakeJoiningTiles the shuffled TileOfCell ties tiles and map together:
 * pixels are stored under its numbers, and the map finds them again through it. VramWithTilesAt
 * then puts such tiles, in planar form, into a dump of noise.
 */
#include "support/vram_fixture.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "formats/snes_tiles.h"

namespace vormel::test {

namespace {

// The state wraps modulo 2^32. Its lowest 8 bits are dropped because they repeat after short
// periods: the lowest one just alternates.
uint32_t NextRandom(uint32_t& State) {
    State = State * 1103515245u + 12345u;
    return State >> 8;
}

// Colour number 1 to 15 of picture pixel (x, y): two slow waves, one repeating every 256 rows.
uint8_t PictureNumber(int X, int Y) {
    const double Pi = 3.14159265358979;
    // Each term runs a whole number of periods in 256 pixels both ways, so opposite edges of the
    // picture join as well.
    const double Wave = std::sin(2 * Pi * X / 128.0 + 2 * Pi * Y / 256.0 * 2) +
                        0.6 * std::cos(2 * Pi * X / 64.0 - 2 * Pi * Y / 256.0 * 3);
    // Wave stays within -1.6 to 1.6, so the rounded product is -7 to 7 and the number 1 to 15.
    return static_cast<uint8_t>(std::clamp(8 + static_cast<int>(std::lround(Wave * 4.4)), 1, 15));
}

}  // namespace

TJoiningTiles MakeJoiningTiles() {
    std::vector<int> TileOfCell(1024);
    std::iota(TileOfCell.begin(), TileOfCell.end(), 0);
    uint32_t State = 2024;
    // A Fisher-Yates shuffle: it only swaps, so each tile number stays in the list exactly once.
    for (int i = 1023; i > 0; --i) {
        std::swap(TileOfCell[i], TileOfCell[NextRandom(State) % static_cast<uint32_t>(i + 1)]);
    }
    TJoiningTiles Result{std::vector<uint8_t>(65536), TMapPlanes{}};
    for (int Cell = 0; Cell < 1024; ++Cell) {
        const int Tile = TileOfCell[Cell];
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                // Cell 33 is column 1 of row 1, so its tile starts at picture pixel (8, 8).
                Result.Tiles[64 * Tile + 8 * Y + X] =
                    PictureNumber(8 * (Cell % 32) + X, 8 * (Cell / 32) + Y);
            }
        }
    }
    // Block b of 32 rows shows the picture mirrored left to right when bit 0 of b is set, top to
    // bottom when bit 1 is, in the second palette from block 4 on: no two blocks look alike.
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        const int Block = Cell / 1024, Column = Cell % 32, Row = Cell % 1024 / 32;
        TTileEntry Entry;
        Entry.FlipX = static_cast<uint8_t>(Block & 1);
        Entry.FlipY = static_cast<uint8_t>(Block >> 1 & 1);
        // Mirroring a block takes both the flip bits, which turn each tile, and this swap of
        // cells: in block 1, column 0 shows the tile of column 31.
        const int Source =
            (Entry.FlipX ? 31 - Column : Column) + 32 * (Entry.FlipY ? 31 - Row : Row);
        Entry.Tile = static_cast<uint16_t>(TileOfCell[Source]);
        Entry.Palette = static_cast<uint8_t>(JoiningPalette + Block / 4);
        EncodeTileEntry(Entry, Result.Planes.MapHigh[Cell], Result.Planes.MapLow[Cell]);
    }
    return Result;
}

TPaletteTable JoiningPaletteTable() {
    TPaletteTable Table{};
    // Every channel stays within a byte: Number 15 gives 240, 188, 128 in the first palette and
    // 200, 80, 120 in the second.
    for (int Number = 0; Number < 16; ++Number) {
        TPaletteColor& Colour = Table.Entry(16 * JoiningPalette + Number);
        Colour.Red = static_cast<uint8_t>(16 * Number);
        Colour.Green = static_cast<uint8_t>(12 * Number + 8);
        Colour.Blue = static_cast<uint8_t>(248 - 8 * Number);
        TPaletteColor& Second = Table.Entry(16 * (JoiningPalette + 1) + Number);
        Second.Red = static_cast<uint8_t>(8 * Number + 80);
        Second.Green = static_cast<uint8_t>(200 - 8 * Number);
        Second.Blue = static_cast<uint8_t>(8 * Number);
    }
    return Table;
}

std::vector<uint8_t> VramWithTilesAt(const std::vector<uint8_t>& Tiles, uint32_t Base,
                                     uint32_t Seed) {
    std::vector<uint8_t> Dump(65536);
    uint32_t State = Seed;
    for (uint8_t& Byte : Dump) Byte = static_cast<uint8_t>(NextRandom(State));
    std::vector<uint8_t> Planar(Snes4bppSheetBytes);
    // Tiles must hold at least PixelSheetBytes bytes; the span takes that length unchecked.
    EncodeSnes4bppTiles(std::span<const uint8_t, PixelSheetBytes>(Tiles.data(), PixelSheetBytes),
                        std::span<uint8_t, Snes4bppSheetBytes>(Planar));
    // With Base 0xF000, planar byte 0x1000 lands at offset 0.
    for (size_t At = 0; At < Planar.size(); ++At) Dump[(Base + At) % Dump.size()] = Planar[At];
    return Dump;
}

}  // namespace vormel::test
