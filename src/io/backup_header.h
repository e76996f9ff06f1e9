#pragma once
// The small header every backup copy of a save in place starts with, and by which a later save
// knows the copy for one of ours: a marker no other file begins with, the identity of the file
// it is a copy of (so that a save through any of its hard links finds it), the file's name in
// its folder (so that the copy is found when the file itself is gone), and the length of the
// contents that follow. A file without a whole, well-formed header is no backup of ours,
// whatever its name. Internal to src/io.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vormel::io {

struct TBackupHeader {
    uint64_t Device = 0;  // of the file copied, as its TFileIdentity gives them
    uint64_t Inode = 0;
    std::string Base;           // the file's name in its folder when it was copied
    uint64_t ContentsSize = 0;  // bytes of the file's contents after the header
};

// The header's bytes, to be written before the contents.
std::vector<uint8_t> BackupHeaderBytes(const TBackupHeader& Header);

// The header at the start of File and where the contents begin (HeaderSize), when File starts
// with a whole header and holds exactly ContentsSize bytes after it; otherwise nothing.
struct TParsedBackup {
    TBackupHeader Header;
    size_t HeaderSize = 0;
};
std::optional<TParsedBackup> ParseBackup(std::span<const uint8_t> File);

// The header alone, from the first bytes of a file (at least the header's; what follows it is
// not looked at): for a first look that need not read a large file whole.
std::optional<TParsedBackup> ParseBackupStart(std::span<const uint8_t> Start);

// More bytes than any header of ours takes.
inline constexpr size_t MaxBackupHeaderSize = 8192;

}  // namespace vormel::io
