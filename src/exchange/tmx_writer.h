#pragma once
// Our map as a Tiled TMX map: orthogonal, 32 x 256 cells of 8 x 8 pixels, one tile layer "map"
// with CSV data, the sixteen tilesets of tiled_tilesets.h embedded with their pictures named
// beside the map (the one the map uses most first, TiledTilesetOrderOf), and the properties that
// mark it as ours.

#include <array>
#include <string>

#include "exchange/tiled_tilesets.h"
#include "map/tile_entry.h"

namespace vormel {

// The picture file of each tileset as the map names it, relative to the map's folder:
// NAME-paletteP.png and NAME-paletteP-priority.png for a map NAME.tmx.
using TTilesetPictureNames = std::array<std::string, TiledTilesetCount>;
TTilesetPictureNames TilesetPictureNames(const std::string& MapBaseName);

// The TMX text (UTF-8) of Planes. RomName is stored as the vormel-rom property.
std::string WriteTmxMap(const TMapPlanes& Planes, const std::string& RomName,
                        const TTilesetPictureNames& Pictures);

}  // namespace vormel
