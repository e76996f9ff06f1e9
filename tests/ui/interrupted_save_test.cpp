// The editor and the backup an interrupted save left beside a ROM: a load shows the map and a
// warning that names the backup; a save into the ROM is refused in an error box, the file as it
// was, until the backup is put back or removed. A file named like a backup that is none of ours
// stops no save: the save is done, and a warning box names the file, which is left as it was.

#include <QTest>

#include "editor_fixture.h"
#include "support/backup_copies.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

class InterruptedSaveTest : public QObject {
    Q_OBJECT

private slots:
    void loadWarnsAndSaveRefuses() {
        TEditorFixture Editor;
        WriteFile(Editor.File("graphics.bin"), MakeTestGraphics());
        const std::string Rom = Editor.File("map.smc");
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes()));
        std::vector<uint8_t> Old = ReadFile(Rom);
        Old[0x300] ^= 0x01;
        const std::string Backup = Editor.File(".map.smc.backup-Ab12Cd");
        test::WriteBackupCopy(Backup, Rom, Old);
        const QString Named = Shown(Backup);

        Editor.Load(Rom);
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        QCOMPARE(Editor.Errors.size(), 1);
        QVERIFY2(Editor.Errors[0].contains("an earlier save of it was interrupted") &&
                     Editor.Errors[0].contains(Named),
                 qPrintable(Editor.Errors[0]));

        Editor.Errors.clear();
        const std::vector<uint8_t> Before = ReadFile(Rom);
        Editor.Save();
        QCOMPARE(Editor.Errors.size(), 1);
        QVERIFY2(Editor.Errors[0].contains("Cannot save") && Editor.Errors[0].contains(Named),
                 qPrintable(Editor.Errors[0]));
        QVERIFY(ReadFile(Rom) == Before);
        QVERIFY(test::ReadBackupCopy(Backup) == Old);
    }

    void saveBesideAFileNamedLikeABackupWarns() {
        TEditorFixture Editor;
        WriteFile(Editor.File("graphics.bin"), MakeTestGraphics());
        const std::string Rom = Editor.File("map.smc");
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes()));
        const std::string Copy = Editor.File(".map.smc.backup-before");
        const std::vector<uint8_t> Kept = {1, 2, 3};
        WriteFile(Copy, Kept);

        Editor.Load(Rom);
        QCOMPARE(Editor.Errors.size(), 0);
        Editor.Save();
        QCOMPARE(Editor.Errors.size(), 1);
        QVERIFY2(Editor.Errors[0].contains(Shown(Copy)) &&
                     Editor.Errors[0].contains("it was left as it is"),
                 qPrintable(Editor.Errors[0]));
        QVERIFY(ReadFile(Copy) == Kept);
    }
};

QTEST_MAIN(InterruptedSaveTest)
#include "interrupted_save_test.moc"
