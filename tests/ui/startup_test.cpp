// The editor from its start up to the first completed load: the two windows as built, the
// dialogs' settings, the main window's frame behaviour, and every way a load can fail without
// changing anything.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "editor_fixture.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

namespace {

// Drives the real editor through one fixture shared by the whole run and compares what its
// windows, session memory and files hold with fixed expectations. The tests run in the order they
// are declared and act on the same two windows, so they lean on each other: until the last one, no
// test may complete a load. VerifyNothingLoaded is the common yardstick for that, applied after
// presses, cancelled dialogs and refused files. Tests that show Qt's own file dialog answer it
// from a timer set beforehand, because the call that shows it does not return until it closes.
bool AllZero(const void* Data, size_t Size) {
    const auto* Bytes = static_cast<const uint8_t*>(Data);
    // An empty range counts as all zero, so a size of 0 would pass without looking at a single
    // byte.
    return std::all_of(Bytes, Bytes + Size, [](uint8_t b) { return b == 0; });
}

// Reads the surface as one unbroken block of Width * Height 32-bit pixels, so it relies on rows
// without padding. Stricter than the screen checks below, which mask the top byte: here all four
// bytes of a pixel must be zero.
bool MapSurfaceBlack() {
    TSurface S = Session().MapSurface().Pixels();
    return AllZero(S.Pixels, sizeof(uint32_t) * S.Width * S.Height);
}

// Nothing a load writes has changed since the start.
void VerifyNothingLoaded() {
    // A failing check returns from this helper only. The calling test is marked as failed but
    // carries on with its next line.
    QCOMPARE(Session().RomLoaded(), uint8_t{0});
    QVERIFY(!Form2()->isVisible());
    // The accessors return references, so sizeof gives the size of the whole object, not of a
    // pointer, and the check covers every byte of it.
    QVERIFY(AllZero(&Session().MapPlanes(), sizeof Session().MapPlanes()));
    QVERIFY(AllZero(&Session().TileStore(), sizeof Session().TileStore()));
    QVERIFY(AllZero(&Session().PaletteTable(), sizeof Session().PaletteTable()));
    QVERIFY(MapSurfaceBlack());
    QCOMPARE(Session().LowConsumed(), 0u);
    QCOMPARE(Session().HighConsumed(), 0u);
}

}  // namespace

// Qt Test runs the private slots in declaration order, and a slot whose name ends in _data
// supplies the rows for the slot without that ending. Editor lives from initTestCase to
// cleanupTestCase, so whatever one test leaves behind in the windows is what the next one finds.
class StartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    // Path of a well-formed ROM, written once. The dialog tests only choose it, the save test
    // checks that its bytes stay the same, and the last test loads it.
    std::string Rom;

private slots:
    // The fixture comes first because it supplies the path the ROM is written to. The planes are
    // varied rather than blank, so a load that happened by mistake would show up against the
    // all-zero checks, and the last test can compare the contents.
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        Rom = Editor->File("map.smc");
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), MakeVariedPlanes()));
    }
    void cleanupTestCase() { Editor.reset(); }
    // Runs before every test function and every data row, so a check for exactly one error counts
    // only that row's messages. The list of recorded dialogs is not cleared here; a test that
    // counts dialogs has to note the number first.
    void init() { Editor->Errors.clear(); }

    void mainWindowAsBuilt() {
        QCOMPARE(Form1()->windowTitle(), QString("Vormel Overworld Editor"));
        // The outer rectangle, with the frame the platform draws. The paint box below is 2048
        // pixels high against 856 here, so most of the map is reached by scrolling.
        QCOMPARE(Form1()->frameGeometry(), QRect(388, 107, 280, 856));
        QCOMPARE(Form1()->PaintBox1->geometry(), QRect(0, 0, 256, 2048));
        QCOMPARE(Form1()->HorzScrollBar()->singleStep(), 24);
        QCOMPARE(Form1()->VertScrollBar()->singleStep(), 24);
        // Compares the action pointers in order; a submenu stands in its parent's list as its
        // menuAction(). Separators are actions too, so these exact lists also fail if one is
        // added.
        QCOMPARE(Form1()->MainMenu1->actions(),
                 (QList<QAction*>{Form1()->File1->menuAction(), Form1()->Edit1->menuAction(),
                                  Form1()->View1->menuAction()}));
        QCOMPARE(Form1()->View1->title(), QString("&View"));
        QCOMPARE(
            Form1()->View1->actions(),
            (QList<QAction*>{Form1()->ZoomIn1, Form1()->ZoomOut1, Form1()->ActualSize1,
                             Form1()->FitHeight1, Form1()->FirstRow1, Form1()->LastRow1,
                             Form1()->Grid1, Form1()->Tiles1, Form1()->TileZoom1->menuAction()}));
        QCOMPARE(Form1()->FirstRow1->shortcut(), QKeySequence("Home"));
        QCOMPARE(Form1()->LastRow1->shortcut(), QKeySequence("End"));
        QCOMPARE(Form1()->TileZoomActions.size(), 4);
        // The first of the four tile zoom steps is the one in force at the start.
        QVERIFY(Form1()->TileZoomActions[0]->isChecked());
        QCOMPARE(Form1()->Tiles1->shortcut(), QKeySequence("F2"));
        QCOMPARE(Form1()->ZoomIn1->text(), QString("Zoom &In"));
        QCOMPARE(Form1()->ZoomIn1->shortcut(), QKeySequence("Ctrl++"));
        QCOMPARE(Form1()->ZoomOut1->text(), QString("Zoom &Out"));
        QCOMPARE(Form1()->ZoomOut1->shortcut(), QKeySequence("Ctrl+-"));
        QCOMPARE(Form1()->ActualSize1->text(), QString("&Actual Size"));
        QCOMPARE(Form1()->ActualSize1->shortcut(), QKeySequence("Ctrl+0"));
        QCOMPARE(Form1()->Grid1->text(), QString("&Grid"));
        QCOMPARE(Form1()->Grid1->shortcut(), QKeySequence("Ctrl+G"));
        QVERIFY(Form1()->Grid1->isCheckable());
        QVERIFY(!Form1()->Grid1->isChecked());
        QCOMPARE(Form1()->Zoom(), 1);
        QCOMPARE(Form1()->File1->title(), QString("&File"));
        QCOMPARE(Form1()->Edit1->title(), QString("&Edit"));
        QCOMPARE(Form1()->Edit1->actions(),
                 (QList<QAction*>{Form1()->Undo1, Form1()->Redo1, Form1()->Tool1->menuAction(),
                                  Form1()->SelectAll1, Form1()->SelectNone1, Form1()->Copy1,
                                  Form1()->Paste1, Form1()->FillSelection1, Form1()->MirrorX1,
                                  Form1()->MirrorY1}));
        // The Tool menu and the tool bar must hold the very same QAction objects in the same
        // order. Enabling or checking one then shows in both places with no code to keep them in
        // step.
        QCOMPARE(Form1()->Tool1->actions(), Form1()->ToolActions);
        QCOMPARE(Form1()->ToolBar1->actions(), Form1()->ToolActions);
        QCOMPARE(Form1()->Undo1->text(), QString("&Undo"));
        // The full list is compared, since shortcut() would return only the first key sequence and
        // Redo has two.
        QCOMPARE(Form1()->Undo1->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
        QCOMPARE(Form1()->Redo1->text(), QString("&Redo"));
        QCOMPARE(Form1()->Redo1->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
        // Nothing to undo or redo before a load.
        QVERIFY(!Form1()->Undo1->isEnabled());
        QVERIFY(!Form1()->Redo1->isEnabled());
        QCOMPARE(Form1()->File1->actions(),
                 (QList<QAction*>{Form1()->LoadRom1, Form1()->OpenDemo1, Form1()->TilesFromState1,
                                  Form1()->OpenRecent1->menuAction(), Form1()->SaveRom1,
                                  Form1()->SaveRomAs1, Form1()->Quit1}));
        QCOMPARE(Form1()->LoadRom1->text(), QString("&Load Rom"));
        QCOMPARE(Form1()->LoadRom1->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(Form1()->OpenDemo1->text(), QString("Open &Demo"));
        QCOMPARE(Form1()->OpenRecent1->title(), QString("Open &Recent"));
        QCOMPARE(Form1()->SaveRom1->text(), QString("&Save Rom"));
        QCOMPARE(Form1()->SaveRom1->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(Form1()->SaveRomAs1->text(), QString("Save Rom &As..."));
        QCOMPARE(Form1()->SaveRomAs1->shortcut(), QKeySequence("Ctrl+Shift+S"));
        QCOMPARE(Form1()->Quit1->text(), QString("&Quit"));
        QCOMPARE(Form1()->Quit1->shortcut(), QKeySequence("Ctrl+Q"));
        // Nothing to save, and no ROM opened before, at the first start.
        QVERIFY(!Form1()->SaveRom1->isEnabled());
        QVERIFY(!Form1()->SaveRomAs1->isEnabled());
        QVERIFY(!Form1()->OpenRecent1->menuAction()->isEnabled());
        QVERIFY(Session().MapSurface().Exists());
        QVERIFY(MapSurfaceBlack());
        // The map area is shown black: what the screen holds at the paint box's corners.
        QImage Screen = ScreenOf(*Form1());
        // Only the two top corners: the bottom of the 2048-pixel box lies far below the window's
        // edge, where there is nothing on screen to read.
        for (QPoint Corner : {QPoint(0, 0), QPoint(255, 0)}) {
            // The image covers the whole form, so a point of the paint box has to be converted to
            // the form's coordinates first.
            QPoint At = Form1()->PaintBox1->mapTo(Form1(), Corner);
            // pixel() returns alpha in the top byte, which is set for an opaque image; the mask
            // leaves red, green and blue.
            QCOMPARE(Screen.pixel(At) & 0xFFFFFFu, 0u);
        }
    }

    void pickerAsBuilt_data() {
        // The name is the object name the control is looked up by. The geometry is relative to the
        // control's own parent. The text is compared only for labels, check boxes and line edits,
        // so the empty strings of the other rows are not checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("SheetBox") << "SheetBox" << QRect(5, 5, 128, 512) << "";
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 128, 512) << "";
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(7, 525, 97, 17) << "Flip X";
        QTest::newRow("PaintBox1") << "PaintBox1" << QRect(106, 525, 32, 32) << "";
        QTest::newRow("CheckBox2") << "CheckBox2" << QRect(7, 549, 97, 17) << "Flip Y";
        QTest::newRow("Label1") << "Label1" << QRect(7, 573, 33, 13) << "Palette";
        QTest::newRow("CheckBox3") << "CheckBox3" << QRect(7, 594, 97, 17) << "Paint 2 x 2";
        QTest::newRow("Edit1") << "Edit1" << QRect(3, 620, 121, 21) << "7";
        QTest::newRow("Label2") << "Label2" << QRect(7, 648, 60, 13) << "Tile 0x075";
        QTest::newRow("CheckBox4") << "CheckBox4" << QRect(80, 646, 60, 17) << "Grey";
    }

    void pickerAsBuilt() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        // The search goes through nested children as well, so a control inside another one is
        // found by name alone. The check after it leaves the test before a null pointer could be
        // used.
        QWidget* Control = Form2()->findChild<QWidget*>(name);
        QVERIFY(Control);
        if (auto* Label = qobject_cast<QLabel*>(Control)) {
            // AutoSize: the designed corner, the size of the text in the font at hand.
            QCOMPARE(Label->pos(), geometry.topLeft());
            QCOMPARE(Label->size(), Label->sizeHint());
        } else {
            QCOMPARE(Control->geometry(), geometry);
        }
        if (auto* Box = qobject_cast<QCheckBox*>(Control)) {
            QCOMPARE(Box->text(), text);
            // All check boxes of the picker, whatever they switch, start unchecked.
            QVERIFY(!Box->isChecked());
        }
        if (auto* Label = qobject_cast<QLabel*>(Control)) QCOMPARE(Label->text(), text);
        if (auto* Edit = qobject_cast<QLineEdit*>(Control)) QCOMPARE(Edit->text(), text);
    }

    void pickerStartsHidden() {
        QVERIFY(!Form2()->isVisible());
        QCOMPARE(Form2()->frameGeometry(), QRect(200, 108, 151, 674));
        QCOMPARE(Form2()->windowTitle(), QString("Tiles"));
        // 117 is 0x75, the number that Label2 shows as "Tile 0x075" in the rows above. If the
        // starting tile changes, both expectations have to change together.
        QCOMPARE(Session().SelectedTile(), 117);
        QVERIFY(Form2()->PreviewSurface.Exists());
        // Tab order: Flip X, Flip Y, the palette box, Paint 2 x 2, Grey (what Tab skips is no
        // stop).
        auto NextTabStop = [](QWidget* From) {
            // The focus chain is a ring of all widgets in the window, including those Tab passes
            // over, so the walk skips on until the policy includes TabFocus. It looks at the
            // policy alone, not at visibility, which is why it works while the picker is hidden.
            QWidget* W = From->nextInFocusChain();
            while (!(W->focusPolicy() & Qt::TabFocus)) W = W->nextInFocusChain();
            return W;
        };
        // The casts give both sides of the comparison the same pointer type. The last of the five
        // comparisons leads from CheckBox4 back to CheckBox1 and so closes the ring.
        QCOMPARE(NextTabStop(Form2()->CheckBox1), static_cast<QWidget*>(Form2()->CheckBox2));
        QCOMPARE(NextTabStop(Form2()->CheckBox2), static_cast<QWidget*>(Form2()->Edit1));
        QCOMPARE(NextTabStop(Form2()->Edit1), static_cast<QWidget*>(Form2()->CheckBox3));
        QCOMPARE(NextTabStop(Form2()->CheckBox3), static_cast<QWidget*>(Form2()->CheckBox4));
        QCOMPARE(NextTabStop(Form2()->CheckBox4), static_cast<QWidget*>(Form2()->CheckBox1));
    }

    void dialogsAsBuilt() {
        for (TFileDialog* Dialog : {&Form1()->OpenDialog1, &Form1()->SaveAsDialog1}) {
            QCOMPARE(Dialog->Filter,
                     QString("SNES Roms (*.smc *.sfc)|*.smc;*.sfc|All Files (*.*)|*.*"));
            // Counted from 1: index 1 is the SNES entry, which the dialog test below finds
            // selected.
            QCOMPARE(Dialog->FilterIndex, 1);
            QCOMPARE(Dialog->DefaultExt, QString("smc"));
        }
        QCOMPARE(Form1()->OpenDialog1.Title, QString("Select Rom"));
        QCOMPARE(Form1()->SaveAsDialog1.Title, QString("Save Rom As"));
        QVERIFY(Form1()->OpenDialog1.FileMustExist);
        QVERIFY(!Form1()->SaveAsDialog1.FileMustExist);
        QCOMPARE(Form1()->OpenDialog1.Kind, TFileDialogKind::Open);
        QCOMPARE(Form1()->SaveAsDialog1.Kind, TFileDialogKind::Save);
        // "*.*" would hide every name without a dot from Qt's dialog.
        QCOMPARE(NameFiltersFromFilter(Form1()->OpenDialog1.Filter),
                 (QStringList{"SNES Roms (*.smc *.sfc)", "All Files (*)"}));
        // A description without patterns gets them added in brackets, with semicolons turned into
        // spaces. The one above already carries its patterns in brackets and must not get them
        // twice.
        QCOMPARE(NameFiltersFromFilter("Roms|*.smc;*.sfc"), QStringList{"Roms (*.smc *.sfc)"});
    }

    // Without the test hook, Execute shows Qt's dialog set up in Qt's terms.
    void realDialogsCarryTheSettings_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("accept");
        QTest::newRow("open, cancelled") << false << false;
        QTest::newRow("save, cancelled") << true << false;
        QTest::newRow("open, a file chosen") << false << true;
        QTest::newRow("save, a file chosen") << true << true;
    }

    void realDialogsCarryTheSettings() {
        QFETCH(bool, save);
        QFETCH(bool, accept);
        // Works on a copy, so the file name Execute stores does not end up in the main window's
        // own dialog object.
        TFileDialog Dialog = save ? Form1()->SaveAsDialog1 : Form1()->OpenDialog1;
        QString Chosen = QString::fromStdString(Rom);
        // Filled while the dialog is open and checked after it has closed. Mode starts with the
        // very value expected later, so that check means something only once Seen has shown that a
        // dialog was really read.
        struct {
            bool Seen = false;
            QString Title, SelectedFilter, Suffix;
            QStringList Filters;
            QFileDialog::FileMode Mode = QFileDialog::AnyFile;
            QFileDialog::AcceptMode Accept = QFileDialog::AcceptOpen;
            bool NoOverwriteQuestion = false;
        } Shown;
        // Reads the dialog and answers it; never fails inside, so the dialog always closes.
        QTimer::singleShot(0, [&] {
            // Execute blocks in the dialog's own event loop. The zero timer, set before that call,
            // fires inside the loop, when the dialog is the active modal widget.
            auto* D = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!D) return;
            Shown = {true,
                     D->windowTitle(),
                     D->selectedNameFilter(),
                     D->defaultSuffix(),
                     D->nameFilters(),
                     D->fileMode(),
                     D->acceptMode(),
                     D->testOption(QFileDialog::DontConfirmOverwrite)};
            if (accept) {
                D->selectFile(Chosen);
                // accept() is protected in QFileDialog but public in QDialog. The call through the
                // base is virtual, so the file dialog's own handling still runs.
                static_cast<QDialog*>(D)->accept();
            }
            // Covers the rows that cancel, and also a dialog that refused the file and stayed
            // open. Without it Execute would never return and the run would hang.
            if (D->isVisible()) D->reject();
        });
        // With an empty hook Execute shows the real dialog. The fixture's hook goes back in before
        // the first check, since a failed check leaves the function at once and later tests would
        // then wait on a real dialog.
        SetFileDialogHook({});
        bool Executed = Dialog.Execute(Form1());
        Editor->RestoreDialogHook();
        QVERIFY(Shown.Seen);
        QCOMPARE(Shown.Title, save ? QString("Save Rom As") : QString("Select Rom"));
        QCOMPARE(Shown.Filters, (QStringList{"SNES Roms (*.smc *.sfc)", "All Files (*)"}));
        QCOMPARE(Shown.SelectedFilter, QString("SNES Roms (*.smc *.sfc)"));
        // The extension is added by the dialog itself, only where it is needed (see below).
        QCOMPARE(Shown.Suffix, QString());
        // Any file: the dialog checks that an opened file exists itself, after the extension
        // (below); the editor asks its own question before it writes into an existing file.
        QCOMPARE(Shown.Mode, QFileDialog::AnyFile);
        QCOMPARE(Shown.Accept, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QVERIFY(Shown.NoOverwriteQuestion);
        QCOMPARE(Executed, accept);
        // Only an accepted dialog has a file name to compare.
        if (accept) QCOMPARE(Dialog.FileName, Chosen);
    }

    // A typed name gets ".smc" only when it does not exist as typed, so an existing ROM without
    // an extension can be chosen; each dialog opens in the folder of the file last chosen.
    void realDialogsAddTheExtensionOnlyWhenNeededAndRememberTheFolder() {
        const QString Folder = QString::fromStdString(Editor->File("roms"));
        QVERIFY(QDir().mkpath(Folder));
        // Two empty files are enough, because only their existence matters here. Each is closed
        // when File goes out of scope at the end of its pass.
        for (const char* Name : {"demorom", "other.smc"}) {
            QFile File(Folder + "/" + Name);
            QVERIFY(File.open(QIODevice::WriteOnly));
        }
        struct Case {
            TFileDialog* Dialog;
            const char* Typed;
            const char* Chosen;
        };
        // The order matters: the first case moves into Folder and the later two must find
        // themselves there. Open, Save, Open passes the folder from one dialog to the other in
        // both directions. "demorom" exists and stays as typed; "other" does not exist and becomes
        // "other.smc"; "other.smc" exists and gets no second extension.
        const Case Cases[] = {
            {&Form1()->OpenDialog1, "demorom", "demorom"},
            {&Form1()->SaveAsDialog1, "other", "other.smc"},
            {&Form1()->OpenDialog1, "other.smc", "other.smc"},
        };
        SetFileDialogHook({});
        bool First = true;
        for (const Case& C : Cases) {
            QString OpenedIn;
            QTimer::singleShot(0, [&] {
                auto* D = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!D) return;
                // Has to be read before setDirectory, or it would report the folder the test
                // itself has just set.
                OpenedIn = D->directory().absolutePath();
                if (First) D->setDirectory(Folder);
                D->selectFile(C.Typed);
                static_cast<QDialog*>(D)->accept();
                if (D->isVisible()) D->reject();
            });
            // A fresh copy for each case, so the remembered folder cannot come from something the
            // previous local copy kept to itself.
            TFileDialog Dialog = *C.Dialog;
            const bool Executed = Dialog.Execute(Form1());
            QVERIFY2(Executed, C.Typed);
            QCOMPARE(Dialog.FileName, Folder + "/" + C.Chosen);
            // The first case opens wherever the dialog starts by default, which is not checked.
            if (!First) QCOMPARE(OpenedIn, Folder);
            First = false;
        }
        Editor->RestoreDialogHook();
    }

    // A name typed without an extension gets ".smc" however the dialog is closed: with Enter in
    // the name box, or with the dialog's button.
    void typedNamesGetTheExtensionByEnterAndByTheButton_data() {
        // saveAs picks the dialog and enter the way it is closed. "other" exists only as
        // "other.smc", "fresh" does not exist in either form, and "demorom" exists exactly as
        // typed, so it alone must come back without the extension.
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Load Rom, Enter") << false << true << "other"
                                         << "other.smc";
        QTest::newRow("Load Rom, button") << false << false << "other"
                                          << "other.smc";
        QTest::newRow("Save Rom As, Enter, existing") << true << true << "other"
                                                      << "other.smc";
        QTest::newRow("Save Rom As, button, new") << true << false << "fresh"
                                                  << "fresh.smc";
        QTest::newRow("Save Rom As, Enter, new") << true << true << "fresh"
                                                 << "fresh.smc";
        QTest::newRow("Load Rom, an existing name without one") << false << true << "demorom"
                                                                << "demorom";
    }
    void typedNamesGetTheExtensionByEnterAndByTheButton() {
        QFETCH(bool, saveAs);
        QFETCH(bool, enter);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        const QString Folder = QString::fromStdString(Editor->File("typed"));
        QVERIFY(QDir().mkpath(Folder));
        // Done again for each row. Opening for writing creates a missing file and empties an
        // existing one, so every row starts with the same two files.
        for (const char* Name : {"demorom", "other.smc"}) {
            QFile File(Folder + "/" + Name);
            QVERIFY(File.open(QIODevice::WriteOnly));
        }
        QTimer::singleShot(0, [&] {
            auto* D = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!D) return;
            D->setDirectory(Folder);
            // The object name of the name box inside Qt's own widget dialog. The test types into
            // the real control, so that the dialog's handling of keys and clicks is covered, which
            // selectFile and accept would pass by.
            auto* Name = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* Buttons = D->findChild<QDialogButtonBox*>();
            // If either control is missing, nothing is typed and the dialog is rejected below.
            // Execute then returns false and the test fails instead of hanging.
            if (Name != nullptr && Buttons != nullptr) {
                Name->setFocus();
                // Typing replaces a selection, so a name already in the box cannot mix with the
                // typed one.
                Name->selectAll();
                QTest::keyClicks(Name, typed);
                if (enter) {
                    QTest::keyClick(Name, Qt::Key_Return);
                } else {
                    // The first button is taken to be the accepting one. If it were another, the
                    // dialog would not be accepted and the check of Executed would fail.
                    QTest::mouseClick(Buttons->buttons().first(), Qt::LeftButton);
                }
            }
            if (D->isVisible()) D->reject();
        });
        SetFileDialogHook({});
        TFileDialog Dialog = saveAs ? Form1()->SaveAsDialog1 : Form1()->OpenDialog1;
        const bool Executed = Dialog.Execute(Form1());
        Editor->RestoreDialogHook();
        QVERIFY(Executed);
        QCOMPARE(Dialog.FileName, Folder + "/" + chosen);
    }

    void pressesBeforeLoadAreIgnored() {
        for (Qt::MouseButton Button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            // One click for each mouse button on the map area. The picker's flip box, palette and
            // tile must still hold their starting values, so neither picking nor painting may act
            // on the empty map.
            Click(Form1()->PaintBox1, Button, QPoint(12, 20));
        }
        QCOMPARE(Form2()->CheckBox1->isChecked(), false);
        QCOMPARE(Form2()->Edit1->text(), QString("7"));
        QCOMPARE(Session().SelectedTile(), 117);
        VerifyNothingLoaded();
    }

    void cancelledLoadChangesNothing() {
        Editor->CancelDialog();
        Form1()->LoadRom1->trigger();
        // Shows that the menu item got as far as asking for a file, so the unchanged state comes
        // from the cancelled dialog.
        QCOMPARE(Editor->Dialogs.back().Kind, TFileDialogKind::Open);
        QVERIFY(Editor->Errors.isEmpty());
        VerifyNothingLoaded();
    }

    // Before a load the map in memory is all zero: no way to save it reaches a file.
    void saveBeforeALoadIsDisabled() {
        std::vector<uint8_t> Before = ReadFile(Rom);
        const size_t DialogsBefore = Editor->Dialogs.size();
        // An answer is queued although no dialog is expected. If one were asked for after all, it
        // would receive the path of the real ROM, and the comparison of the file's bytes could
        // catch the write.
        Editor->AnswerDialog(Rom);
        QVERIFY(!Form1()->SaveRom1->isEnabled());
        QVERIFY(!Form1()->SaveRomAs1->isEnabled());
        // Direct calls go past the disabled menu items, so the handlers themselves have to refuse
        // as well.
        Form1()->SaveRom1Click();
        Form1()->SaveRomAs1Click();
        // Shortcuts work only in the active window. The keys go to the window handle, not to a
        // widget, so that they pass through Qt's shortcut handling as real key presses do.
        Form1()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1()));
        QTest::keyClick(Form1()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(Form1()->windowHandle(), Qt::Key_S,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Editor->Dialogs.size(), DialogsBefore);
        // Drops the unused answer; left in the queue it could be given to the next test that opens
        // a dialog.
        Editor->ForgetAnswers();
        QVERIFY(Editor->Errors.isEmpty());
        QVERIFY(ReadFile(Rom) == Before);
    }

    // Every refusal: one message naming the file, nothing changed, no file left open.
    void failedLoadChangesNothing_data() {
        QTest::addColumn<QString>("graphics");  // "none", or the size of graphics.bin
        QTest::addColumn<bool>("romExists");
        QTest::addColumn<bool>("romValid");
        QTest::addColumn<QString>("message");  // what the message must contain
        QTest::newRow("no graphics.bin")
            << "none" << true << true << "Cannot open file graphics.bin";
        // One byte less than the 65536 of the rows that get past the graphics check, so the limit
        // is tested right at its edge.
        QTest::newRow("short graphics.bin") << "65535" << true << true << "graphics.bin";
        QTest::newRow("empty graphics.bin") << "0" << true << true << "65,536";
        // From here on graphics.bin has its full size, which leaves the ROM as the only reason to
        // refuse.
        QTest::newRow("no ROM") << "65536" << false << true << "Cannot open file ";
        QTest::newRow("ROM too short") << "65536" << true << false << "bad.smc";
    }

    void failedLoadChangesNothing() {
        QFETCH(QString, graphics);
        QFETCH(bool, romExists);
        QFETCH(bool, romValid);
        QFETCH(QString, message);
        // Clears away the file of the row before. A file that is not there is no error for this
        // call, so the first row passes it too.
        std::filesystem::remove(Editor->File("graphics.bin"));
        if (graphics != "none") {
            std::vector<uint8_t> Tiles = MakeTestGraphics();
            // Cuts the data, or extends it with zeros, to exactly the row's size. A size of "0"
            // writes an empty file, which differs from "none", where the file does not exist at
            // all.
            Tiles.resize(graphics.toUInt());
            WriteFile(Editor->File("graphics.bin"), Tiles);
        }
        std::string Chosen = Editor->File(romValid ? "map.smc" : "bad.smc");
        if (!romValid) WriteFile(Chosen, std::vector<uint8_t>(1000, 0x11));
        // Comes last so that it overrides the choice above: the missing ROM's row is marked valid
        // but still gets a path where nothing was written.
        if (!romExists) Chosen = Editor->File("missing.smc");

        Editor->Load(Chosen);

        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(Editor->Errors[0].contains(message), qPrintable(Editor->Errors[0]));
        if (!romExists) QVERIFY(Editor->Errors[0].contains("missing.smc"));
        // Counts descriptors still open on the file, so a refusal that returns without closing
        // what it opened is caught here.
        QCOMPARE(OpenDescriptorsOf(Chosen), 0);
        QCOMPARE(OpenDescriptorsOf(Editor->File("graphics.bin")), 0);
        VerifyNothingLoaded();
    }

    void widthStaysFixed_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("got");
        QTest::newRow("wider") << QSize(600, 500) << QSize(280, 500);
        QTest::newRow("narrower") << QSize(100, 500) << QSize(280, 500);
        // Sizes are outer ones. A height of 4000 comes back as 2056, which is 8 more than the 2048
        // of the map's paint box.
        QTest::newRow("taller than the map") << QSize(280, 4000) << QSize(280, 2056);
    }

    void widthStaysFixed() {
        QFETCH(QSize, asked);
        QFETCH(QSize, got);
        // Asked in outer terms; the frame the platform draws is given back.
        QSize Frame = Form1()->frameGeometry().size() - Form1()->size();
        // resize() takes the size without the frame, so the frame's share is subtracted first:
        // asking for 600 by 500 outside must give 280 by 500 outside.
        Form1()->resize(asked - Frame);
        QCOMPARE(Form1()->frameGeometry().size(), got);
        // Puts the starting size back for the rows and tests that follow.
        Form1()->resize(QSize(280, 856) - Frame);
    }

    // Erased once after start and once after each resize; a plain repaint only copies the map.
    void backgroundErasedOnlyAfterResize() {
        QCOMPARE(Form1()->EraseOnce, uint8_t{0});  // the first paint after start has erased
        // update() only queues a paint; processing the events makes it happen before the flag is
        // read again.
        Form1()->PaintBox1->update();
        QCoreApplication::processEvents();
        QCOMPARE(Form1()->EraseOnce, uint8_t{0});
        QSize Frame = Form1()->frameGeometry().size() - Form1()->size();
        Form1()->resize(QSize(280, 700) - Frame);
        QCOMPARE(Form1()->EraseOnce, uint8_t{0});  // the resize's own erase has run at once
        // The strip right of the map shows the window colour, the map black beside it.
        QImage Screen = ScreenOf(*Form1());
        QWidget* Viewport = Form1()->ScrollBox()->viewport();
        // Without this the strip looked at below would not exist, and its point would fall on the
        // map.
        QVERIFY(Viewport->width() > 256);
        // The last column of the viewport lies right of the map, while x = 255 below is the map's
        // last column. Both points are 10 pixels down, so they differ only in being on or off the
        // map.
        QPoint Strip = Viewport->mapTo(Form1(), QPoint(Viewport->width() - 1, 10));
        QPoint Map = Viewport->mapTo(Form1(), QPoint(255, 10));
        QCOMPARE(QColor(Screen.pixel(Strip)), Form1()->palette().window().color());
        QCOMPARE(Screen.pixel(Map) & 0xFFFFFFu, 0u);
        Form1()->resize(QSize(280, 856) - Frame);
    }

    // The erase handler fills only while Form1()->EraseOnce is set, and every erase clears it.
    void eraseHandlerErasesOnce() {
        QImage Client(40, 30, QImage::Format_RGB32);
        // Red is there to be overwritten: a pixel that is still red was not erased.
        Client.fill(Qt::red);
        QPainter Canvas(&Client);
        Form1()->EraseOnce = 1;
        // The return value tells whether the handler filled the area. The first call uses up the
        // flag set above, so the second has to return false.
        QVERIFY(Form1()->WMEraseBkgnd(Canvas, Client.rect()));
        QVERIFY(!Form1()->WMEraseBkgnd(Canvas, Client.rect()));
        // A patch drawn after the one erase. The third call must leave it alone, so pixel (2, 2)
        // stays red while (20, 20), outside the patch, shows the window colour.
        Canvas.fillRect(0, 0, 5, 5, Qt::red);
        QVERIFY(!Form1()->WMEraseBkgnd(Canvas, Client.rect()));
        // Painting has to be finished before the image's pixels are read.
        Canvas.end();
        QCOMPARE(QColor(Client.pixel(20, 20)), Form1()->palette().window().color());
        QCOMPARE(QColor(Client.pixel(2, 2)), QColor(Qt::red));
        QCOMPARE(Form1()->EraseOnce, uint8_t{0});
    }

    // A ROM named on the command line is loaded as File > Load Rom loads it, errors included.
    // Kept last: the successful load ends the state before the first load.
    void romOnCommandLine() {
        Form1()->OpenRomOnStart(QString::fromStdString(Editor->File("missing.smc")));
        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(Editor->Errors[0].contains("Cannot open file") &&
                     Editor->Errors[0].contains("missing.smc"),
                 qPrintable(Editor->Errors[0]));
        VerifyNothingLoaded();

        // init() runs only once for this test, so the message of the first half is removed by hand
        // before the second half expects none.
        Editor->Errors.clear();
        // Writes a complete graphics file, so the load does not depend on what the rows of the
        // failure test left behind.
        WriteFile(Editor->File("graphics.bin"), MakeTestGraphics());
        Form1()->OpenRomOnStart(QString::fromStdString(Rom));
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QCOMPARE(Session().RomLoaded(), uint8_t{1});
        // The picker, hidden in every check up to here, is shown by the first completed load.
        QVERIFY(Form2()->isVisible());
        // The ROM was built from an earlier call of the same function, so it has to return
        // identical planes every time. The byte comparison then shows that the load recovers
        // exactly what was written.
        TMapPlanes Expected = MakeVariedPlanes();
        QCOMPARE(std::memcmp(&Session().MapPlanes(), &Expected, sizeof Expected), 0);
    }
};

// Supplies main() with a QApplication, which the windows need, and runs the class. The moc output
// is included below because a class with Q_OBJECT declared in a .cpp file has no header for it to
// be built from.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
