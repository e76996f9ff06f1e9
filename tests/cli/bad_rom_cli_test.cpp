// Bad ROM files, from the shared table of them, through every vormel-map command that reads a
// ROM and through write. A refusal exits 1, names the file and the problem, prints nothing on
// standard output and leaves every file in the folder as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "support/bad_roms.h"
#include "support/child_process.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TBadRom;

class CliBadRom : public testing::TestWithParam<TBadRom> {};

// The real program's exit status (-1 when it did not exit), its streams going nowhere.
int ProgramExitCode(const std::vector<std::string>& Arguments) {
    test::TChildStart Start;
    Start.Arguments = Arguments;
    const test::TChildEnd End = test::RunChild(VORMEL_MAP_BINARY, Start);
    return End.Exited ? End.Code : -1;
}

TEST_P(CliBadRom, EveryRomCommandRefusesABadRomAndChangesNothing) {
    const TBadRom& Case = GetParam();
    test::TTempDir Dir;
    const std::string Rom = Dir.File("odd.smc");
    test::WriteFile(Rom, Case.Image());
    test::WriteFile(Dir.File("planes.bin"), std::vector<uint8_t>(16384, 0x21));
    test::WriteFile(Dir.File("tiles.bin"), std::vector<uint8_t>(65536, 0x03));
    const std::vector<std::vector<std::string>> Commands = {
        {"info", Rom},
        {"info", Rom, "--json"},
        {"dump", Rom, "-o", Dir.File("planes.out")},
        {"export", Rom, "--graphics", Dir.File("tiles.bin"), "-o", Dir.File("map.png")},
    };
    for (const std::vector<std::string>& Args : Commands) {
        SCOPED_TRACE(Args[0] + (Args.size() == 3 ? " --json" : ""));
        const auto Before = test::SnapshotFolder(Dir.Path());
        test::TCommandRun Run = test::RunVormelMap(Args);
        if (Case.LoadProblem == nullptr) {
            EXPECT_EQ(Run.Code, ExitDone) << Run.Err;
            continue;
        }
        EXPECT_EQ(Run.Code, ExitRefused);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find(Rom), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find(Case.LoadProblem), std::string::npos) << Run.Err;
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
    }

    const auto Before = test::SnapshotFolder(Dir.Path());
    test::TCommandRun Write = test::RunVormelMap({"write", Rom, Dir.File("planes.bin")});
    if (Case.SaveProblem == nullptr) {
        EXPECT_EQ(Write.Code, ExitDone) << Write.Err;
    } else {
        EXPECT_EQ(Write.Code, ExitRefused);
        EXPECT_EQ(Write.Out, "");
        EXPECT_NE(Write.Err.find(Rom), std::string::npos) << Write.Err;
        EXPECT_NE(Write.Err.find(Case.SaveProblem), std::string::npos) << Write.Err;
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
        // The program itself ends with status 1.
        EXPECT_EQ(ProgramExitCode({"info", Rom}), Case.LoadProblem ? 1 : 0);
        EXPECT_EQ(ProgramExitCode({"write", Rom, Dir.File("planes.bin")}), 1);
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliBadRom, testing::ValuesIn(test::BadRoms()),
                         [](const testing::TestParamInfo<TBadRom>& Info) {
                             return test::TestNameOf(Info.param.Name);
                         });

}  // namespace
}  // namespace vormel
