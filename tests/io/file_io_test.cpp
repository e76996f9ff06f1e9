/*
 * Checks saving into a ROM file and reading files from disk, each test in a temporary folder of
 * its own. A save has to leave exactly the image that PlanSave computes in memory, with mode and
 * owner kept; a refused one leaves the bytes as they were. Folder listings after the saves show
 * that no helper file stays behind. The remaining tests cover which kinds of file are opened at
 * all and how symbolic links are followed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

// A 1 MiB ROM with its streams in bank 0x04 and room from 0x80200 on.
std::vector<uint8_t> MakeRom(int64_t Size = 0x100200, uint8_t Filler = 0x00) {
    return test::BuildSaveTestRom(Size, Filler);
}

// Works out in memory what a save of the varied planes should leave on disk, without touching a
// file. A refused plan gives an empty vector, which no saved ROM equals, so the comparison in the
// caller fails instead of passing by accident.
std::vector<uint8_t> PlannedImage(const std::vector<uint8_t>& Before) {
    TEncodedBuffer Low{}, High{};
    Result<TSavePlan> Plan = PlanSave(Before, test::MakeVariedPlanes(), "x", Low, High);
    return Plan ? Plan.value().Image : std::vector<uint8_t>{};
}

TEST(RomFile, SaveReplacesTheFileAndKeepsItsModeAndOwner) {
    // The last mode carries the set-group-ID bit, which lies outside the usual nine permission
    // bits; the mask 07777 below keeps it in the comparison.
    const mode_t Modes[] = {0644, 0600, 0640, 0604, 02664};
    for (mode_t Mode : Modes) {
        SCOPED_TRACE(testing::Message() << std::oct << Mode);
        TTempDir Dir;
        const std::string Rom = Dir.File("map.smc");
        const std::vector<uint8_t> Before = MakeRom();
        WriteFile(Rom, Before);
        ASSERT_EQ(::chmod(Rom.c_str(), Mode), 0);
        // Only a privileged process can hand a file to another owner.
        const bool GiveAway = ::geteuid() == 0;
        if (GiveAway) {
            ASSERT_EQ(::chown(Rom.c_str(), 65534, 65534), 0);
        }
        struct stat Info;
        ASSERT_EQ(::stat(Rom.c_str(), &Info), 0);
        // The expected mode is read back instead of taken from Mode, because the system may drop
        // the set-group-ID bit when mode or owner is changed. The save is held only to what the
        // file had just before it.
        const mode_t Kept = Info.st_mode & 07777;  // what the change of owner left

        Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
        ASSERT_TRUE(Plan) << Plan.error();
        EXPECT_EQ(ReadFile(Rom), PlannedImage(Before));
        // The plan the save returns must agree with the file as well, not only the plan computed
        // separately above.
        EXPECT_EQ(ReadFile(Rom), Plan.value().Image);
        ASSERT_EQ(::stat(Rom.c_str(), &Info), 0);
        EXPECT_EQ(Info.st_mode & 07777, Kept);
        if (GiveAway) {
            EXPECT_EQ(Info.st_uid, 65534u);
            EXPECT_EQ(Info.st_gid, 65534u);
        }
        EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"map.smc"});
    }
}

TEST(RomFile, SaveIntoAnUnchangedCopyLeavesTheOriginalAlone) {
    TTempDir Dir;
    const std::vector<uint8_t> Before = MakeRom();
    WriteFile(Dir.File("loaded.smc"), Before);
    WriteFile(Dir.File("copy.smc"), Before);
    // Both files hold the same bytes, so only the name passed here tells them apart; the save must
    // follow that name.
    Result<TSavePlan> Plan = test::SaveVariedPlanes(Dir.File("copy.smc"));
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_EQ(ReadFile(Dir.File("copy.smc")), PlannedImage(Before));
    EXPECT_EQ(ReadFile(Dir.File("loaded.smc")), Before);
    EXPECT_EQ(ListFolder(Dir.Path()), (std::vector<std::string>{"copy.smc", "loaded.smc"}));
}

TEST(RomFile, RefusedSaveLeavesTheFileByteForByte) {
    const std::vector<uint8_t> Full = MakeRom(SizeClass3M, 0xFF);
    std::vector<uint8_t> BadPointer = MakeRom();
    // Points the planes at a bank far beyond this ROM of little more than 1 MiB, so the save has
    // to notice before it writes.
    BadPointer[PlaneBankOffset] = 0x90;
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Reason;
    };
    // The truncated case is one byte short of the pointer block's end, the longest file that must
    // still be refused for its length. The full ROM is filled with 0xFF and already of the 3 MiB
    // class, so the save finds neither room nor a way to grow.
    const Case Cases[] = {
        {"empty", {}, "too short for the map pointer block"},
        {"truncated", std::vector<uint8_t>(PointerBlockEnd - 1, 0x00), "too short"},
        {"pointer past the end", BadPointer, "at or past the end of the file"},
        {"full 3 MiB", Full, "cannot grow"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        const std::string Rom = Dir.File("r.smc");
        WriteFile(Rom, C.Bytes);
        Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
        ASSERT_FALSE(Plan);
        // The message has to give both the file and the reason; the reason shows that the intended
        // check refused the save, not an earlier one.
        EXPECT_NE(Plan.error().find(Rom), std::string::npos) << Plan.error();
        EXPECT_NE(Plan.error().find(C.Reason), std::string::npos) << Plan.error();
        EXPECT_EQ(ReadFile(Rom), C.Bytes);
        EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"r.smc"});
    }
}

TEST(RomFile, ReadsOnlyRegularFiles) {
    TTempDir Dir;
    WriteFile(Dir.File("empty"), {});
    WriteFile(Dir.File("three"), {1, 2, 3});
    ASSERT_EQ(::mkdir(Dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Dir.File("pipe").c_str(), 0644), 0);
    struct Case {
        std::string Name;
        std::vector<uint8_t> Bytes;
        std::string Error;  // empty: read
    };
    // An empty file is a regular one and reads as zero bytes without an error. The expected errors
    // are beginnings only: the comparisons below accept whatever follows them.
    const Case Cases[] = {
        {Dir.File("empty"), {}, ""},
        {Dir.File("three"), {1, 2, 3}, ""},
        {Dir.File("missing"), {}, "Cannot open file " + Dir.File("missing") + ": No such file"},
        {Dir.File("folder"), {}, "Cannot open file " + Dir.File("folder") + ": it is a folder"},
        // Never opened, so no reader is waited for.
        {Dir.File("pipe"), {}, "Cannot open file " + Dir.File("pipe") + ": it is a named pipe"},
        {"/dev/null", {}, "Cannot open file /dev/null: it is a device"},
    };
    for (const Case& C : Cases) {
        Result<std::vector<uint8_t>> Read = ReadWholeFile(C.Name);
        if (C.Error.empty()) {
            ASSERT_TRUE(Read) << Read.error();
            EXPECT_EQ(Read.value(), C.Bytes);
        } else {
            ASSERT_FALSE(Read) << C.Name;
            EXPECT_EQ(Read.error().rfind(C.Error, 0), 0u) << Read.error();
        }
        // The check before writing has to accept and refuse the same names as the read, with the
        // same opening words, so a wrong kind of file is reported alike on both ways.
        Status Writable = CheckWritable(C.Name);
        EXPECT_EQ(Writable.ok(), C.Error.empty()) << C.Name;
        if (!C.Error.empty()) {
            EXPECT_EQ(Writable.error().rfind(C.Error, 0), 0u) << Writable.error();
        }
    }
}

TEST(RomFile, ResolvesLinksToTheRealFile) {
    TTempDir Dir;
    WriteFile(Dir.File("real.smc"), {1});
    // This target is relative and counts from the link's own folder, not from the working
    // directory. The next link names "one" by its full path, so "two" needs two steps to reach the
    // file.
    ASSERT_EQ(::symlink("real.smc", Dir.File("one").c_str()), 0);
    ASSERT_EQ(::symlink(Dir.File("one").c_str(), Dir.File("two").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", Dir.File("dangling").c_str()), 0);
    // The temporary folder's own path may lead through a link, so the expected name is made
    // canonical too; Dir.File alone might differ from it.
    const std::string Real = std::filesystem::canonical(Dir.File("real.smc")).string();
    for (const char* Name : {"real.smc", "one", "two"}) {
        Result<std::string> Resolved = ResolveFileName(Dir.File(Name));
        ASSERT_TRUE(Resolved) << Resolved.error();
        EXPECT_EQ(Resolved.value(), Real) << Name;
    }
    // The error names the link that was asked for, not its absent target "nowhere".
    Result<std::string> Dangling = ResolveFileName(Dir.File("dangling"));
    ASSERT_FALSE(Dangling);
    EXPECT_EQ(Dangling.error(),
              CannotOpenMessage(Dir.File("dangling")) + ": No such file or directory.");
}

}  // namespace
}  // namespace vormel
