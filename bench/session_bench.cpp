// The session's block edits on the demo map, each beside drawing the cells it changes: a fill of
// the largest region there is (the whole map of one cell) and a paste of a 32 x 32 block placed
// on the map. Each edit is taken back in the same iteration, so the history stays one step and
// every iteration does the same work; the limits draw the same cells twice, as the edit and its
// undo must.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "render/rasteriser.h"
#include "session/cell_text.h"
#include "session/edit_session.h"

namespace vormel::bench {
namespace {

// The demo loaded from bytes into a session with its map surface.
std::unique_ptr<TEditSession> LoadedDemo() {
    auto Session = std::make_unique<TEditSession>();
    Session->CreateMapSurface();
    if (!Session->LoadBytes(MakeDemoRom(), "demo.smc", MakeDemoGraphics(), "graphics.bin").Done()) {
        std::cerr << "the demo ROM does not load\n";
        std::exit(1);
    }
    return Session;
}

// DrawCell of the cells of Block, twice over, with the session's tiles and palette.
void DrawCellsTwice(benchmark::State& State, const TCellRect& Block) {
    const std::unique_ptr<TEditSession> Session = LoadedDemo();
    const TSurface Map = Session->MapSurface().Pixels();
    TTileEntry Entry;
    Entry.Tile = 0x75;
    for (auto _ : State) {
        for (int Pass = 0; Pass < 2; ++Pass) {
            for (int Row = Block.Row; Row < Block.Row + Block.Height; ++Row) {
                for (int Col = Block.Col; Col < Block.Col + Block.Width; ++Col) {
                    Entry.Palette = static_cast<uint8_t>(Pass);
                    DrawCell(Session->DrawContext(), Entry, Map, Col, Row);
                }
            }
        }
        benchmark::DoNotOptimize(Map.Pixels);
        benchmark::ClobberMemory();
    }
}

void BM_FillLargestRegion(benchmark::State& State) {
    const std::unique_ptr<TEditSession> Session = LoadedDemo();
    for (int k = 0; k < MapCells; ++k) Session->SetCellBytes({k % 32, k / 32}, 0x01, 0x08);
    Session->SetBrush(TBrush(1, 1, {{0x0C, 0x75}}));
    for (auto _ : State) {
        Session->Fill({5, 100});
        Session->Undo();
    }
    if (Session->CanUndo() || Session->MapPlanes().MapLow[0] != 0x01) {
        State.SkipWithError("the fill was not one step taken back");
    }
}
BENCHMARK(BM_FillLargestRegion);

// Limit: every cell of the map drawn twice.
void BM_DrawEveryCellTwice(benchmark::State& State) { DrawCellsTwice(State, WholeMap); }
BENCHMARK(BM_DrawEveryCellTwice);

void BM_PasteBlock32x32(benchmark::State& State) {
    const std::unique_ptr<TEditSession> Session = LoadedDemo();
    std::vector<TBrushCell> Cells;
    for (int k = 0; k < 32 * 32; ++k) {
        Cells.push_back({static_cast<uint8_t>(0x04 * (k % 8) + k % 3), static_cast<uint8_t>(k)});
    }
    const std::string Text = CellsToText(TBrush(32, 32, Cells));
    for (auto _ : State) {
        Session->Paste(Text);
        Session->Stamp({0, 40}, false);
        Session->Undo();
    }
    if (Session->CanUndo() || Session->Brush().Width() != 32) {
        State.SkipWithError("the paste was not placed as one step taken back");
    }
}
BENCHMARK(BM_PasteBlock32x32);

// Limit: the 1,024 cells the block covers, drawn twice.
void BM_Draw1024CellsTwice(benchmark::State& State) { DrawCellsTwice(State, {0, 40, 32, 32}); }
BENCHMARK(BM_Draw1024CellsTwice);

}  // namespace
}  // namespace vormel::bench
