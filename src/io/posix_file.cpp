/*
 * Holds the descriptor owner, the full-length write loop and the helpers for names, messages and
 * file identity. In the owner, -1 stands for no descriptor, and both giving up and closing return
 * to it, so a descriptor is closed at most once. Errors come back as errno values, which
 * SystemReason turns into text.
 */
#include "io/posix_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vormel::io {

TFd& TFd::operator=(TFd&& Other) noexcept {
    if (this != &Other) {
        Close();
        Fd = Other.Release();
    }
    return *this;
}

int TFd::Release() {
    int Value = Fd;
    Fd = -1;
    return Value;
}

int TFd::Close() {
    int Code = 0;
    if (Fd >= 0 && ::close(Fd) != 0) Code = errno;
    // Forgotten even when close fails: Linux has freed the number by then, and a second close
    // could hit a descriptor opened since.
    Fd = -1;
    return Code;
}

std::string SystemReason(int Code) { return std::string(std::strerror(Code)) + "."; }

int WriteAll(int Fd, std::span<const uint8_t> Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        // At most 1 GiB per call, so 2.5 GiB takes at least three; a short write just moves Done
        // on.
        size_t Chunk = std::min<size_t>(Bytes.size() - Done, size_t{1} << 30);
        ssize_t Written = ::write(Fd, Bytes.data() + Done, Chunk);
        if (Written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (Written == 0) return ENOSPC;
        Done += static_cast<size_t>(Written);
    }
    return 0;
}

std::string NotRegularKind(mode_t Mode) {
    if (S_ISDIR(Mode)) return "a folder";
    if (S_ISFIFO(Mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "a device";
    if (S_ISSOCK(Mode)) return "a socket";
    return "not a regular file";
}

TNameParts SplitName(const std::string& Name) {
    size_t Slash = Name.find_last_of('/');
    if (Slash == std::string::npos) return {".", Name};
    // "/a" splits into "/" and "a", "d/a" into "d" and "a".
    return {Slash == 0 ? "/" : Name.substr(0, Slash), Name.substr(Slash + 1)};
}

std::string JoinName(const std::string& Folder, const std::string& Base) {
    return Folder == "/" ? "/" + Base : Folder + "/" + Base;
}

}  // namespace vormel::io

namespace vormel {

TFileIdentity IdentityOf(const struct stat& Info) {
    return {static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino), Info.st_size,
            Info.st_mtim.tv_sec, Info.st_mtim.tv_nsec};
}

}  // namespace vormel
