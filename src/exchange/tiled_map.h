#pragma once
// What the TMX and the JSON reader find in a Tiled map, in the same form, and the one check that
// turns it back into our planes. The readers refuse what they cannot parse; everything that
// depends on the map's meaning (size, tilesets, cells) is refused here, for both formats alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/tile_entry.h"

namespace vormel {

// Limits that keep a hostile map file from taking unbounded memory or time.
inline constexpr size_t TiledMapMaxFileSize = 16u << 20;  // a map of ours is about 100 KB
inline constexpr size_t TiledMaxTilesets = 256;
inline constexpr size_t TiledMaxLayers = 256;
inline constexpr size_t TiledMaxProperties = 1024;
inline constexpr int TiledMaxNesting = 32;           // groups within groups
inline constexpr size_t TiledMaxAttributes = 256;    // on one element of a TMX or TSX file
inline constexpr size_t TiledMaxElementDepth = 256;  // elements within elements in TMX or TSX
inline constexpr size_t TiledMaxNames = 1024;        // names of elements and attributes in one file
inline constexpr size_t TiledMaxNameBytes = 4096;    // a tileset file's name and picture name

struct TTiledTileset {
    std::string Name;
    int64_t FirstGid = 0;
    int64_t TileCount = 0;
    int64_t Columns = 0;
    int64_t TileWidth = 0;
    int64_t TileHeight = 0;
    std::string Source;  // the external tileset file it came from, or empty when embedded
    std::string Image;   // the picture it names, relative to the file that names it
};

struct TTiledProperty {
    std::string Name;
    std::string Type;  // "string" when the file gives none
    std::string Value;
};

struct TTiledMap {
    std::string Orientation;
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t TileWidth = 0;
    int64_t TileHeight = 0;
    bool Infinite = false;
    std::vector<TTiledProperty> Properties;
    std::vector<TTiledTileset> Tilesets;
    int TileLayers = 0;
    // The one tile layer's size and cells, row by row; only read when TileLayers is 1.
    std::string LayerName;
    int64_t LayerWidth = 0;
    int64_t LayerHeight = 0;
    std::vector<uint32_t> Gids;
};

// Reads an external tileset file named in a map (its name as the map gives it, relative to the
// map's folder), capped in size; the error names the file.
using TTilesetFileReader = std::function<Result<std::vector<uint8_t>>(const std::string& Source)>;

// A map imported from Tiled: the planes and the ROM name the map was exported from.
struct TTiledImport {
    TMapPlanes Planes;
    std::string RomName;
    // The pictures the map's tilesets name, relative to the map's folder (or absolute): files
    // that belong to the map, which no output of the import may replace.
    std::vector<std::string> Images;
};

// The planes of Map, read from FileName (for messages). Refuses a map that is not ours
// (vormel-format missing or not 1), not orthogonal, not 32 x 256 cells of 8 x 8 pixels, infinite,
// without a tile layer or with more than one, with one of our tilesets changed (tile count, size,
// columns) or given twice, and every cell that is empty, turned, or whose GID belongs to no
// tileset of ours: those with their column and row.
Result<TTiledImport> PlanesOfTiledMap(const TTiledMap& Map, const std::string& FileName);

// The message every refusal of an import starts with.
std::string CannotImport(const std::string& FileName, const std::string& Problem);

// "is N bytes long, more than ...": a file above TiledMapMaxFileSize.
std::string FileTooLargeProblem(size_t Size);

}  // namespace vormel
