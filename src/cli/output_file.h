#pragma once
// Writing the files the companion produces (plane dumps, streams, pictures, the demo) so that a
// refused or failed command never leaves a partial file: the bytes go to a temporary file in the
// target's folder, are synced and then renamed over the target in one step.

#include <cstdint>
#include <span>
#include <string>

#include "map/result.h"

namespace vormel {

// Creates or replaces FileName with Bytes. An existing file keeps its permission bits, and a
// symbolic link is followed to the file it names (the link stays); a new file gets the usual
// permissions (0666 less the umask). Refuses, naming the file, a target that exists but is no
// regular file (a folder, FIFO or device: never opened, so nothing blocks), and reports every
// failed create, write, sync or rename with the system's reason. On failure the target is as it
// was and no temporary file is left behind.
Status WriteOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes);

// Whether both names exist and are the same file (links followed), so that a command can refuse
// to write its output over one of its inputs.
bool IsSameFile(const std::string& First, const std::string& Second);

}  // namespace vormel
