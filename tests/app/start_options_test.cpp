// The editor's command line: read without Qt, and, through the real program, --help and
// --version answered on standard output without a display and without a window.

#include "app/start_options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

TEST(StartOptions, Table) {
    struct TCase {
        std::vector<std::string> Args;
        TStartAction Action;
        const char* Rom;      // OpenEditor
        const char* Problem;  // UsageError
    };
    const TCase Cases[] = {
        {{}, TStartAction::OpenEditor, "", ""},
        {{"game.smc"}, TStartAction::OpenEditor, "game.smc", ""},
        {{"/abs/my roms/game.smc"}, TStartAction::OpenEditor, "/abs/my roms/game.smc", ""},
        {{"--", "-odd.smc"}, TStartAction::OpenEditor, "-odd.smc", ""},
        {{"-"}, TStartAction::OpenEditor, "-", ""},
        {{"--help"}, TStartAction::PrintHelp, "", ""},
        {{"-h"}, TStartAction::PrintHelp, "", ""},
        {{"game.smc", "--help"}, TStartAction::PrintHelp, "", ""},
        {{"--version"}, TStartAction::PrintVersion, "", ""},
        {{"--", "--help"}, TStartAction::OpenEditor, "--help", ""},
        {{"--frobnicate"}, TStartAction::UsageError, "", "unknown option --frobnicate"},
        {{"-x", "game.smc"}, TStartAction::UsageError, "", "unknown option -x"},
        {{"a.smc", "b.smc"}, TStartAction::UsageError, "", "unexpected argument 'b.smc'"},
        {{""}, TStartAction::UsageError, "", "empty file name"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Args.empty() ? "(none)" : Case.Args[0]);
        TStartOptions Options = ParseStartOptions(Case.Args);
        EXPECT_EQ(Options.Action, Case.Action);
        EXPECT_EQ(Options.RomName, Case.Rom);
        EXPECT_NE(Options.Problem.find(Case.Problem), std::string::npos) << Options.Problem;
    }
}

struct TProgramRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// The real editor, with no display of any kind in its environment: a window would fail to
// open and end the program with an error instead of these answers.
TProgramRun RunEditor(const std::string& Arguments) {
    test::TTempDir Dir;
    const std::string Command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 " +
                                std::string(VORMEL_EDITOR_BINARY) + " " + Arguments + " >" +
                                Dir.File("out") + " 2>" + Dir.File("err");
    const int Status = std::system(Command.c_str());
    TProgramRun Run;
    Run.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    const std::vector<uint8_t> Out = test::ReadFile(Dir.File("out"));
    const std::vector<uint8_t> Err = test::ReadFile(Dir.File("err"));
    Run.Out.assign(Out.begin(), Out.end());
    Run.Err.assign(Err.begin(), Err.end());
    return Run;
}

TEST(EditorProgram, HelpAndVersionNeedNoDisplay) {
    TProgramRun Help = RunEditor("--help");
    EXPECT_EQ(Help.Code, 0) << Help.Err;
    EXPECT_EQ(Help.Out, EditorHelpText());
    EXPECT_NE(Help.Out.find("its folder becomes the editor's current"), std::string::npos);
    EXPECT_EQ(Help.Err, "");

    TProgramRun Version = RunEditor("--version");
    EXPECT_EQ(Version.Code, 0) << Version.Err;
    EXPECT_EQ(Version.Out, std::string("vormel-editor ") + VORMEL_VERSION + "\n");
    EXPECT_EQ(Version.Err, "");
}

TEST(EditorProgram, UnknownOptionIsAUsageError) {
    TProgramRun Run = RunEditor("--frobnicate");
    EXPECT_EQ(Run.Code, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find("vormel-editor: unknown option --frobnicate"), std::string::npos)
        << Run.Err;
    EXPECT_NE(Run.Err.find("vormel-editor --help"), std::string::npos);

    TProgramRun Two = RunEditor("a.smc b.smc");
    EXPECT_EQ(Two.Code, 2);
    EXPECT_NE(Two.Err.find("unexpected argument 'b.smc'"), std::string::npos) << Two.Err;
}

}  // namespace
}  // namespace vormel
