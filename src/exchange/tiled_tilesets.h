#pragma once
// How our maps look in Tiled: sixteen tilesets of all 1,024 tiles, one for each palette (0 to 7)
// and priority bit, and the cell's GID that names its tileset, its tile and its mirroring.
// Both the writer and the readers of Tiled maps take these rules from here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "map/tile_entry.h"

namespace vormel {

inline constexpr int TiledTilesetCount = 16;  // tileset k = 2 P + priority
inline constexpr int TiledTilesetTiles = 1024;
inline constexpr int TiledTilesetColumns = 16;
inline constexpr int TiledTileSize = 8;
inline constexpr int TiledTilesetPictureWidth = TiledTileSize * TiledTilesetColumns;  // 128
inline constexpr int TiledTilesetPictureHeight =
    TiledTileSize * TiledTilesetTiles / TiledTilesetColumns;  // 512

// Tiled's flag bits in a GID: mirrored left to right, top to bottom, across the diagonal, and
// the hexagonal 120-degree turn. The last two turn a tile, which the SNES cannot do.
inline constexpr uint32_t TiledFlipXFlag = 0x80000000u;
inline constexpr uint32_t TiledFlipYFlag = 0x40000000u;
inline constexpr uint32_t TiledTurnFlags = 0x20000000u | 0x10000000u;
inline constexpr uint32_t TiledFlagBits = TiledFlipXFlag | TiledFlipYFlag | TiledTurnFlags;

// The map properties that mark a Tiled map as one of ours.
inline constexpr const char* TiledRomProperty = "vormel-rom";
inline constexpr const char* TiledFormatProperty = "vormel-format";
inline constexpr int TiledFormatVersion = 1;

// "paletteP" or "paletteP-priority".
std::string TiledTilesetName(int Tileset);
// The tileset number of a name made by TiledTilesetName, or nothing for any other name.
std::optional<int> TiledTilesetOfName(std::string_view Name);
// 1 + 1,024 k: the first GID of tileset k in the maps we write.
inline constexpr uint32_t TiledFirstGid(int Tileset) {
    return 1 + static_cast<uint32_t>(TiledTilesetTiles * Tileset);
}

// The order a map we write lists its tilesets in: the one that most cells of Planes use first,
// since Tiled opens on the first tileset (the game's map hardly uses palette 0), then the others
// by how many cells use them, ties by tileset number. Each tileset keeps its own GIDs
// (TiledFirstGid) whatever its place in the list, so a cell's GID never depends on the order.
using TTiledTilesetOrder = std::array<int, TiledTilesetCount>;
TTiledTilesetOrder TiledTilesetOrderOf(const TMapPlanes& Planes);

// The GID of a cell from its two bytes: the first GID of its (palette, priority) tileset plus
// its tile number, with the flag bits of its mirroring.
uint32_t TiledGidOfCell(uint8_t High, uint8_t Low);

// The two bytes of the cell shown by tile Tile (0 to 1,023) of tileset k with the mirroring of
// Flags: 128 FlipY + 64 FlipX + 32 priority + 4 palette + (Tile >> 8), and Tile & 0xFF. The
// priority bit comes from the tileset, which EncodeTileEntry itself never sets.
void TiledCellOfTile(int Tileset, int Tile, uint32_t Flags, uint8_t& High, uint8_t& Low);

}  // namespace vormel
