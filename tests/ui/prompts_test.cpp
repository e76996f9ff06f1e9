// Nothing is lost without a question: closing, Quit and Load Rom with unsaved edits ask first;
// a save over a ROM another program changed asks; Save Rom opens on the loaded ROM; Save Rom As
// writes a new file that then is the loaded ROM; saves and loads say what they did in the status
// line; Open Recent lists the ROMs opened.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "editor_fixture.h"
#include "map/rom_load.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

// Drives the real editor window through one shared fixture and checks which questions it asks
// before unsaved or foreign data could be lost. A test queues its answers first, then closes,
// loads or saves, and compares the recorded questions and dialogs, the bytes on disk and the
// planes in memory. LoadAndEdit gives most tests the same start: a fresh ROM with one painted
// cell. Window and session live on from test to test, so init empties the records and tests that
// change shared files restore or rewrite them. Declaring the metatype lets an answer be a column
// of a data table.
Q_DECLARE_METATYPE(vormel::TQuestionAnswer)

namespace {

// Decodes the map back out of ROM bytes, so a save is judged by what a load would find. A ROM that
// cannot be decoded gives 0, which differs from the painted 40 and fails the comparison instead of
// crashing the test.
uint8_t LowIn(const std::vector<uint8_t>& RomBytes, int Col, int Row) {
    Result<TLoadedMap> Map = LoadFirstMapFromRom(RomBytes, "rom");
    return Map ? Map.value().Planes.MapLow[CellIndex(Col, Row)] : 0;
}

// The questions are compared as whole strings, so a change to the editor's wording must be made
// here as well.
QString SaveQuestion(const char* Name) {
    return QStringLiteral("Save the changes to the map of %1?").arg(Name);
}

}  // namespace

class PromptsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    std::string Rom;
    std::string Other;
    // The unedited ROM image, built once. Tests write it to disk to start afresh and compare with
    // it to show that a file was left alone.
    std::vector<uint8_t> RomBytes;
    // The planes inside RomBytes: what a load of the unedited ROM must give back.
    TMapPlanes Loaded{};

    // A fresh ROM loaded and one cell painted with tile 40: an unsaved edit.
    void LoadAndEdit() {
        // Writing the file anew removes whatever an earlier test saved into it.
        WriteFile(Rom, RomBytes);
        Editor->Load(Rom);
        // The load itself goes through a recorded file dialog; without this, checks for an empty
        // dialog list would see it.
        Editor->Dialogs.clear();
        // Pixel (67, 19) of the sheet is column 67 / 8 = 8, row 19 / 8 = 2, so tile 16 * 2 + 8 =
        // 40. Being below 256, the tile number fits whole in the cell's low byte, which is what
        // LowIn reads.
        Click(Form2()->Image1, Qt::LeftButton, QPoint(8 * 8 + 3, 8 * 2 + 3));  // tile 40
        Form2()->Edit1->setText("5");
        // Pixel (3, 3) lies in cell (0, 0), the cell that the tests look up in the saved file.
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(3, 3));
        // A failing QVERIFY returns from this helper alone: the calling test is marked as failed
        // but still runs on.
        QVERIFY(Form1()->isWindowModified());
        // When the test before left unsaved edits, the load above asks about them. That question
        // is not part of the test that follows.
        Editor->Questions.clear();
    }

private slots:
    // Runs once, so the fixture and both paths serve the whole class. Other is written here and
    // not before each test: a test that changes it has to put it back.
    void initTestCase() {
        Editor = std::make_unique<TEditorFixture>();
        Rom = Editor->File("map.smc");
        Other = Editor->File("other.smc");
        Loaded = MakeVariedPlanes();
        RomBytes = BuildRomWithPlanes(TestRomRecipe(), Loaded);
        WriteFile(Other, RomBytes);
        // A load takes its tiles from graphics.bin in the ROM's folder, so the file must be there
        // before the first load.
        WriteFile(Editor->File("graphics.bin"), MakeTestGraphics());
    }
    void cleanupTestCase() { Editor.reset(); }
    // An answer left unused by one test would otherwise be given to a question of the next.
    void init() {
        Editor->ForgetAnswers();
        Editor->Errors.clear();
        Editor->Questions.clear();
        Editor->Dialogs.clear();
        // Tests that close the window leave it hidden, and the next ones need it on screen for
        // clicks and keys.
        if (!Form1()->isVisible()) Form1()->show();
    }
    // No test here expects an error message, so one that turns up fails the test that caused it.
    void cleanup() { QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n'))); }

    // The second load and the close both meet an unmodified map, the two moments at which a
    // question could wrongly appear.
    void nothingIsAskedWithoutEdits() {
        WriteFile(Rom, RomBytes);
        Editor->Load(Rom);
        Editor->Load(Rom);
        QVERIFY(Form1()->close());
        QVERIFY(Editor->Questions.isEmpty());
    }

    void closingAsks_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<TQuestionAnswer>("answer");
        for (const char* How : {"close", "Quit", "Ctrl+Q"}) {
            QTest::addRow("%s, Save", How) << How << TQuestionAnswer::Save;
            QTest::addRow("%s, Discard", How) << How << TQuestionAnswer::Discard;
            QTest::addRow("%s, Cancel", How) << How << TQuestionAnswer::Cancel;
        }
    }
    // The three ways of closing must ask the same single question. The answer decides two things
    // apart from each other: whether the file is written, and whether the window goes away.
    void closingAsks() {
        QFETCH(QString, how);
        QFETCH(TQuestionAnswer, answer);
        LoadAndEdit();
        const TMapPlanes Edited = Session().MapPlanes();
        // Queued before the close, because the question is asked and answered while the close is
        // still running.
        Editor->AnswerQuestion(answer);
        if (how == "close") {
            Form1()->close();
        } else if (how == "Quit") {
            Form1()->Quit1->trigger();
        } else {
            // A shortcut reaches its action only in the active window, hence the wait before the
            // key is sent to the window handle.
            Form1()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form1()));
            QTest::keyClick(Form1()->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        }
        QCOMPARE(Editor->Questions, QStringList{SaveQuestion("map.smc")});
        QVERIFY(Editor->Dialogs.empty());  // Save saves without a dialog
        QCOMPARE(Form1()->isVisible(), answer == TQuestionAnswer::Cancel);
        // None of the answers may touch the map in memory: Discard drops the save, not the planes.
        QVERIFY(SamePlanes(Session().MapPlanes(), Edited));
        const std::vector<uint8_t> Now = ReadFile(Rom);
        if (answer == TQuestionAnswer::Save) {
            QCOMPARE(LowIn(Now, 0, 0), uint8_t{40});
            QVERIFY(!Form1()->isWindowModified());
        } else {
            QVERIFY(Now == RomBytes);
            // After Discard the window is hidden but still counts as modified, so the next load
            // asks again; LoadAndEdit clears that question.
            QVERIFY(Form1()->isWindowModified());
        }
    }

    void loadAsksBeforeTheDialog_data() {
        QTest::addColumn<TQuestionAnswer>("answer");
        QTest::newRow("Save") << TQuestionAnswer::Save;
        QTest::newRow("Discard") << TQuestionAnswer::Discard;
        QTest::newRow("Cancel") << TQuestionAnswer::Cancel;
    }
    // The order is the point: the question comes before the file dialog, so after Cancel no dialog
    // has been recorded and the old ROM is still loaded.
    void loadAsksBeforeTheDialog() {
        QFETCH(TQuestionAnswer, answer);
        LoadAndEdit();
        const TMapPlanes Edited = Session().MapPlanes();
        Editor->AnswerQuestion(answer);
        Editor->Load(Other);
        QCOMPARE(Editor->Questions, QStringList{SaveQuestion("map.smc")});
        if (answer == TQuestionAnswer::Cancel) {
            QVERIFY(Editor->Dialogs.empty());
            QVERIFY(SamePlanes(Session().MapPlanes(), Edited));
            QCOMPARE(Session().RomName(), Native(Rom));
            QVERIFY(ReadFile(Rom) == RomBytes);
            return;
        }
        QCOMPARE(Editor->Dialogs.size(), size_t{1});
        QCOMPARE(Session().RomName(), Native(Other));
        // Other holds the unedited image, so the painted cell must be gone from memory after Save
        // as well as after Discard.
        QVERIFY(SamePlanes(Session().MapPlanes(), Loaded));
        // Save writes the edit into the old ROM before the new one is loaded. Discard leaves the
        // old file's first cell as it was built.
        QCOMPARE(LowIn(ReadFile(Rom), 0, 0),
                 answer == TQuestionAnswer::Save ? uint8_t{40} : Loaded.MapLow[0]);
        // Qt returns the title with its [*] placeholder in place; the asterisk appears on screen
        // only while the window is modified.
        QCOMPARE(Form1()->windowTitle(), QString("other.smc[*] \u2014 Vormel Overworld Editor"));
    }

    // A ROM written by another program after the load is never written over without a question.
    void changedOnDiskAsks_data() {
        QTest::addColumn<bool>("saveAnyway");
        QTest::newRow("Save anyway") << true;
        QTest::newRow("Cancel") << false;
    }
    void changedOnDiskAsks() {
        QFETCH(bool, saveAnyway);
        LoadAndEdit();
        std::vector<uint8_t> Theirs = RomBytes;
        Theirs[0x7001] ^= 0x33;  // same size: only the contents tell
        WriteFile(Rom, Theirs);
        // With the time of a file written earlier, a check that looks just for a newer time would
        // miss the change.
        std::filesystem::last_write_time(
            Rom, std::filesystem::last_write_time(Other));  // and an older time
        // Save stands for the accepting button whatever its label, here "Save anyway".
        Editor->AnswerQuestion(saveAnyway ? TQuestionAnswer::Save : TQuestionAnswer::Cancel);
        Editor->Save();
        QCOMPARE(Editor->Questions,
                 QStringList{"map.smc was changed by another program after it was loaded. "
                             "Saving writes this map over its map."});
        const std::vector<uint8_t> Now = ReadFile(Rom);
        if (saveAnyway) {
            QCOMPARE(LowIn(Now, 0, 0), uint8_t{40});
            QVERIFY(!Form1()->isWindowModified());
        } else {
            QVERIFY(Now == Theirs);
            QVERIFY(Form1()->isWindowModified());
        }
    }

    // The close prompt's Save asks it too, and Cancel there keeps the window open.
    void closePromptSaveMeetsAChangedFile() {
        LoadAndEdit();
        std::vector<uint8_t> Theirs = RomBytes;
        Theirs[0x7001] ^= 0x33;
        WriteFile(Rom, Theirs);
        // Answers are used in the order they were queued: Save for the close question, then Cancel
        // for the question about the changed file. The other way round, a single question would be
        // asked.
        Editor->AnswerQuestion(TQuestionAnswer::Save);
        Editor->AnswerQuestion(TQuestionAnswer::Cancel);
        // close() returns false when the window refuses, so a save cancelled halfway also cancels
        // the closing.
        QVERIFY(!Form1()->close());
        QCOMPARE(Editor->Questions.size(), 2);
        QVERIFY(ReadFile(Rom) == Theirs);
        QVERIFY(Form1()->isVisible());
    }

    // Save Rom and Ctrl+S write into the loaded ROM at once: no dialog, no question.
    void saveWritesIntoTheLoadedRomWithoutADialog_data() {
        QTest::addColumn<bool>("key");
        QTest::newRow("File > Save Rom") << false;
        QTest::newRow("Ctrl+S") << true;
    }
    void saveWritesIntoTheLoadedRomWithoutADialog() {
        QFETCH(bool, key);
        LoadAndEdit();
        QVERIFY(Form1()->SaveRom1->isEnabled());
        if (key) {
            Form1()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form1()));
            QTest::keyClick(Form1()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        } else {
            Editor->Save();
        }
        QVERIFY(Editor->Dialogs.empty());
        QVERIFY(Editor->Questions.isEmpty());
        QCOMPARE(LowIn(ReadFile(Rom), 0, 0), uint8_t{40});
        QVERIFY(!Form1()->isWindowModified());
        const QString Message = Form1()->StatusText();
        // 1,049,088 is 0x100200, 1 MiB and 512 bytes more. The comparison stops at "0x", as the
        // streams' address is not what this test is about.
        QVERIFY2(Message.startsWith("Saved map.smc: 1,049,088 bytes, the map's streams at 0x"),
                 qPrintable(Message));
    }

    void saveAsWritesANewFileThatBecomesTheLoadedRom() {
        LoadAndEdit();
        const std::string Copy = Editor->File("copy.smc");
        // The target must not exist: an existing ROM leads to a question and leaves the loaded ROM
        // unchanged.
        std::filesystem::remove(Copy);
        Editor->AnswerDialog(Copy);
        Form1()->SaveRomAs1->trigger();
        QCOMPARE(Editor->Dialogs.size(), size_t{1});
        const TFileDialog& Dialog = Editor->Dialogs[0];
        QCOMPARE(Dialog.Title, QString("Save Rom As"));
        QVERIFY(!Dialog.FileMustExist);
        QCOMPARE(Dialog.Filter, Form1()->OpenDialog1.Filter);
        QCOMPARE(Dialog.InitialName, Shown(Rom));

        // Byte for byte the save of the map into a copy of the loaded ROM.
        QVERIFY(ReadFile(Rom) == RomBytes);
        // The expected file is made by the save routine itself on a fresh copy, which shows that
        // Save Rom As adds nothing of its own.
        const std::string Expected = Editor->File("expected.smc");
        WriteFile(Expected, RomBytes);
        TEncodedBuffer Low{}, High{};
        QVERIFY(SaveMapToRomFile(Expected, Session().MapPlanes(), Low, High));
        QVERIFY(ReadFile(Copy) == ReadFile(Expected));

        QCOMPARE(Session().RomName(), Native(Copy));
        QCOMPARE(Form1()->windowTitle(), QString("copy.smc[*] \u2014 Vormel Overworld Editor"));
        QVERIFY(!Form1()->isWindowModified());
        QCOMPARE(Form1()->RecentRoms().value(0), QString::fromStdString(Copy));
        // Later saves go to the new file, and the close prompt names it.
        Click(Form1()->PaintBox1, Qt::LeftButton, QPoint(11, 3));
        // The press at (11, 3) painted cell (1, 0). Without that new edit the map would be saved
        // already and closing would ask nothing.
        Editor->AnswerQuestion(TQuestionAnswer::Cancel);
        Form1()->close();
        QCOMPARE(Editor->Questions, QStringList{SaveQuestion("copy.smc")});
    }

    // Save Rom As onto another existing ROM writes this map into it, after the question; the
    // loaded ROM stays the loaded one, with its edits unsaved.
    void saveAsIntoAnotherRomAsksFirst_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("Write") << true;
        QTest::newRow("Cancel") << false;
    }
    // Unlike a save to a new name, this leaves the session on its own ROM whichever answer is
    // given.
    void saveAsIntoAnotherRomAsksFirst() {
        QFETCH(bool, write);
        LoadAndEdit();
        std::vector<uint8_t> Theirs = RomBytes;
        Theirs[0x7001] ^= 0x33;  // a byte outside the map, which the write keeps
        WriteFile(Other, Theirs);
        Editor->AnswerDialog(Other);
        Editor->AnswerQuestion(write ? TQuestionAnswer::Save : TQuestionAnswer::Cancel);
        Form1()->SaveRomAs1->trigger();
        QCOMPARE(Editor->Questions,
                 QStringList{"Write this map into other.smc? Its map is replaced."});
        const std::vector<uint8_t> Now = ReadFile(Other);
        if (write) {
            QCOMPARE(LowIn(Now, 0, 0), uint8_t{40});
            QCOMPARE(Now[0x7001], Theirs[0x7001]);
            QVERIFY(Form1()->StatusText().startsWith("Saved other.smc"));
        } else {
            QVERIFY(Now == Theirs);
        }
        QCOMPARE(Session().RomName(), Native(Rom));
        QVERIFY(Form1()->isWindowModified());
        // Later tests load Other and expect the unedited map in it.
        WriteFile(Other, RomBytes);
    }

    // Another program writes the loaded ROM: without edits the editor offers to load it again;
    // with edits the status line says so, and only the save asks.
    void changedOnDiskIsNoticed_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<TQuestionAnswer>("answer");
        QTest::newRow("no edits, Load") << false << TQuestionAnswer::Save;
        QTest::newRow("no edits, Keep") << false << TQuestionAnswer::Cancel;
        // No question comes up in this row, so its queued answer stays unused until init forgets
        // it.
        QTest::newRow("edits") << true << TQuestionAnswer::Cancel;
    }
    void changedOnDiskIsNoticed() {
        QFETCH(bool, edited);
        QFETCH(TQuestionAnswer, answer);
        if (edited) {
            LoadAndEdit();
        } else {
            WriteFile(Rom, RomBytes);
            Editor->Load(Rom);
        }
        // Without the pause, a late notice of the file written just above could pass for the other
        // program's change.
        QTest::qWait(400);  // the editor's own write and load settled
        Editor->Questions.clear();
        const TMapPlanes Before = Session().MapPlanes();
        TMapPlanes Changed = Loaded;
        // One cell in the top row differs, enough to tell the reloaded map from the one kept.
        Changed.MapLow[CellIndex(3, 0)] ^= 0x0F;
        // Must come before the write: the question appears from the event loop while the QTRY
        // check below waits.
        Editor->AnswerQuestion(answer);
        WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), Changed));
        if (edited) {
            QTRY_VERIFY(Form1()->StatusText().contains("was changed by another program"));
            QCOMPARE(Form1()->StatusText(), QString("map.smc was changed by another program. "
                                                    "Saving asks before it writes this map over "
                                                    "it."));
            QVERIFY(Editor->Questions.isEmpty());
            QVERIFY(SamePlanes(Session().MapPlanes(), Before));
            return;
        }
        QTRY_COMPARE(Editor->Questions,
                     QStringList{"map.smc was changed by another program. Load it again?"});
        // Save means Load here: the session takes the changed planes, while Cancel keeps those
        // from before.
        QVERIFY(
            SamePlanes(Session().MapPlanes(), answer == TQuestionAnswer::Save ? Changed : Before));
        // Asked once for one change.
        QTest::qWait(400);
        QCOMPARE(Editor->Questions.size(), 1);
    }

    void statusLineSaysWhatALoadRead() {
        WriteFile(Rom, RomBytes);
        Editor->Load(Rom);
        // canonicalFilePath drops the "." and resolves links in the temporary folder's path, to
        // match the path in the message.
        const QString Folder =
            QFileInfo(QString::fromStdString(Editor->File("."))).canonicalFilePath();
        QCOMPARE(Form1()->StatusText(), "Loaded map.smc with the tiles of " +
                                            QDir::toNativeSeparators(Folder + "/graphics.bin") +
                                            ".");
    }

    void statusLineNamesAGrowth() {
        TRomRecipe Small = TestRomRecipe();
        // 0x80200 is 524,800 bytes, exactly where bank 0x10 starts in the file: 0x10 * 0x8000 +
        // 0x200. The streams therefore begin at the first byte the save appends.
        Small.Size = 0x80200;
        const std::string SmallRom = Editor->File("small.smc");
        WriteFile(SmallRom, BuildRomWithPlanes(Small, Loaded));
        Editor->Load(SmallRom);
        Editor->Save();
        // The second stream's address depends on how long the first one is encoded, so the text
        // after the first " and " is taken from the message itself. Its ending is checked
        // separately.
        QCOMPARE(Form1()->StatusText(),
                 QString("Saved small.smc: the file grew from 524,800 to 1,049,088 bytes, the "
                         "map's streams at 0x80200 ($10:8000) and ") +
                     Form1()->StatusText().section(" and ", 1));
        QVERIFY(Form1()->StatusText().endsWith(")."));
    }

    // The last ROMs opened, most recent first, each once; an entry loads as Load Rom does,
    // after the same question.
    void openRecentListsTheRomsOpened() {
        WriteFile(Rom, RomBytes);
        // Other first and Rom last, so Rom must head the list.
        Editor->Load(Other);
        Editor->Load(Rom);
        const QStringList Roms = Form1()->RecentRoms();
        QCOMPARE(Roms.value(0), QString::fromStdString(Rom));
        QCOMPARE(Roms.value(1), QString::fromStdString(Other));
        QCOMPARE(Roms.count(QString::fromStdString(Rom)), 1);
        QVERIFY(Form1()->OpenRecent1->menuAction()->isEnabled());
        QCOMPARE(Form1()->OpenRecent1->actions().size(), Roms.size());
        QVERIFY(Form1()->OpenRecent1->actions()[1]->text().endsWith("other.smc"));

        // Loads Rom once more, which keeps Other at index 1 for the triggers below.
        LoadAndEdit();
        Editor->AnswerQuestion(TQuestionAnswer::Cancel);
        Form1()->OpenRecent1->actions()[1]->trigger();
        QCOMPARE(Editor->Questions, QStringList{SaveQuestion("map.smc")});
        QCOMPARE(Session().RomName(), Native(Rom));
        Editor->AnswerQuestion(TQuestionAnswer::Discard);
        // The same index still means Other: the load cancelled before must not have reordered the
        // list.
        Form1()->OpenRecent1->actions()[1]->trigger();
        QCOMPARE(Session().RomName(), Native(Other));
        QVERIFY(Editor->Dialogs.empty());
    }
};

// Qt Test runs the slots in the order of their declaration. The class has Q_OBJECT in a .cpp, so
// moc's output has to be included below it.
QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
