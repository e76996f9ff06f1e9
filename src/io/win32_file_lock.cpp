#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include <cerrno>

#include "io/file_lock.h"
#include "io/win32_file.h"

namespace vormel::io {

namespace {

// The byte of the lock: past any file a disk can hold, and inside what the system (and wine,
// which maps it onto a POSIX lock with a signed offset) takes as a lock offset.
constexpr uint64_t SaveLockOffset = 0x7FFFFFFFFFFFFFF0ull;

OVERLAPPED AtSaveLock() {
    OVERLAPPED At{};
    At.Offset = static_cast<DWORD>(SaveLockOffset & 0xFFFFFFFFu);
    At.OffsetHigh = static_cast<DWORD>(SaveLockOffset >> 32);
    return At;
}

bool TryLock(HANDLE File) {
    OVERLAPPED At = AtSaveLock();
    return ::LockFileEx(File, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &At);
}

HANDLE HandleOf(int Fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(Fd)); }

}  // namespace

DWORD LockSaves(HANDLE File, std::chrono::milliseconds Wait) {
    // Polled: a waiting LockFileEx could not be given up when the wait is over.
    const auto Step = std::chrono::milliseconds(20);
    for (auto Waited = std::chrono::milliseconds(0);; Waited += Step) {
        if (TryLock(File)) return 0;
        const DWORD Code = ::GetLastError();
        if (Code != ERROR_LOCK_VIOLATION && Code != ERROR_IO_PENDING) return Code;
        if (Waited >= Wait) return WAIT_TIMEOUT;
        ::Sleep(static_cast<DWORD>(Step.count()));
    }
}

bool SavesLocked(HANDLE File) {
    if (!TryLock(File)) return true;
    UnlockSaves(File);
    return false;
}

TLockState SaveLockState(HANDLE File) {
    if (TryLock(File)) {
        UnlockSaves(File);
        return TLockState::Free;
    }
    const DWORD Code = ::GetLastError();
    return Code == ERROR_LOCK_VIOLATION || Code == ERROR_IO_PENDING ? TLockState::Held
                                                                    : TLockState::Untestable;
}

void UnlockSaves(HANDLE File) {
    OVERLAPPED At = AtSaveLock();
    ::UnlockFileEx(File, 0, 1, 0, &At);
}

int LockForWriting(int Fd, std::chrono::milliseconds Wait) {
    const DWORD Code = LockSaves(HandleOf(Fd), Wait);
    if (Code == WAIT_TIMEOUT) return ETIMEDOUT;
    return Code == 0 ? 0 : EACCES;
}

bool TryLockForWriting(int Fd) { return TryLock(HandleOf(Fd)); }

void Unlock(int Fd) { UnlockSaves(HandleOf(Fd)); }

}  // namespace vormel::io
