#pragma once
// Tiles and video memory for the search of a dump's character base: 1,024 tiles cut from one
// smooth picture and handed out in a shuffled order, a map that puts them together again, and
// dumps that hold the tiles at a given base with noise everywhere else.

#include <cstdint>
#include <vector>

#include "map/palette.h"
#include "map/tile_entry.h"

namespace vormel::test {

// The first of the two palettes the map's cells use.
inline constexpr int JoiningPalette = 4;

struct TJoiningTiles {
    std::vector<uint8_t> Tiles;  // 65,536 bytes as graphics.bin holds them
    TMapPlanes Planes;           // every tile once in each block of 32 rows
};

// The picture is 256 x 256 pixels of colour numbers 1 to 15 that change gently; each of the
// map's 8 blocks of 32 rows shows it whole through tiles whose numbers are shuffled, mirrored
// and coloured so that no two blocks look alike.
TJoiningTiles MakeJoiningTiles();

// A palette table whose palettes JoiningPalette and the next hold 16 distinct colours each.
TPaletteTable JoiningPaletteTable();

// A 65,536-byte dump of pseudo-random bytes (from Seed) with the planar form of Tiles from Base
// on, wrapping at the end.
std::vector<uint8_t> VramWithTilesAt(const std::vector<uint8_t>& Tiles, uint32_t Base,
                                     uint32_t Seed);

}  // namespace vormel::test
