// The sharing commands as a new user runs them: save an edit, fix the checksum, make a BPS and an
// IPS patch, apply each to a fresh copy; and every refusal, with nothing written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "formats/internal_header.h"
#include "map/crc32.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ReadFile;
using test::RunVormelMap;
using test::SnapshotFolder;
using test::WriteFile;

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// A demo ROM in Dir/original.smc and, in Dir/edited.smc, the same ROM with a block of the map
// painted over, saved with the checksum set.
class SharedEdit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunVormelMap({"demo", Dir.File("demo")}).Code, 0);
        Original = Dir.File("original.smc");
        Edited = Dir.File("edited.smc");
        WriteFile(Original, ReadFile(Dir.File("demo/demo.smc")));
        WriteFile(Edited, ReadFile(Original));
        ASSERT_EQ(RunVormelMap({"dump", Edited, "-o", Dir.File("map.bin")}).Code, 0);
        std::vector<uint8_t> Planes = ReadFile(Dir.File("map.bin"));
        for (int Cell : {4000, 4001, 4032, 4033}) {
            Planes[Cell] ^= 0x21;
            Planes[8192 + Cell] ^= 0x40;
        }
        WriteFile(Dir.File("map.bin"), Planes);
        test::TCommandRun Saved =
            RunVormelMap({"write", Edited, Dir.File("map.bin"), "--fix-checksum"});
        ASSERT_EQ(Saved.Code, 0) << Saved.Err;
    }

    test::TTempDir Dir;
    std::string Original;
    std::string Edited;
};

TEST_F(SharedEdit, BothPatchesGiveTheSavedRomByteForByte) {
    EXPECT_EQ(RunVormelMap({"checksum", Edited, "--check"}).Code, 0);
    for (const char* Name : {"edit.bps", "edit.ips", "edit.BPS"}) {
        SCOPED_TRACE(Name);
        const std::string Patch = Dir.File(Name);
        test::TCommandRun Made = RunVormelMap({"patch", Original, Edited, "-o", Patch});
        ASSERT_EQ(Made.Code, 0) << Made.Err;
        EXPECT_TRUE(Made.Err.empty()) << Made.Err;
        const std::string Fresh = Dir.File(std::string("fresh-") + Name);
        ASSERT_EQ(RunVormelMap({"demo", Dir.File("fresh")}).Code, 0);
        test::TCommandRun Applied =
            RunVormelMap({"apply", Dir.File("fresh/demo.smc"), Patch, "-o", Fresh});
        ASSERT_EQ(Applied.Code, 0) << Applied.Err;
        EXPECT_TRUE(ReadFile(Fresh) == ReadFile(Edited));
    }
    // The saved edit moved the streams and grew the file; source copies keep the BPS patch small.
    EXPECT_LT(ReadFile(Dir.File("edit.bps")).size(), 200u);
    const std::vector<uint8_t> Bps = ReadFile(Dir.File("edit.bps"));
    EXPECT_EQ(std::vector<uint8_t>(Bps.begin(), Bps.begin() + 4),
              (std::vector<uint8_t>{'B', 'P', 'S', '1'}));
}

TEST_F(SharedEdit, FormatOptionOverridesTheSuffixAndANoteTravelsInBps) {
    test::TCommandRun Made =
        RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.bin"), "--format", "ips"});
    ASSERT_EQ(Made.Code, 0) << Made.Err;
    EXPECT_EQ(ReadFile(Dir.File("edit.bin")).front(), 'P');
    Made = RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.ips"), "--format", "bps",
                         "--note", "Bridge over the river \xE2\x80\x94 v2"});
    ASSERT_EQ(Made.Code, 0) << Made.Err;
    EXPECT_EQ(ReadFile(Dir.File("edit.ips")).front(), 'B');
    test::TCommandRun Applied =
        RunVormelMap({"apply", Original, Dir.File("edit.ips"), "-o", Dir.File("out.smc")});
    ASSERT_EQ(Applied.Code, 0) << Applied.Err;
    EXPECT_TRUE(Contains(Applied.Out, "Note in the patch: Bridge over the river \xE2\x80\x94 v2"))
        << Applied.Out;
}

TEST_F(SharedEdit, UsageErrorsExitTwoAndWriteNothing) {
    const auto Before = SnapshotFolder(Dir.Path());
    const std::string Out = Dir.File("out.xyz");
    const std::pair<std::vector<std::string>, const char*> Cases[] = {
        {{"patch", Original, Edited, "-o", Out}, "end it in .bps or .ips"},
        {{"patch", Original, Edited, "-o", Dir.File("noext")}, "end it in .bps or .ips"},
        {{"patch", Original, Edited, "-o", Out, "--format", "ups"}, "bps or ips, not 'ups'"},
        {{"patch", Original, Edited, "-o", Dir.File("a.ips"), "--note", "x"},
         "an IPS patch has no room for a note"},
        {{"patch", Original, Edited, "-o", Dir.File("a.bps"), "--note", "\xC3("}, "not UTF-8"},
        {{"patch", Original, "-o", Dir.File("a.bps")}, "missing a file name"},
        {{"patch", Original, Edited}, "needs -o"},
        {{"apply", Original, Dir.File("a.bps")}, "needs -o"},
        {{"checksum", Original, "--fix", "--check"}, "exclude each other"},
        {{"checksum"}, "missing a file name"},
        {{"write", Edited, Dir.File("map.bin"), "--fix-checksum", "--fix-checksum"}, "given twice"},
    };
    for (const auto& [Args, Problem] : Cases) {
        SCOPED_TRACE(Args.back());
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, 2);
        EXPECT_TRUE(Contains(Run.Err, Problem)) << Run.Err;
    }
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Before);
}

TEST_F(SharedEdit, RefusalsExitOneAndWriteNothing) {
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.bps")}).Code, 0);
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.ips")}).Code, 0);
    const std::vector<uint8_t> Bps = ReadFile(Dir.File("edit.bps"));
    const std::vector<uint8_t> Ips = ReadFile(Dir.File("edit.ips"));
    WriteFile(Dir.File("cut.bps"), {Bps.begin(), Bps.end() - 5});
    std::vector<uint8_t> Flipped = Bps;
    Flipped[Flipped.size() / 2] ^= 0x04;
    WriteFile(Dir.File("flipped.bps"), Flipped);
    WriteFile(Dir.File("cut.ips"), {Ips.begin(), Ips.end() - 3});
    WriteFile(Dir.File("text.txt"), {'h', 'e', 'l', 'l', 'o'});
    // Another ROM: the demo with one byte changed outside the map.
    std::vector<uint8_t> Other = ReadFile(Original);
    Other[0x1000] ^= 0xFF;
    WriteFile(Dir.File("other.smc"), Other);

    const auto Before = SnapshotFolder(Dir.Path());
    const std::string Out = Dir.File("out.smc");
    const std::pair<std::vector<std::string>, std::string> Cases[] = {
        {{"apply", Dir.File("other.smc"), Dir.File("edit.bps"), "-o", Out},
         "this patch is for another file: it expects a source of 524,800 bytes with CRC32 "},
        {{"apply", Original, Dir.File("cut.bps"), "-o", Out}, "damaged or cut short"},
        {{"apply", Original, Dir.File("flipped.bps"), "-o", Out}, "damaged or cut short"},
        {{"apply", Original, Dir.File("cut.ips"), "-o", Out}, "ends without \"EOF\""},
        {{"apply", Original, Dir.File("text.txt"), "-o", Out}, "neither a BPS patch"},
        {{"apply", Original, Dir.File("missing.bps"), "-o", Out}, "Cannot open file"},
        {{"apply", Original, Dir.File("edit.bps"), "-o", Original}, "is the input file"},
        {{"apply", Original, Dir.File("edit.bps"), "-o", Dir.File("edit.bps")},
         "is the input file"},
        {{"patch", Edited, Original, "-o", Dir.File("back.ips")},
         "cannot shorten a file. Make a BPS patch"},
        {{"patch", Original, Edited, "-o", Edited, "--format", "bps"}, "is the input file"},
        {{"patch", Original, Dir.File("missing.smc"), "-o", Dir.File("new.bps")},
         "Cannot open file"},
    };
    for (const auto& [Args, Problem] : Cases) {
        SCOPED_TRACE(Args[2]);
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, 1);
        EXPECT_TRUE(Contains(Run.Err, Problem)) << Run.Err;
        EXPECT_TRUE(Run.Out.empty()) << Run.Out;
    }
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Before);
}

TEST_F(SharedEdit, AnotherFileNamesBothCrcs) {
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.bps")}).Code, 0);
    std::vector<uint8_t> Other = ReadFile(Original);
    Other[0x1000] ^= 0xFF;
    WriteFile(Dir.File("other.smc"), Other);
    test::TCommandRun Run =
        RunVormelMap({"apply", Dir.File("other.smc"), Dir.File("edit.bps"), "-o", Dir.File("o")});
    ASSERT_EQ(Run.Code, 1);
    char Crc[16];
    std::snprintf(Crc, sizeof Crc, "0x%08X", Crc32(ReadFile(Original)));
    EXPECT_TRUE(Contains(Run.Err, Crc)) << Run.Err;
    std::snprintf(Crc, sizeof Crc, "0x%08X", Crc32(Other));
    EXPECT_TRUE(Contains(Run.Err, Crc)) << Run.Err;
    EXPECT_TRUE(Contains(Run.Err, "Nothing was written.")) << Run.Err;
}

TEST_F(SharedEdit, SizesThatDifferByACopierHeaderAreWarnedAbout) {
    std::vector<uint8_t> Headerless = ReadFile(Edited);
    Headerless.erase(Headerless.begin(), Headerless.begin() + CopierHeaderSize);
    WriteFile(Dir.File("edited.sfc"), Headerless);
    WriteFile(Dir.File("grown.smc"), std::vector<uint8_t>(ReadFile(Original).size() + 512, 0));
    for (const auto& [From, To] :
         {std::pair{Edited, Dir.File("edited.sfc")}, std::pair{Original, Dir.File("grown.smc")}}) {
        test::TCommandRun Run = RunVormelMap({"patch", From, To, "-o", Dir.File("x.bps")});
        EXPECT_EQ(Run.Code, 0) << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, "is 512 bytes longer than")) << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, "copier header")) << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, "add-header")) << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, "strip-header")) << Run.Err;
    }
    // Sizes 511 bytes apart get no warning.
    WriteFile(Dir.File("odd.smc"), std::vector<uint8_t>(ReadFile(Original).size() + 511, 0));
    test::TCommandRun Run =
        RunVormelMap({"patch", Original, Dir.File("odd.smc"), "-o", Dir.File("y.bps")});
    EXPECT_EQ(Run.Code, 0);
    EXPECT_TRUE(Run.Err.empty()) << Run.Err;
}

}  // namespace
}  // namespace vormel
