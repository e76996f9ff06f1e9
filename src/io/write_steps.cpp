/*
 * Passes each announced step to one process-wide hook, after stopping the process if the
 * environment names that step, and reads the lock wait from the environment.
 */
#include "io/write_steps.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace vormel {

namespace {

std::atomic<TWriteStepHook> Listener{nullptr};

}  // namespace

TWriteStepHook SetWriteStepHook(TWriteStepHook Hook) { return Listener.exchange(Hook); }

namespace io {

int AnnounceStep(const char* Step) {
    if (const char* StopAt = ::getenv("VORMEL_TEST_STOP_AT");
        StopAt != nullptr && ::strcmp(StopAt, Step) == 0) {
        StopForTest();
    }
    // Loaded once, so that a hook cleared meanwhile by another thread cannot be called as null.
    TWriteStepHook Hook = Listener.load();
    return Hook != nullptr ? Hook(Step) : 0;
}

std::chrono::milliseconds SaveLockWait() {
    if (const char* Wait = ::getenv("VORMEL_TEST_LOCK_WAIT_MS"); Wait != nullptr && *Wait != 0) {
        char* End = nullptr;
        const long Milliseconds = ::strtol(Wait, &End, 10);
        // Text such as "5s" or "-1" is ignored and leaves the 10 s.
        if (*End == 0 && Milliseconds >= 0) return std::chrono::milliseconds(Milliseconds);
    }
    return std::chrono::seconds(10);
}

}  // namespace io
}  // namespace vormel
