// Seeing what you edit, through the real windows: the status line for the cell under the
// pointer, the zoom and the grid, the outline and preview of the picker, the map area before the
// first load, and both windows fitted into a small screen.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <cstring>

#include "editor_fixture.h"
#include "support/tile_entries.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;
using namespace std::string_literals;

namespace {

// The pointer moved over a pixel of PaintBox1 (the map scrolled to its top) with no button held.
void Hover(QPoint BoxPixel) {
    // The scroll is set and its pending events are handled before the move is sent, so the pixel
    // is looked up with the map already in place. A scroll position set earlier does not survive
    // this call.
    Form1()->VertScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QTest::mouseMove(Form1()->windowHandle(), WindowPoint(BoxPixel));
}

// Pending events are handled first so that the picture has the repaints caused by the step before
// it.
QImage Screen() {
    QCoreApplication::processEvents();
    return ScreenOf(*Form1());
}

// Takes a pixel of the box as drawn, so callers multiply by the zoom themselves. The mask drops
// the alpha byte of QImage's 0xAARRGGBB: opaque black 0xFF000000 becomes 0, which can be compared
// with the surface's own pixels.
uint32_t ScreenAt(const QImage& Shot, QPoint BoxPixel) {
    return Shot.pixel(WindowPoint(BoxPixel)) & 0xFFFFFFu;
}

}  // namespace

class ViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::string Rom;

    // Windows of their own on a screen whose available area is Area, the test ROM loaded.
    void LoadIntoFreshEditor(QRect Area) {
        Editor.reset();
        Editor = std::make_unique<TEditorFixture>(Area);
        WriteFiles();
        Editor->Load(Rom);
    }
    void WriteFiles() { Rom = Editor->WriteRomAndGraphics("map.smc", MakeVariedPlanes()); }

private slots:
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        WriteFiles();
    }
    void cleanupTestCase() { Editor.reset(); }
    void init() {
        Editor->Errors.clear();
        if (Session().RomLoaded() != 1 &&
            QTest::currentTestFunction() != "placeholderUntilTheFirstLoad"s) {
            Editor->Load(Rom);
        }
    }
    void cleanup() { QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n'))); }

    // First: only a window started without a ROM shows it.
    void placeholderUntilTheFirstLoad() {
        QImage Before = Screen();
        bool Lettered = false;
        for (int x = 0; x < 256 && !Lettered; ++x) {
            for (int y = 0; y < 64 && !Lettered; ++y) Lettered = ScreenAt(Before, {x, y}) != 0;
        }
        QVERIFY(Lettered);
        QCOMPARE(ScreenAt(Before, {0, 0}), 0u);
        Editor->Load(Rom);
        QImage After = Screen();
        for (int y = 0; y < 64; y += 5) {
            for (int x = 0; x < 256; x += 3) {
                QCOMPARE(ScreenAt(After, {x, y}), Session().MapSurface().Pixels().At(x, y));
            }
        }
    }

    void statusLineNamesTheCellUnderThePointer_data() {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<QString>("text");
        const QString Cell = QString::fromUtf8("Cell 14, 60 \u00B7 ");
        // The high byte holds tile bits 8 and 9 in its low two bits, then three palette bits, then
        // priority 0x20, flip X 0x40 and flip Y 0x80. Here 0x14 is 5 << 2, so palette 5 and no
        // high tile bits.
        QTest::newRow("plain") << 0x14 << 0x95
                               << Cell + QString::fromUtf8("tile 0x095 \u00B7 palette 5");
        QTest::newRow("flip X") << 0x40 << 0x01
                                << Cell + QString::fromUtf8(
                                              "tile 0x001 \u00B7 palette 0 \u00B7 flip X");
        QTest::newRow("flip Y") << 0x9E << 0x00
                                << Cell + QString::fromUtf8(
                                              "tile 0x200 \u00B7 palette 7 \u00B7 flip Y");
        // 0xE3 sets both flips, priority and the two high tile bits, and 0xFF fills the rest: tile
        // 0x3ff, palette 0. It also gives the longest text, the hardest case for the fit check.
        QTest::newRow("both, priority")
            << 0xE3 << 0xFF
            << Cell + QString::fromUtf8(
                          "tile 0x3ff \u00B7 palette 0 \u00B7 flip X and Y \u00B7 priority");
        QTest::newRow("priority") << 0x2C << 0x10
                                  << Cell + QString::fromUtf8(
                                                "tile 0x010 \u00B7 palette 3 \u00B7 priority");
    }
    void statusLineNamesTheCellUnderThePointer() {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(QString, text);
        // SetCell takes the low byte before the high one, the reverse of the columns above.
        SetCell(14, 60, static_cast<uint8_t>(low), static_cast<uint8_t>(high));
        // The pointer enters from the neighbouring cell because the row before left it in cell 14,
        // 60, and the line is renewed on a change of cell.
        Hover({8 * 13 + 6, 8 * 60 + 1});
        Hover({8 * 14 + 6, 8 * 60 + 1});  // row 60 is on the first screen of the 800-pixel map
        QCOMPARE(Form1()->StatusText(), text);
        // All of it can be read at 1x, where the window is only as wide as the map.
        const QLabel* Line = Form1()->statusBar()->findChild<QLabel*>();
        QVERIFY(Line != nullptr);
        // heightForWidth is the height the text needs when wrapped to the label's present width; a
        // larger value than the label's height would mean lines cut off.
        QVERIFY(Line->heightForWidth(Line->width()) <= Line->height());
        SetCell(14, 60, 0, 0);
    }

    // A place shows the new contents at once; a save's message stays until another cell.
    void statusLineFollowsEditsAndKeepsMessages() {
        ChooseTile(0x95);
        Form2()->CheckBox1->setChecked(false);
        Form2()->CheckBox2->setChecked(false);
        Form2()->Edit1->setText("5");
        Click(Form1()->PaintBox1, Qt::LeftButton, {8 * 3 + 2, 8 * 4 + 2});
        QCOMPARE(Form1()->StatusText(),
                 QString::fromUtf8("Cell 3, 4 \u00B7 tile 0x095 \u00B7 palette 5"));
        Editor->Save();
        QVERIFY(Form1()->StatusText().startsWith("Saved map.smc"));
        Hover({8 * 3 + 5, 8 * 4 + 5});
        QVERIFY(Form1()->StatusText().startsWith("Saved map.smc"));
        Hover({8 * 4 + 5, 8 * 4 + 5});
        QVERIFY(Form1()->StatusText().startsWith("Cell 4, 4"));
    }

    void zoomDrawsWholePixelsAndMapsClicks() {
        const int Width1x = Form1()->frameGeometry().width();
        QCOMPARE(Width1x, 280);
        Form1()->ZoomIn1->trigger();
        Form1()->ZoomIn1->trigger();
        QCOMPARE(Form1()->Zoom(), 3);
        QCOMPARE(Form1()->PaintBox1->size(), QSize(768, 6144));
        QCOMPARE(Form1()->frameGeometry().width(), 768 + 24);
        QCOMPARE(Form1()->maximumHeight() + Form1()->frameGeometry().height() - Form1()->height(),
                 3 * 2048 + 8);
        // Each map pixel is a 3 x 3 block on the screen, no smoothing.
        Form1()->VertScrollBar()->setValue(0);
        const QImage Shot = Screen();
        for (QPoint P : {QPoint(0, 0), QPoint(13, 7), QPoint(200, 150)}) {
            for (QPoint d : {QPoint(0, 0), QPoint(2, 1), QPoint(1, 2)}) {
                QCOMPARE(ScreenAt(Shot, P * 3 + d),
                         Session().MapSurface().Pixels().At(P.x(), P.y()));
            }
        }
        // A click and a drag land on the cells under the pointer.
        ChooseTile(77);
        Form2()->Edit1->setText("4");
        Click(Form1()->PaintBox1, Qt::LeftButton, {3 * (8 * 5) + 1, 3 * (8 * 7) + 23});
        QCOMPARE(Session().MapPlanes().MapLow[CellIndex(5, 7)], uint8_t{77});
        QWindow* Window = Form1()->windowHandle();
        Form1()->VertScrollBar()->setValue(0);
        Form1()->HorzScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QTest::mousePress(Window, Qt::LeftButton, {}, WindowPoint({3 * 8 * 1 + 4, 3 * 8 * 9 + 4}));
        QTest::mouseMove(Window, WindowPoint({3 * 8 * 6 + 4, 3 * 8 * 9 + 4}));
        QTest::mouseRelease(Window, Qt::LeftButton, {},
                            WindowPoint({3 * 8 * 6 + 4, 3 * 8 * 9 + 4}));
        for (int Col = 1; Col <= 6; ++Col) {
            QCOMPARE(Session().MapPlanes().MapLow[CellIndex(Col, 9)], uint8_t{77});
        }
        Hover({3 * 8 * 2 + 1, 3 * 8 * 9 + 1});
        QVERIFY2(Form1()->StatusText().startsWith("Cell 2, 9 "), qPrintable(Form1()->StatusText()));

        Form1()->ZoomIn1->trigger();
        QCOMPARE(Form1()->Zoom(), 4);
        QVERIFY(!Form1()->ZoomIn1->isEnabled());
        Form1()->ZoomIn1->trigger();
        QCOMPARE(Form1()->Zoom(), 4);
        Form1()->ActualSize1->trigger();
        QCOMPARE(Form1()->Zoom(), 1);
        QCOMPARE(Form1()->frameGeometry().width(), Width1x);
        QCOMPARE(Form1()->PaintBox1->size(), QSize(256, 2048));
        QVERIFY(Form1()->ZoomOut1->isEnabled());  // below 1x, see below
    }

    // Below 1x each screen pixel is the map pixel at its top-left; presses and the status line
    // still go by cell; the window keeps its 1x width.
    void zoomOutShowsTheTopLeftPixels_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("divide");
        QTest::newRow("1/2") << 1 << 2;
        QTest::newRow("1/4") << 2 << 4;
    }
    void zoomOutShowsTheTopLeftPixels() {
        QFETCH(int, steps);
        QFETCH(int, divide);
        Form1()->ActualSize1->trigger();
        for (int i = 0; i < steps; ++i) Form1()->ZoomOut1->trigger();
        QCOMPARE(Form1()->ZoomDivisor(), divide);
        QCOMPARE(Form1()->PaintBox1->size(), QSize(256 / divide, 2048 / divide));
        QCOMPARE(Form1()->frameGeometry().width(), 280);
        QCOMPARE(Form1()->ZoomOut1->isEnabled(), divide == 2);
        Form1()->VertScrollBar()->setValue(0);
        const QImage Shot = Screen();
        for (QPoint P : {QPoint(0, 0), QPoint(1, 1), QPoint(13, 7), QPoint(50, 200)}) {
            QCOMPARE(ScreenAt(Shot, P),
                     Session().MapSurface().Pixels().At(P.x() * divide, P.y() * divide));
        }
        const int Cell = 8 / divide;
        ChooseTile(77);
        Click(Form1()->PaintBox1, Qt::LeftButton, {Cell * 5 + Cell - 1, Cell * 7});
        QCOMPARE(Session().MapPlanes().MapLow[CellIndex(5, 7)], uint8_t{77});
        Hover({Cell * 9, Cell * 3 + 1});
        QVERIFY2(Form1()->StatusText().startsWith("Cell 9, 3 "), qPrintable(Form1()->StatusText()));
        Form1()->ActualSize1->trigger();
    }

    // Ctrl + wheel zooms around the pointer: the cell under it stays under it, and the status
    // line names it without a move of the mouse.
    void ctrlWheelZoomsAroundThePointer_data() {
        QTest::addColumn<int>("notches");  // away from the user: in
        QTest::newRow("in") << 1;
        QTest::newRow("out") << -1;
    }
    void ctrlWheelZoomsAroundThePointer() {
        QFETCH(int, notches);
        Form1()->ActualSize1->trigger();
        Form1()->VertScrollBar()->setValue(8 * 40);
        QCoreApplication::processEvents();
        QWidget* View = Form1()->ScrollBox()->viewport();
        const QPoint InView(8 * 12 + 4, 200);
        QTest::mouseMove(Form1()->windowHandle(), View->mapTo(Form1(), InView));
        QVERIFY2(Form1()->StatusText().startsWith("Cell 12, "), qPrintable(Form1()->StatusText()));
        const QPoint Box = Form1()->PaintBox1->mapFrom(View, InView);
        QWheelEvent Wheel(QPointF(Box), QPointF(Form1()->PaintBox1->mapToGlobal(Box)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form1()->PaintBox1, &Wheel);
        QCOMPARE(Form1()->Zoom() * 2 / Form1()->ZoomDivisor(), notches > 0 ? 4 : 1);
        QCoreApplication::processEvents();
        // The row stays under the pointer; the window takes the map's new width, so the
        // column does where the map scrolls sideways.
        const QPoint After = Form1()->PaintBox1->mapFrom(View, InView);
        const int Cell = 8 * Form1()->Zoom() / Form1()->ZoomDivisor();
        QCOMPARE(After.y() / Cell, Box.y() / 8);
        QVERIFY2(Form1()->StatusText().startsWith(
                     QString("Cell %1, %2 ").arg(After.x() / Cell).arg(Box.y() / 8)),
                 qPrintable(Form1()->StatusText()));
        Form1()->ActualSize1->trigger();
    }

    // Home and End scroll to the first and last row; the status line follows the pointer's cell.
    void homeAndEndScrollAndTheStatusFollows() {
        Form1()->ActualSize1->trigger();
        Hover({8 * 3 + 2, 8 * 2 + 2});
        QVERIFY(Form1()->StatusText().startsWith("Cell 3, 2 "));
        Form1()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1()));
        QTest::keyClick(Form1()->windowHandle(), Qt::Key_End);
        QCOMPARE(Form1()->VertScrollBar()->value(), Form1()->VertScrollBar()->maximum());
        const int Row = (Form1()->VertScrollBar()->value() + 8 * 2 + 2) / 8;
        QVERIFY2(Form1()->StatusText().startsWith(QString("Cell 3, %1 ").arg(Row)),
                 qPrintable(Form1()->StatusText()));
        QTest::keyClick(Form1()->windowHandle(), Qt::Key_Home);
        QCOMPARE(Form1()->VertScrollBar()->value(), 0);
        QVERIFY(Form1()->StatusText().startsWith("Cell 3, 2 "));
    }

    // A message of many lines keeps to the status line's two: the map's area stays as it is.
    void aLongMessageNeverShrinksTheMap() {
        const std::string Long = Editor->File(std::string(180, 'n') + ".smc");
        WriteFile(Long, ReadFile(Rom));
        const int Height = Form1()->ScrollBox()->viewport()->height();
        Editor->Load(Long);
        QVERIFY(Form1()->StatusText().size() > 180);
        QCoreApplication::processEvents();
        QCOMPARE(Form1()->ScrollBox()->viewport()->height(), Height);
        QCOMPARE(Form1()->frameGeometry().width(), 280);
        Editor->Load(Rom);
    }

    void gridIsDrawnOverTheMapOnly() {
        std::vector<uint32_t> Surface(Session().MapSurface().Pixels().Pixels,
                                      Session().MapSurface().Pixels().Pixels + 256 * 2048);
        Form1()->VertScrollBar()->setValue(0);
        Form1()->Grid1->trigger();
        QVERIFY(Form1()->Grid1->isChecked());
        const QImage Shot = Screen();
        int Differ = 0;
        for (int x = 0; x < 256; ++x) {
            Differ += ScreenAt(Shot, {x, 8}) != Session().MapSurface().Pixels().At(x, 8);
        }
        QVERIFY(Differ > 200);  // the line under row 0
        QCOMPARE(ScreenAt(Shot, {3, 3}), Session().MapSurface().Pixels().At(3, 3));
        QVERIFY(std::equal(Surface.begin(), Surface.end(), Session().MapSurface().Pixels().Pixels));
        Form1()->Grid1->trigger();
        QCOMPARE(ScreenAt(Screen(), {20, 8}), Session().MapSurface().Pixels().At(20, 8));
    }

    // The chosen tile is outlined on the sheet's screen, never in its picture; a pick moves it.
    void pickerOutlinesTheChosenTile() {
        ChooseTile(33);
        QCoreApplication::processEvents();
        QImage Sheet = ScreenOf(*Form2());
        // Tile 33 is in column 33 % 16 = 1 and row 33 / 16 = 2 of the sheet, so its corner is at
        // (8, 16).
        const QPoint Corner = Form2()->Image1->mapTo(Form2(), QPoint(8, 16));
        QCOMPARE(Sheet.pixel(Corner), TImage::OutlineColour);
        QCOMPARE(Sheet.pixel(Corner + QPoint(7, 7)), TImage::OutlineColour);
        QVERIFY(Form2()->Image1->Picture().pixel(8, 16) != TImage::OutlineColour);
        SetCell(2, 2, 0x05, 0x01);  // tile 0x105
        Click(Form1()->PaintBox1, Qt::RightButton, {8 * 2 + 1, 8 * 2 + 1});
        // 0x105 is 261: column 261 % 16 = 5, row 261 / 16 = 16.
        QCOMPARE(Form2()->Image1->Outline(), QRect(8 * 5, 8 * 16, 8, 8));
    }

    // The preview shows the entry as the placed cell shows it, at 4x, for every palette number.
    void previewShowsWhatAPlaceGives_data() {
        QTest::addColumn<int>("palette");
        for (int P = 0; P < 16; ++P) QTest::addRow("palette %d", P) << P;
    }
    void previewShowsWhatAPlaceGives() {
        QFETCH(int, palette);
        ChooseTile(300);
        Form2()->CheckBox1->setChecked(true);
        Form2()->CheckBox2->setChecked(false);
        Form2()->CheckBox3->setChecked(false);
        Form2()->Edit1->setText(QString::number(palette));
        QCOMPARE(Form2()->Image1->Outline(), QRect(8 * (300 % 16), 8 * (300 / 16), 8, 8));
        QVERIFY(PreviewShows(Entry(300, palette % 8, true)));
        Click(Form1()->PaintBox1, Qt::LeftButton, {8 * 6 + 1, 8 * 6 + 1});
        const TSurface Map = Session().MapSurface().Pixels();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                QCOMPARE(Form2()->PreviewSurface.Pixels().At(4 * x + 3, 4 * y + 1),
                         Map.At(8 * 6 + x, 8 * 6 + y));
            }
        }
        QCOMPARE(Session().MapPlanes().MapHigh[CellIndex(6, 6)] & 0x20, palette >= 8 ? 0x20 : 0);
    }

    // View > Tile Zoom: the sheet grows, the controls stay below it, a press still chooses the
    // tile under it; the window grows within the screen.
    void tileZoomGrowsTheSheet_data() {
        QTest::addColumn<int>("zoom");
        for (int Zoom = 1; Zoom <= 4; ++Zoom) QTest::addRow("%dx", Zoom) << Zoom;
    }
    void tileZoomGrowsTheSheet() {
        QFETCH(int, zoom);
        Form1()->TileZoomActions[zoom - 1]->trigger();
        QCOMPARE(Form2()->Image1->size(), QSize(128, 512) * zoom);
        QVERIFY(Form2()->SheetBox->width() >= 128 * zoom);
        QVERIFY(Form2()->CheckBox1->y() > Form2()->SheetBox->geometry().bottom());
        QVERIFY(Form2()->rect().contains(Form2()->CheckBox4->geometry()));
        QVERIFY(QRect(0, 0, 1920, 1200).contains(Form2()->frameGeometry()));
        Form2()->SheetBox->ensureVisible(0, 0);
        QCoreApplication::processEvents();
        const QPoint OnTile33 =
            Form2()->Image1->mapTo(Form2(), QPoint(8 * zoom + 2, 16 * zoom + 2));
        QTest::mouseClick(Form2()->windowHandle(), Qt::LeftButton, {}, OnTile33);
        QCOMPARE(Session().SelectedTile(), 33);
        QCOMPARE(Form2()->Label2->text(), QString("Tile 0x021"));
        Form1()->TileZoomActions[0]->trigger();
        QCOMPARE(Form2()->frameGeometry().size(), QSize(151, 674));
    }

    // Fit Height: the largest level at which all 2,048 rows fit the window's height, the window
    // as tall as the screen allows. Each with windows of its own.
    void fitHeightShowsAllRows_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("divide");
        QTest::newRow("1920 x 1200") << QRect(0, 0, 1920, 1200) << 2;
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << 4;
    }
    void fitHeightShowsAllRows() {
        QFETCH(QRect, area);
        QFETCH(int, divide);
        LoadIntoFreshEditor(area);
        Form1()->FitHeight1->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(Form1()->ZoomDivisor(), divide);
        QVERIFY(Form1()->PaintBox1->height() <= Form1()->ScrollBox()->viewport()->height());
        QVERIFY(area.contains(Form1()->frameGeometry()));
        Form1()->ActualSize1->trigger();
        QCOMPARE(Form1()->ZoomDivisor(), 1);
    }

    // Last, each with windows of its own: a screen too small for the forms' places and sizes.
    void windowsFitASmallScreen_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("picker");
        QTest::newRow("1920 x 1200")
            << QRect(0, 0, 1920, 1200) << QRect(388, 107, 280, 856) << QRect(200, 108, 151, 674);
        QTest::newRow("1280 x 800")
            << QRect(0, 0, 1280, 800) << QRect(388, 0, 280, 800) << QRect(200, 108, 151, 674);
        QTest::newRow("1024 x 600 below a panel")
            << QRect(0, 24, 1024, 576) << QRect(388, 24, 280, 576) << QRect(200, 24, 151, 576);
        // Too narrow for the two side by side where the forms put them: the picker goes to the
        // left edge, the main window beside it.
        QTest::newRow("narrow") << QRect(0, 0, 500, 900) << QRect(151, 44, 280, 856)
                                << QRect(0, 108, 151, 674);
    }
    void windowsFitASmallScreen() {
        QFETCH(QRect, area);
        QFETCH(QRect, main);
        QFETCH(QRect, picker);
        Editor.reset();
        Editor = std::make_unique<TEditorFixture>(area);
        QCOMPARE(Form1()->frameGeometry(), main);
        // Where the sheet is taller than the screen allows, it scrolls beside its bar.
        if (Form2()->SheetBox->height() < 512) {
            picker.setWidth(picker.width() +
                            Form2()->SheetBox->verticalScrollBar()->sizeHint().width());
        }
        QCOMPARE(Form2()->frameGeometry(), picker);
        // The controls below the sheet stay in the window.
        QVERIFY(Form2()->rect().contains(Form2()->CheckBox4->geometry()));
        QVERIFY(area.contains(Form1()->frameGeometry()));
        QVERIFY(!Form1()->frameGeometry().intersects(Form2()->frameGeometry()));
        // The map's last row is reachable: the scroll bar ends inside the window.
        const QScrollBar* Bar = Form1()->VertScrollBar();
        QVERIFY(Bar->mapTo(Form1(), QPoint(0, Bar->height())).y() <= Form1()->height());
    }

    // At every zoom the main window stays on the screen beside the picker; a map wider than
    // what is left scrolls sideways.
    void zoomKeepsTheWindowsSideBySide_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("scrollsSideways");
        for (int Zoom = 2; Zoom <= 4; ++Zoom) {
            QTest::addRow("1366 x 768, %dx", Zoom) << QRect(0, 0, 1366, 768) << Zoom << false;
        }
        QTest::newRow("800 x 600, 4x") << QRect(0, 0, 800, 600) << 4 << true;
    }
    void zoomKeepsTheWindowsSideBySide() {
        QFETCH(QRect, area);
        QFETCH(int, zoom);
        QFETCH(bool, scrollsSideways);
        LoadIntoFreshEditor(area);
        while (Form1()->Zoom() < zoom) Form1()->ZoomIn1->trigger();
        QCoreApplication::processEvents();
        QVERIFY(area.contains(Form1()->frameGeometry()));
        QVERIFY(area.contains(Form2()->frameGeometry()));
        QVERIFY(!Form1()->frameGeometry().intersects(Form2()->frameGeometry()));
        QCOMPARE(Form1()->HorzScrollBar()->maximum() > 0, scrollsSideways);
    }
};

QTEST_MAIN(ViewTest)
#include "view_test.moc"
