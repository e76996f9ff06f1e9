#pragma once
// Whole-file access with the checks the editor needs on users' files: only regular files are
// read (a FIFO or device is refused without blocking), and a replacement is written durably
// (temporary file in the same folder, full-length writes, fsync, rename, fsync of the folder).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/result.h"

namespace vormel {

// The open error every command reports for a file it cannot open: "Cannot open file NAME".
std::string CannotOpenMessage(const std::string& FileName);

// Reads the whole regular file. Errors: "Cannot open file NAME" (with the system's reason) when
// it cannot be opened, and a message naming it when it is not a regular file or a read fails.
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName);

// Resolves symbolic links to the file they name; the name itself when it is no link.
Result<std::string> ResolveFileName(const std::string& FileName);

// Fails with "Cannot open file NAME" when the regular file cannot be opened for writing.
Status CheckWritable(const std::string& FileName);

// Replaces the contents of the existing regular file RealName (no link) by Bytes, durably and
// atomically: the file holds either its old or its new contents whatever happens. Keeps the
// permission bits (and, where allowed, the owner). ShownName is used in messages.
Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName);

}  // namespace vormel
