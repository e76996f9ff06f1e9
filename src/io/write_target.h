#pragma once
// What the two ways of a durable write share: the file written, how failures are worded, the
// names of the files made beside it, and the sync of its folder. Internal to src/io.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "io/file_identity.h"
#include "io/posix_file.h"

namespace vormel::io {

// How the failures of one kind of write are worded: Failed + what failed + Unchanged.
struct TWording {
    std::string Failed;     // "Cannot save "NAME": "
    std::string Unchanged;  // " The file is unchanged."
};

struct TWriteTarget {
    std::string RealName;  // the file written, no link
    std::string ShownName;
    TNameParts Parts;  // of RealName
    bool Exists = false;
    struct stat Original {};                // when it exists
    mode_t Mode = 0;                        // the permission bits the new contents get
    std::optional<TFileIdentity> Expected;  // the file as it was read, when it was
};

// The refusal when the file is no longer what was read ("the file changed while it was being
// saved; nothing was written."); empty when it is, or when nothing was read.
std::string ChangedSinceRead(const TWriteTarget& Target, const TWording& Say);

// The longest name the folder takes.
long FolderNameMax(const std::string& Folder);

// A name pattern beside Base for mkstemp: ".BASE.KIND-XXXXXX" when it fits NameMax bytes,
// otherwise ".vormel-HASH.KIND-XXXXXX" with a hash of Base, so it still belongs to Base alone.
std::string BesideNamePattern(const std::string& Base, const std::string& Kind, long NameMax);

// fsync of the folder, so that a rename, a new or a removed name in it is on disk. A file system
// that cannot sync a folder (EINVAL) gives no stronger guarantee, so that is no failure.
// Returns 0 or the error.
int SyncFolder(const std::string& Folder);

}  // namespace vormel::io
