#pragma once
// Ctrl-C, Ctrl-Break and the closing of the console on Windows, the counterparts of SIGINT,
// SIGTERM and SIGHUP, and the way the tests' child-process runner delivers them: a console event
// cannot be sent to a program that has no console of its own (as under a test runner), so the
// runner sets a named event instead, and the program hands it to the same handler on a thread
// of its own, as the system does with a console event. Internal to src/io.

namespace vormel::io {

// The status of a program that Ctrl-C ends (STATUS_CONTROL_C_EXIT), never 0.
inline constexpr unsigned long InterruptedExitStatus = 0xC000013A;

// Runs the console handler that is in force (the save's, or the system's default, which ends
// the program with InterruptedExitStatus) on a new thread.
void DeliverConsoleInterrupt();

// The interruption of a program the test runner stopped at a step, as a signal reaches a stopped
// POSIX program when it goes on: it ends the program at once, unless the target is being written
// in place, when it waits (on a thread of its own) until that is done.
void InterruptStoppedProgram();

// Once per process: when the test runner made this process's interruption event, a thread waits
// for it and then calls DeliverConsoleInterrupt.
void WatchForTestInterruption();

// The runner's named events of this process ("stopped", "continue", "interrupt"), named in
// VORMEL_TEST_EVENTS; nullptr when there is none.
void* TestEvent(const wchar_t* Kind);

}  // namespace vormel::io
