/*
 * Reads the whole ROM in one call and turns a failed result into the exception that handlers
 * expect.
 */
#include "ui/platform/file_stream.h"

#include "map/rom_read.h"

namespace vormel {

TFileStream TFileStream::Rom(const std::string& FileName) {
    Result<std::vector<uint8_t>> Read = ReadRomFile(FileName);
    if (!Read) throw EFileError(Read.error());
    return TFileStream(FileName, std::move(Read.value()));
}

}  // namespace vormel
