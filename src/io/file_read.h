#pragma once
// Whole-file reads with the checks the editor needs on users' files: only regular files are
// read (a FIFO or device is refused without blocking), and every read has a size cap checked
// before a byte is read, so a huge file is refused at once. Every error message names the file
// and ends with the system's reason where there is one.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "io/file_identity.h"

namespace vormel {

// The open error every command reports for a file it cannot open: "Cannot open file NAME".
std::string CannotOpenMessage(const std::string& FileName);

// The cap of a read that names none: every file offset of the format is a signed 32-bit number.
inline constexpr int64_t DefaultReadCap = 0x7FFFFFFF;

// Reads the whole regular file, at most MaxBytes long. Errors: "Cannot open file NAME" (with the
// system's reason) when it cannot be opened; a message naming it when it is not a regular file,
// when a read fails, and when it is larger than MaxBytes (with its size and the cap, found by
// fstat before anything is read, or when it grows past the cap while it is read). ShownName,
// when given, is the name used in messages.
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName,
                                           int64_t MaxBytes = DefaultReadCap);
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName,
                                           const std::string& ShownName,
                                           int64_t MaxBytes = DefaultReadCap);

// The first bytes of a regular file and the size of the whole.
struct TFileStart {
    std::vector<uint8_t> Bytes;  // the first min(Count, FileSize) bytes
    int64_t FileSize = 0;
};

// Reads only the first Count bytes of the regular file FileName, however long it is, with the
// errors of ReadWholeFile (but for the size cap, which a read of its start needs none of).
Result<TFileStart> ReadFileStart(const std::string& FileName, const std::string& ShownName,
                                 size_t Count);

struct TFileRead {
    std::vector<uint8_t> Bytes;
    TFileIdentity Identity;  // of the file as it was read
};

// ReadWholeFile that also gives the identity of what was read, for a write that must not replace
// a file another program has written since. A file that changes while it is read is refused
// ("Cannot read file NAME: it changed while it was read.").
Result<TFileRead> ReadWholeFileWithIdentity(const std::string& FileName,
                                            const std::string& ShownName,
                                            int64_t MaxBytes = DefaultReadCap);

// Resolves symbolic links (and relative parts) to the absolute name of the file they lead to;
// the absolute name itself when it is no link. Fails with "Cannot open file NAME" and the
// reason when the file, or a link's target, does not exist.
Result<std::string> ResolveFileName(const std::string& FileName);

// Fails with "Cannot open file NAME" when the file cannot be opened for reading and writing,
// and with a message naming it when it is not a regular file. Opens nothing that could block
// (FIFO) and writes nothing. ShownName, when given, is the name used in messages.
Status CheckWritable(const std::string& FileName);
Status CheckWritable(const std::string& FileName, const std::string& ShownName);

// Whether both names exist and are the same file (links followed; a standard stream's name, such
// as /dev/stdout, is the file the stream is open on), so that a command can refuse to write its
// output over one of its inputs.
bool IsSameFile(const std::string& First, const std::string& Second);

}  // namespace vormel
