// A load of a ROM beside which an interrupted save left its backup: the map is loaded, and the
// window is given the warning to show, naming the backup and the way out. A backup that holds
// exactly the ROM's contents is no cause for one.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vormel
