#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/descriptor_output.h"
#include "text/count_format.h"

namespace vormel {

// Windows has no /dev or /proc: only the two names a user most often gives, /dev/stdout and
// /dev/stderr, stand for the standard streams there. Every other such name is refused by the
// writer (durable_write.h), since it names no file the system could open.
std::optional<int> OutputDescriptorOf(const std::string& FileName) {
    if (FileName == "/dev/stdout") return 1;
    if (FileName == "/dev/stderr") return 2;
    return std::nullopt;
}

bool IsStandardOutputName(const std::string& FileName) { return FileName == "/dev/stdout"; }

Status WriteToDescriptor(int Fd, const std::string& FileName, std::span<const uint8_t> Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        const unsigned Chunk =
            static_cast<unsigned>(std::min<size_t>(Bytes.size() - Done, 1u << 30));
        const int Written = ::_write(Fd, Bytes.data() + Done, Chunk);
        if (Written <= 0) {
            const std::string Reason = std::strerror(Written < 0 ? errno : ENOSPC);
            const std::string Where = "Cannot write to " + FileName + " (descriptor " +
                                      std::to_string(Fd) + "): " + Reason + ".";
            if (Done == 0) return Error{Where, TRefusalKind::NothingWritten};
            return Error{Where + " Only the first " + FormatCount(Done) + " of " +
                         FormatCount(Bytes.size()) + " bytes were written."};
        }
        Done += static_cast<size_t>(Written);
    }
    return Ok{};
}

}  // namespace vormel
