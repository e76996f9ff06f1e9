#pragma once
// The lock that keeps our own saves of one file from running into each other: a save holds it on
// the file it replaces from before it reads the file until the new contents are in place and on
// disk, so that a second save waits and then reads what the first left. It is advisory: it binds
// only the saves of this program (the editor and vormel-map), never other programs, which may go
// on reading and writing the file at any time. The same lock on the files a save makes beside its
// target (temporary file, backup copy) tells a file in use by a running save from one left by a
// save that was killed. The POSIX backend takes flock on the whole file; a Windows backend locks
// one byte far past the end of the file, so that no reader or writer of the file's bytes is
// denied. Internal to src/io.

#include <chrono>

namespace vormel::io {

// Takes the writer's (exclusive) lock on the open file Fd, waiting for it at most Wait. Returns 0
// when it is held, ETIMEDOUT when another process held it for all of Wait, or the system's error
// when the file cannot be locked at all. It is held until Unlock or until Fd is closed.
int LockForWriting(int Fd, std::chrono::milliseconds Wait);

// Takes the writer's lock on Fd only when it is free at once; whether it is now held.
bool TryLockForWriting(int Fd);

void Unlock(int Fd);

}  // namespace vormel::io
