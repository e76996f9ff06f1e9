#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
    // A file-size limit must fail a write with "File too large" rather than kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> Args(argv + 1, argv + argc);
    int Status = vormel::RunCommand(Args, std::cout, std::cerr);
    // A result that did not reach its reader (a full disk, a closed pipe) is no success.
    if (!std::cout.flush() && Status == vormel::ExitDone) {
        std::cerr << "vormel-map: cannot write to standard output\n";
        return vormel::ExitRefused;
    }
    return Status;
}
