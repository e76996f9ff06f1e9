// vormel-map checksum: the report, --check's exit status, --fix writing exactly the five bytes,
// and write --fix-checksum doing it in the save's own write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "formats/internal_header.h"
#include "map/rom_layout.h"
#include "support/file_stamp.h"
#include "support/rom_builder.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::RunVormelMap;
using test::WriteFile;

// A 1.5 MiB ROM (no power of two): all zero but one byte in the mirrored part and stale fields.
std::vector<uint8_t> StaleRom() {
    // 0x180000 bytes are 1 MiB and 512 KiB. The sum counts the last 512 KiB twice to fill 2 MiB,
    // so the 0x05 placed at 0x100000, the first byte of that part, adds 0x0A.
    std::vector<uint8_t> Image(CopierHeaderSize + 0x180000, 0x00);
    Image[CopierHeaderSize + 0x100000] = 0x05;
    // The size byte is a power of two in KiB: 0x0A stands for 1,024, too small for this ROM, and
    // 0x0B for 2,048.
    Image[RomSizeByteOffset] = 0x0A;
    // Both fields are stored low byte first, so these bytes read 0x1234 and 0xEDCB. The two add up
    // to 0xFFFF, so the pair agrees with itself and only a recomputed sum shows that it is stale.
    Image[ChecksumOffset] = 0x34;
    Image[ChecksumOffset + 1] = 0x12;
    Image[ComplementOffset] = 0xCB;
    Image[ComplementOffset + 1] = 0xED;
    return Image;
}

TEST(CliChecksum, ReportsEachFieldAndFixesExactlyTheFiveBytes) {
    test::TTempDir Dir;
    const std::string Rom = Dir.File("rom.smc");
    const std::vector<uint8_t> Before = StaleRom();
    WriteFile(Rom, Before);

    test::TCommandRun Report = RunVormelMap({"checksum", Rom});
    EXPECT_EQ(Report.Code, 0) << Report.Err;
    // 0x0B + 0xFF + 0xFF + 2 x 0x05 = 0x213.
    EXPECT_TRUE(Contains(Report.Out, "ROM size   ($FFD7): 0x0A, should be 0x0B (2,048 KiB): wrong"))
        << Report.Out;
    EXPECT_TRUE(Contains(Report.Out, "complement ($FFDC): 0xEDCB, should be 0xFDEC: wrong"))
        << Report.Out;
    EXPECT_TRUE(Contains(Report.Out, "checksum   ($FFDE): 0x1234, should be 0x0213: wrong"))
        << Report.Out;

    test::TCommandRun Check = RunVormelMap({"checksum", Rom, "--check"});
    EXPECT_EQ(Check.Code, 1);
    EXPECT_TRUE(Contains(Check.Err, "--fix")) << Check.Err;
    // --check reports through its exit status and must leave the file alone, though its message
    // points to --fix.
    EXPECT_TRUE(ReadFile(Rom) == Before);

    test::TCommandRun Fixed = RunVormelMap({"checksum", Rom, "--fix"});
    ASSERT_EQ(Fixed.Code, 0) << Fixed.Err;
    // Starting from a copy of the old image makes the comparison cover the whole file: a change
    // outside the five bytes fails it too.
    std::vector<uint8_t> Expected = Before;
    Expected[RomSizeByteOffset] = 0x0B;
    // The complement is 0xFFFF - 0x0213 = 0xFDEC, again with the low byte first.
    Expected[ComplementOffset] = 0xEC;
    Expected[ComplementOffset + 1] = 0xFD;
    Expected[ChecksumOffset] = 0x13;
    Expected[ChecksumOffset + 1] = 0x02;
    EXPECT_TRUE(ReadFile(Rom) == Expected);

    test::TCommandRun Again = RunVormelMap({"checksum", Rom, "--check"});
    EXPECT_EQ(Again.Code, 0) << Again.Err;
    EXPECT_EQ(Again.Out.find("wrong"), std::string::npos) << Again.Out;
    // Nothing to fix: the file is not even replaced.
    const test::TFileStamp Stamp = test::StampOf(Rom);
    test::TCommandRun Nothing = RunVormelMap({"checksum", Rom, "--fix"});
    EXPECT_EQ(Nothing.Code, 0);
    EXPECT_TRUE(Contains(Nothing.Out, "Nothing to fix")) << Nothing.Out;
    // Equal bytes would not show this, since rewriting the same content keeps them; hence the
    // stamp.
    EXPECT_TRUE(test::StampOf(Rom) == Stamp);
}

TEST(CliChecksum, FixFollowsALinkAndRefusesAShortFile) {
    test::TTempDir Dir;
    const std::string Rom = Dir.File("rom.smc");
    WriteFile(Rom, StaleRom());
    // The target is relative, so it is resolved in the link's own folder.
    if (!test::MakeSymbolicLink("rom.smc", Dir.File("link.smc"))) {
        GTEST_SKIP() << "no symbolic links can be made here";
    }
    ASSERT_EQ(RunVormelMap({"checksum", Dir.File("link.smc"), "--fix"}).Code, 0);
    // Replacing the file under the link's name would leave a regular file here and the real ROM
    // unfixed. The link must survive, and the check of the target below must pass.
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("link.smc")));
    EXPECT_EQ(RunVormelMap({"checksum", Rom, "--check"}).Code, 0);

    // One byte less than the header needs, the longest file that is still too short.
    const std::vector<uint8_t> Short(InternalHeaderEnd - 1, 0x00);
    WriteFile(Dir.File("short.smc"), Short);
    for (const char* Option : {"--fix", "--check"}) {
        test::TCommandRun Run = RunVormelMap({"checksum", Dir.File("short.smc"), Option});
        EXPECT_EQ(Run.Code, 1);
        EXPECT_TRUE(Contains(Run.Err, "too short for the internal header")) << Run.Err;
        EXPECT_TRUE(ReadFile(Dir.File("short.smc")) == Short);
    }
}

// A dump without its copier header has its internal header 512 bytes earlier: --check of a
// correct one finds all three fields right, and --fix (alone or in a save) writes the same five
// bytes as in the headered file, 512 bytes earlier.
TEST(CliChecksum, WorksOnADumpWithoutCopierHeader) {
    test::TTempDir Dir;
    const std::vector<uint8_t> Headered = test::BuildSaveTestRom(0x100200, 0x00);
    for (const char* Name : {"game.smc", "fixed.smc"}) WriteFile(Dir.File(Name), Headered);
    for (const char* Name : {"game.sfc", "fixed.sfc"}) {
        WriteFile(Dir.File(Name), test::WithoutCopierHeader(Headered));
    }
    for (const char* Name : {"fixed.smc", "fixed.sfc"}) {
        test::TCommandRun Fix = RunVormelMap({"checksum", Dir.File(Name), "--fix"});
        ASSERT_EQ(Fix.Code, 0) << Fix.Err;
        test::TCommandRun Check = RunVormelMap({"checksum", Dir.File(Name), "--check"});
        EXPECT_EQ(Check.Code, 0) << Check.Out << Check.Err;
    }
    const std::vector<uint8_t> Fixed = ReadFile(Dir.File("fixed.smc"));
    EXPECT_FALSE(Fixed == Headered);
    EXPECT_TRUE(ReadFile(Dir.File("fixed.sfc")) == test::WithoutCopierHeader(Fixed));

    // The fields of the unfixed dump are wrong, and --check says so in this system's words.
    test::TCommandRun Check = RunVormelMap({"checksum", Dir.File("game.sfc"), "--check"});
    EXPECT_EQ(Check.Code, 1);
    EXPECT_TRUE(Contains(Check.Err, "vormel-map checksum " + Dir.File("game.sfc") +
                                        " --fix sets "
                                        "them."))
        << Check.Err;

    ASSERT_EQ(RunVormelMap({"dump", Dir.File("game.sfc"), "-o", Dir.File("map.bin")}).Code, 0);
    for (const char* Name : {"game.smc", "game.sfc"}) {
        test::TCommandRun Write =
            RunVormelMap({"write", Dir.File(Name), Dir.File("map.bin"), "--fix-checksum"});
        ASSERT_EQ(Write.Code, 0) << Write.Err;
    }
    EXPECT_TRUE(ReadFile(Dir.File("game.sfc")) ==
                test::WithoutCopierHeader(ReadFile(Dir.File("game.smc"))));
    EXPECT_EQ(RunVormelMap({"checksum", Dir.File("game.sfc"), "--check"}).Code, 0);
}

TEST(CliChecksum, WriteFixChecksumSetsTheFieldsInTheSaveItself) {
    test::TTempDir Dir;
    // Both files start equal and receive the same planes, so the option is the only thing that can
    // make the two saves differ.
    const std::vector<uint8_t> Rom = test::BuildSaveTestRom(SizeClass512K, 0x00);
    WriteFile(Dir.File("plain.smc"), Rom);
    WriteFile(Dir.File("fixed.smc"), Rom);
    ASSERT_EQ(RunVormelMap({"dump", Dir.File("plain.smc"), "-o", Dir.File("map.bin")}).Code, 0);
    ASSERT_EQ(RunVormelMap({"write", Dir.File("plain.smc"), Dir.File("map.bin")}).Code, 0);
    test::TCommandRun Fixed =
        RunVormelMap({"write", Dir.File("fixed.smc"), Dir.File("map.bin"), "--fix-checksum"});
    ASSERT_EQ(Fixed.Code, 0) << Fixed.Err;
    EXPECT_TRUE(Contains(Fixed.Out, "Internal header set in the same write: ROM size 0x0A"))
        << Fixed.Out;

    // The file grew to 1 MiB: the fields are those of the grown ROM, and no other byte differs
    // from a plain save.
    const std::vector<uint8_t> Plain = ReadFile(Dir.File("plain.smc"));
    const std::vector<uint8_t> Saved = ReadFile(Dir.File("fixed.smc"));
    // The sizes are asserted before the loop because it uses one index for both files.
    ASSERT_EQ(Saved.size(), static_cast<size_t>(SizeClass1M));
    ASSERT_EQ(Plain.size(), Saved.size());
    for (size_t i = 0; i < Saved.size(); ++i) {
        const int64_t At = static_cast<int64_t>(i);
        // Skips the size byte and the bytes from ComplementOffset up to, but not including,
        // InternalHeaderEnd, which hold the complement and checksum. Everything else must match
        // the plain save.
        if (At != RomSizeByteOffset && (At < ComplementOffset || At >= InternalHeaderEnd)) {
            ASSERT_EQ(Saved[i], Plain[i]) << i;
        }
    }
    EXPECT_EQ(RunVormelMap({"checksum", Dir.File("fixed.smc"), "--check"}).Code, 0);
    // The plain save still fails the check, so the passing result above is the work of
    // --fix-checksum and not of saving as such.
    EXPECT_EQ(RunVormelMap({"checksum", Dir.File("plain.smc"), "--check"}).Code, 1);
}

}  // namespace
}  // namespace vormel
