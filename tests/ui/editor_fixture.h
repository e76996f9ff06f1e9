#pragma once
// The editor as the program starts it, for window tests: Form1 and Form2 built as main() builds
// them, a fresh current folder, the file dialogs answered from a queue and the error box
// recorded instead of shown. Also the test data: a tile set, a ROM holding varied planes and
// a reference of how a cell must look.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map/tile_entry.h"
#include "session/edit_session.h"
#include "support/open_files.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/question_box.h"

class QImage;
class QWidget;

namespace vormel {
class TForm1;
class TForm2;
}  // namespace vormel

namespace vormel::test {

class TEditorFixture {
public:
    // Makes the folder current and builds the session and both windows; Form1 is shown. The
    // program's settings (Open Recent) live in a folder of the fixture's own, empty at first. One
    // fixture at a time: Session(), Form1() and Form2() below are those of the last one made.
    // ScreenArea is the screen's available area the windows are fitted into.
    explicit TEditorFixture(QRect ScreenArea = QRect(0, 0, 1920, 1200));
    ~TEditorFixture();

    std::string File(const std::string& Name) const { return Dir.File(Name); }
    // Writes the fixture's file Name, a test ROM holding Planes, and the test graphics.bin beside
    // it; returns the ROM's path.
    std::string WriteRomAndGraphics(const std::string& Name, const TMapPlanes& Planes);

    // Queues the answer of the next file dialog: a file name or a cancel.
    void AnswerDialog(const std::string& FileName) {
        Answers.push_back({false, QString::fromStdString(FileName)});
    }
    void CancelDialog() { Answers.push_back({true, QString()}); }
    // Drops the answers no dialog or question took.
    void ForgetAnswers() {
        Answers.clear();
        QuestionAnswers.clear();
    }

    // Queues the answer to the next question (the prompt before unsaved edits are lost, or
    // whether to save over a changed file, where Save is "Save anyway"). Without one queued, a
    // question is answered Discard (Cancel where there is no Discard).
    void AnswerQuestion(TQuestionAnswer Answer) { QuestionAnswers.push_back(Answer); }

    // Puts the fixture's dialog answers back in place after a test showed a real dialog.
    void RestoreDialogHook();

    // Runs File, Load Rom / File, Save Rom (into the loaded ROM) through their menu items.
    void Load(const std::string& FileName);
    void Save();
    // Runs File, Save Rom As into FileName, answering Write to the question about an existing
    // file other than the loaded ROM.
    void SaveInto(const std::string& FileName);

    QStringList Errors;                // every text the error box received
    QStringList Questions;             // every question asked
    std::vector<TFileDialog> Dialogs;  // every dialog shown, as it was set up

private:
    TTempDir Home;  // where the program's settings go
    TTempDir Dir;
    std::deque<TQuestionAnswer> QuestionAnswers;
    QString PreviousFolder;
    struct TAnswer {
        bool Cancel;
        QString FileName;
    };
    std::deque<TAnswer> Answers;
    std::unique_ptr<TEditSession> EditSession;
    std::unique_ptr<TForm2> Picker;
    std::unique_ptr<TForm1> MainWindow;

    friend TEditSession& Session();
    friend TForm1* Form1();
    friend TForm2* Form2();
};

// A file name as the editor shows it and hands it to the core: with the system's own
// separators ("\\" on Windows), in whatever form it was given.
std::string Native(const std::string& Name);
QString Shown(const std::string& Name);

// The session and the windows of the fixture alive now.
TEditSession& Session();
TForm1* Form1();
TForm2* Form2();

// 65,536 bytes; each tile differs from the others and from its mirror images.
std::vector<uint8_t> MakeTestGraphics(int Seed = 0);

// The palette rows of the test ROMs: every word a different colour.
TRomRecipe TestRomRecipe();

// The surface value a cell entry must show at pixel (x, y) of its 8 x 8 block, from the
// editor's TileStore and PaletteTable; lookups outside entries 1 to 256 show black.
uint32_t ExpectedPixel(const TTileEntry& Entry, int x, int y);

// Whether the 8 x 8 block at (X0, Y0) of a 32-bit surface shows Entry.
bool ShowsEntry(const uint32_t* Pixels, int Width, int X0, int Y0, const TTileEntry& Entry);

// Whether the picker's preview shows Entry as a 1 x 1 brush: each pixel of it as a 4 x 4 block.
bool PreviewShows(const TTileEntry& Entry);

// A click as the window system delivers it: on the window of W at the point that shows W's
// pixel At (the main window is scrolled to show it first). QTest's own widget clicks take a
// point of (0, 0) for the widget's centre, which would miss the map's first cell.
void Click(QWidget* W, Qt::MouseButton Button, QPoint At);

// What the screen shows of the window's client area, from the platform's backing store.
QImage ScreenOf(const QWidget& Window);

// A press on the tile sheet at the middle of Tile.
void ChooseTile(int Tile);

// Stores a cell's bytes as a load would and draws it, so the surface keeps showing the planes.
void SetCell(int Col, int Row, uint8_t Low, uint8_t High);

// Where a pixel of the map box is in the main window's own coordinates, the map scrolled to its
// top.
QPoint WindowPoint(QPoint BoxPixel);

}  // namespace vormel::test
