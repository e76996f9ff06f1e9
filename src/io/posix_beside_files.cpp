/*
 * Lists a folder's names and examines or removes single files in it for the search for backups.
 * LookAtBesideFile starts with lstat, then puts its questions about kind, size, lock and contents
 * to one open descriptor, so that they concern the same file even if the name is given to another.
 * It returns early at what it cannot learn, with the fields filled so far.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "io/beside_files.h"
#include "io/posix_file.h"

namespace vormel::io {

namespace {

// A flock lock belongs to the open file, not to the process, so a backup this very process holds
// through another open also tests as Held.
TLockState LockStateOf(int Fd) {
    // A shared lock is refused only while a writer holds the exclusive one, and two processes
    // testing at once do not take each other for writers.
    for (;;) {
        if (::flock(Fd, LOCK_SH | LOCK_NB) == 0) {
            ::flock(Fd, LOCK_UN);
            return TLockState::Free;
        }
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? TLockState::Held : TLockState::Untestable;
    }
}

// A copy with the same owner passes whatever its mode; otherwise the group must match and have the
// read bit. In the file's group, another owner's copy passes with mode 0640 and fails with 0600.
// When the file is gone, the process's own ids stand in for its ids.
bool OwnerMayRead(const struct stat& Copy, const std::string& FileName) {
    struct stat File;
    uid_t Owner = ::geteuid();
    gid_t Group = ::getegid();
    if (::stat(FileName.c_str(), &File) == 0) {
        Owner = File.st_uid;
        Group = File.st_gid;
    }
    return Copy.st_uid == Owner || (Copy.st_gid == Group && (Copy.st_mode & S_IRGRP) != 0);
}

// Fills Bytes from the start of Fd; false when a read fails or the file ends first.
bool ReadExactly(int Fd, std::vector<uint8_t>& Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        ssize_t Got =
            ::pread(Fd, Bytes.data() + Done, Bytes.size() - Done, static_cast<off_t>(Done));
        if (Got < 0 && errno == EINTR) continue;
        if (Got <= 0) return false;
        Done += static_cast<size_t>(Got);
    }
    return true;
}

}  // namespace

std::vector<std::string> FolderNames(const std::string& Folder) {
    struct TCloseDir {
        void operator()(DIR* Open) const { ::closedir(Open); }
    };
    std::vector<std::string> Names;
    std::unique_ptr<DIR, TCloseDir> Dir(::opendir(Folder.c_str()));
    // A folder that cannot be opened looks like an empty one to the caller.
    if (!Dir) return Names;
    while (const dirent* Entry = ::readdir(Dir.get())) {
        const std::string Name = Entry->d_name;
        if (Name != "." && Name != "..") Names.push_back(Name);
    }
    return Names;
}

TBesideFile LookAtBesideFile(const std::string& Folder, const std::string& Base,
                             const std::string& FileName, int64_t ReadUpTo) {
    TBesideFile Seen;
    const std::string Name = Folder + "/" + Base;
    struct stat Info;
    if (::lstat(Name.c_str(), &Info) != 0) return Seen;
    Seen.Exists = true;
    Seen.Links = Info.st_nlink;
    Seen.Size = Info.st_size;
    if (!S_ISREG(Info.st_mode)) return Seen;
    // The name may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a
    // FIFO from blocking the open.
    TFd File(::open(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Unreadable to us, it is still a regular file: whose it is decides what it is.
    if (!File.IsOpen() || ::fstat(File.Get(), &Info) != 0) {
        Seen.Regular = true;
        Seen.OwnerMayRead = OwnerMayRead(Info, FileName);
        return Seen;
    }
    Seen.Regular = S_ISREG(Info.st_mode);
    Seen.Links = Info.st_nlink;
    Seen.Size = Info.st_size;
    Seen.Identity = IdentityOf(Info);
    Seen.OwnerMayRead = OwnerMayRead(Info, FileName);
    if (!Seen.Regular) return Seen;
    Seen.Lock = LockStateOf(File.Get());
    // With ReadUpTo 4096, a file of 5000 bytes yields its first 4096 and Read becomes false; one
    // of 300 is read whole and Read becomes true.
    Seen.Bytes.resize(static_cast<size_t>(std::min<int64_t>(Info.st_size, ReadUpTo)));
    if (!ReadExactly(File.Get(), Seen.Bytes)) {
        Seen.Bytes.clear();
        return Seen;
    }
    Seen.Read = Seen.Bytes.size() == static_cast<size_t>(Info.st_size);
    return Seen;
}

std::optional<TFileIdentity> IdentityOfNamedFile(const std::string& Name) {
    struct stat Info;
    if (::stat(Name.c_str(), &Info) != 0) return std::nullopt;
    return IdentityOf(Info);
}

int RemoveName(const std::string& Name) {
    // A name that is already gone counts as removed.
    if (::unlink(Name.c_str()) == 0 || errno == ENOENT) return 0;
    return errno;
}

}  // namespace vormel::io
