// Builds the editor's windows exactly as the program does, loads the demo ROM through File,
// Load Rom (the dialog answered with the demo file, graphics.bin in a fresh current folder),
// takes a tile from the map into the picker, and writes both windows side by side as a PNG.
//
// Usage: vormel-screenshot OUTPUT.png

#include <stdlib.h>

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
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"
#include "ui/platform/error_box.h"
#include "ui/platform/file_dialog.h"

namespace {

bool WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
    return static_cast<bool>(Out);
}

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
    QApplication::setApplicationDisplayName(QStringLiteral("Vormel Overworld Editor"));

    std::string Folder = (std::filesystem::temp_directory_path() / "vormel-shot-XXXXXX").string();
    if (mkdtemp(Folder.data()) == nullptr) return 1;
    std::string Rom = Folder + "/demo.smc";
    if (!WriteBytes(Rom, vormel::MakeDemoRom()) ||
        !WriteBytes(Folder + "/graphics.bin", vormel::MakeDemoGraphics())) {
        std::fprintf(stderr, "cannot write the demo files into %s\n", Folder.c_str());
        return 1;
    }
    QDir::setCurrent(QString::fromStdString(Folder));

    int Failures = 0;
    vormel::SetErrorBoxHook([&](const QString& Text) {
        std::fprintf(stderr, "%s\n", qPrintable(Text));
        ++Failures;
    });
    vormel::SetFileDialogHook([&](const vormel::TFileDialog&) -> std::optional<QString> {
        return QString::fromStdString(Rom);
    });

    int Code = 0;
    {
        vormel::TForm1 MainWindow;
        vormel::TForm2 Picker;
        MainWindow.show();
        MainWindow.LoadRom1->trigger();
        QApplication::processEvents();
        // A tile taken from the map, as a user would before painting with it.
        Press(MainWindow.PaintBox1, Qt::RightButton, QPoint(100, 180));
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
    std::filesystem::remove_all(Folder);
    return Code;
}
