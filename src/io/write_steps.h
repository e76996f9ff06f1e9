#pragma once
// The named steps of a durable write, announced as the write reaches them, so that tests can
// stop a real write at any point or make one step fail. Outside tests nothing listens.
//
// Two ways to listen:
// - the environment variable VORMEL_TEST_STOP_AT=STEP makes the process stop itself (SIGSTOP)
//   when it reaches STEP, so that a test can signal it there, change the file under it, or let
//   it go on (SIGCONT);
// - SetWriteStepHook, in-process: the hook sees every step, and a non-zero return value is taken
//   as the error (an errno value) that step met, as if the system had reported it.

namespace vormel {

using TWriteStepHook = int (*)(const char* Step);

// Sets the hook (nullptr: none) and returns the one it replaces.
TWriteStepHook SetWriteStepHook(TWriteStepHook Hook);

namespace io {

// Announces Step; returns the error a hook injects there, or 0.
int AnnounceStep(const char* Step);

}  // namespace io
}  // namespace vormel
