/*
 * Opens regular files for the reader and answers questions about names and identity. An open
 * checks the name, opens it and checks the descriptor again before handing it to TReadableFile,
 * which closes it at the end. Reads and identity queries then work on that descriptor, so a later
 * rename of the name does not affect them. Failures carry the system's reason as text.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "io/file_read.h"
#include "io/posix_file.h"
#include "io/read_messages.h"
#include "io/readable_file.h"

namespace vormel {

namespace {

using io::SystemReason;
using io::TFd;

// stat first so that a FIFO or device is never opened at all; the caller checks fstat again on
// what it opened, in case the name was replaced in between.
Status CheckRegularByName(const std::string& FileName, const std::string& ShownName) {
    struct stat Info;
    if (::stat(FileName.c_str(), &Info) != 0) return io::CannotOpen(ShownName, SystemReason(errno));
    if (!S_ISREG(Info.st_mode)) return io::NotRegular(ShownName, io::NotRegularKind(Info.st_mode));
    return Ok{};
}

// Opens FileName with Flags (never blocking) and confirms it is a regular file.
Result<TFd> OpenRegular(const std::string& FileName, int Flags, const std::string& ShownName,
                        struct stat& Info) {
    Status Named = CheckRegularByName(FileName, ShownName);
    if (!Named) return Named.failure();
    // Without O_NONBLOCK, a FIFO put under the name after the first check could hang the open;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    TFd File(::open(FileName.c_str(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!File.IsOpen()) return io::CannotOpen(ShownName, SystemReason(errno));
    if (::fstat(File.Get(), &Info) != 0) return io::CannotOpen(ShownName, SystemReason(errno));
    if (!S_ISREG(Info.st_mode)) return io::NotRegular(ShownName, io::NotRegularKind(Info.st_mode));
    return File;
}

}  // namespace

namespace io {

Result<TReadableFile> TReadableFile::Open(const std::string& FileName, const std::string& ShownName,
                                          bool Writable) {
    struct stat Info;
    Result<TFd> Opened = OpenRegular(FileName, Writable ? O_RDWR : O_RDONLY, ShownName, Info);
    if (!Opened) return Opened.failure();
    // Release gives up ownership first; otherwise Opened would close the descriptor on return.
    return TReadableFile(Opened.value().Release());
}

TReadableFile::~TReadableFile() {
    if (Handle != Closed) ::close(static_cast<int>(Handle));
}

bool TReadableFile::IdentityNow(TFileIdentity& Identity, std::string& Reason) const {
    struct stat Info;
    if (::fstat(static_cast<int>(Handle), &Info) != 0) {
        Reason = SystemReason(errno);
        return false;
    }
    Identity = IdentityOf(Info);
    return true;
}

int64_t TReadableFile::ReadSome(uint8_t* Into, size_t Room, std::string& Reason) {
    for (;;) {
        const ssize_t Got = ::read(static_cast<int>(Handle), Into, Room);
        // May be fewer bytes than Room; 0 means the end of the file when Room is not 0.
        if (Got >= 0) return Got;
        if (errno == EINTR) continue;
        Reason = SystemReason(errno);
        return -1;
    }
}

}  // namespace io

Result<std::string> ResolveFileName(const std::string& FileName) {
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&::free)> Real(::realpath(FileName.c_str(), nullptr), &::free);
    if (!Real) return io::CannotOpen(FileName, SystemReason(errno));
    return std::string(Real.get());
}

bool IsSameFile(const std::string& First, const std::string& Second) {
    struct stat A, B;
    // False also covers a name that cannot be examined, so it does not prove two different files.
    if (::stat(First.c_str(), &A) != 0 || ::stat(Second.c_str(), &B) != 0) return false;
    // Inode numbers are unique only within one device, so both must match.
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

}  // namespace vormel
