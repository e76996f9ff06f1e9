#pragma once
// Inputs of the benchmarks, all made by our own code and the same on every run: the demo's
// typical map, a worst-case map and ROM images of each size class. Files go into the tests'
// temporary folders (support/temp_dir.h) and are written with their writer (support/rom_builder.h).

#include <cstdint>
#include <string>
#include <vector>

#include "map/palette.h"
#include "map/tile_entry.h"
#include "render/tile_store.h"

namespace vormel::bench {

// The demo map's planes.
const TMapPlanes& TypicalPlanes();

// The most expensive map for the coder and the rasteriser: both planes follow the pattern
// x, y, y (x unlike y and unlike the byte before it), which the encoder turns into a literal of
// one and a run of two for every three cells, the longest stream a plane can give; every
// attribute byte mirrors its cell both ways and the palettes go round all eight.
const TMapPlanes& WorstPlanes();

// The demo tile set and the palette the demo ROM loads to.
const TTileStore& DemoTileStore();
const TPaletteTable& DemoPalette();

// The demo ROM file (0x80200 bytes).
const std::vector<uint8_t>& DemoRom();

enum class TFiller {
    Constant,  // one non-zero byte everywhere past the demo ROM, but the last bank
    Dense,     // pseudo-random bytes with many short zero runs, but the last bank
};

// The demo ROM grown to Size (a size class) with Filler past its end. When Size is larger than
// the demo ROM, the last bank is all zero and is the only room a save can find. Dense filler
// never contains AbsentByte, so memchr for it reads every byte.
std::vector<uint8_t> MakeRomOfSize(int64_t Size, TFiller Filler);
inline constexpr uint8_t AbsentByte = 0xA5;

// The number of bytes a save of the typical map asks FindFreeSpace for.
int32_t TypicalStreamPairLength();

// Ends the run with Message on standard error; inputs that cannot be made leave nothing to time.
[[noreturn]] void Die(const std::string& Message);

}  // namespace vormel::bench
