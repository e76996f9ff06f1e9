#pragma once
// What SIGINT, SIGTERM and SIGHUP do while a durable write runs. Each of them that is at its
// default action still ends the process with its own status, but first removes the named file
// the write has beside the target (its temporary file or its backup), so nothing is left behind.
// While the target itself is being written in place, such a signal waits until that is finished
// and the backup removed. Signals that are ignored or have a handler of the program's own are
// left alone. Internal to src/io.

#include <string>

namespace vormel::io {

// One at a time in the process: a second guard waits until the first is gone.
class TSignalGuard {
public:
    TSignalGuard();
    ~TSignalGuard();
    TSignalGuard(const TSignalGuard&) = delete;
    TSignalGuard& operator=(const TSignalGuard&) = delete;

    // The file to remove when a signal ends the write; Forget when it has gone or been renamed.
    void Track(const std::string& Name);
    void Forget();
    // From Hold to Release, a signal waits; Release then lets a waiting one end the process.
    void Hold();
    void Release();
};

}  // namespace vormel::io
