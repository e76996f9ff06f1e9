#pragma once
// Whole-file access with the checks the editor needs on users' files: only regular files are
// read (a FIFO or device is refused without blocking), and a replacement is written durably
// (temporary file in the same folder, full-length writes, fsync, rename, fsync of the folder).
// Every error message names the file and ends with the system's reason where there is one.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/result.h"
#include "map/rom_layout.h"

namespace vormel {

// The open error every command reports for a file it cannot open: "Cannot open file NAME".
std::string CannotOpenMessage(const std::string& FileName);

// Every file offset of the format is a signed 32-bit number, so no larger file is read.
inline constexpr int64_t MaxFileSize = MaxRomFileSize;

// Reads the whole regular file. Errors: "Cannot open file NAME" (with the system's reason) when
// it cannot be opened, and a message naming it when it is not a regular file, is larger than
// MaxFileSize or a read fails. ShownName, when given, is the name used in messages.
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName);
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName,
                                           const std::string& ShownName);

// Resolves symbolic links (and relative parts) to the absolute name of the file they lead to;
// the absolute name itself when it is no link. Fails with "Cannot open file NAME" and the
// reason when the file, or a link's target, does not exist.
Result<std::string> ResolveFileName(const std::string& FileName);

// Fails with "Cannot open file NAME" when the file cannot be opened for reading and writing,
// and with a message naming it when it is not a regular file. Opens nothing that could block
// (FIFO) and writes nothing. ShownName, when given, is the name used in messages.
Status CheckWritable(const std::string& FileName);
Status CheckWritable(const std::string& FileName, const std::string& ShownName);

// Replaces the contents of the existing regular file RealName (no link) by Bytes, durably and
// atomically: the file holds either its old or its new contents whatever happens. Keeps the
// permission bits (and, where allowed, the owner). ShownName is used in messages.
// On any failure before the rename the temporary file is removed and RealName is untouched.
// The one failure after the rename, a folder that cannot be synced, is reported with a message
// that says the new contents are in place.
Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName);

}  // namespace vormel
