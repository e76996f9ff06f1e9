// Program start of the editor: the application object, the editing session, the tile picker
// Form2 (hidden) and the main window Form1 over it, and the message loop. Closing Form1 ends the
// loop; both windows are then destroyed, each releasing its surface.
//
//   vormel-editor [ROM]    a ROM named here is loaded at start, as File > Load Rom would, from
//                          its own folder (start_options.h); --help and --version need no
//                          display

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/start_options.h"
#include "io/program_start.h"
#include "io/standard_streams.h"
#include "io/starting_console.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"
#include "ui/platform/error_box.h"
#include "ui/platform/file_names.h"

int main(int argc, char** argv) {
    const vormel::TStartOptions Options =
        vormel::ParseStartOptions(vormel::ProgramArguments(argc, argv));
    // Only the text below uses a console; the window never does. Before the streams are
    // prepared, which would fill the missing ones with the null device.
    if (Options.Action != vormel::TStartAction::OpenEditor) vormel::UseTheStartingConsole();
    // Closed streams filled, binary ones on Windows; a file-size limit fails a save's write with
    // "File too large" instead of ending the editor halfway through it.
    vormel::PrepareStandardStreams();
    switch (Options.Action) {
        case vormel::TStartAction::PrintHelp:
            std::cout << vormel::EditorHelpText();
            return std::cout.flush() ? 0 : 1;
        case vormel::TStartAction::PrintVersion:
            std::cout << "vormel-editor " << VORMEL_VERSION << "\n";
            return std::cout.flush() ? 0 : 1;
        case vormel::TStartAction::UsageError:
            std::cerr << "vormel-editor: " << Options.Problem
                      << "\nTry 'vormel-editor --help' for more information.\n";
            return vormel::EditorExitUsage;
        case vormel::TStartAction::OpenEditor:
            break;
    }
    QApplication Application(argc, argv);
    std::unique_ptr<vormel::TEditSession> Session;
    std::unique_ptr<vormel::TForm2> Picker;
    std::unique_ptr<vormel::TForm1> MainWindow;
    try {
        Session = std::make_unique<vormel::TEditSession>();
        // The main window sends picks to the picker and shows it, so the picker comes first.
        Picker = std::make_unique<vormel::TForm2>(*Session);
        MainWindow = std::make_unique<vormel::TForm1>(*Session, *Picker);
    } catch (const std::exception& Failure) {
        // Only the surfaces' memory can fail here; without it there is nothing to show.
        QMessageBox::critical(
            nullptr, vormel::MessageBoxTitle(),
            QStringLiteral("The editor cannot start: %1").arg(vormel::QtFileName(Failure.what())));
        return 1;
    }
    MainWindow->show();
    if (!Options.RomName.empty()) {
        MainWindow->OpenRomOnStart(vormel::QtFileName(Options.RomName));
    }
    int Code = QApplication::exec();
    MainWindow.reset();
    Picker.reset();
    return Code;
}
