#pragma once
// The editor's 256-colour table and its filling from the ROM's four palette rows.

#include <cstdint>

#include "map/rom_stream.h"

namespace vormel {

struct TPaletteColor {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    friend bool operator==(const TPaletteColor&, const TPaletteColor&) = default;
};

inline constexpr int PaletteEntries = 256;

// Entries are numbered 1 to 256; entry n is Entries[n - 1]. The colour of pixel value x in
// palette P is entry 16 P + x.
struct TPaletteTable {
    TPaletteColor Entries[PaletteEntries];
    TPaletteColor& Entry(int Number) { return Entries[Number - 1]; }
    const TPaletteColor& Entry(int Number) const { return Entries[Number - 1]; }
};

// File offsets in a headered file; a file without the copier header holds each row 512 bytes
// earlier (map/rom_form.h).
inline constexpr int32_t PaletteRowOffsets[4] = {0x3610, 0x361E, 0x362C, 0x363A};
inline constexpr int PaletteRowFirstEntries[4] = {65, 81, 97, 113};
inline constexpr int PaletteRowWords = 17;
inline constexpr int64_t PaletteRowsEnd = 0x363A + 2 * PaletteRowWords;  // one past row 4

// SNES BGR555 word (bits 0-4 red, 5-9 green, 10-14 blue) to 8-bit channels of v * 8.
void SnesColorToBgr(uint16_t Word, TPaletteColor& Entry);

// Clears entries 1 to 255 (256 is left alone), then reads the four rows of 17 words in order (at
// their places in the stream's file, by its size's form),
// so that each row's first word overwrites the previous row's 17th. Returns whether all rows
// lay inside the file; words past its end read as 0.
bool LoadPalette(TRomStream& Stream, TPaletteTable& Table);

}  // namespace vormel
