#pragma once
// A regular file open for a whole-file read, as each backend opens it: by name, never blocking
// (a FIFO or device is refused, where the system allows without being opened), with its identity
// and reads from its current position. The read loops themselves are shared (file_read.cpp).
// Internal to src/io.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "io/file_identity.h"

namespace vormel::io {

class TReadableFile {
public:
    // Opens FileName for reading (Writable: for writing too), with the errors of ReadWholeFile:
    // "Cannot open file NAME: REASON", or that it is no regular file. ShownName is named.
    static Result<TReadableFile> Open(const std::string& FileName, const std::string& ShownName,
                                      bool Writable = false);

    TReadableFile(TReadableFile&& Other) noexcept : Handle(Other.Handle) { Other.Handle = Closed; }
    TReadableFile(const TReadableFile&) = delete;
    TReadableFile& operator=(const TReadableFile&) = delete;
    TReadableFile& operator=(TReadableFile&&) = delete;
    ~TReadableFile();

    // The identity of the open file now, its size and time included; false with Reason set when
    // the system cannot tell.
    bool IdentityNow(TFileIdentity& Identity, std::string& Reason) const;

    // Reads up to Room bytes; the count (0 at the end), or -1 with Reason set.
    int64_t ReadSome(uint8_t* Into, size_t Room, std::string& Reason);

private:
    static constexpr intptr_t Closed = -1;
    explicit TReadableFile(intptr_t Opened) : Handle(Opened) {}
    intptr_t Handle = Closed;  // the descriptor, or the HANDLE as a number
};

}  // namespace vormel::io
