/*
 * Starts a test's child program with posix_spawn, steers it with signals and turns its wait status
 * into a TChildEnd. The constructor fills a TState that the other TChild methods share. Whichever
 * of them sees the end first stores it there and sets Ended; from then on no method signals or
 * waits for the pid, which the system may give to another process.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "support/child_process.h"

extern char** environ;

namespace vormel::test {

namespace {

// No child of a test runs longer; past it, the test is hanging.
constexpr auto HangLimit = std::chrono::seconds(120);

int SignalOf(TInterruption How) {
    switch (How) {
        case TInterruption::Interrupt:
            return SIGINT;
        case TInterruption::Terminate:
            return SIGTERM;
        case TInterruption::HangUp:
            return SIGHUP;
    }
    return SIGTERM;
}

// Code holds either an exit status or a signal number, and Exited tells them apart: exit(2) and
// death by SIGINT (2) both give Code 2, but only the first sets Exited.
TChildEnd EndOf(int Status) {
    TChildEnd End;
    if (WIFEXITED(Status)) {
        End.Exited = true;
        End.Code = WEXITSTATUS(Status);
    } else if (WIFSIGNALED(Status)) {
        End.Code = WTERMSIG(Status);
        for (TInterruption How : EveryInterruption) {
            if (SignalOf(How) == End.Code) End.Interrupted = How;
        }
        End.Killed = End.Code == SIGKILL;
    }
    return End;
}

// The test's environment with Start's changes, as "NAME=VALUE" strings.
std::vector<std::string> ChildEnvironment(const TChildStart& Start) {
    // The map keeps one value for each name, so a change from Start replaces the inherited entry
    // instead of standing beside it.
    std::map<std::string, std::string> Values;
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        const std::string Text(*Entry);
        const size_t Equals = Text.find('=');
        if (Equals != std::string::npos) Values[Text.substr(0, Equals)] = Text.substr(Equals + 1);
    }
    for (const auto& [Name, Value] : Start.Environment) Values[Name] = Value;
    // Removal comes last: a name that is both set and unset is absent from the child.
    for (const std::string& Name : Start.Unset) Values.erase(Name);
    std::vector<std::string> Lines;
    for (const auto& [Name, Value] : Values) Lines.push_back(Name + "=" + Value);
    return Lines;
}

// The pointers lead into the strings of Texts, which must outlive the list and stay unchanged
// meanwhile. The closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& Texts) {
    std::vector<char*> List;
    for (std::string& Text : Texts) List.push_back(Text.data());
    List.push_back(nullptr);
    return List;
}

}  // namespace

struct TChild::TState {
    pid_t Pid = -1;
    bool Ended = false;
    TChildEnd End;
};

TChild::TChild(const std::string& Program, const TChildStart& Start)
    : State(std::make_unique<TState>()) {
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    const std::string Out = Start.StdoutFile.empty() ? "/dev/null" : Start.StdoutFile;
    const std::string Err = Start.StderrFile.empty() ? "/dev/null" : Start.StderrFile;
    const int Created = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&Files, 0, "/dev/null", O_RDONLY, 0);
    // The child starts without descriptor 1, so its writes there fail until it opens something
    // that takes the number.
    if (Start.StdoutClosed) {
        posix_spawn_file_actions_addclose(&Files, 1);
    } else {
        posix_spawn_file_actions_addopen(&Files, 1, Out.c_str(), Created, 0644);
    }
    posix_spawn_file_actions_addopen(&Files, 2, Err.c_str(), Created, 0644);

    // The signals the child is interrupted with reach it at their default action, whatever the
    // test runner does with them.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Defaults, None;
    sigemptyset(&Defaults);
    for (TInterruption How : EveryInterruption) sigaddset(&Defaults, SignalOf(How));
    sigemptyset(&None);
    posix_spawnattr_setsigdefault(&Attributes, &Defaults);
    // A blocked signal would stay blocked across the spawn and never interrupt the child, so the
    // mask starts empty.
    posix_spawnattr_setsigmask(&Attributes, &None);
    // Without these flags posix_spawn ignores both signal sets.
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> Arguments{Program};
    Arguments.insert(Arguments.end(), Start.Arguments.begin(), Start.Arguments.end());
    std::vector<std::string> Environment = ChildEnvironment(Start);
    std::vector<char*> Argv = Pointers(Arguments);
    std::vector<char*> Envp = Pointers(Environment);
    if (::posix_spawn(&State->Pid, Program.c_str(), &Files, &Attributes, Argv.data(),
                      Envp.data()) != 0) {
        // A failed start reads as an exit with 127, the shell's code for a command it cannot find.
        // Ended must be set with it: kill() takes pid -1 as every process it may signal.
        State->Pid = -1;
        State->Ended = true;
        State->End.Exited = true;
        State->End.Code = 127;
    }
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Files);
}

// A child still running is killed and then reaped, so it neither outlives the test nor stays a
// zombie.
TChild::~TChild() {
    if (State->Ended) return;
    Kill();
    Wait();
}

bool TChild::WaitUntilStopped() {
    if (State->Ended) return false;
    int Status = 0;
    if (::waitpid(State->Pid, &Status, WUNTRACED) != State->Pid) return false;
    if (WIFSTOPPED(Status)) return true;
    // This waitpid has reaped the child and its status cannot be fetched again, so it is kept here
    // for Wait to return.
    State->Ended = true;
    State->End = EndOf(Status);
    return false;
}

void TChild::Continue() {
    if (!State->Ended) ::kill(State->Pid, SIGCONT);
}

// The signal goes first: a stopped child acts on it only when SIGCONT wakes it, and in the other
// order it could run on past its stop before the signal came.
void TChild::Interrupt(TInterruption How) {
    if (State->Ended) return;
    ::kill(State->Pid, SignalOf(How));
    ::kill(State->Pid, SIGCONT);
}

void TChild::Kill() {
    if (!State->Ended) ::kill(State->Pid, SIGKILL);
}

// Polls each millisecond instead of blocking, so that it can watch the limit. Past the limit it
// sends SIGKILL and keeps looping until the child is reaped, which then shows as Killed. A second
// call returns the stored end at once.
TChildEnd TChild::Wait() {
    const auto Limit = std::chrono::steady_clock::now() + HangLimit;
    while (!State->Ended) {
        int Status = 0;
        const pid_t Done = ::waitpid(State->Pid, &Status, WNOHANG);
        if (Done == State->Pid) {
            State->Ended = true;
            State->End = EndOf(Status);
        } else if (Done < 0 && errno != EINTR) {
            State->Ended = true;
        } else if (std::chrono::steady_clock::now() > Limit) {
            ::kill(State->Pid, SIGKILL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return State->End;
}

// A child that catches the signal and exits by itself has Exited set, so it does not count as
// ended by it.
bool TChildEnd::EndedBy(TInterruption How) const { return !Exited && Interrupted == How; }

}  // namespace vormel::test
