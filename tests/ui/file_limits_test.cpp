// The editor's loads and saves with files too large to read and with memory running out: one
// message naming the file, nothing loaded or written. This program's operator new can be told
// to fail large requests (support/failing_allocation.h).

#include <QTest>
#include <cstring>
#include <filesystem>

#include "editor_fixture.h"
#include "map/rom_layout.h"
#include "support/failing_allocation.h"
#include "support/file_stamp.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

class FileLimitsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;

    // Loaded: whether a ROM was loaded before (the saves) or none is (the refused loads).
    void ExpectOneError(const std::string& Named, const QString& Problem, uint8_t Loaded = 0) {
        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(Editor->Errors[0].contains(Shown(Named)) && Editor->Errors[0].contains(Problem),
                 qPrintable(Editor->Errors[0]));
        QCOMPARE(Session().RomLoaded(), Loaded);
        QCOMPARE(OpenDescriptorsOf(Named), 0);
    }

private slots:
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        WriteFile(Editor->File("graphics.bin"), MakeTestGraphics());
    }
    void cleanupTestCase() { Editor.reset(); }
    void init() { Editor->Errors.clear(); }
    void cleanup() { AllowAllAllocations(); }

    // 2 GiB (a sparse file) and one byte past the cap: refused from the size alone.
    void romLargerThanTheCapIsRefused_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shown");  // the size as the message groups its digits
        QTest::newRow("2 GiB") << (qint64{2} << 30) << QString("2,147,483,648");
        QTest::newRow("one byte past the cap")
            << qint64{MaxRomFileSize + 1} << QString("16,777,729");
    }
    void romLargerThanTheCapIsRefused() {
        QFETCH(qint64, size);
        QFETCH(QString, shown);
        const std::string Rom = Editor->File("huge.smc");
        WriteSparseFile(Rom, size);
        const TFileStamp Before = StampOf(Rom);
        QCOMPARE(Before.Size, int64_t{size});
        Editor->Load(Rom);
        const QString Problem =
            QString("it is %1 bytes long, larger than the 16,777,728 bytes").arg(shown);
        ExpectOneError(Rom, Problem);
        QVERIFY(StampOf(Rom) == Before);
    }

    void outOfMemoryNamesTheFileAndChangesNothing() {
        const std::string Rom = Editor->File("map.smc");
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes()));
        const std::vector<uint8_t> Bytes = ReadFile(Rom);
        FailAllocationsFrom(1 << 20);
        Editor->Load(Rom);
        AllowAllAllocations();
        ExpectOneError(Rom, "Not enough memory to load " + Shown(Rom) + ". Nothing was loaded.");
        QVERIFY(ReadFile(Rom) == Bytes);
    }

    // Only the tiles' bytes of graphics.bin are read, however long it is. After the refused loads.
    void hugeGraphicsFileLoads() {
        const std::string Rom = Editor->File("map.smc");
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes()));
        const std::vector<uint8_t> Tiles = MakeTestGraphics(5);
        WriteFile(Editor->File("graphics.bin"), Tiles);
        std::filesystem::resize_file(Editor->File("graphics.bin"), std::uintmax_t{2} << 30);
        Editor->Load(Rom);
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        QCOMPARE(std::memcmp(Session().TileStore().Bytes, Tiles.data(), Tiles.size()), 0);
    }

    // The saves, with the map loaded above: into a file past the cap, and out of memory.
    void saveIntoAFileLargerThanTheCapIsRefused() {
        const std::string Rom = Editor->File("huge.smc");
        WriteSparseFile(Rom, qint64{MaxRomFileSize + 1});
        const TFileStamp Before = StampOf(Rom);
        Editor->SaveInto(Rom);
        ExpectOneError(Rom, "it is 16,777,729 bytes long, larger than the 16,777,728 bytes", 1);
        QVERIFY(StampOf(Rom) == Before);
    }

    void saveOutOfMemoryNamesTheFileAndWritesNothing() {
        const std::string Rom = Editor->File("map.smc");
        const std::vector<uint8_t> Bytes = ReadFile(Rom);
        FailAllocationsFrom(1 << 20);
        Editor->SaveInto(Rom);
        AllowAllAllocations();
        ExpectOneError(
            Rom, "Not enough memory to save the map into " + Shown(Rom) + ". Nothing was written.",
            1);
        QVERIFY(ReadFile(Rom) == Bytes);
    }
};

QTEST_MAIN(FileLimitsTest)
#include "file_limits_test.moc"
