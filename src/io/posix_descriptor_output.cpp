#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "io/descriptor_output.h"
#include "io/file_read.h"
#include "io/posix_file.h"
#include "text/count_format.h"

namespace vormel {

namespace {

// Links followed before a name is taken to be no descriptor; the system's own limit.
constexpr int MaxLinks = 40;

std::optional<int> DescriptorNumber(std::string_view Digits) {
    if (Digits.empty() || Digits.size() > 9) return std::nullopt;
    int Number = 0;
    const auto [End, Failure] =
        std::from_chars(Digits.data(), Digits.data() + Digits.size(), Number);
    if (Failure != std::errc{} || End != Digits.data() + Digits.size()) return std::nullopt;
    return Number;
}

// The names every shell and program writes for a descriptor, as they are written.
std::optional<int> WellKnownDescriptorName(std::string_view Name) {
    if (Name == "/dev/stdin") return 0;
    if (Name == "/dev/stdout") return 1;
    if (Name == "/dev/stderr") return 2;
    for (std::string_view Folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (Name.starts_with(Folder)) return DescriptorNumber(Name.substr(Folder.size()));
    }
    return std::nullopt;
}

// Whether Folder (a name already free of links) is the folder of this process's descriptors:
// /proc/PID/fd, or /proc/PID/task/TID/fd of one of its threads.
bool IsOwnDescriptorFolder(const std::string& Folder) {
    const std::string Own = "/proc/" + std::to_string(::getpid());
    if (Folder == Own + "/fd") return true;
    return Folder.starts_with(Own + "/task/") && Folder.ends_with("/fd");
}

// Follows Name's links one at a time; a link that is an entry of this process's descriptor
// folder stands for that descriptor.
std::optional<int> DescriptorBehindLinks(std::string Name) {
    for (int Hop = 0; Hop < MaxLinks; ++Hop) {
        if (std::optional<int> Known = WellKnownDescriptorName(Name)) return Known;
        struct stat Info;
        if (::lstat(Name.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) return std::nullopt;
        const io::TNameParts Parts = io::SplitName(Name);
        Result<std::string> Folder = ResolveFileName(Parts.Folder);
        if (Folder && IsOwnDescriptorFolder(Folder.value())) return DescriptorNumber(Parts.Base);
        char Target[PATH_MAX];
        const ssize_t Length = ::readlink(Name.c_str(), Target, sizeof Target - 1);
        if (Length <= 0) return std::nullopt;
        const std::string Next(Target, static_cast<size_t>(Length));
        Name = Next[0] == '/' ? Next : Parts.Folder + "/" + Next;
    }
    return std::nullopt;
}

bool SameOpenFile(int First, int Second) {
    struct stat A, B;
    if (::fstat(First, &A) != 0 || ::fstat(Second, &B) != 0) return false;
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

std::string Described(const std::string& FileName, int Fd) {
    return "Cannot write to " + FileName + " (descriptor " + std::to_string(Fd) + "): ";
}

// The refusal Problem of a write that failed after Done of Total bytes went out: a stream cannot
// be taken back, so what went out is counted.
Error WriteFailure(const std::string& Problem, size_t Done, size_t Total) {
    if (Done == 0) return Error{Problem, TRefusalKind::NothingWritten};
    return Error{Problem + " Only the first " + FormatCount(Done) + " of " + FormatCount(Total) +
                 " bytes were written."};
}

}  // namespace

std::optional<int> OutputDescriptorOf(const std::string& FileName) {
    if (FileName.empty()) return std::nullopt;
    return DescriptorBehindLinks(FileName);
}

bool IsStandardOutputName(const std::string& FileName) {
    const std::optional<int> Fd = OutputDescriptorOf(FileName);
    return Fd && (*Fd == STDOUT_FILENO || SameOpenFile(*Fd, STDOUT_FILENO));
}

Status WriteToDescriptor(int Fd, const std::string& FileName, std::span<const uint8_t> Bytes) {
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags == -1) return WriteFailure(Described(FileName, Fd) + "it is not open.", 0, 0);
    if ((Flags & O_ACCMODE) == O_RDONLY) {
        return WriteFailure(Described(FileName, Fd) + "it is open for reading only.", 0, 0);
    }
    size_t Done = 0;
    while (Done < Bytes.size()) {
        const size_t Chunk = std::min<size_t>(Bytes.size() - Done, size_t{1} << 30);
        const ssize_t Written = ::write(Fd, Bytes.data() + Done, Chunk);
        if (Written < 0 && errno == EINTR) continue;
        if (Written <= 0) {
            const int Code = Written < 0 ? errno : ENOSPC;
            return WriteFailure(Described(FileName, Fd) + io::SystemReason(Code), Done,
                                Bytes.size());
        }
        Done += static_cast<size_t>(Written);
    }
    // A file behind a redirect is on disk when the command says it was written; a pipe or a
    // terminal has nothing to sync.
    struct stat Info;
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && ::fsync(Fd) != 0 && errno != EINVAL) {
        return Error{Described(FileName, Fd) + "syncing it to disk failed: " +
                     io::SystemReason(errno) + " The bytes may be lost if the system stops now."};
    }
    return Ok{};
}

}  // namespace vormel
