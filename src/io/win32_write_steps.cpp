#include <windows.h>

#include <string>

#include "io/win32_console_events.h"
#include "io/write_steps.h"

namespace vormel::io {

// The runner names this child's events in its environment (VORMEL_TEST_EVENTS): a name of its
// own making, never reused while it runs, where a name made of the process id could meet the
// events of an earlier child that had the same id.
void* TestEvent(const wchar_t* Kind) {
    wchar_t Prefix[128];
    const DWORD Length = ::GetEnvironmentVariableW(L"VORMEL_TEST_EVENTS", Prefix, 128);
    if (Length == 0 || Length >= 128) return nullptr;
    const std::wstring Name = L"Local\\" + std::wstring(Prefix, Length) + L"-" + Kind;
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
