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
        HANDLE Either[] = {Continue, Interrupt};
        const DWORD Woken =
            ::WaitForMultipleObjects(Interrupt != nullptr ? 2 : 1, Either, FALSE, INFINITE);
        if (Woken == WAIT_OBJECT_0 + 1) InterruptStoppedProgram();
    }
    for (HANDLE Event : {Stopped, Continue, Interrupt}) {
        if (Event != nullptr) ::CloseHandle(Event);
    }
}

}  // namespace vormel::io
