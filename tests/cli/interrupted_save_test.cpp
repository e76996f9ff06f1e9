// `vormel-map write` interrupted: SIGINT, SIGTERM and SIGHUP at every step of the write and at
// random moments end the program with the signal's status, and the ROM holds its old or its new
// contents with nothing left beside it. A SIGKILL can leave only a temporary file (after it is
// named, just before the rename) or the backup of a write in place; the next save removes the
// temporary file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

// Starts `vormel-map write Rom Planes`, stopping itself at StopAt when that is not empty.
pid_t StartWrite(const std::string& Rom, const std::string& Planes, const std::string& StopAt) {
    pid_t Child = ::fork();
    if (Child != 0) return Child;
    int Null = ::open("/dev/null", O_WRONLY);
    ::dup2(Null, 1);
    ::dup2(Null, 2);
    for (int Signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(Signal, SIG_DFL);
    sigset_t None;
    sigemptyset(&None);
    ::sigprocmask(SIG_SETMASK, &None, nullptr);
    if (!StopAt.empty()) ::setenv("VORMEL_TEST_STOP_AT", StopAt.c_str(), 1);
    ::execl(VORMEL_MAP_BINARY, "vormel-map", "write", Rom.c_str(), Planes.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
}

// Waits for the child to stop itself at its step; false when it ended instead.
bool WaitUntilStopped(pid_t Child) {
    int Status = 0;
    if (::waitpid(Child, &Status, WUNTRACED) != Child) return false;
    return WIFSTOPPED(Status);
}

int WaitForEnd(pid_t Child) {
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Status;
}

struct TScene {
    TTempDir Dir;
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
            ::link(Rom.c_str(), Dir.File("other.smc").c_str());
            Names = {"map.smc", "other.smc", "planes.bin"};
        }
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
        for (int Signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << Step.Name << ", signal " << Signal);
            TScene Scene(SizeClass512K, Step.InPlace);
            pid_t Child = StartWrite(Scene.Rom, Scene.Planes, Step.Name);
            ASSERT_TRUE(WaitUntilStopped(Child)) << "the step was never reached";
            ::kill(Child, Signal);
            ::kill(Child, SIGCONT);
            const int Status = WaitForEnd(Child);
            EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) << Status;
            EXPECT_TRUE(Scene.OldOrNew());
            EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
        }
    }
}

TEST(InterruptedSave, AKillLeavesAtMostWhatTheNextSaveRemovesOrTheBackup) {
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        TScene Scene(SizeClass512K, Step.InPlace);
        pid_t Child = StartWrite(Scene.Rom, Scene.Planes, Step.Name);
        ASSERT_TRUE(WaitUntilStopped(Child)) << "the step was never reached";
        ::kill(Child, SIGKILL);
        const int Status = WaitForEnd(Child);
        EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Status;
        EXPECT_TRUE(Scene.OldOrNew());
        std::string Backup;
        bool Temporary = false;
        for (const std::string& Name : ListFolder(Scene.Dir.Path())) {
            Temporary = Temporary || Name.rfind(".map.smc.save-", 0) == 0;
            if (Name.rfind(".map.smc.backup-", 0) == 0) {
                Backup = Name;
                // The promise of a write in place: the old contents are in the file or here.
                EXPECT_EQ(ReadFile(Scene.Dir.File(Name)), Scene.Old);
            } else if (Name.rfind(".map.smc.save-", 0) != 0) {
                EXPECT_NE(std::find(Scene.Names.begin(), Scene.Names.end(), Name),
                          Scene.Names.end())
                    << Name;
            }
        }
        // Only in the instant between naming the temporary file and the rename can one be left.
        const std::string Named = Step.Name;
        EXPECT_EQ(Temporary, Named == "linked-temporary" || Named == "replace");
        // The next save, not stopped anywhere, removes the temporary file the kill left.
        pid_t Again = StartWrite(Scene.Rom, Scene.Planes, "");
        const int AgainStatus = WaitForEnd(Again);
        EXPECT_TRUE(WIFEXITED(AgainStatus) && WEXITSTATUS(AgainStatus) == 0) << AgainStatus;
        std::vector<std::string> Expected = Scene.Names;
        if (!Backup.empty()) Expected.insert(Expected.begin(), Backup);
        EXPECT_EQ(ListFolder(Scene.Dir.Path()), Expected);
    }
}

TEST(InterruptedSave, ASignalAtARandomMomentLeavesOldOrNewAndNothingElse) {
    std::mt19937 Random(20261221);
    std::uniform_int_distribution<int> Delay(0, 20000);  // microseconds
    for (bool InPlace : {false, true}) {
        for (int Signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (int Try = 0; Try < 6; ++Try) {
                const int Wait = Delay(Random);
                SCOPED_TRACE(testing::Message() << (InPlace ? "in place" : "renamed") << ", signal "
                                                << Signal << " after " << Wait << " us");
                // Grows to 3 MiB: long enough a write for the signal to land inside it.
                TScene Scene(SizeClass2M, InPlace);
                pid_t Child = StartWrite(Scene.Rom, Scene.Planes, "");
                ::usleep(static_cast<useconds_t>(Wait));
                ::kill(Child, Signal);
                const int Status = WaitForEnd(Child);
                const bool Ended = WIFSIGNALED(Status) && WTERMSIG(Status) == Signal;
                const bool Done = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
                EXPECT_TRUE(Ended || Done) << Status;
                EXPECT_TRUE(Scene.OldOrNew());
                if (Done) {
                    EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
                }
                EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.Names);
            }
        }
    }
}

}  // namespace
}  // namespace vormel
