// Faults around the save of a ROM file: a full disk at several points of the write, the file
// gone or replaced before the save, no permission for the file or its folder, links, a FIFO,
// and a kill during the write. Every failure must leave the original byte for byte as it was
// and no temporary file behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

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

// Streams in bank 0x04. Filled with 0xFF, a file of a size class has no room and grows.
std::vector<uint8_t> MakeRom(int64_t Size = SizeClass512K, uint8_t Filler = 0xFF) {
    return test::BuildSaveTestRom(Size, Filler);
}

// "saved", or the message of the refusal.
std::string SaveOutcome(const std::string& Name) {
    Result<TSavePlan> Plan = test::SaveVariedPlanes(Name);
    return Plan ? "saved" : Plan.error();
}

std::string Reason(int Code) { return std::strerror(Code); }

// Runs Body in a forked child and returns what it returned ("SKIP: why" to skip). A child that
// hangs, as an open of a FIFO would, is killed and reported instead of hanging the suite.
std::string RunInChild(const std::function<std::string()>& Body, int TimeoutSeconds = 60) {
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0) return "pipe failed: " + Reason(errno);
    pid_t Child = ::fork();
    if (Child < 0) return "fork failed: " + Reason(errno);
    if (Child == 0) {
        ::close(Pipe[0]);
        std::string Out;
        try {
            Out = Body();
        } catch (const std::exception& Failure) {
            Out = std::string("exception: ") + Failure.what();
        }
        for (size_t Done = 0; Done < Out.size();) {
            ssize_t Written = ::write(Pipe[1], Out.data() + Done, Out.size() - Done);
            if (Written <= 0) break;
            Done += static_cast<size_t>(Written);
        }
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Out;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
    bool TimedOut = false;
    for (;;) {
        auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        if (Left.count() <= 0) {
            TimedOut = true;
            break;
        }
        pollfd Wait{Pipe[0], POLLIN, 0};
        int Ready = ::poll(&Wait, 1, static_cast<int>(Left.count()));
        if (Ready < 0 && errno == EINTR) continue;
        if (Ready <= 0) continue;
        char Chunk[4096];
        ssize_t Got = ::read(Pipe[0], Chunk, sizeof Chunk);
        if (Got <= 0) break;
        Out.append(Chunk, static_cast<size_t>(Got));
    }
    ::close(Pipe[0]);
    if (TimedOut) ::kill(Child, SIGKILL);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    if (TimedOut) return "the child did not finish within " + std::to_string(TimeoutSeconds) + " s";
    if (!WIFEXITED(Status)) return "the child ended by signal " + std::to_string(WTERMSIG(Status));
    return Out;
}

// Drops to the unprivileged user "nobody" when running as root; mode bits then apply.
std::string BecomeUnprivileged() {
    if (::geteuid() != 0) return {};
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        return "SKIP: cannot change to an unprivileged user: " + Reason(errno);
    }
    return {};
}

bool WriteText(const char* Name, const std::string& Text) {
    int Fd = ::open(Name, O_WRONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    bool Written = ::write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    ::close(Fd);
    return Written;
}

// Mounts made afterwards are seen by this process only. Root needs a mount namespace alone;
// any other user first takes a user namespace in which it is root.
std::string EnterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) return {};
    const std::string Uid = std::to_string(::geteuid()), Gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return "SKIP: no private mount namespace: " + Reason(errno);
    }
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", "0 " + Uid + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + Gid + " 1")) {
        return "SKIP: cannot map the user into its namespace: " + Reason(errno);
    }
    return {};
}

// Empty when Rom holds Before and its folder holds exactly Names.
std::string CheckLeftAlone(const std::string& Rom, const std::vector<uint8_t>& Before,
                           const std::vector<std::string>& Names) {
    if (ReadFile(Rom) != Before) return Rom + " changed";
    std::string Folder = std::filesystem::path(Rom).parent_path().string();
    if (ListFolder(Folder) != Names) return "the folder holds other files than before";
    return {};
}

// Sets or clears the immutable flag; empty on success, else why it cannot be set.
std::string SetImmutable(const std::string& Name, bool On) {
    int Fd = ::open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) return Reason(errno);
    int Flags = 0;
    std::string Problem;
    if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) != 0) {
        Problem = Reason(errno);
    } else {
        Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) != 0) Problem = Reason(errno);
    }
    ::close(Fd);
    return Problem;
}

class TImmutable {
public:
    explicit TImmutable(std::string Name) : Target(std::move(Name)) {
        Problem = SetImmutable(Target, true);
    }
    ~TImmutable() {
        if (Problem.empty()) SetImmutable(Target, false);
    }
    std::string Problem;

private:
    std::string Target;
};

// Keeps RLIMIT_FSIZE at Limit with SIGXFSZ ignored, so that a write past it fails with EFBIG
// as on a full quota, until the end of the scope.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Limit) {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        struct sigaction Ignore {};
        Ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &Ignore, &SavedAction);
        rlimit Lower = Saved;
        Lower.rlim_cur = Limit;
        Set = ::setrlimit(RLIMIT_FSIZE, &Lower) == 0;
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        ::sigaction(SIGXFSZ, &SavedAction, nullptr);
    }
    bool Set = false;

private:
    rlimit Saved{};
    struct sigaction SavedAction {};
};

TEST(SaveFault, FileSizeLimitDuringTheWrite) {
    // The 512 KiB ROM has no room and grows: the new file is 0x100200 bytes.
    const rlim_t Limits[] = {0, 1, 4096, 0x80200, 0x100200 - 1};
    const std::vector<uint8_t> Before = MakeRom();
    for (rlim_t Limit : Limits) {
        SCOPED_TRACE(testing::Message() << "limit " << Limit);
        TTempDir Dir;
        const std::string Rom = Dir.File("map.smc");
        WriteFile(Rom, Before);
        std::string Outcome;
        {
            TFileSizeLimit Guard(Limit);
            ASSERT_TRUE(Guard.Set);
            Outcome = SaveOutcome(Rom);
        }
        EXPECT_NE(Outcome.find("Cannot save \"" + Rom + "\": "), std::string::npos) << Outcome;
        EXPECT_NE(Outcome.find(Reason(EFBIG)), std::string::npos) << Outcome;
        EXPECT_EQ(CheckLeftAlone(Rom, Before, {"map.smc"}), "");
    }
}

TEST(SaveFault, KilledDuringTheWriteLeavesTheOriginal) {
    const std::vector<uint8_t> Before = MakeRom();
    TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    WriteFile(Rom, Before);
    // SIGXFSZ at its default ends the process in the middle of writing the new contents.
    std::string Outcome = RunInChild([&] {
        rlimit Limit{};
        ::getrlimit(RLIMIT_FSIZE, &Limit);
        Limit.rlim_cur = 0x40000;
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        return SaveOutcome(Rom);
    });
    EXPECT_EQ(Outcome, "the child ended by signal " + std::to_string(SIGXFSZ));
    EXPECT_EQ(ReadFile(Rom), Before);
    // Only a kill can leave the hidden temporary file; it never takes the original's place.
    for (const std::string& Name : ListFolder(Dir.Path())) {
        EXPECT_TRUE(Name == "map.smc" || Name.rfind(".map.smc.vormel~save-", 0) == 0) << Name;
    }
}

TEST(SaveFault, FullFileSystemAtSeveralPoints) {
    const std::vector<uint8_t> Before = MakeRom();
    const int64_t Page = ::sysconf(_SC_PAGESIZE);
    const int64_t RomPages = (SizeClass512K + Page - 1) / Page;
    const int64_t NewPages = (SizeClass1M + Page - 1) / Page;
    struct Case {
        const char* Name;
        int64_t FreePages;  // beside the original
        int Inodes;         // 0: no limit
        bool Saves;
    };
    const Case Cases[] = {
        {"no inode for the temporary file", NewPages, 2, false},
        {"no page left", 0, 0, false},
        {"one page left", 1, 0, false},
        {"room for half the new file", NewPages / 2, 0, false},
        {"the last page missing", NewPages - 1, 0, false},
        {"room enough", NewPages, 0, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        const std::string Mount = Dir.File("small");
        ASSERT_EQ(::mkdir(Mount.c_str(), 0755), 0);
        const std::string Rom = Mount + "/map.smc";
        std::string Outcome = RunInChild([&]() -> std::string {
            std::string Problem = EnterPrivateMountNamespace();
            if (!Problem.empty()) return Problem;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return "SKIP: cannot make the mounts private: " + Reason(errno);
            }
            std::string Options = "size=" + std::to_string((RomPages + C.FreePages) * Page);
            if (C.Inodes != 0) Options += ",nr_inodes=" + std::to_string(C.Inodes);
            if (::mount("tmpfs", Mount.c_str(), "tmpfs", 0, Options.c_str()) != 0) {
                return "SKIP: cannot mount a tmpfs: " + Reason(errno);
            }
            WriteFile(Rom, Before);
            Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
            if (C.Saves) {
                if (!Plan) return "refused: " + Plan.error();
                if (ReadFile(Rom) != Plan.value().Image) return "the file is not the plan";
                return ListFolder(Mount) == std::vector<std::string>{"map.smc"} ? ""
                                                                                : "extra files";
            }
            if (Plan) return "saved on a full file system";
            if (Plan.error().find(Reason(ENOSPC)) == std::string::npos) {
                return "no reason in: " + Plan.error();
            }
            if (Plan.error().find(Rom) == std::string::npos) return "no name in: " + Plan.error();
            return CheckLeftAlone(Rom, Before, {"map.smc"});
        });
        if (Outcome.rfind("SKIP:", 0) == 0) GTEST_SKIP() << Outcome;
        EXPECT_EQ(Outcome, "");
    }
}

TEST(SaveFault, WhatIsAtTheNameWhenTheSaveRuns) {
    const std::vector<uint8_t> Rom = MakeRom();
    // Another ROM, chosen in place of the one loaded: its streams are shorter, and data that
    // follows them must survive.
    test::TRomRecipe OtherRecipe;
    OtherRecipe.Size = SizeClass1M;
    OtherRecipe.LowPointer = 0x8000;
    OtherRecipe.HighPointer = 0xB000;
    std::vector<uint8_t> Other = test::BuildRomWithPlanes(OtherRecipe, TMapPlanes{});
    const int32_t OtherLowEnd = RomToFileOffset(0x04, 0x8000) + 138;
    Other[static_cast<size_t>(OtherLowEnd)] = 0x5C;

    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Setup;  // makes what is at the name
        std::string Outcome;                            // start of the outcome; NAME stands in
        std::vector<std::string> Left;                  // the folder afterwards
    };
    const Case Cases[] = {
        {"removed",
         [&](const std::string&) {},
         "Cannot open file NAME: No such file or directory.",
         {}},
        {"a dangling link",
         [&](const std::string& N) { ::symlink("gone.smc", N.c_str()); },
         "Cannot open file NAME: No such file or directory.",
         {"map.smc"}},
        {"a FIFO",
         [&](const std::string& N) { ::mkfifo(N.c_str(), 0666); },
         "Cannot open file NAME: it is a named pipe (FIFO), not a regular file.",
         {"map.smc"}},
        {"a folder",
         [&](const std::string& N) { ::mkdir(N.c_str(), 0755); },
         "Cannot open file NAME: it is a folder, not a regular file.",
         {"map.smc"}},
        {"a short file",
         [&](const std::string& N) {
             WriteFile(N, {1, 2, 3});
         },
         "Cannot save the map into \"NAME\": the file is 3 bytes long",
         {"map.smc"}},
        {"another ROM", [&](const std::string& N) { WriteFile(N, Other); }, "saved", {"map.smc"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        const std::string Name = Dir.File("map.smc");
        C.Setup(Name);
        std::vector<uint8_t> Before;
        struct stat Info;
        const bool Regular = ::stat(Name.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
        if (Regular) Before = ReadFile(Name);

        std::string Outcome = RunInChild([&] { return SaveOutcome(Name); }, 20);
        std::string Expected = C.Outcome;
        if (size_t At = Expected.find("NAME"); At != std::string::npos) {
            Expected.replace(At, 4, Name);
        }
        EXPECT_EQ(Outcome.rfind(Expected, 0), 0u) << Outcome;
        EXPECT_EQ(ListFolder(Dir.Path()), C.Left);
        if (Regular && C.Outcome != "saved") {
            EXPECT_EQ(ReadFile(Name), Before);
        }
        if (C.Outcome == "saved") {
            std::vector<uint8_t> After = ReadFile(Name);
            EXPECT_EQ(After[static_cast<size_t>(OtherLowEnd)], 0x5C);
            EXPECT_NE(After, Before);
        }
    }
}

enum class TDenial { Immutable, Unprivileged };

struct TDeniedCase {
    const char* Name;
    TDenial How;
    bool Folder;          // the folder is denied, not the file
    const char* Outcome;  // after "Cannot open file NAME" or "Cannot save "NAME": "
};

class SaveDenied : public testing::TestWithParam<TDeniedCase> {};

TEST_P(SaveDenied, LeavesTheFileAndNoTemporaryFile) {
    const TDeniedCase& C = GetParam();
    const std::vector<uint8_t> Before = MakeRom(SizeClass1M, 0x00);
    TTempDir Dir;
    const std::string Folder = Dir.File("roms");
    const std::string Rom = Folder + "/map.smc";
    ASSERT_EQ(::mkdir(Folder.c_str(), 0777), 0);
    WriteFile(Rom, Before);
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Folder.c_str(), C.Folder ? 0555 : 0777), 0);
    ASSERT_EQ(::chmod(Rom.c_str(), C.Folder ? 0666 : 0444), 0);

    std::string Outcome;
    if (C.How == TDenial::Immutable) {
        TImmutable Flag(C.Folder ? Folder : Rom);
        if (!Flag.Problem.empty()) {
            GTEST_SKIP() << "the immutable flag cannot be set here: " << Flag.Problem;
        }
        // Mode bits do not stop root; the flag does.
        ASSERT_EQ(::chmod(Folder.c_str(), 0777), C.Folder ? -1 : 0);
        Outcome = SaveOutcome(Rom);
    } else {
        Outcome = RunInChild([&] {
            std::string Problem = BecomeUnprivileged();
            return Problem.empty() ? SaveOutcome(Rom) : Problem;
        });
        if (Outcome.rfind("SKIP:", 0) == 0) GTEST_SKIP() << Outcome;
    }
    const std::string Expected =
        (C.Folder ? "Cannot save \"" + Rom + "\": " : CannotOpenMessage(Rom)) + C.Outcome;
    EXPECT_EQ(Outcome.rfind(Expected, 0), 0u) << Outcome;
    EXPECT_EQ(CheckLeftAlone(Rom, Before, {"map.smc"}), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveDenied,
    testing::Values(
        TDeniedCase{"ImmutableFile", TDenial::Immutable, false, ": Operation not permitted."},
        TDeniedCase{"ReadOnlyFile", TDenial::Unprivileged, false, ": Permission denied."},
        TDeniedCase{"ImmutableFolder", TDenial::Immutable, true,
                    "no temporary file can be created in the folder"},
        TDeniedCase{"ReadOnlyFolder", TDenial::Unprivileged, true,
                    "no temporary file can be created in the folder"}),
    [](const testing::TestParamInfo<TDeniedCase>& Info) { return Info.param.Name; });

TEST(SaveFault, LinkStaysALinkAndTheRealFileIsSaved) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Links;  // link, its target text
    };
    const Case Cases[] = {
        {"relative link from another folder", {{"links/map.smc", "../roms/real.smc"}}},
        {"chain of links", {{"links/a.smc", "b.smc"}, {"links/b.smc", "ROOT/roms/real.smc"}}},
    };
    const std::vector<uint8_t> Before = MakeRom(SizeClass1M, 0x00);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        ASSERT_EQ(::mkdir(Dir.File("roms").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(Dir.File("links").c_str(), 0755), 0);
        const std::string Real = Dir.File("roms/real.smc");
        WriteFile(Real, Before);
        std::vector<std::string> Targets;
        for (const auto& [Link, Text] : C.Links) {
            std::string Target = Text;
            if (Target.rfind("ROOT", 0) == 0) Target.replace(0, 4, Dir.Path());
            ASSERT_EQ(::symlink(Target.c_str(), Dir.File(Link).c_str()), 0);
            Targets.push_back(Target);
        }
        const std::vector<std::string> LinkNames = ListFolder(Dir.File("links"));

        Result<TSavePlan> Plan = test::SaveVariedPlanes(Dir.File(C.Links.front().first));
        ASSERT_TRUE(Plan) << Plan.error();
        EXPECT_EQ(ReadFile(Real), Plan.value().Image);
        for (size_t k = 0; k < C.Links.size(); ++k) {
            std::error_code Ignored;
            EXPECT_TRUE(std::filesystem::is_symlink(Dir.File(C.Links[k].first)));
            EXPECT_EQ(std::filesystem::read_symlink(Dir.File(C.Links[k].first), Ignored).string(),
                      Targets[k]);
        }
        EXPECT_EQ(ListFolder(Dir.File("roms")), std::vector<std::string>{"real.smc"});
        EXPECT_EQ(ListFolder(Dir.File("links")), LinkNames);
    }
}

}  // namespace
}  // namespace vormel
