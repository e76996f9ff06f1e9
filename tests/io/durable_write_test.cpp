// The durable writer and the capped whole-file read on their own: names up to the longest a
// folder allows, the owner and permission bits kept, and a cap that refuses a file before it is
// read.

#include "io/durable_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/file_read.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

TEST(DurableWrite, EveryValidNameLengthCanBeWrittenAndReplaced) {
    const long NameMax = ::pathconf("/tmp", _PC_NAME_MAX);
    // Also catches the -1 that pathconf returns on failure or for no limit, and keeps the shortest
    // length computed below, NameMax - 13, above zero.
    ASSERT_GT(NameMax, 20);
    // Around the length at which ".NAME.save-XXXXXX" stops fitting, and the longest names.
    for (long Length : {1L, 100L, NameMax - 13, NameMax - 12, NameMax - 7, NameMax - 1, NameMax}) {
        SCOPED_TRACE(Length);
        TTempDir Dir;
        const std::string Base(static_cast<size_t>(Length), 'n');
        const std::string Name = Dir.File(Base);
        Status Created = WriteOutputFile(Name, std::vector<uint8_t>{1, 2, 3});
        ASSERT_TRUE(Created) << Created.error();
        EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{1, 2, 3}));
        // The first write created the file, this one meets an existing one. The new contents are
        // shorter, so a leftover third byte would show.
        Status Replaced = ReplaceFileContents(Name, std::vector<uint8_t>{4, 5}, Name);
        ASSERT_TRUE(Replaced) << Replaced.error();
        EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{4, 5}));
        // The folder holds the file alone: a temporary file left by either write would be listed
        // too.
        EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{Base});
    }
}

TEST(DurableWrite, TemporaryNamesFitAndBelongToTheirFile) {
    for (size_t Length : {1u, 200u, 235u, 236u, 242u, 243u, 255u}) {
        const std::string Base(Length, 'b');
        const std::string Pattern = TemporaryNamePattern(Base, 255);
        EXPECT_LE(Pattern.size(), 255u) << Length;
        EXPECT_EQ(Pattern.substr(Pattern.size() - 19), ".vormel~save-XXXXXX") << Length;
        EXPECT_EQ(Pattern, TemporaryNamePattern(Base, 255));
        EXPECT_NE(Pattern, TemporaryNamePattern(Base + "c", 255));
    }
    // A part of our own that no user gives a file: only such names are ever removed.
    EXPECT_EQ(TemporaryNamePattern("map.smc", 255), ".map.smc.vormel~save-XXXXXX");
}

TEST(DurableWrite, OutputKeepsModeAndOwnerOfAnExistingFile) {
    TTempDir Dir;
    const std::string Name = Dir.File("out.bin");
    WriteFile(Name, {9});
    // Mode 0604 is one that no common umask gives a new file, so it can be found afterwards only
    // if it was carried over.
    ASSERT_EQ(::chmod(Name.c_str(), 0604), 0);
    const bool GiveAway = ::geteuid() == 0;
    if (GiveAway) {
        ASSERT_EQ(::chown(Name.c_str(), 65534, 65534), 0);
    }
    // Set once more because a change of owner can clear mode bits; the file is then known to have
    // 0604 when it is written.
    ASSERT_EQ(::chmod(Name.c_str(), 0604), 0);
    Status Written = WriteOutputFile(Name, std::vector<uint8_t>{7, 7});
    ASSERT_TRUE(Written) << Written.error();
    struct stat Info;
    ASSERT_EQ(::stat(Name.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0604u);
    if (GiveAway) {
        EXPECT_EQ(Info.st_uid, 65534u);
        EXPECT_EQ(Info.st_gid, 65534u);
    }
    EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{7, 7}));
}

TEST(WholeFileRead, ACapRefusesALargerFileNamingItsSizeAndTheCap) {
    TTempDir Dir;
    const std::string Name = Dir.File("big.bin");
    WriteFile(Name, std::vector<uint8_t>(1000, 0x11));
    // The cap is inclusive: 1,000 bytes pass a cap of 1,000 and fail one of 999.
    ASSERT_TRUE(ReadWholeFile(Name, 1000));
    Result<std::vector<uint8_t>> Refused = ReadWholeFile(Name, 999);
    ASSERT_FALSE(Refused);
    EXPECT_EQ(Refused.error(), "Cannot open file " + Name +
                                   ": it is 1,000 bytes long, larger than the 999 bytes such a "
                                   "file may have.");
    // A sparse file far past the cap is refused from its size alone.
    const std::string Huge = Dir.File("huge.bin");
    WriteFile(Huge, {});
    // Growing a file with truncate leaves a hole, so 2 to the 40th, or 1,099,511,627,776 bytes,
    // take next to no disk space. The read below passes no cap of its own, so the default has to
    // refuse it.
    ASSERT_EQ(::truncate(Huge.c_str(), int64_t{1} << 40), 0);
    Result<std::vector<uint8_t>> HugeRead = ReadWholeFile(Huge);
    ASSERT_FALSE(HugeRead);
    EXPECT_NE(HugeRead.error().find("1,099,511,627,776 bytes"), std::string::npos)
        << HugeRead.error();
}

}  // namespace
}  // namespace vormel
