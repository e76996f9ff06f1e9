#pragma once
// Whether a test left a file open: a load or a refused save must let go of every file it opened.
// One backend per system.

#include <string>

namespace vormel::test {

// How many open descriptors of this process name Path (POSIX: its /proc/self/fd). Windows tells
// no count: 1 when a handle is open on the file anywhere (it cannot be opened without sharing),
// 0 when none is or there is no such file.
int OpenDescriptorsOf(const std::string& Path);

}  // namespace vormel::test
