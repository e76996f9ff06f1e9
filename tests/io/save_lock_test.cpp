// The lock of our own saves and the check before a replacement: a save waits while another holds
// the file, refuses after the wait, starts again on the file that was renamed into place while it
// waited, and notices a write by another program by the contents, also one that keeps the size
// and the modification time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/durable_write.h"
#include "io/file_lock.h"
#include "io/write_steps.h"
#include "map/crc32.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

// The file open and locked as a running save holds it, until the end of the scope.
class THeldFile {
public:
    explicit THeldFile(const std::string& Name) : Fd(::open(Name.c_str(), O_RDONLY | O_CLOEXEC)) {
        Locked = Fd >= 0 && io::LockForWriting(Fd, std::chrono::milliseconds(0)) == 0;
    }
    ~THeldFile() { Release(); }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    bool Locked = false;
    void Release() {
        if (Fd >= 0) ::close(Fd);
        Fd = -1;
    }

private:
    int Fd;
};

// VORMEL_TEST_LOCK_WAIT_MS for the length of a scope.
class TLockWait {
public:
    explicit TLockWait(const char* Milliseconds) {
        ::setenv("VORMEL_TEST_LOCK_WAIT_MS", Milliseconds, 1);
    }
    ~TLockWait() { ::unsetenv("VORMEL_TEST_LOCK_WAIT_MS"); }
};

TEST(SaveLock, AWriteWhileAnotherSaveHoldsTheFileWaitsThenRefuses) {
    TTempDir Dir;
    const std::string Name = Dir.File("out.bin");
    WriteFile(Name, {1, 2, 3});
    THeldFile Held(Name);
    ASSERT_TRUE(Held.Locked);
    {
        TLockWait Short("50");
        Status Output = WriteOutputFile(Name, std::vector<uint8_t>{4});
        ASSERT_FALSE(Output);
        EXPECT_EQ(Output.error(), "Cannot write file " + Name +
                                      ": another program is saving it; nothing was "
                                      "written.");
        Status Replaced = ReplaceFileContents(Name, std::vector<uint8_t>{5}, "shown.bin");
        ASSERT_FALSE(Replaced);
        EXPECT_EQ(Replaced.error(),
                  "Cannot save \"shown.bin\": another program is saving it; nothing was written.");
        EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"out.bin"});
    }
    Held.Release();
    ASSERT_TRUE(WriteOutputFile(Name, std::vector<uint8_t>{4}));
    EXPECT_EQ(ReadFile(Name), std::vector<uint8_t>{4});
}

// While a save waits for the file, the save it waits for renames its new file (locked by its
// writer) over the name: the waiting save must read and replace that one, not the old one.
TEST(SaveLock, ASaveThatWaitedStartsAgainOnTheFileRenamedIntoPlace) {
    TTempDir Dir;
    const std::string Name = Dir.File("map.smc");
    const std::string Next = Dir.File("next.smc");
    WriteFile(Name, {1, 1, 1});
    WriteFile(Next, {2, 2, 2});
    auto Old = std::make_optional<THeldFile>(Name);
    THeldFile New(Next);
    ASSERT_TRUE(Old->Locked && New.Locked);

    std::vector<uint8_t> SeenByTheSave;
    std::optional<Status> Saved;
    std::thread Save([&] {
        Saved = RewriteFile(Name, Name, [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
            SeenByTheSave = Contents;
            Contents.push_back(9);
            return TRewrite::Write;
        });
    });
    // Only to make it likely that the save is waiting on the old file by now; it reads the
    // new one either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::filesystem::rename(Next, Name);
    Old.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    New.Release();
    Save.join();
    ASSERT_TRUE(Saved && *Saved) << Saved->error();
    EXPECT_EQ(SeenByTheSave, (std::vector<uint8_t>{2, 2, 2}));
    EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{2, 2, 2, 9}));
}

// What another program does at the step: the same number of bytes, one of them changed, and the
// modification time put back, as a write within one tick of a coarse clock leaves it.
std::string ChangedFile;
int ChangeKeepingSizeAndTime(const char* Step) {
    if (std::string(Step) != "replace" && std::string(Step) != "backup-made") return 0;
    const auto Time = std::filesystem::last_write_time(ChangedFile);
    std::vector<uint8_t> Bytes = ReadFile(ChangedFile);
    Bytes[0x100] ^= 0x5A;
    // In place, as an emulator or hex editor writes it.
    int Fd = ::open(ChangedFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (Fd < 0 || ::pwrite(Fd, Bytes.data() + 0x100, 1, 0x100) != 1) return EIO;
    ::close(Fd);
    std::filesystem::last_write_time(ChangedFile, Time);
    return 0;
}

TEST(SaveLock, AWriteThatKeepsSizeAndTimeIsNoticedByTheContents) {
    for (bool InPlace : {false, true}) {
        SCOPED_TRACE(InPlace ? "in place" : "renamed");
        TTempDir Dir;
        ChangedFile = Dir.File("map.smc");
        WriteFile(ChangedFile, test::BuildSaveTestRom(SizeClass512K, 0xFF));
        if (InPlace) std::filesystem::create_hard_link(ChangedFile, Dir.File("link.smc"));
        std::vector<uint8_t> Theirs;
        Result<TSavePlan> Plan = [&] {
            const TWriteStepHook Saved = SetWriteStepHook(&ChangeKeepingSizeAndTime);
            Result<TSavePlan> Result = test::SaveVariedPlanes(ChangedFile);
            SetWriteStepHook(Saved);
            return Result;
        }();
        ASSERT_FALSE(Plan);
        EXPECT_EQ(Plan.error(), "Cannot save \"" + ChangedFile +
                                    "\": the file changed while it was being saved; nothing was "
                                    "written.");
        std::vector<uint8_t> Expected = test::BuildSaveTestRom(SizeClass512K, 0xFF);
        Expected[0x100] ^= 0x5A;
        EXPECT_EQ(ReadFile(ChangedFile), Expected);
        EXPECT_EQ(ListFolder(Dir.Path()).size(), InPlace ? 2u : 1u);
    }
}

TEST(SaveLock, ASaveThatExpectsTheLoadedContentsRefusesOthers) {
    TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    const std::vector<uint8_t> Loaded = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    std::vector<uint8_t> Changed = Loaded;
    Changed[0x100] ^= 0x01;
    WriteFile(Rom, Changed);
    TEncodedBuffer Low{}, High{};
    TSaveOptions Options;
    Options.ExpectedCrc32 = Crc32(Loaded);
    Result<TSavePlan> Refused = SaveMapToRomFile(Rom, test::MakeVariedPlanes(), Low, High, Options);
    ASSERT_FALSE(Refused);
    EXPECT_EQ(Refused.error(), "Cannot save \"" + Rom +
                                   "\": the file was changed by another program since it was "
                                   "loaded; nothing was written.");
    EXPECT_EQ(ReadFile(Rom), Changed);
    Options.ExpectedCrc32 = Crc32(Changed);
    Result<TSavePlan> Saved = SaveMapToRomFile(Rom, test::MakeVariedPlanes(), Low, High, Options);
    ASSERT_TRUE(Saved) << Saved.error();
    EXPECT_EQ(ReadFile(Rom), Saved.value().Image);
}

}  // namespace
}  // namespace vormel
