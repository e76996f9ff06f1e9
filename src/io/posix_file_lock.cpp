#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "io/file_lock.h"

namespace vormel::io {

namespace {

// flock with EINTR retried; 0 or the error.
int Flock(int Fd, int Operation) {
    for (;;) {
        if (::flock(Fd, Operation) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

int LockForWriting(int Fd, std::chrono::milliseconds Wait) {
    // flock itself cannot wait for a limited time, so it is asked again and again without
    // waiting, soon at first, then less often.
    const auto Deadline = std::chrono::steady_clock::now() + Wait;
    std::chrono::milliseconds Pause(1);
    for (;;) {
        const int Code = Flock(Fd, LOCK_EX | LOCK_NB);
        if (Code != EWOULDBLOCK) return Code;
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Deadline) return ETIMEDOUT;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Pause, Deadline - Now));
        Pause = std::min(Pause * 2, std::chrono::milliseconds(20));
    }
}

bool TryLockForWriting(int Fd) { return Flock(Fd, LOCK_EX | LOCK_NB) == 0; }

void Unlock(int Fd) { Flock(Fd, LOCK_UN); }

}  // namespace vormel::io
