#pragma once
// Copying a file's extended attributes (user attributes, POSIX ACLs, security labels) to the
// file that is to take its place. Internal to src/io.

#include <string>

namespace vormel::io {

struct TAttributeCopy {
    int Error = 0;       // 0: every attribute is on the new file
    std::string Failed;  // the attribute that could not be read or set
};

// Sets every extended attribute of the file open as From on the file open as To, skipping those
// To already holds with the same value.
TAttributeCopy CopyExtendedAttributes(int From, int To);

}  // namespace vormel::io
