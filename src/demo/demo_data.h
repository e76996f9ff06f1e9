#pragma once
// A demo overworld made entirely by our own code, the same bytes on every run: a tile set that
// reads as an overworld, a 32 x 256-cell map of a long continent, and a 0x80200-byte headered
// ROM that holds that map and four palette rows where the editor looks for them, and boots on an
// SNES to show the map (demo_layout.h).

#include <cstdint>
#include <vector>

#include "map/tile_entry.h"

namespace vormel {

// 65,536 bytes: 1,024 tiles of 8 x 8 colour numbers 0 to 15.
std::vector<uint8_t> MakeDemoGraphics();

// The demo map's two planes.
TMapPlanes MakeDemoPlanes();

// The demo ROM file: 0x80200 bytes, non-zero filler where no free space should be, the boot
// program and its vectors, the planar tiles, the pointer block, the palette rows, both
// compressed planes and the internal header with its checksum.
std::vector<uint8_t> MakeDemoRom();

}  // namespace vormel
