#pragma once
// Outputs that are no file to replace but a descriptor the program was given. A name such as
// /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N (or a link that leads to one) stands for
// descriptor N, whatever it is open on: a terminal, a pipe, or a file a redirect opened. Such an
// output is written through the descriptor as a stream, so a redirect that appends gets the bytes
// appended, a pipe gets the bytes, and the file behind a redirect is never replaced.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace vormel {

// The descriptor of this process that FileName stands for; nullopt when it names a file.
std::optional<int> OutputDescriptorOf(const std::string& FileName);

// Whether FileName stands for standard output (descriptor 1, or one open on the same file, pipe
// or terminal), which then cannot also carry a command's report.
bool IsStandardOutputName(const std::string& FileName);

// Writes all of Bytes to descriptor Fd where it stands (at its end when it was opened to
// append). Errors name FileName and say how many bytes went out before the failure: a stream
// cannot be taken back ("Cannot write to NAME (descriptor N): ...", of kind NothingWritten when
// none did, or "... Only the first K of M bytes were written.").
Status WriteToDescriptor(int Fd, const std::string& FileName, std::span<const uint8_t> Bytes);

}  // namespace vormel
