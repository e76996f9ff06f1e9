#include "cli/commands.h"

#include <new>
#include <ostream>

#include "cli/command_support.h"
#include "cli/command_table.h"
#include "io/descriptor_output.h"
#include "io/interrupted_saves.h"

namespace vormel {

namespace {

// How many of Args' first words name Command ("graphics from-4bpp" takes two); 0 for none.
size_t MatchCommandWords(const TCommand& Command, const std::vector<std::string>& Args) {
    std::string_view Rest = Command.Name;
    size_t Words = 0;
    while (!Rest.empty()) {
        const size_t Space = Rest.find(' ');
        const std::string_view Word = Rest.substr(0, Space);
        if (Words >= Args.size() || Args[Words] != Word) return 0;
        ++Words;
        Rest = Space == std::string_view::npos ? std::string_view{} : Rest.substr(Space + 1);
    }
    return Words;
}

const TOption* FindOption(const TCommand& Command, std::string_view Word) {
    for (const TOption& Option : Command.Options) {
        if (Option.Name == Word) return &Option;
    }
    return nullptr;
}

std::string Usage(const TCommand& Command) {
    return Join({"usage: vormel-map ", Command.Synopsis});
}

// Parses the words after the command's own. Returns an empty string or the usage problem.
std::string ParseArguments(const TCommand& Command, const std::vector<std::string>& Args,
                           size_t First, TCommandLine& Line, bool& Help) {
    bool OptionsEnded = false;
    for (size_t i = First; i < Args.size(); ++i) {
        const std::string& Word = Args[i];
        if (OptionsEnded || Word.empty() || Word[0] != '-' || Word == "-") {
            Line.Positional.push_back(Word);
            continue;
        }
        if (Word == "--") {
            OptionsEnded = true;
            continue;
        }
        if (Word == "--help" || Word == "-h") {
            Help = true;
            continue;
        }
        const TOption* Option = FindOption(Command, Word);
        if (!Option) return Join({"'", Command.Name, "' has no option ", Word});
        if (Line.Has(Word)) return Word + " given twice";
        if (Option->ValueName.empty()) {
            Line.Set(Word, "");
            continue;
        }
        if (i + 1 >= Args.size() || Args[i + 1].empty()) {
            return Join({Word, " needs ", Option->ValueMeaning});
        }
        Line.Set(Word, Args[++i]);
    }
    if (Help) return "";
    if (Line.Positional.size() < Command.MinPositional) {
        return Join({"'", Command.Name, "' is missing a file name; ", Usage(Command)});
    }
    if (Line.Positional.size() > Command.MaxPositional) {
        return Join({"unexpected argument '", Line.Positional[Command.MaxPositional], "'; ",
                     Usage(Command)});
    }
    for (const std::string& Name : Line.Positional) {
        if (Name.empty()) return Join({"empty file name; ", Usage(Command)});
    }
    for (std::string_view Option : Command.Required) {
        if (!Line.Has(Option)) {
            return Join({"'", Command.Name, "' needs ", Option, "; ", Usage(Command)});
        }
    }
    return "";
}

// The command whose words begin Args, the longest when several do.
const TCommand* FindCommand(const std::vector<std::string>& Args, size_t& Words) {
    const TCommand* Found = nullptr;
    Words = 0;
    for (const TCommand& Command : AllCommands()) {
        const size_t Matched = MatchCommandWords(Command, Args);
        if (Matched > Words) {
            Found = &Command;
            Words = Matched;
        }
    }
    return Found;
}

// The files a command line names (its words and the values of its options), for a message
// that cannot say which of them the command was working on.
std::string NamedFiles(const TCommand& Command, const TCommandLine& Line) {
    std::string Names;
    auto Add = [&Names](const std::string& Name) { Names += (Names.empty() ? "" : ", ") + Name; };
    for (const std::string& Name : Line.Positional) Add(Name);
    for (const TOption& Option : Command.Options) {
        if (const std::string* Value = Line.Value(Option.Name);
            Value && !Option.ValueName.empty()) {
            Add(*Value);
        }
    }
    return Names;
}

// Every command's work ends here: running out of memory is a refusal like any other. Each
// command makes its large allocations (file contents, images) before it writes anything.
int RunGuarded(const TCommand& Command, const TCommandLine& Line, std::ostream& Out,
               std::ostream& Err) {
    try {
        return Command.Run(Line, Out, Err);
    } catch (const std::bad_alloc&) {
        return Refuse(Err, Error{"not enough memory to work on " + NamedFiles(Command, Line) + ".",
                                 TRefusalKind::NothingWritten});
    }
}

// A successful command whose report did not reach its reader (a full disk, a closed pipe) is no
// success; whether its files were written decides between ExitRefused and the status that says
// they were.
int ReportStatus(const TCommand& Command, const TCommandLine& Line, int Status, std::ostream& Out,
                 std::ostream& Err) {
    const bool Wrote = Status == ExitDone && Command.WritesFiles && Command.WritesFiles(Line);
    if (Status == DoneWritingNothing) Status = ExitDone;
    if (Status != ExitDone || Out.flush()) return Status;
    if (Wrote) {
        Err << "vormel-map: the files were written, but the report could not be printed to "
               "standard output\n";
        return ExitWrittenUnreported;
    }
    Err << "vormel-map: cannot write to standard output\n";
    return ExitRefused;
}

// Where the report of a command line goes: standard output, unless one of its outputs is written
// there, whose bytes the report would corrupt; then standard error.
std::ostream& ReportStream(const TCommand& Command, const TCommandLine& Line, std::ostream& Out,
                           std::ostream& Err) {
    for (const TOption& Option : Command.Options) {
        const std::string* Value = Line.Value(Option.Name);
        if (Option.NamesOutput && Value && IsStandardOutputName(*Value)) return Err;
    }
    return Out;
}

// Where the warnings of the saves of the command that runs go: its standard error.
std::ostream* SaveWarnings = nullptr;

void ShowSaveWarning(const std::string& Warning) {
    if (SaveWarnings != nullptr) Warn(*SaveWarnings, Warning);
}

// Sends the warnings of saves to Err while it lives.
class TSaveWarningsTo {
public:
    explicit TSaveWarningsTo(std::ostream& Err)
        : Before(SaveWarnings), BeforeSink(SetSaveWarningSink(&ShowSaveWarning)) {
        SaveWarnings = &Err;
    }
    ~TSaveWarningsTo() {
        SaveWarnings = Before;
        SetSaveWarningSink(BeforeSink);
    }
    TSaveWarningsTo(const TSaveWarningsTo&) = delete;
    TSaveWarningsTo& operator=(const TSaveWarningsTo&) = delete;

private:
    std::ostream* Before;
    TSaveWarningSink BeforeSink;
};

}  // namespace

const char* VormelVersion() { return VORMEL_VERSION; }

int RunCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
    if (Args.empty()) {
        Err << UsageText();
        return ExitUsage;
    }
    const std::string& First = Args[0];
    if (First == "--help" || First == "-h" || First == "help") {
        Out << UsageText();
        return ExitDone;
    }
    if (First == "--version") {
        Out << "vormel-map " << VormelVersion() << "\n";
        return ExitDone;
    }
    size_t Words = 0;
    if (const TCommand* Command = FindCommand(Args, Words)) {
        TCommandLine Line;
        bool Help = false;
        std::string Problem = ParseArguments(*Command, Args, Words, Line, Help);
        if (!Problem.empty()) return UsageError(Err, Problem);
        if (Help) {
            Out << UsageText();
            return ExitDone;
        }
        std::ostream& Report = ReportStream(*Command, Line, Out, Err);
        const TSaveWarningsTo Warnings(Err);
        return ReportStatus(*Command, Line, RunGuarded(*Command, Line, Report, Err), Report, Err);
    }
    if (!First.empty() && First[0] == '-') return UsageError(Err, "unknown option " + First);
    std::string Named = First;
    if (Args.size() > 1 && !Args[1].empty() && Args[1][0] != '-') Named += " " + Args[1];
    // A family name alone ("graphics") or with an unknown second word: name the words it takes.
    std::string SubCommands;
    for (const TCommand& Command : AllCommands()) {
        if (!Command.Name.starts_with(First + " ")) continue;
        if (!SubCommands.empty()) SubCommands += ", ";
        SubCommands += Command.Name.substr(First.size() + 1);
    }
    if (!SubCommands.empty()) {
        return UsageError(Err, Join({"unknown command '", Named, "'; '", First,
                                     "' is followed by one of: ", SubCommands}));
    }
    return UsageError(Err, Join({"unknown command '", First, "'"}));
}

}  // namespace vormel
