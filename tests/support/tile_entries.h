#pragma once
// Cell entries written out in a test by their fields.

#include <cstdint>

#include "map/tile_entry.h"

namespace vormel::test {

// An entry as the picker or a decoded cell gives it; Priority stays 0.
inline TTileEntry Entry(uint16_t Tile, uint8_t Palette, uint8_t FlipX = 0, uint8_t FlipY = 0) {
    TTileEntry E;
    E.FlipX = FlipX;
    E.FlipY = FlipY;
    E.Palette = Palette;
    E.Tile = Tile;
    return E;
}

}  // namespace vormel::test
