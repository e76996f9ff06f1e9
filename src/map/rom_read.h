#pragma once
// Reading a ROM file from disk for a load or a save: the whole file, refused before a byte is
// read when it is larger than MaxRomFileSize, so a huge file costs neither time nor memory.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace vormel {

// The whole ROM file FileName. Errors name ShownName: "Cannot open file NAME" with the reason,
// no regular file, a failed read, and a file larger than MaxRomFileSize (its size and the cap).
Result<std::vector<uint8_t>> ReadRomFile(const std::string& FileName, const std::string& ShownName);
Result<std::vector<uint8_t>> ReadRomFile(const std::string& FileName);

}  // namespace vormel
