#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

// A closed standard descriptor gets /dev/null, opened read-only: no file the command opens can
// take its number (and receive the report meant for the terminal), and output to it still fails,
// so a closed stdout is reported as one.
void FillClosedStandardDescriptors() {
    for (int Fd = 0; Fd <= 2; ++Fd) {
        if (fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int Null = open("/dev/null", O_RDONLY);
        if (Null >= 0 && Null != Fd) {
            dup2(Null, Fd);
            close(Null);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    FillClosedStandardDescriptors();
    // A file-size limit must fail a write with "File too large" rather than kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> Args(argv + 1, argv + argc);
    int Status = vormel::RunCommand(Args, std::cout, std::cerr);
    // Help or version text that did not reach its reader is no success either.
    if (!std::cout.flush() && Status == vormel::ExitDone) {
        std::cerr << "vormel-map: cannot write to standard output\n";
        return vormel::ExitRefused;
    }
    return Status;
}
