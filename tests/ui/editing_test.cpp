// Editing through the real main window: undo and redo of presses, 2 x 2 blocks and drag strokes,
// the Edit menu's state, the title with the modified marker.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <cstring>

#include "editor_fixture.h"
#include "map/rom_layout.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

namespace {

uint8_t LowAt(int Col, int Row) { return Session().MapPlanes().MapLow[CellIndex(Col, Row)]; }

// A left-button drag through the map pixels of Path, as the window system delivers it: a press
// at the first, moves to the others with the button held, the release at the last.
void Drag(const QList<QPoint>& Path) {
    Form1()->VertScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QWindow* Window = Form1()->windowHandle();
    QTest::mousePress(Window, Qt::LeftButton, {}, WindowPoint(Path.front()));
    for (qsizetype i = 1; i < Path.size(); ++i) QTest::mouseMove(Window, WindowPoint(Path[i]));
    QTest::mouseRelease(Window, Qt::LeftButton, {}, WindowPoint(Path.back()));
}

// A key as the window system delivers it to the main window, active as after a click on it.
void Key(Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
    Form1()->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1())) qWarning("main window not active");
    QTest::keyClick(Form1()->windowHandle(), Key, Modifiers);
}

}  // namespace

class EditingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::string Rom;
    TMapPlanes Loaded{};

    // The map as loaded, nothing to undo, the picker on tile 40, palette 5, single cells.
    void Reload() {
        Editor->Load(Rom);
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        ChooseTile(40);
        Form2()->CheckBox1->setChecked(false);
        Form2()->CheckBox2->setChecked(false);
        Form2()->CheckBox3->setChecked(false);
        Form2()->Edit1->setText("5");
    }

private slots:
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        Loaded = MakeVariedPlanes();
        Rom = Editor->WriteRomAndGraphics("map.smc", Loaded);
    }
    void cleanupTestCase() { Editor.reset(); }
    void init() {
        Editor->Errors.clear();
        Reload();
    }
    void cleanup() { QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n'))); }

    void titleNamesTheRomAndMarksEdits() {
        QCOMPARE(Form1()->windowTitle(), QString("map.smc[*] \u2014 Vormel Overworld Editor"));
        QVERIFY(!Form1()->isWindowModified());
        QVERIFY(!Form1()->Undo1->isEnabled());
        QVERIFY(!Form1()->Redo1->isEnabled());
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(3, 3));
        QVERIFY(Form1()->isWindowModified());
        QVERIFY(Form1()->Undo1->isEnabled());
    }

    void undoAndRedoOfAPressAndABlock_data() {
        QTest::addColumn<bool>("block");
        QTest::newRow("one cell") << false;
        QTest::newRow("2 x 2") << true;
    }
    void undoAndRedoOfAPressAndABlock() {
        QFETCH(bool, block);
        Form2()->CheckBox3->setChecked(block);
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(8 * 12 + 2, 8 * 25 + 2));
        const TMapPlanes Placed = Session().MapPlanes();
        QCOMPARE(LowAt(12, 25), uint8_t{40});
        QCOMPARE(LowAt(13, 26), block ? uint8_t{40} : Loaded.MapLow[CellIndex(13, 26)]);
        QVERIFY(Form1()->isWindowModified());

        // Ctrl+Z takes back the whole press; the map is the loaded one and no longer modified.
        Key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        QVERIFY(!Form1()->isWindowModified());
        QVERIFY(!Form1()->Undo1->isEnabled());
        QVERIFY(Form1()->Redo1->isEnabled());
        // The surface shows the planes again.
        TTileEntry Shown;
        DecodeTileEntry(Shown, Loaded.MapHigh[CellIndex(12, 25)], Loaded.MapLow[CellIndex(12, 25)]);
        QVERIFY(ShowsEntry(Session().MapSurface().Pixels().Pixels, MapSurfaceWidth, 8 * 12, 8 * 25,
                           Shown));

        Key(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(SamePlanes(Session().MapPlanes(), Placed));
        QVERIFY(Form1()->isWindowModified());
        Form1()->Undo1->trigger();
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(SamePlanes(Session().MapPlanes(), Placed));
        QVERIFY(!Form1()->Redo1->isEnabled());
    }

    // A 12-cell road is one drag; a fast move fills the cells between; one Ctrl+Z takes it all.
    void aDragIsOneStroke() {
        Drag({QPoint(8 * 2 + 4, 8 * 10 + 4), QPoint(8 * 3 + 4, 8 * 10 + 4),
              QPoint(8 * 13 + 4, 8 * 10 + 1)});
        for (int Col = 2; Col <= 13; ++Col) QCOMPARE(LowAt(Col, 10), uint8_t{40});
        QCOMPARE(LowAt(14, 10), Loaded.MapLow[CellIndex(14, 10)]);
        QCOMPARE(Session().UndoHistory().StepCount(), size_t{1});
        Form1()->Undo1->trigger();
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        QVERIFY(!Form1()->isWindowModified());
    }

    void aDiagonalDragOfBlocks() {
        Form2()->CheckBox3->setChecked(true);
        Drag({QPoint(4, 8 * 3 + 4), QPoint(8 * 4 + 4, 8 * 7 + 4)});
        for (int Step = 0; Step <= 4; ++Step) {
            QCOMPARE(LowAt(Step, 3 + Step), uint8_t{40});
            QCOMPARE(LowAt(Step + 1, 3 + Step + 1), uint8_t{40});
        }
        Form1()->Undo1->trigger();
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
    }

    // A right-button drag paints nothing: it takes the cells it covers as the brush, which a
    // left click then places whole, as one step.
    void rightDragTakesAStampAndPaintsNothing() {
        Form1()->VertScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QWindow* Window = Form1()->windowHandle();
        QTest::mousePress(Window, Qt::RightButton, {}, WindowPoint(QPoint(4, 4)));
        QTest::mouseMove(Window, WindowPoint(QPoint(60, 4)));
        QTest::mouseRelease(Window, Qt::RightButton, {}, WindowPoint(QPoint(60, 12)));
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        QCOMPARE(Session().Brush().Width(), 8);
        QCOMPARE(Session().Brush().Height(), 2);
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(8 * 10 + 1, 8 * 30 + 1));
        for (int Row = 0; Row < 2; ++Row) {
            for (int Col = 0; Col < 8; ++Col) {
                QCOMPARE(LowAt(10 + Col, 30 + Row), Loaded.MapLow[CellIndex(Col, Row)]);
            }
        }
        QCOMPARE(Session().UndoHistory().StepCount(), size_t{1});
    }

    // A load forgets the history.
    void aLoadClearsTheHistory() {
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(3, 3));
        Editor->Load(Rom);
        QVERIFY(!Form1()->Undo1->isEnabled());
        QVERIFY(!Form1()->isWindowModified());
    }
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"
