// The real file dialogs show every column whole: sizes such as "512.5 KiB" and the file types are
// not cut short, and all columns are in view beside each other, whatever the folder holds.

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "editor_fixture.h"
#include "ui/mainfrm.h"

using namespace vormel;
using namespace vormel::test;

class FileDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Editor;

private slots:
    void init() { Editor = std::make_unique<TEditorFixture>(); }
    void cleanup() { Editor.reset(); }

    void everyColumnIsWideEnoughForWhatItShows_data() {
        QTest::addColumn<int>("dialog");  // 0 Load Rom, 1 Save Rom As (Save Rom has none)
        QTest::newRow("Load Rom") << 0;
        QTest::newRow("Save Rom As") << 1;
    }

    void everyColumnIsWideEnoughForWhatItShows() {
        QFETCH(int, dialog);
        // A headered ROM of 512.5 KiB, a long name and a folder, as a ROM folder holds them.
        WriteFile(Editor->File("demo.smc"), std::vector<uint8_t>(0x80200, 0x11));
        WriteFile(Editor->File("A Rather Long Name For A Dump (Europe) (Rev 1).smc"),
                  std::vector<uint8_t>(0x300200, 0x22));
        QVERIFY(QDir().mkpath(QString::fromStdString(Editor->File("saves"))));
        TFileDialog* Dialogs[] = {&Form1()->OpenDialog1, &Form1()->SaveAsDialog1};
        TFileDialog Dialog = *Dialogs[dialog];
        Dialog.FileMustExist = Dialogs[dialog]->FileMustExist;
        Dialog.InitialName = QString::fromStdString(Editor->File("demo.smc"));
        QStringList Cut;
        bool Seen = false;
        QTimer::singleShot(0, [&] {
            auto* D = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!D) return;
            Seen = true;
            auto* Files = D->findChild<QFileSystemModel*>();
            auto* Details = D->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (Files && Details) {
                const QModelIndex Folder = Files->index(QString::fromStdString(Editor->File("")));
                if (!QTest::qWaitFor([&] { return Files->rowCount(Folder) == 3; }, 5000)) {
                    Cut << QStringLiteral("the folder was not read");
                }
                QTest::qWait(50);
                QHeaderView* Header = Details->header();
                // A view elides a text that is wider than its cell less a margin on each side.
                const int Margins = 2 * (Details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                       nullptr, Details) +
                                         1);
                int Total = 0;
                for (int Column = 0; Column < Header->count(); ++Column) {
                    if (Header->isSectionHidden(Column)) continue;
                    Total += Header->sectionSize(Column);
                    // Names may be elided past a width; sizes, types and dates never.
                    if (Column == 0) continue;
                    for (int Row = 0; Row < Files->rowCount(Folder); ++Row) {
                        const QString Text = Files->index(Row, Column, Folder).data().toString();
                        const int Wanted = Details->fontMetrics().horizontalAdvance(Text) + Margins;
                        if (Header->sectionSize(Column) < Wanted) {
                            Cut << QStringLiteral("'%1' in %2 pixels of its %3")
                                       .arg(Text)
                                       .arg(Header->sectionSize(Column))
                                       .arg(Wanted);
                        }
                    }
                }
                if (Total > Details->viewport()->width()) {
                    Cut << QStringLiteral("the columns take %1 pixels, %2 are in view")
                               .arg(Total)
                               .arg(Details->viewport()->width());
                }
            } else {
                Cut << QStringLiteral("no detail view");
            }
            D->reject();
        });
        SetFileDialogHook({});
        Dialog.Execute(Form1());
        Editor->RestoreDialogHook();
        QVERIFY(Seen);
        QVERIFY2(Cut.isEmpty(), qPrintable(Cut.join("; ")));
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
