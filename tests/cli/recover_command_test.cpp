// Backups of interrupted in-place saves beside a file: every write of the file refuses while one
// differs from it, naming each and the way out; info warns; `recover` puts one back or removes
// them; a backup that holds what the file holds is removed by the next write without a word. The
// backups here are made by hand, as a save that was killed leaves them (nobody holds them); the
// real kill is in interrupted_save_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "io/durable_write.h"
#include "map/rom_layout.h"
#include "support/backup_copies.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::Contains;
using test::ListFolder;
using test::ReadFile;
using test::RunVormelMap;
using test::TTempDir;
using test::WriteFile;

// The common starting point of most tests here: a folder with a ROM cut to half its length and a
// planes file to write into it. No backup exists until a test calls Backup, so each test decides
// how many there are and what they hold. The members initialise in declaration order, which
// matters: both paths come from Dir, and Torn is copied from Old.
struct TScene {
    TTempDir Dir;
    std::string Rom = Dir.File("map.smc");
    std::string Planes = Dir.File("planes.bin");
    std::vector<uint8_t> Old = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    std::vector<uint8_t> Torn = Old;

    // Torn starts as a full copy of Old and is halved here, so the file on disk differs from Old
    // in length, and a backup holding Old counts as different.
    TScene() {
        Torn.resize(Torn.size() / 2);  // as a write in place cut short may leave it
        WriteFile(Rom, Torn);
        const TMapPlanes Map = test::MakeVariedPlanes();
        // The planes file is the raw memory of the struct: &Map + 1 points just past the object,
        // so the range covers exactly sizeof(TMapPlanes) bytes.
        WriteFile(Planes, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&Map),
                                               reinterpret_cast<const uint8_t*>(&Map + 1)));
    }

    // Leaves a backup of Rom beside it and returns its full path, which the tests look for in
    // messages. Letters fills the varying end of the name: "Ab12Cd" gives .map.smc.backup-Ab12Cd.
    // Rom is passed along with the bytes because a backup is tied to its file and not only to a
    // name, so a test that removes the ROM calls this first.
    std::string Backup(const std::string& Letters, const std::vector<uint8_t>& Bytes) const {
        const std::string Name = Dir.File(".map.smc.backup-" + Letters);
        test::WriteBackupCopy(Name, Rom, Bytes);
        return Name;
    }
};

TEST(CliRecover, EveryWriteRefusesWhileABackupDiffersAndInfoWarns) {
    TScene Scene;
    const std::string Backup = Scene.Backup("Ab12Cd", Scene.Old);
    const std::string Out = Scene.Dir.File("out.bin");
    // The output file must already exist with bytes other than its backup's. Equal contents would
    // make the backup one that a write removes quietly, and encode would not refuse.
    WriteFile(Out, {1, 2, 3});
    const std::string OutBackup = Scene.Dir.File(".out.bin.backup-Zz99zz");
    test::WriteBackupCopy(OutBackup, Out, {4, 5});
    // Taken once both backups are in place. Every later comparison with it shows that a refused
    // command changed no file, created none and left the backups where they were.
    const auto Before = test::SnapshotFolder(Scene.Dir.Path());
    // File is the path the advice must name in its recover commands, Backup the copy that must be
    // blamed, and Failed the opening of the message, which differs between saving a ROM and
    // writing an output file.
    struct TCase {
        std::vector<std::string> Arguments;
        std::string File;
        std::string Backup;
        std::string Failed;
    };
    // Two commands change the ROM in place and one replaces a plain output file, so the refusal is
    // checked on both kinds of write.
    const TCase Cases[] = {
        {{"write", Scene.Rom, Scene.Planes},
         Scene.Rom,
         Backup,
         "Cannot save \"" + Scene.Rom + "\": "},
        {{"checksum", Scene.Rom, "--fix"},
         Scene.Rom,
         Backup,
         "Cannot save \"" + Scene.Rom + "\": "},
        {{"encode", Scene.Planes, "-o", Out}, Out, OutBackup, "Cannot write file " + Out + ": "},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Arguments[0]);
        test::TCommandRun Run = RunVormelMap(C.Arguments);
        EXPECT_EQ(Run.Code, 1) << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, C.Failed +
                                          "an earlier save of it was interrupted, and its "
                                          "backup copy " +
                                          C.Backup + " holds the contents the file had before"))
            << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, "run 'vormel-map recover " + C.File +
                                          "' to put the backup back, or 'vormel-map recover " +
                                          C.File + " --discard' to remove the backup."))
            << Run.Err;
        EXPECT_TRUE(Contains(Run.Err, "Nothing was written.")) << Run.Err;
        // Checked inside the loop, so a command that did write is caught under its own trace and
        // not blamed on the next case.
        EXPECT_EQ(test::SnapshotFolder(Scene.Dir.Path()), Before);
    }
    // Only the warning and the untouched folder are checked, not the exit code: the ROM that info
    // reads here is still the torn half.
    test::TCommandRun Info = RunVormelMap({"info", Scene.Rom});
    EXPECT_TRUE(Contains(Info.Err, "vormel-map: warning: \"" + Scene.Rom +
                                       "\": an earlier save of it was interrupted, and its backup "
                                       "copy " +
                                       Backup))
        << Info.Err;
    EXPECT_EQ(test::SnapshotFolder(Scene.Dir.Path()), Before);
}

TEST(CliRecover, PutsTheBackupBackOrDiscardsIt) {
    {
        // Each block builds its own scene, because recover changes the folder and the next block
        // needs the torn ROM again.
        TScene Scene;
        const std::string Backup = Scene.Backup("Ab12Cd", Scene.Old);
        test::TCommandRun Run = RunVormelMap({"recover", Scene.Rom});
        EXPECT_EQ(Run.Code, 0) << Run.Err;
        EXPECT_EQ(Run.Out, "Put the contents of " + Backup + " back into " + Scene.Rom +
                               " and removed the backup\n");
        // The file grows from the torn half back to its full length, so this covers the missing
        // tail as well as the bytes that were there.
        EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
        // The listing includes names that start with a dot, so an exact match proves that neither
        // the backup nor a temporary file is left.
        EXPECT_EQ(ListFolder(Scene.Dir.Path()),
                  (std::vector<std::string>{"map.smc", "planes.bin"}));
        // Then the file is saved as ever.
        test::TCommandRun Write = RunVormelMap({"write", Scene.Rom, Scene.Planes});
        EXPECT_EQ(Write.Code, 0) << Write.Err;
    }
    {
        TScene Scene;
        const std::string Backup = Scene.Backup("Ab12Cd", Scene.Old);
        test::TCommandRun Run = RunVormelMap({"recover", Scene.Rom, "--discard"});
        EXPECT_EQ(Run.Code, 0) << Run.Err;
        EXPECT_EQ(Run.Out, "Removed " + Backup + "\n");
        // Discarding keeps the file as it stands, even torn: only the backup goes.
        EXPECT_EQ(ReadFile(Scene.Rom), Scene.Torn);
        EXPECT_EQ(ListFolder(Scene.Dir.Path()),
                  (std::vector<std::string>{"map.smc", "planes.bin"}));
    }
    {
        TScene Scene;
        test::TCommandRun Run = RunVormelMap({"recover", Scene.Rom});
        // Having no backup is a success and not an error, as long as the file exists. The ROM is
        // torn here too, but recover goes by backups and does not judge the contents.
        EXPECT_EQ(Run.Code, 0) << Run.Err;
        EXPECT_EQ(Run.Out, "Nothing to recover: no backup of an interrupted save of " + Scene.Rom +
                               " is left.\n");
        EXPECT_EQ(ReadFile(Scene.Rom), Scene.Torn);
    }
}

TEST(CliRecover, SeveralBackupsAreListedAndTheOneToPutBackIsNamed) {
    TScene Scene;
    std::vector<uint8_t> Older = Scene.Old;
    // One changed byte is enough to tell the two backups apart. XOR with a value other than zero
    // always changes it, so reading the ROM later shows which backup was put back.
    Older[0x300] ^= 0x11;
    const std::string First = Scene.Backup("Aaaaaa", Older);
    const std::string Second = Scene.Backup("Bbbbbb", Scene.Old);
    // Covers the three refusals that follow: the write, recover without a choice, and recover with
    // a file that is no backup.
    const auto Before = test::SnapshotFolder(Scene.Dir.Path());

    test::TCommandRun Write = RunVormelMap({"write", Scene.Rom, Scene.Planes});
    EXPECT_EQ(Write.Code, 1);
    EXPECT_TRUE(
        Contains(Write.Err, "earlier saves of it were interrupted, and their backup copies " +
                                First + ", " + Second + " hold the contents"))
        << Write.Err;
    EXPECT_TRUE(Contains(Write.Err, "'vormel-map recover " + Scene.Rom + " --backup FILE'"))
        << Write.Err;

    test::TCommandRun Unnamed = RunVormelMap({"recover", Scene.Rom});
    EXPECT_EQ(Unnamed.Code, 1);
    EXPECT_EQ(Unnamed.Err, "vormel-map: Cannot recover \"" + Scene.Rom +
                               "\": it has 2 backups of interrupted saves: " + First + ", " +
                               Second +
                               ". Name the one to put back with --backup FILE, or remove them all "
                               "with --discard. Nothing was written.\n");
    // planes.bin exists in the same folder, so the refusal comes from its not being a backup of
    // this ROM and not from a missing file.
    test::TCommandRun Stranger =
        RunVormelMap({"recover", Scene.Rom, "--backup", Scene.Dir.File("planes.bin")});
    EXPECT_EQ(Stranger.Code, 1);
    EXPECT_TRUE(Contains(Stranger.Err, "is not one of its backups of interrupted saves"))
        << Stranger.Err;
    EXPECT_EQ(test::SnapshotFolder(Scene.Dir.Path()), Before);

    // Any spelling of the backup's name will do.
    test::TCommandRun Chosen = RunVormelMap(
        {"recover", Scene.Rom, "--backup", Scene.Dir.Path() + "/./.map.smc.backup-Bbbbbb"});
    EXPECT_EQ(Chosen.Code, 0) << Chosen.Err;
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
    // Putting one backup back removes that one alone. The other is still there and has to be
    // reported, since it differs from the restored ROM by one byte and would block the next write.
    EXPECT_TRUE(Contains(Chosen.Out, "Still beside it: " + First)) << Chosen.Out;
    EXPECT_EQ(ListFolder(Scene.Dir.Path()),
              (std::vector<std::string>{".map.smc.backup-Aaaaaa", "map.smc", "planes.bin"}));
    test::TCommandRun Discarded = RunVormelMap({"recover", Scene.Rom, "--discard"});
    EXPECT_EQ(Discarded.Code, 0) << Discarded.Err;
    EXPECT_EQ(ListFolder(Scene.Dir.Path()), (std::vector<std::string>{"map.smc", "planes.bin"}));
    // The ROM keeps the contents put back a moment ago: --discard removes the remaining backup
    // without touching the file.
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
}

TEST(CliRecover, ABackupThatHoldsWhatTheFileHoldsIsRemovedWithoutAWord) {
    TScene Scene;
    // The scene starts with a torn ROM, so the full contents are written first to make file and
    // backup equal.
    WriteFile(Scene.Rom, Scene.Old);
    Scene.Backup("Ab12Cd", Scene.Old);
    // Info only reads: no warning, and the backup stays.
    test::TCommandRun Info = RunVormelMap({"info", Scene.Rom});
    EXPECT_EQ(Info.Code, 0) << Info.Err;
    EXPECT_EQ(Info.Err, "");
    EXPECT_EQ(ListFolder(Scene.Dir.Path()),
              (std::vector<std::string>{".map.smc.backup-Ab12Cd", "map.smc", "planes.bin"}));
    // The same write that is refused while a backup differs goes through here, and it takes the
    // backup away.
    test::TCommandRun Write = RunVormelMap({"write", Scene.Rom, Scene.Planes});
    EXPECT_EQ(Write.Code, 0) << Write.Err;
    EXPECT_EQ(Write.Err, "");
    EXPECT_EQ(ListFolder(Scene.Dir.Path()), (std::vector<std::string>{"map.smc", "planes.bin"}));
}

TEST(CliRecover, TheShortBackupNameOfALongFileNameCountsToo) {
    TTempDir Dir;
    // A name so long that ".NAME.backup-XXXXXX" does not fit: saves use the hashed form.
    const std::string Base = std::string(240, 'r') + ".smc";
    // The base name has 240 + 4 = 244 characters. A dot, ".backup-" and six letters would make 1 +
    // 244 + 8 + 6 = 259, over the 255 given below.
    const std::string Rom = Dir.File(Base);
    WriteFile(Rom, {1, 2, 3});
    std::string Pattern = TemporaryNamePattern(Base, 255);
    ASSERT_EQ(Pattern.rfind(".vormel-", 0), 0u) << Pattern;
    // Turns the pattern of a temporary file into that of a backup: 13 is the length of
    // ".vormel~save-". If that part were absent, find would give npos and replace would throw,
    // ending the test.
    Pattern.replace(Pattern.find(".vormel~save-"), 13, ".backup-");
    // The last six characters of the pattern are the varying part, so they are swapped for fixed
    // letters.
    const std::string Backup = Dir.File(Pattern.substr(0, Pattern.size() - 6) + "Qq11Qq");
    test::WriteBackupCopy(Backup, Rom, {9, 9});
    Status Written = WriteOutputFile(Rom, std::vector<uint8_t>{4});
    // Has to be an ASSERT, since the next line reads the error, which only a failed Status has.
    ASSERT_FALSE(Written);
    EXPECT_TRUE(Contains(Written.error(), "its backup copy " + Backup)) << Written.error();
    test::TCommandRun Run = RunVormelMap({"recover", Rom});
    EXPECT_EQ(Run.Code, 0) << Run.Err;
    EXPECT_EQ(ReadFile(Rom), (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{Base});
}

}  // namespace
}  // namespace vormel

namespace vormel {
namespace {

// A backup knows the file it is a copy of by its identity: a save through any hard link of the
// file refuses, info through any link warns, and recover through any link puts it back.
TEST(CliRecover, EveryLinkOfTheFileSeesItsBackup) {
    TScene Scene;
    const std::string Link = Scene.Dir.File("link.smc");
    // The backup is named after map.smc, so a search by the name link.smc alone would not find it.
    std::filesystem::create_hard_link(Scene.Rom, Link);
    const std::string Backup = Scene.Backup("Ab12Cd", Scene.Old);
    test::TCommandRun Write = RunVormelMap({"write", Link, Scene.Planes});
    EXPECT_EQ(Write.Code, 1) << Write.Err;
    EXPECT_TRUE(Contains(Write.Err, "its backup copy " + Backup)) << Write.Err;
    test::TCommandRun Info = RunVormelMap({"info", Link});
    EXPECT_TRUE(Contains(Info.Err, "its backup copy " + Backup)) << Info.Err;
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.Torn);
    test::TCommandRun Recover = RunVormelMap({"recover", Link});
    EXPECT_EQ(Recover.Code, 0) << Recover.Err;
    // Read through the other name on purpose. Had recover replaced link.smc with a new file,
    // map.smc would still hold the torn bytes.
    EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
    EXPECT_EQ(ListFolder(Scene.Dir.Path()),
              (std::vector<std::string>{"link.smc", "map.smc", "planes.bin"}));
}

// When the file itself is gone, its backups are found by its name: recover writes the name back,
// --discard removes them.
TEST(CliRecover, WorksWhenTheFileItselfIsGone) {
    for (bool Discard : {false, true}) {
        SCOPED_TRACE(Discard ? "discard" : "put back");
        TScene Scene;
        const std::string Backup = Scene.Backup("Ab12Cd", Scene.Old);
        // Removed only after the backup was made from it, which leaves the backup's name as the
        // way to find it.
        std::filesystem::remove(Scene.Rom);
        std::vector<std::string> Arguments = {"recover", Scene.Rom};
        if (Discard) Arguments.push_back("--discard");
        test::TCommandRun Run = RunVormelMap(Arguments);
        EXPECT_EQ(Run.Code, 0) << Run.Err;
        const std::vector<std::string> Left =
            Discard ? std::vector<std::string>{"planes.bin"}
                    : std::vector<std::string>{"map.smc", "planes.bin"};
        EXPECT_EQ(ListFolder(Scene.Dir.Path()), Left);
        if (!Discard) {
            EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
        }
    }
    // With nothing beside it, the missing file is named as missing.
    TScene Scene;
    std::filesystem::remove(Scene.Rom);
    test::TCommandRun Run = RunVormelMap({"recover", Scene.Rom});
    // Unlike an existing file without backups, which gives exit code 0, a missing file without
    // backups is an error.
    EXPECT_EQ(Run.Code, 1);
    EXPECT_TRUE(Contains(Run.Err, "Cannot open file " + Scene.Rom)) << Run.Err;
}

}  // namespace
}  // namespace vormel
