#include "io/durable_write.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "io/file_read.h"
#include "io/posix_file.h"

namespace vormel {

namespace {

using io::SystemReason;
using io::TFd;

// How the failures of one kind of write are worded: Failed + what failed + Unchanged.
struct TWording {
    std::string Failed;
    std::string Unchanged;
};

struct TTarget {
    std::string RealName;  // the file written, no link
    std::string ShownName;
    bool Exists = false;
    struct stat Original {};  // when it exists
    mode_t Mode = 0;          // the permission bits the new contents get
};

long FolderNameMax(const std::string& Folder) {
    long Max = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    return Max > 0 ? Max : NAME_MAX;
}

// A refused change of owner keeps the file ours, as any rewrite by its user would: only a
// privileged process may give a file away.
int KeepOwner(int Fd, const TTarget& Target) {
    if (!Target.Exists) return 0;
    if (Target.Original.st_uid == ::geteuid() && Target.Original.st_gid == ::getegid()) return 0;
    if (::fchown(Fd, Target.Original.st_uid, Target.Original.st_gid) != 0 && errno != EPERM) {
        return errno;
    }
    return 0;
}

// The rename is durable only once the folder is on disk. A file system that cannot sync a
// folder (EINVAL) gives no stronger guarantee, so that is no failure.
int SyncFolder(const std::string& Folder) {
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Dir.IsOpen()) return errno;
    if (::fsync(Dir.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

Status WriteDurably(const TTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say) {
    const io::TNameParts Parts = io::SplitName(Target.RealName);
    std::string TempName =
        Parts.Folder + "/" + TemporaryNamePattern(Parts.Base, FolderNameMax(Parts.Folder));
    TFd Temp(::mkostemp(TempName.data(), O_CLOEXEC));
    if (!Temp.IsOpen()) {
        return Error{Say.Failed + "no temporary file can be created in the folder " + Parts.Folder +
                     ": " + SystemReason(errno) + Say.Unchanged};
    }
    auto Abandon = [&](const std::string& Step, int Code) {
        Temp.Close();
        ::unlink(TempName.c_str());
        return Error{Say.Failed + Step + " failed: " + SystemReason(Code) + Say.Unchanged};
    };

    if (int Code = io::WriteAll(Temp.Get(), Bytes)) {
        return Abandon("writing the new contents to " + TempName, Code);
    }
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits, which
    // the mode then restores.
    if (int Code = KeepOwner(Temp.Get(), Target)) {
        return Abandon("keeping the owner of the file", Code);
    }
    if (::fchmod(Temp.Get(), Target.Mode) != 0) {
        return Abandon("keeping the permissions of the file", errno);
    }
    if (::fsync(Temp.Get()) != 0) return Abandon("syncing " + TempName + " to disk", errno);
    if (int Code = Temp.Close()) return Abandon("closing " + TempName, Code);
    if (::rename(TempName.c_str(), Target.RealName.c_str()) != 0) {
        return Abandon("replacing the file", errno);
    }
    if (int Code = SyncFolder(Parts.Folder)) {
        return Error{"The new contents were written to \"" + Target.ShownName +
                     "\", but its folder " + Parts.Folder + " could not be synced to disk: " +
                     SystemReason(Code) + " The new contents may be lost if the system stops now."};
    }
    return Ok{};
}

mode_t NewFileMode() {
    // The umask can only be read by setting it; only the single-threaded companion creates
    // files.
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// FNV-1a: a stable short name for a long base name.
uint64_t NameHash(const std::string& Text) {
    uint64_t Hash = 0xcbf29ce484222325ull;
    for (unsigned char C : Text) {
        Hash ^= C;
        Hash *= 0x100000001b3ull;
    }
    return Hash;
}

}  // namespace

std::string TemporaryNamePattern(const std::string& Base, long NameMax) {
    std::string Full = "." + Base + ".save-XXXXXX";
    if (static_cast<long>(Full.size()) <= NameMax) return Full;
    char Hash[17];
    std::snprintf(Hash, sizeof Hash, "%016llx", static_cast<unsigned long long>(NameHash(Base)));
    return std::string(".vormel-") + Hash + ".save-XXXXXX";
}

Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName) {
    const TWording Say{"Cannot save \"" + ShownName + "\": ", " The file is unchanged."};
    TTarget Target{RealName, ShownName, true};
    if (::lstat(RealName.c_str(), &Target.Original) != 0) {
        return Error{CannotOpenMessage(ShownName) + ": " + SystemReason(errno)};
    }
    if (S_ISLNK(Target.Original.st_mode)) {
        return Error{Say.Failed + RealName + " is a symbolic link, not the file it leads to." +
                     Say.Unchanged};
    }
    if (!S_ISREG(Target.Original.st_mode)) {
        return Error{CannotOpenMessage(ShownName) + ": it is " +
                     io::NotRegularKind(Target.Original.st_mode) + ", not a regular file."};
    }
    Target.Mode = Target.Original.st_mode & 07777;
    return WriteDurably(Target, Bytes, Say);
}

Status WriteOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes) {
    if (FileName.empty()) return Error{"Cannot create a file with an empty name."};
    const TWording Say{"Cannot write file " + FileName + ": ", " Nothing was written."};
    TTarget Target{FileName, FileName};
    struct stat& Info = Target.Original;
    if (::lstat(FileName.c_str(), &Info) == 0) {
        if (S_ISLNK(Info.st_mode)) {
            Result<std::string> Real = ResolveFileName(FileName);
            if (!Real) return Error{Say.Failed + "its link leads nowhere." + Say.Unchanged};
            Target.RealName = Real.value();
            if (::stat(Target.RealName.c_str(), &Info) != 0) {
                return Error{Say.Failed + SystemReason(errno) + Say.Unchanged};
            }
        }
        if (S_ISDIR(Info.st_mode)) {
            return Error{"Cannot create file " + FileName + ": it is a folder."};
        }
        if (!S_ISREG(Info.st_mode)) {
            return Error{"Cannot create file " + FileName +
                         ": it exists and is not a regular file (a FIFO, socket or device)."};
        }
        Target.Exists = true;
        Target.Mode = Info.st_mode & 07777;
    } else if (errno == ENOENT) {
        Target.Mode = NewFileMode();
    } else {
        return Error{Say.Failed + SystemReason(errno) + Say.Unchanged};
    }
    return WriteDurably(Target, Bytes, Say);
}

}  // namespace vormel
