#pragma once
// The named steps of a durable write, announced as the write reaches them, so that tests can
// stop a real write at any point or make one step fail. Outside tests nothing listens.
//
// Two ways to listen:
// - the environment variable VORMEL_TEST_STOP_AT=STEP makes the process stop itself when it
//   reaches STEP (StopForTest), so that a test can interrupt it there, change the file under it,
//   or let it go on;
// - SetWriteStepHook, in-process: the hook sees every step, and a non-zero return value is taken
//   as the error (an errno value) that step met, as if the system had reported it.
//
// One more seam: VORMEL_TEST_LOCK_WAIT_MS=N makes a save wait N milliseconds instead of 10 s for
// another save of the same file to finish (file_lock.h), so that tests see the refusal at once.

#include <chrono>

namespace vormel {

using TWriteStepHook = int (*)(const char* Step);

// Sets the hook (nullptr: none) and returns the one it replaces.
TWriteStepHook SetWriteStepHook(TWriteStepHook Hook);

namespace io {

// Announces Step; returns the error a hook injects there, or 0.
int AnnounceStep(const char* Step);

// Stops the process where it is until the test that started it lets it go on: SIGSTOP until
// SIGCONT; on Windows, named events of the test's child-process runner (VORMEL_TEST_EVENTS).
void StopForTest();

// How long a save waits for another save of the same file: 10 s, or what the seam says.
std::chrono::milliseconds SaveLockWait();

}  // namespace io
}  // namespace vormel
