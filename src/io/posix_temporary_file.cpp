#include "io/posix_temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "io/beside_names.h"
#include "io/file_lock.h"
#include "io/write_steps.h"

namespace vormel::io {

namespace {

bool HasProcFd() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

Result<TTemporaryFile> TTemporaryFile::Create(const std::string& Folder, const std::string& Pattern,
                                              TSignalGuard& Guard) {
    TTemporaryFile Temp(Folder, Pattern, Guard);
    // A hook can refuse the anonymous file, so that tests reach the named one here too.
    if (HasProcFd() && AnnounceStep("anonymous-temporary") == 0) {
        Temp.File = TFd(::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    }
    if (!Temp.File.IsOpen()) {
        // No O_TMPFILE here: a named file, tracked from the moment it exists. A save that is
        // cleaning leftovers may take it for one in the instant before it is locked; then it is
        // made again.
        for (int Attempt = 0; Attempt < 10 && !Temp.File.IsOpen(); ++Attempt) {
            std::string Name = Folder + "/" + Pattern;
            Guard.Hold();
            Temp.File = TFd(::mkostemp(Name.data(), O_CLOEXEC));
            if (Temp.File.IsOpen()) {
                Temp.PathName = Name;
                Guard.Track(Name);
            }
            Guard.Release();
            if (!Temp.File.IsOpen()) return Error{SystemReason(errno)};
            TryLockForWriting(Temp.File.Get());
            struct stat Ours, Named;
            ::fstat(Temp.File.Get(), &Ours);
            if (::stat(Name.c_str(), &Named) != 0 || Named.st_ino != Ours.st_ino) {
                Temp.File.Close();
                Temp.PathName.clear();
                Guard.Forget();
            }
        }
        if (!Temp.File.IsOpen()) return Error{SystemReason(EEXIST)};
        AnnounceStep("created-temporary");
        return Temp;
    }
    TryLockForWriting(Temp.File.Get());
    AnnounceStep("created-temporary");
    return Temp;
}

TTemporaryFile::TTemporaryFile(TTemporaryFile&& Other) noexcept
    : Folder(std::move(Other.Folder)),
      Pattern(std::move(Other.Pattern)),
      Guard(Other.Guard),
      File(std::move(Other.File)),
      PathName(std::move(Other.PathName)),
      Owned(Other.Owned) {
    Other.Guard = nullptr;
}

TTemporaryFile::~TTemporaryFile() {
    if (Guard == nullptr) return;  // moved from
    if (Owned && !PathName.empty()) {
        ::unlink(PathName.c_str());
        Guard->Forget();
    }
}

int TTemporaryFile::Link() { return PathName.empty() ? LinkAs(Pattern) : 0; }

int TTemporaryFile::LinkAs(const std::string& FinalPattern) {
    // The open file itself where it has no name yet; otherwise its temporary name, which goes
    // once the final one exists.
    const std::string Source =
        PathName.empty() ? "/proc/self/fd/" + std::to_string(File.Get()) : PathName;
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        std::string Name = Folder + "/" + RandomName(FinalPattern);
        // Tracked first: a signal right after the link must find the name.
        Guard->Track(Name);
        if (::linkat(AT_FDCWD, Source.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            // A temporary name left by a signal in between is a leftover the next save removes.
            if (!PathName.empty()) ::unlink(PathName.c_str());
            PathName = Name;
            return 0;
        }
        int Code = errno;
        Guard->Forget();
        if (!PathName.empty()) Guard->Track(PathName);
        if (Code != EEXIST) return Code;
    }
    return EEXIST;
}

void TTemporaryFile::Keep() {
    Owned = false;
    Guard->Forget();
}

int TTemporaryFile::Remove() {
    if (!Owned || PathName.empty()) return 0;
    const int Code = ::unlink(PathName.c_str()) == 0 ? 0 : errno;
    Owned = false;
    Guard->Forget();
    return Code;
}

void RemoveLeftovers(const std::string& Folder, const std::string& Pattern) {
    struct TCloseDir {
        void operator()(DIR* Open) const { ::closedir(Open); }
    };
    std::unique_ptr<DIR, TCloseDir> Dir(::opendir(Folder.c_str()));
    if (!Dir) return;
    const int DirFd = ::dirfd(Dir.get());
    while (const dirent* Entry = ::readdir(Dir.get())) {
        if (!MatchesNamePattern(Entry->d_name, Pattern)) continue;
        TFd Leftover(
            ::openat(DirFd, Entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!Leftover.IsOpen()) continue;
        struct stat Held, Named;
        // Only a file a save of ours can have left: a regular one of our own, with no other link.
        if (::fstat(Leftover.Get(), &Held) != 0 || !S_ISREG(Held.st_mode) || Held.st_nlink != 1 ||
            Held.st_uid != ::geteuid()) {
            continue;
        }
        // A running save holds its file locked.
        if (!TryLockForWriting(Leftover.Get())) continue;
        if (::fstatat(DirFd, Entry->d_name, &Named, AT_SYMLINK_NOFOLLOW) != 0 ||
            Named.st_dev != Held.st_dev || Named.st_ino != Held.st_ino) {
            continue;
        }
        ::unlinkat(DirFd, Entry->d_name, 0);
    }
}

}  // namespace vormel::io
