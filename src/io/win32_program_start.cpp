/*
 * Reads the arguments from the system's UTF-16 command line, not from the parameters, and returns
 * them as UTF-8 without the program's name.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "io/program_start.h"
#include "io/win32_text.h"

namespace vormel {

std::vector<std::string> ProgramArguments(int, char**) {
    int Count = 0;
    LPWSTR* Wide = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
    std::vector<std::string> Arguments;
    for (int k = 1; Wide != nullptr && k < Count; ++k) Arguments.push_back(io::Utf8(Wide[k]));
    if (Wide != nullptr) ::LocalFree(Wide);
    return Arguments;
}

}  // namespace vormel
