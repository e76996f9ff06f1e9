// The editor's whole road, in order: load a ROM, the picker appears, choose on the sheet, set
// the mirroring and the palette, paint single cells and 2 x 2 blocks, pick cells back, scroll,
// save, load the saved file again; and the refusals after a load that must change nothing.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "editor_fixture.h"
#include "map/rom_layout.h"
#include "support/tile_entries.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;
using namespace std::string_literals;

// Walks one editor session from the first load to the closing of the main window, each step
// starting from the state the last one left. Presses go to the picker and the map; the results are
// read from the session's planes, the drawn surfaces, the screen and the saved file. A listener
// records the picker's entry at each rebuild of the preview, so the number and order of the
// rebuilds are checked too. Steps that change the picker for their own use set it back where later
// ones depend on it. The metatype makes a tile entry usable as a column of test data.
Q_DECLARE_METATYPE(vormel::TTileEntry)

namespace vormel {
// Failure messages of QCOMPARE.
char* toString(const TTileEntry& E) {
    // QCOMPARE finds this overload through the namespace of TTileEntry, and frees the returned
    // string itself.
    return QTest::toString(QString("tile %1 palette %2 flip x %3 flip y %4 priority %5")
                               .arg(E.Tile)
                               .arg(E.Palette)
                               .arg(E.FlipX)
                               .arg(E.FlipY)
                               .arg(E.Priority));
}
}  // namespace vormel

namespace {

// Reads a cell from its two bytes as the session holds them now. DecodeTileEntry takes the high
// byte first, the reverse of SetCell and of the test tables. The high byte holds Flip Y 0x80, Flip
// X 0x40, priority 0x20, palette 0x1C and tile bits 8 and 9 in 0x03.
TTileEntry CellEntry(int Col, int Row) {
    TTileEntry E;
    DecodeTileEntry(E, Session().MapPlanes().MapHigh[CellIndex(Col, Row)],
                    Session().MapPlanes().MapLow[CellIndex(Col, Row)]);
    return E;
}

// Compares the cell's 8 x 8 pixels on the map surface with the entry; col and row are cells,
// turned into pixels here.
bool MapShows(int Col, int Row, const TTileEntry& E) {
    return ShowsEntry(Session().MapSurface().Pixels().Pixels, MapSurfaceWidth, 8 * Col, 8 * Row, E);
}

// Holds the surface against the planes, all 32 x 256 cells. It catches a cell written but not
// redrawn, and one redrawn without having been written.
bool WholeMapDrawn() {
    for (int Row = 0; Row < MapRows; ++Row) {
        for (int Col = 0; Col < MapColumns; ++Col) {
            if (!MapShows(Col, Row, CellEntry(Col, Row))) return false;
        }
    }
    return true;
}

// A template because the map surface and the preview surface are of different types. The pixels
// are copied out, as the editor goes on drawing into the surface that a later check is compared
// with.
template <typename TAnySurface>
std::vector<uint32_t> SurfaceCopy(const TAnySurface& Surface) {
    TSurface S = Surface.Pixels();
    return std::vector<uint32_t>(S.Pixels, S.Pixels + S.Width * S.Height);
}

// Each control that really changes rebuilds the preview, so a test that counts rebuilds must clear
// the list after this call. Left out, TwoByTwo also unticks a box that was still set.
void SetPicker(int Tile, bool FlipX, bool FlipY, const QString& Palette, bool TwoByTwo = false) {
    ChooseTile(Tile);
    Form2()->CheckBox1->setChecked(FlipX);
    Form2()->CheckBox2->setChecked(FlipY);
    Form2()->CheckBox3->setChecked(TwoByTwo);
    Form2()->Edit1->setText(Palette);
}

// The coordinates are map pixels, not window pixels: up to (255, 2047), wherever the map is
// scrolled.
void PressMap(Qt::MouseButton Button, int x, int y) {
    Click(Form1()->PaintBox1, Button, QPoint(x, y));
}

}  // namespace

class RoadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::string Rom;
    // The planes written into Rom at the start, which the first load must reproduce.
    TMapPlanes Loaded{};
    std::vector<TTileEntry> Rebuilds;  // Form2()->PickerEntry at every rebuild of the preview

private slots:
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        Loaded = MakeVariedPlanes();
        Rom = Editor->WriteRomAndGraphics("map.smc", Loaded);
        // Connected before the first load, so the rebuild at the picker's first showing is
        // counted. The entry is copied at the signal, which preserves states that last only until
        // the next control changes.
        connect(Form2(), &TForm2::PreviewRebuilt, this,
                [this] { Rebuilds.push_back(Form2()->PickerEntry); });
    }
    void cleanupTestCase() { Editor.reset(); }
    void init() {
        Editor->Errors.clear();
        // Each step of the road also runs alone: it then starts from the loaded ROM.
        if (Session().RomLoaded() != 1 &&
            QTest::currentTestFunction() != "loadShowsMapAndPicker"s) {
            // The first step is left out because it does this load itself and counts the rebuild
            // it causes.
            Editor->Load(Rom);
        }
        // Comes last, since the load above can show the picker and so add a rebuild.
        Rebuilds.clear();
    }
    // Steps that provoke an error check it and clear the list themselves; what is left here was
    // not expected.
    void cleanup() { QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n'))); }

    void loadShowsMapAndPicker() {
        Editor->Load(Rom);
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        QVERIFY(Form2()->isVisible());
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        QVERIFY(std::equal(std::begin(Session().TileStore().Bytes),
                           std::end(Session().TileStore().Bytes), MakeTestGraphics().begin()));
        QVERIFY(WholeMapDrawn());
        // The current entry is the last one drawn, and drawing the whole map ends at the bottom
        // right cell.
        QCOMPARE(Session().CurrentEntry(), CellEntry(31, 255));
        QCOMPARE(OpenDescriptorsOf(Rom), 0);
        QCOMPARE(OpenDescriptorsOf(Editor->File("graphics.bin")), 0);
        // The first showing previews tile 117, unmirrored, in palette 7.
        QCOMPARE(Rebuilds.size(), size_t{1});
        QCOMPARE(Form2()->PickerEntry, Entry(117, 7));
        QVERIFY(PreviewShows(Entry(117, 7)));
        // The sheet holds the tile set in the palette box's palette, tile 16 r + c at column c,
        // row r; with Grey, in grey as the tile set is, one level per colour number.
        QCOMPARE(Form2()->Label2->text(), QString("Tile 0x075"));
        for (bool Grey : {false, true}) {
            Form2()->CheckBox4->setChecked(Grey);
            const QImage Sheet = Form2()->Image1->Picture();
            // 16 columns and 64 rows of 8-pixel tiles: 128 x 512 for the 1024 tiles.
            QCOMPARE(Sheet.size(), QSize(128, 512));
            QCOMPARE(Form2()->Image1->size(), QSize(128, 512));
            for (int Tile : {0, 33, 117, 1023}) {
                // The store keeps one byte per pixel, 64 per tile, so this is the pixel at x 5, y
                // 2. For tile 33, at column 1 and row 2, the same pixel is at (13, 18) on the
                // sheet.
                int v = Session().TileStore().Bytes[64 * Tile + 8 * 2 + 5];
                // Colour numbers 0 to 15 times 17 spread evenly over greys 0 to 255. The mask
                // drops the alpha byte, which is not compared.
                QCOMPARE(Sheet.pixel(8 * (Tile % 16) + 5, 8 * (Tile / 16) + 2) & 0xFFFFFFu,
                         Grey ? qRgb(17 * v, 17 * v, 17 * v) & 0xFFFFFFu
                              : ExpectedPixel(Entry(Tile, 7), 5, 2));
            }
        }
        Form2()->CheckBox4->setChecked(false);
        // Grey changes the sheet alone, so switching it on and off must not have rebuilt the
        // preview.
        QCOMPARE(Rebuilds.size(), size_t{1});
        // What the screen shows is the surface.
        QCoreApplication::processEvents();
        // The pending paint events have to run first, or the picture would be of a window not yet
        // painted.
        QImage Screen = ScreenOf(*Form1());
        for (QPoint P : {QPoint(0, 0), QPoint(13, 7), QPoint(255, 100)}) {
            QCOMPARE(Screen.pixel(Form1()->PaintBox1->mapTo(Form1(), P)) & 0xFFFFFFu,
                     Session().MapSurface().Pixels().At(P.x(), P.y()));
        }
        QImage Preview = ScreenOf(*Form2());
        QCOMPARE(Preview.pixel(Form2()->PaintBox1->mapTo(Form2(), QPoint(7, 7))) & 0xFFFFFFu,
                 Form2()->PreviewSurface.Pixels().At(7, 7));
    }

    void sheetPressChoosesTile_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("tile");
        QTest::newRow("top left") << QPoint(0, 0) << Qt::LeftButton << 0;
        QTest::newRow("bottom right") << QPoint(127, 511) << Qt::LeftButton << 1023;
        // Column 8 / 8 = 1 and row 16 / 8 = 2, so tile 16 * 2 + 1 = 33.
        QTest::newRow("(8, 16)") << QPoint(8, 16) << Qt::LeftButton << 33;
        // The row before already chose tile 33. One rebuild is still expected: a press on the
        // sheet rebuilds even when the tile stays the same.
        QTest::newRow("right button") << QPoint(8, 16) << Qt::RightButton << 33;
        QTest::newRow("middle button") << QPoint(127, 511) << Qt::MiddleButton << 1023;
    }

    void sheetPressChoosesTile() {
        QFETCH(QPoint, point);
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, tile);
        Click(Form2()->Image1, button, point);
        QCOMPARE(Session().SelectedTile(), tile);
        QCOMPARE(Rebuilds.size(), size_t{1});
        QCOMPARE(Form2()->PickerEntry, Entry(tile, 7));
        QVERIFY(PreviewShows(Entry(tile, 7)));
    }

    void checkBoxesRebuildOncePerChange() {
        ChooseTile(200);
        Rebuilds.clear();
        // (5, 8) hits the box's indicator, so the change comes from a real click and not from the
        // setter.
        Click(Form2()->CheckBox1, Qt::LeftButton, QPoint(5, 8));
        Click(Form2()->CheckBox2, Qt::LeftButton, QPoint(5, 8));
        QCOMPARE(Rebuilds.size(), size_t{2});
        QCOMPARE(Rebuilds[0], Entry(200, 7, true, false));
        QCOMPARE(Rebuilds[1], Entry(200, 7, true, true));
        QVERIFY(PreviewShows(Entry(200, 7, true, true)));
        // Setting a box to the state it has raises nothing.
        Form2()->CheckBox1->setChecked(true);
        QCOMPARE(Rebuilds.size(), size_t{2});
        // Both mirrors are switched off again for the steps that follow.
        Click(Form2()->CheckBox1, Qt::LeftButton, QPoint(5, 8));
        Click(Form2()->CheckBox2, Qt::LeftButton, QPoint(5, 8));
        QCOMPARE(Rebuilds.back(), Entry(200, 7));
    }

    void typingRebuildsOncePerChange() {
        ChooseTile(200);
        Rebuilds.clear();
        Form2()->Edit1->setFocus();
        Form2()->Edit1->selectAll();
        QTest::keyClick(Form2()->Edit1, Qt::Key_Backspace);
        QTest::keyClicks(Form2()->Edit1, "12");
        // Backspace empties the box, which counts as palette 0; then come "1" and "12". Each
        // keystroke is one change and one rebuild.
        QCOMPARE(Rebuilds.size(), size_t{3});
        QCOMPARE(Rebuilds[0].Palette, uint8_t{0});
        QCOMPARE(Rebuilds[1].Palette, uint8_t{1});
        QCOMPARE(Rebuilds[2].Palette, uint8_t{12});
        // As a placed cell shows it: palette 12 lands as palette 4 with the priority bit.
        QVERIFY(PreviewShows(Entry(200, 4)));
        Form2()->Edit1->setText("-1");
        // The palette is added into the high byte from bit 2 up: 255 * 4 = 0x3FC, of which the
        // byte keeps 0xFC, that is both mirrors, priority and palette 7.
        QCOMPARE(Form2()->PickerEntry.Palette, uint8_t{255});
        // 255 carries into both mirror bits: palette 7, mirrored both ways.
        QVERIFY(PreviewShows(Entry(200, 7, true, true)));
        Form2()->Edit1->setText("-1");
        // Three from typing and one from the first "-1"; setting the same text again changes
        // nothing.
        QCOMPARE(Rebuilds.size(), size_t{4});
        QCOMPARE(Form2()->Edit1->text(), QString("-1"));  // kept as typed
        Form2()->Edit1->setText("7");
    }

    void placeOneCell_data() {
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("flipX");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<TTileEntry>("drawn");
        // 117 is 0x75, and palette 7 gives 7 * 4 = 0x1C in the high byte.
        QTest::newRow("117 in palette 7 at the top left")
            << 117 << false << "7" << QPoint(0, 0) << 0x75 << 0x1C << Entry(117, 7);
        // 300 is 0x12C: 0x2C in the low byte and 1 in the high one. 8 * 4 = 0x20 is the priority
        // bit, so the high byte is 0x21 and the cell is drawn in palette 0.
        QTest::newRow("palette 8 sets priority")
            << 300 << false << "8" << QPoint(20, 9) << 0x2C << 0x21 << Entry(300, 0);
        // Flip X is 0x40 and palette 16 adds 16 * 4 = 0x40, which carries into 0x80, Flip Y. With
        // tile bits 3 the byte is 0x83. An OR in place of the addition would give 0x43.
        QTest::newRow("Flip X with palette 16 lands as Flip Y")
            << 1023 << true << "16" << QPoint(255, 2047) << 0xFF << 0x83
            << Entry(1023, 0, false, true);
        QTest::newRow("text that is no number")
            << 5 << false << "abc" << QPoint(64, 64) << 0x05 << 0x00 << Entry(5, 0);
    }

    void placeOneCell() {
        QFETCH(int, tile);
        QFETCH(bool, flipX);
        QFETCH(QString, palette);
        QFETCH(QPoint, point);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(TTileEntry, drawn);
        SetPicker(tile, flipX, false, palette);
        // The expectation starts from the map as it is and changes one cell, so a stray write
        // elsewhere fails the comparison.
        TMapPlanes Expected = Session().MapPlanes();
        int k = CellIndex(point.x() / 8, point.y() / 8);
        Expected.MapLow[k] = static_cast<uint8_t>(low);
        Expected.MapHigh[k] = static_cast<uint8_t>(high);

        PressMap(Qt::LeftButton, point.x(), point.y());

        QVERIFY(SamePlanes(Session().MapPlanes(), Expected));
        QVERIFY(WholeMapDrawn());
        QVERIFY(MapShows(point.x() / 8, point.y() / 8, drawn));
        QCoreApplication::processEvents();
        // The cell's top left pixel; adding 7 reaches its last one. A press at (20, 9) is in cell
        // (2, 1), so the pixel looked at on screen is (23, 15).
        QPoint Corner(8 * (point.x() / 8), 8 * (point.y() / 8));
        QCOMPARE(
            ScreenOf(*Form1()).pixel(Form1()->PaintBox1->mapTo(Form1(), Corner + QPoint(7, 7))) &
                0xFFFFFFu,
            Session().MapSurface().Pixels().At(Corner.x() + 7, Corner.y() + 7));
        // The press on the last row needs the map scrolled to its end; later steps start from the
        // top.
        Form1()->VertScrollBar()->setValue(0);
    }

    void placeOverPriorityClearsIt() {
        int k = CellIndex(3, 3);
        SetCell(3, 3, 0x10, 0x3C);  // palette 7 with priority
        SetPicker(10, false, false, "7");
        PressMap(Qt::LeftButton, 24, 24);
        // Tile 10 has no high bits, so 7 * 4 = 0x1C is the whole byte. Placing replaces the old
        // byte and does not merge with its priority bit.
        QCOMPARE(Session().MapPlanes().MapHigh[k], uint8_t{0x1C});
    }

    // The block: the pressed cell, below, below right, right; only cells inside the map.
    void placeTwoByTwo_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QList<int>>("cells");
        // Column 100 / 8 = 12, row 200 / 8 = 25: cell 25 * 32 + 12 = 812. Below it is 844, below
        // right 845, right 813.
        QTest::newRow("column 12, row 25") << QPoint(100, 200) << QList<int>{812, 844, 845, 813};
        // At column 31 the right half would run on into the next row's first cells, so just 351
        // and the cell below it, 383, are written.
        QTest::newRow("last column") << QPoint(250, 80) << QList<int>{351, 383};
        QTest::newRow("last row") << QPoint(30, 2045) << QList<int>{8163, 8164};
        QTest::newRow("last cell") << QPoint(255, 2047) << QList<int>{8191};
    }

    void placeTwoByTwo() {
        QFETCH(QPoint, point);
        QFETCH(QList<int>, cells);
        SetPicker(600, true, false, "9", true);
        TMapPlanes Expected = Session().MapPlanes();
        // Palette 9 carries into the priority bit of the first cell only.
        const uint8_t First = 0x40 + 36 + 2, Others = First & ~0x20;
        // Tile 600 is 0x258: low byte 0x58, tile bits 2. Flip X and palette 9 give 0x40 + 36 + 2 =
        // 0x66 for the pressed cell; the others lose the priority bit and get 0x46.
        for (int i = 0; i < cells.size(); ++i) {
            Expected.MapLow[cells[i]] = 600 & 0xFF;
            Expected.MapHigh[cells[i]] = i == 0 ? First : Others;
        }
        PressMap(Qt::LeftButton, point.x(), point.y());
        QVERIFY(SamePlanes(Session().MapPlanes(), Expected));
        QVERIFY(WholeMapDrawn());
        // The cells are listed in writing order, and the last one written is the entry the session
        // keeps.
        QCOMPARE(Session().CurrentEntry(), CellEntry(cells.back() % 32, cells.back() / 32));
        // Left ticked, it would make later single presses write blocks.
        Form2()->CheckBox3->setChecked(false);
    }

    // Pick takes the cell's entry into the picker; every real change of a control rebuilds the
    // preview at once, passing through the old tile and through palette 0.
    void pickCascade_data() {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<bool>("boxX");  // the picker before the pick
        QTest::addColumn<bool>("boxY");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<TTileEntry>>("rebuilds");
        QTest::addColumn<QString>("finalText");
        QTest::addColumn<TTileEntry>("shown");
        TTileEntry Picked = Entry(1023, 7, true, true);
        // High byte 0xDF is both mirrors, palette 7 and tile bits 3. The boxes change first, still
        // with tile 5 and palette 12; then the tile becomes 1023, and the text passes through
        // palette 0 to 7.
        QTest::newRow("both mirrors, tile 1023, palette 7")
            << 0xFF << 0xDF << false << false << "12"
            << QList<TTileEntry>{Entry(5, 12, true, false), Entry(5, 12, true, true),
                                 Entry(1023, 0, true, true), Entry(1023, 7, true, true)}
            << "7" << Picked;
        // No control changes, so no rebuild is signalled, yet the tile goes from 5 to 32 and the
        // preview must show it.
        QTest::newRow("nothing changes")
            << 0x20 << 0x00 << false << false << "0" << QList<TTileEntry>{} << "0" << Entry(32, 0);
        // 0x08 is palette 2 without mirrors. Flip Y goes while tile 5 and palette 5 still stand,
        // then tile 16 appears with palette 0 and after that with 2.
        QTest::newRow("only Flip Y goes")
            << 0x10 << 0x08 << false << true << "5"
            << QList<TTileEntry>{Entry(5, 5, false, false), Entry(16, 0), Entry(16, 2)} << "2"
            << Entry(16, 2);
        // The text stays "0", so Flip X is the one change signalled, and it still carries the old
        // tile 5. The preview must nevertheless end on tile 0x144.
        QTest::newRow("palette text already 0")
            << 0x44 << 0x41 << false << false << "0" << QList<TTileEntry>{Entry(5, 0, true, false)}
            << "0" << Entry(0x144, 0, true, false);
    }

    void pickCascade() {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(bool, boxX);
        QFETCH(bool, boxY);
        QFETCH(QString, text);
        QFETCH(QList<TTileEntry>, rebuilds);
        QFETCH(QString, finalText);
        QFETCH(TTileEntry, shown);
        SetCell(7, 40, static_cast<uint8_t>(low), static_cast<uint8_t>(high));
        SetPicker(5, boxX, boxY, text);
        TMapPlanes Before = Session().MapPlanes();
        std::vector<uint32_t> Surface = SurfaceCopy(Session().MapSurface());
        // SetPicker has just caused rebuilds of its own; the list must hold those of the pick
        // alone.
        Rebuilds.clear();

        PressMap(Qt::RightButton, 7 * 8 + 2, 40 * 8 + 5);

        // The whole sequence is compared, so a missing, extra or reordered step fails even when
        // the end state is right.
        QCOMPARE(QList<TTileEntry>(Rebuilds.begin(), Rebuilds.end()), rebuilds);
        QCOMPARE(Form2()->CheckBox1->isChecked(), shown.FlipX == 1);
        QCOMPARE(Form2()->CheckBox2->isChecked(), shown.FlipY == 1);
        QCOMPARE(Form2()->Edit1->text(), finalText);
        QCOMPARE(Session().SelectedTile(), static_cast<int>(shown.Tile));
        QVERIFY(PreviewShows(shown));
        // Picking only reads: neither the planes nor the map's pixels may differ afterwards.
        QVERIFY(SamePlanes(Session().MapPlanes(), Before));
        QVERIFY(SurfaceCopy(Session().MapSurface()) == Surface);
    }

    void middleButtonPicksLikeRight() {
        SetPicker(5, false, false, "7");
        PressMap(Qt::MiddleButton, 8 * 5, 8 * 9);
        TTileEntry Cell = CellEntry(5, 9);
        QCOMPARE(Session().SelectedTile(), static_cast<int>(Cell.Tile));
        // The number includes the priority bit as 8 more, so the box can show 8 to 15 for a cell
        // drawn in palette 0 to 7.
        QCOMPARE(Form2()->Edit1->text(), QString::number(PaletteNumberOf(Cell)));
        QCOMPARE(Form2()->CheckBox1->isChecked(), Cell.FlipX == 1);
        QCOMPARE(Form2()->CheckBox2->isChecked(), Cell.FlipY == 1);
    }

    void pickThenPlaceCopiesTheCell() {
        int To = CellIndex(9, 60);
        SetCell(2, 50, 0x31, 0xF6);  // both mirrors, priority, palette 5, tile bits 2
        PressMap(Qt::RightButton, 2 * 8, 50 * 8);
        PressMap(Qt::LeftButton, 9 * 8, 60 * 8);
        QCOMPARE(Session().MapPlanes().MapLow[To], uint8_t{0x31});
        // The priority bit too: the palette box got 5 + 8.
        QCOMPARE(Form2()->Edit1->text(), QString("13"));
        // The box's 13 gives 13 * 4 = 0x34, priority and palette 5 together; with both mirrors
        // 0xC0 and tile bits 2 this is 0xF6 again.
        QCOMPARE(Session().MapPlanes().MapHigh[To], uint8_t{0xF6});
        QVERIFY(MapShows(9, 60, Entry(0x231, 5, true, true)));
    }

    // A press through the window lands on the map pixel shown there, whatever the scrolling.
    void scrolledPressReachesMapPixel() {
        QScrollBar* Bar = Form1()->VertScrollBar();
        Bar->setValue(0);
        Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // One step of the bar is 24 pixels, three rows of cells.
        QCOMPARE(Bar->value(), 24);
        Bar->setValue(800);
        QCoreApplication::processEvents();
        // With the bar at 800, the viewport's point (50, 0) shows map pixel (50, 800), which is
        // column 6, row 100.
        QWidget* Viewport = Form1()->ScrollBox()->viewport();
        QPoint Top = Viewport->mapTo(Form1(), QPoint(50, 0));
        QCOMPARE(ScreenOf(*Form1()).pixel(Top) & 0xFFFFFFu,
                 Session().MapSurface().Pixels().At(50, 800));
        SetPicker(5, false, false, "7");
        // Sent to the window and not to the paint box, so Qt itself must find the widget and its
        // scrolled position under the point.
        QTest::mouseClick(Form1()->windowHandle(), Qt::RightButton, {}, Top);
        QCOMPARE(Session().SelectedTile(), static_cast<int>(CellEntry(6, 100).Tile));
        Bar->setValue(0);
    }

    // The close button hides the picker without closing it; View > Tiles shows it again as it
    // was.
    void pickerStaysOpen() {
        const TBrush Brush = Session().Brush();
        // close() returns false because the picker refuses to close, although it disappears from
        // the screen.
        QVERIFY(!Form2()->close());
        QVERIFY(!Form2()->isVisible());
        Form1()->Tiles1->trigger();
        QVERIFY(Form2()->isVisible());
        QVERIFY(Session().Brush() == Brush);
    }

    // A file of 4096 bytes is too short to be a ROM. The refusal must name it, leave its bytes
    // alone and not disturb the map in memory.
    void refusedSaveChangesNothing() {
        std::string Short = Editor->File("short.smc");
        WriteFile(Short, std::vector<uint8_t>(4096, 0x22));
        TMapPlanes Before = Session().MapPlanes();
        std::vector<uint32_t> Surface = SurfaceCopy(Session().MapSurface());
        Editor->SaveInto(Short);
        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(Editor->Errors[0].contains("short.smc"), qPrintable(Editor->Errors[0]));
        // Cleared after the check, or cleanup would fail the step for the error it wanted.
        Editor->Errors.clear();
        QVERIFY(ReadFile(Short) == std::vector<uint8_t>(4096, 0x22));
        QVERIFY(SamePlanes(Session().MapPlanes(), Before));
        QVERIFY(SurfaceCopy(Session().MapSurface()) == Surface);
    }

    // Save, then load the saved file: the same planes and pixels; the file changed only in the
    // old streams, the new streams and the pointer fields.
    void saveAndLoadAgain() {
        std::vector<uint8_t> Original = ReadFile(Rom);
        TMapPlanes Edited = Session().MapPlanes();
        std::vector<uint32_t> Surface = SurfaceCopy(Session().MapSurface());
        // The lengths of the old streams as the load read them. They are fetched before the save
        // and mark how many bytes it has to clear.
        uint32_t OldLow = Session().LowConsumed(), OldHigh = Session().HighConsumed();
        TRomRecipe Recipe = TestRomRecipe();
        QVERIFY(WholeMapDrawn());

        Editor->Save();
        QVERIFY(SamePlanes(Session().MapPlanes(), Edited));
        QVERIFY(SurfaceCopy(Session().MapSurface()) == Surface);
        QCOMPARE(OpenDescriptorsOf(Rom), 0);

        std::vector<uint8_t> Saved = ReadFile(Rom);
        QCOMPARE(Saved.size(), Original.size());
        TRomStream Stream{Saved, 0};
        TPointerBlock Pointers = ReadPointerBlock(Stream);
        QCOMPARE(Pointers.LowOffset, FreeSpaceStart);  // the first free bytes of bank 0x10
        int32_t OldLowAt = RomToFileOffset(Recipe.PlaneBank, Recipe.LowPointer);
        int32_t OldHighAt = RomToFileOffset(Recipe.PlaneBank, Recipe.HighPointer);
        // A half-open range: From belongs to it, From + Length does not.
        auto Inside = [](int64_t i, int64_t From, int64_t Length) {
            return i >= From && i < From + Length;
        };
        // Each byte falls into one of three groups. The old streams must be zero. The room for two
        // new streams, the two pointer fields and the bank byte may differ and are proved by the
        // load below. The rest must equal the original file.
        for (int64_t i = 0; i < static_cast<int64_t>(Saved.size()); ++i) {
            if (Inside(i, OldLowAt, OldLow) || Inside(i, OldHighAt, OldHigh)) {
                QCOMPARE(Saved[i], uint8_t{0});
            } else if (!Inside(i, Pointers.LowOffset, 2 * MaxEncodedLength) &&
                       !Inside(i, LowPointerOffset, 2) && !Inside(i, HighPointerOffset, 2) &&
                       i != PlaneBankOffset) {
                if (Saved[i] != Original[i]) QFAIL(qPrintable(QString("byte %1 changed").arg(i)));
            }
        }

        // Spoils the low byte of each cell in memory, so the planes can match afterwards only if
        // they really came from the file.
        for (int k = 0; k < MapCells; ++k) {
            Session().SetCellBytes({k % MapColumns, k / MapColumns}, 0x55,
                                   Session().MapPlanes().MapHigh[k]);
        }
        Editor->Load(Rom);
        QVERIFY(SamePlanes(Session().MapPlanes(), Edited));
        QVERIFY(SurfaceCopy(Session().MapSurface()) == Surface);
        // A second save of the unchanged map writes the same file.
        Editor->Save();
        // The streams must come out the same and land at the same place again, although the map's
        // earlier streams now occupy it.
        QVERIFY(ReadFile(Rom) == Saved);
    }

    // A load after the first keeps the picker's controls and brush (no FormShow, no rebuild);
    // its sheet and preview show the tiles and palette of the new load.
    void laterLoadLeavesPickerAlone() {
        Form2()->Edit1->setText("7");  // a palette that shows the tiles
        Rebuilds.clear();
        const QImage Sheet = Form2()->Image1->Picture();
        const TBrush Brush = Session().Brush();
        // A different tile set under the same name, so a sheet or preview kept from the last load
        // would show.
        WriteFile(Editor->File("graphics.bin"), MakeTestGraphics(9));
        Editor->Load(Rom);
        QVERIFY(std::equal(std::begin(Session().TileStore().Bytes),
                           std::end(Session().TileStore().Bytes), MakeTestGraphics(9).begin()));
        QVERIFY(WholeMapDrawn());
        // The picker is already open, so a later load must not go through its first showing again,
        // which would signal a rebuild.
        QVERIFY(Rebuilds.empty());
        QVERIFY(Session().Brush() == Brush);
        QVERIFY(Form2()->Image1->Picture() != Sheet);
        QCOMPARE(Form2()->Image1->Picture(), Form2()->SheetPicture());
        // The preview shows the entry as a placed cell would, after the carries, so the picker's
        // raw palette number is converted first.
        QVERIFY(PreviewShows(AsPlaced(Form2()->PickerEntry)));
        QVERIFY(Form2()->isVisible());
    }

    void refusedLoadAfterLoadChangesNothing_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("ROM too short") << "short rom";
        QTest::newRow("pointers outside the file") << "bad pointers";
        QTest::newRow("stream runs off the end") << "open stream";
        QTest::newRow("no graphics.bin") << "no graphics";
        QTest::newRow("short graphics.bin") << "short graphics";
    }

    void refusedLoadAfterLoadChangesNothing() {
        QFETCH(QString, problem);
        // The state to keep: edits, the picker as the user left it.
        PressMap(Qt::LeftButton, 40, 40);
        Form2()->Edit1->setText("3");
        // Copies, not references: the session's own objects are what a failed load might have
        // altered.
        TMapPlanes Planes = Session().MapPlanes();
        TPaletteTable Palette = Session().PaletteTable();
        std::vector<uint8_t> Tiles(std::begin(Session().TileStore().Bytes),
                                   std::end(Session().TileStore().Bytes));
        std::vector<uint32_t> Surface = SurfaceCopy(Session().MapSurface()),
                              Preview = SurfaceCopy(Form2()->PreviewSurface);
        uint32_t Low = Session().LowConsumed(), High = Session().HighConsumed();
        int Tile = Session().SelectedTile();

        std::string Bad = Editor->File("bad.smc");
        std::string Graphics = Editor->File("graphics.bin");
        // Kept in memory, not by copy_file: mingw's calls every two existing files the same one
        // (its stat() has no inode numbers on Windows) and refuses to overwrite.
        const std::vector<uint8_t> GraphicsBytes = ReadFile(Graphics);
        TRomRecipe Recipe = TestRomRecipe();
        if (problem == "short rom") {
            WriteFile(Bad, std::vector<uint8_t>(0x20000, 0x11));
        } else if (problem == "bad pointers") {
            // Bank 0x20 begins beyond 0x100000 in a ROM file, far past the 0x30000 bytes of this
            // one.
            Recipe.Size = 0x30000;
            Recipe.PlaneBank = 0x20;
            WriteFile(Bad, BuildRom(Recipe));
        } else if (problem == "open stream") {
            // Bank 0x0F at 0xF000 is file offset 0x7F200, 4096 bytes before the end. Literals
            // yield no more bytes than they take up, so the 8192 cells of a plane cannot be
            // filled.
            Recipe.Size = 0x80200;
            Recipe.Filler = 0x05;  // literals of six bytes that never reach the end of the plane
            Recipe.PlaneBank = 0x0F;
            Recipe.LowPointer = 0xF000;
            WriteFile(Bad, BuildRom(Recipe));
        } else if (problem == "no graphics") {
            // The ROM itself is good here, so the tiles are the one reason left to refuse the
            // load.
            Bad = Rom;
            std::filesystem::remove(Graphics);
        } else {
            Bad = Rom;
            // One byte less than the 1024 * 64 = 65536 that the tile set needs.
            WriteFile(Graphics, std::vector<uint8_t>(65535, 1));
        }

        Editor->Load(Bad);

        QCOMPARE(Editor->Errors.size(), 1);
        // The message must name the file at fault, which is not the chosen ROM when the tiles are
        // the problem.
        QString Named = problem.contains("graphics") ? "graphics.bin" : "bad.smc";
        QVERIFY2(Editor->Errors[0].contains(Named), qPrintable(Editor->Errors[0]));
        Editor->Errors.clear();
        // Put back for the steps that follow, from the bytes read before the file was removed or
        // shortened.
        WriteFile(Graphics, GraphicsBytes);
        QCOMPARE(OpenDescriptorsOf(Bad), 0);
        QVERIFY(SamePlanes(Session().MapPlanes(), Planes));
        QVERIFY(std::memcmp(&Session().PaletteTable(), &Palette, sizeof Palette) == 0);
        QVERIFY(std::equal(Tiles.begin(), Tiles.end(), std::begin(Session().TileStore().Bytes)));
        QVERIFY(SurfaceCopy(Session().MapSurface()) == Surface);
        QVERIFY(SurfaceCopy(Form2()->PreviewSurface) == Preview);
        QCOMPARE(Session().LowConsumed(), Low);
        QCOMPARE(Session().HighConsumed(), High);
        QCOMPARE(Session().SelectedTile(), Tile);
        QCOMPARE(Form2()->Edit1->text(), QString("3"));
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        QVERIFY(Form2()->isVisible());
    }

    // Last: closing the main window ends the message loop although the picker is still open.
    void closingMainWindowEndsProgram() {
        QVERIFY(Form2()->isVisible());
        // The timer fires once the loop below is running, so the close happens inside it, as it
        // would for a user.
        QTimer::singleShot(0, Form1(), [] { Form1()->close(); });
        // Only a guard against a loop that would never end; it decides nothing when all is well.
        QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(1); });
        // 0 means the editor ended the loop itself; the guard's exit would return 1. The picker,
        // still visible, must not keep the loop alive.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(Form2()->isVisible());
    }
};

// The slots run in the order they are declared, which is the order of the road: new steps belong
// where their starting state fits, before the one that closes the window.
QTEST_MAIN(RoadTest)
#include "road_test.moc"
