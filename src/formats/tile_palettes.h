#pragma once
// The palette each tile is drawn in when the tile sheet is shown in a ROM's colours: the palette
// the map uses that tile with most, so that each tile looks as it does on the map.

#include <array>
#include <cstdint>

#include "formats/tile_sheet.h"
#include "map/tile_entry.h"

namespace vormel {

// The palette a sheet shows a tile in when the map does not use it: the picker's first palette.
inline constexpr uint8_t UnusedTilePalette = 7;

struct TTilePalettes {
    std::array<uint8_t, SheetTiles> Palette{};  // 0 to 7 per tile
    int UnusedTiles = 0;                        // tiles no cell of the map names
};

// For each tile the palette the cells of Planes that name it use most, the lowest of those used
// equally often; UnusedTilePalette for a tile no cell names.
TTilePalettes MostUsedTilePalettes(const TMapPlanes& Planes);

}  // namespace vormel
