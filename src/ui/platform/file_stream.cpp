#include "ui/platform/file_stream.h"

#include "io/file_read.h"

namespace vormel {

TFileStream::TFileStream(const std::string& FileName) : Name(FileName) {
    Result<std::vector<uint8_t>> Read = ReadWholeFile(FileName);
    if (!Read) throw EFileError(Read.error());
    Contents = std::move(Read.value());
}

}  // namespace vormel
