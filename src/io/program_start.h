#pragma once
// What each program of the project takes from the system before anything else, the same on every
// system: its arguments as text its file names can be opened by. On Windows they come from the
// wide command line (the ANSI code page would turn letters outside it into '?' and the file could
// not be opened). The standard streams are made ready by standard_streams.h.

#include <string>
#include <vector>

namespace vormel {

// The arguments after the program's name, in UTF-8 where the system gives names as text (Windows);
// elsewhere the bytes as they came.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace vormel
