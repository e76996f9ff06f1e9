// The Windows editor on Windows' own platform (under wine and a display): started on the demo,
// what its window shows of the map is the export's picture, a click places the picked tile, and
// File > Save Rom writes the ROM. The saved ROM, the demo it started from and the planes after
// the click go to the folder VORMEL_EDITOR_OUT names, where editor_save.sh has the Linux
// vormel-map save the same planes into the same demo and compares the two files.

#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "demo/demo_data.h"
#include "image/png_image.h"
#include "map/tile_entry.h"
#include "ui/addfrm.h"
#include "ui/editor_fixture.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

bool WriteBytes(const std::string& Name, const void* Bytes, size_t Size) {
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    Out.write(static_cast<const char*>(Bytes), static_cast<std::streamsize>(Size));
    return static_cast<bool>(Out.flush());
}

// The picker's tile and the map cell the test clicks.
constexpr int PickedTile = 5;
constexpr int ClickedCol = 3;
constexpr int ClickedRow = 2;

}  // namespace

class EditorUnderWineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::string Rom;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("windows"));
        Editor = std::make_unique<TEditorFixture>();
        Rom = Editor->File("demo.smc");
        const std::vector<uint8_t> Demo = MakeDemoRom();
        const std::vector<uint8_t> Tiles = MakeDemoGraphics();
        QVERIFY(WriteBytes(Rom, Demo.data(), Demo.size()));
        QVERIFY(WriteBytes(Editor->File("graphics.bin"), Tiles.data(), Tiles.size()));
        Editor->Load(Rom);
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
    }

    void mapAreaShowsTheExportsPixels() {
        const std::string Png = Editor->File("export.png");
        std::ostringstream Out, Err;
        QCOMPARE(RunCommand({"export", Rom, "--graphics", Editor->File("graphics.bin"), "-o", Png},
                            Out, Err),
                 0);
        Result<TPngImage> Picture = DecodePng(ReadBytes(Png), Png, 256, 2048);
        QVERIFY2(static_cast<bool>(Picture), Picture ? "" : Picture.error().c_str());
        QCOMPARE(Picture.value().Width, 256);
        QCoreApplication::processEvents();
        const QImage Screen = ScreenOf(*Form1());
        const QSize Shown = Form1()->ScrollBox()->viewport()->size().boundedTo(QSize(256, 2048));
        QVERIFY(Shown.width() >= 64 && Shown.height() >= 64);
        for (int y = 0; y < Shown.height(); ++y) {
            for (int x = 0; x < Shown.width(); ++x) {
                const QPoint At = Form1()->PaintBox1->mapTo(Form1(), QPoint(x, y));
                const uint32_t Exported = Picture.value().Pixels[256 * y + x];
                if ((Screen.pixel(At) & 0xFFFFFFu) != Exported) {
                    QFAIL(qPrintable(QString("map pixel (%1, %2): screen %3, export %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(Screen.pixel(At) & 0xFFFFFFu, 6, 16)
                                         .arg(Exported, 6, 16)));
                }
            }
        }
    }

    void clickPlacesTheTileAndTheMenuSavesIt() {
        Click(Form2()->Image1, Qt::LeftButton,
              QPoint(8 * (PickedTile % 16) + 3, 8 * (PickedTile / 16) + 3));
        const int Cell = CellIndex(ClickedCol, ClickedRow);
        const uint8_t LowBefore = Session().MapPlanes().MapLow[Cell];
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(8 * ClickedCol + 3, 8 * ClickedRow + 3));
        QCOMPARE(Session().MapPlanes().MapLow[Cell], uint8_t{PickedTile});
        QVERIFY(LowBefore != PickedTile);
        Editor->Save();
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));

        const char* Folder = std::getenv("VORMEL_EDITOR_OUT");
        QVERIFY2(Folder != nullptr, "VORMEL_EDITOR_OUT names no folder");
        const std::string Out(Folder);
        const std::vector<uint8_t> Demo = MakeDemoRom();
        const std::vector<uint8_t> Saved = ReadBytes(Rom);
        QVERIFY(Saved != Demo);
        QVERIFY(WriteBytes(Out + "/demo.smc", Demo.data(), Demo.size()));
        QVERIFY(WriteBytes(Out + "/saved.smc", Saved.data(), Saved.size()));
        QVERIFY(WriteBytes(Out + "/planes.bin", &Session().MapPlanes(), sizeof(TMapPlanes)));
    }

    void cleanupTestCase() { Editor.reset(); }
};

QTEST_MAIN(EditorUnderWineTest)
#include "editor_under_wine_test.moc"
