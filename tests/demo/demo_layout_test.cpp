// The demo ROM as an SNES cartridge: the boot program, its vectors, the internal header with its
// checksum and the planar tiles where demo_layout.h says, and no save ever changing them.

#include "demo/demo_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/demo_boot.h"
#include "demo/demo_data.h"
#include "demo/demo_edits.h"
#include "formats/internal_header.h"
#include "formats/snes_tiles.h"
#include "map/palette.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "map/rom_save.h"

namespace vormel {
namespace {

// Reads a little-endian word, so the bytes 00 80 give 0x8000. Offset and the byte after it must
// lie inside Image; the index is not checked.
uint16_t WordAt(const std::vector<uint8_t>& Image, int32_t Offset) {
    return static_cast<uint16_t>(Image[static_cast<size_t>(Offset)] |
                                 (Image[static_cast<size_t>(Offset) + 1] << 8));
}

// The whole range must lie inside Image, since the iterators are not checked against its end.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& Image, int32_t Offset, size_t Size) {
    return std::vector<uint8_t>(Image.begin() + Offset, Image.begin() + Offset + Size);
}

TEST(DemoCartridge, HeaderNamesTheDemoSaysLoRomAndHasTheChecksumOfTheImage) {
    std::vector<uint8_t> Rom = MakeDemoRom();
    const size_t H = static_cast<size_t>(InternalHeaderOffset);
    // The title fills the header's first 21 bytes, 0x00 to 0x14, which puts the map mode byte at
    // 0x15.
    EXPECT_EQ(std::string(Rom.begin() + H, Rom.begin() + H + 21), "VORMEL DEMO OVERWORLD");
    EXPECT_EQ(Rom[H + 0x15], 0x20);  // LoROM, slow
    Result<TInternalHeaderCheck> Check = CheckInternalHeader(Rom, "demo.smc");
    ASSERT_TRUE(Check) << Check.error();
    EXPECT_EQ(Check.value().Stored, Check.value().Expected);
    // The size byte is a power of two in KiB: 1 << 9 = 512.
    EXPECT_EQ(Check.value().Stored.RomSizeByte, 0x09);  // 512 KiB
}

TEST(DemoCartridge, VectorsPointIntoTheProgramBelowThePaletteRows) {
    std::vector<uint8_t> Rom = MakeDemoRom();
    std::span<const uint8_t> Program = demo::DemoBootProgram();
    // The program and the palette rows sit at fixed offsets, so a program that grew too long would
    // collide with the first row.
    ASSERT_LE(demo::BootProgramOffset + static_cast<int64_t>(Program.size()), PaletteRowOffsets[0]);
    EXPECT_EQ(Slice(Rom, demo::BootProgramOffset, Program.size()),
              std::vector<uint8_t>(Program.begin(), Program.end()));
    EXPECT_EQ(demo::VectorsOffset, RomToFileOffset(0x00, 0xFFE0));
    // Bank 0 shows the program from address 0x8000 on. A program of 0x300 bytes would end at
    // 0x8300, the first address a vector may no longer hold.
    const uint16_t ProgramEnd = static_cast<uint16_t>(0x8000 + Program.size());
    // Emulation-mode reset (the power-on vector), native-mode NMI (the frame interrupt).
    for (uint16_t Vector : {0xFFFC, 0xFFEA}) {
        uint16_t Target = WordAt(Rom, RomToFileOffset(0x00, Vector));
        EXPECT_GE(Target, 0x8000) << std::hex << Vector;
        EXPECT_LT(Target, ProgramEnd) << std::hex << Vector;
    }
    // The reset code starts by masking interrupts, as cartridges do.
    EXPECT_EQ(Rom[RomToFileOffset(0x00, WordAt(Rom, RomToFileOffset(0x00, 0xFFFC)))], 0x78);
}

TEST(DemoCartridge, HoldsTheTilesOfGraphicsBinInPlanarForm) {
    std::vector<uint8_t> Rom = MakeDemoRom();
    // The decoder takes spans of fixed size, so the size in the layout has to agree before a span
    // is made from a bare pointer.
    ASSERT_EQ(static_cast<size_t>(demo::PlanarTilesSize), Snes4bppSheetBytes);
    std::vector<uint8_t> Pixels(PixelSheetBytes);
    DecodeSnes4bppTiles(std::span<const uint8_t, Snes4bppSheetBytes>(
                            Rom.data() + demo::PlanarTilesOffset, Snes4bppSheetBytes),
                        std::span<uint8_t, PixelSheetBytes>(Pixels.data(), PixelSheetBytes));
    EXPECT_EQ(Pixels, MakeDemoGraphics());
}

// A save may change only the old streams (cleared), the five pointer bytes, and bytes from
// 0x80200 on (new streams, growth).
::testing::AssertionResult ChangesOnlyWhatASaveMay(const std::vector<uint8_t>& Before,
                                                   const std::vector<uint8_t>& After) {
    // The old streams are located in the image from before the save, because afterwards the
    // pointer block may name other places.
    Result<TLoadedMap> Old = LoadMapFromRom(Before, "demo.smc", TMapPlanes{}, TPaletteTable{});
    if (!Old) return ::testing::AssertionFailure() << Old.error();
    const TLoadedMap& Map = Old.value();
    auto MayChange = [&Map](int64_t I) {
        return (I >= Map.Pointers.LowOffset && I < Map.Pointers.LowOffset + Map.LowConsumed) ||
               (I >= Map.Pointers.HighOffset && I < Map.Pointers.HighOffset + Map.HighConsumed) ||
               (I >= LowPointerOffset && I < LowPointerOffset + 2) || I == PlaneBankOffset ||
               (I >= HighPointerOffset && I < HighPointerOffset + 2) || I >= FreeSpaceStart;
    };
    // Compares the length of Before only, as the bytes a growth adds lie behind it. After must be
    // at least as long, which the caller makes sure of by checking the size first.
    for (size_t I = 0; I < Before.size(); ++I) {
        if (Before[I] != After[I] && !MayChange(static_cast<int64_t>(I))) {
            return ::testing::AssertionFailure() << "byte 0x" << std::hex << I << " changed";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(DemoCartridge, NoSaveTouchesTheProgramTilesOrHeader) {
    const std::vector<uint8_t> Demo = MakeDemoRom();
    auto Low = std::make_unique<TEncodedBuffer>();
    auto High = std::make_unique<TEncodedBuffer>();
    std::vector<uint8_t> Image = Demo;
    // Into the demo (grows to 1 MiB), again into the result, then with the room filled each
    // time: to 2 MiB, into the cleared old streams, and to 3 MiB.
    struct TStep {
        TMapPlanes Planes;
        bool FillFirst;
        int64_t Size;
    };
    // The order matters: each save goes into the image the previous step left, so an expected size
    // holds only at its place in the list. The fourth step stays at 2 MiB because the third has
    // cleared the streams before it.
    const TStep Steps[] = {{test::DemoWithAFewCellsPainted(), false, SizeClass1M},
                           {MakeDemoPlanes(), false, SizeClass1M},
                           {test::DemoEditedInManyCells(), true, SizeClass2M},
                           {test::DemoWithAFewCellsPainted(), true, SizeClass2M},
                           {test::DemoEditedInManyCells(), true, SizeClass3M}};
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(::testing::Message() << "save into " << Image.size() << " bytes");
        // Filling comes before the plan, so the filled image is the one compared against and the
        // filler bytes do not count as changes made by the save.
        if (Step.FillFirst) test::FillRoomOutsideTheStreams(Image);
        Result<TSavePlan> Plan = PlanSave(Image, Step.Planes, "demo.smc", *Low, *High);
        ASSERT_TRUE(Plan) << Plan.error();
        ASSERT_EQ(static_cast<int64_t>(Plan.value().Image.size()), Step.Size);
        EXPECT_TRUE(ChangesOnlyWhatASaveMay(Image, Plan.value().Image));
        // Replaces the image only after the comparison, which needs both the old and the new one.
        Image = std::move(Plan.value().Image);

        // Compared with the first demo and not with the previous step, so that a change creeping
        // in over several saves shows as well. The header's 0x20 bytes run right up to the
        // vectors, which lets one range cover both. Its size byte and checksum therefore keep the
        // demo's values even when the file has grown.
        for (auto [Offset, Size] :
             {std::pair{demo::BootProgramOffset, demo::BootProgramLimit - demo::BootProgramOffset},
              std::pair{static_cast<int32_t>(InternalHeaderOffset), 0x20 + demo::VectorsSize},
              std::pair{demo::PlanarTilesOffset, demo::PlanarTilesSize}}) {
            EXPECT_EQ(Slice(Image, Offset, Size), Slice(Demo, Offset, Size))
                << "from 0x" << std::hex << Offset;
        }
        // One stretch from the first palette row to the end of the last, including whatever lies
        // between the rows.
        EXPECT_EQ(Slice(Image, PaletteRowOffsets[0], PaletteRowsEnd - PaletteRowOffsets[0]),
                  Slice(Demo, PaletteRowOffsets[0], PaletteRowsEnd - PaletteRowOffsets[0]));
    }
}

}  // namespace
}  // namespace vormel
