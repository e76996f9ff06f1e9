// graphics from-state end to end: each real emulator's state of the demo becomes exactly the
// demo's graphics.bin, the character base found on the ROM's map when none is given, and a state
// that holds no usable video memory is refused with nothing written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "command_run.h"
#include "demo/demo_data.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::RunVormelMap;

std::string Fixture(const std::string& Name) {
    return std::string(VORMEL_STATE_FIXTURES) + "/" + Name;
}

// The demo ROM as the states were saved with it: as it is, or declaring 8 KiB of cartridge RAM
// ($FFD6 = 02, $FFD8 = 03).
std::vector<uint8_t> DemoRom(bool WithRam) {
    std::vector<uint8_t> Rom = MakeDemoRom();
    if (WithRam) {
        Rom[0x81D6] = 0x02;
        Rom[0x81D8] = 0x03;
    }
    return Rom;
}

class CliFromState : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile(Dir.File("demo.smc"), DemoRom(false));
        test::WriteFile(Dir.File("demo-sram8k.smc"), DemoRom(true));
    }
    test::TTempDir Dir;
};

TEST_F(CliFromState, EachEmulatorsStateBecomesTheDemosGraphicsWithTheBaseFoundOrGiven) {
    const char* States[] = {
        "snes9x.s9xsnp",
        "snes9x.000",
        "snes9x-libretro.rastate",
        "bsnes-mercury-balanced.serialize",
        "bsnes-mercury-balanced-sram8k.serialize",
        "bsnes-mercury-retroarch-1.14-uncompressed.state",
        "bsnes-mercury-retroarch-1.14.state",
        "mednafen-snes.mc0",
        "mednafen-snes-sram8k.mc0",
        "mednafen-snes_faust.mc0",
    };
    const std::vector<uint8_t> Graphics = ReadFile(Fixture("graphics.bin"));
    const std::string Output = Dir.File("graphics.bin");
    for (const char* State : States) {
        SCOPED_TRACE(State);
        const std::string Rom =
            Dir.File(Contains(State, "sram8k") ? "demo-sram8k.smc" : "demo.smc");
        const std::vector<std::vector<std::string>> Lines = {
            {"graphics", "from-state", Fixture(State), "--rom", Rom, "-o", Output},
            {"graphics", "from-state", Fixture(State), "--rom", Rom, "--base", "0", "-o", Output},
            {"graphics", "from-state", Fixture(State), "--base", "0", "-o", Output},
        };
        for (const std::vector<std::string>& Line : Lines) {
            test::TCommandRun Run = RunVormelMap(Line);
            ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
            EXPECT_TRUE(Contains(Run.Out, "Read the video memory of " + Fixture(State) + ": a "))
                << Run.Out;
            EXPECT_TRUE(Contains(Run.Out, "from character base 0x0000")) << Run.Out;
            EXPECT_TRUE(ReadFile(Output) == Graphics);
            std::remove(Output.c_str());
        }
    }
}

TEST_F(CliFromState, ARefusalNamesTheStateAndWritesNothing) {
    std::vector<uint8_t> Cut = ReadFile(Fixture("snes9x.s9xsnp"));
    Cut.resize(4000);
    test::WriteFile(Dir.File("cut.000"), Cut);
    std::vector<uint8_t> NoVram = ReadFile(Fixture("snes9x.s9xsnp"));
    NoVram[2945 + 2] = 'X';  // the block VRA renamed
    test::WriteFile(Dir.File("novram.000"), NoVram);
    struct TCase {
        std::vector<std::string> Args;  // "@name": a file in the test folder
        int Code;
        const char* Message;
    };
    const TCase Cases[] = {
        {{"@cut.000", "--rom", "@demo.smc"},
         ExitRefused,
         "cut.000 is a snes9x snapshot (version 0012), but it is cut short: its block VRA needs "
         "65,536 bytes, 1,044 are left. Nothing was written."},
        {{"@novram.000", "--base", "0"},
         ExitRefused,
         "novram.000 is a snes9x snapshot (version 0012), but it holds no video memory (no block "
         "VRA). Nothing was written."},
        // A bsnes-mercury state of the demo with 8 KiB of cartridge RAM, with the demo without.
        {{Fixture("bsnes-mercury-balanced-sram8k.serialize"), "--rom", "@demo.smc"},
         ExitRefused,
         "do not fit a game with the 0 bytes of cartridge RAM the ROM declares"},
        {{"@demo.smc", "--rom", "@demo.smc"},
         ExitRefused,
         "but no save state of snes9x, RetroArch, bsnes-mercury or Mednafen starts so"},
        {{"@missing.000", "--rom", "@demo.smc"}, ExitRefused, "Cannot open file"},
        {{"@cut.000"}, ExitUsage, "--base auto needs --rom"},
        {{"@cut.000", "--base", "0x1000"}, ExitUsage, "is no character base"},
        {{"@cut.000", "--rom", "@demo.smc", "--base", "0", "--base-word", "0"},
         ExitUsage,
         "give --base or --base-word, not both"},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Args = {"graphics", "from-state"};
        for (const std::string& Arg : Case.Args) {
            Args.push_back(Arg[0] == '@' ? Dir.File(Arg.substr(1)) : Arg);
        }
        Args.insert(Args.end(), {"-o", Dir.File("new.bin")});
        SCOPED_TRACE(Args[2]);
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, Case.Code);
        EXPECT_TRUE(Contains(Run.Err, Case.Message)) << Run.Err;
        EXPECT_FALSE(test::PathExists(Dir.File("new.bin")));
    }
    // The demo ROM named as the output it is also read as.
    test::TCommandRun Over = RunVormelMap({"graphics", "from-state", Fixture("snes9x.000"), "--rom",
                                           Dir.File("demo.smc"), "-o", Dir.File("demo.smc")});
    EXPECT_EQ(Over.Code, ExitRefused);
    EXPECT_TRUE(ReadFile(Dir.File("demo.smc")) == MakeDemoRom());
}

}  // namespace
}  // namespace vormel
