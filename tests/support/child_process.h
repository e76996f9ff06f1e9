#pragma once
// Runs a real program of the project in a child process, for the tests that need it rather than
// the commands in-process: its exit status and standard streams, how it ends when it is
// interrupted or killed, and a durable write stopped at one of its steps (VORMEL_TEST_STOP_AT,
// io/write_steps.h) so that a test can act on the files meanwhile. One backend per system:
// posix_spawn and waitpid, or CreateProcessW.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vormel::test {

// The ways a user ends a program early: SIGINT, SIGTERM and SIGHUP where there are signals.
// Windows knows one, the console's Ctrl-C, which stands for all three there.
enum class TInterruption { Interrupt, Terminate, HangUp };
inline constexpr TInterruption EveryInterruption[] = {
    TInterruption::Interrupt, TInterruption::Terminate, TInterruption::HangUp};
std::string NameOf(TInterruption How);

struct TChildStart {
    std::vector<std::string> Arguments;  // after the program's own name
    std::string StdoutFile;              // created or emptied; empty: the null device
    std::string StderrFile;              // likewise
    bool StdoutClosed = false;           // no standard output at all (StdoutFile unused)
    // Set in the child's environment on top of the test's own; Unset removed from it.
    std::vector<std::pair<std::string, std::string>> Environment;
    std::vector<std::string> Unset;
};

// How a child ended.
struct TChildEnd {
    bool Exited = false;  // by returning or exiting with Code
    int Code = -1;
    std::optional<TInterruption> Interrupted;  // ended by one, as the system reports it
    bool Killed = false;

    bool ExitedWith(int Status) const { return Exited && Code == Status; }
    // Ended by How, with the status the system gives a program that How ends.
    bool EndedBy(TInterruption How) const;
    std::string Describe() const;  // for test messages
};

class TChild {
public:
    // Starts Program (a path) with Start; a program that cannot be started ends at once with
    // exit status 127.
    TChild(const std::string& Program, const TChildStart& Start);
    ~TChild();  // a child still running is killed and waited for
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // Waits until the child has stopped itself at its VORMEL_TEST_STOP_AT step; false when it
    // ended instead.
    bool WaitUntilStopped();
    // Lets a stopped child go on.
    void Continue();
    // Interrupts the child as a user would, stopped or running; a stopped one then goes on.
    void Interrupt(TInterruption How);
    // Ends it at once, as SIGKILL or the task manager does: no handler of its own runs.
    void Kill();
    // Waits for the end (killing the child after a generous limit, so that a test cannot hang).
    TChildEnd Wait();

    struct TState;

private:
    std::unique_ptr<TState> State;
};

// Starts Program and waits for its end.
TChildEnd RunChild(const std::string& Program, const TChildStart& Start);

}  // namespace vormel::test
