#pragma once
// The small POSIX building blocks shared by the whole-file read and the durable writer: an owned
// descriptor, full-length writes, the split of a name into folder and base, and the wording of
// the system's reasons. Internal to src/io.

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "io/file_identity.h"
#include "io/name_parts.h"

namespace vormel::io {

// Owns a descriptor for the length of one operation.
class TFd {
public:
    TFd() = default;
    explicit TFd(int Value) : Fd(Value) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd(TFd&& Other) noexcept : Fd(Other.Release()) {}
    TFd& operator=(TFd&& Other) noexcept;

    int Get() const { return Fd; }
    bool IsOpen() const { return Fd >= 0; }
    int Release();
    // Closes now and returns the error close reports (0 when none): some file systems report a
    // failed write only here.
    int Close();

private:
    int Fd = -1;
};

// The system's text for Code, ending with a full stop.
std::string SystemReason(int Code);

// Writes all of Bytes; returns 0 or the error. A write that stores nothing counts as a full
// device so that the loop cannot spin.
int WriteAll(int Fd, std::span<const uint8_t> Bytes);

// "a folder", "a named pipe (FIFO)", ...: what a file that is not regular is, for messages.
std::string NotRegularKind(mode_t Mode);

}  // namespace vormel::io

namespace vormel {

// The identity of the file stat or fstat described.
TFileIdentity IdentityOf(const struct stat& Info);

}  // namespace vormel
