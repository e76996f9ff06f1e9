#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "io/interrupted_saves.h"
#include "io/posix_temporary_file.h"
#include "io/posix_write_target.h"
#include "io/save_backend.h"
#include "io/write_steps.h"
#include "text/count_format.h"

namespace vormel::io {

namespace {

int PwriteAll(int Fd, std::span<const uint8_t> Bytes, off_t At) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        ssize_t Written =
            ::pwrite(Fd, Bytes.data() + Done, Bytes.size() - Done, At + static_cast<off_t>(Done));
        if (Written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (Written == 0) return ENOSPC;
        Done += static_cast<size_t>(Written);
    }
    return 0;
}

// Copies all of From from FromAt on over To from ToAt on and cuts To there; with the sync of To.
// Returns 0 or the error.
int CopyWhole(int From, off_t FromAt, int To, off_t ToAt) {
    std::vector<uint8_t> Buffer(size_t{1} << 20);
    for (;;) {
        ssize_t Got = ::pread(From, Buffer.data(), Buffer.size(), FromAt);
        if (Got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (Got == 0) break;
        if (int Code = PwriteAll(To, std::span(Buffer.data(), static_cast<size_t>(Got)), ToAt)) {
            return Code;
        }
        FromAt += Got;
        ToAt += Got;
    }
    if (::ftruncate(To, ToAt) != 0) return errno;
    if (::fsync(To) != 0) return errno;
    return 0;
}

// The backup copy's owner, group and permission bits are the file's, as far as the system lets
// them be given, so that the file's owner can read it and put it back: a group member's save
// of another's file gives it at least the file's group.
void GiveBackupTheFilesOwner(int Backup, const struct stat& Original) {
    if (::fchown(Backup, Original.st_uid, Original.st_gid) != 0) {
        ::fchown(Backup, static_cast<uid_t>(-1), Original.st_gid);
    }
    ::fchmod(Backup, Original.st_mode & 0777);
}

// The whole backup, synced: our header, then the file's contents: those read under the lock when
// there are, otherwise a copy of the file. Returns 0 or the error; HeaderSize is set.
int WriteBackup(int File, int Backup, const TSaveTarget& Target, off_t& HeaderSize) {
    GiveBackupTheFilesOwner(Backup, Target.Backend->Original);
    struct stat Now;
    if (::fstat(File, &Now) != 0) return errno;
    const uint64_t Size =
        Target.Expected != nullptr ? Target.Expected->size() : static_cast<uint64_t>(Now.st_size);
    const std::vector<uint8_t> Header = BackupHeaderFor(Target.Locked, Target.Parts.Base, Size);
    HeaderSize = static_cast<off_t>(Header.size());
    if (int Code = PwriteAll(Backup, Header, 0)) return Code;
    if (Target.Expected == nullptr) {
        if (int Code = CopyWhole(File, 0, Backup, HeaderSize)) return Code;
        // The file may have changed its length since: the header says what was copied.
        struct stat Copied;
        if (::fstat(Backup, &Copied) != 0) return errno;
        const uint64_t CopiedSize = static_cast<uint64_t>(Copied.st_size - HeaderSize);
        if (CopiedSize == Size) return 0;
        const std::vector<uint8_t> Corrected =
            BackupHeaderFor(Target.Locked, Target.Parts.Base, CopiedSize);
        if (int Code = PwriteAll(Backup, Corrected, 0)) return Code;
        return ::fsync(Backup) == 0 ? 0 : errno;
    }
    if (int Code = PwriteAll(Backup, *Target.Expected, HeaderSize)) return Code;
    return ::fsync(Backup) == 0 ? 0 : errno;
}

// The new contents over the old, the length cut to theirs, synced. Returns 0 or the error.
int Overwrite(int File, std::span<const uint8_t> Bytes) {
    if (int Code = AnnounceStep("write-in-place")) return Code;
    if (int Code = PwriteAll(File, Bytes, 0)) return Code;
    if (::ftruncate(File, static_cast<off_t>(Bytes.size())) != 0) return errno;
    if (int Code = AnnounceStep("sync-in-place")) return Code;
    if (::fsync(File) != 0) return errno;
    return 0;
}

// Space for the whole new file, asked for before a byte of it is written, so that a full disk
// is found while the file is still whole. The size itself stays until the write.
int Reserve(int File, size_t Size) {
    if (int Code = AnnounceStep("reserve")) return Code;
    if (::fallocate(File, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Size)) == 0) return 0;
    // A file system that cannot reserve is written without.
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return errno;
}

}  // namespace

Status WriteInPlace(const TSaveTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say,
                    TSignalGuard& Guard) {
    const std::string& Folder = Target.Parts.Folder;
    TFd File(::open(Target.RealName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!File.IsOpen()) {
        return Error{Say.Failed + "opening the file for writing failed: " + SystemReason(errno) +
                     Say.Unchanged};
    }
    // Until the file is touched, a signal removes the backup: the file is still whole. The
    // backup is locked from the start, and named as a backup only once it is whole and on disk.
    const long NameMax = FolderNameMax(Folder);
    Result<TTemporaryFile> Created = TTemporaryFile::Create(
        Folder, BesideNamePattern(Target.Parts.Base, TemporaryKind, NameMax), Guard);
    if (!Created) {
        return Error{Say.Failed + "no backup copy can be made in the folder " + Folder + ": " +
                     Created.error() + Say.Unchanged};
    }
    TTemporaryFile& Backup = Created.value();
    auto DropBackup = [&](const std::string& Step, int Code) {
        Backup.Remove();
        Guard.Release();
        return Error{Say.Failed + Step + " failed: " + SystemReason(Code) + Say.Unchanged};
    };

    // The backup must be whole and on disk, its name included, before the file is touched.
    off_t HeaderSize = 0;
    int Code = WriteBackup(File.Get(), Backup.Fd(), Target, HeaderSize);
    if (Code == 0) Code = Backup.LinkAs(BesideNamePattern(Target.Parts.Base, "backup", NameMax));
    if (Code == 0) Code = SyncFolder(Folder);
    if (Code == 0) Code = AnnounceStep("backup-made");
    if (Code != 0) return DropBackup("making a backup copy in the folder " + Folder, Code);
    // As late as can be (the reservation itself changes the modification time): another program
    // may have written the file since it was read.
    if (std::string Changed = ChangedSinceRead(Target, Say); !Changed.empty()) {
        Backup.Remove();
        Guard.Release();
        return Error{Changed};
    }

    if (int Reserved = Reserve(File.Get(), Bytes.size())) {
        return DropBackup("reserving " + FormatCount(Bytes.size()) + " bytes for the file",
                          Reserved);
    }

    // From the first byte written into the file until the backup is gone, signals wait.
    Guard.Hold();
    if (int Failed = Overwrite(File.Get(), Bytes)) {
        int Restored = AnnounceStep("restore");
        if (Restored == 0) Restored = CopyWhole(Backup.Fd(), HeaderSize, File.Get(), 0);
        if (Restored == 0) return DropBackup("writing the new contents into the file", Failed);
        Backup.Keep();
        Guard.Release();
        return Error{Say.Failed + "writing the new contents into the file failed: " +
                     SystemReason(Failed) + " Its old contents could not be written back either (" +
                     SystemReason(Restored) + ") and are kept in " + Backup.Name() + "."};
    }
    AnnounceStep("written-in-place");
    int Removed = Backup.Remove();
    if (Removed == 0) Removed = SyncFolder(Folder);
    Guard.Release();
    if (Removed != 0) {
        return Error{"The new contents were written to \"" + Target.ShownName +
                     "\", but its backup copy " + Backup.Name() +
                     " could not be removed: " + SystemReason(Removed)};
    }
    return Ok{};
}

}  // namespace vormel::io
