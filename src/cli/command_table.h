#pragma once
// The commands of vormel-map as data: each family of commands (one source file each) lists what
// its commands accept, and one parser and one help text serve them all.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vormel {

// An option a command accepts. A flag has no ValueName; a value option takes the next word.
struct TOption {
    std::string_view Name;          // "-o", "--graphics"
    std::string_view ValueName;     // "FILE"; empty for a flag
    std::string_view ValueMeaning;  // how a missing value is reported: "a file name"
    bool NamesOutput = false;       // its value is a file the command writes
};

// The -o FILE of every command that writes one file or one set of files.
inline constexpr TOption OutputOption{"-o", "FILE", "a file name", true};

// A parsed command line: the words that are no options, and the options given.
class TCommandLine {
public:
    std::vector<std::string> Positional;

    bool Has(std::string_view Option) const;
    // The value of a value option; nullptr when it was not given.
    const std::string* Value(std::string_view Option) const;

    void Set(std::string_view Option, std::string Value);

private:
    std::vector<std::pair<std::string, std::string>> Given;
};

// What a command's run returns: an exit status, or DoneWritingNothing.
using TRunCommand = int (*)(const TCommandLine& Line, std::ostream& Out, std::ostream& Err);

// The run of a command that writes files succeeded without writing any (recover with nothing to
// recover, checksum --fix with nothing to fix): it exits ExitDone, and when its report cannot be
// printed, ExitRefused as a command that never writes does, never ExitWrittenUnreported.
inline constexpr int DoneWritingNothing = -1;

struct TCommand {
    std::string_view Name;      // the command's words: "info", "graphics from-4bpp"
    std::string_view Synopsis;  // "info ROM [--json]"
    std::string_view Help;      // lines of help under the synopsis, '\n' between them
    size_t MinPositional;
    size_t MaxPositional;
    std::vector<TOption> Options;            // besides --help, which every command takes
    std::vector<std::string_view> Required;  // options that must be given: "-o"
    TRunCommand Run;
    // Whether a successful run of this command line wrote files (nullptr: never), so that a
    // report that cannot be printed afterwards ends in ExitWrittenUnreported, not ExitRefused.
    bool (*WritesFiles)(const TCommandLine& Line) = nullptr;
};

// For WritesFiles: the command writes its files whenever it succeeds.
bool AlwaysWritesFiles(const TCommandLine& Line);

// Every command in the order --help lists them.
const std::vector<TCommand>& AllCommands();

// The text of vormel-map --help.
std::string UsageText();

}  // namespace vormel
