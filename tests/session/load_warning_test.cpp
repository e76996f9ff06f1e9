// A load of a ROM beside which an interrupted save left its backup: the map is loaded, and the
// window is given the warning to show, naming the backup and the way out. A backup that holds
// exactly the ROM's contents is no cause for one. A save beside a file named like a backup that is
// none of ours goes on, leaves it alone, and gives the window a warning naming it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "map/rom_layout.h"
#include "render/tile_store.h"
#include "session/edit_session.h"
#include "support/backup_copies.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

TEST(EditSessionLoad, WarnsOfTheBackupOfAnInterruptedSave) {
    test::TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    const std::vector<uint8_t> Bytes = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    test::WriteFile(Rom, Bytes);
    test::WriteFile(Dir.File("graphics.bin"), std::vector<uint8_t>(TileStoreSize, 1));
    std::vector<uint8_t> Older = Bytes;
    Older[0x300] ^= 0x01;
    const std::string Backup = Dir.File(".map.smc.backup-Ab12Cd");

    struct TCase {
        const char* Name;
        std::vector<uint8_t> BackupBytes;
        bool Warns;
    };
    const TCase Cases[] = {{"other contents", Older, true}, {"the same contents", Bytes, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        test::WriteBackupCopy(Backup, Rom, C.BackupBytes);
        TEditSession Session;
        const TSessionStatus Loaded = Session.Load(Rom);
        ASSERT_TRUE(Loaded.Done()) << Loaded.Message;
        EXPECT_EQ(Session.RomLoaded(), 1);
        if (!C.Warns) {
            EXPECT_EQ(Session.LoadWarning(), "");
            continue;
        }
        EXPECT_EQ(Session.LoadWarning().rfind("\"" + Rom +
                                                  "\": an earlier save of it was interrupted, "
                                                  "and its backup copy " +
                                                  Backup + " holds",
                                              0),
                  0u)
            << Session.LoadWarning();
        EXPECT_NE(Session.LoadWarning().find("'vormel-map recover " + Rom + "'"), std::string::npos)
            << Session.LoadWarning();
    }
    // A load only reads: the backup stays.
    EXPECT_EQ(test::ReadBackupCopy(Backup), Bytes);
}

TEST(EditSessionSave, WarnsOfAFileNamedLikeABackupThatIsNone) {
    test::TTempDir Dir;
    const std::string Rom = Dir.File("map.smc");
    const std::vector<uint8_t> Bytes = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    test::WriteFile(Rom, Bytes);
    test::WriteFile(Dir.File("graphics.bin"), std::vector<uint8_t>(TileStoreSize, 1));
    // The user's own copy, of a name like ours: no header of ours, so no backup.
    const std::string Copy = Dir.File(".map.smc.backup-before");
    test::WriteFile(Copy, Bytes);
    TEditSession Session;
    ASSERT_TRUE(Session.Load(Rom).Done());
    EXPECT_EQ(Session.LoadWarning(), "");
    const TSessionStatus Saved = Session.Save(Rom, TChangedFile::Ask);
    ASSERT_TRUE(Saved.Done()) << Saved.Message;
    EXPECT_NE(Session.SaveWarning().find(Copy + " (it was not made by a save of this program)"),
              std::string::npos)
        << Session.SaveWarning();
    EXPECT_EQ(test::ReadFile(Copy), Bytes);
    // The next save with nothing of the kind beside it has nothing to say.
    std::filesystem::remove(Copy);
    ASSERT_TRUE(Session.Save(Rom, TChangedFile::Ask).Done());
    EXPECT_EQ(Session.SaveWarning(), "");
}

}  // namespace
}  // namespace vormel
