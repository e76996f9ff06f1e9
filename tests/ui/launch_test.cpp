// The editor started with a ROM on its command line from a file manager or the desktop entry,
// that is, from any folder: the ROM's folder becomes the current folder and graphics.bin is read
// from beside the ROM. What the messages tell a user who has no graphics.bin; a dump without its
// copier header, opened and saved as it is; and the README's whole road for a new user, from a
// headerless dump and a VRAM dump to the editor open on the map.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/commands.h"
#include "editor_fixture.h"
#include "formats/snes_tiles.h"
#include "map/rom_load.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

namespace {

bool TileStoreHolds(const std::vector<uint8_t>& Graphics) {
    return std::memcmp(Session().TileStore().Bytes, Graphics.data(),
                       sizeof Session().TileStore().Bytes) == 0;
}

// The map of the test ROM as a first load decodes it.
const TLoadedMap& Loaded() {
    static const TLoadedMap Map = [] {
        const std::vector<uint8_t> Image = BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes());
        return LoadMapFromRom(Image, "map.smc", TMapPlanes{}, TPaletteTable{}).value();
    }();
    return Map;
}

QString Canonical(const std::string& Folder) {
    return QFileInfo(QString::fromStdString(Folder)).canonicalFilePath();
}

// The folder as messages name it.
QString ShownCanonical(const std::string& Folder) {
    return QDir::toNativeSeparators(Canonical(Folder));
}

}  // namespace

class LaunchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::vector<uint8_t> Rom;
    // The fixture's folder, where the editor starts: it has a graphics.bin of its own, which a
    // launch with a ROM elsewhere must not read.
    std::string StartFolder;

    void StartIn(const std::string& Folder) {
        QVERIFY(QDir::setCurrent(QString::fromStdString(Folder)));
    }

private slots:
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        StartFolder = QDir::currentPath().toStdString();
        Rom = BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes());
        WriteFile(Editor->File("graphics.bin"), MakeTestGraphics(1));
        for (const char* Folder : {"no tiles", "short tiles", "dumps", "my roms", "other"}) {
            std::filesystem::create_directory(Editor->File(Folder));
        }
        WriteFile(Editor->File("no tiles/game.smc"), Rom);
        WriteFile(Editor->File("short tiles/game.smc"), Rom);
        WriteFile(Editor->File("short tiles/graphics.bin"), std::vector<uint8_t>(65535, 1));
        WriteFile(Editor->File("dumps/game.sfc"), std::vector<uint8_t>(0x80000, 0x11));
        WriteFile(Editor->File("dumps/real.sfc"), WithoutCopierHeader(Rom));
        WriteFile(Editor->File("dumps/odd.bin"), std::vector<uint8_t>(0x80100, 0x11));
        WriteFile(Editor->File("dumps/graphics.bin"), MakeTestGraphics(2));
        WriteFile(Editor->File("my roms/game.smc"), Rom);
        WriteFile(Editor->File("my roms/graphics.bin"), MakeTestGraphics(3));
        WriteFile(Editor->File("other/game.smc"), Rom);
        WriteFile(Editor->File("other/graphics.bin"), MakeTestGraphics(4));
    }
    void cleanupTestCase() { Editor.reset(); }
    void init() {
        Editor->Errors.clear();
        StartIn(StartFolder);
    }

    // Refusals first, while nothing is loaded.
    void missingGraphicsNamesTheFolderAndHowToMakeOne() {
        Form1()->OpenRomOnStart(QString::fromStdString(Editor->File("no tiles/game.smc")));
        QCOMPARE(Editor->Errors.size(), 1);
        const QStringList Lines = Editor->Errors[0].split('\n');
        QCOMPARE(Lines.size(), 3);
        // The system's own reason follows: "No such file or directory." or "File not found.".
        QVERIFY2(Lines[0].startsWith("Cannot open file graphics.bin: ") &&
                     (Lines[0].endsWith(": No such file or directory.") ||
                      Lines[0].endsWith(": File not found.")),
                 qPrintable(Lines[0]));
        QVERIFY2(Lines[1].contains(ShownCanonical(Editor->File("no tiles"))), qPrintable(Lines[1]));
        QVERIFY2(
            Lines[2].contains("vormel-map graphics from-state STATE --rom ROM -o graphics.bin") &&
                Lines[2].contains("Using your own ROM"),
            qPrintable(Lines[2]));
        QCOMPARE(Session().RomLoaded(), uint8_t{0});
        QVERIFY(!Form2()->isVisible());
    }

    void shortGraphicsKeepsItsFirstLine() {
        Form1()->OpenRomOnStart(QString::fromStdString(Editor->File("short tiles/game.smc")));
        QCOMPARE(Editor->Errors.size(), 1);
        const QStringList Lines = Editor->Errors[0].split('\n');
        QCOMPARE(Lines.size(), 3);
        QCOMPARE(Lines[0],
                 "graphics.bin in " + ShownCanonical(Editor->File("short tiles")) +
                     " holds 65,535 bytes, but the 1,024 tiles need 65,536 bytes. Nothing "
                     "was loaded.");
        QVERIFY(Lines[1].contains(ShownCanonical(Editor->File("short tiles"))));
        QVERIFY(Lines[2].contains("vormel-map graphics"));
        QCOMPARE(Session().RomLoaded(), uint8_t{0});
    }

    // A dump without its copier header opens as the ROM it is; one whose pointers lead nowhere
    // is refused for that, as a file of any other size is, with no word of a header.
    void headerlessDumpLoadsAsItIs() {
        Form1()->OpenRomOnStart(QString::fromStdString(Editor->File("dumps/real.sfc")));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        QVERIFY(std::memcmp(&Session().MapPlanes(), &Loaded().Planes,
                            sizeof Session().MapPlanes()) == 0);
        QVERIFY(std::memcmp(&Session().PaletteTable(), &Loaded().Palette,
                            sizeof Session().PaletteTable()) == 0);

        for (const char* Refused : {"dumps/game.sfc", "dumps/odd.bin"}) {
            Editor->Errors.clear();
            Form1()->OpenRomOnStart(QString::fromStdString(Editor->File(Refused)));
            QCOMPARE(Editor->Errors.size(), 1);
            QVERIFY2(Editor->Errors[0].contains("$11:1111 is not a ROM address"),
                     qPrintable(Editor->Errors[0]));
            QVERIFY2(!Editor->Errors[0].contains("copier header"), qPrintable(Editor->Errors[0]));
        }
    }

    // "vormel-editor DIR/rom.smc" started in another folder.
    void romOnTheCommandLineLoadsWithTheGraphicsBesideIt() {
        Form1()->OpenRomOnStart(QString::fromStdString(Editor->File("my roms/game.smc")));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        QVERIFY(Form2()->isVisible());
        QVERIFY(TileStoreHolds(MakeTestGraphics(3)));
        QCOMPARE(QDir::currentPath(), Canonical(Editor->File("my roms")));
        QVERIFY(ShowsEntry(Session().MapSurface().Pixels().Pixels, MapSurfaceWidth, 0, 0, [] {
            TTileEntry E;
            DecodeTileEntry(E, Session().MapPlanes().MapHigh[0], Session().MapPlanes().MapLow[0]);
            return E;
        }()));
    }

    // A relative name is taken from the folder the editor was started in.
    void relativeNameFromTheStartFolder() {
        Form1()->OpenRomOnStart(QStringLiteral("other/game.smc"));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QVERIFY(TileStoreHolds(MakeTestGraphics(4)));
        QCOMPARE(QDir::currentPath(), Canonical(Editor->File("other")));
    }

    // File > Load Rom reads the graphics.bin beside the ROM it loads, whatever the current
    // folder holds; only a ROM without one beside it takes the current folder's.
    void loadRomReadsTheGraphicsBesideTheRom() {
        StartIn(Editor->File("other"));
        Editor->Load(Editor->File("my roms/game.smc"));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QVERIFY(TileStoreHolds(MakeTestGraphics(3)));
        QCOMPARE(QDir::currentPath(), Canonical(Editor->File("other")));

        Editor->Load(Editor->File("no tiles/game.smc"));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QVERIFY(TileStoreHolds(MakeTestGraphics(4)));
    }

    // The road of the README for a new user with only a dump without its header and a VRAM
    // dump: a headered copy, graphics.bin from the video memory, the sheet in the ROM's colours,
    // and the editor opened on the ROM from elsewhere, with those tiles.
    void aNewUsersRoad() {
        std::filesystem::create_directory(Editor->File("new user"));
        const std::string Dump = Editor->File("new user/game.sfc");
        const std::string Headered = Editor->File("new user/game.smc");
        const std::string Graphics = Editor->File("new user/graphics.bin");
        WriteFile(Dump, std::vector<uint8_t>(Rom.begin() + 512, Rom.end()));
        const std::vector<uint8_t> Tiles = MakeTestGraphics(5);
        std::vector<uint8_t> Vram(65536, 0x5A);
        EncodeSnes4bppTiles(
            std::span<const uint8_t, PixelSheetBytes>(Tiles.data(), Tiles.size()),
            std::span<uint8_t, Snes4bppSheetBytes>(Vram.data() + 0x4000, Snes4bppSheetBytes));
        WriteFile(Editor->File("new user/vram.bin"), Vram);

        for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
                 {"add-header", Dump, "-o", Headered},
                 {"graphics", "from-vram", Editor->File("new user/vram.bin"), "--base", "0x4000",
                  "-o", Graphics},
                 {"graphics", "to-png", Graphics, "-o", Editor->File("new user/sheet.png"), "--rom",
                  Headered},
             }) {
            std::ostringstream Out, Err;
            QCOMPARE(RunCommand(Args, Out, Err), ExitDone);
            QVERIFY2(Err.str().empty(), Err.str().c_str());
        }
        QVERIFY(ReadFile(Graphics) == Tiles);

        Form1()->OpenRomOnStart(QString::fromStdString(Headered));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QVERIFY(TileStoreHolds(Tiles));
        QCOMPARE(QDir::currentPath(), Canonical(Editor->File("new user")));
        QVERIFY(std::memcmp(&Session().MapPlanes(), &Loaded().Planes,
                            sizeof Session().MapPlanes()) == 0);
    }

    // A save into a dump without its header writes the map there in the dump's own form; one
    // refused is refused for the file's own fault and leaves it as it was.
    void saveIntoAHeaderlessDump() {
        const std::vector<uint8_t> Before = ReadFile(Editor->File("dumps/real.sfc"));
        Editor->SaveInto(Editor->File("dumps/real.sfc"));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        const std::vector<uint8_t> After = ReadFile(Editor->File("dumps/real.sfc"));
        QCOMPARE(After.size() % 1024, size_t{0});
        const Result<TLoadedMap> Saved = LoadFirstMapFromRom(After, "real.sfc");
        QVERIFY2(Saved, Saved ? "" : Saved.error().c_str());
        QVERIFY(std::memcmp(&Saved.value().Planes, &Session().MapPlanes(),
                            sizeof Session().MapPlanes()) == 0);
        QVERIFY(Before.size() == After.size() || After.size() == 2 * Before.size());

        Editor->Errors.clear();
        Editor->SaveInto(Editor->File("dumps/game.sfc"));
        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(!Editor->Errors[0].contains("copier header"), qPrintable(Editor->Errors[0]));
        QVERIFY2(Editor->Errors[0].endsWith(". Nothing was written."),
                 qPrintable(Editor->Errors[0]));
        QCOMPARE(Editor->Errors[0].count("Nothing was written."), 1);
        QVERIFY(ReadFile(Editor->File("dumps/game.sfc")) == std::vector<uint8_t>(0x80000, 0x11));
    }
};

QTEST_MAIN(LaunchTest)
#include "launch_test.moc"
