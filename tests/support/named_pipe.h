#pragma once
// A named pipe (FIFO) in a folder, for the tests that show it is refused without blocking. One
// backend per system: Windows has no named pipes in folders, so there is none to make.

#include <string>

namespace vormel::test {

// Makes the FIFO Name; false where the system has no such files.
bool MakeNamedPipe(const std::string& Name);

}  // namespace vormel::test
