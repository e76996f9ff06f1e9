#pragma once
// Files that are no plain file, for the tests that show how they are treated: named pipes
// (FIFOs), which Windows does not have in folders, and symbolic links, which Windows makes only
// with a privilege (and mingw's C++ library not at all). Where the system cannot make one, the
// test leaves out what needs it.

#include <string>

namespace vormel::test {

// Makes the FIFO Name; false where the system has no such files.
bool MakeNamedPipe(const std::string& Name);

// Makes Link a symbolic link to Target; false where that cannot be done here.
bool MakeSymbolicLink(const std::string& Target, const std::string& Link);

// Whether the system can give a file this name: on Windows names are Unicode text without control
// characters or any of <>:"|?*, so a name that is no valid UTF-8, or holds one, names nothing
// there.
bool SystemCanName(const std::string& Name);

}  // namespace vormel::test
