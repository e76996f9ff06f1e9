/*
 * Turns the command line into strings, leaving out the program name.
 */
#include "io/program_start.h"

namespace vormel {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace vormel
