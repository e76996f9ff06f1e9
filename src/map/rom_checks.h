#pragma once
// The checks and wording shared by the load and the save: whether the pointer block names
// bytes inside the file (ROM numbers in the messages are written by map/number_format.h).

#include <cstdint>
#include <string>

#include "map/rom_layout.h"

namespace vormel {

// Empty when a file of Size bytes can hold the palette rows and the pointer block and is no
// larger than MaxRomFileSize; otherwise a sentence saying why not.
std::string RomSizeProblem(int64_t Size);

// Empty when both pointers name bytes inside a file of FileSize bytes; otherwise a sentence
// saying which pointer names what: an address below 0x8000, an offset inside the copier header,
// or an offset at or past the end of the file.
std::string PointerBlockProblem(const TPointerBlock& Block, int64_t FileSize);

}  // namespace vormel
