/*
 * Makes pairs of ROM images by running the project's own save over demo and test ROMs, so that
 * patch round trips meet the changes real saves make. The edited image is the one a save plan
 * holds for the original and a set of map planes. The result of the first save serves again as the
 * original of two later pairs, so it has to be built before them.
 */
#include "patch_test_pairs.h"

#include <algorithm>
#include <stdexcept>

#include "demo/demo_data.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"
#include "support/rom_builder.h"

namespace vormel::test {

namespace {

// Throws when the save is refused, since GoogleTest's ASSERT macros can't be used in a function
// that returns a value.
std::vector<uint8_t> Saved(const std::vector<uint8_t>& Image, const TMapPlanes& Planes) {
    TEncodedBuffer Low{}, High{};
    Result<TSavePlan> Plan = PlanSave(Image, Planes, "pair.smc", Low, High);
    if (!Plan) throw std::runtime_error(Plan.error());
    return std::move(Plan.value().Image);
}

// Planes with a 2 x 2 block of another tile painted at Column, Row.
TMapPlanes Painted(TMapPlanes Planes, int Column, int Row) {
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            // A row has 32 cells, so Column may be at most 30, or the block wraps onto the next
            // row.
            const int Cell = (Row + dy) * 32 + Column + dx;
            // Adding 0x11 modulo 256 and flipping a bit can't give the old value back, so both
            // planes change in all four cells.
            Planes.MapLow[Cell] = static_cast<uint8_t>(Planes.MapLow[Cell] + 0x11);
            Planes.MapHigh[Cell] ^= 0x40;
        }
    }
    return Planes;
}

}  // namespace

std::vector<TPatchPair> SavedRomPairs() {
    std::vector<TPatchPair> Pairs;
    const std::vector<uint8_t> Demo = MakeDemoRom();
    Pairs.push_back(
        {"demo, a 2 x 2 block painted", Demo, Saved(Demo, Painted(MakeDemoPlanes(), 10, 120))});

    const std::vector<uint8_t> Fresh = BuildSaveTestRom(SizeClass1M, 0x00);
    const std::vector<uint8_t> Once = Saved(Fresh, MakeVariedPlanes());
    Pairs.push_back({"first save, streams moved to 0x80200", Fresh, Once});
    Pairs.push_back({"second save with one block painted", Once,
                     Saved(Once, Painted(MakeVariedPlanes(), 0, 0))});
    Pairs.push_back({"saved again unchanged", Once, Saved(Once, MakeVariedPlanes())});

    const std::vector<uint8_t> Full512 = BuildSaveTestRom(SizeClass512K, 0x00);
    Pairs.push_back({"grown from 512 KiB to 1 MiB", Full512, Saved(Full512, MakeVariedPlanes())});
    const std::vector<uint8_t> Dense2M = BuildSaveTestRom(SizeClass2M, 0x5A);
    Pairs.push_back({"grown from 2 MiB of filler to 3 MiB", Dense2M,
                     Saved(Dense2M, Painted(MakeVariedPlanes(), 30, 254))});
    return Pairs;
}

size_t ChangedBytes(const std::vector<uint8_t>& Original, const std::vector<uint8_t>& Edited) {
    const size_t Common = std::min(Original.size(), Edited.size());
    // The difference in length counts in full, whatever the tail holds: lengths of 4 and 6 start
    // the count at 2.
    size_t Changed = std::max(Original.size(), Edited.size()) - Common;
    for (size_t i = 0; i < Common; ++i) Changed += Original[i] != Edited[i];
    return Changed;
}

}  // namespace vormel::test
