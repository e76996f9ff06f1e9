// Program start of the editor: the application object, the main window Form1, then the tile
// picker Form2 (hidden), and the message loop. Closing Form1 ends the loop; both windows are
// then destroyed, each releasing its surface.
//
//   vormel-editor [ROM]    a ROM named here is loaded at start, as File > Load Rom would

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <csignal>
#include <exception>
#include <memory>

#include "ui/addfrm.h"
#include "ui/mainfrm.h"

int main(int argc, char** argv) {
    // A file-size limit must fail a save's write with "File too large", not kill the editor
    // halfway through it.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication Application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vormel Overworld Editor"));
    std::unique_ptr<vormel::TForm1> MainWindow;
    std::unique_ptr<vormel::TForm2> Picker;
    try {
        MainWindow = std::make_unique<vormel::TForm1>();
        Picker = std::make_unique<vormel::TForm2>();
    } catch (const std::exception& Failure) {
        // Only the surfaces' memory can fail here; without it there is nothing to show.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                              QStringLiteral("The editor cannot start: %1")
                                  .arg(QString::fromLocal8Bit(Failure.what())));
        return 1;
    }
    MainWindow->show();
    const QStringList Arguments = QApplication::arguments();
    if (Arguments.size() > 1) MainWindow->OpenRomOnStart(Arguments.at(1));
    int Code = QApplication::exec();
    Picker.reset();
    MainWindow.reset();
    return Code;
}
