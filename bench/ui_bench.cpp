// The editor's windows on Qt's offscreen platform: a repaint of the main window at its size and
// a left press on the map with the repaint it causes, beside one QPainter::drawImage of the map
// surface. The windows load the demo ROM through their own Load command first.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "bench_inputs.h"
#include "demo/demo_data.h"
#include "render/surface.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "ui/addfrm.h"
#include "ui/mainfrm.h"
#include "ui/platform/bitmap_surface.h"
#include "ui/platform/file_dialog.h"

namespace vormel::bench {
namespace {

// The editor the benchmarks run on, made in main() before them.
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TEditSession* Session = nullptr;

// The whole main window, menu bar, scroll area and map, painted at once.
void BM_RepaintMainWindow(benchmark::State& State) {
    for (auto _ : State) Form1->repaint();
}
BENCHMARK(BM_RepaintMainWindow)->UseRealTime();

// Only the map area, as an edit invalidates it.
void BM_RepaintMapArea(benchmark::State& State) {
    for (auto _ : State) Form1->PaintBox1->repaint();
}
BENCHMARK(BM_RepaintMapArea)->UseRealTime();

// The other parts of the window, drawn by Qt's style: they show where a whole repaint goes.
void BM_RepaintVertScrollBar(benchmark::State& State) {
    for (auto _ : State) Form1->VertScrollBar()->repaint();
}
BENCHMARK(BM_RepaintVertScrollBar)->UseRealTime();

void BM_RepaintMenuBar(benchmark::State& State) {
    for (auto _ : State) Form1->MainMenu1->repaint();
}
BENCHMARK(BM_RepaintMenuBar)->UseRealTime();

// Limit: one drawImage of the 256 x 2,048 surface into an image of the main window's size in
// the offscreen backing store's format, with the painter made and ended as a paint does.
void BM_DrawImageSurface(benchmark::State& State) {
    QImage Target(Form1->size(), QImage::Format_RGB32);
    const QImage Surface = ImageOf(Session->MapSurface().Pixels());
    for (auto _ : State) {
        QPainter Painter(&Target);
        Painter.drawImage(0, 0, Surface);
        Painter.end();
        benchmark::DoNotOptimize(Target.constBits());
    }
}
BENCHMARK(BM_DrawImageSurface)->UseRealTime();

// A left press and release on a visible map cell, then the event processing that delivers the
// repaint the press asked for: from the click to the new pixels in the window.
void PressAndRepaint(benchmark::State& State, bool Block) {
    Form2->CheckBox3->setChecked(Block);
    QWidget* Box = Form1->PaintBox1;
    int Step = 0;
    for (auto _ : State) {
        // Cells of the first 80 rows, which the window shows without scrolling.
        QPointF Point(8 * ((Step * 7) % 31) + 3, 8 * ((Step * 13) % 80) + 3);
        QPointF Global = Box->mapToGlobal(Point);
        QMouseEvent Press(QEvent::MouseButtonPress, Point, Global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent Release(QEvent::MouseButtonRelease, Point, Global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(Box, &Press);
        QCoreApplication::sendEvent(Box, &Release);
        QCoreApplication::processEvents();
        ++Step;
    }
    Form2->CheckBox3->setChecked(false);
}

void BM_PressCellAndRepaint(benchmark::State& State) { PressAndRepaint(State, false); }
BENCHMARK(BM_PressCellAndRepaint)->UseRealTime();

void BM_PressBlockAndRepaint(benchmark::State& State) { PressAndRepaint(State, true); }
BENCHMARK(BM_PressBlockAndRepaint)->UseRealTime();

// The windows as the program starts them, with the demo ROM loaded by File, Load Rom from a
// folder that holds it and graphics.bin.
class TLoadedEditor {
public:
    TLoadedEditor() {
        test::WriteFile(Dir.File("demo.smc"), MakeDemoRom());
        test::WriteFile(Dir.File("graphics.bin"), MakeDemoGraphics());
        // graphics.bin is opened by its bare name, from the current folder.
        if (::chdir(Dir.Path().c_str()) != 0) Die("cannot enter " + Dir.Path());
        Picker = std::make_unique<TForm2>(EditSession);
        MainWindow = std::make_unique<TForm1>(EditSession, *Picker);
        Form1 = MainWindow.get();
        Form2 = Picker.get();
        Session = &EditSession;
        MainWindow->show();
        QString Rom = QString::fromStdString(Dir.File("demo.smc"));
        SetFileDialogHook([Rom](const TFileDialog&) { return std::optional<QString>(Rom); });
        try {
            MainWindow->LoadRom1Click();
        } catch (const std::exception& Failure) {
            Die(std::string("the demo ROM does not load: ") + Failure.what());
        }
        SetFileDialogHook({});
        if (EditSession.RomLoaded() != 1) Die("the demo ROM does not load");
        QCoreApplication::processEvents();
    }
    ~TLoadedEditor() {
        MainWindow.reset();
        Picker.reset();
    }

private:
    test::TTempDir Dir;
    TEditSession EditSession;
    std::unique_ptr<TForm2> Picker;
    std::unique_ptr<TForm1> MainWindow;
};

}  // namespace
}  // namespace vormel::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        vormel::bench::TLoadedEditor Editor;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
