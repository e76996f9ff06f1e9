// Bad ROM files through every vormel-map command that reads a ROM: files cut before the end of
// the palette rows or the pointer block, pointers at and around the boundaries, and streams that
// end exactly at the end of the file or one byte later. A refusal exits 1, names the file and the
// problem, prints nothing on standard output and leaves every file in the folder as it was.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_run.h"
#include "map/palette.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TRomRecipe;

struct TBadRomCase {
    std::string Name;
    std::vector<uint8_t> Image;
    const char* Problem;       // a part of every command's message; nullptr when the file loads
    const char* WriteProblem;  // the same for write; nullptr when the map can be saved into it
};

std::vector<uint8_t> ConstantStream(uint8_t Value) {
    std::vector<uint8_t> Stream;
    for (int k = 0; k < 68; ++k) Stream.insert(Stream.end(), {0xF7, Value});
    Stream.insert(Stream.end(), {0x9F, Value});
    return Stream;
}

std::vector<uint8_t> RomWithPointers(int64_t Size, uint8_t Bank, uint16_t Low, uint16_t High) {
    TRomRecipe Recipe;
    Recipe.Size = Size;
    Recipe.PlaneBank = Bank;
    Recipe.LowPointer = Low;
    Recipe.HighPointer = High;
    Recipe.LowStream = ConstantStream(0x01);
    Recipe.HighStream = ConstantStream(0x02);
    return test::BuildRom(Recipe);
}

std::vector<TBadRomCase> Cases() {
    const char* const TooShort = "too short for the";
    std::vector<TBadRomCase> List;
    // Streams in bank 4, below the pointer block, so that a cut from its end on holds the map.
    const std::vector<uint8_t> Whole = RomWithPointers(0x80200, 0x04, 0x8000, 0x9000);
    const int64_t Lengths[] = {0,
                               1,
                               CopierHeaderSize - 1,
                               CopierHeaderSize,
                               PaletteRowOffsets[0],
                               PaletteRowsEnd - 1,
                               PaletteRowsEnd,
                               0x10000,
                               0x20200,
                               LowPointerOffset + 1,
                               PlaneBankOffset,
                               PointerBlockEnd - 1};
    for (int64_t Length : Lengths) {
        List.push_back({"length " + std::to_string(Length),
                        std::vector<uint8_t>(Whole.begin(), Whole.begin() + Length), TooShort,
                        TooShort});
    }
    List.push_back({"length " + std::to_string(PointerBlockEnd),
                    std::vector<uint8_t>(Whole.begin(), Whole.begin() + PointerBlockEnd), nullptr,
                    "no room for the map"});

    struct TPointers {
        const char* Name;
        int64_t Size;
        uint8_t Bank;
        uint16_t Low, High;
        const char* Problem;
    };
    const TPointers Pointers[] = {
        {"low address 0x7FFF", 0x80200, 0x04, 0x7FFF, 0x9000, "$04:7FFF is not a ROM address"},
        {"high address 0x7FFF", 0x80200, 0x04, 0x8000, 0x7FFF, "$04:7FFF is not a ROM address"},
        {"bank 0, address 0x0000", 0x80200, 0x00, 0x0000, 0x8000, "$00:0000 is not a ROM address"},
        {"bank 0, address 0x8000", 0x80200, 0x00, 0x8000, 0x9000, nullptr},
        {"the file's last byte", 0x80200, 0x0F, 0xFFFF, 0x8000, "runs into the end of the file"},
        {"bank 0x10, one past the end", 0x80200, 0x10, 0x8000, 0x8000, "past the end of the file"},
        {"bank 0x80", 0x80200, 0x80, 0x8000, 0x8000, "past the end of the file"},
        {"bank 0xFF, address 0xFFFF", 0x80200, 0xFF, 0xFFFF, 0xFFFF, "past the end of the file"},
        // 0x30000 bytes: bank 5 ends at address 0xFDFF.
        {"odd size, offset of the last byte", 0x30000, 0x05, 0x8000, 0xFDFF,
         "runs into the end of the file"},
        {"odd size, offset one past the end", 0x30000, 0x05, 0x8000, 0xFE00,
         "past the end of the file"},
    };
    for (const TPointers& P : Pointers) {
        // A 0x80200-byte file that loads grows when the map is written into it.
        List.push_back(
            {P.Name, RomWithPointers(P.Size, P.Bank, P.Low, P.High), P.Problem, P.Problem});
    }

    // The high stream ends on the file's last byte, then one byte later.
    for (int Shift : {0, 1}) {
        uint16_t Address = static_cast<uint16_t>(0x10000 - 138 + Shift);
        List.push_back(
            {Shift == 0 ? "high stream ends on the last byte" : "high stream one byte later",
             RomWithPointers(0x80200, 0x0F, 0x8000, Address),
             Shift == 0 ? nullptr : "runs into the end of the file",
             Shift == 0 ? nullptr : "runs into the end of the file"});
    }
    return List;
}

// Runs the real program with the shell; the folder of a temporary directory has no spaces.
int ProgramExitCode(const test::TTempDir& Dir, const std::string& Arguments) {
    std::string Command = std::string("'") + VORMEL_MAP_BINARY + "' " + Arguments + " >" +
                          Dir.File("stdout.txt") + " 2>" + Dir.File("stderr.txt");
    int Status = std::system(Command.c_str());
    std::remove(Dir.File("stdout.txt").c_str());
    std::remove(Dir.File("stderr.txt").c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TEST(CliBadRom, EveryRomCommandRefusesABadRomAndChangesNothing) {
    for (const TBadRomCase& Case : Cases()) {
        SCOPED_TRACE(Case.Name);
        test::TTempDir Dir;
        const std::string Rom = Dir.File("odd.smc");
        test::WriteFile(Rom, Case.Image);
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
            if (Case.Problem == nullptr) {
                EXPECT_EQ(Run.Code, ExitDone) << Run.Err;
                continue;
            }
            EXPECT_EQ(Run.Code, ExitRefused);
            EXPECT_EQ(Run.Out, "");
            EXPECT_NE(Run.Err.find(Rom), std::string::npos) << Run.Err;
            EXPECT_NE(Run.Err.find(Case.Problem), std::string::npos) << Run.Err;
            EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
        }

        const auto Before = test::SnapshotFolder(Dir.Path());
        test::TCommandRun Write = test::RunVormelMap({"write", Rom, Dir.File("planes.bin")});
        if (Case.WriteProblem == nullptr) {
            EXPECT_EQ(Write.Code, ExitDone) << Write.Err;
        } else {
            EXPECT_EQ(Write.Code, ExitRefused);
            EXPECT_EQ(Write.Out, "");
            EXPECT_NE(Write.Err.find(Rom), std::string::npos) << Write.Err;
            EXPECT_NE(Write.Err.find(Case.WriteProblem), std::string::npos) << Write.Err;
            EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
            // The program itself ends with status 1.
            EXPECT_EQ(ProgramExitCode(Dir, "info " + Rom), Case.Problem ? 1 : 0);
            EXPECT_EQ(ProgramExitCode(Dir, "write " + Rom + " " + Dir.File("planes.bin")), 1);
            EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
        }
    }
}

}  // namespace
}  // namespace vormel
