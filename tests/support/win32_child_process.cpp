#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace vormel::test {

namespace {

// No child of a test runs longer; past it, the test is hanging.
constexpr DWORD HangLimitMs = 120000;
// The status a program ended by Ctrl-C has on Windows.
constexpr DWORD ControlCExit = 0xC000013A;
// What Kill gives TerminateProcess, so that the end can be told apart.
constexpr DWORD KilledExit = 0xDEAD0009;
// How often a start that fails is tried, and how far apart.
constexpr int StartTries = 5;
constexpr DWORD StartRetryMs = 200;

std::wstring Wide(const std::string& Text) {
    if (Text.empty()) return {};
    const int Length =
        ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Result(static_cast<size_t>(Length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(),
                          Length);
    return Result;
}

// One argument quoted as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& Argument) {
    if (!Argument.empty() && Argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return Argument;
    }
    std::wstring Text = L"\"";
    size_t Backslashes = 0;
    for (wchar_t C : Argument) {
        if (C == L'\\') {
            ++Backslashes;
            continue;
        }
        Text.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
        Backslashes = 0;
        Text += C;
    }
    Text.append(Backslashes * 2, L'\\');
    return Text + L"\"";
}

std::wstring Upper(std::wstring Name) {
    for (wchar_t& C : Name) C = static_cast<wchar_t>(std::towupper(C));
    return Name;
}

// The test's environment with Start's changes, as a block of "NAME=VALUE" strings.
std::wstring EnvironmentBlock(const TChildStart& Start) {
    std::map<std::wstring, std::wstring> Values;  // by upper-case name: names ignore case here
    wchar_t* Strings = ::GetEnvironmentStringsW();
    for (const wchar_t* Entry = Strings; *Entry != L'\0'; Entry += wcslen(Entry) + 1) {
        const std::wstring Text(Entry);
        const size_t Equals = Text.find(L'=', 1);
        if (Equals != std::wstring::npos) Values[Upper(Text.substr(0, Equals))] = Text;
    }
    ::FreeEnvironmentStringsW(Strings);
    for (const auto& [Name, Value] : Start.Environment) {
        Values[Upper(Wide(Name))] = Wide(Name) + L"=" + Wide(Value);
    }
    for (const std::string& Name : Start.Unset) Values.erase(Upper(Wide(Name)));
    std::wstring Block;
    for (const auto& [Name, Line] : Values) Block += Line + L'\0';
    return Block + L'\0';
}

HANDLE OutputHandle(const std::string& Name) {
    SECURITY_ATTRIBUTES Inherited{sizeof Inherited, nullptr, TRUE};
    const std::wstring Path = Name.empty() ? L"NUL" : Wide(Name);
    // Every share mode: the test may remove the file while the system still closes the child's.
    return ::CreateFileW(Path.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &Inherited,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The events through which a child's write stops at its step and is interrupted: io's Windows
// backend opens them by the name its environment gives (VORMEL_TEST_EVENTS). The name is this
// process's id and a count, unique while this process runs; an event that exists already is
// somebody else's and is passed over for the next count. Events that cannot be made at all are
// reported; the child then never stops at a step, which its test shows.
struct TStepEvents {
    std::string Name;
    HANDLE Stopped = nullptr;
    HANDLE Continued = nullptr;
    HANDLE Interrupted = nullptr;
};

HANDLE NewEvent(const std::string& Name, const wchar_t* Kind, bool ManualReset) {
    const std::wstring Full = L"Local\\" + Wide(Name) + L"-" + Kind;
    HANDLE Event = ::CreateEventW(nullptr, ManualReset, FALSE, Full.c_str());
    if (Event != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(Event);
        return nullptr;
    }
    return Event;
}

TStepEvents NewStepEvents() {
    static std::atomic<unsigned> Count{0};
    for (int Try = 0;; ++Try) {
        TStepEvents Events;
        Events.Name = "vormel-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                      std::to_string(++Count);
        Events.Stopped = NewEvent(Events.Name, L"stopped", false);
        Events.Continued = NewEvent(Events.Name, L"continue", false);
        Events.Interrupted = NewEvent(Events.Name, L"interrupt", true);
        if (Events.Stopped != nullptr && Events.Continued != nullptr &&
            Events.Interrupted != nullptr) {
            return Events;
        }
        if (Try == 100) {
            std::fprintf(stderr, "no events for a child process: Windows error %lu\n",
                         static_cast<unsigned long>(::GetLastError()));
            return Events;
        }
        for (HANDLE Event : {Events.Stopped, Events.Continued, Events.Interrupted}) {
            if (Event != nullptr) ::CloseHandle(Event);
        }
    }
}

}  // namespace

struct TChild::TState {
    PROCESS_INFORMATION Process{};
    HANDLE Stopped = nullptr;
    HANDLE Continued = nullptr;
    HANDLE Interrupted = nullptr;
    bool Ended = false;
    bool KilledByUs = false;
    TChildEnd End;
    std::vector<std::wstring> Outputs;  // the files the child's standard streams went to
};

namespace {

// The system may close an ended child's handles a moment after its end is signalled; until then
// its output files cannot be removed. Waits (briefly) until nobody holds them.
void WaitUntilReleased(const std::vector<std::wstring>& Files) {
    for (const std::wstring& File : Files) {
        for (int Try = 0; Try < 200; ++Try) {
            HANDLE Alone = ::CreateFileW(File.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
            if (Alone != INVALID_HANDLE_VALUE) {
                ::CloseHandle(Alone);
                break;
            }
            if (::GetLastError() != ERROR_SHARING_VIOLATION) break;
            ::Sleep(5);
        }
    }
}

}  // namespace

TChild::TChild(const std::string& Program, const TChildStart& Start)
    : State(std::make_unique<TState>()) {
    std::wstring CommandLine = Quoted(Wide(Program));
    for (const std::string& Argument : Start.Arguments)
        CommandLine += L" " + Quoted(Wide(Argument));
    const TStepEvents Events = NewStepEvents();
    State->Stopped = Events.Stopped;
    State->Continued = Events.Continued;
    State->Interrupted = Events.Interrupted;
    TChildStart WithEvents = Start;
    WithEvents.Environment.push_back({"VORMEL_TEST_EVENTS", Events.Name});
    std::wstring Environment = EnvironmentBlock(WithEvents);

    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    SECURITY_ATTRIBUTES Inherited{sizeof Inherited, nullptr, TRUE};
    Startup.hStdInput = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &Inherited, OPEN_EXISTING, 0, nullptr);
    Startup.hStdOutput = Start.StdoutClosed ? INVALID_HANDLE_VALUE : OutputHandle(Start.StdoutFile);
    Startup.hStdError = OutputHandle(Start.StderrFile);
    // Under a loaded wine server a start can fail for a moment (the program never ran, so
    // nothing of its behaviour is hidden): it is tried again a few times, the error reported
    // when it never starts.
    BOOL Created = FALSE;
    DWORD StartError = 0;
    for (int Try = 0; Try < StartTries && !Created; ++Try) {
        if (Try > 0) ::Sleep(StartRetryMs);
        Created =
            ::CreateProcessW(Wide(Program).c_str(), CommandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                             Environment.data(), nullptr, &Startup, &State->Process);
        if (!Created) StartError = ::GetLastError();
    }
    for (HANDLE Handle : {Startup.hStdInput, Startup.hStdOutput, Startup.hStdError}) {
        if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
    }
    if (!Created) {
        std::fprintf(stderr, "%s could not be started: Windows error %lu\n", Program.c_str(),
                     static_cast<unsigned long>(StartError));
        State->Ended = true;
        State->End.Exited = true;
        State->End.Code = 127;
        return;
    }
    for (const std::string& Name : {Start.StdoutFile, Start.StderrFile}) {
        if (!Name.empty()) State->Outputs.push_back(Wide(Name));
    }
    ::ResumeThread(State->Process.hThread);
}

TChild::~TChild() {
    if (!State->Ended) {
        Kill();
        Wait();
    }
    for (HANDLE Handle : {State->Process.hProcess, State->Process.hThread, State->Stopped,
                          State->Continued, State->Interrupted}) {
        if (Handle != nullptr) ::CloseHandle(Handle);
    }
}

bool TChild::WaitUntilStopped() {
    if (State->Ended) return false;
    const HANDLE Either[] = {State->Stopped, State->Process.hProcess};
    return ::WaitForMultipleObjects(2, Either, FALSE, HangLimitMs) == WAIT_OBJECT_0;
}

void TChild::Continue() {
    if (!State->Ended) ::SetEvent(State->Continued);
}

void TChild::Interrupt(TInterruption) {
    if (!State->Ended) ::SetEvent(State->Interrupted);
}

void TChild::Kill() {
    if (State->Ended) return;
    State->KilledByUs = ::TerminateProcess(State->Process.hProcess, KilledExit) != 0;
}

TChildEnd TChild::Wait() {
    if (State->Ended) return State->End;
    if (::WaitForSingleObject(State->Process.hProcess, HangLimitMs) != WAIT_OBJECT_0) {
        Kill();
        ::WaitForSingleObject(State->Process.hProcess, INFINITE);
    }
    DWORD Code = 0;
    ::GetExitCodeProcess(State->Process.hProcess, &Code);
    WaitUntilReleased(State->Outputs);
    State->Ended = true;
    TChildEnd& End = State->End;
    End.Code = static_cast<int>(Code);
    if (State->KilledByUs && Code == KilledExit) {
        End.Killed = true;
    } else if (Code == ControlCExit) {
        End.Interrupted = TInterruption::Interrupt;
    } else {
        End.Exited = true;
    }
    return End;
}

bool TChildEnd::EndedBy(TInterruption) const { return !Exited && Interrupted.has_value(); }

}  // namespace vormel::test
