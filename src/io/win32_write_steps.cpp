#include <windows.h>

#include <string>

#include "io/win32_console_events.h"
#include "io/write_steps.h"

namespace vormel::io {

void* TestEvent(const wchar_t* Kind) {
    const std::wstring Name = L"Local\\vormel-test-" + std::to_wstring(::GetCurrentProcessId()) +
                              L"-" + std::wstring(Kind);
    return ::OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, Name.c_str());
}

void StopForTest() {
    HANDLE Stopped = TestEvent(L"stopped");
    HANDLE Continue = TestEvent(L"continue");
    HANDLE Interrupt = TestEvent(L"interrupt");
    if (Stopped != nullptr && Continue != nullptr) {
        ::SetEvent(Stopped);
        // An interruption reaches the stopped program as a console event would, on the
        // watching thread, while this one goes on.
        WatchForTestInterruption();
        HANDLE Either[] = {Continue, Interrupt};
        ::WaitForMultipleObjects(Interrupt != nullptr ? 2 : 1, Either, FALSE, INFINITE);
    }
    for (HANDLE Event : {Stopped, Continue, Interrupt}) {
        if (Event != nullptr) ::CloseHandle(Event);
    }
}

}  // namespace vormel::io
