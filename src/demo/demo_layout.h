#pragma once
// Where the demo ROM keeps what, as file offsets of the 0x80200-byte file (header included):
//
//   0x00000-0x001FF  copier header
//   0x00200-0x0360F  boot program ($00:8000), up to the palette rows, the rest filler
//   0x03610-0x0365B  palette region, read as four overlapping rows of 17 words
//   0x081C0-0x081DF  internal header ($00:FFC0): title, LoROM, size, checksum
//   0x081E0-0x081FF  vectors ($00:FFE0): reset and NMI point into the boot program
//   0x08200-0x101FF  the 1,024 tiles in SNES 4-bit planar form ($01:8000), graphics.bin's tiles
//   0x25E72, 0x25E79, 0x25E8D  the pointer block
//   0x60200-...      both map streams, back to back ($0C:8000)
//   everything else  non-zero filler
//
// A save clears the old streams, writes the pointer block and fills room from 0x80200 on (or a
// growth past the end); the program, the tiles and the header lie outside all of these.
// The boot program (demo_boot.s) names the same places.

#include <cstdint>

namespace vormel::demo {

inline constexpr int32_t BootProgramOffset = 0x200;
inline constexpr int32_t BootProgramLimit = 0x3610;  // the first palette row
// The internal header lies at 0x81C0 (formats/internal_header.h), its 32 bytes right before
// the vectors.
inline constexpr int32_t VectorsOffset = 0x81E0;
inline constexpr int32_t VectorsSize = 0x20;
inline constexpr int32_t PlanarTilesOffset = 0x8200;
inline constexpr int32_t PlanarTilesSize = 0x8000;

inline constexpr uint8_t StreamBank = 0x0C;
inline constexpr uint16_t StreamAddress = 0x8000;

// Work RAM ($7E:0000 on) of the running program: the map row shown at the top of the screen,
// 0 to 228, and 0xFF until the map is on screen.
inline constexpr uint32_t TopRowWorkRamAddress = 0x0000;
inline constexpr int LastTopRow = 228;

}  // namespace vormel::demo
