// The real vormel-map program: exit status, standard output and standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "map/tile_entry.h"
#include "support/child_process.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

struct TProgramRun {
    test::TChildEnd End;
    std::string Out;
    std::string Err;
};

// Runs the program with its standard output in StdoutTarget when given (then not read back),
// or in a file of Dir.
TProgramRun RunProgram(const test::TTempDir& Dir, const std::vector<std::string>& Arguments,
                       const std::string& StdoutTarget = "") {
    test::TChildStart Start;
    Start.Arguments = Arguments;
    Start.StdoutFile = StdoutTarget.empty() ? Dir.File("stdout.txt") : StdoutTarget;
    Start.StderrFile = Dir.File("stderr.txt");
    TProgramRun Run;
    Run.End = test::RunChild(VORMEL_MAP_BINARY, Start);
    // A given target is not read back: /dev/full supplies zero bytes without end, so reading it to
    // its end would never finish.
    if (StdoutTarget.empty()) Run.Out = test::ReadTextFile(Start.StdoutFile);
    Run.Err = test::ReadTextFile(Start.StderrFile);
    return Run;
}

TEST(CliProgram, ExitStatusAndStreams) {
    test::TTempDir Dir;
    test::WriteFile(Dir.File("map.smc"),
                    test::BuildRomWithPlanes(test::TRomRecipe{}, test::MakeVariedPlanes()));
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* InOut;  // part of standard output
        const char* InErr;  // part of standard error
    };
    // Status 2 is for a command line that is wrong in itself, such as dump without -o; status 1 is
    // for a sound command that fails on its file, here one that was never created.
    const Case Cases[] = {
        {{"--version"}, 0, "vormel-map " VORMEL_VERSION "\n", ""},
        {{"--help"}, 0, "Usage: vormel-map", ""},
        {{}, 2, "", "Usage: vormel-map"},
        {{"dump", Dir.File("map.smc")}, 2, "", "needs -o"},
        {{"info", Dir.File("missing.smc")}, 1, "", "Cannot open file"},
        {{"info", Dir.File("map.smc"), "--json"}, 0, "\"low_offset\": 131584", ""},
        {{"dump", Dir.File("map.smc"), "-o", Dir.File("p.bin")}, 0, "Wrote", ""},
    };
    for (const Case& C : Cases) {
        TProgramRun Run = RunProgram(Dir, C.Arguments);
        SCOPED_TRACE(C.Arguments.empty() ? "(none)" : C.Arguments[0]);
        EXPECT_TRUE(Run.End.ExitedWith(C.Code)) << Run.End.Describe() << "\n" << Run.Err;
        // An empty expected part is found in any output, so a row tests only the stream for which
        // it gives text.
        EXPECT_NE(Run.Out.find(C.InOut), std::string::npos) << Run.Out;
        EXPECT_NE(Run.Err.find(C.InErr), std::string::npos) << Run.Err;
        // The empty InOut of a failing row proves nothing by itself, so the silence of standard
        // output is checked here.
        if (C.Code != 0) {
            EXPECT_EQ(Run.Out, "");
        }
    }
    // Written by the last row of the table; a report of "Wrote" alone would not show that the
    // planes are complete.
    EXPECT_EQ(test::ReadFile(Dir.File("p.bin")).size(), 16384u);
}

// A name outside any single-byte code page reaches the program whole, and its files by it.
TEST(CliProgram, NamesOutsideTheCodePageAreOpenedByThemselves) {
    test::TTempDir Dir;
    // The names are given as byte escapes, so they do not depend on the encoding of this source.
    const std::string Rom = Dir.File("\xE3\x83\xAD\xE3\x83\xA0 caf\xC3\xA9.smc");
    test::WriteFile(Rom, test::BuildRomWithPlanes(test::TRomRecipe{}, test::MakeVariedPlanes()));
    const std::string Planes = Dir.File("\xE5\x9C\xB0\xE5\x9B\xB3.bin");
    TProgramRun Dump = RunProgram(Dir, {"dump", Rom, "-o", Planes});
    EXPECT_TRUE(Dump.End.ExitedWith(0)) << Dump.End.Describe() << Dump.Err;
    // The report must repeat the name byte for byte; a name converted with loss on the way in or
    // out would not be found.
    EXPECT_NE(Dump.Out.find(Planes), std::string::npos) << Dump.Out;
    EXPECT_EQ(test::ReadFile(Planes).size(), 16384u);
    // The dump is read back under the same name, so both opening and creating files by such names
    // are covered.
    TProgramRun Write = RunProgram(Dir, {"write", Rom, Planes});
    EXPECT_TRUE(Write.End.ExitedWith(0)) << Write.End.Describe() << Write.Err;
}

TEST(CliProgram, OutputThatCannotBeWrittenIsNoSuccess) {
    // On Linux /dev/full opens normally and then fails each write as if the disk were full.
    // Systems without it cannot run this test.
    if (!test::PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    test::TTempDir Dir;
    TProgramRun Run = RunProgram(Dir, {"--help"}, "/dev/full");
    EXPECT_TRUE(Run.End.ExitedWith(1)) << Run.End.Describe();
    EXPECT_NE(Run.Err.find("cannot write to standard output"), std::string::npos) << Run.Err;
}

// A command that wrote its files but could not print its report must not claim that nothing was
// written: exit 3, with the files in place; a command that writes nothing still exits 1.
TEST(CliProgram, WrittenFilesWithAReportThatCannotBePrintedExitThree) {
    if (!test::PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    test::TTempDir Dir;
    const std::vector<uint8_t> Rom =
        test::BuildRomWithPlanes(test::TRomRecipe{}, test::MakeVariedPlanes());
    test::WriteFile(Dir.File("map.smc"), Rom);
    TMapPlanes Planes = test::MakeVariedPlanes();
    // The XOR changes the first entry whatever its value, so these planes differ from those in the
    // ROM. Without that, a save could leave the file's bytes as they were and the check for a
    // written save would fail.
    Planes.MapLow[0] ^= 0x5A;
    // The planes file is simply the memory of the struct, so its bytes are taken as they lie.
    const auto* PlaneBytes = reinterpret_cast<const uint8_t*>(&Planes);
    test::WriteFile(Dir.File("planes.bin"),
                    std::vector<uint8_t>(PlaneBytes, PlaneBytes + sizeof Planes));
    struct Case {
        std::string Stdout;  // the file standard output goes to; empty: none at all (closed)
        std::vector<std::string> Arguments;
        int Code;
        const char* InErr;
    };
    const std::vector<std::string> Write = {"write", Dir.File("map.smc"), Dir.File("planes.bin")};
    // The write and dump rows expect 3 because their files are in place before the report fails.
    // The info rows meet the same failure but have written nothing, so they expect 1.
    const Case Cases[] = {
        {"/dev/full", Write, 3, "the files were written"},
        {"", Write, 3, "the files were written"},
        {"/dev/full",
         {"dump", Dir.File("map.smc"), "-o", Dir.File("dump.bin")},
         3,
         "the files were written"},
        {"/dev/full", {"info", Dir.File("map.smc")}, 1, "cannot write to standard output"},
        {"", {"info", Dir.File("map.smc")}, 1, "cannot write to standard output"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE((C.Stdout.empty() ? "closed" : C.Stdout) + " " + C.Arguments[0]);
        // Each row starts from the original ROM. Otherwise the save of the first row would still
        // be there in the second, and the comparison below would pass even if that run had written
        // nothing.
        test::WriteFile(Dir.File("map.smc"), Rom);
        test::TChildStart Start;
        Start.Arguments = C.Arguments;
        Start.StdoutFile = C.Stdout;
        Start.StdoutClosed = C.Stdout.empty();
        Start.StderrFile = Dir.File("stderr.txt");
        const test::TChildEnd End = test::RunChild(VORMEL_MAP_BINARY, Start);
        EXPECT_TRUE(End.ExitedWith(C.Code)) << End.Describe();
        EXPECT_NE(test::ReadTextFile(Start.StderrFile).find(C.InErr), std::string::npos)
            << test::ReadTextFile(Start.StderrFile);
        // Picks the two write rows by their arguments; the other commands only read the ROM.
        if (C.Arguments == Write) {
            EXPECT_NE(test::ReadFile(Dir.File("map.smc")), Rom) << "the save was not written";
        }
    }
    // The dump row also ended with status 3, yet its file must be whole, as the message on
    // standard error claims.
    EXPECT_EQ(test::ReadFile(Dir.File("dump.bin")).size(), 16384u);
}

}  // namespace
}  // namespace vormel
