// What a save does in the target's folder besides the target: it refuses an append-only or
// immutable folder before creating anything, removes the temporary files that killed saves of
// the same file left (and only those no running save holds), and leaves nothing of its own,
// with an anonymous temporary file or with a named one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "injected_failures.h"
#include "io/durable_write.h"
#include "io/write_steps.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "text/refusal_text.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TInjected;
using test::TTempDir;
using test::WriteFile;

// Sets (or clears) Flag on the folder; empty, or why it cannot be set here.
std::string SetFolderFlag(const std::string& Folder, int Flag, bool On) {
    int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return std::strerror(errno);
    int Flags = 0;
    std::string Problem;
    if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) != 0) {
        Problem = std::strerror(errno);
    } else {
        Flags = On ? (Flags | Flag) : (Flags & ~Flag);
        if (::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) != 0) Problem = std::strerror(errno);
    }
    ::close(Fd);
    return Problem;
}

TEST(SaveFolder, AnAppendOnlyOrImmutableFolderIsRefusedBeforeAnythingIsCreated) {
    struct Case {
        const char* Name;
        int Flag;
        const char* Says;
    };
    const Case Cases[] = {
        {"append-only", FS_APPEND_FL, "it is append-only"},
        {"immutable", FS_IMMUTABLE_FL, "it is immutable"},
    };
    const std::vector<uint8_t> Before = test::BuildSaveTestRom(SizeClass1M, 0x00);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        const std::string Folder = Dir.File("roms");
        ASSERT_EQ(::mkdir(Folder.c_str(), 0755), 0);
        const std::string Rom = Folder + "/map.smc";
        WriteFile(Rom, Before);
        if (std::string Problem = SetFolderFlag(Folder, C.Flag, true); !Problem.empty()) {
            GTEST_SKIP() << "the flag cannot be set here: " << Problem;
        }
        Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
        Status Output = WriteOutputFile(Folder + "/new.bin", std::vector<uint8_t>{1});
        const std::vector<std::string> Left = ListFolder(Folder);
        SetFolderFlag(Folder, C.Flag, false);
        ASSERT_FALSE(Plan);
        EXPECT_EQ(RefusalText(Plan.failure()),
                  "Cannot save \"" + Rom + "\": no temporary file can be created in the folder " +
                      Folder + ": " + C.Says + " (chattr +" + (C.Flag == FS_APPEND_FL ? "a" : "i") +
                      "). The file is unchanged.");
        ASSERT_FALSE(Output);
        EXPECT_NE(Output.error().find(C.Says), std::string::npos) << Output.error();
        EXPECT_EQ(ReadFile(Rom), Before);
        EXPECT_EQ(Left, std::vector<std::string>{"map.smc"});
    }
}

TEST(SaveFolder, LeftoversOfKilledSavesOfTheSameFileAreRemoved) {
    TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    WriteFile(Rom, test::BuildSaveTestRom(SizeClass1M, 0x00));
    // Leftovers of this file's saves, one of them held by a save that is still running.
    WriteFile(Dir.File(".map.smc.vormel~save-Ab12Cd"), {1});
    WriteFile(Dir.File(".map.smc.vormel~save-zzzzzz"), {2});
    WriteFile(Dir.File(".map.smc.vormel~save-Held00"), {3});
    int Held = ::open(Dir.File(".map.smc.vormel~save-Held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Held, 0);
    ASSERT_EQ(::flock(Held, LOCK_EX), 0);
    // Not leftovers of this file's saves: other files', the backup of a save that is still
    // running, other names, among them the user's own files of names like ours.
    const std::vector<std::string> Others = {
        ".map.smc.backup-Ab12Cd",        ".map.smc.vormel~save-Ab12C",
        ".map.smc.vormel~save-Ab12Cde",  ".map.smc.vormel~save-Ab-2Cd",
        ".other.smc.vormel~save-Ab12Cd", "map.smc.vormel~save-Ab12Cd",
        ".map.smc.save-notes1",          ".map.smc.save-Ab12Cd",
    };
    for (const std::string& Name : Others) WriteFile(Dir.File(Name), {4});
    // Nor a name of ours that is another link of a user's file, nor a symbolic link.
    WriteFile(Dir.File("notes.txt"), {5});
    ASSERT_EQ(
        ::link(Dir.File("notes.txt").c_str(), Dir.File(".map.smc.vormel~save-Link00").c_str()), 0);
    ASSERT_EQ(::symlink("notes.txt", Dir.File(".map.smc.vormel~save-Sym000").c_str()), 0);
    int HeldBackup = ::open(Dir.File(".map.smc.backup-Ab12Cd").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(HeldBackup, 0);
    ASSERT_EQ(::flock(HeldBackup, LOCK_EX), 0);

    Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
    ::close(Held);
    ::close(HeldBackup);
    ASSERT_TRUE(Plan) << Plan.error();
    std::vector<std::string> Expected = Others;
    Expected.push_back(".map.smc.vormel~save-Held00");
    Expected.push_back(".map.smc.vormel~save-Link00");
    Expected.push_back(".map.smc.vormel~save-Sym000");
    Expected.push_back("notes.txt");
    Expected.push_back("map.smc");
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(ListFolder(Dir.Path()), Expected);
    EXPECT_EQ(ReadFile(Dir.File(".map.smc.backup-Ab12Cd")), std::vector<uint8_t>{4});
}

TEST(SaveFolder, ANamedTemporaryFileIsUsedWhereNoAnonymousOneCanBeAndLeavesNothing) {
    TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    const std::vector<uint8_t> Before = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    WriteFile(Rom, Before);
    {
        TInjected Hook({{"anonymous-temporary", EOPNOTSUPP}, {"replace", EIO}});
        Result<TSavePlan> Refused = test::SaveVariedPlanes(Rom);
        ASSERT_FALSE(Refused);
        EXPECT_NE(Refused.error().find("replacing the file failed"), std::string::npos)
            << Refused.error();
    }
    EXPECT_EQ(ReadFile(Rom), Before);
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"map.smc"});
    {
        TInjected Hook({{"anonymous-temporary", EOPNOTSUPP}});
        Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
        ASSERT_TRUE(Plan) << Plan.error();
        EXPECT_EQ(ReadFile(Rom), Plan.value().Image);
    }
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"map.smc"});
}

}  // namespace
}  // namespace vormel
