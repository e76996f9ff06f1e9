// A ROM with the copier header and the same ROM without it are one ROM: the load reads the same
// map, pointers and palette from both, and the save writes the same bytes into both, each file in
// its own form (the one without the header keeps having none, and grows by the same ROM sizes).

#include "map/rom_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "map/palette.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "support/bad_roms.h"
#include "support/rom_builder.h"

namespace vormel {
namespace {

using test::WithoutCopierHeader;

TEST(RomForm, SizeTellsTheForm) {
    struct TCase {
        int64_t Size;
        int64_t ImageStart;
    };
    const TCase Cases[] = {
        {0x80200, 0x200}, {0x300200, 0x200}, {0x80000, 0}, {0x300000, 0},
        {0x1000000, 0},   {1024, 0},         {0x80400, 0}, {0x80201, 0x200},
        {0x801FF, 0x200}, {0x30100, 0x200},  {512, 0x200}, {0, 0x200},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(RomFormOfSize(C.Size).ImageStart, C.ImageStart) << std::hex << C.Size;
    }
    EXPECT_EQ(HeaderlessRom.At(0x25E72), 0x25C72);
    EXPECT_EQ(HeaderedRom.At(0x25E72), 0x25E72);
    EXPECT_EQ(HeaderlessRom.AsHeadered(0x25C72), 0x25E72);
}

// A headered ROM for each thing a load and a save do: the first-fit room, growth from each size
// class, a full file that cannot grow, streams in a high bank, and streams that end at the end of
// the file.
struct TFormCase {
    const char* Name;
    std::vector<uint8_t> Headered;
};

std::vector<uint8_t> Target(int64_t Size, uint8_t Bank, uint8_t Filler) {
    test::TRomRecipe Recipe;
    Recipe.Size = Size;
    Recipe.Filler = Filler;
    Recipe.PlaneBank = Bank;
    Recipe.LowPointer = 0x8000;
    Recipe.HighPointer = 0xB000;
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < PaletteRowWords; ++k) {
            Recipe.PaletteWords[Row][k] = static_cast<uint16_t>(0x0421 * Row + 0x111 * k);
        }
    }
    return test::BuildRomWithPlanes(Recipe, test::MakePlanes([](int i) { return uint8_t(i / 7); },
                                                             [](int i) { return uint8_t(i % 5); }));
}

std::vector<TFormCase> FormCases() {
    std::vector<uint8_t> Roomy = Target(0x100200, 0x04, 0xFF);
    std::fill_n(Roomy.begin() + 0x91234, 0x3000, uint8_t{0});
    return {
        {"512 KiB, grows", Target(0x80200, 0x04, 0xFF)},
        {"1 MiB, grows", Target(0x100200, 0x04, 0xFF)},
        {"2 MiB, grows", Target(0x200200, 0x30, 0xFF)},
        {"3 MiB, full", Target(0x300200, 0x04, 0xFF)},
        {"1 MiB with room in bank 0x12", Roomy},
        {"1 MiB of zeros, streams in bank 0x1F", Target(0x100200, 0x1F, 0x00)},
    };
}

TEST(RomForm, LoadReadsTheSameMapFromBothForms) {
    for (const TFormCase& C : FormCases()) {
        SCOPED_TRACE(C.Name);
        const std::vector<uint8_t> Headerless = WithoutCopierHeader(C.Headered);
        Result<TLoadedMap> With = LoadFirstMapFromRom(C.Headered, "game.smc");
        Result<TLoadedMap> Without = LoadFirstMapFromRom(Headerless, "game.sfc");
        ASSERT_TRUE(With) << With.error();
        ASSERT_TRUE(Without) << Without.error();
        const TLoadedMap& A = With.value();
        const TLoadedMap& B = Without.value();
        EXPECT_EQ(std::memcmp(&A.Planes, &B.Planes, sizeof A.Planes), 0);
        EXPECT_EQ(std::memcmp(&A.Palette, &B.Palette, sizeof A.Palette), 0);
        EXPECT_EQ(A.LowConsumed, B.LowConsumed);
        EXPECT_EQ(A.HighConsumed, B.HighConsumed);
        EXPECT_EQ(A.Pointers.PlaneBank, B.Pointers.PlaneBank);
        EXPECT_EQ(A.Pointers.LowPointer, B.Pointers.LowPointer);
        EXPECT_EQ(A.Pointers.HighPointer, B.Pointers.HighPointer);
        EXPECT_EQ(A.Pointers.LowOffset - CopierHeaderSize, B.Pointers.LowOffset);
        EXPECT_EQ(A.Pointers.HighOffset - CopierHeaderSize, B.Pointers.HighOffset);
        EXPECT_FALSE(A.Pointers.Form.Headerless());
        EXPECT_TRUE(B.Pointers.Form.Headerless());
    }
}

// The headerless file after a save is the headered one after the same save without its first 512
// bytes: the same streams at the same ROM address, the same growth (0x80000 -> 0x100000, ...),
// and the same refusal of a full 3 MiB file.
TEST(RomForm, SaveWritesTheSameRomIntoBothForms) {
    const TMapPlanes Planes = test::MakeVariedPlanes();
    for (const TFormCase& C : FormCases()) {
        SCOPED_TRACE(C.Name);
        TEncodedBuffer Low{}, High{};
        Result<TSavePlan> With = PlanSave(C.Headered, Planes, "game.smc", Low, High);
        Result<TSavePlan> Without =
            PlanSave(WithoutCopierHeader(C.Headered), Planes, "game.sfc", Low, High);
        ASSERT_EQ(static_cast<bool>(With), static_cast<bool>(Without));
        if (!With) {
            EXPECT_NE(Without.error().find("no room for the map"), std::string::npos)
                << Without.error();
            continue;
        }
        const TSavePlan& A = With.value();
        const TSavePlan& B = Without.value();
        EXPECT_EQ(B.Image, WithoutCopierHeader(A.Image));
        EXPECT_EQ(A.Grew, B.Grew);
        EXPECT_EQ(A.OriginalSize - CopierHeaderSize, B.OriginalSize);
        EXPECT_EQ(A.StreamOffset - CopierHeaderSize, B.StreamOffset);
        EXPECT_EQ(A.OldLowOffset - CopierHeaderSize, B.OldLowOffset);
        EXPECT_EQ(A.OldLowLength, B.OldLowLength);
        EXPECT_EQ(A.OldHighLength, B.OldHighLength);
        EXPECT_TRUE(B.Form.Headerless());
        // And the saved headerless file loads as the map that was saved.
        Result<TLoadedMap> Reloaded = LoadFirstMapFromRom(B.Image, "game.sfc");
        ASSERT_TRUE(Reloaded) << Reloaded.error();
        EXPECT_EQ(std::memcmp(&Reloaded.value().Planes, &Planes, sizeof Planes), 0);
    }
}

// Every bad file of the table, with the copier header taken off where it has one, is refused by
// the load and the save for the same reason as with the header.
TEST(RomForm, BadRomsAreRefusedAlikeInBothForms) {
    TEncodedBuffer Low{}, High{};
    const TMapPlanes Planes = test::MakeVariedPlanes();
    int Tried = 0;
    for (const test::TBadRom& Case : test::BadRoms()) {
        const std::vector<uint8_t> Headered = Case.Image();
        if (HeaderShapeOfSize(std::ssize(Headered)) != THeaderShape::Headered) continue;
        if (Headered.size() <= static_cast<size_t>(CopierHeaderSize)) continue;
        SCOPED_TRACE(Case.Name);
        ++Tried;
        const std::vector<uint8_t> Headerless = WithoutCopierHeader(Headered);
        Result<TLoadedMap> Loaded = LoadFirstMapFromRom(Headerless, "game.sfc");
        EXPECT_EQ(static_cast<bool>(Loaded), Case.LoadProblem == nullptr);
        if (!Loaded && Case.LoadProblem) {
            EXPECT_NE(Loaded.error().find(Case.LoadProblem), std::string::npos) << Loaded.error();
        }
        Result<TSavePlan> Saved = PlanSave(Headerless, Planes, "game.sfc", Low, High);
        EXPECT_EQ(static_cast<bool>(Saved), Case.SaveProblem == nullptr);
        if (!Saved && Case.SaveProblem) {
            EXPECT_NE(Saved.error().find(Case.SaveProblem), std::string::npos) << Saved.error();
        }
    }
    EXPECT_GT(Tried, 0) << "the table holds headered files";
}

}  // namespace
}  // namespace vormel
