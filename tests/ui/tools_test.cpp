// The editing tools through the real windows: the tool keys and the tool bar, fill, the two
// selections and their outline, Escape, Select All, copy and paste through the system clipboard,
// Delete, X and Y, a stamp from the sheet, and every shortcut from either window.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "editor_fixture.h"
#include "session/cell_text.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

namespace {

uint8_t LowAt(int Col, int Row) { return Session().MapPlanes().MapLow[CellIndex(Col, Row)]; }

// A key as the window system delivers it to Window, active as after a click on it.
void KeyIn(QWidget* Window, Qt::Key Key, Qt::KeyboardModifiers Modifiers = {}) {
    Window->show();
    Window->activateWindow();
    if (!QTest::qWaitForWindowActive(Window)) qWarning("window not active");
    QTest::keyClick(Window->windowHandle(), Key, Modifiers);
}

// A left-button drag over map pixels, the map scrolled to its top.
void DragMap(QPoint From, QPoint To, Qt::MouseButton Button = Qt::LeftButton) {
    Form1()->VertScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QWindow* Window = Form1()->windowHandle();
    QTest::mousePress(Window, Button, {}, WindowPoint(From));
    QTest::mouseMove(Window, WindowPoint((From + To) / 2));
    QTest::mouseMove(Window, WindowPoint(To));
    QTest::mouseRelease(Window, Button, {}, WindowPoint(To));
}

QPoint CellPoint(int Col, int Row) { return {8 * Col + 3, 8 * Row + 3}; }

}  // namespace

class ToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::string Rom;
    TMapPlanes Loaded{};

private slots:
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        Loaded = MakeVariedPlanes();
        Rom = Editor->WriteRomAndGraphics("map.smc", Loaded);
    }
    void cleanupTestCase() { Editor.reset(); }
    void init() {
        Editor->Errors.clear();
        Editor->Load(Rom);
        ChooseTile(40);
        Form2()->CheckBox1->setChecked(false);
        Form2()->CheckBox2->setChecked(false);
        Form2()->CheckBox3->setChecked(false);
        Form2()->Edit1->setText("5");
        Session().SetTool(TEditTool::Stamp);
        Session().ClearSelection();
    }
    void cleanup() { QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n'))); }

    // B, F, R and S choose the tools from either window; the menu and the tool bar show it.
    void toolKeysWorkInBothWindows_data() {
        QTest::addColumn<bool>("inPicker");
        QTest::addColumn<int>("key");
        QTest::addColumn<TEditTool>("tool");
        for (bool InPicker : {false, true}) {
            const char* Where = InPicker ? "picker" : "map window";
            QTest::addRow("F, %s", Where) << InPicker << int(Qt::Key_F) << TEditTool::Fill;
            QTest::addRow("R, %s", Where)
                << InPicker << int(Qt::Key_R) << TEditTool::RectangleSelect;
            QTest::addRow("S, %s", Where)
                << InPicker << int(Qt::Key_S) << TEditTool::SelectSameTile;
        }
    }
    void toolKeysWorkInBothWindows() {
        QFETCH(bool, inPicker);
        QFETCH(int, key);
        QFETCH(TEditTool, tool);
        QWidget* Window = inPicker ? static_cast<QWidget*>(Form2()) : Form1();
        KeyIn(Window, Qt::Key(key));
        QCOMPARE(Session().Tool(), tool);
        const qsizetype Index = static_cast<qsizetype>(tool);
        QVERIFY(Form1()->ToolActions[Index]->isChecked());
        KeyIn(Window, Qt::Key_B);
        QCOMPARE(Session().Tool(), TEditTool::Stamp);
        QVERIFY(Form1()->ToolActions[0]->isChecked());
        // The tool bar's buttons choose them too.
        auto* Button = qobject_cast<QToolButton*>(
            Form1()->ToolBar1->widgetForAction(Form1()->ToolActions[Index]));
        QVERIFY(Button != nullptr);
        QTest::mouseClick(Button, Qt::LeftButton);
        QCOMPARE(Session().Tool(), tool);
    }

    // The editor's shortcuts with the picker active, its palette box focused too: undo, redo,
    // save, select all, Escape.
    void shortcutsFromThePicker_data() {
        QTest::addColumn<bool>("inPaletteBox");
        QTest::newRow("picker") << false;
        QTest::newRow("palette box") << true;
    }
    void shortcutsFromThePicker() {
        QFETCH(bool, inPaletteBox);
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(2, 2));
        QCOMPARE(LowAt(2, 2), uint8_t{40});
        Form2()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form2()));
        if (inPaletteBox) Form2()->Edit1->setFocus();
        QWindow* Picker = Form2()->windowHandle();
        QTest::keyClick(Picker, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(LowAt(2, 2), Loaded.MapLow[CellIndex(2, 2)]);
        QTest::keyClick(Picker, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(LowAt(2, 2), uint8_t{40});
        QTest::keyClick(Picker, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!Form1()->isWindowModified());
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), Loaded));  // as the others expect it
        QTest::keyClick(Picker, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Session().Selection().Count(), size_t{MapCells});
        QTest::keyClick(Picker, Qt::Key_Escape);
        QVERIFY(Session().Selection().Empty());
    }

    // The rest of the menus' shortcuts, pressed in the picker.
    void menuShortcutsFromThePicker_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("effect");
        const auto Ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto CtrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << CtrlShift << "redo";
        QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << Ctrl << "zoom in";
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << Ctrl << "zoom out";
        QTest::newRow("Ctrl+G") << int(Qt::Key_G) << Ctrl << "grid";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Ctrl << "copy";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << "fill";
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << CtrlShift << "save as";
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << Ctrl << "quit";
    }
    void menuShortcutsFromThePicker() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, effect);
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(2, 2));
        if (effect != "quit") Form1()->Undo1->trigger();  // Quit then has an edit to ask about
        Session().SelectRectangle({5, 5}, {6, 5});
        Form2()->CheckBox1->setFocus();  // in the palette box, Delete edits its number
        Editor->Dialogs.clear();
        Editor->Questions.clear();
        QGuiApplication::clipboard()->clear();
        Editor->CancelDialog();
        Editor->AnswerQuestion(TQuestionAnswer::Cancel);
        KeyIn(Form2(), Qt::Key(key), modifiers);
        if (effect == "redo") QCOMPARE(LowAt(2, 2), uint8_t{40});
        if (effect == "zoom in") QCOMPARE(Form1()->Zoom(), 2);
        if (effect == "zoom out") QCOMPARE(Form1()->ZoomDivisor(), 2);
        if (effect == "grid") QVERIFY(Form1()->Grid1->isChecked());
        if (effect == "copy") {
            QVERIFY(QGuiApplication::clipboard()->text().startsWith("vormel-cells 2 1"));
        }
        if (effect == "fill") QCOMPARE(LowAt(6, 5), uint8_t{40});
        if (effect == "save as") QCOMPARE(Editor->Dialogs.size(), size_t{1});
        if (effect == "quit") {
            // With an edit to lose: the question, answered Cancel, and the window stays.
            QCOMPARE(Editor->Questions.size(), 1);
            QVERIFY(Form1()->isVisible());
        }
        Editor->ForgetAnswers();
        Form1()->ActualSize1->trigger();
        if (Form1()->Grid1->isChecked()) Form1()->Grid1->trigger();
    }

    // With the palette box focused, a key that edits no number is the editor's shortcut.
    void keysFromThePaletteBox() {
        Form2()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form2()));
        Form2()->Edit1->setFocus();
        QWindow* Picker = Form2()->windowHandle();
        QTest::keyClick(Picker, Qt::Key_F);
        QCOMPARE(Session().Tool(), TEditTool::Fill);
        QTest::keyClick(Picker, Qt::Key_X);
        QVERIFY(Form2()->CheckBox1->isChecked());
        QTest::keyClick(Picker, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Session().Selection().Count(), size_t{MapCells});
        QTest::keyClick(Picker, Qt::Key_Escape);
        QVERIFY(Session().Selection().Empty());
        QCOMPARE(Form2()->Edit1->text(), QString("5"));
    }

    // The palette box takes only 0 to 15: other keys cannot be typed into it.
    void paletteBoxTakesOnly0To15_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("9") << "9"
                           << "9";
        QTest::newRow("15") << "15"
                            << "15";
        QTest::newRow("16 stops at 1") << "16"
                                       << "1";
        QTest::newRow("a letter") << "a"
                                  << "";
        QTest::newRow("minus") << "-3"
                               << "3";
        QTest::newRow("three digits") << "100"
                                      << "10";
    }
    void paletteBoxTakesOnly0To15() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        Form2()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form2()));
        Form2()->Edit1->setFocus();
        Form2()->Edit1->clear();
        QTest::keyClicks(Form2()->Edit1, typed);
        QCOMPARE(Form2()->Edit1->text(), text);
    }

    // Fill: one click replaces the clicked cell's region with the brush, one step.
    void fillToolFillsTheRegion() {
        for (int Col = 0; Col < 4; ++Col) Session().SetCellBytes({Col, 40}, 0x77, 0x00);
        Session().SetCellBytes({4, 40}, 0x78, 0x00);
        KeyIn(Form1(), Qt::Key_F);
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(1, 40));
        for (int Col = 0; Col < 4; ++Col) QCOMPARE(LowAt(Col, 40), uint8_t{40});
        QCOMPARE(LowAt(4, 40), uint8_t{0x78});
        QCOMPARE(Session().UndoHistory().StepCount(), size_t{1});
    }

    // Rectangle select: the drag's rectangle, outlined on the screen; Escape clears it.
    void rectangleSelectIsOutlinedAndEscapeClearsIt() {
        KeyIn(Form1(), Qt::Key_R);
        DragMap(CellPoint(2, 3), CellPoint(5, 6));
        QCOMPARE(Session().Selection().Bounds(), (TCellRect{2, 3, 4, 4}));
        QCOMPARE(Session().Selection().Count(), size_t{16});
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        QCoreApplication::processEvents();
        const QImage Shot = ScreenOf(*Form1());
        auto Shown = [&](QPoint Pixel) { return Shot.pixel(WindowPoint(Pixel)); };
        QCOMPARE(Shown({8 * 2, 8 * 3 + 5}), TForm1::SelectionColour);      // left edge
        QCOMPARE(Shown({8 * 6 - 1, 8 * 5 + 2}), TForm1::SelectionColour);  // right edge
        QVERIFY(Shown({8 * 3 + 4, 8 * 4 + 4}) != TForm1::SelectionColour);
        QVERIFY(Form1()->Copy1->isEnabled());
        KeyIn(Form1(), Qt::Key_Escape);
        QVERIFY(Session().Selection().Empty());
        QVERIFY(!Form1()->Copy1->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(ScreenOf(*Form1()).pixel(WindowPoint({8 * 2, 8 * 3 + 5})) & 0xFFFFFFu,
                 Session().MapSurface().Pixels().At(8 * 2, 8 * 3 + 5));
    }

    // Select same tile: every cell with the clicked cell's tile number.
    void selectSameTileSelectsEveryCellOfTheTile() {
        size_t Expected = 0;
        const int Tile =
            Loaded.MapLow[CellIndex(7, 7)] | ((Loaded.MapHigh[CellIndex(7, 7)] & 3) << 8);
        for (int k = 0; k < MapCells; ++k) {
            Expected += (Loaded.MapLow[k] | ((Loaded.MapHigh[k] & 3) << 8)) == Tile;
        }
        KeyIn(Form1(), Qt::Key_S);
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(7, 7));
        QCOMPARE(Session().Selection().Count(), Expected);
        QVERIFY(Session().Selection().Contains({7, 7}));
    }

    // Copy puts the selection on the system clipboard as text; Paste takes a block from there
    // and chooses the stamp; text of another form is refused in the status line.
    void copyAndPasteThroughTheClipboard() {
        KeyIn(Form1(), Qt::Key_R);
        DragMap(CellPoint(0, 0), CellPoint(2, 1));
        KeyIn(Form1(), Qt::Key_C, Qt::ControlModifier);
        const QString Text = QGuiApplication::clipboard()->text();
        QVERIFY2(Text.startsWith("vormel-cells 3 2\n"), qPrintable(Text));
        QCOMPARE(Text.count('\n'), 3);
        QCOMPARE(Session().Brush().Width(), 3);

        QGuiApplication::clipboard()->setText("vormel-cells 2 1\n1C75 0001\n");
        KeyIn(Form2(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Session().Tool(), TEditTool::Stamp);
        QCOMPARE(Session().Brush().Width(), 2);
        QCOMPARE(Session().Brush().At(0, 0), (TBrushCell{0x1C, 0x75}));
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(10, 50));
        QCOMPARE(LowAt(10, 50), uint8_t{0x75});
        QCOMPARE(LowAt(11, 50), uint8_t{0x01});

        const TBrush Before = Session().Brush();
        QGuiApplication::clipboard()->setText("hello");
        KeyIn(Form1(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(Session().Brush() == Before);
        QVERIFY2(!Form1()->StatusText().isEmpty() && !Form1()->StatusText().startsWith("Cell"),
                 qPrintable(Form1()->StatusText()));
    }

    // Delete fills the selection with the brush, one step.
    void deleteFillsTheSelection() {
        KeyIn(Form1(), Qt::Key_R);
        DragMap(CellPoint(20, 8), CellPoint(21, 9));
        KeyIn(Form1(), Qt::Key_Delete);
        for (int Row = 8; Row <= 9; ++Row) {
            for (int Col = 20; Col <= 21; ++Col) QCOMPARE(LowAt(Col, Row), uint8_t{40});
        }
        QCOMPARE(LowAt(22, 8), Loaded.MapLow[CellIndex(22, 8)]);
        QCOMPARE(Session().UndoHistory().StepCount(), size_t{1});
    }

    // X and Y mirror the brush; for a single cell the Flip boxes show it.
    void mirrorKeysFlipTheBrush() {
        KeyIn(Form1(), Qt::Key_X);
        QVERIFY(Form2()->CheckBox1->isChecked());
        QCOMPARE(Session().Brush().At(0, 0).Entry().FlipX, uint8_t{1});
        KeyIn(Form2(), Qt::Key_Y);
        QVERIFY(Form2()->CheckBox2->isChecked());
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(4, 4));
        QCOMPARE(Session().MapPlanes().MapHigh[CellIndex(4, 4)] & 0xC0, 0xC0);
        // A block: its columns in reverse order.
        DragMap(CellPoint(0, 0), CellPoint(1, 0), Qt::RightButton);
        KeyIn(Form1(), Qt::Key_X);
        QCOMPARE(Session().Brush().At(0, 0).Low, Loaded.MapLow[CellIndex(1, 0)]);
        QCOMPARE(Session().Brush().At(1, 0).Low, Loaded.MapLow[CellIndex(0, 0)]);
    }

    // A left-button drag over the sheet takes that block of tiles as the brush.
    void sheetDragTakesABlock() {
        QWindow* Window = Form2()->windowHandle();
        auto At = [](int Tile) {
            return Form2()->Image1->mapTo(Form2(),
                                          QPoint(8 * (Tile % 16) + 3, 8 * (Tile / 16) + 3));
        };
        QTest::mousePress(Window, Qt::LeftButton, {}, At(0x21));
        QTest::mouseMove(Window, At(0x32));
        QTest::mouseMove(Window, At(0x43));
        QTest::mouseRelease(Window, Qt::LeftButton, {}, At(0x43));
        QCOMPARE(Session().Brush().Width(), 3);
        QCOMPARE(Session().Brush().Height(), 3);
        QCOMPARE(Session().Brush().At(2, 2).Entry().Tile, uint16_t{0x43});
        QCOMPARE(Session().Brush().At(0, 0).Entry().Palette, uint8_t{5});
        QCOMPARE(Form2()->Image1->Outline(), QRect(8, 16, 24, 24));
        Click(Form1()->PaintBox1, Qt::LeftButton, CellPoint(10, 10));
        QCOMPARE(LowAt(12, 12), uint8_t{0x43});
        QCOMPARE(LowAt(10, 10), uint8_t{0x21});
    }

    // The preview shows the brush whole: at 4x for one cell, smaller for a block, below 1x for
    // one larger than 4 x 4 cells (each preview pixel the brush's pixel at its top-left).
    void previewShowsTheWholeBrush_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scale");   // preview pixels per map pixel, or
        QTest::addColumn<int>("divide");  // map pixels per preview pixel
        QTest::newRow("2 x 1") << 2 << 1 << 2 << 1;
        QTest::newRow("4 x 4") << 4 << 4 << 1 << 1;
        QTest::newRow("8 x 3") << 8 << 3 << 1 << 2;
        QTest::newRow("32 x 32") << 32 << 32 << 1 << 8;
    }
    void previewShowsTheWholeBrush() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, scale);
        QFETCH(int, divide);
        DragMap(CellPoint(0, 0), CellPoint(width - 1, height - 1), Qt::RightButton);
        QCOMPARE(Session().Brush().Width(), width);
        const TSurface Preview = Form2()->PreviewSurface.Pixels();
        const TSurface Map = Session().MapSurface().Pixels();
        // The brush was taken from the map's top-left corner: the preview shows those pixels.
        const int Last = 8 * std::max(width, height) * scale / divide - 1;
        for (QPoint P : {QPoint(0, 0), QPoint(5, 3), QPoint(Last, 0), QPoint(0, Last)}) {
            const QPoint InMap = P * divide / scale;
            if (InMap.x() >= 8 * width || InMap.y() >= 8 * height) continue;
            QCOMPARE(Preview.At(P.x(), P.y()), Map.At(InMap.x(), InMap.y()));
        }
    }

    // F2 shows the picker after its close button hid it, and raises it.
    void tilesKeyShowsThePicker() {
        Form2()->close();
        QVERIFY(!Form2()->isVisible());
        KeyIn(Form1(), Qt::Key_F2);
        QVERIFY(Form2()->isVisible());
        QTRY_VERIFY(Form2()->isActiveWindow());
    }
};

QTEST_MAIN(ToolsTest)
#include "tools_test.moc"
