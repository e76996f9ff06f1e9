#include <windows.h>
// After windows.h.
#include <fcntl.h>
#include <io.h>

#include "io/starting_console.h"

namespace vormel {

namespace {

bool LeadsNowhere(DWORD Stream) {
    const HANDLE Handle = ::GetStdHandle(Stream);
    return Handle == nullptr || Handle == INVALID_HANDLE_VALUE;
}

// Descriptor Fd (and the system's standard handle Stream) writes to the attached console.
void WriteToConsole(int Fd, DWORD Stream) {
    const HANDLE Console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (Console == INVALID_HANDLE_VALUE) return;
    const int Opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(Console), _O_BINARY);
    if (Opened < 0) {
        ::CloseHandle(Console);
        return;
    }
    if (Opened != Fd) {
        ::_dup2(Opened, Fd);
        ::_close(Opened);
    }
    ::_setmode(Fd, _O_BINARY);
    ::SetStdHandle(Stream, reinterpret_cast<HANDLE>(::_get_osfhandle(Fd)));
}

}  // namespace

void UseTheStartingConsole() {
    const bool NoOutput = LeadsNowhere(STD_OUTPUT_HANDLE);
    const bool NoError = LeadsNowhere(STD_ERROR_HANDLE);
    // Redirected streams are kept as they are; only the missing ones go to the console.
    if ((NoOutput || NoError) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (NoOutput) WriteToConsole(1, STD_OUTPUT_HANDLE);
        if (NoError) WriteToConsole(2, STD_ERROR_HANDLE);
    }
}

}  // namespace vormel
