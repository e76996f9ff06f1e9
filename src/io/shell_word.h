#pragma once
// A file name written as one word of a shell command line, for the messages that tell the user a
// command to run.

#include <string>

namespace vormel {

// Name unchanged when no shell treats any of its characters specially, otherwise quoted as the
// system's shells take it: in single quotes on POSIX systems, in double quotes on Windows (the
// command prompt and PowerShell). A name that starts with '-' gets "./" (".\\") so that it is no
// option.
std::string ShellWord(const std::string& Name);

}  // namespace vormel
