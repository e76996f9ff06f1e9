// Benchmarks of the map's trip to Tiled and paint programs, each beside the plain work of Qt or
// of the companion on the same file: a picture import against QImage decoding the picture, a TMX
// import against one QXmlStreamReader pass over the file, a TMX export against the PNG export.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/map_exchange.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel::bench {
namespace {

// The demo ROM and its tiles in a folder, with its map exported once as a picture and a TMX.
struct TExchangeFiles {
    test::TTempDir Dir;
    std::string Rom = Dir.File("demo.smc");
    std::string Graphics = Dir.File("graphics.bin");
    std::string Picture = Dir.File("map.png");
    std::string Tmx = Dir.File("map.tmx");

    TExchangeFiles() {
        test::WriteFile(Rom, DemoRom());
        test::WriteFile(Graphics, std::vector<uint8_t>(DemoTileStore().Bytes,
                                                       DemoTileStore().Bytes + TileStoreSize));
        if (Export(Picture) != ExitDone || Export(Tmx) != ExitDone) Die("the export failed");
    }

    int Export(const std::string& Output) const {
        std::ostringstream Out, Err;
        return RunCommand({"export", Rom, "--graphics", Graphics, "-o", Output}, Out, Err);
    }
};

const TExchangeFiles& Files() {
    static const auto Made = std::make_unique<TExchangeFiles>();
    return *Made;
}

// import map.png --graphics --rom: the ROM and tiles read, the picture read and decoded, every
// block matched through the table of all 32,768 drawings.
void BM_ImportMapPicture(benchmark::State& State) {
    const TExchangeFiles& F = Files();
    for (auto _ : State) {
        std::ostringstream Notes;
        Result<TRomAndTiles> Sources = LoadRomAndTiles(F.Rom, F.Graphics, Notes);
        if (!Sources) {
            State.SkipWithError(Sources.error().c_str());
            break;
        }
        Result<TMapPlanes> Planes = ImportMapPicture(F.Picture, Sources.value());
        if (!Planes) {
            State.SkipWithError(Planes.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Planes.value().MapHigh[0]);
    }
}
BENCHMARK(BM_ImportMapPicture)->UseRealTime();

// Limit: QImage reading the same picture file.
void BM_QImageDecodePicture(benchmark::State& State) {
    const QString Name = QString::fromStdString(Files().Picture);
    for (auto _ : State) {
        QImage Image(Name, "PNG");
        if (Image.width() != 256) {
            State.SkipWithError("QImage could not read the picture");
            break;
        }
        benchmark::DoNotOptimize(Image.constBits());
    }
}
BENCHMARK(BM_QImageDecodePicture)->UseRealTime();

// import map.tmx: read, parsed, every cell mapped back.
void BM_ImportTmx(benchmark::State& State) {
    const TExchangeFiles& F = Files();
    for (auto _ : State) {
        std::ostringstream Notes;
        TInputFiles Inputs{F.Tmx};
        Result<TMapPlanes> Planes = ImportTiledMap(F.Tmx, TMapFileKind::Tmx, "", Inputs, Notes);
        if (!Planes) {
            State.SkipWithError(Planes.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Planes.value().MapHigh[0]);
    }
}
BENCHMARK(BM_ImportTmx)->UseRealTime();

// Limit: the same file read and passed through QXmlStreamReader, token by token, and nothing else.
void BM_QXmlStreamReaderPass(benchmark::State& State) {
    const QString Name = QString::fromStdString(Files().Tmx);
    for (auto _ : State) {
        QFile File(Name);
        if (!File.open(QIODevice::ReadOnly)) {
            State.SkipWithError("the TMX cannot be opened");
            break;
        }
        QXmlStreamReader Reader(File.readAll());
        int64_t Tokens = 0;
        while (!Reader.atEnd()) {
            Reader.readNext();
            ++Tokens;
        }
        if (Reader.hasError()) {
            State.SkipWithError("the TMX is no XML");
            break;
        }
        benchmark::DoNotOptimize(Tokens);
    }
}
BENCHMARK(BM_QXmlStreamReaderPass)->UseRealTime();

// export -o map.tmx: the ROM and tiles read, 16 tileset pictures drawn and encoded, the map
// written, all 17 files through the durable writer.
void BM_ExportTmx(benchmark::State& State) {
    const TExchangeFiles& F = Files();
    const std::string Output = F.Dir.File("again.tmx");
    for (auto _ : State) {
        if (F.Export(Output) != ExitDone) {
            State.SkipWithError("the TMX export failed");
            break;
        }
    }
}
BENCHMARK(BM_ExportTmx)->UseRealTime();

// Limit: export -o map.png, the same command writing the one map picture the same way.
void BM_ExportPicture(benchmark::State& State) {
    const TExchangeFiles& F = Files();
    const std::string Output = F.Dir.File("again.png");
    for (auto _ : State) {
        if (F.Export(Output) != ExitDone) {
            State.SkipWithError("the PNG export failed");
            break;
        }
    }
}
BENCHMARK(BM_ExportPicture)->UseRealTime();

}  // namespace
}  // namespace vormel::bench

BENCHMARK_MAIN();
