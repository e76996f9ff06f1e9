#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "io/program_start.h"
#include "io/standard_streams.h"

int main(int argc, char** argv) {
    vormel::PrepareStandardStreams();
    const std::vector<std::string> Args = vormel::ProgramArguments(argc, argv);
    int Status = vormel::RunCommand(Args, std::cout, std::cerr);
    // Help or version text that did not reach its reader is no success either.
    if (!std::cout.flush() && Status == vormel::ExitDone) {
        std::cerr << "vormel-map: cannot write to standard output\n";
        return vormel::ExitRefused;
    }
    return Status;
}
