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

}  // namespace

struct TBackendOpenTarget {
    TFd File;
};

void TBackendOpenTargetDelete::operator()(TBackendOpenTarget* File) const { delete File; }

int TTargetForWriting::Open(const TSaveTarget& Target) {
    TFd Opened(::open(Target.RealName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!Opened.IsOpen()) return errno;
    File.reset(new TBackendOpenTarget{std::move(Opened)});
    return 0;
}

int TTargetForWriting::Reserve(size_t Size) {
    if (::fallocate(File->File.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Size)) == 0) {
        return 0;
    }
    // A file system that cannot reserve is written without.
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return errno;
}

int TTargetForWriting::Overwrite(std::span<const uint8_t> Bytes) {
    if (int Code = PwriteAll(File->File.Get(), Bytes, 0)) return Code;
    if (::ftruncate(File->File.Get(), static_cast<off_t>(Bytes.size())) != 0) return errno;
    return 0;
}

int TTargetForWriting::Sync() { return ::fsync(File->File.Get()) == 0 ? 0 : errno; }

int TNewFile::WriteBackupOf(TTargetForWriting& Target, const TSaveTarget& Saved,
                            int64_t& HeaderSize) {
    off_t Size = 0;
    const int Code = WriteBackup(Target.File->File.Get(), File->Temp.Fd(), Saved, Size);
    HeaderSize = Size;
    return Code;
}

int TNewFile::NameAs(const std::string& Pattern) { return File->Temp.LinkAs(Pattern); }

int TNewFile::CopyInto(TTargetForWriting& Target, int64_t From) {
    return CopyWhole(File->Temp.Fd(), static_cast<off_t>(From), Target.File->File.Get(), 0);
}

int TNewFile::Remove() { return File->Temp.Remove(); }

void TNewFile::Keep() { File->Temp.Keep(); }

const std::string& TNewFile::PathName() const { return File->Temp.Name(); }

}  // namespace vormel::io
