#pragma once
// What the two ways of a durable write share: the file written, how failures are worded, the
// names of the files made beside it, and the sync of its folder. Internal to src/io.

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/beside_names.h"
#include "io/posix_file.h"
#include "io/save_wording.h"

namespace vormel::io {

struct TWriteTarget {
    std::string RealName;  // the file written, no link
    std::string ShownName;
    TNameParts Parts;  // of RealName
    bool Exists = false;
    struct stat Original {};  // when it exists: the file as it was locked
    mode_t Mode = 0;          // the permission bits the new contents get
    // The contents read under the lock, when they were: the file must still hold them when it
    // is replaced.
    const std::vector<uint8_t>* Expected = nullptr;
};

// The refusal when the file is no longer the one locked or no longer holds the contents read
// ("the file changed while it was being saved; nothing was written."); empty when it is, or when
// nothing was read.
std::string ChangedSinceRead(const TWriteTarget& Target, const TWording& Say);

// Whether the open file holds exactly Contents (read from its start).
bool HoldsExactly(int Fd, std::span<const uint8_t> Contents);

// The longest name the folder takes.
long FolderNameMax(const std::string& Folder);

// fsync of the folder, so that a rename, a new or a removed name in it is on disk. A file system
// that cannot sync a folder (EINVAL) gives no stronger guarantee, so that is no failure.
// Returns 0 or the error.
int SyncFolder(const std::string& Folder);

}  // namespace vormel::io
