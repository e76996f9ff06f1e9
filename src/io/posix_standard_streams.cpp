/*
 * Opens /dev/null on whichever of descriptors 0 to 2 are closed, then sets SIGPIPE and SIGXFSZ to
 * be ignored.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "io/standard_streams.h"

namespace vormel {

namespace {

void FillClosedStandardDescriptors() {
    for (int Fd = 0; Fd <= 2; ++Fd) {
        if (::fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is returned: with 0 open and 1 closed that is 1, Fd itself, so
        // nothing needs moving.
        const int Null = ::open("/dev/null", O_RDONLY);
        if (Null >= 0 && Null != Fd) {
            ::dup2(Null, Fd);
            ::close(Null);
        }
    }
}

void IgnoreSignal(int Signal) {
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&Ignore.sa_mask);
    ::sigaction(Signal, &Ignore, nullptr);
}

}  // namespace

void PrepareStandardStreams() {
    FillClosedStandardDescriptors();
    IgnoreSignal(SIGPIPE);
    IgnoreSignal(SIGXFSZ);
}

}  // namespace vormel
