#pragma once
// The commands of vormel-map, callable without a process so that tests can run them directly.

#include <iosfwd>
#include <string>
#include <vector>

namespace vormel {

inline constexpr int ExitDone = 0;
inline constexpr int ExitRefused = 1;  // an input was refused or an output could not be written
inline constexpr int ExitUsage = 2;
// The command wrote its files, but its report could not be printed (standard output full or
// closed): not "nothing was written", which ExitRefused promises.
inline constexpr int ExitWrittenUnreported = 3;

// The version printed by --version, the build's project version.
const char* VormelVersion();

// Runs one command line (Args without the program name). Results go to Out; messages, each
// naming the file and the problem, go to Err. Returns ExitDone, ExitRefused (nothing written,
// every input file as it was) or ExitUsage (the command line itself is wrong; nothing read).
int RunCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

}  // namespace vormel
