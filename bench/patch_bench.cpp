// Making and applying patches between two 3 MiB ROMs, beside the passes over the same bytes that
// any patch tool needs: comparing both images and their CRC-32 for making one, copying the
// target and the CRC-32 of source and target for applying one. The patch sizes of the demo edit
// are reported as counters.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_inputs.h"
#include "formats/bps_patch.h"
#include "formats/ips_patch.h"
#include "map/crc32.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"

namespace vormel::bench {
namespace {

constexpr int64_t TargetCap = 0x1000200;

// The demo edit: a 2 x 2 block of other tiles, with other attributes, painted onto the map.
TMapPlanes DemoEdit(TMapPlanes Planes) {
    for (int Cell : {120 * 32 + 10, 120 * 32 + 11, 121 * 32 + 10, 121 * 32 + 11}) {
        Planes.MapLow[Cell] = static_cast<uint8_t>(Planes.MapLow[Cell] + 0x11);
        Planes.MapHigh[Cell] ^= 0x40;
    }
    return Planes;
}

std::vector<uint8_t> SavedWithDemoEdit(const std::vector<uint8_t>& Image) {
    auto Low = std::make_unique<TEncodedBuffer>();
    auto High = std::make_unique<TEncodedBuffer>();
    Result<TSavePlan> Plan = PlanSave(Image, DemoEdit(TypicalPlanes()), "rom.smc", *Low, *High);
    if (!Plan) Die("the demo edit cannot be saved: " + Plan.error());
    return std::move(Plan.value().Image);
}

struct TPatchPair {
    std::vector<uint8_t> Original;
    std::vector<uint8_t> Edited;
};

// A 3 MiB ROM of dense data and the same ROM after the demo edit was saved into it (the streams
// moved into its last bank, the old ones cleared).
const TPatchPair& Pair3M() {
    static const TPatchPair Pair = [] {
        TPatchPair Made;
        Made.Original = MakeRomOfSize(SizeClass3M, TFiller::Dense);
        Made.Edited = SavedWithDemoEdit(Made.Original);
        return Made;
    }();
    return Pair;
}

void BM_CreateBpsPatch3M(benchmark::State& State) {
    const TPatchPair& Pair = Pair3M();
    size_t Size = 0;
    for (auto _ : State) {
        std::vector<uint8_t> Patch = CreateBpsPatch(Pair.Original, Pair.Edited, "");
        Size = Patch.size();
        benchmark::DoNotOptimize(Patch.data());
    }
    State.counters["patch_bytes"] = static_cast<double>(Size);
}
BENCHMARK(BM_CreateBpsPatch3M);

void BM_CreateIpsPatch3M(benchmark::State& State) {
    const TPatchPair& Pair = Pair3M();
    size_t Size = 0;
    for (auto _ : State) {
        Result<std::vector<uint8_t>> Patch = CreateIpsPatch(Pair.Original, Pair.Edited, "a", "b");
        Size = Patch.value().size();
        benchmark::DoNotOptimize(Patch.value().data());
    }
    State.counters["patch_bytes"] = static_cast<double>(Size);
}
BENCHMARK(BM_CreateIpsPatch3M);

// Limit of making a patch: one memcmp of the two images and the CRC-32 of each.
void BM_MemcmpAndCrc3M(benchmark::State& State) {
    const TPatchPair& Pair = Pair3M();
    for (auto _ : State) {
        int Order = std::memcmp(Pair.Original.data(), Pair.Edited.data(), Pair.Original.size());
        uint32_t Crcs = Crc32(Pair.Original) ^ Crc32(Pair.Edited);
        benchmark::DoNotOptimize(Order);
        benchmark::DoNotOptimize(Crcs);
    }
}
BENCHMARK(BM_MemcmpAndCrc3M);

void BM_ApplyBpsPatch3M(benchmark::State& State) {
    const TPatchPair& Pair = Pair3M();
    const std::vector<uint8_t> Patch = CreateBpsPatch(Pair.Original, Pair.Edited, "");
    const TPatchNames Names{"rom.smc", "edit.bps"};
    for (auto _ : State) {
        Result<TBpsResult> Applied = ApplyBpsPatch(Pair.Original, Patch, TargetCap, Names);
        if (!Applied) {
            State.SkipWithError(Applied.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Applied.value().Target.data());
    }
}
BENCHMARK(BM_ApplyBpsPatch3M);

void BM_ApplyIpsPatch3M(benchmark::State& State) {
    const TPatchPair& Pair = Pair3M();
    const std::vector<uint8_t> Patch = CreateIpsPatch(Pair.Original, Pair.Edited, "a", "b").value();
    const TPatchNames Names{"rom.smc", "edit.ips"};
    for (auto _ : State) {
        Result<std::vector<uint8_t>> Applied =
            ApplyIpsPatch(Pair.Original, Patch, TargetCap, Names);
        if (!Applied) {
            State.SkipWithError(Applied.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(Applied.value().data());
    }
}
BENCHMARK(BM_ApplyIpsPatch3M);

// Limit of applying a patch: a copy of the target into a new image and the CRC-32 of source and
// target.
void BM_CopyAndCrc3M(benchmark::State& State) {
    const TPatchPair& Pair = Pair3M();
    for (auto _ : State) {
        std::vector<uint8_t> Copy(Pair.Edited.size());
        std::memcpy(Copy.data(), Pair.Edited.data(), Copy.size());
        uint32_t Crcs = Crc32(Pair.Original) ^ Crc32(Copy);
        benchmark::DoNotOptimize(Copy.data());
        benchmark::DoNotOptimize(Crcs);
    }
}
BENCHMARK(BM_CopyAndCrc3M);

// The demo edit saved into the demo ROM, which grows it to 1 MiB and moves both streams: the
// sizes of its two patches, for the record (the time is that of making the BPS patch).
void BM_DemoEditPatchSizes(benchmark::State& State) {
    const std::vector<uint8_t>& Original = DemoRom();
    const std::vector<uint8_t> Edited = SavedWithDemoEdit(Original);
    size_t Size = 0;
    for (auto _ : State) {
        std::vector<uint8_t> Patch = CreateBpsPatch(Original, Edited, "");
        Size = Patch.size();
        benchmark::DoNotOptimize(Patch.data());
    }
    size_t Changed = std::max(Original.size(), Edited.size()) - Original.size();
    for (size_t i = 0; i < Original.size(); ++i) Changed += Original[i] != Edited[i];
    State.counters["patch_bytes"] = static_cast<double>(Size);
    State.counters["ips_patch_bytes"] =
        static_cast<double>(CreateIpsPatch(Original, Edited, "a", "b").value().size());
    State.counters["changed_bytes"] = static_cast<double>(Changed);
}
BENCHMARK(BM_DemoEditPatchSizes);

}  // namespace
}  // namespace vormel::bench
