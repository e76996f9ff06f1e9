// File > Tiles From Save State...: the tiles of an emulator's state of the demo are used at once
// by the map and the picker, graphics.bin beside the ROM is written only after a question that
// says when it is replaced, and a state the editor cannot read changes nothing.

#include <QAction>
#include <QTest>

#include "demo/demo_data.h"
#include "editor_fixture.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

namespace {

std::string Fixture(const std::string& Name) {
    return std::string(VORMEL_STATE_FIXTURES) + "/" + Name;
}

std::vector<uint8_t> TilesOf(const TEditSession& Session) {
    return {std::begin(Session.TileStore().Bytes), std::end(Session.TileStore().Bytes)};
}

const std::vector<uint8_t> OtherTiles(65536, 5);

}  // namespace

class StateTilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;

    // The demo ROM loaded with tiles of another game's.
    void LoadDemoWithOtherTiles() {
        WriteFile(Editor->File("demo.smc"), MakeDemoRom());
        WriteFile(Editor->File("graphics.bin"), OtherTiles);
        Editor->Load(Editor->File("demo.smc"));
        QVERIFY(Editor->Errors.isEmpty());
        Editor->Dialogs.clear();
    }

private slots:
    void init() { Editor = std::make_unique<TEditorFixture>(); }
    void cleanup() { Editor.reset(); }

    void onlyALoadedRomTakesTiles() {
        QVERIFY(!Form1()->TilesFromState1->isEnabled());
        LoadDemoWithOtherTiles();
        QVERIFY(Form1()->TilesFromState1->isEnabled());
        QCOMPARE(Form1()->TilesFromState1->text(), QString("&Tiles From Save State..."));
    }

    void theTilesAreUsedAtOnceAndWrittenAfterTheQuestion_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("written") << true;
        QTest::newRow("not now") << false;
    }
    void theTilesAreUsedAtOnceAndWrittenAfterTheQuestion() {
        QFETCH(bool, write);
        LoadDemoWithOtherTiles();
        Editor->AnswerDialog(Fixture("mednafen-snes.mc0"));
        Editor->AnswerQuestion(write ? TQuestionAnswer::Save : TQuestionAnswer::Discard);
        Form1()->TilesFromState1->trigger();
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QCOMPARE(Editor->Dialogs.size(), size_t{1});
        QCOMPARE(Editor->Dialogs[0].Title, QString("Tiles From Save State"));
        QVERIFY(TilesOf(Session()) == MakeDemoGraphics());
        // The picker's sheet is drawn from the new tiles, and the map with them.
        QCOMPARE(Form2()->Image1->Picture(), Form2()->SheetPicture());
        QCoreApplication::processEvents();
        const QImage Screen = ScreenOf(*Form1());
        for (QPoint At : {QPoint(100, 100), QPoint(37, 250), QPoint(200, 20)}) {
            QCOMPARE(Screen.pixel(WindowPoint(At)) & 0xFFFFFFu,
                     Session().MapSurface().Pixels().At(At.x(), At.y()) & 0xFFFFFFu);
        }
        QVERIFY(Form1()->StatusText().contains("Took the tiles from"));
        QCOMPARE(Form1()->StatusText().contains("Wrote the tiles into"), write);
        QVERIFY(!Form1()->isWindowModified());
        // Asked once, naming the file and saying that the one there is replaced.
        QCOMPARE(Editor->Questions.size(), 1);
        QVERIFY2(Editor->Questions[0].contains(Shown(Editor->File("graphics.bin"))),
                 qPrintable(Editor->Questions[0]));
        QVERIFY(Editor->Questions[0].contains("it is replaced"));
        QVERIFY(ReadFile(Editor->File("graphics.bin")) ==
                (write ? MakeDemoGraphics() : OtherTiles));
    }

    void aStateTheEditorCannotReadChangesNothing() {
        LoadDemoWithOtherTiles();
        std::vector<uint8_t> Cut = ReadFile(Fixture("snes9x.s9xsnp"));
        Cut.resize(4000);
        WriteFile(Editor->File("cut.000"), Cut);
        const QImage Sheet = Form2()->Image1->Picture();
        Editor->AnswerDialog(Editor->File("cut.000"));
        Form1()->TilesFromState1->trigger();
        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(Editor->Errors[0].contains("cut.000 is a snes9x snapshot (version 0012), but it "
                                            "is cut short"),
                 qPrintable(Editor->Errors[0]));
        QVERIFY(Editor->Questions.isEmpty());
        QVERIFY(TilesOf(Session()) == OtherTiles);
        QCOMPARE(Form2()->Image1->Picture(), Sheet);
        QVERIFY(ReadFile(Editor->File("graphics.bin")) == OtherTiles);
    }
};

QTEST_MAIN(StateTilesTest)
#include "state_tiles_test.moc"
