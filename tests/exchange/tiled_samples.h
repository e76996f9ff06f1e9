#pragma once
// Maps for the Tiled tests, made by our own writer and then changed as an editor would.

#include <span>
#include <string>
#include <vector>

#include "exchange/tiled_map.h"
#include "exchange/tiled_tilesets.h"
#include "exchange/tmx_writer.h"
#include "map/tile_entry.h"

namespace vormel::test {

// Every attribute byte (all palettes, both mirrorings, the priority bit, the tile's high bits)
// with varied low bytes.
inline TMapPlanes MakeEveryAttributePlanes() {
    TMapPlanes Planes{};
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        Planes.MapHigh[Cell] = static_cast<uint8_t>(Cell * 37 % 256);
        Planes.MapLow[Cell] = static_cast<uint8_t>((Cell * 7 + Cell / 256) % 256);
    }
    return Planes;
}

inline std::vector<uint32_t> GidsOf(const TMapPlanes& Planes) {
    std::vector<uint32_t> Gids(MapCells);
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        Gids[static_cast<size_t>(Cell)] = TiledGidOfCell(Planes.MapHigh[Cell], Planes.MapLow[Cell]);
    }
    return Gids;
}

inline std::string ExportTmx(const TMapPlanes& Planes) {
    return WriteTmxMap(Planes, "test.smc", TilesetPictureNames("test"));
}

inline std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
    const size_t At = Text.find(From);
    if (At != std::string::npos) Text.replace(At, From.size(), To);
    return Text;
}

// Text with the part from the first Begin up to the next End (both kept) replaced by Middle.
inline std::string Between(std::string Text, const std::string& Begin, const std::string& End,
                           const std::string& Middle) {
    const size_t From = Text.find(Begin);
    if (From == std::string::npos) return Text;
    const size_t To = Text.find(End, From + Begin.size());
    if (To == std::string::npos) return Text;
    Text.replace(From + Begin.size(), To - From - Begin.size(), Middle);
    return Text;
}

inline std::string CsvOf(const std::vector<uint32_t>& Gids) {
    std::string Text = "\n";
    for (size_t I = 0; I < Gids.size(); ++I) {
        Text += std::to_string(Gids[I]);
        if (I + 1 != Gids.size()) Text += ',';
        if (I % 32 == 31) Text += '\n';
    }
    return Text;
}

// The TMX of Planes whose layer holds Gids instead.
inline std::string TmxWithGids(const TMapPlanes& Planes, const std::vector<uint32_t>& Gids) {
    return Between(ExportTmx(Planes), "<data encoding=\"csv\">", "</data>", CsvOf(Gids));
}

inline std::span<const uint8_t> BytesOf(const std::string& Text) {
    return {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()};
}

inline const TTilesetFileReader& NoTilesetFiles() {
    static const TTilesetFileReader Reader = [](const std::string& Source) {
        return Result<std::vector<uint8_t>>(Error{"Cannot open file " + Source});
    };
    return Reader;
}

inline std::vector<uint8_t> PlaneBytes(const TMapPlanes& Planes) {
    const auto* First = reinterpret_cast<const uint8_t*>(&Planes);
    return {First, First + sizeof Planes};
}

// The first byte of the planes where Got and Expected differ, or an empty string.
inline std::string FirstDifference(const TMapPlanes& Got, const TMapPlanes& Expected) {
    const std::vector<uint8_t> A = PlaneBytes(Got), B = PlaneBytes(Expected);
    for (size_t I = 0; I < A.size(); ++I) {
        if (A[I] == B[I]) continue;
        const size_t Cell = I % MapCells;
        return std::string(I < MapCells ? "MapLow" : "MapHigh") + " of column " +
               std::to_string(Cell % MapColumns) + ", row " + std::to_string(Cell / MapColumns) +
               ": " + std::to_string(A[I]) + " instead of " + std::to_string(B[I]);
    }
    return "";
}

}  // namespace vormel::test
