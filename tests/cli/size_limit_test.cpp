// Every input file has a size cap checked before it is read, and running out of memory is a
// refusal like any other. This program's operator new can be told to fail large requests
// (support/failing_allocation.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "map/rom_layout.h"
#include "support/failing_allocation.h"
#include "support/file_stamp.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::RunVormelMap;
using test::StampOf;
using test::TFileStamp;

std::vector<uint8_t> PlanesBytes(const TMapPlanes& Planes) {
    auto* First = reinterpret_cast<const uint8_t*>(&Planes);
    return std::vector<uint8_t>(First, First + sizeof Planes);
}

class CliSizeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        TMapPlanes Planes = test::MakeVariedPlanes();
        test::WriteFile(Dir.File("good.smc"), test::BuildRomWithPlanes(test::TRomRecipe{}, Planes));
        test::WriteFile(Dir.File("planes.bin"), PlanesBytes(Planes));
        test::WriteFile(Dir.File("tiles.bin"), std::vector<uint8_t>(65536, 0x03));
    }
    // Runs Args ("@name" is a file in the test folder) and expects a refusal naming Named and
    // saying Problem, with no file written or changed.
    void ExpectRefused(std::vector<std::string> Args, const std::string& Named,
                       const std::string& Problem) {
        const std::vector<std::string> Before = test::ListFolder(Dir.Path());
        std::vector<TFileStamp> Stamps;
        for (const std::string& Name : Before) Stamps.push_back(StampOf(Dir.File(Name)));
        for (std::string& Arg : Args) {
            if (Arg[0] == '@') Arg = Dir.File(Arg.substr(1));
        }
        SCOPED_TRACE(Args[0] + " " + Args[1]);
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, ExitRefused);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find(Dir.File(Named)), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find(Problem), std::string::npos) << Run.Err;
        ASSERT_EQ(test::ListFolder(Dir.Path()), Before);
        for (size_t i = 0; i < Before.size(); ++i) {
            EXPECT_TRUE(StampOf(Dir.File(Before[i])) == Stamps[i]) << Before[i];
        }
    }
    test::TTempDir Dir;
};

// 2 GiB of ROM (a sparse file): refused from its size, before a byte of it is read.
TEST_F(CliSizeLimit, EveryRomCommandRefusesARomLargerThanTheCap) {
    test::WriteSparseFile(Dir.File("huge.smc"), int64_t{2} << 30);
    test::WriteSparseFile(Dir.File("over.smc"), MaxRomFileSize + 1);
    const std::string Cap = "larger than the 16,777,728 bytes";
    for (const char* Rom : {"huge.smc", "over.smc"}) {
        const std::string R = std::string("@") + Rom;
        ExpectRefused({"info", R}, Rom, Cap);
        ExpectRefused({"info", R, "--json"}, Rom, Cap);
        ExpectRefused({"dump", R, "-o", "@out.bin"}, Rom, Cap);
        ExpectRefused({"write", R, "@planes.bin"}, Rom, Cap);
        ExpectRefused({"export", R, "--graphics", "@tiles.bin", "-o", "@out.png"}, Rom, Cap);
        ExpectRefused({"export", R, "--graphics", "@tiles.bin", "-o", "@out.tmx"}, Rom, Cap);
        ExpectRefused({"strip-header", R, "-o", "@out.sfc"}, Rom, Cap);
        ExpectRefused({"add-header", R, "-o", "@out.smc", "--force"}, Rom, Cap);
        ExpectRefused({"graphics", "from-4bpp", R, "--at", "0x200", "-o", "@out.bin"}, Rom, Cap);
        ExpectRefused({"graphics", "to-png", "@tiles.bin", "-o", "@out.png", "--rom", R}, Rom, Cap);
    }
    // At the cap the file is read; these zero bytes then fail the load's own checks.
    test::WriteSparseFile(Dir.File("cap.smc"), MaxRomFileSize);
    ExpectRefused({"info", "@cap.smc"}, "cap.smc", "is not a ROM address");
}

TEST_F(CliSizeLimit, AMapPlanesFileIsReadOnlyAtItsExactSize) {
    test::WriteSparseFile(Dir.File("huge.bin"), int64_t{2} << 30);
    test::WriteFile(Dir.File("long.bin"), std::vector<uint8_t>(1 << 20, 0));
    for (const char* Planes : {"huge.bin", "long.bin"}) {
        const std::string P = std::string("@") + Planes;
        ExpectRefused({"encode", P, "-o", "@out.bin"}, Planes, "larger than the 16,384 bytes");
        ExpectRefused({"write", "@good.smc", P}, Planes, "larger than the 16,384 bytes");
    }
}

// graphics.bin keeps its rule (its first 65,536 bytes are the tiles), and only those are read.
TEST_F(CliSizeLimit, OnlyTheTilesOfAHugeGraphicsFileAreRead) {
    test::WriteSparseFile(Dir.File("huge.bin"), int64_t{2} << 30);
    test::TCommandRun Run = RunVormelMap({"export", Dir.File("good.smc"), "--graphics",
                                          Dir.File("huge.bin"), "-o", Dir.File("map.png")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_NE(Run.Err.find("is 2,147,483,648 bytes long; only its first 65,536 bytes are used"),
              std::string::npos)
        << Run.Err;
    EXPECT_TRUE(test::PathExists(Dir.File("map.png")));
    for (std::vector<std::string> Args :
         {std::vector<std::string>{"graphics", "to-png", "@huge.bin", "-o", "@sheet.png"},
          {"graphics", "to-4bpp", "@huge.bin", "-o", "@tiles.4bpp"}}) {
        for (std::string& Arg : Args) {
            if (Arg[0] == '@') Arg = Dir.File(Arg.substr(1));
        }
        test::TCommandRun Tiles = RunVormelMap(Args);
        EXPECT_EQ(Tiles.Code, ExitDone) << Tiles.Err;
        EXPECT_NE(Tiles.Err.find("only its first 65,536 bytes are used"), std::string::npos)
            << Tiles.Err;
    }
}

// Out of memory while a command works: a refusal naming its files, exit 1, nothing written.
TEST_F(CliSizeLimit, OutOfMemoryIsARefusalNamingTheFiles) {
    test::WriteFile(Dir.File("big.smc"), test::BuildSaveTestRom(0x100200, 0x00));
    const char* Problem = "not enough memory to work on ";
    const std::vector<std::vector<std::string>> Commands = {
        {"info", "@big.smc"},
        {"info", "@big.smc", "--json"},
        {"dump", "@big.smc", "-o", "@out.bin"},
        {"write", "@big.smc", "@planes.bin"},
        {"export", "@big.smc", "--graphics", "@tiles.bin", "-o", "@out.png"},
    };
    test::FailAllocationsFrom(1 << 20);
    for (const std::vector<std::string>& Args : Commands) ExpectRefused(Args, "big.smc", Problem);
    test::AllowAllAllocations();
    // And with memory again, the same commands work.
    EXPECT_EQ(RunVormelMap({"write", Dir.File("big.smc"), Dir.File("planes.bin")}).Code, ExitDone);
}

}  // namespace
}  // namespace vormel
