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

// Text with a '$' in it (a ROM address such as $01:8000) as a user types it in the system's
// shells, for messages that show how: '$01:8000' on POSIX systems, where an unquoted '$' starts a
// variable; on Windows the text itself for the command prompt, which takes it as it is, and in
// single quotes for PowerShell, where '$' starts a variable: "$01:8000 in cmd, '$01:8000' in
// PowerShell". Double quotes would not do: PowerShell expands a '$' inside them.
std::string DollarWordToType(const std::string& Text);

}  // namespace vormel
