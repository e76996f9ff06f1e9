/*
 * Derives edited demo maps from plain arithmetic on cell positions, so that they come out the same
 * on each run, and prepares ROM images and map files for saving. Both map makers start from fresh
 * demo planes and write through one helper that keeps the high and low planes in step.
 */
#include "demo/demo_edits.h"

#include <stdexcept>

#include "demo/demo_data.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"

namespace vormel::test {

namespace {

void SetCell(TMapPlanes& Planes, int Column, int Row, uint8_t High, uint8_t Low) {
    Planes.MapHigh[CellIndex(Column, Row)] = High;
    Planes.MapLow[CellIndex(Column, Row)] = Low;
}

// High byte of a cell; the caller stores the tile's low eight bits in the other plane. Tile must
// stay below 1,024, or its upper bits would run into the palette. The first painted cell has tile
// 0x137, palette 5 and FlipX: 0x40 | 0x14 | 0x01 = 0x55.
uint8_t Attribute(bool FlipX, bool FlipY, bool Priority, int Palette, int Tile) {
    return static_cast<uint8_t>((FlipY ? 0x80 : 0) | (FlipX ? 0x40 : 0) | (Priority ? 0x20 : 0) |
                                (Palette << 2) | (Tile >> 8));
}

}  // namespace

TMapPlanes DemoWithAFewCellsPainted() {
    TMapPlanes Planes = MakeDemoPlanes();
    int K = 0;
    for (int Row : {0, 13, 27, 100, 114, 127, 228, 241, 255}) {
        for (int Column : {0, 9, 31}) {
            ++K;
            int Tile = (0x137 * K) % 1024;
            SetCell(Planes, Column, Row, Attribute(K % 2, K % 3 == 0, false, 4 + K % 4, Tile),
                    static_cast<uint8_t>(Tile));
        }
    }
    return Planes;
}

TMapPlanes DemoEditedInManyCells() {
    TMapPlanes Planes = MakeDemoPlanes();
    for (int Row = 0; Row < MapRows; ++Row) {
        for (int Column = 0; Column < MapColumns; ++Column) {
            if ((Column + Row) % 5 == 0) continue;  // some of the demo stays
            int K = CellIndex(Column, Row) * 7 + Row / 3;
            int Tile = (K * 37) % 1024;
            // Rows 14 and 15 of each 16 take palettes 0 to 3, the others 4 to 7.
            int Palette = Row % 16 < 14 ? 4 + K % 4 : K % 4;
            SetCell(Planes, Column, Row, Attribute(K & 1, K & 2, K & 4, Palette, Tile),
                    static_cast<uint8_t>(Tile));
        }
    }
    return Planes;
}

void FillRoomOutsideTheStreams(std::vector<uint8_t>& Image) {
    Result<TLoadedMap> Loaded = LoadMapFromRom(Image, "demo.smc", TMapPlanes{}, TPaletteTable{});
    if (!Loaded) throw std::runtime_error(Loaded.error());
    const TLoadedMap& Map = Loaded.value();
    auto InStream = [&Map](int64_t I) {
        return (I >= Map.Pointers.LowOffset && I < Map.Pointers.LowOffset + Map.LowConsumed) ||
               (I >= Map.Pointers.HighOffset && I < Map.Pointers.HighOffset + Map.HighConsumed);
    };
    for (int64_t I = FreeSpaceStart; I < static_cast<int64_t>(Image.size()); ++I) {
        uint8_t& Byte = Image[static_cast<size_t>(I)];
        if (Byte == 0 && !InStream(I)) Byte = 0xA5;
    }
}

std::vector<uint8_t> PlanesFile(const TMapPlanes& Planes) {
    // Copies the struct as it lies in memory, so the order of its members is the order in the
    // file.
    const auto* Bytes = reinterpret_cast<const uint8_t*>(&Planes);
    return std::vector<uint8_t>(Bytes, Bytes + sizeof Planes);
}

}  // namespace vormel::test
