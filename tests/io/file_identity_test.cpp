// A saved file stays the user's: renamed into place, the new file carries the old one's owner,
// permission bits, ACL and other extended attributes; when it cannot (more than one hard link, an
// owner that cannot be given, an attribute that cannot be set), the file is written in place
// after a backup copy, and keeps its inode. Both ways are checked with the outside `getfacl`.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "injected_failures.h"
#include "io/durable_write.h"
#include "io/write_steps.h"
#include "map/rom_layout.h"
#include "support/backup_copies.h"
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

// What a program prints on standard output.
std::string Output(const std::string& Command) {
    std::string Text;
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (Pipe == nullptr) return "popen failed";
    char Chunk[512];
    while (size_t Got = std::fread(Chunk, 1, sizeof Chunk, Pipe)) Text.append(Chunk, Got);
    ::pclose(Pipe);
    return Text;
}

struct TIdentity {
    ino_t Inode = 0;
    nlink_t Links = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;
    std::string Acl;       // getfacl's listing, without the file name
    std::string UserNote;  // the extended attribute user.note
};

TIdentity IdentityOf(const std::string& Name) {
    TIdentity Id;
    struct stat Info;
    if (::stat(Name.c_str(), &Info) != 0) return Id;
    Id.Inode = Info.st_ino;
    Id.Links = Info.st_nlink;
    Id.Owner = Info.st_uid;
    Id.Group = Info.st_gid;
    Id.Mode = Info.st_mode & 07777;
    Id.Acl = Output("getfacl -cp '" + Name + "' 2>&1");
    char Value[64];
    ssize_t Got = ::getxattr(Name.c_str(), "user.note", Value, sizeof Value);
    if (Got > 0) Id.UserNote.assign(Value, static_cast<size_t>(Got));
    return Id;
}

// A ROM owned by someone else (when we may give it away), 0640, with an ACL that lets the user
// nobody write and an attribute of its own. Empty when this system has no ACLs or attributes.
std::string MakeUsersRom(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    WriteFile(Name, Bytes);
    if (::geteuid() == 0 && ::chown(Name.c_str(), 65534, 65534) != 0) return "chown failed";
    if (::chmod(Name.c_str(), 0640) != 0) return "chmod failed";
    if (std::system(("setfacl -m u:nobody:rw- '" + Name + "' 2>/dev/null").c_str()) != 0) {
        return "SKIP: setfacl does not work here";
    }
    if (::setxattr(Name.c_str(), "user.note", "kept", 4, 0) != 0) {
        return std::string("SKIP: no user attributes here: ") + std::strerror(errno);
    }
    return {};
}

void ExpectSameIdentity(const TIdentity& After, const TIdentity& Before) {
    EXPECT_EQ(After.Links, Before.Links);
    EXPECT_EQ(After.Owner, Before.Owner);
    EXPECT_EQ(After.Group, Before.Group);
    EXPECT_EQ(After.Mode, Before.Mode);
    EXPECT_EQ(After.Acl, Before.Acl);
    EXPECT_NE(After.Acl.find("user:nobody:rw-"), std::string::npos) << After.Acl;
    EXPECT_EQ(After.UserNote, "kept");
}

std::vector<uint8_t> PlannedImage(const std::vector<uint8_t>& Before) {
    TEncodedBuffer Low{}, High{};
    Result<TSavePlan> Plan = PlanSave(Before, test::MakeVariedPlanes(), "x", Low, High);
    return Plan ? Plan.value().Image : std::vector<uint8_t>{};
}

TEST(FileIdentity, RenamedSaveCarriesOwnerModeAclAndAttributes) {
    TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    const std::vector<uint8_t> Before = test::BuildSaveTestRom(SizeClass1M, 0x00);
    std::string Problem = MakeUsersRom(Rom, Before);
    if (Problem.rfind("SKIP", 0) == 0) GTEST_SKIP() << Problem;
    ASSERT_EQ(Problem, "");
    const TIdentity Old = IdentityOf(Rom);

    Result<TSavePlan> Plan = test::SaveVariedPlanes(Rom);
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_EQ(ReadFile(Rom), PlannedImage(Before));
    const TIdentity New = IdentityOf(Rom);
    EXPECT_NE(New.Inode, Old.Inode);  // renamed into place
    ExpectSameIdentity(New, Old);
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"map.smc"});
}

TEST(FileIdentity, WrittenInPlaceWhenTheIdentityCannotMove) {
    struct Case {
        const char* Name;
        bool HardLink;
        std::map<std::string, int> Failures;
    };
    const Case Cases[] = {
        {"a second hard link", true, {}},
        {"an owner that cannot be given", false, {{"give-owner", EPERM}}},
        {"an attribute that cannot be set", false, {{"copy-attribute", EPERM}}},
    };
    const std::vector<uint8_t> Before = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (::geteuid() != 0 && C.Failures.count("give-owner") != 0) {
            continue;  // the owner step is reached only for a file of another owner
        }
        TTempDir Dir;
        const std::string Rom = Dir.File("map.smc");
        std::string Problem = MakeUsersRom(Rom, Before);
        if (Problem.rfind("SKIP", 0) == 0) GTEST_SKIP() << Problem;
        ASSERT_EQ(Problem, "");
        std::vector<std::string> Names{"map.smc"};
        if (C.HardLink) {
            ASSERT_EQ(::link(Rom.c_str(), Dir.File("other.smc").c_str()), 0);
            Names.push_back("other.smc");
        }
        const TIdentity Old = IdentityOf(Rom);

        Result<TSavePlan> Plan = [&] {
            TInjected Hook(C.Failures);
            return test::SaveVariedPlanes(Rom);
        }();
        ASSERT_TRUE(Plan) << Plan.error();
        EXPECT_EQ(Plan.value().Image.size(), size_t{SizeClass1M});  // it grew
        EXPECT_EQ(ReadFile(Rom), PlannedImage(Before));
        const TIdentity New = IdentityOf(Rom);
        EXPECT_EQ(New.Inode, Old.Inode);
        ExpectSameIdentity(New, Old);
        if (C.HardLink) {
            EXPECT_EQ(ReadFile(Dir.File("other.smc")), ReadFile(Rom));
        }
        EXPECT_EQ(ListFolder(Dir.Path()), Names);  // the backup is gone
    }
}

TEST(FileIdentity, AFailureInPlaceLeavesTheOldContentsOrTheBackup) {
    struct Case {
        const char* Name;
        std::map<std::string, int> Failures;
        const char* Says;
        bool BackupKept;
    };
    const Case Cases[] = {
        {"no room reserved", {{"reserve", ENOSPC}}, "The file is unchanged.", false},
        {"the sync fails, the old contents go back",
         {{"sync-in-place", EIO}},
         "The file is unchanged.",
         false},
        {"the write and the way back fail",
         {{"sync-in-place", EIO}, {"restore", EIO}},
         "are kept in ",
         true},
    };
    const std::vector<uint8_t> Before = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        const std::string Rom = Dir.File("map.smc");
        WriteFile(Rom, Before);
        ASSERT_EQ(::link(Rom.c_str(), Dir.File("other.smc").c_str()), 0);
        const TIdentity Old = IdentityOf(Rom);
        Result<TSavePlan> Plan = [&] {
            TInjected Hook(C.Failures);
            return test::SaveVariedPlanes(Rom);
        }();
        ASSERT_FALSE(Plan);
        const std::string Shown = RefusalText(Plan.failure());
        EXPECT_EQ(Shown.rfind("Cannot save \"" + Rom + "\": ", 0), 0u) << Shown;
        EXPECT_NE(Shown.find(C.Says), std::string::npos) << Shown;
        EXPECT_EQ(IdentityOf(Rom).Inode, Old.Inode);
        std::vector<std::string> Left = ListFolder(Dir.Path());
        if (!C.BackupKept) {
            EXPECT_EQ(ReadFile(Rom), Before);
            EXPECT_EQ(Left, (std::vector<std::string>{"map.smc", "other.smc"}));
            continue;
        }
        ASSERT_EQ(Left.size(), 3u);
        const std::string Backup = Left[0];  // names starting with a dot sort first
        EXPECT_EQ(Backup.rfind(".map.smc.backup-", 0), 0u) << Backup;
        EXPECT_NE(Shown.find(Dir.File(Backup)), std::string::npos) << Shown;
        // The file itself holds the new bytes.
        EXPECT_EQ(test::ReadBackupCopy(Dir.File(Backup)), Before);
    }
}

TEST(FileIdentity, AnOutputWithTwoLinksIsWrittenInPlace) {
    TTempDir Dir;
    const std::string Out = Dir.File("out.bin");
    WriteFile(Out, std::vector<uint8_t>(5000, 0x33));
    ASSERT_EQ(::link(Out.c_str(), Dir.File("same.bin").c_str()), 0);
    struct stat Old;
    ASSERT_EQ(::stat(Out.c_str(), &Old), 0);
    // Shorter than before: the rest of the old contents must go.
    Status Written = WriteOutputFile(Out, std::vector<uint8_t>{1, 2, 3});
    ASSERT_TRUE(Written) << Written.error();
    EXPECT_EQ(ReadFile(Dir.File("same.bin")), (std::vector<uint8_t>{1, 2, 3}));
    struct stat New;
    ASSERT_EQ(::stat(Out.c_str(), &New), 0);
    EXPECT_EQ(New.st_ino, Old.st_ino);
    EXPECT_EQ(New.st_nlink, 2u);
    EXPECT_EQ(ListFolder(Dir.Path()), (std::vector<std::string>{"out.bin", "same.bin"}));
}

}  // namespace
}  // namespace vormel
