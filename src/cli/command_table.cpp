/*
 * Joins the commands of all families into one list, which both the parser and the help text read,
 * and keeps the options of a parsed command line. The list is built once, at first use, and its
 * order is the order of the help. A TCommandLine is filled through Set while parsing; the commands
 * then ask it by option name through Has and Value.
 */
#include "cli/command_table.h"

#include <algorithm>

#include "cli/command_families.h"

namespace vormel {

namespace {

// Synopses up to this width share their line with the first line of help.
constexpr size_t SynopsisColumn = 24;

std::vector<TCommand> CollectCommands() {
    std::vector<TCommand> All;
    // A family takes part only if it is named here: without that its commands are neither found
    // nor listed in the help. The pointers avoid copying each vector into the braces before its
    // commands are copied into All.
    for (const std::vector<TCommand>* Family :
         {&MapCommands(), &ExchangeCommands(), &GraphicsCommands(), &HeaderCommands(),
          &PatchCommands(), &ChecksumCommands(), &RecoverCommands()}) {
        All.insert(All.end(), Family->begin(), Family->end());
    }
    return All;
}

void AppendHelp(std::string& Text, const TCommand& Command) {
    std::string_view Help = Command.Help;
    Text.append("  ").append(Command.Synopsis);
    // Help text starts in column 26, after the indent of 2 and the 24 of SynopsisColumn. A
    // synopsis of 20 characters gets 4 spaces; 22 is the longest that fits, with 2 spaces left.
    // "checksum ROM [--fix] [--check]" has 30, so its help begins on the next line.
    if (Command.Synopsis.size() + 2 <= SynopsisColumn) {
        Text.append(SynopsisColumn - Command.Synopsis.size(), ' ');
    } else {
        Text.append("\n").append(SynopsisColumn + 2, ' ');
    }
    while (true) {
        const size_t End = Help.find('\n');
        Text.append(Help.substr(0, End)).append("\n");
        // Must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and
        // repeat the last line for ever. An empty Help leaves here too, after ending its line.
        if (End == std::string_view::npos) break;
        Help.remove_prefix(End + 1);
        Text.append(SynopsisColumn + 2, ' ');
    }
}

}  // namespace

bool TCommandLine::Has(std::string_view Option) const {
    return std::any_of(Given.begin(), Given.end(),
                       [&](const auto& Entry) { return Entry.first == Option; });
}

// The pointer leads into Given, so a later Set may invalidate it. A flag that was given yields a
// pointer to an empty string, not nullptr, which is why callers that want values also look at
// ValueName.
const std::string* TCommandLine::Value(std::string_view Option) const {
    for (const auto& [Name, Text] : Given) {
        if (Name == Option) return &Text;
    }
    return nullptr;
}

// Does not look for an earlier entry of the same name; the parser refuses a repeated option before
// it gets here. The name is copied, so the view need not outlive the call.
void TCommandLine::Set(std::string_view Option, std::string Value) {
    Given.emplace_back(std::string(Option), std::move(Value));
}

bool AlwaysWritesFiles(const TCommandLine&) { return true; }

const std::vector<TCommand>& AllCommands() {
    // Made at the first call, so it does not depend on the order in which source files set up
    // their statics. The parser keeps pointers to the elements, so the list must stay unchanged
    // once built.
    static const std::vector<TCommand> All = CollectCommands();
    return All;
}

std::string UsageText() {
    std::string Text =
        "Usage: vormel-map COMMAND [ARGUMENTS]\n"
        "Reads and writes the overworld map stored in a LoROM file, with its copier\n"
        "header (.smc) or without one (.sfc); offsets are those in the file itself.\n"
        "\n"
        "Commands:\n";
    // The --help and --version lines that follow are no table entries. Their spacing is typed by
    // hand to reach the same column, so a change of SynopsisColumn has to be repeated there.
    for (const TCommand& Command : AllCommands()) AppendHelp(Text, Command);
    Text.append(
        "  --help                  show this help\n"
        "  --version               show the version\n"
        "\n"
        "Files written are replaced in one step, so a refused or failed command leaves them as\n"
        "they were. An output named /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N is\n"
        "written through that descriptor as a stream (a redirect that appends appends, a pipe\n"
        "gets the bytes); when it is standard output, the report goes to standard error. No\n"
        "output may be a file the command reads, under any name (links followed).\n"
        "Two commands never replace one file at the same time: the second waits for the first\n"
        "(up to 10 s) and then works on what the first wrote. When a save that writes a file in\n"
        "place (a file with several hard links, or one whose owner a new file cannot take) is\n"
        "cut off, its backup copy beside the file (.FILE.backup-XXXXXX) holds the old contents:\n"
        "no command writes the file until 'recover' has put the backup back or removed it, and\n"
        "info warns of it.\n"
        "Exit status: 0 done, 1 an input was refused or a file could not be written (the\n"
        "message names the file; nothing was written), also when another command was still\n"
        "saving the file after 10 s, 2 the command line was wrong, 3 the files were written but\n"
        "the report could not be printed (standard output full,\n"
        "closed, or a pipe nobody reads any more).\n"
        "\n"
        "The README, which the package installs as " VORMEL_DOC_DIR
        "/README.md,\n"
        "shows each command at work and the road from a ROM dump to the editor.\n");
    return Text;
}

}  // namespace vormel
