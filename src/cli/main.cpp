#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "io/standard_streams.h"

int main(int argc, char** argv) {
    vormel::PrepareStandardStreams();
    std::vector<std::string> Args(argv + 1, argv + argc);
    int Status = vormel::RunCommand(Args, std::cout, std::cerr);
    // Help or version text that did not reach its reader is no success either.
    if (!std::cout.flush() && Status == vormel::ExitDone) {
        std::cerr << "vormel-map: cannot write to standard output\n";
        return vormel::ExitRefused;
    }
    return Status;
}
