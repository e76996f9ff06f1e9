/*
 * Makes SIGINT, SIGTERM and SIGHUP remove a tracked file before they end the process, for as long
 * as a guard exists. The guard's constructor installs the handler and its destructor puts the
 * earlier actions back. Between Hold and Release a signal is only noted, and Release then acts on
 * it. The state is global because a signal handler receives no object.
 */
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

#include "io/save_signals.h"

namespace vormel::io {

namespace {

constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP};

// Held for a guard's whole life, so a second guard waits for the first; one thread must not create
// two at once.
std::mutex OneAtATime;
struct sigaction Saved[std::size(Handled)];
bool Installed[std::size(Handled)];

// Shared with the handler, which may run on any thread.
char TrackedName[PATH_MAX + 1];
volatile sig_atomic_t Tracking = 0;
volatile sig_atomic_t Holding = 0;
volatile sig_atomic_t Pending = 0;

void EndBySignal(int Signal) {
    if (Tracking) ::unlink(TrackedName);
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    ::sigaction(Signal, &Default, nullptr);
    // Delivered when the handler returns, or at once outside it: the process ends by Signal.
    ::raise(Signal);
}

void OnSignal(int Signal) {
    if (Holding) {
        // Just one signal is kept: after SIGINT and then SIGTERM, the process ends by SIGTERM.
        Pending = Signal;
        return;
    }
    EndBySignal(Signal);
}

}  // namespace

TSignalGuard::TSignalGuard() {
    OneAtATime.lock();
    Tracking = 0;
    Holding = 0;
    Pending = 0;
    for (size_t k = 0; k < std::size(Handled); ++k) {
        Installed[k] = false;
        if (::sigaction(Handled[k], nullptr, &Saved[k]) != 0) continue;
        // A signal that is ignored or has its own handler keeps that behaviour.
        if ((Saved[k].sa_flags & SA_SIGINFO) != 0 || Saved[k].sa_handler != SIG_DFL) continue;
        struct sigaction Ours {};
        Ours.sa_handler = &OnSignal;
        Ours.sa_flags = SA_RESTART;
        sigfillset(&Ours.sa_mask);
        Installed[k] = ::sigaction(Handled[k], &Ours, nullptr) == 0;
    }
}

TSignalGuard::~TSignalGuard() {
    // Forget comes before Release, so a signal noted while holding ends the process without
    // unlinking the file.
    Forget();
    Release();
    for (size_t k = 0; k < std::size(Handled); ++k) {
        if (Installed[k]) ::sigaction(Handled[k], &Saved[k], nullptr);
    }
    OneAtATime.unlock();
}

void TSignalGuard::Track(const std::string& Name) {
    // Off while the name is copied, so that a signal arriving midway cannot unlink a half-written
    // name.
    Tracking = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const size_t Length = std::min(Name.size(), sizeof TrackedName - 1);
    std::memcpy(TrackedName, Name.data(), Length);
    TrackedName[Length] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A name too long for the buffer was cut short and could mean another file, so it is not
    // tracked.
    Tracking = Name.size() < sizeof TrackedName;
}

void TSignalGuard::Forget() { Tracking = 0; }

void TSignalGuard::Hold() { Holding = 1; }

void TSignalGuard::Release() {
    Holding = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (int Signal = Pending) EndBySignal(Signal);
}

}  // namespace vormel::io
