#include "io/durable_write.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/descriptor_output.h"
#include "io/extended_attributes.h"
#include "io/file_read.h"
#include "io/in_place_write.h"
#include "io/posix_file.h"
#include "io/save_signals.h"
#include "io/temporary_file.h"
#include "io/write_steps.h"
#include "io/write_target.h"

namespace vormel {

namespace {

using io::SystemReason;
using io::TFd;
using io::TWording;
using io::TWriteTarget;

// Gives the new file the original's owner, permission bits and extended attributes. Returns 0
// when it has them all; -1 when one of them cannot be given (the original then keeps its
// identity only if it is written in place); otherwise the error that ends the write.
int GiveIdentity(int Temp, const TWriteTarget& Target, std::string& Problem) {
    if (!Target.Exists) {
        if (::fchmod(Temp, Target.Mode) == 0) return 0;
        Problem = "setting the permissions of the file";
        return errno;
    }
    const struct stat& Original = Target.Original;
    if (Original.st_uid != ::geteuid() || Original.st_gid != ::getegid()) {
        // Only a privileged process may give a file away, and only a member of the group may
        // give a file its group.
        int Code = io::AnnounceStep("give-owner");
        if (Code == 0 && ::fchown(Temp, Original.st_uid, Original.st_gid) != 0) Code = errno;
        if (Code == EPERM) return -1;
        if (Code != 0) {
            Problem = "keeping the owner of the file";
            return Code;
        }
    }
    // The mode after the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    if (::fchmod(Temp, Target.Mode) != 0) {
        Problem = "keeping the permissions of the file";
        return errno;
    }
    TFd From(::open(Target.RealName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!From.IsOpen()) {
        Problem = "reading the attributes of the file";
        return errno;
    }
    io::TAttributeCopy Copy = io::CopyExtendedAttributes(From.Get(), Temp);
    return Copy.Error == 0 ? 0 : -1;
}

// Why no temporary file could be created in Folder: a folder that does not exist is named as
// missing, since the system's own reason would speak of a file.
std::string NoTemporaryFile(const std::string& Folder, const std::string& Reason) {
    struct stat Info;
    if (::stat(Folder.c_str(), &Info) != 0 && errno == ENOENT) {
        return "the folder " + Folder + " does not exist.";
    }
    return "no temporary file can be created in the folder " + Folder + ": " + Reason;
}

// The new contents in a new file, renamed over the target: the target always holds its old or
// its new contents. Sets UseInPlace instead when the new file cannot have the target's identity.
Status WriteByRename(const TWriteTarget& Target, std::span<const uint8_t> Bytes,
                     const TWording& Say, io::TSignalGuard& Guard, bool& UseInPlace) {
    const std::string& Folder = Target.Parts.Folder;
    const std::string Pattern = TemporaryNamePattern(Target.Parts.Base, io::FolderNameMax(Folder));
    Result<io::TTemporaryFile> Created = io::TTemporaryFile::Create(Folder, Pattern, Guard);
    if (!Created) {
        return Error{Say.Failed + NoTemporaryFile(Folder, Created.error()) + Say.Unchanged};
    }
    io::TTemporaryFile& Temp = Created.value();
    auto Fail = [&](const std::string& Step, int Code) {
        return Error{Say.Failed + Step + " failed: " + SystemReason(Code) + Say.Unchanged};
    };

    std::string Problem;
    if (int Code = GiveIdentity(Temp.Fd(), Target, Problem)) {
        if (Code > 0) return Fail(Problem, Code);
        UseInPlace = true;
        return Ok{};
    }
    if (int Code = io::WriteAll(Temp.Fd(), Bytes)) {
        return Fail("writing the new contents to a temporary file", Code);
    }
    if (::fsync(Temp.Fd()) != 0) return Fail("syncing the temporary file to disk", errno);
    io::AnnounceStep("wrote-temporary");
    if (int Code = Temp.Link()) return Fail("naming the temporary file", Code);
    io::AnnounceStep("linked-temporary");
    if (int Code = io::AnnounceStep("replace")) return Fail("replacing the file", Code);
    // As late as can be: another program may have written the file since it was read.
    if (std::string Changed = io::ChangedSinceRead(Target, Say); !Changed.empty()) {
        return Error{Changed};
    }
    if (::rename(Temp.Name().c_str(), Target.RealName.c_str()) != 0) {
        return Fail("replacing the file", errno);
    }
    Temp.Renamed();
    io::AnnounceStep("replaced");
    if (int Code = io::SyncFolder(Folder)) {
        return Error{"The new contents were written to \"" + Target.ShownName +
                     "\", but its folder " + Folder + " could not be synced to disk: " +
                     SystemReason(Code) + " The new contents may be lost if the system stops now."};
    }
    return Ok{};
}

// Empty, or why nothing may be created in the folder: its append-only or immutable flag, which
// would make a file created in it impossible to rename or remove.
std::string FolderRefusal(const std::string& Folder) {
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    int Flags = 0;
    if (!Dir.IsOpen() || ::ioctl(Dir.Get(), FS_IOC_GETFLAGS, &Flags) != 0) return {};
    if ((Flags & FS_IMMUTABLE_FL) != 0) return "it is immutable (chattr +i).";
    if ((Flags & FS_APPEND_FL) != 0) return "it is append-only (chattr +a).";
    return {};
}

Status WriteDurably(const TWriteTarget& Target, std::span<const uint8_t> Bytes,
                    const TWording& Say) {
    const std::string& Folder = Target.Parts.Folder;
    if (std::string Refusal = FolderRefusal(Folder); !Refusal.empty()) {
        return Error{Say.Failed + "no temporary file can be created in the folder " + Folder +
                     ": " + Refusal + Say.Unchanged};
    }
    io::TSignalGuard Guard;
    io::RemoveLeftovers(Folder, TemporaryNamePattern(Target.Parts.Base, io::FolderNameMax(Folder)));
    // Every link of a file with several sees the new contents only when it is written in place.
    if (Target.Exists && Target.Original.st_nlink > 1) {
        return io::WriteInPlace(Target, Bytes, Say, Guard);
    }
    bool UseInPlace = false;
    Status Renamed = WriteByRename(Target, Bytes, Say, Guard, UseInPlace);
    if (UseInPlace) return io::WriteInPlace(Target, Bytes, Say, Guard);
    return Renamed;
}

mode_t NewFileMode() {
    // The umask can only be read by setting it; only the single-threaded companion creates
    // files.
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

}  // namespace

namespace io {

long FolderNameMax(const std::string& Folder) {
    long Max = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    return Max > 0 ? Max : NAME_MAX;
}

std::string BesideNamePattern(const std::string& Base, const std::string& Kind, long NameMax) {
    std::string Full = "." + Base + "." + Kind + "-XXXXXX";
    if (static_cast<long>(Full.size()) <= NameMax) return Full;
    // FNV-1a: stable across runs, so that later saves recognise the name.
    uint64_t Hash = 0xcbf29ce484222325ull;
    for (unsigned char C : Base) {
        Hash ^= C;
        Hash *= 0x100000001b3ull;
    }
    char Text[17];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
    return std::string(".vormel-") + Text + "." + Kind + "-XXXXXX";
}

std::string ChangedSinceRead(const TWriteTarget& Target, const TWording& Say) {
    if (!Target.Expected) return {};
    struct stat Now;
    if (::stat(Target.RealName.c_str(), &Now) == 0 && IdentityOf(Now) == *Target.Expected) {
        return {};
    }
    return Say.Failed + "the file changed while it was being saved; nothing was written.";
}

int SyncFolder(const std::string& Folder) {
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Dir.IsOpen()) return errno;
    if (::fsync(Dir.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

}  // namespace io

std::string TemporaryNamePattern(const std::string& Base, long NameMax) {
    return io::BesideNamePattern(Base, "save", NameMax);
}

Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName, std::optional<TFileIdentity> Expected) {
    const TWording Say{"Cannot save \"" + ShownName + "\": ", " The file is unchanged."};
    TWriteTarget Target;
    Target.RealName = RealName;
    Target.ShownName = ShownName;
    Target.Parts = io::SplitName(RealName);
    Target.Exists = true;
    Target.Expected = Expected;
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
    // Replacing the file behind a redirect would lose what it held and bypass a pipe.
    if (std::optional<int> Fd = OutputDescriptorOf(FileName)) {
        return WriteToDescriptor(*Fd, FileName, Bytes);
    }
    const TWording Say{"Cannot write file " + FileName + ": ", " Nothing was written."};
    TWriteTarget Target;
    Target.RealName = FileName;
    Target.ShownName = FileName;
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
    Target.Parts = io::SplitName(Target.RealName);
    return WriteDurably(Target, Bytes, Say);
}

}  // namespace vormel
