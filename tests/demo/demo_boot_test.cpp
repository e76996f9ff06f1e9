// The demo ROM in an SNES emulator nobody here wrote: Debian's bsnes-mercury core boots it, finds
// the map through the pointer block, decodes both streams and shows the map; every pixel of its
// frames must equal the rows our rasteriser draws, compared at the SNES's 5 bits per channel.
// The same holds after vormel-map write has moved the streams to bank 0x10 (1 MiB) and, with the
// room filled, to bank 0x20 (2 MiB), for a map edited in many cells.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_run.h"
#include "demo/demo_data.h"
#include "demo/demo_edits.h"
#include "demo/demo_layout.h"
#include "demo/libretro_core.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "render/rasteriser.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TFrame;
using test::TJoypad;
using test::TLibretroCore;

constexpr int ScreenWidth = 256;
constexpr int ScreenHeight = 224;
constexpr int BootFrameLimit = 600;  // the program shows the map after about 30 frames

// What the editor shows for a ROM and the demo's tiles: the whole map as RenderMap draws it after
// a first load.
std::vector<uint32_t> RenderAsTheEditor(const std::vector<uint8_t>& Rom) {
    Result<TLoadedMap> Loaded = LoadMapFromRom(Rom, "demo.smc", TMapPlanes{}, TPaletteTable{});
    if (!Loaded) throw std::runtime_error(Loaded.error());
    auto Tiles = std::make_unique<TTileStore>();
    std::vector<uint8_t> Graphics = MakeDemoGraphics();
    std::memcpy(Tiles->Bytes, Graphics.data(), TileStoreSize);
    std::vector<uint32_t> Pixels(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight);
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TDrawContext Context{*Tiles, Loaded.value().Palette, TileBuffer, FlipBuffer};
    TTileEntry CurrentEntry{};
    RenderMap(Context, Loaded.value().Planes, CurrentEntry,
              TSurface{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight});
    return Pixels;
}

uint32_t FiveBitsPerChannel(uint32_t Pixel) { return (Pixel >> 3) & 0x1F1F1F; }

// Every pixel of the frame against map rows TopRow to TopRow + 27 of the editor's picture.
::testing::AssertionResult ShowsMapFromRow(const TFrame& Frame, const std::vector<uint32_t>& Map,
                                           int TopRow) {
    if (Frame.Width != ScreenWidth || Frame.Height != ScreenHeight) {
        return ::testing::AssertionFailure()
               << "frame of " << Frame.Width << " x " << Frame.Height << " pixels";
    }
    int Wrong = 0, FirstX = 0, FirstY = 0;
    for (int Y = 0; Y < ScreenHeight; ++Y) {
        for (int X = 0; X < ScreenWidth; ++X) {
            uint32_t Expected = Map[static_cast<size_t>((8 * TopRow + Y) * MapSurfaceWidth + X)];
            if (FiveBitsPerChannel(Frame.At(X, Y)) == FiveBitsPerChannel(Expected)) continue;
            if (Wrong++ == 0) FirstX = X, FirstY = Y;
        }
    }
    if (Wrong == 0) return ::testing::AssertionSuccess();
    uint32_t Expected = Map[static_cast<size_t>((8 * TopRow + FirstY) * MapSurfaceWidth + FirstX)];
    return ::testing::AssertionFailure()
           << Wrong << " pixels differ from map row " << TopRow << " on; the first at screen ("
           << FirstX << ", " << FirstY << "): emulator " << std::hex << Frame.At(FirstX, FirstY)
           << ", editor " << Expected;
}

class TDemoInEmulator {
public:
    explicit TDemoInEmulator(const std::string& Folder) {
        std::string Error;
        Core = TLibretroCore::Open(VORMEL_SNES_CORE, Folder, Error);
        if (Core == nullptr) throw std::runtime_error(Error);
    }

    int TopRow() const {
        std::span<const uint8_t> Ram = Core->SystemRam();
        return Ram.size() > demo::TopRowWorkRamAddress ? Ram[demo::TopRowWorkRamAddress] : -1;
    }

    // Powers on with Rom and runs until the program shows the map: the top-row byte reads 0xFF
    // from its first instructions until then, and 0 once the map is on screen.
    ::testing::AssertionResult Boot(const std::vector<uint8_t>& Rom) {
        if (!Core->LoadGame(Rom, "demo.smc")) {
            return ::testing::AssertionFailure() << "the core refused the ROM";
        }
        Core->SetJoypad({});
        bool Started = false;
        for (int Frame = 0; Frame < BootFrameLimit; ++Frame) {
            Core->RunFrame();
            if (TopRow() == 0xFF) Started = true;
            if (Started && TopRow() == 0) return Settle();
        }
        return ::testing::AssertionFailure()
               << (Started ? "the map never came on screen" : "the program never started")
               << "; top-row byte " << TopRow();
    }

    // Holds Pad for Frames frames (the program moves one row per frame while a key is held), then
    // lets go until the picture is still.
    ::testing::AssertionResult HoldFor(TJoypad Pad, int Frames) {
        Core->SetJoypad(Pad);
        for (int Frame = 0; Frame < Frames; ++Frame) Core->RunFrame();
        Core->SetJoypad({});
        return Settle();
    }

    // Holds down or up for one frame per row to go.
    ::testing::AssertionResult ScrollTo(int Row) {
        int Now = TopRow();
        return HoldFor(Row > Now ? TJoypad{false, true} : TJoypad{true, false},
                       Row > Now ? Row - Now : Now - Row);
    }

    // The row byte moves in the vertical blank and the picture in the frame after it; a few
    // frames with nothing held leave both at rest.
    ::testing::AssertionResult Settle() {
        for (int Frame = 0; Frame < 3; ++Frame) Core->RunFrame();
        if (!Core->FrameError().empty()) {
            return ::testing::AssertionFailure() << Core->FrameError();
        }
        return ::testing::AssertionSuccess();
    }

    const TFrame& Frame() const { return Core->Frame(); }

private:
    std::unique_ptr<TLibretroCore> Core;
};

// Boots Rom and checks the screen at the top rows 0, 100 and 228, holding down, then on the way
// back up at 100 and 0; down at the last row and up at the first go no further.
void ExpectScreensMatchTheEditor(const std::vector<uint8_t>& Rom, const std::string& Folder) {
    const std::vector<uint32_t> Map = RenderAsTheEditor(Rom);
    TDemoInEmulator Emulator(Folder);
    ASSERT_TRUE(Emulator.Boot(Rom));
    EXPECT_TRUE(ShowsMapFromRow(Emulator.Frame(), Map, 0));
    for (int Row : {100, demo::LastTopRow, 100, 0}) {
        ASSERT_TRUE(Emulator.ScrollTo(Row));
        ASSERT_EQ(Emulator.TopRow(), Row);
        EXPECT_TRUE(ShowsMapFromRow(Emulator.Frame(), Map, Row)) << "top row " << Row;
        if (Row == demo::LastTopRow) {
            ASSERT_TRUE(Emulator.HoldFor({false, true}, 10));
            EXPECT_EQ(Emulator.TopRow(), demo::LastTopRow);
            EXPECT_TRUE(ShowsMapFromRow(Emulator.Frame(), Map, Row)) << "held at the last row";
        }
    }
    ASSERT_TRUE(Emulator.HoldFor({true, false}, 10));
    EXPECT_EQ(Emulator.TopRow(), 0);
    EXPECT_TRUE(ShowsMapFromRow(Emulator.Frame(), Map, 0)) << "held at the first row";
}

uint32_t StreamBankOf(const std::vector<uint8_t>& Rom) { return Rom[PlaneBankOffset]; }
uint32_t LowPointerOf(const std::vector<uint8_t>& Rom) {
    return Rom[LowPointerOffset] | (Rom[LowPointerOffset + 1] << 8);
}

// Streams with every kind of item, which our encoder never writes all of: a first item 0xCF 0xFF
// (a run of 80), empty items, literals of 128 and 1, runs of 127 and 1, runs of 79, 80 and 81 of
// other kinds, a last item that reaches past the plane, and an end marker that leaves the rest of
// the plane as it was (zero). The low stream starts near the end of bank 0x0D and runs on into
// bank 0x0E, as the file's bytes follow each other.
std::vector<uint8_t> DemoWithHandMadeStreams() {
    std::vector<uint8_t> Rom = MakeDemoRom();
    std::vector<uint8_t> Low = {0xCF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto Literal = [](std::vector<uint8_t>& Stream, int Length, int Seed) {
        Stream.push_back(static_cast<uint8_t>(Length - 1));
        for (int I = 0; I < Length; ++I) Stream.push_back(static_cast<uint8_t>(Seed + 7 * I));
    };
    Literal(Low, 128, 1);
    Low.insert(Low.end(), {0xFE, 0x31, 0x80, 0x32, 0x00, 0x33});
    for (int Produced = 80 + 128 + 127 + 1 + 1; Produced < PlaneSize; Produced += 128) {
        Literal(Low, 128, Produced);
    }
    std::vector<uint8_t> High;
    for (int Block = 0; Block < 20; ++Block) {
        Literal(High, 97, Block * 5);
        High.insert(High.end(), {0xCE, 0xFF, 0xFF, 0xD0, 0xFF, 0xCF, 0x5C});
    }
    High.insert(High.end(), {0xCF, 0xFF});  // ends the plane at 20 x (97 + 79 + 81 + 80) bytes

    const int32_t LowOffset = RomToFileOffset(0x0D, 0xFF00);
    const int32_t HighOffset = RomToFileOffset(0x0D, 0x8000);
    std::copy(Low.begin(), Low.end(), Rom.begin() + LowOffset);
    std::copy(High.begin(), High.end(), Rom.begin() + HighOffset);
    WritePointerBlock(Rom, LowOffset, HighOffset);
    return Rom;
}

// The demo as vormel-map demo writes it, saved into with vormel-map write as the steps of the
// check need it.
class DemoBoot : public ::testing::Test {
protected:
    test::TTempDir Dir;
    std::string Rom() const { return Dir.File("demo.smc"); }

    void WriteDemo() {
        test::TCommandRun Run = test::RunVormelMap({"demo", Dir.Path()});
        ASSERT_EQ(Run.Code, 0) << Run.Err;
    }

    void Save(const TMapPlanes& Planes) {
        test::WriteFile(Dir.File("map.bin"), test::PlanesFile(Planes));
        test::TCommandRun Run = test::RunVormelMap({"write", Rom(), Dir.File("map.bin")});
        ASSERT_EQ(Run.Code, 0) << Run.Err;
    }

    // The demo with a few cells painted, saved: the streams move to bank 0x10 of a 1 MiB file.
    void WriteDemoAndSaveAFewCells() {
        ASSERT_NO_FATAL_FAILURE(WriteDemo());
        ASSERT_NO_FATAL_FAILURE(Save(test::DemoWithAFewCellsPainted()));
        std::vector<uint8_t> Saved = test::ReadFile(Rom());
        ASSERT_EQ(static_cast<int64_t>(Saved.size()), SizeClass1M);
        ASSERT_EQ(StreamBankOf(Saved), 0x10u);
        ASSERT_EQ(LowPointerOf(Saved), 0x8000u);
    }
};

TEST_F(DemoBoot, AsWrittenShowsTheDemoMap) {
    ASSERT_NO_FATAL_FAILURE(WriteDemo());
    std::vector<uint8_t> Written = test::ReadFile(Rom());
    ASSERT_EQ(Written, MakeDemoRom());
    ExpectScreensMatchTheEditor(Written, Dir.Path());
}

TEST_F(DemoBoot, DecodesEveryKindOfItemAsTheEditorDoes) {
    std::vector<uint8_t> Rom = DemoWithHandMadeStreams();
    Result<TLoadedMap> Loaded = LoadMapFromRom(Rom, "demo.smc", TMapPlanes{}, TPaletteTable{});
    ASSERT_TRUE(Loaded) << Loaded.error();
    EXPECT_EQ(Loaded.value().LowEnd, TDecodeEnd::PlaneFull);
    EXPECT_EQ(Loaded.value().HighEnd, TDecodeEnd::EndMarker);
    EXPECT_GT(Loaded.value().Pointers.LowOffset + static_cast<int64_t>(Loaded.value().LowConsumed),
              RomToFileOffset(0x0E, 0x8000));
    ExpectScreensMatchTheEditor(Rom, Dir.Path());
}

TEST_F(DemoBoot, AfterASaveFindsTheStreamsMovedToBank10) {
    ASSERT_NO_FATAL_FAILURE(WriteDemoAndSaveAFewCells());
    ExpectScreensMatchTheEditor(test::ReadFile(Rom()), Dir.Path());
}

TEST_F(DemoBoot, AfterAGrowthToTwoMebibytesShowsAMapEditedInManyCells) {
    ASSERT_NO_FATAL_FAILURE(WriteDemoAndSaveAFewCells());
    // Every zero byte from 0x80200 on but the streams' becomes non-zero, so that only the old
    // streams, cleared by the next save, are free room, and the longer new streams do not fit.
    std::vector<uint8_t> Filled = test::ReadFile(Rom());
    test::FillRoomOutsideTheStreams(Filled);
    test::WriteFile(Rom(), Filled);
    ASSERT_NO_FATAL_FAILURE(Save(test::DemoEditedInManyCells()));

    std::vector<uint8_t> Grown = test::ReadFile(Rom());
    ASSERT_EQ(static_cast<int64_t>(Grown.size()), SizeClass2M);
    ASSERT_EQ(StreamBankOf(Grown), 0x20u);
    ASSERT_EQ(LowPointerOf(Grown), 0x8000u);
    ExpectScreensMatchTheEditor(Grown, Dir.Path());
}

}  // namespace
}  // namespace vormel
