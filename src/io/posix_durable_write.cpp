#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "io/descriptor_output.h"
#include "io/durable_write.h"
#include "io/file_lock.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "io/posix_extended_attributes.h"
#include "io/posix_file.h"
#include "io/posix_temporary_file.h"
#include "io/posix_write_target.h"
#include "io/save_backend.h"
#include "io/save_signals.h"
#include "io/write_steps.h"

namespace vormel {

namespace {

using io::SystemReason;
using io::TFd;
using io::TSaveTarget;
using io::TWording;

// Gives the new file the original's owner, permission bits and extended attributes. Returns 0
// when it has them all; -1 when one of them cannot be given (the original then keeps its
// identity only if it is written in place); otherwise the error that ends the write.
// Whether Code says that the file system cannot store an owner or permission bits at all (FAT
// through FUSE, some network shares), rather than that this one change is refused.
bool CannotStorePermissions(int Code) {
    return Code == ENOSYS || Code == EOPNOTSUPP || Code == ENOTSUP || Code == EPERM;
}

// Sets the permission bits of the new file; 0, -1 when the file system cannot store them and the
// new file does not already have them, or the error.
int GiveMode(int Temp, mode_t Mode) {
    int Code = io::AnnounceStep("give-mode");
    if (Code == 0 && ::fchmod(Temp, Mode) != 0) Code = errno;
    if (Code == 0) return 0;
    struct stat Made;
    if (CannotStorePermissions(Code) && ::fstat(Temp, &Made) == 0) {
        return (Made.st_mode & 07777) == Mode ? 0 : -1;
    }
    return Code;
}

int GiveIdentity(int Temp, const TSaveTarget& Target, std::string& Problem) {
    if (!Target.Exists) {
        // A new file has nothing to lose: where the bits cannot be stored it has the
        // file system's.
        const int Code = GiveMode(Temp, Target.Backend->Mode);
        if (Code <= 0) return 0;
        Problem = "setting the permissions of the file";
        return Code;
    }
    const struct stat& Original = Target.Backend->Original;
    if (Original.st_uid != ::geteuid() || Original.st_gid != ::getegid()) {
        // Only a privileged process may give a file away, and only a member of the group may
        // give a file its group.
        int Code = io::AnnounceStep("give-owner");
        if (Code == 0 && ::fchown(Temp, Original.st_uid, Original.st_gid) != 0) Code = errno;
        if (CannotStorePermissions(Code)) return -1;
        if (Code != 0) {
            Problem = "keeping the owner of the file";
            return Code;
        }
    }
    // The mode after the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    if (const int Code = GiveMode(Temp, Target.Backend->Mode); Code != 0) {
        Problem = "keeping the permissions of the file";
        return Code;
    }
    TFd From(::open(Target.RealName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!From.IsOpen()) {
        Problem = "reading the attributes of the file";
        return errno;
    }
    io::TAttributeCopy Copy = io::CopyExtendedAttributes(From.Get(), Temp);
    return Copy.Error == 0 ? 0 : -1;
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

bool SameFile(const struct stat& A, const struct stat& B) {
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// Looks at RealName (lstat, into Info) and, when it is a regular file, locks it against our other
// saves of it (into Locked). Returns 0; the error of lstat; or ETIMEDOUT when another save held
// the file for all of the wait. A file that cannot be opened at all, or on a file system without
// locks, is left unlocked: its replacement goes on as it did before saves were locked.
int LockNamedFile(const std::string& RealName, struct stat& Info, TFd& Locked) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point Deadline = Clock::now() + io::SaveLockWait();
    for (;;) {
        Locked.Close();
        if (::lstat(RealName.c_str(), &Info) != 0) return errno;
        if (!S_ISREG(Info.st_mode)) return 0;
        const int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        TFd File(::open(RealName.c_str(), O_RDONLY | Flags));
        if (!File.IsOpen() && errno == EACCES)
            File = TFd(::open(RealName.c_str(), O_WRONLY | Flags));
        if (!File.IsOpen()) return 0;
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(Deadline - Clock::now(), Clock::duration::zero()));
        const int Code = io::LockForWriting(File.Get(), Left);
        if (Code == ETIMEDOUT) return ETIMEDOUT;
        struct stat Held, Named;
        if (::fstat(File.Get(), &Held) != 0) return errno;
        // The save waited for may have renamed its new file over the name: then that one is
        // the file to lock (its writer locked it before the rename).
        if (Code != 0 || (::lstat(RealName.c_str(), &Named) == 0 && SameFile(Named, Held))) {
            Info = Held;
            Locked = std::move(File);
            if (Code == 0) io::AnnounceStep("locked");
            return 0;
        }
        if (Clock::now() >= Deadline) return ETIMEDOUT;
    }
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

bool HoldsExactly(int Fd, std::span<const uint8_t> Contents) {
    struct stat Info;
    if (::fstat(Fd, &Info) != 0 || Info.st_size != static_cast<off_t>(Contents.size())) {
        return false;
    }
    // Small, so that it stays in the cache and costs no page faults: the compare runs at the
    // speed of the reads.
    std::array<uint8_t, 65536> Buffer;
    size_t Done = 0;
    for (;;) {
        ssize_t Got = ::pread(Fd, Buffer.data(), Buffer.size(), static_cast<off_t>(Done));
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) return false;
        if (Got == 0) return Done == Contents.size();
        const size_t Count = static_cast<size_t>(Got);
        if (Done + Count > Contents.size() ||
            std::memcmp(Buffer.data(), Contents.data() + Done, Count) != 0) {
            return false;
        }
        Done += Count;
    }
}

std::string ChangedSinceRead(const TSaveTarget& Target, const TWording& Say) {
    if (Target.Expected == nullptr) return {};
    // The contents, not only size and time: a same-size write within one tick of a coarse
    // clock leaves both as they were.
    TFd Now(::open(Target.RealName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat Info;
    if (Now.IsOpen() && ::fstat(Now.Get(), &Info) == 0 &&
        SameFile(Info, Target.Backend->Original) && HoldsExactly(Now.Get(), *Target.Expected)) {
        return {};
    }
    return io::ChangedWhileSaving(Say);
}

int SyncFolder(const std::string& Folder) {
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Dir.IsOpen()) return errno;
    if (::fsync(Dir.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

void TBackendTargetDelete::operator()(TBackendTarget* Target) const { delete Target; }

namespace {

// Takes what the lock found into Target: a regular file that exists.
void TakeExisting(TSaveTarget& Target) {
    const struct stat& Info = Target.Backend->Original;
    Target.Exists = true;
    Target.Links = Info.st_nlink;
    Target.Locked = IdentityOf(Info);
    Target.Backend->Mode = Info.st_mode & 07777;
}

}  // namespace

Status LockForRewrite(TSaveTarget& Target, const TWording& Say) {
    Target.Backend.reset(new TBackendTarget);
    const struct stat& Info = Target.Backend->Original;
    if (int Code = LockNamedFile(Target.RealName, Target.Backend->Original, Target.Backend->Held)) {
        if (Code == ETIMEDOUT) return Error{SavingElsewhere(Say)};
        return Error{CannotOpenMessage(Target.ShownName) + ": " + SystemReason(Code)};
    }
    if (S_ISLNK(Info.st_mode)) {
        return Say.Refusal(Target.RealName + " is a symbolic link, not the file it leads to.");
    }
    if (!S_ISREG(Info.st_mode)) {
        return Error{CannotOpenMessage(Target.ShownName) + ": it is " +
                     NotRegularKind(Info.st_mode) + ", not a regular file."};
    }
    TakeExisting(Target);
    return Ok{};
}

Status LockForOutput(const std::string& FileName, TSaveTarget& Target, const TWording& Say) {
    Target.RealName = FileName;
    Target.ShownName = FileName;
    Target.Backend.reset(new TBackendTarget);
    struct stat& Info = Target.Backend->Original;
    if (::lstat(FileName.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode)) {
        Result<std::string> Real = ResolveFileName(FileName);
        if (!Real) return Say.Refusal("its link leads nowhere.");
        Target.RealName = Real.value();
    }
    const int Looked = LockNamedFile(Target.RealName, Info, Target.Backend->Held);
    if (Looked == 0) {
        if (S_ISDIR(Info.st_mode)) {
            return Error{"Cannot create file " + FileName + ": it is a folder."};
        }
        if (!S_ISREG(Info.st_mode)) {
            return Error{"Cannot create file " + FileName +
                         ": it exists and is not a regular file (a FIFO, socket or device)."};
        }
        TakeExisting(Target);
    } else if (Looked == ENOENT) {
        Target.Backend->Mode = NewFileMode();
    } else if (Looked == ETIMEDOUT) {
        return Error{SavingElsewhere(Say)};
    } else {
        return Say.Refusal(SystemReason(Looked));
    }
    Target.Parts = SplitName(Target.RealName);
    return Ok{};
}

std::optional<Error> WriteRefusal(const TSaveTarget& Target, const TWording& Say) {
    const std::string& Folder = Target.Parts.Folder;
    const std::string Refusal = FolderRefusal(Folder);
    if (Refusal.empty()) return std::nullopt;
    return Say.Refusal("no temporary file can be created in the folder " + Folder + ": " + Refusal);
}

std::string TemporaryPatternOf(const TSaveTarget& Target) {
    return TemporaryNamePattern(Target.Parts.Base, FolderNameMax(Target.Parts.Folder));
}

std::string BackupPatternOf(const TSaveTarget& Target) {
    return BesideNamePattern(Target.Parts.Base, "backup", FolderNameMax(Target.Parts.Folder));
}

bool FolderExists(const std::string& Folder) {
    struct stat Info;
    return ::stat(Folder.c_str(), &Info) == 0 || errno != ENOENT;
}

std::string ReasonOf(int Code) { return SystemReason(Code); }

void TBackendNewFileDelete::operator()(TBackendNewFile* File) const { delete File; }

Result<TNewFile> TNewFile::Create(const TSaveTarget& Target, const std::string& Pattern,
                                  TSignalGuard& Guard) {
    const std::string& Folder = Target.Parts.Folder;
    Result<TTemporaryFile> Created = TTemporaryFile::Create(Folder, Pattern, Guard);
    if (!Created) return Created.failure();
    return TNewFile(new TBackendNewFile{std::move(Created.value())});
}

int TNewFile::CarryIdentity(const TSaveTarget& Target, std::string& Problem) {
    return GiveIdentity(File->Temp.Fd(), Target, Problem);
}

int TNewFile::Write(std::span<const uint8_t> Bytes) { return WriteAll(File->Temp.Fd(), Bytes); }

int TNewFile::Sync() { return ::fsync(File->Temp.Fd()) == 0 ? 0 : errno; }

int TNewFile::Name() { return File->Temp.Link(); }

int TNewFile::Replace(const TSaveTarget& Target, const TWording&, TSignalGuard&, std::string&) {
    if (::rename(File->Temp.Name().c_str(), Target.RealName.c_str()) != 0) return errno;
    File->Temp.Keep();
    return 0;
}

std::optional<Error> TNewFile::HeldElsewhere(int, const TWording&) const { return std::nullopt; }

}  // namespace io

}  // namespace vormel
