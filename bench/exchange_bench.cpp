// Benchmarks of the map's trip to Tiled and paint programs, each beside the plain work of a
// library or of the companion on the same file: a picture import against QImage decoding the
// picture, a TMX import against one expat pass over the file, a TMX export against the PNG export.
// Hostile TMX files (one element crowded with attributes, or megabytes of skipped elements with
// the most attributes allowed) are imported beside a plain pass over the same bytes, at several
// sizes: the ratios stay level when the cost is linear in the size. So are the two bombs of a
// file that costs more than its size: a PNG whose compressed data goes on far past its pixels,
// and a TMX that names one large tileset file up to 240 times; each beside a plain read of the
// same bytes (for the TMX, read and passed through expat).

#include <benchmark/benchmark.h>
#include <expat.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/map_exchange.h"
#include "exchange/tiled_map.h"
#include "image/png_image.h"
#include "io/file_read.h"
#include "support/png_bytes.h"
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

// The file's bytes, read as the import reads them.
std::vector<uint8_t> Read(const std::string& Name) {
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(Name, 16u << 20);
    if (!Bytes) Die(Bytes.error());
    return std::move(Bytes.value());
}

// One expat pass over Bytes with no handlers: the XML library's own floor for the file.
bool ExpatPass(const std::vector<uint8_t>& Bytes) {
    XML_Parser Parser = XML_ParserCreate(nullptr);
    const bool Parsed = XML_Parse(Parser, reinterpret_cast<const char*>(Bytes.data()),
                                  static_cast<int>(Bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(Parser);
    return Parsed;
}

// Limit: the same file read and passed through expat, and nothing else.
void BM_ExpatPass(benchmark::State& State) {
    for (auto _ : State) {
        if (!ExpatPass(Read(Files().Tmx))) {
            State.SkipWithError("the TMX is no XML");
            break;
        }
    }
}
BENCHMARK(BM_ExpatPass)->UseRealTime();

// The exported map with Objects before its end, in a file of the folder named Name.
std::string HostileTmx(const std::string& Name, const std::string& Objects) {
    static std::map<std::string, std::string> Made;
    auto Found = Made.find(Name);
    if (Found != Made.end()) return Found->second;
    const std::vector<uint8_t> Bytes = Read(Files().Tmx);
    std::string Tmx(Bytes.begin(), Bytes.end());
    Tmx.insert(Tmx.rfind("</map>"), Objects);
    const std::string File = Files().Dir.File(Name);
    test::WriteFile(File, std::vector<uint8_t>(Tmx.begin(), Tmx.end()));
    return Made.emplace(Name, File).first->second;
}

std::string Attributes(int64_t Count) {
    std::string Text;
    for (int64_t I = 0; I < Count; ++I) Text += " a" + std::to_string(I) + "=\"1\"";
    return Text;
}

// One skipped object group with State.range(0) attributes.
std::string CrowdedTmx(int64_t Count) {
    return HostileTmx("crowded-" + std::to_string(Count) + ".tmx",
                      "<objectgroup id=\"2\"" + Attributes(Count) + "/>\n");
}

// State.range(0) bytes of skipped object groups with 256 attributes each, the most allowed.
std::string FullTmx(int64_t Size) {
    const std::string Group = "<objectgroup" + Attributes(256) + "/>\n";
    std::string Groups;
    while (Groups.size() + Group.size() <= static_cast<size_t>(Size)) Groups += Group;
    return HostileTmx("full-" + std::to_string(Size) + ".tmx", Groups);
}

void ImportHostile(benchmark::State& State, const std::string& Tmx, bool Refused) {
    for (auto _ : State) {
        std::ostringstream Notes;
        TInputFiles Inputs{Tmx};
        Result<TMapPlanes> Planes = ImportTiledMap(Tmx, TMapFileKind::Tmx, "", Inputs, Notes);
        if (static_cast<bool>(Planes) == Refused) {
            State.SkipWithError(Refused ? "a crowded element was read" : Planes.error().c_str());
            break;
        }
    }
}

// import of a map with one element of N attributes, refused.
void BM_ImportCrowdedTmx(benchmark::State& State) {
    ImportHostile(State, CrowdedTmx(State.range(0)), true);
}
BENCHMARK(BM_ImportCrowdedTmx)->Arg(20000)->Arg(80000)->Arg(1200000)->UseRealTime();

// Limit: the same file read and its '=' counted, one plain pass.
void BM_CountEqualSigns(benchmark::State& State) {
    const std::string Tmx = CrowdedTmx(State.range(0));
    for (auto _ : State) {
        const std::vector<uint8_t> Bytes = Read(Tmx);
        benchmark::DoNotOptimize(std::count(Bytes.begin(), Bytes.end(), '='));
    }
}
BENCHMARK(BM_CountEqualSigns)->Arg(20000)->Arg(80000)->Arg(1200000)->UseRealTime();

// import of a map with N bytes of object groups of 256 attributes each, read and skipped.
void BM_ImportFullTmx(benchmark::State& State) {
    ImportHostile(State, FullTmx(State.range(0)), false);
}
BENCHMARK(BM_ImportFullTmx)->Arg(1 << 20)->Arg(15 << 20)->UseRealTime();

// Limit: the same file read and passed through expat alone.
void BM_ExpatPassFull(benchmark::State& State) {
    const std::string Tmx = FullTmx(State.range(0));
    for (auto _ : State) {
        if (!ExpatPass(Read(Tmx))) {
            State.SkipWithError("the TMX is no XML");
            break;
        }
    }
}
BENCHMARK(BM_ExpatPassFull)->Arg(1 << 20)->Arg(15 << 20)->UseRealTime();

// A tile sheet's picture (128 x 512, 4-bit indexed) whose compressed data goes on after its
// pixels with State.range(0) MiB of zeros: a file of about as many KiB. Inflated whole, the
// 1,024 MiB one took seconds.
std::string PngBomb(int64_t Mebibytes) {
    const std::string File = Files().Dir.File("bomb-" + std::to_string(Mebibytes) + ".png");
    static std::map<std::string, bool> Made;
    if (Made[File]) return File;
    test::TRawPng Raw;
    Raw.Width = 128;
    Raw.Height = 512;
    Raw.BitDepth = 4;
    Raw.ColourType = 3;
    Raw.Palette = std::vector<uint8_t>(3 * 16, 0x40);
    for (int I = 0; I < Raw.Width * Raw.Height; ++I) {
        Raw.Samples.push_back(static_cast<uint16_t>(I * 7 / 64 % 16));
    }
    Raw.ZerosAfterRows = static_cast<size_t>(Mebibytes) << 20;
    test::WriteFile(File, test::PngBytes(Raw));
    Made[File] = true;
    return File;
}

// The picture read and decoded, as graphics from-png reads it.
void BM_DecodePngBomb(benchmark::State& State) {
    const std::string File = PngBomb(State.range(0));
    for (auto _ : State) {
        const std::vector<uint8_t> Bytes = Read(File);
        Result<TPngImage> Picture = DecodePng(Bytes, File, 128, 512);
        if (!Picture) {
            State.SkipWithError(Picture.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Picture.value().Indices.data());
    }
}
BENCHMARK(BM_DecodePngBomb)->Arg(1024)->Arg(8192)->UseRealTime();

// Limit: the same file read.
void BM_ReadPngBomb(benchmark::State& State) {
    const std::string File = PngBomb(State.range(0));
    for (auto _ : State) benchmark::DoNotOptimize(Read(File).data());
}
BENCHMARK(BM_ReadPngBomb)->Arg(1024)->Arg(8192)->UseRealTime();

// A TMX that names one tileset file of 16 MiB (elements Tiled passes over) State.range(0) times.
struct TTilesetBomb {
    std::string Tmx, Tsx;
};
TTilesetBomb TilesetBomb(int64_t Times) {
    TTilesetBomb Bomb{Files().Dir.File("names-" + std::to_string(Times) + ".tmx"),
                      Files().Dir.File("large.tsx")};
    static std::map<std::string, bool> Made;
    if (Made[Bomb.Tmx]) return Bomb;
    if (!Made[Bomb.Tsx]) {
        std::string Tsx =
            "<tileset name=\"palette0\" tilewidth=\"8\" tileheight=\"8\" "
            "tilecount=\"1024\" columns=\"16\">\n";
        const std::string Skipped = "<wangsets><wangset name=\"w\" tile=\"-1\"/></wangsets>\n";
        while (Tsx.size() + Skipped.size() + 16 < TiledMapMaxFileSize) Tsx += Skipped;
        Tsx += "</tileset>\n";
        test::WriteFile(Bomb.Tsx, std::vector<uint8_t>(Tsx.begin(), Tsx.end()));
        Made[Bomb.Tsx] = true;
    }
    std::string Tmx =
        "<map version=\"1.8\" orientation=\"orthogonal\" width=\"32\" "
        "height=\"256\" tilewidth=\"8\" tileheight=\"8\">\n";
    for (int64_t I = 0; I < Times; ++I) {
        Tmx +=
            " <tileset firstgid=\"" + std::to_string(1 + 1024 * I) + "\" source=\"large.tsx\"/>\n";
    }
    Tmx += "</map>\n";
    test::WriteFile(Bomb.Tmx, std::vector<uint8_t>(Tmx.begin(), Tmx.end()));
    Made[Bomb.Tmx] = true;
    return Bomb;
}

// import of that map (refused after its tilesets are read: it has no layer).
void BM_ImportTilesetBomb(benchmark::State& State) {
    ImportHostile(State, TilesetBomb(State.range(0)).Tmx, true);
}
BENCHMARK(BM_ImportTilesetBomb)->Arg(16)->Arg(240)->UseRealTime();

// Limit: the map and its tileset file read and passed through expat, once each.
void BM_ReadTilesetBomb(benchmark::State& State) {
    const TTilesetBomb Bomb = TilesetBomb(State.range(0));
    for (auto _ : State) {
        if (!ExpatPass(Read(Bomb.Tmx)) || !ExpatPass(Read(Bomb.Tsx))) {
            State.SkipWithError("the map or its tileset file is no XML");
            break;
        }
    }
}
BENCHMARK(BM_ReadTilesetBomb)->Arg(16)->Arg(240)->UseRealTime();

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
