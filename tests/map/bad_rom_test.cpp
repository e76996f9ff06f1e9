// Bad ROM files as tables of cases through the load and the save of a file on disk: files cut at
// every length up to just past the palette rows and the pointer block, pointers at and around
// every boundary, and streams that end exactly at the end of the file or one byte later. A
// refusal names the file and the problem, and a refused save leaves the file byte for byte as it
// was, with nothing left beside it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::BuildRom;
using test::TRomRecipe;

struct TBadRom {
    std::string Name;
    std::vector<uint8_t> Image;
    const char* LoadProblem;  // a part of the load's message; nullptr when the file loads
    const char* SaveProblem;  // the same for the save; nullptr when the map can be saved into it
};

const char* const TooShort = "too short for the";
const char* const NotRomAddress = "is not a ROM address";
const char* const PastTheEnd = "at or past the end of the file";
const char* const IntoTheEnd = "runs into the end of the file";
const char* const NoRoom = "no room for the map";

std::vector<uint8_t> Repeated(int Count, std::vector<uint8_t> Item) {
    std::vector<uint8_t> Stream;
    for (int k = 0; k < Count; ++k) Stream.insert(Stream.end(), Item.begin(), Item.end());
    return Stream;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> A, const std::vector<uint8_t>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The 138-byte stream of a plane of 8,192 equal bytes.
std::vector<uint8_t> ConstantStream(uint8_t Value) {
    return Concat(Repeated(68, {0xF7, Value}), {0x9F, Value});
}

// A 0x80200-byte ROM whose streams lie in bank 4, below the pointer block, so that every cut from
// the end of the pointer block on still holds a whole map.
TRomRecipe SmallStreamsRom() {
    TRomRecipe Recipe;
    Recipe.Filler = 0x5A;
    Recipe.PlaneBank = 0x04;
    Recipe.LowPointer = 0x8000;
    Recipe.HighPointer = 0xB000;
    Recipe.LowStream = test::EncodePlane(test::MakeVariedPlanes().MapLow);
    Recipe.HighStream = test::EncodePlane(test::MakeVariedPlanes().MapHigh);
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < PaletteRowWords; ++k)
            Recipe.PaletteWords[Row][k] = uint16_t(0x1234 + 17 * Row + k);
    }
    return Recipe;
}

// Checks one case through LoadMapFromRom, and through SaveMapToRomFile on a file holding it.
void ExpectCase(const TBadRom& Case) {
    SCOPED_TRACE(Case.Name);
    static const TMapPlanes Previous = test::MakeVariedPlanes();
    const std::string ShownName = "roms/odd dump.smc";

    Result<TLoadedMap> Loaded = LoadMapFromRom(Case.Image, ShownName, Previous, TPaletteTable{});
    if (Case.LoadProblem == nullptr) {
        EXPECT_TRUE(Loaded) << Loaded.error();
    } else {
        EXPECT_FALSE(Loaded);
        if (!Loaded) {
            EXPECT_NE(Loaded.error().find("\"" + ShownName + "\""), std::string::npos)
                << Loaded.error();
            EXPECT_NE(Loaded.error().find(Case.LoadProblem), std::string::npos) << Loaded.error();
        }
    }

    test::TTempDir Dir;
    const std::string RomName = Dir.File("odd dump.smc");
    test::WriteFile(RomName, Case.Image);
    TEncodedBuffer Low{}, High{};
    Result<TSavePlan> Saved = SaveMapToRomFile(RomName, Previous, Low, High);
    if (Case.SaveProblem == nullptr) {
        ASSERT_TRUE(Saved) << Saved.error();
        Result<TLoadedMap> Reloaded =
            LoadMapFromRom(test::ReadFile(RomName), RomName, TMapPlanes{}, TPaletteTable{});
        ASSERT_TRUE(Reloaded) << Reloaded.error();
        EXPECT_EQ(0, std::memcmp(&Reloaded.value().Planes, &Previous, sizeof Previous));
    } else {
        ASSERT_FALSE(Saved);
        EXPECT_NE(Saved.error().find(RomName), std::string::npos) << Saved.error();
        EXPECT_NE(Saved.error().find(Case.SaveProblem), std::string::npos) << Saved.error();
        EXPECT_TRUE(test::ReadFile(RomName) == Case.Image) << "the refused file was changed";
        size_t Entries = 0;
        for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
            ++Entries;
        EXPECT_EQ(Entries, 1u) << "a refused save left a file beside the ROM";
    }
}

TEST(BadRom, FileCutAtAnyLengthBeforeTheEndOfThePointerBlockIsRefused) {
    const std::vector<uint8_t> Whole = BuildRom(SmallStreamsRom());
    std::vector<int64_t> Lengths;
    for (int64_t Length = 0; Length <= 16; ++Length) Lengths.push_back(Length);
    for (int64_t Length = 0x1000; Length < PointerBlockEnd; Length += 0x1000)
        Lengths.push_back(Length);
    const int64_t Boundaries[] = {CopierHeaderSize,
                                  PaletteRowOffsets[0],
                                  PaletteRowOffsets[1],
                                  PaletteRowOffsets[2],
                                  PaletteRowOffsets[3],
                                  PaletteRowsEnd,
                                  0x20200,  // the low stream
                                  LowPointerOffset,
                                  LowPointerOffset + 2,
                                  PlaneBankOffset,
                                  PlaneBankOffset + 1,
                                  HighPointerOffset,
                                  PointerBlockEnd};
    for (int64_t Boundary : Boundaries) {
        for (int64_t Delta = -2; Delta <= 2; ++Delta) Lengths.push_back(Boundary + Delta);
    }
    for (int64_t Length : Lengths) {
        std::vector<uint8_t> Image(Whole.begin(), Whole.begin() + Length);
        // From the end of the pointer block on, the cut file holds the whole map and loads; it
        // is shorter than 0x80200 bytes, so a save has nowhere to search and cannot grow it.
        bool Complete = Length >= PointerBlockEnd;
        ExpectCase({"length " + std::to_string(Length), Image, Complete ? nullptr : TooShort,
                    Complete ? NoRoom : TooShort});
    }
}

TEST(BadRom, PointersAtAndAroundEveryBoundary) {
    struct TPointerCase {
        const char* Name;
        uint8_t Bank;
        uint16_t Low;
        uint16_t High;
        const char* Problem;
    };
    // A 0x80200-byte file holds banks 0x00 to 0x0F. A stream is written wherever a pointer lands
    // inside the file, and one at 0x200 too, where bank 0x80 would land if banks were folded.
    const TPointerCase Cases[] = {
        {"bank 4, 0x8000", 0x04, 0x8000, 0x9000, nullptr},
        {"low 0x7FFF", 0x04, 0x7FFF, 0x9000, NotRomAddress},
        {"high 0x7FFF", 0x04, 0x8000, 0x7FFF, NotRomAddress},
        {"low 0x0000", 0x04, 0x0000, 0x9000, NotRomAddress},
        {"low 0xFFFF, the last byte of bank 4", 0x04, 0xFFFF, 0x9000, nullptr},
        {"high 0xFFFF", 0x04, 0x8000, 0xFFFF, nullptr},
        {"bank 0, 0x8000: the byte after the header", 0x00, 0x8000, 0x9000, nullptr},
        {"bank 0, 0x7FFF: the header's last byte", 0x00, 0x7FFF, 0x9000, NotRomAddress},
        {"bank 0, 0x7E00: the file's first byte", 0x00, 0x7E00, 0x9000, NotRomAddress},
        {"bank 0, 0x0000: before the file", 0x00, 0x0000, 0x0000, NotRomAddress},
        {"last bank, 0x8000", 0x0F, 0x8000, 0xC000, nullptr},
        {"last bank, low 0xFFFF: the file's last byte", 0x0F, 0xFFFF, 0x8000, IntoTheEnd},
        {"last bank, high 0xFFFF", 0x0F, 0x8000, 0xFFFF, IntoTheEnd},
        {"first bank past the end, 0x8000", 0x10, 0x8000, 0x9000, PastTheEnd},
        {"bank 0x7F, 0xFFFF", 0x7F, 0xFFFF, 0xFFFF, PastTheEnd},
        {"bank 0x80, 0x8000: not folded onto bank 0", 0x80, 0x8000, 0x8000, PastTheEnd},
        {"bank 0x81, 0x8000", 0x81, 0x8000, 0x9000, PastTheEnd},
        {"bank 0xFF, 0xFFFF", 0xFF, 0xFFFF, 0xFFFF, PastTheEnd},
    };
    for (const TPointerCase& C : Cases) {
        TRomRecipe Recipe;
        Recipe.PlaneBank = C.Bank;
        Recipe.LowPointer = C.Low;
        Recipe.HighPointer = C.High;
        Recipe.LowStream = ConstantStream(0x01);
        Recipe.HighStream = ConstantStream(0x02);
        std::vector<uint8_t> Image = BuildRom(Recipe);
        std::vector<uint8_t> AtHeaderEnd = ConstantStream(0x03);
        if (RomToFileOffset(C.Bank, C.Low) != CopierHeaderSize &&
            RomToFileOffset(C.Bank, C.High) != CopierHeaderSize) {
            std::copy(AtHeaderEnd.begin(), AtHeaderEnd.end(), Image.begin() + CopierHeaderSize);
        }
        ExpectCase({C.Name, Image, C.Problem, C.Problem});
    }
}

TEST(BadRom, PointerOffsetsJustInsideAndOutsideAFileOfOddSize) {
    // 0x30000 bytes: bank 5 is cut short; its last byte is file offset 0x2FFFF.
    const int64_t Size = 0x30000;
    const int32_t Last = static_cast<int32_t>(Size - 1);
    struct TOffsetCase {
        const char* Name;
        int32_t LowOffset;
        int32_t HighOffset;
        const char* Problem;
    };
    const TOffsetCase Cases[] = {
        {"low stream ends on the last byte", Last - 137, 0x28200, nullptr},
        {"low on the last byte", Last, 0x28200, IntoTheEnd},
        {"low one past the last byte", Last + 1, 0x28200, PastTheEnd},
        {"high one past the last byte", 0x28200, Last + 1, PastTheEnd},
        {"high on the last byte", 0x28200, Last, IntoTheEnd},
    };
    for (const TOffsetCase& C : Cases) {
        std::vector<uint8_t> Image(static_cast<size_t>(Size), 0x00);
        std::vector<uint8_t> Low = ConstantStream(0x01), High = ConstantStream(0x02);
        std::copy(High.begin(), High.end(), Image.begin() + 0x28200);
        if (C.LowOffset + 138 <= Size)
            std::copy(Low.begin(), Low.end(), Image.begin() + C.LowOffset);
        TRomAddress L = FileOffsetToRom(C.LowOffset), H = FileOffsetToRom(C.HighOffset);
        ASSERT_EQ(L.Bank, H.Bank) << C.Name;
        Image[PlaneBankOffset] = L.Bank;
        Image[LowPointerOffset] = L.Address & 0xFF;
        Image[LowPointerOffset + 1] = L.Address >> 8;
        Image[HighPointerOffset] = H.Address & 0xFF;
        Image[HighPointerOffset + 1] = H.Address >> 8;
        // A file of this size is never grown, and it has no bytes from 0x80200 on.
        ExpectCase({C.Name, Image, C.Problem, C.Problem ? C.Problem : NoRoom});
    }
}

TEST(BadRom, StreamsEndingAtTheEndOfTheFileOrOneByteLater) {
    // The last stream (low or high) is placed so that it ends Shift bytes past the end of a
    // 0x80200-byte file (0: its last byte is the file's last byte); the other sits in bank 4.
    struct TEndCase {
        const char* Name;
        std::vector<uint8_t> Stream;
        bool High;
        int Shift;
        const char* Problem;
    };
    const std::vector<uint8_t> Constant = ConstantStream(0x07);
    // 7,952 zeros and 240 ones end in a capped run; the stream ends in an empty item 0xFF that
    // the decoder never reaches.
    const std::vector<uint8_t> EmptyItemLast =
        Concat(Concat(Repeated(66, {0xF7, 0x00}), {0x9F, 0x00, 0xF7, 0x01, 0xF7, 0x01}), {0xFF});
    // 8,191 bytes, then a literal of 128 of which only the first byte falls inside the plane.
    const std::vector<uint8_t> LongLastItem = Concat(
        Concat(Repeated(68, {0xF7, 0x09}), {0x9E, 0x09, 0x7F}), std::vector<uint8_t>(128, 0x0A));
    const std::vector<uint8_t> MarkerLast = {0x00, 0x05, 0xCF, 0xFF};
    const std::vector<uint8_t> EmptyItemsToTheEnd =
        Concat({0x00, 0x05}, std::vector<uint8_t>(600, 0xFF));
    const TEndCase Cases[] = {
        {"high stream ends on the last byte", Constant, true, 0, nullptr},
        {"high stream one byte later", Constant, true, 1, IntoTheEnd},
        {"low stream ends on the last byte", Constant, false, 0, nullptr},
        {"low stream one byte later", Constant, false, 1, IntoTheEnd},
        {"end marker on the last two bytes", MarkerLast, true, 0, nullptr},
        {"end marker cut after 0xCF", MarkerLast, true, 1, IntoTheEnd},
        {"trailing empty item past the end", EmptyItemLast, true, 1, nullptr},
        {"last item one byte short", EmptyItemLast, true, 2, IntoTheEnd},
        {"item completing the plane ends on the last byte", LongLastItem, false, 0, nullptr},
        // The plane is full after the literal's first byte, but the item as written lies partly
        // outside the file: such a file is not a ROM whose streams can be trusted or replaced.
        {"item completing the plane cut by the end", LongLastItem, false, 127, IntoTheEnd},
        {"empty items up to the end of the file", EmptyItemsToTheEnd, true, 0, IntoTheEnd},
    };
    for (const TEndCase& C : Cases) {
        TRomRecipe Recipe;
        const int64_t Size = 0x80200;
        int32_t End = static_cast<int32_t>(Size - static_cast<int64_t>(C.Stream.size()) + C.Shift);
        TRomAddress At = FileOffsetToRom(End);
        ASSERT_EQ(At.Bank, 0x0F) << C.Name;
        Recipe.PlaneBank = 0x0F;
        (C.High ? Recipe.HighPointer : Recipe.LowPointer) = At.Address;
        (C.High ? Recipe.LowPointer : Recipe.HighPointer) = 0x8000;
        (C.High ? Recipe.HighStream : Recipe.LowStream) = C.Stream;
        (C.High ? Recipe.LowStream : Recipe.HighStream) = ConstantStream(0x11);
        std::vector<uint8_t> Image = BuildRom(Recipe);
        ExpectCase({C.Name, Image, C.Problem, C.Problem});
        if (C.Problem != nullptr) {
            Result<TLoadedMap> Loaded =
                LoadMapFromRom(Image, "x.smc", TMapPlanes{}, TPaletteTable{});
            ASSERT_FALSE(Loaded);
            EXPECT_NE(Loaded.error().find(C.High ? "high" : "low"), std::string::npos)
                << Loaded.error();
        }
    }
}

}  // namespace
}  // namespace vormel
