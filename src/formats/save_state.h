#pragma once
// The video memory inside an emulator's save state, so that the game's tiles can be taken from
// one key press in the emulator instead of a debugger's dump. Read are snes9x's snapshot (plain,
// and gzipped as its desktop programs write their slot files), RetroArch's container around a
// core's state (plain and RZIP-compressed), bsnes-mercury's libretro state (Balanced profile) and
// Mednafen's states of both its SNES modules (gzipped). Every layout is checked before it is
// trusted: a state of another emulator, version or profile is refused, naming what was found.

#include <cstdint>
#include <optional>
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

// What the ROM a state was saved with tells of the state's layout: the cartridge RAM its header
// declares (formats/internal_header.h), which comes before the video memory in bsnes-mercury's
// state. Unknown, the RAM is judged from the state's size.
struct TStateRom {
    std::optional<int64_t> CartridgeRamBytes;
};

// The video memory of the state File, read from the file FileName (named in every refusal):
// refused when File is no state of the formats above, when its video memory is missing, of
// another size or cut short, when it inflates to more than SaveStateCap bytes, and when its
// layout does not fit the cartridge RAM of Rom.
Result<TStateVideoMemory> VideoMemoryFromSaveState(std::span<const uint8_t> File,
                                                   const std::string& FileName,
                                                   const TStateRom& Rom = {});

}  // namespace vormel
