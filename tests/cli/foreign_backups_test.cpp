// Files beside a ROM that are named like the backup copy of an interrupted save but are none of
// ours: links, FIFOs, other users' files, files too large, the user's own files. Each is left
// alone (never followed, put back or removed), and a save goes on past it with a warning that
// names it. Other users are played through setpriv, a file system without locks or permission
// bits through a preloaded library that fails those calls.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command_run.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"
#include "support/backup_copies.h"
#include "support/child_process.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::RunVormelMap;
using test::TTempDir;
using test::WriteFile;

// Users and a group no one else has, for the files of other people.
constexpr uid_t Owner = 4711;
constexpr uid_t Stranger = 4712;
constexpr gid_t SharedGroup = 4713;

// Members are initialised in declaration order, so Dir must stay above Folder, which takes its
// path, and Old is filled before the constructor body writes it. New is what a plain write must
// leave in the ROM; the tests compare the file with Old or New to tell whether a save took place.
struct TScene {
    TTempDir Dir;
    std::string Folder = Dir.Path();
    std::string Rom, Planes;
    std::vector<uint8_t> Old = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    std::vector<uint8_t> New;

    // The ROM and its map beside it in Sub (a folder of its own when not empty, mode SubMode).
    explicit TScene(const std::string& Sub = "", mode_t SubMode = 0755) {
        // Others than root must reach the files.
        ::chmod(Dir.Path().c_str(), 0755);
        if (!Sub.empty()) {
            // mkdir's mode is cut by the umask, so chmod sets the exact bits afterwards, including
            // the sticky bit of 01777 and the set-group-ID bit of 02775.
            Folder = Dir.File(Sub);
            ::mkdir(Folder.c_str(), 0755);
            ::chmod(Folder.c_str(), SubMode);
        }
        Rom = Folder + "/map.smc";
        // The map goes into Dir even when the ROM has a folder of its own, so a listing of Folder
        // shows only the ROM and what lies beside it.
        Planes = Dir.File("planes.bin");
        WriteFile(Rom, Old);
        const TMapPlanes Map = test::MakeVariedPlanes();
        WriteFile(Planes, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&Map),
                                               reinterpret_cast<const uint8_t*>(&Map + 1)));
        TEncodedBuffer Low{}, High{};
        // The expected image comes from planning the same save in-process, with the same planes as
        // in planes.bin.
        New = PlanSave(Old, Map, Rom, Low, High).value().Image;
    }
    // The name is hidden and carries the ROM's file name, so it must change along with map.smc.
    // Letters stands where a real save puts its own suffix; the tests pass six characters.
    std::string Beside(const std::string& Letters) const {
        return Folder + "/.map.smc.backup-" + Letters;
    }
};

// The real vormel-map with Arguments, as the user Uid (with Groups) when it is not 0, with
// Environment; its standard error in Said.
test::TChildEnd RunAs(uid_t Uid, const std::vector<std::string>& Arguments, std::string& Said,
                      const std::vector<std::pair<std::string, std::string>>& Environment = {},
                      const std::string& Groups = "") {
    // The log has a folder of its own, so it never shows up in a listing of the scene's folder.
    // Said is replaced on each call and holds the last run only.
    TTempDir Logs;
    test::TChildStart Start;
    Start.StderrFile = Logs.File("stderr.txt");
    Start.Environment = Environment;
    std::string Program = VORMEL_MAP_BINARY;
    // Switching users needs root. setpriv wants to be told what to do with the supplementary
    // groups when it changes the group ID, hence one of the two group options. It then executes
    // the program in its own process, so the exit status is that of vormel-map. For Owner and
    // "recover" the line is: setpriv --reuid=4711 --regid=4711 --clear-groups vormel-map recover,
    // then the ROM.
    if (Uid != 0) {
        Start.Arguments = {"--reuid=" + std::to_string(Uid), "--regid=" + std::to_string(Uid)};
        Start.Arguments.push_back(Groups.empty() ? "--clear-groups" : "--groups=" + Groups);
        Start.Arguments.push_back(Program);
        Program = "/usr/bin/setpriv";
    }
    Start.Arguments.insert(Start.Arguments.end(), Arguments.begin(), Arguments.end());
    const test::TChildEnd End = test::RunChild(Program, Start);
    Said = test::ReadTextFile(Start.StderrFile);
    return End;
}

// What a file, link or FIFO is, as lstat sees it, and what it holds when it is a file.
std::string Looked(const std::string& Name) {
    struct stat Info;
    // A missing name gives a text too, so a file that a case never makes compares equal before and
    // after.
    if (::lstat(Name.c_str(), &Info) != 0) return "gone";
    std::string Seen = std::to_string(Info.st_mode) + "/" + std::to_string(Info.st_uid) + "/" +
                       std::to_string(Info.st_nlink);
    // Only regular files are opened: reading a FIFO that has no writer would block the test. A
    // link is described by itself, not by its target.
    if (S_ISREG(Info.st_mode)) {
        const std::vector<uint8_t> Bytes = ReadFile(Name);
        Seen += "/" + std::string(Bytes.begin(), Bytes.end());
    }
    return Seen;
}

TEST(ForeignBackups, NamedLikeABackupButNoneOfOursIsLeftAloneAndTheSaveGoesOn) {
    // Make puts the odd entry at the backup path it is given, and Why is the part of the warning
    // that must explain it.
    struct TCase {
        const char* Name;
        std::function<void(const TScene&, const std::string&)> Make;
        const char* Why;
    };
    const TCase Cases[] = {
        {"a symbolic link to a secret",
         [](const TScene& S, const std::string& Backup) {
             WriteFile(S.Dir.File("secret.txt"), {'s', 'e', 'c', 'r', 'e', 't'});
             ::symlink(S.Dir.File("secret.txt").c_str(), Backup.c_str());
         },
         "it is a symbolic link or no regular file"},
        {"a FIFO", [](const TScene&, const std::string& Backup) { ::mkfifo(Backup.c_str(), 0644); },
         "it is a symbolic link or no regular file"},
        {"another link of a copy kept elsewhere",
         [](const TScene& S, const std::string& Backup) {
             // The copy is written for this very ROM and holds its bytes, so the second link,
             // which makes the link count 2, is what sets it apart.
             test::WriteBackupCopy(S.Dir.File("kept.bin"), S.Rom, S.Old);
             ::link(S.Dir.File("kept.bin").c_str(), Backup.c_str());
         },
         "it has other hard links"},
        {"the user's own file that holds what the ROM holds",
         [](const TScene& S, const std::string& Backup) { WriteFile(Backup, S.Old); },
         "it was not made by a save of this program"},
        {"another user's copy",
         [](const TScene& S, const std::string& Backup) {
             test::WriteBackupCopy(Backup, S.Rom, S.Old);
             ::chown(Backup.c_str(), Stranger, Stranger);
             ::chmod(Backup.c_str(), 0600);
         },
         "it belongs to someone the file's owner is not"},
        {"a copy larger than any ROM",
         [](const TScene& S, const std::string& Backup) {
             // One byte over the limit is the smallest size that must be turned down. The expected
             // text starts after the number, which the warning prints first.
             test::WriteBackupCopy(Backup, S.Rom, std::vector<uint8_t>(MaxRomFileSize + 1, 7));
         },
         "bytes long, more than such a file may have"},
        {"the copy of another file",
         [](const TScene& S, const std::string& Backup) {
             WriteFile(S.Dir.File("other.smc"), S.Old);
             // The name points to map.smc, but the copy is written for other.smc. Both files hold
             // the same bytes, so the contents cannot tell them apart.
             test::WriteBackupCopy(Backup, S.Dir.File("other.smc"), S.Old);
         },
         "it is the copy of another file"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TScene Scene;
        const std::string Backup = Scene.Beside("before");
        C.Make(Scene, Backup);
        // Taken after Make and before the first command, so that a change by any of the commands
        // below shows.
        const std::string Before = Looked(Backup);
        const std::string Secret = Looked(Scene.Dir.File("secret.txt"));

        test::TCommandRun Info = RunVormelMap({"info", Scene.Rom});
        EXPECT_EQ(Info.Code, 0) << Info.Err;
        EXPECT_FALSE(Contains(Info.Err, "interrupted")) << Info.Err;
        for (const char* Way : {"", "--discard"}) {
            std::vector<std::string> Arguments = {"recover", Scene.Rom};
            // An empty string would reach the command as an argument of its own, so plain recover
            // leaves it out.
            if (*Way != 0) Arguments.push_back(Way);
            test::TCommandRun Recover = RunVormelMap(Arguments);
            EXPECT_EQ(Recover.Code, 0) << Recover.Err;
            EXPECT_TRUE(Contains(Recover.Out, "Nothing to recover")) << Recover.Out;
        }
        EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);

        // The write comes last because it changes the ROM, and the checks above need it to be as
        // it was.
        test::TCommandRun Write = RunVormelMap({"write", Scene.Rom, Scene.Planes});
        EXPECT_EQ(Write.Code, 0) << Write.Err;
        EXPECT_TRUE(
            Contains(Write.Err, "vormel-map: warning: \"" + Scene.Rom + "\": " + Backup + " ("))
            << Write.Err;
        EXPECT_TRUE(Contains(Write.Err, C.Why)) << Write.Err;
        EXPECT_TRUE(Contains(Write.Err, "it was left as it is.")) << Write.Err;
        EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
        EXPECT_EQ(Looked(Backup), Before);
        // The link's own description says nothing of its target, so the target is compared
        // separately. In the other cases both texts are "gone".
        EXPECT_EQ(Looked(Scene.Dir.File("secret.txt")), Secret);
    }
}

TEST(ForeignBackups, AStrangersFileInASharedFolderBlocksNoSaveAndIsNotRemoved) {
    // In a folder with the sticky bit, a user who owns neither the folder nor the file cannot
    // remove or rename it. Owner therefore has no way to clear the stranger's file, and with mode
    // 0600 cannot read it either.
    TScene Scene("shared", 01777);
    ASSERT_EQ(::chown(Scene.Rom.c_str(), Owner, Owner), 0);
    const std::string Backup = Scene.Beside("AAAAAA");
    // The copy is as long as the ROM but filled with ones, so if recover put it back, the write
    // below would not end in New.
    test::WriteBackupCopy(Backup, Scene.Rom, std::vector<uint8_t>(Scene.Old.size(), 1));
    ASSERT_EQ(::chown(Backup.c_str(), Stranger, Stranger), 0);
    ASSERT_EQ(::chmod(Backup.c_str(), 0600), 0);
    const std::string Before = Looked(Backup);
    std::string Said;
    EXPECT_TRUE(RunAs(Owner, {"recover", Scene.Rom, "--discard"}, Said).ExitedWith(0)) << Said;
    EXPECT_TRUE(RunAs(Owner, {"recover", Scene.Rom}, Said).ExitedWith(0)) << Said;
    // This run comes last because Said must hold the warning of the write for the check that
    // follows.
    EXPECT_TRUE(RunAs(Owner, {"write", Scene.Rom, Scene.Planes}, Said).ExitedWith(0)) << Said;
    EXPECT_TRUE(Contains(Said, Backup + " (it belongs to someone the file's owner is not)"))
        << Said;
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
    EXPECT_EQ(Looked(Backup), Before);
}

// In a folder of a group, with the set-group-ID bit, a member saves the owner's ROM, which has
// a second link and so is written in place; the save is killed while it writes. The backup it
// leaves is the owner's to read and put back.
TEST(ForeignBackups, AGroupMembersInterruptedSaveIsTheOwnersToRecover) {
    TScene Scene("group", 02775);
    ASSERT_EQ(::chown(Scene.Folder.c_str(), Owner, SharedGroup), 0);
    // Set again after the change of owner, so that the set-group-ID bit stands whatever chown does
    // to it.
    ASSERT_EQ(::chmod(Scene.Folder.c_str(), 02775), 0);
    ASSERT_EQ(::chown(Scene.Rom.c_str(), Owner, SharedGroup), 0);
    ASSERT_EQ(::chmod(Scene.Rom.c_str(), 0664), 0);
    ASSERT_EQ(::link(Scene.Rom.c_str(), (Scene.Folder + "/other.smc").c_str()), 0);

    // RunAs returns only when the program has ended. This test needs a handle on the running child
    // to stop and kill it, so it builds the setpriv line itself.
    test::TChildStart Start;
    Start.Arguments = {"--reuid=" + std::to_string(Stranger),
                       "--regid=" + std::to_string(Stranger),
                       "--groups=" + std::to_string(SharedGroup),
                       VORMEL_MAP_BINARY,
                       "write",
                       Scene.Rom,
                       Scene.Planes};
    Start.Environment = {{"VORMEL_TEST_STOP_AT", "sync-in-place"}};
    test::TChild Member("/usr/bin/setpriv", Start);
    ASSERT_TRUE(Member.WaitUntilStopped());
    // A killed process cannot tidy up, so the backup stays behind. Wait returns once the process
    // is gone, and its locks with it.
    Member.Kill();
    Member.Wait();

    std::string Backup;
    for (const std::string& Name : test::ListFolder(Scene.Folder)) {
        // The save chose the suffix, so the backup is found by the start of its name; rfind from
        // position 0 matches only there.
        if (Name.rfind(".map.smc.backup-", 0) == 0) Backup = Scene.Folder + "/" + Name;
    }
    ASSERT_FALSE(Backup.empty());
    struct stat Info;
    ASSERT_EQ(::stat(Backup.c_str(), &Info), 0);
    // The member's primary group is 4712, yet the backup must have the folder's group, 4713, and
    // the ROM's mode, 0664.
    EXPECT_EQ(Info.st_gid, SharedGroup);
    EXPECT_EQ(Info.st_mode & 0777, 0664u);

    std::string Said;
    // The backup was made by Stranger, yet here it must count as an interrupted save: the owner's
    // write is refused until recover has put the old bytes back.
    EXPECT_TRUE(RunAs(Owner, {"write", Scene.Rom, Scene.Planes}, Said).ExitedWith(1)) << Said;
    EXPECT_TRUE(Contains(Said, "its backup copy " + Backup)) << Said;
    EXPECT_TRUE(RunAs(Owner, {"recover", Scene.Rom}, Said).ExitedWith(0)) << Said;
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
    // The listing includes hidden names, so this also shows that recover removed the backup and
    // kept both links.
    EXPECT_EQ(test::ListFolder(Scene.Folder), (std::vector<std::string>{"map.smc", "other.smc"}));
}

// Preloaded, the library fails the named calls as a file system without them does.
std::vector<std::pair<std::string, std::string>> Failing(const std::string& Calls) {
    // An AddressSanitizer build stops at startup when another library is loaded before its
    // runtime, so that check is turned off. Calls is a list separated by commas, such as
    // "fchmod,fchown".
    return {{"LD_PRELOAD", VORMEL_FAILING_CALLS},
            {"VORMEL_FAIL_CALLS", Calls},
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

TEST(ForeignBackups, WhereNoLockCanBeTestedABackupCountsAsLeftByAnInterruptedSave) {
    TScene Scene;
    const std::string Backup = Scene.Beside("Ab12Cd");
    std::vector<uint8_t> Older = Scene.Old;
    // One flipped byte makes the backup differ from the ROM, so the checks can tell a refused
    // write (Old) from a recovery (Older).
    Older[0x300] ^= 0x11;
    test::WriteBackupCopy(Backup, Scene.Rom, Older);
    std::string Said;
    EXPECT_TRUE(RunAs(0, {"info", Scene.Rom}, Said, Failing("flock")).ExitedWith(0)) << Said;
    EXPECT_TRUE(
        Contains(Said, "an earlier save of it was interrupted, and its backup copy " + Backup))
        << Said;
    EXPECT_TRUE(RunAs(0, {"write", Scene.Rom, Scene.Planes}, Said, Failing("flock")).ExitedWith(1))
        << Said;
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
    EXPECT_TRUE(RunAs(0, {"recover", Scene.Rom}, Said, Failing("flock")).ExitedWith(0)) << Said;
    EXPECT_EQ(ReadFile(Scene.Rom), Older);
    EXPECT_EQ(Looked(Backup), "gone");
}

TEST(ForeignBackups, WherePermissionBitsCannotBeStoredTheSaveGoesOnAndKeepsThem) {
    TScene Scene;
    ASSERT_EQ(::chmod(Scene.Rom.c_str(), 0640), 0);
    // The save runs as root on a file of another user, so a replacement file would belong to root
    // unless the owner is kept.
    ASSERT_EQ(::chown(Scene.Rom.c_str(), Owner, Owner), 0);
    std::string Said;
    const std::string Output = Scene.Dir.File("new.bin");
    // write saves over a file that exists, while encode makes a new one; neither may fail or warn.
    for (const std::vector<std::string>& Arguments :
         {std::vector<std::string>{"write", Scene.Rom, Scene.Planes},
          std::vector<std::string>{"encode", Scene.Planes, "-o", Output}}) {
        SCOPED_TRACE(Arguments[0]);
        EXPECT_TRUE(RunAs(0, Arguments, Said, Failing("fchmod,fchown")).ExitedWith(0)) << Said;
        EXPECT_EQ(Said, "");
    }
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.New);
    struct stat Info;
    ASSERT_EQ(::stat(Scene.Rom.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
    EXPECT_EQ(Info.st_uid, Owner);
    EXPECT_TRUE(std::filesystem::exists(Output));
    // No temporary or backup file may stay behind when the calls fail.
    EXPECT_EQ(test::ListFolder(Scene.Dir.Path()),
              (std::vector<std::string>{"map.smc", "new.bin", "planes.bin"}));
}

}  // namespace
}  // namespace vormel
