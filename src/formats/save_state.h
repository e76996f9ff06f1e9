#pragma once
// The video memory inside an emulator's save state, so that the game's tiles can be taken from
// one key press in the emulator instead of a debugger's dump. Read are snes9x's snapshot (plain,
// and gzipped as its desktop programs write their slot files), RetroArch's container around a
// core's state (plain and RZIP-compressed), bsnes-mercury's libretro state (Balanced profile) and
// Mednafen's states of both its SNES modules (gzipped). Every layout is checked before it is
// trusted: a state of another emulator, version or profile is refused, naming what was found.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vormel {

// The largest state file read, and the most a compressed state may inflate to (every format
// read here is below one MiB).
inline constexpr int64_t SaveStateCap = 8 << 20;

struct TStateVideoMemory {
    std::vector<uint8_t> Vram;  // 65,536 bytes in the SNES's byte-address order
    std::string Found;          // what the file is, for a report: "a snes9x snapshot (version 12)"
};

// The video memory of the state File, read from the file FileName (named in every refusal):
// refused when File is no state of the formats above, when its video memory is missing, of
// another size or cut short, or when it inflates to more than SaveStateCap bytes.
Result<TStateVideoMemory> VideoMemoryFromSaveState(std::span<const uint8_t> File,
                                                   const std::string& FileName);

}  // namespace vormel
