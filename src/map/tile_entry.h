#pragma once
// The map model: two byte planes of 32 x 256 cells and the codec between a cell's two stored
// bytes (SNES background map entry) and its decoded form.
//
// Attribute byte: bit 7 vertical mirror, bit 6 horizontal mirror, bit 5 priority,
// bits 4-2 palette, bits 1-0 tile number bits 9-8.

#include <cstdint>

namespace vormel {

inline constexpr int MapColumns = 32;
inline constexpr int MapRows = 256;
inline constexpr int MapCells = MapColumns * MapRows;  // 8,192
inline constexpr int PlaneSize = MapCells;

// One 16,384-byte block: MapLow (tile number bits 0-7 of each cell) directly followed by
// MapHigh (each cell's attribute byte). Cell (c, r) has index 32 r + c in both planes.
struct TMapPlanes {
    uint8_t MapLow[PlaneSize];
    uint8_t MapHigh[PlaneSize];
};
static_assert(sizeof(TMapPlanes) == 2 * PlaneSize, "MapPlanes must be one contiguous block");

using TPlane = uint8_t[PlaneSize];

struct TTileEntry {
    uint8_t FlipX = 0;     // 0 or 1: mirrored left to right
    uint8_t FlipY = 0;     // 0 or 1: mirrored top to bottom
    uint8_t Priority = 0;  // decoded, never drawn, never encoded
    uint8_t Palette = 0;   // 0 to 7 from a cell; any byte from the palette box
    uint16_t Tile = 0;     // 0 to 1,023
    friend bool operator==(const TTileEntry&, const TTileEntry&) = default;
};

constexpr int CellIndex(int Column, int Row) { return MapColumns * Row + Column; }

// Overwrites all five fields of Entry from a cell's attribute byte and low byte.
void DecodeTileEntry(TTileEntry& Entry, uint8_t High, uint8_t Low);

// Builds a cell's bytes from Entry. High is a sum of byte-sized terms that wraps modulo 256,
// so a palette number above 7 carries into the priority and mirror bits; Priority is never
// encoded. Callers clear both bytes first; the result does not depend on them.
void EncodeTileEntry(TTileEntry Entry, uint8_t& High, uint8_t& Low);

}  // namespace vormel
