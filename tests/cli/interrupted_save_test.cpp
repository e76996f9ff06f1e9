// `vormel-map write` interrupted or overtaken. SIGINT, SIGTERM and SIGHUP at every step of the
// write and at random moments end the program with the signal's status, and the ROM holds its old
// or its new contents with nothing left beside it. A SIGKILL can leave only a temporary file (after
// it is named, just before the rename) or the backup of a write in place; the next save removes the
// temporary file, and refuses to write over a file whose backup holds other contents until
// `recover` has put the backup back or removed it. A file another program writes while the save
// runs is never overwritten.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "map/rom_layout.h"
#include "map/rom_save.h"
#include "support/backup_copies.h"
#include "support/child_process.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

using test::TChild;
using test::TInterruption;

// Starts `vormel-map write Rom Planes`, stopping itself at StopAt when that is not empty.
// Its standard error goes to ErrorFile when that is given.
std::unique_ptr<TChild> StartWrite(const std::string& Rom, const std::string& Planes,
                                   const std::string& StopAt, const std::string& ErrorFile = "") {
    test::TChildStart Start;
    Start.Arguments = {"write", Rom, Planes};
    Start.StderrFile = ErrorFile;
    if (!StopAt.empty()) Start.Environment = {{"VORMEL_TEST_STOP_AT", StopAt}};
    return std::make_unique<TChild>(VORMEL_MAP_BINARY, Start);
}

struct TScene {
    TTempDir Dir;
    TTempDir Logs;  // beside, not inside Dir, whose listing the tests compare
    std::string Errors = Logs.File("stderr.txt");
    std::string Rom = Dir.File("map.smc");
    std::string Planes = Dir.File("planes.bin");
    std::vector<uint8_t> Old;
    std::vector<uint8_t> New;
    std::vector<std::string> Names{"map.smc", "planes.bin"};

    // A ROM of Size bytes without room, so that the save grows it; with a second hard link
    // when InPlace, so that it is written in place.
    TScene(int64_t Size, bool InPlace) {
        Old = test::BuildSaveTestRom(Size, 0xFF);
        WriteFile(Rom, Old);
        const TMapPlanes Map = test::MakeVariedPlanes();
        std::vector<uint8_t> Bytes(sizeof(TMapPlanes));
        std::memcpy(Bytes.data(), &Map, Bytes.size());
        WriteFile(Planes, Bytes);
        TEncodedBuffer Low{}, High{};
        New = PlanSave(Old, Map, Rom, Low, High).value().Image;
        if (InPlace) {
            std::filesystem::create_hard_link(Rom, Dir.File("other.smc"));
            Names = {"map.smc", "other.smc", "planes.bin"};
        }
    }

    // Starts the write the scene is made for, its standard error kept for WhyNotStopped.
    std::unique_ptr<TChild> StartWrite(const std::string& StopAt) const {
        return vormel::StartWrite(Rom, Planes, StopAt, Errors);
    }

    // For a child that ended (or hung) before its step: how it ended and what it said.
    std::string WhyNotStopped(TChild& Child) const {
        return "the step was never reached: " + Child.Wait().Describe() +
               "; it said: " + test::ReadTextFile(Errors);
    }

    bool OldOrNew() const {
        std::vector<uint8_t> Now = ReadFile(Rom);
        return Now == Old || Now == New;
    }
};

struct TStep {
    const char* Name;
    bool InPlace;
};

const TStep Steps[] = {
    {"created-temporary", false},
    {"wrote-temporary", false},
    {"linked-temporary", false},
    {"replace", false},
    {"replaced", false},
    {"backup-made", true},
    {"reserve", true},
    {"write-in-place", true},
    {"sync-in-place", true},
    {"written-in-place", true},
};

TEST(InterruptedSave, ASignalAtEveryStepLeavesOldOrNewAndNothingElse) {
    for (const TStep& Step : Steps) {
        for (TInterruption How : test::EveryInterruption) {
            SCOPED_TRACE(testing::Message() << Step.Name << ", " << test::NameOf(How));
            TScene Scene(SizeClass512K, Step.InPlace);
            auto Child = Scene.StartWrite(Step.Name);
            ASSERT_TRUE(Child->WaitUntilStopped()) << Scene.WhyNotStopped(*Child);
            Child->Interrupt(How);
            const test::TChildEnd End = Child->Wait();
            EXPECT_TRUE(End.EndedBy(How)) << End.Describe();
            EXPECT_TRUE(Scene.OldOrNew());
            EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
        }
    }
}

TEST(InterruptedSave, AKillLeavesAtMostWhatTheNextSaveRemovesOrTheBackup) {
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        TScene Scene(SizeClass512K, Step.InPlace);
        auto Child = Scene.StartWrite(Step.Name);
        ASSERT_TRUE(Child->WaitUntilStopped()) << Scene.WhyNotStopped(*Child);
        Child->Kill();
        const test::TChildEnd End = Child->Wait();
        EXPECT_TRUE(End.Killed) << End.Describe();
        EXPECT_TRUE(Scene.OldOrNew());
        std::string Backup;
        bool Temporary = false;
        for (const std::string& Name : ListFolder(Scene.Dir.Path())) {
            Temporary = Temporary || Name.rfind(".map.smc.vormel~save-", 0) == 0;
            if (Name.rfind(".map.smc.backup-", 0) == 0) {
                Backup = Name;
                // The promise of a write in place: the old contents are in the file or here.
                EXPECT_EQ(test::ReadBackupCopy(Scene.Dir.File(Name)), Scene.Old);
            } else if (Name.rfind(".map.smc.vormel~save-", 0) != 0) {
                EXPECT_NE(std::find(Scene.Names.begin(), Scene.Names.end(), Name),
                          Scene.Names.end())
                    << Name;
            }
        }
        // Only in the instant between naming the temporary file and the rename can one be left.
        const std::string Named = Step.Name;
        EXPECT_EQ(Temporary, Named == "linked-temporary" || Named == "replace");
        // Once the file is being written, its backup is the only whole copy of the old contents.
        const bool Torn = Named == "sync-in-place" || Named == "written-in-place";
        EXPECT_EQ(!Backup.empty(), Step.InPlace);
        // The next save, not stopped anywhere, removes the temporary file the kill left, and a
        // backup that holds what the file holds; it refuses to write over a file whose backup
        // holds something else, and names the backup and the way out.
        const std::string Errors = Scene.Dir.File("stderr.txt");
        const test::TChildEnd Again = StartWrite(Scene.Rom, Scene.Planes, "", Errors)->Wait();
        const std::string Said = test::ReadTextFile(Errors);
        std::filesystem::remove(Errors);
        if (!Torn) {
            EXPECT_TRUE(Again.ExitedWith(0)) << Again.Describe() << Said;
            EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
            continue;
        }
        EXPECT_TRUE(Again.ExitedWith(1)) << Again.Describe();
        EXPECT_NE(Said.find("Cannot save \"" + Scene.Rom +
                            "\": an earlier save of it was interrupted, and its backup copy " +
                            Scene.Dir.File(Backup)),
                  std::string::npos)
            << Said;
        EXPECT_NE(Said.find("'vormel-map recover " + Scene.Rom + "'"), std::string::npos) << Said;
        EXPECT_NE(Said.find("Nothing was written."), std::string::npos) << Said;
        // Through the file's other link too: the backup names the file by its identity.
        const test::TChildEnd ThroughLink =
            StartWrite(Scene.Dir.File("other.smc"), Scene.Planes, "", Errors)->Wait();
        EXPECT_TRUE(ThroughLink.ExitedWith(1)) << ThroughLink.Describe();
        EXPECT_NE(test::ReadTextFile(Errors).find("its backup copy " + Scene.Dir.File(Backup)),
                  std::string::npos)
            << test::ReadTextFile(Errors);
        std::filesystem::remove(Errors);
        EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
        std::vector<std::string> Expected = Scene.Names;
        Expected.insert(Expected.begin(), Backup);
        EXPECT_EQ(ListFolder(Scene.Dir.Path()), Expected);
        // The way out: the backup put back, or removed once the file has been checked.
        const bool PutBack = Named == "sync-in-place";
        test::TChildStart Recover;
        Recover.Arguments = {"recover", Scene.Rom};
        if (!PutBack) Recover.Arguments.push_back("--discard");
        const test::TChildEnd Recovered = test::RunChild(VORMEL_MAP_BINARY, Recover);
        EXPECT_TRUE(Recovered.ExitedWith(0)) << Recovered.Describe();
        EXPECT_EQ(ReadFile(Scene.Rom), PutBack ? Scene.Old : Scene.New);
        EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
    }
}

TEST(InterruptedSave, ASignalAtARandomMomentLeavesOldOrNewAndNothingElse) {
    std::mt19937 Random(20261221);
    std::uniform_int_distribution<int> Delay(0, 20000);  // microseconds
    for (bool InPlace : {false, true}) {
        for (TInterruption How : test::EveryInterruption) {
            for (int Try = 0; Try < 6; ++Try) {
                const int Wait = Delay(Random);
                SCOPED_TRACE(testing::Message() << (InPlace ? "in place" : "renamed") << ", "
                                                << test::NameOf(How) << " after " << Wait << " us");
                // Grows to 3 MiB: long enough a write for the signal to land inside it.
                TScene Scene(SizeClass2M, InPlace);
                auto Child = StartWrite(Scene.Rom, Scene.Planes, "");
                std::this_thread::sleep_for(std::chrono::microseconds(Wait));
                Child->Interrupt(How);
                const test::TChildEnd End = Child->Wait();
                const bool Done = End.ExitedWith(0);
                EXPECT_TRUE(End.EndedBy(How) || Done) << End.Describe();
                EXPECT_TRUE(Scene.OldOrNew());
                if (Done) {
                    EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
                }
                EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
            }
        }
    }
}

// The backup of a save that is running is no sign of an interrupted one: info says nothing, and
// recover, which replaces the file, waits for that save like any other.
TEST(InterruptedSave, TheBackupOfARunningSaveIsNoInterruptedSave) {
    TScene Scene(SizeClass512K, true);
    auto Child = Scene.StartWrite("backup-made");
    ASSERT_TRUE(Child->WaitUntilStopped()) << Scene.WhyNotStopped(*Child);
    test::TChildStart Info;
    Info.Arguments = {"info", Scene.Rom};
    Info.StderrFile = Scene.Dir.File("stderr.txt");
    EXPECT_TRUE(test::RunChild(VORMEL_MAP_BINARY, Info).ExitedWith(0));
    EXPECT_EQ(test::ReadTextFile(Info.StderrFile), "");
    test::TChildStart Recover;
    Recover.Arguments = {"recover", Scene.Rom};
    Recover.StderrFile = Info.StderrFile;
    Recover.Environment = {{"VORMEL_TEST_LOCK_WAIT_MS", "100"}};
    EXPECT_TRUE(test::RunChild(VORMEL_MAP_BINARY, Recover).ExitedWith(1));
    EXPECT_NE(test::ReadTextFile(Info.StderrFile).find("another program is saving it"),
              std::string::npos);
    std::filesystem::remove(Info.StderrFile);
    Child->Continue();
    EXPECT_TRUE(Child->Wait().ExitedWith(0));
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
    EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
}

// Another program writes the ROM while the save is stopped just before its replacement.
TEST(InterruptedSave, AFileWrittenMeanwhileIsNeverOverwritten) {
    struct Case {
        const char* Name;
        const char* StopAt;
        bool InPlace;
        // False when the other program could not do it at all.
        bool (*Meanwhile)(const std::string& Rom, const std::string& Spare);
    };
    namespace fs = std::filesystem;
    // Same size, other bytes, written a second later than the save read it.
    auto Rewrite = +[](const std::string& Rom, const std::string&) {
        const fs::file_time_type Read = fs::last_write_time(Rom);
        std::vector<uint8_t> Bytes = ReadFile(Rom);
        Bytes[0x100] ^= 0x5A;
        WriteFile(Rom, Bytes);
        fs::last_write_time(Rom, Read + std::chrono::seconds(1));
        return true;
    };
    // One byte longer, the modification time put back.
    auto Append = +[](const std::string& Rom, const std::string&) {
        const fs::file_time_type Read = fs::last_write_time(Rom);
        std::vector<uint8_t> Bytes = ReadFile(Rom);
        Bytes.push_back(0x01);
        WriteFile(Rom, Bytes);
        fs::last_write_time(Rom, Read);
        return true;
    };
    // Replaced by another file of the same size and modification time, as a save by rename does.
    // Under wine no other process can rename over a file the save holds open.
    auto Replace = +[](const std::string& Rom, const std::string& Spare) {
        const fs::file_time_type Read = fs::last_write_time(Rom);
        std::vector<uint8_t> Bytes = ReadFile(Rom);
        Bytes[0x100] ^= 0x5A;
        WriteFile(Spare, Bytes);
        fs::last_write_time(Spare, Read);
        std::error_code Failure;
        fs::rename(Spare, Rom, Failure);
        if (Failure) fs::remove(Spare);
        return !Failure;
    };
    const Case Cases[] = {
        {"rewritten, then renamed over", "replace", false, Rewrite},
        {"grown, then renamed over", "replace", false, Append},
        {"replaced, then renamed over", "replace", false, Replace},
        {"rewritten, then written in place", "backup-made", true, Rewrite},
        {"grown, then written in place", "backup-made", true, Append},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TScene Scene(SizeClass512K, C.InPlace);
        const std::string& Errors = Scene.Errors;
        auto Child = Scene.StartWrite(C.StopAt);
        ASSERT_TRUE(Child->WaitUntilStopped()) << Scene.WhyNotStopped(*Child);
        if (!C.Meanwhile(Scene.Rom, Scene.Dir.File("spare.smc"))) {
            Child->Continue();
            EXPECT_TRUE(Child->Wait().ExitedWith(0));
            continue;
        }
        const std::vector<uint8_t> Theirs = ReadFile(Scene.Rom);
        Child->Continue();
        const test::TChildEnd End = Child->Wait();
        EXPECT_TRUE(End.ExitedWith(1)) << End.Describe();
        const std::vector<uint8_t> Said = ReadFile(Errors);
        const std::string Message(Said.begin(), Said.end());
        EXPECT_NE(Message.find("Cannot save \"" + Scene.Rom +
                               "\": the file changed while it was being saved; nothing was "
                               "written."),
                  std::string::npos)
            << Message;
        EXPECT_EQ(ReadFile(Scene.Rom), Theirs);
        EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
    }
    // Left alone, the same stop saves.
    TScene Scene(SizeClass512K, false);
    auto Child = StartWrite(Scene.Rom, Scene.Planes, "replace");
    ASSERT_TRUE(Child->WaitUntilStopped());
    Child->Continue();
    const test::TChildEnd End = Child->Wait();
    EXPECT_TRUE(End.ExitedWith(0)) << End.Describe();
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
}

}  // namespace
}  // namespace vormel
