#pragma once
// Reading a ROM's map and palette as a load does, with the checks that keep a bad file from
// being half-loaded. Everything is decoded into copies and handed back only when the whole
// file passed, so a refused load leaves the caller's state exactly as it was.

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "map/palette.h"
#include "map/plane_decoder.h"
#include "map/rom_layout.h"
#include "map/tile_entry.h"

namespace vormel {

struct TLoadedMap {
    TPointerBlock Pointers;
    TMapPlanes Planes;         // the previous planes with the decoded streams written over them
    TPaletteTable Palette;     // the previous table after LoadPalette
    uint32_t LowConsumed = 0;  // stream bytes MapLow used
    uint32_t HighConsumed = 0;
    TDecodeEnd LowEnd = TDecodeEnd::PlaneFull;
    TDecodeEnd HighEnd = TDecodeEnd::PlaneFull;
};

// Refuses, with a message naming FileName, a file too short for the pointer block or the palette
// rows, or whose pointer fields name no byte inside the file (address below 0x8000, offset inside
// the copier header, offset at or past the end). Returns the pointer block otherwise. A file with
// and one without the copier header are read each in its own form (map/rom_form.h).
Result<TPointerBlock> ValidateRomLayout(std::span<const uint8_t> Image,
                                        const std::string& FileName);

// The whole load on an in-memory image: pointer block, MapLow, MapHigh, palette. Previous planes
// and palette are the starting contents (a stream ending early keeps the rest of a plane, and
// entry 256 of the palette is never written). Refuses, besides ValidateRomLayout's cases, a
// stream that runs into the end of the file before its plane is complete.
Result<TLoadedMap> LoadMapFromRom(std::span<const uint8_t> Image, const std::string& FileName,
                                  const TMapPlanes& PreviousPlanes,
                                  const TPaletteTable& PreviousPalette);

// The first load after the program starts, before which planes and palette are all zero: what
// the editor's first load gives and what vormel-map's commands read from a ROM.
Result<TLoadedMap> LoadFirstMapFromRom(std::span<const uint8_t> Image, const std::string& FileName);

}  // namespace vormel
