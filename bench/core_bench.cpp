// The hot operations of the format core and the rasteriser, each beside the cost of moving the
// same bytes with the machine's own primitives. bench/run pairs every operation with its limit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "io/file_read.h"
#include "map/plane_decoder.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "map/rom_stream.h"
#include "render/map_edit.h"
#include "render/rasteriser.h"
#include "render/surface.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel::bench {
namespace {

// The main window's map surface with the scratch buffers and entry that draws share.
struct TDrawing {
    std::vector<uint32_t> Pixels =
        std::vector<uint32_t>(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight, 0);
    TTileBuffer TileBuffer{};
    TTileBuffer FlipBuffer{};
    TTileEntry CurrentEntry{};
    TDrawContext Context{DemoTileStore(), DemoPalette(), TileBuffer, FlipBuffer};

    TSurface Surface() { return TSurface{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight}; }
};

const TMapPlanes& PlanesOf(const std::string& Name) {
    return Name == "worst" ? WorstPlanes() : TypicalPlanes();
}

// An image holding the two streams of a map and where they start.
struct TStreamImage {
    std::vector<uint8_t> Image;
    int32_t LowOffset = 0;
    int32_t HighOffset = 0;
};

TStreamImage StreamsOf(const std::string& Name) {
    TStreamImage Result;
    if (Name == "typical") {
        // The demo ROM as it is, streams where its pointer block says.
        Result.Image = DemoRom();
        TRomStream Stream{Result.Image};
        TPointerBlock Pointers = ReadPointerBlock(Stream);
        Result.LowOffset = Pointers.LowOffset;
        Result.HighOffset = Pointers.HighOffset;
        return Result;
    }
    static TEncodedBuffer Low, High;
    int32_t LowLength = EncodeMapPlane(PlanesOf(Name).MapLow, Low);
    int32_t HighLength = EncodeMapPlane(PlanesOf(Name).MapHigh, High);
    Result.Image.assign(Low.begin(), Low.begin() + LowLength);
    Result.Image.insert(Result.Image.end(), High.begin(), High.begin() + HighLength);
    Result.HighOffset = LowLength;
    return Result;
}

// ---- map planes -------------------------------------------------------------------------

void BM_DecodeMapPlanes(benchmark::State& State, std::string Name) {
    TStreamImage Streams = StreamsOf(Name);
    TRomStream Stream{Streams.Image};
    auto Planes = std::make_unique<TMapPlanes>();
    uint32_t LowConsumed = 0, HighConsumed = 0;
    for (auto _ : State) {
        DecodeMapPlane(Stream, Streams.LowOffset, Planes->MapLow, LowConsumed);
        DecodeMapPlane(Stream, Streams.HighOffset, Planes->MapHigh, HighConsumed);
        benchmark::DoNotOptimize(Planes.get());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(Planes.get(), &PlanesOf(Name), sizeof(TMapPlanes)) != 0) {
        State.SkipWithError("the streams did not decode to the map");
    }
    State.SetBytesProcessed(State.iterations() * int64_t{sizeof(TMapPlanes)});
}
BENCHMARK_CAPTURE(BM_DecodeMapPlanes, typical, std::string("typical"));
BENCHMARK_CAPTURE(BM_DecodeMapPlanes, worst, std::string("worst"));

// One item of a stream as bare work: Count bytes of Value, or Count bytes copied from Source.
struct TReplayItem {
    uint8_t* Dest;
    const uint8_t* Source;  // nullptr for a run
    uint8_t Value;
    uint16_t Count;
};

// The items of the plane stream at Offset, cut at the plane's end, as the decoder reads them.
void ListItems(const std::vector<uint8_t>& Image, int32_t Offset, uint8_t* Plane,
               std::vector<TReplayItem>& Items) {
    size_t At = static_cast<size_t>(Offset);
    int Index = 0;
    while (Index < PlaneSize) {
        const int Count = (Image.at(At) + 1) & 0xFF;
        const int Room = PlaneSize - Index;
        if (Count > 128) {
            const uint8_t Value = Image.at(At + 1);
            if (Value == 0xFF && Count - 128 == 80 && Index > 0) return;
            Items.push_back({Plane + Index, nullptr, Value,
                             static_cast<uint16_t>(std::min(Count - 128, Room))});
            Index += Count - 128;
            At += 2;
        } else {
            Items.push_back({Plane + Index, Image.data() + At + 1, 0,
                             static_cast<uint16_t>(std::min(Count, Room))});
            Index += Count;
            At += 1 + static_cast<size_t>(Count);
        }
    }
}

// Limit of the decoder: the same streams' items, listed beforehand, replayed as memset and
// memcpy calls into the two planes.
void BM_ReplayDecodeItems(benchmark::State& State, std::string Name) {
    TStreamImage Streams = StreamsOf(Name);
    auto Planes = std::make_unique<TMapPlanes>();
    std::vector<TReplayItem> Items;
    ListItems(Streams.Image, Streams.LowOffset, Planes->MapLow, Items);
    ListItems(Streams.Image, Streams.HighOffset, Planes->MapHigh, Items);
    for (auto _ : State) {
        for (const TReplayItem& Item : Items) {
            if (Item.Source == nullptr) {
                std::memset(Item.Dest, Item.Value, Item.Count);
            } else {
                std::memcpy(Item.Dest, Item.Source, Item.Count);
            }
        }
        benchmark::DoNotOptimize(Planes.get());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(Planes.get(), &PlanesOf(Name), sizeof(TMapPlanes)) != 0) {
        State.SkipWithError("the replayed items did not give the map");
    }
    State.SetBytesProcessed(State.iterations() * int64_t{sizeof(TMapPlanes)});
    State.counters["items"] = static_cast<double>(Items.size());
}
BENCHMARK_CAPTURE(BM_ReplayDecodeItems, typical, std::string("typical"));
BENCHMARK_CAPTURE(BM_ReplayDecodeItems, worst, std::string("worst"));

void BM_EncodeMapPlanes(benchmark::State& State, std::string Name) {
    const TMapPlanes& Planes = PlanesOf(Name);
    auto Low = std::make_unique<TEncodedBuffer>();
    auto High = std::make_unique<TEncodedBuffer>();
    for (auto _ : State) {
        int32_t Length =
            EncodeMapPlane(Planes.MapLow, *Low) + EncodeMapPlane(Planes.MapHigh, *High);
        benchmark::DoNotOptimize(Length);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * int64_t{sizeof(TMapPlanes)});
}
BENCHMARK_CAPTURE(BM_EncodeMapPlanes, typical, std::string("typical"));
BENCHMARK_CAPTURE(BM_EncodeMapPlanes, worst, std::string("worst"));

// Limit of the encoder: one pass over each plane comparing every byte with the one before it
// and counting the runs of equal bytes; nothing is written.
int32_t CountRuns(const TPlane& Plane) {
    int32_t Runs = 1;
    for (int Index = 1; Index < PlaneSize; ++Index) Runs += Plane[Index] != Plane[Index - 1];
    return Runs;
}

void BM_CountRuns(benchmark::State& State, std::string Name) {
    const TMapPlanes& Planes = PlanesOf(Name);
    for (auto _ : State) {
        benchmark::DoNotOptimize(&Planes);
        int32_t Runs = CountRuns(Planes.MapLow) + CountRuns(Planes.MapHigh);
        benchmark::DoNotOptimize(Runs);
    }
    State.SetBytesProcessed(State.iterations() * int64_t{sizeof(TMapPlanes)});
    State.counters["runs"] = CountRuns(Planes.MapLow) + CountRuns(Planes.MapHigh);
}
BENCHMARK_CAPTURE(BM_CountRuns, typical, std::string("typical"));
BENCHMARK_CAPTURE(BM_CountRuns, worst, std::string("worst"));

// The 16 KiB of the two planes copied once: beside the in-memory load below.
void BM_Copy16KiB(benchmark::State& State) {
    auto Source = std::make_unique<TMapPlanes>(TypicalPlanes());
    auto Dest = std::make_unique<TMapPlanes>();
    for (auto _ : State) {
        std::memcpy(Dest.get(), Source.get(), sizeof(TMapPlanes));
        benchmark::DoNotOptimize(Dest.get());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * int64_t{sizeof(TMapPlanes)});
}
BENCHMARK(BM_Copy16KiB);

// ---- rendering --------------------------------------------------------------------------

// Automatic is what the editor uses; SSSE3 is the kernel of processors without AVX2, Portable
// the one of processors without either.
void BM_RenderMap(benchmark::State& State, std::string Name, TRenderKernel Kernel) {
    const TMapPlanes& Planes = PlanesOf(Name);
    auto Drawing = std::make_unique<TDrawing>();
    for (auto _ : State) {
        RenderMap(Drawing->Context, Planes, Drawing->CurrentEntry, Drawing->Surface(), Kernel);
        benchmark::DoNotOptimize(Drawing->Pixels.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * int64_t{4 * MapSurfaceWidth * MapSurfaceHeight});
}
BENCHMARK_CAPTURE(BM_RenderMap, typical, std::string("typical"), TRenderKernel::Automatic);
BENCHMARK_CAPTURE(BM_RenderMap, worst, std::string("worst"), TRenderKernel::Automatic);
BENCHMARK_CAPTURE(BM_RenderMap, typical_portable, std::string("typical"), TRenderKernel::Portable);
BENCHMARK_CAPTURE(BM_RenderMap, worst_portable, std::string("worst"), TRenderKernel::Portable);
BENCHMARK_CAPTURE(BM_RenderMap, typical_ssse3, std::string("typical"), TRenderKernel::Ssse3);
BENCHMARK_CAPTURE(BM_RenderMap, worst_ssse3, std::string("worst"), TRenderKernel::Ssse3);

// Limit: the 2 MiB surface copied once.
void BM_MemcpySurface(benchmark::State& State) {
    size_t Count = static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight;
    std::vector<uint32_t> Source(Count, 0x00406080), Dest(Count, 0);
    for (auto _ : State) {
        std::memcpy(Dest.data(), Source.data(), Count * sizeof(uint32_t));
        benchmark::DoNotOptimize(Dest.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * int64_t{4 * MapSurfaceWidth * MapSurfaceHeight});
}
BENCHMARK(BM_MemcpySurface);

// ---- editing ----------------------------------------------------------------------------

// What a left press on the map does: the editor's own placing of the picker's entry, on the
// bench's planes and surface.
TMapEdit EditOf(TDrawing& Drawing, TMapPlanes& Planes) {
    return TMapEdit{Planes, Drawing.Context, Drawing.Surface(), Drawing.CurrentEntry};
}

TTileEntry PickerEntry(int Step) {
    TTileEntry Entry;
    Entry.FlipX = static_cast<uint8_t>(Step & 1);
    Entry.FlipY = static_cast<uint8_t>((Step >> 1) & 1);
    Entry.Palette = static_cast<uint8_t>(Step % 8);
    Entry.Tile = static_cast<uint16_t>((Step * 37) % TileCount);
    return Entry;
}

// One press after another, each with another picker entry. The cells go round the map in an
// order that is not a straight walk, as clicks would; a block is pressed where all four of its
// cells lie inside the map.
void PlaceOnePressAfterAnother(benchmark::State& State, bool Block2x2) {
    auto Drawing = std::make_unique<TDrawing>();
    auto Planes = std::make_unique<TMapPlanes>(TypicalPlanes());
    const TMapEdit Edit = EditOf(*Drawing, *Planes);
    const int Columns = Block2x2 ? MapColumns - 1 : MapColumns;
    const int Rows = Block2x2 ? MapRows - 1 : MapRows;
    int Step = 0;
    for (auto _ : State) {
        int Cell = (Step * 2731) % MapCells;
        Drawing->CurrentEntry = PickerEntry(Step);
        PlaceEntries(Edit, {Cell % Columns, (Cell / MapColumns) % Rows}, Block2x2);
        benchmark::DoNotOptimize(Drawing->Pixels.data());
        benchmark::ClobberMemory();
        ++Step;
    }
}

void BM_PlaceCell(benchmark::State& State) { PlaceOnePressAfterAnother(State, false); }
BENCHMARK(BM_PlaceCell);

void BM_PlaceBlock2x2(benchmark::State& State) { PlaceOnePressAfterAnother(State, true); }
BENCHMARK(BM_PlaceBlock2x2);

// Limit: 64 ready pixels copied into one cell of the surface, row by row.
void BM_Copy64Pixels(benchmark::State& State) {
    auto Drawing = std::make_unique<TDrawing>();
    uint32_t Block[TileBytes];
    for (int k = 0; k < TileBytes; ++k) Block[k] = 0x00102030u * static_cast<uint32_t>(k);
    int Step = 0;
    for (auto _ : State) {
        int Cell = (Step * 2731) % MapCells;
        uint32_t* Corner = &Drawing->Surface().At(8 * (Cell % MapColumns), 8 * (Cell / MapColumns));
        for (int y = 0; y < 8; ++y) {
            std::memcpy(Corner + y * MapSurfaceWidth, Block + 8 * y, 8 * sizeof(uint32_t));
        }
        benchmark::DoNotOptimize(Drawing->Pixels.data());
        benchmark::ClobberMemory();
        ++Step;
    }
}
BENCHMARK(BM_Copy64Pixels);

// ---- loading ----------------------------------------------------------------------------

struct TRomFile {
    test::TTempDir Dir;
    std::string Path;
};

std::unique_ptr<TRomFile> WriteRom(int64_t Size, TFiller Filler) {
    auto File = std::make_unique<TRomFile>();
    File->Path = File->Dir.File("rom.smc");
    test::WriteFile(File->Path, MakeRomOfSize(Size, Filler));
    return File;
}

// The load command's work on a ROM file: read it, validate it, decode both planes, read the
// palette, draw the whole map. The tile set is in memory already.
void BM_LoadRom(benchmark::State& State) {
    auto File = WriteRom(State.range(0), TFiller::Constant);
    auto Drawing = std::make_unique<TDrawing>();
    auto Previous = std::make_unique<TMapPlanes>();
    auto PreviousPalette = std::make_unique<TPaletteTable>();
    for (auto _ : State) {
        Result<std::vector<uint8_t>> Image = ReadWholeFile(File->Path);
        if (!Image) {
            State.SkipWithError(Image.error().c_str());
            break;
        }
        Result<TLoadedMap> Loaded =
            LoadMapFromRom(Image.value(), File->Path, *Previous, *PreviousPalette);
        if (!Loaded) {
            State.SkipWithError(Loaded.error().c_str());
            break;
        }
        TDrawContext Context{DemoTileStore(), Loaded.value().Palette, Drawing->TileBuffer,
                             Drawing->FlipBuffer};
        RenderMap(Context, Loaded.value().Planes, Drawing->CurrentEntry, Drawing->Surface());
        benchmark::DoNotOptimize(Drawing->Pixels.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_LoadRom)
    ->Arg(SizeClass512K)
    ->Arg(SizeClass1M)
    ->Arg(SizeClass2M)
    ->Arg(SizeClass3M)
    ->UseRealTime();

// Limit: open, one read() of the whole file into a ready buffer, close, and one surface memcpy.
void BM_ReadFileAndCopySurface(benchmark::State& State) {
    auto File = WriteRom(State.range(0), TFiller::Constant);
    std::vector<uint8_t> Buffer(static_cast<size_t>(State.range(0)) + 1);
    size_t Count = static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight;
    std::vector<uint32_t> Source(Count, 0x00406080), Dest(Count, 0);
    for (auto _ : State) {
        int Fd = ::open(File->Path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t Read = ::read(Fd, Buffer.data(), Buffer.size());
        ::close(Fd);
        if (Read != State.range(0)) {
            State.SkipWithError("short read");
            break;
        }
        std::memcpy(Dest.data(), Source.data(), Count * sizeof(uint32_t));
        benchmark::DoNotOptimize(Buffer.data());
        benchmark::DoNotOptimize(Dest.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadFileAndCopySurface)
    ->Arg(SizeClass512K)
    ->Arg(SizeClass1M)
    ->Arg(SizeClass2M)
    ->Arg(SizeClass3M)
    ->UseRealTime();

// Parts of the load, to show where its time goes: reading the file, and validating and
// decoding it in memory.
void BM_ReadWholeFile(benchmark::State& State) {
    auto File = WriteRom(State.range(0), TFiller::Constant);
    for (auto _ : State) {
        Result<std::vector<uint8_t>> Image = ReadWholeFile(File->Path);
        if (!Image) {
            State.SkipWithError(Image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Image.value().data());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadWholeFile)->Arg(SizeClass3M)->UseRealTime();

void BM_ReadFile(benchmark::State& State) {
    auto File = WriteRom(State.range(0), TFiller::Constant);
    std::vector<uint8_t> Buffer(static_cast<size_t>(State.range(0)) + 1);
    for (auto _ : State) {
        int Fd = ::open(File->Path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t Read = ::read(Fd, Buffer.data(), Buffer.size());
        ::close(Fd);
        if (Read != State.range(0)) {
            State.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(Buffer.data());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadFile)->Arg(SizeClass3M)->UseRealTime();

void BM_LoadMapFromRom(benchmark::State& State) {
    std::vector<uint8_t> Image = MakeRomOfSize(State.range(0), TFiller::Constant);
    auto Previous = std::make_unique<TMapPlanes>();
    auto PreviousPalette = std::make_unique<TPaletteTable>();
    for (auto _ : State) {
        Result<TLoadedMap> Loaded = LoadMapFromRom(Image, "rom.smc", *Previous, *PreviousPalette);
        if (!Loaded) {
            State.SkipWithError(Loaded.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(&Loaded.value());
    }
}
BENCHMARK(BM_LoadMapFromRom)->Arg(SizeClass3M);

// ---- free space -------------------------------------------------------------------------

TFiller FillerOf(const std::string& Name) {
    return Name == "dense" ? TFiller::Dense : TFiller::Constant;
}

void BM_FindFreeSpace(benchmark::State& State, std::string Name) {
    std::vector<uint8_t> Image = MakeRomOfSize(SizeClass3M, FillerOf(Name));
    int32_t Wanted = TypicalStreamPairLength();
    int32_t Found = 0;
    for (auto _ : State) {
        Found = FindFreeSpace(Image, Wanted);
        benchmark::DoNotOptimize(Found);
    }
    if (Found != static_cast<int32_t>(SizeClass3M - BankSize)) {
        State.SkipWithError("the room in the last bank was not found");
    }
    State.SetBytesProcessed(State.iterations() * (SizeClass3M - FreeSpaceStart));
}
BENCHMARK_CAPTURE(BM_FindFreeSpace, last_bank, std::string("last_bank"));
BENCHMARK_CAPTURE(BM_FindFreeSpace, dense, std::string("dense"));

// Limit: memchr over the same bytes, from the search start to the room, for a byte value that
// is not there, so that it reads every byte once at its full speed.
void BM_MemchrPass(benchmark::State& State, std::string Name) {
    std::vector<uint8_t> Image = MakeRomOfSize(SizeClass3M, FillerOf(Name));
    const uint8_t* Start = Image.data() + FreeSpaceStart;
    size_t Length = static_cast<size_t>(SizeClass3M - BankSize - FreeSpaceStart);
    int Needle = Name == "dense" ? AbsentByte : 0;
    for (auto _ : State) {
        const void* Hit = std::memchr(Start, Needle, Length);
        benchmark::DoNotOptimize(Hit);
    }
    if (std::memchr(Start, Needle, Length) != nullptr) {
        State.SkipWithError("the searched byte occurs in the data");
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Length));
}
BENCHMARK_CAPTURE(BM_MemchrPass, last_bank, std::string("last_bank"));
BENCHMARK_CAPTURE(BM_MemchrPass, dense, std::string("dense"));

// ---- saving -----------------------------------------------------------------------------

// The whole save of the typical map into a 3 MiB ROM file whose only room is its last bank.
// After the first save the file is in a steady state: each save clears the streams the one
// before wrote and finds the same room again.
void BM_SaveRom3M(benchmark::State& State) {
    auto File = WriteRom(SizeClass3M, TFiller::Constant);
    auto Low = std::make_unique<TEncodedBuffer>();
    auto High = std::make_unique<TEncodedBuffer>();
    for (auto _ : State) {
        Result<TSavePlan> Saved = SaveMapToRomFile(File->Path, TypicalPlanes(), *Low, *High);
        if (!Saved) {
            State.SkipWithError(Saved.error().c_str());
            break;
        }
        if (Saved.value().StreamOffset != static_cast<int32_t>(SizeClass3M - BankSize)) {
            State.SkipWithError("the streams did not go to the last bank");
            break;
        }
    }
    State.SetBytesProcessed(State.iterations() * SizeClass3M);
}
BENCHMARK(BM_SaveRom3M)->UseRealTime();

// The part of the save that is not file access: measuring and clearing the old streams,
// encoding, the free-space search and writing streams and pointers into the image. The image is
// the steady state of the file above (of the demo's size too: the web page's save beside it);
// handing PlanSave its copy is left out of the time.
void BM_PlanSave(benchmark::State& State) {
    auto Low = std::make_unique<TEncodedBuffer>();
    auto High = std::make_unique<TEncodedBuffer>();
    Result<TSavePlan> First = PlanSave(MakeRomOfSize(State.range(0), TFiller::Constant),
                                       TypicalPlanes(), "rom.smc", *Low, *High);
    if (!First) Die("the ROM cannot be saved into: " + First.error());
    const std::vector<uint8_t> Steady = First.value().Image;
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<uint8_t> Image = Steady;
        State.ResumeTiming();
        Result<TSavePlan> Plan =
            PlanSave(std::move(Image), TypicalPlanes(), "rom.smc", *Low, *High);
        if (!Plan) {
            State.SkipWithError(Plan.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Plan.value().Image.data());
    }
}
BENCHMARK(BM_PlanSave)->Arg(SizeClass512K)->Arg(SizeClass3M)->UseRealTime();

bool WriteAll(int Fd, const uint8_t* Bytes, size_t Length) {
    while (Length > 0) {
        ssize_t Written = ::write(Fd, Bytes, Length);
        if (Written <= 0) return false;
        Bytes += Written;
        Length -= static_cast<size_t>(Written);
    }
    return true;
}

// Whether all of the file Name was read into Into (its size already).
bool ReadAll(const std::string& Name, std::vector<uint8_t>& Into) {
    int Fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    size_t Done = 0;
    while (Done < Into.size()) {
        ssize_t Got = ::read(Fd, Into.data() + Done, Into.size() - Done);
        if (Got <= 0) break;
        Done += static_cast<size_t>(Got);
    }
    return ::close(Fd) == 0 && Done == Into.size();
}

// Limit: the one read a save of a file must make (what it holds is what the save changes), then
// the same 3 MiB written durably the plain way: a new file in the same folder, written, fsync'd,
// renamed over the ROM, and the folder fsync'd so that the rename itself is on disk.
void BM_DurableWrite3M(benchmark::State& State) {
    auto File = WriteRom(SizeClass3M, TFiller::Constant);
    std::vector<uint8_t> Bytes = MakeRomOfSize(SizeClass3M, TFiller::Constant);
    std::vector<uint8_t> Read(Bytes.size());
    std::string Temporary = File->Dir.File("rom.smc.new");
    for (auto _ : State) {
        bool Done = ReadAll(File->Path, Read);
        int Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Done = Done && Fd >= 0 && WriteAll(Fd, Bytes.data(), Bytes.size()) && ::fsync(Fd) == 0;
        Done = Fd >= 0 && ::close(Fd) == 0 && Done;
        Done = Done && ::rename(Temporary.c_str(), File->Path.c_str()) == 0;
        int DirFd = ::open(File->Dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Done = Done && DirFd >= 0 && ::fsync(DirFd) == 0;
        if (DirFd >= 0) ::close(DirFd);
        if (!Done) {
            State.SkipWithError(std::strerror(errno));
            break;
        }
    }
    State.SetBytesProcessed(State.iterations() * SizeClass3M);
}
BENCHMARK(BM_DurableWrite3M)->UseRealTime();

}  // namespace
}  // namespace vormel::bench

BENCHMARK_MAIN();
