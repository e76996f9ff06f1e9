#pragma once
// A dump of the SNES's 64 KiB of video memory, as emulators' debuggers save it, and the 1,024
// background tiles it holds from a character base on. The background's character base register
// gives the base in steps of 0x2000 bytes (some debuggers show it as a word address, half the byte
// address); the 4bpp tiles follow it, tile t at base + 32t, wrapping at the end of the memory.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vormel {

inline constexpr int64_t VramDumpBytes = 0x10000;      // 65,536
inline constexpr uint32_t CharacterBaseStep = 0x2000;  // bytes

// The byte address of a character base given as a byte address or as a word address (shown in
// Name, the option it came from). Refuses a value that is no multiple of the step or lies outside
// the video memory, with a message naming the option and the value.
Result<uint32_t> CharacterBaseFromByteAddress(uint64_t ByteAddress, const std::string& Name);
Result<uint32_t> CharacterBaseFromWordAddress(uint64_t WordAddress, const std::string& Name);

// The 32,768 planar bytes of 1,024 tiles from Base (a valid character base) on, wrapping at
// 65,536. Refuses a dump of any size but 65,536 bytes, naming FileName and the size.
Result<std::vector<uint8_t>> PlanarTilesFromVram(std::span<const uint8_t> Dump, uint32_t Base,
                                                 const std::string& FileName);

// The same tiles unpacked to one colour number per pixel: the 65,536 bytes of graphics.bin.
Result<std::vector<uint8_t>> TilesFromVram(std::span<const uint8_t> Dump, uint32_t Base,
                                           const std::string& FileName);

}  // namespace vormel
