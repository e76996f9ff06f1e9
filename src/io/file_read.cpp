#include "io/file_read.h"

#include "io/read_messages.h"
#include "text/count_format.h"

namespace vormel {

namespace io {

Error TooLarge(const std::string& ShownName, int64_t Size, int64_t MaxBytes) {
    return Error{CannotOpenMessage(ShownName) + ": it is " +
                 FormatCount(static_cast<uint64_t>(Size)) + " bytes long, larger than the " +
                 FormatCount(static_cast<uint64_t>(MaxBytes)) + " bytes such a file may have."};
}

Error GrewPastCap(const std::string& ShownName, int64_t MaxBytes) {
    return Error{CannotOpenMessage(ShownName) + ": it grew past the " +
                 FormatCount(static_cast<uint64_t>(MaxBytes)) +
                 " bytes such a file may have while it was read."};
}

Error CannotRead(const std::string& ShownName, const std::string& Reason) {
    return Error{"Cannot read file " + ShownName + ": " + Reason};
}

Error NotRegular(const std::string& ShownName, const std::string& Kind) {
    return Error{CannotOpenMessage(ShownName) + ": it is " + Kind + ", not a regular file."};
}

}  // namespace io

std::string CannotOpenMessage(const std::string& FileName) {
    return "Cannot open file " + FileName;
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName, int64_t MaxBytes) {
    return ReadWholeFile(FileName, FileName, MaxBytes);
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName,
                                           const std::string& ShownName, int64_t MaxBytes) {
    Result<TFileRead> Read = ReadWholeFileWithIdentity(FileName, ShownName, MaxBytes);
    if (!Read) return Read.failure();
    return std::move(Read.value().Bytes);
}

Status CheckWritable(const std::string& FileName) { return CheckWritable(FileName, FileName); }

}  // namespace vormel
