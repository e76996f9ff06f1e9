// The real vormel-map program: exit status, standard output and standard error.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "command_run.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

struct TProgramRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

std::string ReadText(const std::string& Path) {
    std::ifstream In(Path);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Runs the program through the shell; Arguments are pasted as they are (no spaces in them).
TProgramRun RunProgram(const test::TTempDir& Dir, const std::string& Arguments,
                       const std::string& StdoutTarget = "") {
    std::string Out = StdoutTarget.empty() ? Dir.File("stdout.txt") : StdoutTarget;
    std::string Command = std::string("'") + VORMEL_MAP_BINARY + "' " + Arguments + " >" + Out +
                          " 2>" + Dir.File("stderr.txt");
    int Status = std::system(Command.c_str());
    TProgramRun Run;
    Run.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    if (StdoutTarget.empty()) Run.Out = ReadText(Out);
    Run.Err = ReadText(Dir.File("stderr.txt"));
    return Run;
}

TEST(CliProgram, ExitStatusAndStreams) {
    test::TTempDir Dir;
    test::WriteFile(Dir.File("map.smc"),
                    test::BuildRomWithPlanes(test::TRomRecipe{}, test::MakeVariedPlanes()));
    struct Case {
        std::string Arguments;
        int Code;
        const char* InOut;  // part of standard output
        const char* InErr;  // part of standard error
    };
    const Case Cases[] = {
        {"--version", 0, "vormel-map " VORMEL_VERSION "\n", ""},
        {"--help", 0, "Usage: vormel-map", ""},
        {"", 2, "", "Usage: vormel-map"},
        {"dump " + Dir.File("map.smc"), 2, "", "needs -o"},
        {"info " + Dir.File("missing.smc"), 1, "", "Cannot open file"},
        {"info " + Dir.File("map.smc") + " --json", 0, "\"low_offset\": 131584", ""},
        {"dump " + Dir.File("map.smc") + " -o " + Dir.File("p.bin"), 0, "Wrote", ""},
    };
    for (const Case& C : Cases) {
        TProgramRun Run = RunProgram(Dir, C.Arguments);
        SCOPED_TRACE(C.Arguments);
        EXPECT_EQ(Run.Code, C.Code) << Run.Err;
        EXPECT_NE(Run.Out.find(C.InOut), std::string::npos) << Run.Out;
        EXPECT_NE(Run.Err.find(C.InErr), std::string::npos) << Run.Err;
        if (C.Code != 0) {
            EXPECT_EQ(Run.Out, "");
        }
    }
    EXPECT_EQ(test::ReadFile(Dir.File("p.bin")).size(), 16384u);
}

TEST(CliProgram, OutputThatCannotBeWrittenIsNoSuccess) {
    if (!test::PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    test::TTempDir Dir;
    TProgramRun Run = RunProgram(Dir, "--help", "/dev/full");
    EXPECT_EQ(Run.Code, 1);
    EXPECT_NE(Run.Err.find("cannot write to standard output"), std::string::npos) << Run.Err;
}

}  // namespace
}  // namespace vormel
