#include <windows.h>

#include "io/core_path.h"
#include "support/open_files.h"

namespace vormel::test {

// An open that shares nothing fails with a sharing violation while any other handle reads,
// writes or deletes the file, whatever that handle itself shares.
int OpenDescriptorsOf(const std::string& Path) {
    HANDLE File = ::CreateFileW(CorePath(Path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File != INVALID_HANDLE_VALUE) {
        ::CloseHandle(File);
        return 0;
    }
    const DWORD Error = ::GetLastError();
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND ? 0 : 1;
}

}  // namespace vormel::test
