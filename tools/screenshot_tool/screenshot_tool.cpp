// Builds the editor's windows exactly as the program does, loads the demo ROM through File,
// Load Rom (the dialog answered with the demo file, graphics.bin in a fresh current folder),
// takes a tile from the map into the picker, and writes both windows side by side as a PNG.
//
// Usage: vormel-screenshot OUTPUT.png

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"
#include "ui/platform/error_box.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/window_frame.h"

namespace {

void Press(QWidget* Target, Qt::MouseButton Button, QPoint At) {
    QMouseEvent Event(QEvent::MouseButtonPress, At, Target->mapToGlobal(At), Button, Button, {});
    QApplication::sendEvent(Target, &Event);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QString Output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QApplication Application(argc, argv);

    // The tests' temporary folder, removed with the demo files when the tool ends.
    std::optional<vormel::test::TTempDir> Folder;
    std::string Rom;
    try {
        Folder.emplace();
        Rom = Folder->File("demo.smc");
        vormel::test::WriteFile(Rom, vormel::MakeDemoRom());
        vormel::test::WriteFile(Folder->File("graphics.bin"), vormel::MakeDemoGraphics());
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "cannot write the demo files: %s\n", Failure.what());
        return 1;
    }
    QDir::setCurrent(QString::fromStdString(Folder->Path()));

    int Failures = 0;
    vormel::SetErrorBoxHook([&](const QString& Text) {
        std::fprintf(stderr, "%s\n", qPrintable(Text));
        ++Failures;
    });
    vormel::SetFileDialogHook([&](const vormel::TFileDialog&) -> std::optional<QString> {
        return QString::fromStdString(Rom);
    });

    // The offscreen platform's screen is 800 x 600: the windows are shown at their own sizes, as
    // on a desktop that holds them.
    vormel::SetScreenAreaHook([] { return QRect(0, 0, 1920, 1200); });
    int Code = 0;
    {
        auto Session = std::make_unique<vormel::TEditSession>();
        vormel::TForm2 Picker(*Session);
        vormel::TForm1 MainWindow(*Session, Picker);
        MainWindow.show();
        MainWindow.LoadRom1->trigger();
        QApplication::processEvents();
        // A tile taken from the map, as a user would before painting with it.
        Press(MainWindow.PaintBox1, Qt::RightButton, QPoint(100, 180));
        // The pointer resting there: the status line names the cell.
        QMouseEvent Hover(QEvent::MouseMove, QPointF(100, 180),
                          MainWindow.PaintBox1->mapToGlobal(QPointF(100, 180)), Qt::NoButton,
                          Qt::NoButton, {});
        QApplication::sendEvent(MainWindow.PaintBox1, &Hover);
        QApplication::processEvents();

        QPixmap Main = MainWindow.grab();
        QPixmap Tiles = Picker.grab();
        const int Gap = 16;
        QImage Shot(Gap + Main.width() + Gap + Tiles.width() + Gap,
                    Gap + std::max(Main.height(), Tiles.height()) + Gap, QImage::Format_RGB32);
        Shot.fill(QColor(0x3C, 0x4A, 0x5A));
        QPainter Canvas(&Shot);
        Canvas.drawPixmap(Gap, Gap, Main);
        Canvas.drawPixmap(Gap + Main.width() + Gap, Gap, Tiles);
        Canvas.end();
        if (Failures != 0 || !Shot.save(Output, "PNG")) {
            std::fprintf(stderr, "no screenshot written to %s\n", qPrintable(Output));
            Code = 1;
        }
    }
    return Code;
}
