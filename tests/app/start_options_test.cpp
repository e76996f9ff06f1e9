// The editor's command line: read without Qt, and, through the real program, --help and
// --version answered on standard output without a display and without a window.

#include "app/start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

// RomName is compared exactly in each row, so a row for help, version or a usage error also shows
// that no ROM name is left behind, even when one was given before --help.
TEST(StartOptions, Table) {
    struct TCase {
        std::vector<std::string> Args;
        TStartAction Action;
        const char* Rom;      // OpenEditor
        const char* Problem;  // UsageError
    };
    // A lone "--" ends the options, so what follows is a file name even when it reads --help or
    // starts with a dash. A single "-" is a name as well.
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
        // Only the first argument labels a failure, so rows that begin alike, such as the two with
        // "--", share a label.
        SCOPED_TRACE(Case.Args.empty() ? "(none)" : Case.Args[0]);
        TStartOptions Options = ParseStartOptions(Case.Args);
        EXPECT_EQ(Options.Action, Case.Action);
        EXPECT_EQ(Options.RomName, Case.Rom);
        // An empty Problem is found in any text, so this line tests only the usage error rows.
        EXPECT_NE(Options.Problem.find(Case.Problem), std::string::npos) << Options.Problem;
    }
}

struct TProgramRun {
    test::TChildEnd End;
    std::string Out;
    std::string Err;
};

// The real editor, with no display of any kind in its environment: a window would fail to
// open and end the program with an error instead of these answers.
TProgramRun RunEditor(const std::vector<std::string>& Arguments) {
    test::TTempDir Dir;
    test::TChildStart Start;
    Start.Arguments = Arguments;
    Start.StdoutFile = Dir.File("out");
    Start.StderrFile = Dir.File("err");
    // QT_QPA_PLATFORM goes too, because a value such as offscreen would let Qt open a window
    // without a display and hide the mistake this test looks for.
    Start.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    TProgramRun Run;
    Run.End = test::RunChild(VORMEL_EDITOR_BINARY, Start);
    // Both files are read while Dir still exists; the result holds copies of their text.
    Run.Out = test::ReadTextFile(Start.StdoutFile);
    Run.Err = test::ReadTextFile(Start.StderrFile);
    return Run;
}

TEST(EditorProgram, HelpAndVersionNeedNoDisplay) {
    TProgramRun Help = RunEditor({"--help"});
    EXPECT_TRUE(Help.End.ExitedWith(0)) << Help.End.Describe() << Help.Err;
    EXPECT_EQ(Help.Out, EditorHelpText());
    // The comparison above holds whatever the help says, since both sides share one source. This
    // pins a phrase of the text itself.
    EXPECT_NE(Help.Out.find("its folder becomes the editor's current"), std::string::npos);
    EXPECT_EQ(Help.Err, "");

    TProgramRun Version = RunEditor({"--version"});
    EXPECT_TRUE(Version.End.ExitedWith(0)) << Version.End.Describe() << Version.Err;
    EXPECT_EQ(Version.Out, std::string("vormel-editor ") + VORMEL_VERSION + "\n");
    EXPECT_EQ(Version.Err, "");
}

TEST(EditorProgram, UnknownOptionIsAUsageError) {
    TProgramRun Run = RunEditor({"--frobnicate"});
    EXPECT_TRUE(Run.End.ExitedWith(2)) << Run.End.Describe();
    // The complaint belongs on standard error alone, so a script that captures the output gets
    // nothing.
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find("vormel-editor: unknown option --frobnicate"), std::string::npos)
        << Run.Err;
    EXPECT_NE(Run.Err.find("vormel-editor --help"), std::string::npos);

    // The first name is accepted and the second is the one reported, which tells the user which
    // argument was too many.
    TProgramRun Two = RunEditor({"a.smc", "b.smc"});
    EXPECT_TRUE(Two.End.ExitedWith(2)) << Two.End.Describe();
    EXPECT_NE(Two.Err.find("unexpected argument 'b.smc'"), std::string::npos) << Two.Err;
}

}  // namespace
}  // namespace vormel
