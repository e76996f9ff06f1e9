/*
 * Runs the real editor windows inside a test. The constructor installs hooks that answer dialogs
 * and questions from queues and record what would have been shown, then builds the session, the
 * picker and the main window. Tests queue an answer first and then trigger the menu item that asks
 * for it. The free functions reach the session and windows through one shared pointer, so they
 * need a live fixture. Expected pixels are recomputed from the session's tiles and palette and
 * compared with what the editor drew.
 */
#include "editor_fixture.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "map/palette.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"
#include "session/edit_session.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"
#include "ui/platform/error_box.h"
#include "ui/platform/window_frame.h"

namespace vormel::test {

namespace {
// Not owning. The accessors below dereference it unchecked, and it is set only after both windows
// are built.
TEditorFixture* Current = nullptr;
}  // namespace

TEditSession& Session() { return *Current->EditSession; }
TForm1* Form1() { return Current->MainWindow.get(); }
TForm2* Form2() { return Current->Picker.get(); }

TEditorFixture::TEditorFixture(QRect ScreenArea) {
    // The offscreen platform's screen is 800 x 600; the windows' own sizes need more.
    SetScreenAreaHook([ScreenArea] { return ScreenArea; });
    PreviousFolder = QDir::currentPath();
    // Never the user's own settings (test mode), and a folder of this fixture's own, so that
    // test programs running side by side do not share the list of Open Recent. Qt's own settings
    // (the file dialog's last folder) go there too: as INI files, never Windows' registry,
    // which every test program of a run shares.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(Home.Path()));
    SetQuestionHook([this](const QString& Text) {
        Questions << Text;
        if (QuestionAnswers.empty()) return TQuestionAnswer::Discard;
        TQuestionAnswer Answer = QuestionAnswers.front();
        QuestionAnswers.pop_front();
        return Answer;
    });
    QDir::setCurrent(QString::fromStdString(Dir.Path()));
    SetErrorBoxHook([this](const QString& Text) { Errors << Text; });
    RestoreDialogHook();
    // Folder and hooks come first, so whatever these constructors read, ask or report already
    // meets the fixture. Each object is built from the ones before it.
    EditSession = std::make_unique<TEditSession>();
    Picker = std::make_unique<TForm2>(*EditSession);
    MainWindow = std::make_unique<TForm1>(*EditSession, *Picker);
    Current = this;
    MainWindow->show();
    if (!QTest::qWaitForWindowExposed(MainWindow.get())) qWarning("main window not exposed");
}

TEditorFixture::~TEditorFixture() {
    // Reverse order of construction, with the hooks still installed in case closing a window asks
    // something. The hooks capture this, so they must be gone before the fixture is.
    MainWindow.reset();
    Picker.reset();
    EditSession.reset();
    // A fixture made later may have taken over the pointer; leave that one in place.
    if (Current == this) Current = nullptr;
    SetFileDialogHook({});
    SetErrorBoxHook({});
    SetQuestionHook({});
    SetScreenAreaHook({});
    QDir::setCurrent(PreviousFolder);
}

void TEditorFixture::RestoreDialogHook() {
    SetFileDialogHook([this](const TFileDialog& Dialog) -> std::optional<QString> {
        Dialogs.push_back(Dialog);
        // With no answer queued the dialog counts as cancelled, so a test never blocks on it.
        if (Answers.empty()) return std::nullopt;
        TAnswer Answer = Answers.front();
        Answers.pop_front();
        if (Answer.Cancel) return std::nullopt;
        return Answer.FileName;
    });
}

void TEditorFixture::Load(const std::string& FileName) {
    AnswerDialog(FileName);
    Form1()->LoadRom1->trigger();
}

void TEditorFixture::Save() { Form1()->SaveRom1->trigger(); }

void TEditorFixture::SaveInto(const std::string& FileName) {
    AnswerDialog(FileName);
    // Worked out before the save, which may create the file. The answer is queued only if the
    // question is expected, since an unused one would go to a later question.
    const bool Asks = std::filesystem::exists(FileName) && !Session().IsLoadedRom(Native(FileName));
    if (Asks) AnswerQuestion(TQuestionAnswer::Save);
    Form1()->SaveRomAs1->trigger();
}

std::string Native(const std::string& Name) { return Shown(Name).toStdString(); }

QString Shown(const std::string& Name) {
    return QDir::toNativeSeparators(QString::fromStdString(Name));
}

std::vector<uint8_t> MakeTestGraphics(int Seed) {
    std::vector<uint8_t> Bytes(TileStoreSize);
    for (int Tile = 0; Tile < TileCount; ++Tile) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // One byte per pixel, colours 0 to 15. With Tile and Seed 0, pixel (1, 1) gets 3 +
                // 5 + 1 = 9.
                Bytes[64 * Tile + 8 * y + x] =
                    static_cast<uint8_t>((Tile + Seed + 3 * x + 5 * y + x * y) % 16);
            }
        }
    }
    return Bytes;
}

TRomRecipe TestRomRecipe() {
    TRomRecipe Recipe;
    Recipe.Size = 0x100200;
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < 17; ++k) {
            // Rows differ by at most 0x3FF, less than one step of 0x0421, so no two words
            // coincide. The largest is 0x4A30, so the cast loses nothing.
            Recipe.PaletteWords[Row][k] =
                static_cast<uint16_t>(0x0421 * (k % 31 + 1) + 0x155 * Row);
        }
    }
    return Recipe;
}

uint32_t ExpectedPixel(const TTileEntry& Entry, int x, int y) {
    // A flipped entry reads the mirrored column: x = 2 comes from column 5.
    int Sx = Entry.FlipX ? 7 - x : x;
    int Sy = Entry.FlipY ? 7 - y : y;
    int Colour = Session().TileStore().Bytes[TileBytes * Entry.Tile + 8 * Sy + Sx];
    int Number = 16 * Entry.Palette + Colour;
    // Palette 1 with colour 3 gives entry 19; palette 0 with colour 0 gives 0, which has no entry.
    if (Number < 1 || Number > PaletteEntries) return 0;
    const TPaletteColor& C = Session().PaletteTable().Entry(Number);
    return C.Blue + 256u * C.Green + 65536u * C.Red;
}

bool ShowsEntry(const uint32_t* Pixels, int Width, int X0, int Y0, const TTileEntry& Entry) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (Pixels[(Y0 + y) * Width + X0 + x] != ExpectedPixel(Entry, x, y)) return false;
        }
    }
    return true;
}

bool PreviewShows(const TTileEntry& Entry) {
    const TSurface Preview = Form2()->PreviewSurface.Pixels();
    for (int y = 0; y < 8 * TForm2::PreviewScale; ++y) {
        for (int x = 0; x < 8 * TForm2::PreviewScale; ++x) {
            // Integer division maps each square of PreviewScale pixels back to one tile pixel.
            if (Preview.At(x, y) !=
                ExpectedPixel(Entry, x / TForm2::PreviewScale, y / TForm2::PreviewScale)) {
                return false;
            }
        }
    }
    return true;
}

void Click(QWidget* W, Qt::MouseButton Button, QPoint At) {
    if (W == Form1()->PaintBox1) {
        Form1()->ScrollBox()->ensureVisible(At.x(), At.y(), 16, 16);
        // Lets the scroll take effect before mapTo() works out where the pixel now lies.
        QCoreApplication::processEvents();
    }
    QWidget* Window = W->window();
    QTest::mouseClick(Window->windowHandle(), Button, {}, W->mapTo(Window, At));
}

// Format_RGB32 pixels carry 0xFF in the top byte, where ExpectedPixel() has 0.
QImage ScreenOf(const QWidget& Window) {
    return Window.screen()
        ->grabWindow(Window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void ChooseTile(int Tile) {
    // The sheet has 16 tiles a row: tile 35 is column 3, row 2, pressed at (27, 19).
    Click(Form2()->Image1, Qt::LeftButton, QPoint(8 * (Tile % 16) + 3, 8 * (Tile / 16) + 3));
}

void SetCell(int Col, int Row, uint8_t Low, uint8_t High) {
    Session().SetCellBytes({Col, Row}, Low, High);
}

QPoint WindowPoint(QPoint BoxPixel) { return Form1()->PaintBox1->mapTo(Form1(), BoxPixel); }

std::string TEditorFixture::WriteRomAndGraphics(const std::string& Name, const TMapPlanes& Planes) {
    const std::string Rom = File(Name);
    WriteFile(Rom, BuildRomWithPlanes(TestRomRecipe(), Planes));
    WriteFile(File("graphics.bin"), MakeTestGraphics());
    return Rom;
}

}  // namespace vormel::test
