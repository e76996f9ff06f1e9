#pragma once
// The small Windows building blocks shared by the whole-file read and the durable writer: an
// owned handle, opening by the wide name with every share mode (other programs go on reading,
// writing and renaming the file meanwhile), what a file is, its identity, full-length writes, the
// split of a name into folder and base, the lock of our own saves on a handle, and the wording of
// the system's reasons. Internal to src/io.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "io/beside_files.h"
#include "io/file_identity.h"
#include "io/name_parts.h"

namespace vormel::io {

// Owns a handle for the length of one operation.
class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE Value) : Handle(Value) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    THandle(THandle&& Other) noexcept : Handle(Other.Handle) {
        Other.Handle = INVALID_HANDLE_VALUE;
    }
    THandle& operator=(THandle&& Other) noexcept;

    HANDLE Get() const { return Handle; }
    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }
    // Gives the handle up to the caller, who closes it.
    HANDLE Release() {
        const HANDLE Value = Handle;
        Handle = INVALID_HANDLE_VALUE;
        return Value;
    }
    void Close();

private:
    HANDLE Handle = INVALID_HANDLE_VALUE;
};

// The system's text for Code, ending with a full stop.
std::string SystemReason(DWORD Code);

// Every share mode: nothing this program opens denies another program anything.
inline constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the existing Name with Access (0: only to ask about it), following links; a folder too.
THandle OpenExisting(const std::string& Name, DWORD Access);

// Opens the entry Name itself with Access: a symbolic link or junction, not what it leads to.
THandle OpenEntryItself(const std::string& Name, DWORD Access);

// Whether the open file is a regular file with no other hard link and no reparse point: one a
// save of ours can have made.
bool IsLoneRegularFile(HANDLE File);

// "a folder", "a device", ...: what an open file that is not a regular one is; empty for a
// regular file.
std::string NotRegularKind(HANDLE File);

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& Info);

// Writes all of Bytes at the file's position; 0 or the error.
DWORD WriteAll(HANDLE File, std::span<const uint8_t> Bytes);

// Whether the open file holds exactly Contents (read from its start).
bool HoldsExactly(HANDLE File, std::span<const uint8_t> Contents);

// The lock of our own saves of one file (file_lock.h) on an open handle: one byte far past the
// end of any file, so that no program that reads or writes the file's bytes is ever denied.
// LockSaves returns 0, WAIT_TIMEOUT, or the system's error.
DWORD LockSaves(HANDLE File, std::chrono::milliseconds Wait);
bool SavesLocked(HANDLE File);
// Whether a save holds the lock (beside_files.h), without a wait.
TLockState SaveLockState(HANDLE File);
void UnlockSaves(HANDLE File);

}  // namespace vormel::io
