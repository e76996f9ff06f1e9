#include "map/rom_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vormel {

namespace {

std::string Reason(int Code) { return std::string(std::strerror(Code)) + "."; }

Error OpenFailure(const std::string& ShownName, int Code) {
    return Error{CannotOpenMessage(ShownName) + ": " + Reason(Code)};
}

// Empty for a regular file, otherwise what the file is, for the message.
std::string NotRegularKind(mode_t Mode) {
    if (S_ISREG(Mode)) return {};
    if (S_ISDIR(Mode)) return "a folder";
    if (S_ISFIFO(Mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "a device";
    if (S_ISSOCK(Mode)) return "a socket";
    return "not a regular file";
}

Error NotRegular(const std::string& ShownName, mode_t Mode) {
    return Error{CannotOpenMessage(ShownName) + ": it is " + NotRegularKind(Mode) +
                 ", not a regular file."};
}

// Owns a descriptor for the length of one operation.
class TFd {
public:
    explicit TFd(int Value) : Fd(Value) {}
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return Fd; }
    // Closes now and returns the error close reports (0 when none): some file systems report
    // a failed write only here.
    int Close() {
        int Code = 0;
        if (Fd >= 0 && ::close(Fd) != 0) Code = errno;
        Fd = -1;
        return Code;
    }

private:
    int Fd;
};

// stat first so that a FIFO or device is never opened at all; the caller checks fstat again on
// what it opened, in case the name was replaced in between.
Result<Ok> CheckRegularByName(const std::string& FileName, const std::string& ShownName) {
    struct stat Info;
    if (::stat(FileName.c_str(), &Info) != 0) return OpenFailure(ShownName, errno);
    if (!S_ISREG(Info.st_mode)) return NotRegular(ShownName, Info.st_mode);
    return Ok{};
}

// Opens FileName with Flags (never blocking) and confirms it is a regular file.
Result<int> OpenRegular(const std::string& FileName, int Flags, const std::string& ShownName,
                        struct stat& Info) {
    Status Named = CheckRegularByName(FileName, ShownName);
    if (!Named) return Error{Named.error()};
    int Fd = ::open(FileName.c_str(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return OpenFailure(ShownName, errno);
    if (::fstat(Fd, &Info) != 0) {
        int Code = errno;
        ::close(Fd);
        return OpenFailure(ShownName, Code);
    }
    if (!S_ISREG(Info.st_mode)) {
        ::close(Fd);
        return NotRegular(ShownName, Info.st_mode);
    }
    return Fd;
}

// Writes all of Bytes; returns 0 or the error. A write that stores nothing counts as a full
// device so that the loop cannot spin.
int WriteAll(int Fd, std::span<const uint8_t> Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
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

void SplitName(const std::string& Name, std::string& Folder, std::string& Base) {
    size_t Slash = Name.find_last_of('/');
    if (Slash == std::string::npos) {
        Folder = ".";
        Base = Name;
    } else {
        Folder = Slash == 0 ? "/" : Name.substr(0, Slash);
        Base = Name.substr(Slash + 1);
    }
}

}  // namespace

std::string CannotOpenMessage(const std::string& FileName) {
    return "Cannot open file " + FileName;
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName) {
    return ReadWholeFile(FileName, FileName);
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& FileName,
                                           const std::string& ShownName) {
    struct stat Info;
    Result<int> Opened = OpenRegular(FileName, O_RDONLY, ShownName, Info);
    if (!Opened) return Error{Opened.error()};
    TFd File(Opened.value());
    if (Info.st_size > MaxFileSize) {
        return Error{CannotOpenMessage(ShownName) + ": it is " + std::to_string(Info.st_size) +
                     " bytes long, larger than any file the editor works on (at most " +
                     std::to_string(MaxFileSize) + " bytes)."};
    }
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
            return Error{"Cannot read file " + ShownName + ": " + Reason(errno)};
        }
        if (Got == 0) break;
        if (!Inside) {
            if (Bytes.size() + static_cast<size_t>(Got) > static_cast<size_t>(MaxFileSize)) {
                return Error{CannotOpenMessage(ShownName) + ": it grew past " +
                             std::to_string(MaxFileSize) + " bytes while it was read."};
            }
            Bytes.insert(Bytes.end(), Tail, Tail + Got);
        }
        Done += static_cast<size_t>(Got);
    }
    Bytes.resize(Done);
    return Bytes;
}

Result<std::string> ResolveFileName(const std::string& FileName) {
    std::unique_ptr<char, decltype(&::free)> Real(::realpath(FileName.c_str(), nullptr), &::free);
    if (!Real) return OpenFailure(FileName, errno);
    return std::string(Real.get());
}

Status CheckWritable(const std::string& FileName) { return CheckWritable(FileName, FileName); }

Status CheckWritable(const std::string& FileName, const std::string& ShownName) {
    struct stat Info;
    Result<int> Opened = OpenRegular(FileName, O_RDWR, ShownName, Info);
    if (!Opened) return Error{Opened.error()};
    ::close(Opened.value());
    return Ok{};
}

Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName) {
    const std::string Failed = "Cannot save \"" + ShownName + "\": ";
    const std::string Unchanged = " The file is unchanged.";
    struct stat Original;
    if (::lstat(RealName.c_str(), &Original) != 0) return OpenFailure(ShownName, errno);
    if (S_ISLNK(Original.st_mode)) {
        return Error{Failed + RealName + " is a symbolic link, not the file it leads to." +
                     Unchanged};
    }
    if (!S_ISREG(Original.st_mode)) return NotRegular(ShownName, Original.st_mode);

    std::string Folder, Base;
    SplitName(RealName, Folder, Base);
    // Hidden, beside the original (rename works only within one file system), and short
    // enough for any name length limit.
    std::string TempName = Folder + "/." + Base.substr(0, 200) + ".save-XXXXXX";
    TFd Temp(::mkostemp(TempName.data(), O_CLOEXEC));
    if (Temp.Get() < 0) {
        return Error{Failed + "no temporary file can be created in the folder " + Folder + ": " +
                     Reason(errno) + Unchanged};
    }
    auto Abandon = [&](const std::string& Step, int Code) {
        Temp.Close();
        ::unlink(TempName.c_str());
        return Error{Failed + Step + " failed: " + Reason(Code) + Unchanged};
    };

    if (int Code = WriteAll(Temp.Get(), Bytes)) {
        return Abandon("writing the new contents to " + TempName, Code);
    }
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits, which
    // the mode then restores. Only a privileged process may give a file away, so a refused
    // change of owner leaves the file ours, as any rewrite by its user would.
    if (Original.st_uid != ::geteuid() || Original.st_gid != ::getegid()) {
        if (::fchown(Temp.Get(), Original.st_uid, Original.st_gid) != 0 && errno != EPERM) {
            return Abandon("keeping the owner of the file", errno);
        }
    }
    if (::fchmod(Temp.Get(), Original.st_mode & 07777) != 0) {
        return Abandon("keeping the permissions of the file", errno);
    }
    if (::fsync(Temp.Get()) != 0) return Abandon("syncing " + TempName + " to disk", errno);
    if (int Code = Temp.Close()) {
        ::unlink(TempName.c_str());
        return Error{Failed + "closing " + TempName + " failed: " + Reason(Code) + Unchanged};
    }
    if (::rename(TempName.c_str(), RealName.c_str()) != 0) {
        int Code = errno;
        ::unlink(TempName.c_str());
        return Error{Failed + "replacing the file failed: " + Reason(Code) + Unchanged};
    }

    // The rename is durable only once the folder is on disk. A file system that cannot sync a
    // folder (EINVAL) gives no stronger guarantee, so that is no failure.
    TFd Dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int Code = 0;
    if (Dir.Get() < 0) {
        Code = errno;
    } else if (::fsync(Dir.Get()) != 0 && errno != EINVAL) {
        Code = errno;
    }
    if (Code != 0) {
        return Error{"The new contents were written to \"" + ShownName + "\", but its folder " +
                     Folder + " could not be synced to disk: " + Reason(Code) +
                     " The new contents may be lost if the system stops now."};
    }
    return Ok{};
}

}  // namespace vormel
