/*
 * Translates between the two bytes of a map cell and the way Tiled names it: tileset, tile number
 * and mirroring flags. The tileset number packs palette and priority as 2 * palette + priority,
 * and the names, the GIDs and the list order all build on it. TiledGidOfCell goes from bytes to
 * GID, and TiledCellOfTile goes back once the caller has split a GID into tileset, tile and flags.
 */
#include "exchange/tiled_tilesets.h"

#include <algorithm>

namespace vormel {

namespace {

constexpr std::string_view NamePrefix = "palette";
constexpr std::string_view PrioritySuffix = "-priority";

int TilesetOfEntry(const TTileEntry& Entry) { return 2 * Entry.Palette + Entry.Priority; }

}  // namespace

std::string TiledTilesetName(int Tileset) {
    std::string Name(NamePrefix);
    // Tileset 7 is palette 3 with priority, "palette3-priority"; the single digit holds because
    // Tileset / 2 is at most 7.
    Name += static_cast<char>('0' + Tileset / 2);
    if (Tileset % 2 == 1) Name += PrioritySuffix;
    return Name;
}

std::optional<int> TiledTilesetOfName(std::string_view Name) {
    if (!Name.starts_with(NamePrefix)) return std::nullopt;
    Name.remove_prefix(NamePrefix.size());
    if (Name.empty() || Name[0] < '0' || Name[0] > '7') return std::nullopt;
    const int Palette = Name[0] - '0';
    // Just one digit is taken, so "palette10" leaves "0", which is neither empty nor the suffix,
    // and is refused.
    Name.remove_prefix(1);
    if (Name.empty()) return 2 * Palette;
    if (Name == PrioritySuffix) return 2 * Palette + 1;
    return std::nullopt;
}

TTiledTilesetOrder TiledTilesetOrderOf(const TMapPlanes& Planes) {
    std::array<int, TiledTilesetCount> Cells{};
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        TTileEntry Entry;
        DecodeTileEntry(Entry, Planes.MapHigh[Cell], Planes.MapLow[Cell]);
        ++Cells[static_cast<size_t>(TilesetOfEntry(Entry))];
    }
    TTiledTilesetOrder Order;
    for (int Tileset = 0; Tileset < TiledTilesetCount; ++Tileset) {
        Order[static_cast<size_t>(Tileset)] = Tileset;
    }
    // Order starts in ascending number, and the stable sort keeps that order among tilesets with
    // equal counts.
    std::stable_sort(Order.begin(), Order.end(), [&Cells](int A, int B) {
        return Cells[static_cast<size_t>(A)] > Cells[static_cast<size_t>(B)];
    });
    return Order;
}

uint32_t TiledGidOfCell(uint8_t High, uint8_t Low) {
    TTileEntry Entry;
    DecodeTileEntry(Entry, High, Low);
    // The largest sum is 15,361 + 1,023 = 16,384, far below the flag bits, so they can be OR-ed
    // in.
    uint32_t Gid = TiledFirstGid(TilesetOfEntry(Entry)) + Entry.Tile;
    if (Entry.FlipX) Gid |= TiledFlipXFlag;
    if (Entry.FlipY) Gid |= TiledFlipYFlag;
    return Gid;
}

void TiledCellOfTile(int Tileset, int Tile, uint32_t Flags, uint8_t& High, uint8_t& Low) {
    TTileEntry Entry;
    Entry.FlipX = (Flags & TiledFlipXFlag) != 0;
    Entry.FlipY = (Flags & TiledFlipYFlag) != 0;
    Entry.Palette = static_cast<uint8_t>(Tileset / 2);
    Entry.Tile = static_cast<uint16_t>(Tile);
    High = 0;
    Low = 0;
    EncodeTileEntry(Entry, High, Low);
    // Palettes 0 to 7 never carry into bit 5, so the priority bit is free for the tileset's.
    if (Tileset % 2 == 1) High = static_cast<uint8_t>(High | 0x20);
}

}  // namespace vormel
