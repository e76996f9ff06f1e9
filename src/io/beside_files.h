#pragma once
// What the search for the backups beside a file asks of the system: the names in a folder, a look
// at one of them that never follows a link and never blocks, the identity of a file, and the
// removal of a name. One backend per system; the rules of what counts as a backup of ours are
// shared (interrupted_saves.cpp). Internal to src/io.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/file_identity.h"

namespace vormel::io {

// Whether a running save holds a file: Untestable where the file system has no working lock.
enum class TLockState { Free, Held, Untestable };

struct TBesideFile {
    bool Exists = false;   // false: gone since the folder was listed
    bool Regular = false;  // a regular file itself (no symbolic link, FIFO, folder or device)
    uint64_t Links = 0;
    int64_t Size = 0;
    TFileIdentity Identity;  // of the file looked at
    // Whether the file's owner (ours when the file is gone) can read it: the copy is owned by
    // that owner, or by its group with the group's read permission.
    bool OwnerMayRead = false;
    TLockState Lock = TLockState::Free;
    bool Read = false;  // whether Bytes holds the whole of it
    // Its first bytes, at most ReadUpTo of them, when it is a regular file.
    std::vector<uint8_t> Bytes;
};

// The names of the entries of Folder ("." and ".." left out); none when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& Folder);

// Looks at the entry Base of Folder, beside the file FileName (links followed; it may be gone),
// reading at most its first ReadUpTo bytes when it is a regular file.
TBesideFile LookAtBesideFile(const std::string& Folder, const std::string& Base,
                             const std::string& FileName, int64_t ReadUpTo);

// The identity of the file Name leads to (links followed), when it exists.
std::optional<TFileIdentity> IdentityOfNamedFile(const std::string& Name);

// Removes the name (no link followed); 0, or the error. A name already gone is no error.
int RemoveName(const std::string& Name);

}  // namespace vormel::io
