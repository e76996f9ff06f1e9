/*
 * Replaces a file's contents in one step through a temporary file beside it. WriteOutputFile first
 * settles the real target and its permission bits, then writes, sets the mode, syncs, closes and
 * renames, and syncs the folder last. The helpers leave the cause of a failure in errno, so it
 * must be turned into text before another call changes it.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vormel {

namespace {

// The system's reason, and that the target is as it was.
std::string Reason() { return std::string(std::strerror(errno)) + ". Nothing was written."; }

Error CannotCreate(const std::string& FileName) {
    return Error{"Cannot create file " + FileName + ": " + Reason()};
}

mode_t NewFileMode() {
    // The umask can only be read by setting it; the companion is single-threaded.
    mode_t Mask = umask(0);
    // Puts the caller's mask back at once. A mask of 022 gives new files 0644.
    umask(Mask);
    return 0666 & ~Mask;
}

// "a/b.bin" gives "a", "b.bin" gives "." and "/b.bin" gives "/", so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& Path) {
    size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos) return ".";
    if (Slash == 0) return "/";
    return Path.substr(0, Slash);
}

std::string BaseOf(const std::string& Path) {
    size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

bool WriteAll(int Fd, std::span<const uint8_t> Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        // write may take only part of the bytes, so each round goes on from Done.
        ssize_t Written = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (Written == 0) {
            // A write of zero bytes sets no errno; EIO gives Reason something to report.
            errno = EIO;
            return false;
        }
        Done += static_cast<size_t>(Written);
    }
    return true;
}

}  // namespace

Status WriteOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes) {
    if (FileName.empty()) return Error{"Cannot create a file with an empty name."};
    std::string RealName = FileName;
    mode_t Mode = NewFileMode();
    struct stat Info;
    if (lstat(FileName.c_str(), &Info) == 0) {
        if (S_ISLNK(Info.st_mode)) {
            // Renaming over the link would replace the link itself, so the name it leads to
            // becomes the target.
            char* Resolved = realpath(FileName.c_str(), nullptr);
            if (Resolved == nullptr) return CannotCreate(FileName);
            RealName = Resolved;
            free(Resolved);
            // Info still describes the link; the checks below need the file behind it.
            if (stat(RealName.c_str(), &Info) != 0) return CannotCreate(FileName);
        }
        if (S_ISDIR(Info.st_mode)) {
            return Error{"Cannot create file " + FileName + ": it is a folder."};
        }
        if (!S_ISREG(Info.st_mode)) {
            return Error{"Cannot create file " + FileName +
                         ": it exists and is not a regular file (a FIFO, socket or device)."};
        }
        Mode = Info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return CannotCreate(FileName);
    }

    std::string Folder = FolderOf(RealName);
    // The same folder means the same file system, which rename needs.
    std::string TempName = Folder + "/." + BaseOf(RealName) + ".XXXXXX";
    int Fd = mkstemp(TempName.data());
    if (Fd < 0) return CannotCreate(FileName);

    auto Fail = [&](const std::string& What) -> Status {
        // The message is built first, because close and unlink can change errno.
        Error Failure{What + " " + FileName + ": " + Reason()};
        if (Fd >= 0) close(Fd);
        unlink(TempName.c_str());
        return Failure;
    };
    if (!WriteAll(Fd, Bytes)) return Fail("Cannot write file");
    // mkstemp creates the file with mode 0600, whatever Mode says.
    if (fchmod(Fd, Mode) != 0) return Fail("Cannot set the permissions of file");
    if (fsync(Fd) != 0) return Fail("Cannot sync file");
    int Closed = close(Fd);
    // Tells Fail that the descriptor is gone, so it is not closed twice.
    Fd = -1;
    if (Closed != 0) return Fail("Cannot write file");
    if (rename(TempName.c_str(), RealName.c_str()) != 0) return Fail("Cannot replace file");

    // The rename is an entry in the folder, so the folder needs its own sync to survive a crash.
    int FolderFd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FolderFd < 0 || fsync(FolderFd) != 0) {
        Error Failure{"File " + FileName + " was written, but its folder could not be synced: " +
                      std::strerror(errno) + "."};
        if (FolderFd >= 0) close(FolderFd);
        return Failure;
    }
    close(FolderFd);
    return Ok{};
}

bool IsSameFile(const std::string& First, const std::string& Second) {
    struct stat A, B;
    // A name that cannot be looked up counts as different.
    if (stat(First.c_str(), &A) != 0 || stat(Second.c_str(), &B) != 0) return false;
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

}  // namespace vormel
