#pragma once
// The wording of the whole-file read's refusals, the same from every backend. Internal to src/io.

#include <cstdint>
#include <string>

#include "base/result.h"

namespace vormel::io {

// "Cannot open file NAME: it is 20,000,000 bytes long, larger than the ... bytes such a file may
// have."
Error TooLarge(const std::string& ShownName, int64_t Size, int64_t MaxBytes);
// The file grew past MaxBytes while it was read.
Error GrewPastCap(const std::string& ShownName, int64_t MaxBytes);
// "Cannot open file NAME: REASON"
Error CannotOpen(const std::string& ShownName, const std::string& Reason);
// "Cannot read file NAME: REASON"
Error CannotRead(const std::string& ShownName, const std::string& Reason);
// "Cannot open file NAME: it is KIND, not a regular file."
Error NotRegular(const std::string& ShownName, const std::string& Kind);

}  // namespace vormel::io
