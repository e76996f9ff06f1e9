#pragma once
// Edits of the demo that the emulator check and the save tests share: maps painted as a user
// would, and the filling of a ROM's free room so that the next save must grow the file.

#include <cstdint>
#include <vector>

#include "map/tile_entry.h"

namespace vormel::test {

// The demo map with a few cells painted in view at the top rows 0, 100 and 228, with mirrors,
// palettes 4 to 7 and tiles from the whole 1,024.
TMapPlanes DemoWithAFewCellsPainted();

// The demo map changed in most cells, with every mirroring, the priority bit, palettes 0 to 7 and
// tile numbers from all four quarters of the 1,024, in patterns that compress poorly: its streams
// are longer than the demo's.
TMapPlanes DemoEditedInManyCells();

// Every zero byte from 0x80200 on that is not part of the streams the pointer block names
// becomes non-zero, so that a save finds room only where it clears the old streams. Image must
// load.
void FillRoomOutsideTheStreams(std::vector<uint8_t>& Image);

// The 16,384 bytes of Planes, MapLow first, as vormel-map write reads them.
std::vector<uint8_t> PlanesFile(const TMapPlanes& Planes);

}  // namespace vormel::test
