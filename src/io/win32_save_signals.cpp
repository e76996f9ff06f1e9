#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "io/save_signals.h"
#include "io/win32_console_events.h"
#include "io/win32_text.h"

namespace vormel::io {

namespace {

std::mutex OneAtATime;

// Shared with the console handler, which Windows runs on a thread of its own: a plain lock is
// enough there.
std::mutex StateLock;
std::condition_variable Released;
bool Installed = false;
std::wstring TrackedName;
bool Holding = false;
bool Pending = false;  // an interruption waits for Release

[[noreturn]] void EndInterrupted() {
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(InterruptedExitStatus));
    for (;;) ::Sleep(INFINITE);
}

// Ctrl-C, Ctrl-Break, the console closed, the user logging off or the system shutting down: the
// file beside the target goes, then the program ends as Ctrl-C ends one. While the target is
// written in place, the end waits until that is done.
BOOL WINAPI OnConsoleEvent(DWORD) {
    std::unique_lock<std::mutex> Lock(StateLock);
    Pending = Holding;
    Released.wait(Lock, [] { return !Holding; });
    if (!TrackedName.empty()) ::DeleteFileW(TrackedName.c_str());
    EndInterrupted();
}

}  // namespace

void DeliverConsoleInterrupt() {
    std::thread([] {
        bool Guarded = false;
        {
            std::lock_guard<std::mutex> Lock(StateLock);
            Guarded = Installed;
        }
        if (Guarded) OnConsoleEvent(CTRL_C_EVENT);
        EndInterrupted();
    }).detach();
}

void InterruptStoppedProgram() {
    std::lock_guard<std::mutex> Lock(StateLock);
    if (Installed && Holding) {
        Pending = true;  // Release ends the program
        return;
    }
    if (!TrackedName.empty()) ::DeleteFileW(TrackedName.c_str());
    EndInterrupted();
}

void WatchForTestInterruption() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        HANDLE Event = TestEvent(L"interrupt");
        if (Event == nullptr) return;
        std::thread([Event] {
            ::WaitForSingleObject(Event, INFINITE);
            DeliverConsoleInterrupt();
        }).detach();
    });
}

TSignalGuard::TSignalGuard() {
    OneAtATime.lock();
    {
        std::lock_guard<std::mutex> Lock(StateLock);
        TrackedName.clear();
        Holding = false;
        Pending = false;
        Installed = true;
    }
    ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    WatchForTestInterruption();
}

TSignalGuard::~TSignalGuard() {
    Forget();
    Release();
    ::SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
    {
        std::lock_guard<std::mutex> Lock(StateLock);
        Installed = false;
    }
    OneAtATime.unlock();
}

void TSignalGuard::Track(const std::string& Name) {
    std::lock_guard<std::mutex> Lock(StateLock);
    TrackedName = SystemPath(Name);
}

void TSignalGuard::Forget() {
    std::lock_guard<std::mutex> Lock(StateLock);
    TrackedName.clear();
}

void TSignalGuard::Hold() {
    std::lock_guard<std::mutex> Lock(StateLock);
    Holding = true;
}

void TSignalGuard::Release() {
    std::unique_lock<std::mutex> Lock(StateLock);
    Holding = false;
    // As a pending signal does on POSIX systems: the program ends here, before it goes on.
    if (Pending) {
        if (!TrackedName.empty()) ::DeleteFileW(TrackedName.c_str());
        EndInterrupted();
    }
    Lock.unlock();
    Released.notify_all();
}

}  // namespace vormel::io
