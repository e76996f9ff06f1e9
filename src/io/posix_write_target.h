#pragma once
// What the POSIX backend's two ways of a durable write share (save_backend.h): what it keeps of
// the locked target, the recheck before the replacement, the folder's name length limit and its
// sync. Internal to src/io.

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/beside_names.h"
#include "io/posix_file.h"
#include "io/posix_temporary_file.h"
#include "io/save_backend.h"
#include "io/save_wording.h"

namespace vormel::io {

struct TBackendNewFile {
    TTemporaryFile Temp;
};

struct TBackendTarget {
    struct stat Original {};  // when the file exists: as it was locked
    mode_t Mode = 0;          // the permission bits the new contents get
    TFd Held;                 // the descriptor that holds the lock, until the end of the write
};

// The refusal when the file is no longer the one locked or no longer holds the contents read
// ("the file changed while it was being saved; nothing was written."); empty when it is, or when
// nothing was read.
std::string ChangedSinceRead(const TSaveTarget& Target, const TWording& Say);

// Whether the open file holds exactly Contents (read from its start).
bool HoldsExactly(int Fd, std::span<const uint8_t> Contents);

// The longest name the folder takes.
long FolderNameMax(const std::string& Folder);

// fsync of the folder, so that a rename, a new or a removed name in it is on disk. A file system
// that cannot sync a folder (EINVAL) gives no stronger guarantee, so that is no failure.
// Returns 0 or the error.
int SyncFolder(const std::string& Folder);

}  // namespace vormel::io
