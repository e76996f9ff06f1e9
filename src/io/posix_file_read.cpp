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

namespace vormel {

namespace {

using io::SystemReason;
using io::TFd;

Error OpenFailure(const std::string& ShownName, int Code) {
    return Error{CannotOpenMessage(ShownName) + ": " + SystemReason(Code)};
}

// stat first so that a FIFO or device is never opened at all; the caller checks fstat again on
// what it opened, in case the name was replaced in between.
Status CheckRegularByName(const std::string& FileName, const std::string& ShownName) {
    struct stat Info;
    if (::stat(FileName.c_str(), &Info) != 0) return OpenFailure(ShownName, errno);
    if (!S_ISREG(Info.st_mode)) return io::NotRegular(ShownName, io::NotRegularKind(Info.st_mode));
    return Ok{};
}

// Opens FileName with Flags (never blocking) and confirms it is a regular file.
Result<TFd> OpenRegular(const std::string& FileName, int Flags, const std::string& ShownName,
                        struct stat& Info) {
    Status Named = CheckRegularByName(FileName, ShownName);
    if (!Named) return Named.failure();
    TFd File(::open(FileName.c_str(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!File.IsOpen()) return OpenFailure(ShownName, errno);
    if (::fstat(File.Get(), &Info) != 0) return OpenFailure(ShownName, errno);
    if (!S_ISREG(Info.st_mode)) return io::NotRegular(ShownName, io::NotRegularKind(Info.st_mode));
    return File;
}

}  // namespace

Result<TFileRead> ReadWholeFileWithIdentity(const std::string& FileName,
                                            const std::string& ShownName, int64_t MaxBytes) {
    struct stat Info;
    Result<TFd> Opened = OpenRegular(FileName, O_RDONLY, ShownName, Info);
    if (!Opened) return Opened.failure();
    const TFd& File = Opened.value();
    if (Info.st_size > MaxBytes) return io::TooLarge(ShownName, Info.st_size, MaxBytes);
    std::vector<uint8_t> Bytes(static_cast<size_t>(Info.st_size));
    size_t Done = 0;
    // Reads up to the size fstat gave, then on into a side buffer until the end: the file may
    // have grown since, and the common case then costs one more read, not a reallocation.
    uint8_t Tail[65536];
    for (;;) {
        const bool Inside = Done < Bytes.size();
        uint8_t* Into = Inside ? Bytes.data() + Done : Tail;
        size_t Room = Inside ? Bytes.size() - Done : sizeof Tail;
        ssize_t Got = ::read(File.Get(), Into, Room);
        if (Got < 0) {
            if (errno == EINTR) continue;
            return io::CannotRead(ShownName, SystemReason(errno));
        }
        if (Got == 0) break;
        if (!Inside) {
            if (Bytes.size() + static_cast<size_t>(Got) > static_cast<size_t>(MaxBytes)) {
                return io::GrewPastCap(ShownName, MaxBytes);
            }
            Bytes.insert(Bytes.end(), Tail, Tail + Got);
        }
        Done += static_cast<size_t>(Got);
    }
    Bytes.resize(Done);
    // Written while it was read, the bytes may be half old and half new.
    struct stat After;
    if (::fstat(File.Get(), &After) != 0) {
        return io::CannotRead(ShownName, SystemReason(errno));
    }
    const TFileIdentity Identity = IdentityOf(After);
    if (!(Identity == IdentityOf(Info))) {
        return io::CannotRead(ShownName, "it changed while it was read.");
    }
    return TFileRead{std::move(Bytes), Identity};
}

Result<TFileStart> ReadFileStart(const std::string& FileName, const std::string& ShownName,
                                 size_t Count) {
    struct stat Info;
    Result<TFd> Opened = OpenRegular(FileName, O_RDONLY, ShownName, Info);
    if (!Opened) return Opened.failure();
    TFileStart Start;
    Start.Bytes.resize(Count);
    size_t Done = 0;
    while (Done < Count) {
        ssize_t Got = ::read(Opened.value().Get(), Start.Bytes.data() + Done, Count - Done);
        if (Got < 0) {
            if (errno == EINTR) continue;
            return io::CannotRead(ShownName, SystemReason(errno));
        }
        if (Got == 0) break;
        Done += static_cast<size_t>(Got);
    }
    Start.Bytes.resize(Done);
    // A file that shrank or grew while it was read is as long as what could be read of it.
    Start.FileSize = Done < Count ? static_cast<int64_t>(Done)
                                  : std::max<int64_t>(Info.st_size, static_cast<int64_t>(Done));
    return Start;
}

Result<std::string> ResolveFileName(const std::string& FileName) {
    std::unique_ptr<char, decltype(&::free)> Real(::realpath(FileName.c_str(), nullptr), &::free);
    if (!Real) return OpenFailure(FileName, errno);
    return std::string(Real.get());
}

Status CheckWritable(const std::string& FileName, const std::string& ShownName) {
    struct stat Info;
    Result<TFd> Opened = OpenRegular(FileName, O_RDWR, ShownName, Info);
    if (!Opened) return Opened.failure();
    return Ok{};
}

bool IsSameFile(const std::string& First, const std::string& Second) {
    struct stat A, B;
    if (::stat(First.c_str(), &A) != 0 || ::stat(Second.c_str(), &B) != 0) return false;
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

}  // namespace vormel
