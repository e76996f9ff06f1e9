// File > Open Demo: the demo is written into "Vormel demo" in the user's documents and loaded from
// there, never over the user's own files of the same names; an editor started without a ROM says
// how to get one in the map area.

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QTest>

#include "demo/demo_data.h"
#include "editor_fixture.h"
#include "ui/mainfrm.h"
#include "ui/mainfrm_form.h"

using namespace vormel;
using namespace vormel::test;

class OpenDemoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;
    TTempDir Home;
    std::string Documents;

private slots:
    void initTestCase() {
#ifdef Q_OS_WIN
        QSKIP("the documents folder is moved through HOME, a POSIX system's");
#endif
        // The documents folder of a home of the test's own, without the user's folder names.
        qputenv("HOME", QByteArray::fromStdString(Home.Path()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Home.File("config")));
        Documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        QCOMPARE(Documents, Home.File("Documents"));
    }
    void init() { Editor = std::make_unique<TEditorFixture>(); }
    void cleanup() {
        Editor.reset();
        QDir(QString::fromStdString(Documents)).removeRecursively();
    }

    void anEditorWithoutARomSaysHowToGetOne() {
        const QString Line = QString::fromUtf8(form1::Placeholder);
        QCOMPARE(Line, QString("File > Open Demo, or File > Load Rom (Ctrl+O) for your own"));
        // Whole within the map's width at 1x, on the lines the map area gives it.
        const QRect Needed = Form1()->PaintBox1->fontMetrics().boundingRect(
            QRect(8, 0, 240, 64), Qt::AlignCenter | Qt::TextWordWrap, Line);
        QVERIFY(QRect(0, 0, 256, 64).contains(Needed));
    }

    void openDemoWritesTheDemoAndLoadsIt() {
        Form1()->OpenDemo1->trigger();
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        const std::string Rom = Documents + "/Vormel demo/demo.smc";
        QCOMPARE(Session().RomName(), Native(Rom));
        QVERIFY(ReadFile(Rom) == MakeDemoRom());
        QVERIFY(ReadFile(Documents + "/Vormel demo/graphics.bin") == MakeDemoGraphics());
        QCOMPARE(Session().GraphicsName(), Native(Documents + "/Vormel demo/graphics.bin"));
    }

    void openDemoLeavesTheUsersDemoAsItIs() {
        QVERIFY(QDir().mkpath(QString::fromStdString(Documents + "/Vormel demo")));
        std::vector<uint8_t> Edited = MakeDemoRom();
        Edited[0x60200] ^= 0xFF;
        WriteFile(Documents + "/Vormel demo/demo.smc", Edited);
        Form1()->OpenDemo1->trigger();
        QVERIFY2(Editor->Errors.isEmpty(), qPrintable(Editor->Errors.join('\n')));
        QVERIFY(ReadFile(Documents + "/Vormel demo/demo.smc") == Edited);
        QCOMPARE(ListFolder(Documents + "/Vormel demo"), std::vector<std::string>{"demo.smc"});
        QCOMPARE(Session().RomName(), Native(Documents + "/Vormel demo (2)/demo.smc"));
        QVERIFY(ReadFile(Documents + "/Vormel demo (2)/demo.smc") == MakeDemoRom());
    }

    void aRefusalLeavesTheEditorAsItWas() {
        WriteFile(Documents, {1});  // the documents "folder" is a file
        Form1()->OpenDemo1->trigger();
        QCOMPARE(Editor->Errors.size(), 1);
        QVERIFY2(Editor->Errors[0].contains("Cannot create folder"), qPrintable(Editor->Errors[0]));
        QCOMPARE(Session().RomLoaded(), uint8_t{0});
        QFile::remove(QString::fromStdString(Documents));
    }
};

QTEST_MAIN(OpenDemoTest)
#include "open_demo_test.moc"
