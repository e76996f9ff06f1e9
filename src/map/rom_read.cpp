/*
 * Sends both overloads to one size-capped read of the whole file; the one-name form shows the file
 * name itself in errors.
 */
#include "map/rom_read.h"

#include "io/file_read.h"
#include "map/rom_layout.h"

namespace vormel {

Result<std::vector<uint8_t>> ReadRomFile(const std::string& FileName,
                                         const std::string& ShownName) {
    return ReadWholeFile(FileName, ShownName, MaxRomFileSize);
}

Result<std::vector<uint8_t>> ReadRomFile(const std::string& FileName) {
    return ReadRomFile(FileName, FileName);
}

}  // namespace vormel
