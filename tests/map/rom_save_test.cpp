/*
 * Tests how a map is saved into a ROM image: the search for a run of zero bytes that can take both
 * streams, the growth of the file when there is none, and the plan that PlanSave builds from them.
 * The search is compared with a slow byte-by-byte reference on generated images and with
 * hand-placed runs. The save tests build a target with known old streams, call PlanSave through
 * Save, and then pass the plan to two shared checks. One compares the image with its state before
 * the save, the other follows the new pointers and decodes the streams. Most tests therefore carry
 * a TOldStreams record from MakeTarget to the first check.
 */
#include "map/rom_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "map/plane_decoder.h"
#include "map/rom_layout.h"
#include "map/rom_stream.h"
#include "support/rom_builder.h"

namespace vormel {
namespace {

using test::BuildRomWithPlanes;
using test::EncodePlane;
using test::MakePlanes;
using test::MakeVariedPlanes;
using test::TRomRecipe;

// The first-fit search exactly as the format's save describes it, one byte at a time.
int32_t ReferenceFindFreeSpace(const std::vector<uint8_t>& Image, int32_t Wanted) {
    // Length counts the zero bytes of the run that is open at Position, and Start is where it
    // began. A Wanted of zero or less is never matched, because Length is at least 1 when it is
    // compared, so the result is then 0.
    const int64_t Size = static_cast<int64_t>(Image.size());
    int64_t Position = FreeSpaceStart;
    int32_t Length = 0;
    int64_t Start = 0;
    while (Position < Size) {
        int64_t q = Position++;
        if (Image[static_cast<size_t>(q)] != 0) {
            Length = 0;
            Start = 0;
            continue;
        }
        if (Length == 0) Start = q;
        ++Length;
        if (Length == Wanted) {
            // A run is usable only if its first and last bytes share a bank, since one bank byte
            // serves both pointers.
            if (FileOffsetToRom(static_cast<int32_t>(Start)).Bank ==
                FileOffsetToRom(static_cast<int32_t>(q)).Bank) {
                return static_cast<int32_t>(Start);
            }
            // The run crossed into q's bank, so the search starts over at that bank's first byte
            // and counts again the zeros that follow the boundary. With 10 zeros before the
            // boundary and Wanted 300, the count reaches 300 at the 290th byte after it, and 10
            // more zeros are needed from there. A rewind lands in a later bank than Start, so the
            // loop ends.
            Length = 0;
            Position = BankStartOf(static_cast<int32_t>(q));
        }
    }
    // 0 can stand for no room because a real result is at least FreeSpaceStart.
    return 0;
}

TEST(FindFreeSpace, AgreesWithTheByteByByteSearch) {
    // The fixed seed makes a failing round repeatable with the same standard library; the numbers
    // that uniform_int_distribution draws may differ between libraries.
    std::mt19937 Random(20261220);
    auto Uniform = [&](int64_t Low, int64_t High) {
        return std::uniform_int_distribution<int64_t>(Low, High)(Random);
    };
    // The values around 32768 sit at the size of a bank: 32768 fits only in a bank that is zero
    // throughout, and 32769 fits nowhere. For 0 and -5 both searches must answer 0.
    const int32_t WantedValues[] = {1, 2, 276, 1000, 8945, 32767, 32768, 32769, 0, -5};
    for (int Round = 0; Round < 160; ++Round) {
        const int32_t Wanted = WantedValues[Round % std::size(WantedValues)];
        // Run lengths are drawn around this value, so it is kept between 1 and one bank even where
        // Wanted itself can never be met.
        const int32_t Typical = std::clamp(Wanted, 1, 32768);
        // Up to six banks past the search start, sometimes ending inside a bank, sometimes
        // before the search start.
        int64_t Size = Round % 23 == 0 ? Uniform(0, FreeSpaceStart)
                                       : FreeSpaceStart + Uniform(0, 6) * BankSize +
                                             (Round % 3 == 0 ? Uniform(1, BankSize - 1) : 0);
        // Below the search start everything is zero: none of it may ever be chosen.
        std::vector<uint8_t> Image(static_cast<size_t>(Size), 0);
        // From the search start on the image begins without a zero byte, so the only candidates
        // are the runs cut below.
        for (int64_t i = FreeSpaceStart; i < Size; ++i) {
            Image[static_cast<size_t>(i)] = static_cast<uint8_t>(Uniform(1, 255));
        }
        const int Runs = static_cast<int>(Uniform(0, 12));
        // Without bytes past the search start there is nowhere to cut a run, and the range drawn
        // for Start further down could be empty, which the distribution does not allow.
        for (int k = 0; k < Runs && Size > FreeSpaceStart; ++k) {
            int64_t Length;
            switch (Uniform(0, 3)) {
                case 0:
                    // For a Typical of 1 this can give 0 or -1. The code below treats such a
                    // length as an empty run.
                    Length = Typical + Uniform(-2, 2);
                    break;
                case 1:
                    Length = Uniform(1, 2 * Typical);
                    break;
                case 2:
                    Length = BankSize + Uniform(-3, 3);
                    break;
                default:
                    Length = Uniform(1, 64);
                    break;
            }
            int64_t Start;
            if (Uniform(0, 1) == 0) {
                // Around a bank boundary, so that runs cross it by a few bytes or many.
                int64_t Boundary = FreeSpaceStart + Uniform(0, 6) * BankSize;
                // The distance reaches from 0, where the run starts on the boundary, to Length,
                // where it ends just before it.
                Start = Boundary - Uniform(0, std::max<int64_t>(Length, 1));
            } else {
                Start = Uniform(FreeSpaceStart - 64, Size);
            }
            // The run is clipped to the searched part of the file, because Start may lie before
            // FreeSpaceStart and the chosen boundary may lie past the end.
            for (int64_t i = std::max<int64_t>(Start, FreeSpaceStart);
                 i < std::min(Start + std::max<int64_t>(Length, 0), Size); ++i) {
                Image[static_cast<size_t>(i)] = 0;
            }
        }
        // A run still open at the end of the file is no result.
        if (Round % 5 == 0 && Size > FreeSpaceStart + Typical) {
            // Typical - 1 zeros close the file, one too few by themselves; they make room only
            // where they join zeros that were cut just before them.
            std::fill(Image.end() - std::min<int64_t>(Typical - 1, Size - FreeSpaceStart),
                      Image.end(), uint8_t{0});
        }
        ASSERT_EQ(FindFreeSpace(Image, Wanted), ReferenceFindFreeSpace(Image, Wanted))
            << "round " << Round << ", wanted " << Wanted << ", size " << Size;
    }
}

TEST(FindFreeSpace, FirstFitInsideOneBank) {
    const int32_t N = 300;
    const int64_t Bank11 = FreeSpaceStart + BankSize;  // first byte of bank 0x11
    struct Zeros {
        int64_t Start;
        int64_t Length;
    };
    struct Case {
        const char* Name;
        std::vector<Zeros> Runs;
        int32_t Expected;
    };
    // The image is banks 0x10 and 0x11, with the boundary at 0x88200. In the crossing cases the 10
    // zeros before it do not count: 10 + 300 leaves 300 in bank 0x11 and fits, 10 + 299 leaves 299
    // and does not.
    const Case Cases[] = {
        {"no zero byte at all", {}, 0},
        {"exactly N between non-zero bytes", {{0x81200, N}}, 0x81200},
        {"one byte short, then room later", {{0x81200, N - 1}, {0x89200, N}}, 0x89200},
        {"crossing, N after the boundary", {{Bank11 - 10, 10 + N}}, static_cast<int32_t>(Bank11)},
        {"crossing, N - 1 after the boundary", {{Bank11 - 10, 10 + N - 1}}, 0},
        {"N just before the boundary", {{Bank11 - N, N + 50}}, static_cast<int32_t>(Bank11 - N)},
        {"zeros below the search start only", {{0x40000, 0x40200}}, 0},
        {"zeros below running into it", {{0x80000, 0x200 + N}}, FreeSpaceStart},
        {"open run at the end of the file", {{FreeSpaceStart + 2 * BankSize - (N - 1), N - 1}}, 0},
    };
    for (const Case& C : Cases) {
        std::vector<uint8_t> Image(FreeSpaceStart + 2 * BankSize, 0xA5);
        for (const Zeros& Z : C.Runs) {
            std::fill_n(Image.begin() + Z.Start, Z.Length, uint8_t{0});
        }
        EXPECT_EQ(FindFreeSpace(Image, N), C.Expected) << C.Name;
    }
}

// The one bank byte names banks up to 0xFF; room at or past 0x800200 would wrap to bank 0x00.
TEST(FindFreeSpace, OnlyRoomThatTheBankByteCanName) {
    const int32_t N = 300;
    // 0x100 banks of 0x8000 bytes after the 0x200 header bytes end at 0x800200, so bank 0xFF
    // starts at 0x7F8200.
    const int32_t LastBank = static_cast<int32_t>(BankByteEnd - BankSize);  // bank 0xFF
    struct Case {
        const char* Name;
        int64_t Start;
        int64_t Length;
        int32_t Expected;
    };
    const Case Cases[] = {
        {"room only from 0x800200 on", BankByteEnd, 2 * BankSize, 0},
        {"room only in a later bank", BankByteEnd + BankSize + 0x100, 4 * N, 0},
        {"room straddling 0x800200", BankByteEnd - N / 2, N, 0},
        {"N - 1 before 0x800200, more after it", BankByteEnd - (N - 1), N + BankSize, 0},
        {"N ending on the last byte of bank 0xFF", BankByteEnd - N, N + 10,
         static_cast<int32_t>(BankByteEnd - N)},
        {"the whole of bank 0xFF", LastBank, BankSize + 10, LastBank},
    };
    for (const Case& C : Cases) {
        // Two banks lie past BankByteEnd, so the file does hold the room that the search has to
        // pass over.
        std::vector<uint8_t> Image(static_cast<size_t>(BankByteEnd + 2 * BankSize), 0xA5);
        std::fill_n(Image.begin() + C.Start, C.Length, uint8_t{0});
        const int32_t Found = FindFreeSpace(Image, N);
        EXPECT_EQ(Found, C.Expected) << C.Name;
        if (Found != 0) {
            // The last byte of the room is the one to check, since a run could start in bank 0xFF
            // and still end past it.
            EXPECT_EQ(FileOffsetToRom(Found + N - 1).Bank, 0xFF) << C.Name;
        }
    }
}

TEST(ExpandRom, GrowsOnlyTheThreeSizeClassesByOneStep) {
    struct Case {
        int64_t Before;
        int64_t After;
    };
    const Case Cases[] = {
        {0x80200, 0x100200}, {0x100200, 0x200200}, {0x200200, 0x300200}, {0x300200, 0x300200},
        {0x80000, 0x100000}, {0x100000, 0x200000}, {0x200000, 0x300000}, {0x300000, 0x300000},
        {0x40000, 0x40000},  {0x80201, 0x80201},   {0x1001FF, 0x1001FF}, {0, 0},
    };
    for (const Case& C : Cases) {
        // The fill is not zero, so old and appended bytes can be told apart. Counting exactly
        // Before of them, with only zeros after that point, proves that no original byte was
        // changed or moved out of its part.
        std::vector<uint8_t> Image(static_cast<size_t>(C.Before), 0x5A);
        ExpandRom(Image);
        ASSERT_EQ(static_cast<int64_t>(Image.size()), C.After) << std::hex << C.Before;
        EXPECT_EQ(std::count(Image.begin(), Image.end(), uint8_t{0x5A}), C.Before);
        EXPECT_TRUE(std::all_of(Image.begin() + C.Before, Image.end(),
                                [](uint8_t Byte) { return Byte == 0; }));
    }
}

// The planes a target ROM holds before the save, distinct from the ones saved into it.
TMapPlanes OldPlanes() {
    // The 1 at every fifth place breaks the low plane into short pieces, while the high plane is
    // made of runs of 100, so the two old streams differ in length and a mix-up of the two shows.
    return MakePlanes([](int i) { return static_cast<uint8_t>(i % 5 == 0 ? 1 : 2 + i / 64); },
                      [](int i) { return static_cast<uint8_t>(i / 100); });
}

TMapPlanes ZeroPlanes() { return TMapPlanes{}; }

// Where the streams in a target lie before the save, as file offsets and byte counts. The tests
// work this out without PlanSave, so it can be held against the lengths the plan reports.
struct TOldStreams {
    int32_t LowOffset, LowLength, HighOffset, HighLength;
};

// A ROM filled with Filler whose old streams (OldPlanes) lie at Bank:0x8000 and Bank:0xB000.
std::vector<uint8_t> MakeTarget(int64_t Size, uint8_t Bank, TOldStreams& Old,
                                uint8_t Filler = 0xFF) {
    TRomRecipe Recipe;
    Recipe.Size = Size;
    Recipe.Filler = Filler;
    Recipe.PlaneBank = Bank;
    Recipe.LowPointer = 0x8000;
    Recipe.HighPointer = 0xB000;
    TMapPlanes Planes = OldPlanes();
    // The lengths come from encoding the same planes that are built into the ROM. Old is
    // overwritten by each call, so a caller has to use it before making the next target.
    Old = {RomToFileOffset(Bank, 0x8000), static_cast<int32_t>(EncodePlane(Planes.MapLow).size()),
           RomToFileOffset(Bank, 0xB000), static_cast<int32_t>(EncodePlane(Planes.MapHigh).size())};
    return BuildRomWithPlanes(Recipe, Planes);
}

// The high stream directly follows the low one, so the save needs a single run of this combined
// length.
int32_t StreamsLength(const TMapPlanes& Planes) {
    return static_cast<int32_t>(EncodePlane(Planes.MapLow).size() +
                                EncodePlane(Planes.MapHigh).size());
}

// The range is half open: the byte at Start + Length is already outside.
bool Inside(int64_t i, int64_t Start, int64_t Length) { return i >= Start && i < Start + Length; }

// The five bytes that a save may change besides the streams, at their places in a file with the
// copier header.
bool IsPointerByte(int64_t i) {
    return i == PlaneBankOffset || Inside(i, LowPointerOffset, 2) ||
           Inside(i, HighPointerOffset, 2);
}

// Every byte of After equals Before, except the new streams and the pointer bytes; the old
// streams are zero and appended bytes are zero where no new stream lies.
void ExpectOnlyAllowedChanges(const std::vector<uint8_t>& Before, const TSavePlan& Plan,
                              const TOldStreams& Old) {
    const std::vector<uint8_t>& After = Plan.Image;
    const int64_t NewLength = Plan.LowLength + Plan.HighLength;
    for (int64_t i = 0; i < static_cast<int64_t>(After.size()); ++i) {
        // This test comes before the one for the old streams, because new streams may be placed on
        // cleared old ones and an old stream may cover the pointer fields. ExpectReadsBack checks
        // the bytes skipped here.
        if (Inside(i, Plan.StreamOffset, NewLength) || IsPointerByte(i)) continue;
        // Bytes past the old end were appended by growth and must be zero.
        uint8_t Expected = i < static_cast<int64_t>(Before.size()) ? Before[i] : 0;
        if (Inside(i, Old.LowOffset, Old.LowLength) || Inside(i, Old.HighOffset, Old.HighLength)) {
            Expected = 0;
        }
        // A failed assertion leaves only this helper, so the first wrong byte is reported and the
        // calling test goes on.
        ASSERT_EQ(After[i], Expected) << "file offset 0x" << std::hex << i;
    }
}

// The pointer block leads to F and F + the low length, and both streams decode to Planes.
void ExpectReadsBack(const TSavePlan& Plan, const TMapPlanes& Planes) {
    TRomStream Stream{Plan.Image};
    TPointerBlock Block = ReadPointerBlock(Stream);
    EXPECT_EQ(Block.LowOffset, Plan.StreamOffset);
    EXPECT_EQ(Block.HighOffset, Plan.StreamOffset + Plan.LowLength);
    TMapPlanes Decoded{};
    uint32_t LowUsed = 0, HighUsed = 0;
    // A stream may end with the plane full or with an end marker; only running out of file is
    // wrong.
    EXPECT_NE(DecodeMapPlane(Stream, Block.LowOffset, Decoded.MapLow, LowUsed),
              TDecodeEnd::EndOfFile);
    EXPECT_NE(DecodeMapPlane(Stream, Block.HighOffset, Decoded.MapHigh, HighUsed),
              TDecodeEnd::EndOfFile);
    // The decoder has to use exactly the planned number of bytes, which shows that the low stream
    // stops where the high one begins.
    EXPECT_EQ(LowUsed, static_cast<uint32_t>(Plan.LowLength));
    EXPECT_EQ(HighUsed, static_cast<uint32_t>(Plan.HighLength));
    EXPECT_EQ(std::memcmp(&Decoded, &Planes, sizeof Planes), 0);
}

// Both buffers last only for this call; the tests read the streams from the plan's image. The file
// name matters too, as the refusal test looks for it in the error text.
Result<TSavePlan> Save(const std::vector<uint8_t>& Image, const TMapPlanes& Planes) {
    TEncodedBuffer Low{}, High{};
    return PlanSave(Image, Planes, "target.smc", Low, High);
}

TEST(PlanSave, GrowsFromEachSizeClassAndWritesAtTheOldEnd) {
    const TMapPlanes Planes = MakeVariedPlanes();
    const int32_t N = StreamsLength(Planes);
    struct Case {
        int64_t Size;
        int64_t Trailing;  // zero bytes at the very end, too few for the streams
        uint8_t Bank;
    };
    // The old end of the file becomes the first byte of a new bank: 0x80200 is $10:8000, 0x100200
    // is $20:8000 and 0x200200 is $40:8000. In the case with N - 1 zeros at the end, the run
    // continues into the appended bytes but crosses that boundary, so the streams still start at
    // the old end.
    const Case Cases[] = {
        {0x80200, 0, 0x10},
        {0x100200, 0, 0x20},
        {0x100200, N - 1, 0x20},
        {0x200200, 0, 0x40},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << C.Size << " trailing " << C.Trailing);
        TOldStreams Old;
        // The old streams lie in bank 0x04, below the search start, so clearing them makes no room
        // and the file has to grow.
        std::vector<uint8_t> Before = MakeTarget(C.Size, 0x04, Old);
        std::fill(Before.end() - C.Trailing, Before.end(), uint8_t{0});
        Result<TSavePlan> Plan = Save(Before, Planes);
        ASSERT_TRUE(Plan) << Plan.error();
        EXPECT_TRUE(Plan.value().Grew);
        EXPECT_EQ(static_cast<int64_t>(Plan.value().Image.size()), NextSizeClass(C.Size));
        EXPECT_EQ(Plan.value().StreamOffset, C.Size);
        const std::vector<uint8_t>& After = Plan.value().Image;
        EXPECT_EQ(After[PlaneBankOffset], C.Bank);
        // Pointers are stored low byte first. The shift binds tighter than the bitwise or, so no
        // parentheses are needed.
        EXPECT_EQ(After[LowPointerOffset] | After[LowPointerOffset + 1] << 8, 0x8000);
        EXPECT_EQ(After[HighPointerOffset] | After[HighPointerOffset + 1] << 8,
                  0x8000 + Plan.value().LowLength);
        EXPECT_EQ(Plan.value().LowLength + Plan.value().HighLength, N);
        ExpectOnlyAllowedChanges(Before, Plan.value(), Old);
        ExpectReadsBack(Plan.value(), Planes);
    }
}

TEST(PlanSave, PlacesTheStreamsAtTheFirstFitInsideOneBank) {
    const TMapPlanes Planes = MakeVariedPlanes();
    const int32_t N = StreamsLength(Planes);
    const int64_t Bank11 = FreeSpaceStart + BankSize;
    struct Case {
        const char* Name;
        std::vector<std::pair<int64_t, int64_t>> Zeros;  // start, length
        int64_t Expected;                                // 0x100200: no room, the file grew
    };
    // N is the length of both streams together. Where the expected offset is 0x100200, the old end
    // of the file, no run was long enough inside one bank and the image grew to 0x200200.
    const Case Cases[] = {
        {"a run of exactly N between non-zero bytes", {{0x91200, N}}, 0x91200},
        {"a run of N - 1 is not used", {{0x91200, N - 1}}, 0x100200},
        {"crossing a boundary with N after it", {{Bank11 - 100, 100 + N}}, Bank11},
        {"crossing a boundary with N - 1 after it", {{Bank11 - 100, 100 + N - 1}}, 0x100200},
        {"zeros below 0x80200 are never used", {{0x40200, 0x40000}}, 0x100200},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOldStreams Old;
        std::vector<uint8_t> Before = MakeTarget(0x100200, 0x04, Old);
        for (auto [Start, Length] : C.Zeros) {
            // The zeros go into Before itself, so the later comparison expects them unchanged
            // wherever no stream is written.
            std::fill_n(Before.begin() + Start, Length, uint8_t{0});
        }
        Result<TSavePlan> Plan = Save(Before, Planes);
        ASSERT_TRUE(Plan) << Plan.error();
        EXPECT_EQ(Plan.value().StreamOffset, C.Expected);
        EXPECT_EQ(Plan.value().Grew, C.Expected == 0x100200);
        ExpectOnlyAllowedChanges(Before, Plan.value(), Old);
        ExpectReadsBack(Plan.value(), Planes);
    }
}

TEST(PlanSave, ClearsTheTargetsOwnStreamsAndKeepsWhatFollowsThem) {
    // Old streams in the search area followed directly by foreign data: only a length measured
    // in this file keeps that data, whatever was loaded before.
    TOldStreams Old;
    std::vector<uint8_t> Before = MakeTarget(0x100200, 0x10, Old, 0x00);
    // In a ROM filled with zeros, clearing too many bytes would change nothing. The marker after
    // each stream makes one byte too many visible.
    const uint8_t Marker[] = {0x11, 0x22, 0x33};
    for (int32_t End : {Old.LowOffset + Old.LowLength, Old.HighOffset + Old.HighLength}) {
        std::copy(std::begin(Marker), std::end(Marker), Before.begin() + End);
    }
    const TMapPlanes Planes = MakeVariedPlanes();
    Result<TSavePlan> Plan = Save(Before, Planes);
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_EQ(Plan.value().OldLowLength, static_cast<uint32_t>(Old.LowLength));
    EXPECT_EQ(Plan.value().OldHighLength, static_cast<uint32_t>(Old.HighLength));
    ExpectOnlyAllowedChanges(Before, Plan.value(), Old);
    ExpectReadsBack(Plan.value(), Planes);
}

TEST(PlanSave, SavingTwiceWithoutReloadClearsTheFirstSavesStreams) {
    TOldStreams Old;
    std::vector<uint8_t> Image = MakeTarget(0x100200, 0x04, Old, 0x00);
    // Something the second save must not wipe, right after where the first save's streams end.
    const TMapPlanes First = MakeVariedPlanes();
    const int64_t FirstEnd = FreeSpaceStart + StreamsLength(First);
    // This byte also ends the free run after exactly the length of the first save's streams, so
    // that save is an exact fit at the search start.
    Image[static_cast<size_t>(FirstEnd)] = 0x77;

    Result<TSavePlan> Once = Save(Image, First);
    ASSERT_TRUE(Once) << Once.error();
    ASSERT_EQ(Once.value().StreamOffset, FreeSpaceStart);

    const TMapPlanes Second = ZeroPlanes();
    // The input is the image the first save produced, with no load in between, so the old lengths
    // can only come from the streams in that image. They have to be cleared before the search, or
    // the search start would still be occupied.
    Result<TSavePlan> Twice = Save(Once.value().Image, Second);
    ASSERT_TRUE(Twice) << Twice.error();
    EXPECT_EQ(Twice.value().OldLowOffset, FreeSpaceStart);
    EXPECT_EQ(Twice.value().OldLowLength, static_cast<uint32_t>(Once.value().LowLength));
    EXPECT_EQ(Twice.value().OldHighLength, static_cast<uint32_t>(Once.value().HighLength));
    // The cleared first streams are the first fit again.
    EXPECT_EQ(Twice.value().StreamOffset, FreeSpaceStart);
    EXPECT_EQ(Twice.value().Image[static_cast<size_t>(FirstEnd)], 0x77);
    TOldStreams FirstStreams{FreeSpaceStart, Once.value().LowLength,
                             FreeSpaceStart + Once.value().LowLength, Once.value().HighLength};
    ExpectOnlyAllowedChanges(Once.value().Image, Twice.value(), FirstStreams);
    ExpectReadsBack(Twice.value(), Second);
}

TEST(PlanSave, BeforeAnyLoadWritesTwoStreamsOfZeroPlanes) {
    TOldStreams Old;
    std::vector<uint8_t> Before = MakeTarget(0x80200, 0x04, Old);
    Result<TSavePlan> Plan = Save(Before, ZeroPlanes());
    ASSERT_TRUE(Plan) << Plan.error();
    // 138 bytes are 69 run items of two bytes each. That agrees with runs of up to 120 copies: 68
    // * 120 = 8,160 of the plane's 8,192 bytes, and one more item for the last 32.
    EXPECT_EQ(Plan.value().LowLength, 138);
    EXPECT_EQ(Plan.value().HighLength, 138);
    ExpectOnlyAllowedChanges(Before, Plan.value(), Old);
    ExpectReadsBack(Plan.value(), ZeroPlanes());
}

TEST(PlanSave, OldStreamThatEndsWithTheFileIsAccepted) {
    // The high stream's last item is the file's last byte.
    TOldStreams Old;
    std::vector<uint8_t> Image = MakeTarget(0x100200, 0x1F, Old, 0x00);
    // The cut leaves the high stream whole, with nothing after it. The refusal test cuts one byte
    // more and expects an error. The zero filler from the search start on gives the new streams
    // room without growth.
    Image.resize(static_cast<size_t>(Old.HighOffset + Old.HighLength));
    Result<TSavePlan> Plan = Save(Image, MakeVariedPlanes());
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_EQ(Plan.value().StreamOffset, FreeSpaceStart);
    ExpectOnlyAllowedChanges(Image, Plan.value(), Old);
}

TEST(PlanSave, OldStreamOverThePointerFieldsIsClearedAndThePointersWrittenLast) {
    // A low stream at $04:DC00 (file offset 0x25E00) whose two literals hold the pointer fields.
    TRomRecipe Recipe;
    Recipe.Size = 0x80200;
    Recipe.Filler = 0xFF;
    Recipe.LowPointer = 0xDC00;
    Recipe.HighPointer = 0x9000;
    Recipe.HighStream = EncodePlane(ZeroPlanes().MapHigh);
    // The image is built first because the low stream's literals are copied from it, pointer
    // fields included. Writing the stream back therefore leaves the pointers as they were, still
    // leading to this stream.
    std::vector<uint8_t> Image = test::BuildRom(Recipe);
    const int32_t Start = RomToFileOffset(0x04, 0xDC00);
    std::vector<uint8_t> Low = {0x7F};  // literal of 128: the bytes up to 0x25E80 as they are
    Low.insert(Low.end(), Image.begin() + Start + 1, Image.begin() + Start + 129);
    // The two control bytes fall at 0x25E00 and 0x25E81, between the pointer fields and not on
    // them, so no field is overwritten by a length.
    Low.push_back(0x7F);  // and the next 128, through HighPointer
    Low.insert(Low.end(), Image.begin() + Start + 130, Image.begin() + Start + 258);
    // A control byte above 0x7F repeats the next byte as many times as its value less 127: 0xF7
    // gives 120 copies and 0x8F gives 16. The whole stream is 2 * 129 + 66 * 2 + 2 = 392 bytes.
    for (int k = 0; k < 66; ++k) Low.insert(Low.end(), {0xF7, 0x01});
    Low.insert(Low.end(), {0x8F, 0x01});  // 256 + 66 * 120 + 16 = 8,192
    std::copy(Low.begin(), Low.end(), Image.begin() + Start);
    // These two checks guard the setup: the stream has to start before the first pointer field and
    // reach past the last one, or the test would not cover the overlap.
    ASSERT_LT(Start, LowPointerOffset);
    ASSERT_GT(Start + static_cast<int64_t>(Low.size()), HighPointerOffset + 1);

    Result<TSavePlan> Plan = Save(Image, MakeVariedPlanes());
    ASSERT_TRUE(Plan) << Plan.error();
    EXPECT_EQ(Plan.value().OldLowLength, Low.size());
    TOldStreams Old{Start, static_cast<int32_t>(Low.size()), RomToFileOffset(0x04, 0x9000),
                    static_cast<int32_t>(Recipe.HighStream.size())};
    ExpectOnlyAllowedChanges(Image, Plan.value(), Old);
    // Clearing the old low stream also zeroes the pointer fields inside it, so this passes only if
    // the new pointers are written after the clearing.
    ExpectReadsBack(Plan.value(), MakeVariedPlanes());
}

TEST(PlanSave, RefusesWithTheFileNameAndTheReason) {
    // Builds a ROM with chosen pointers and no streams, for the cases that fail on the pointers or
    // on the 0xFF filler they lead to.
    auto WithPointers = [](int64_t Size, uint8_t Bank, uint16_t Low, uint16_t High) {
        TRomRecipe Recipe;
        Recipe.Size = Size;
        Recipe.Filler = 0xFF;
        Recipe.PlaneBank = Bank;
        Recipe.LowPointer = Low;
        Recipe.HighPointer = High;
        return test::BuildRom(Recipe);
    };
    TOldStreams Old;
    // With 0xFF as filler and the old streams in bank 0x04, there is no run of zeros to find from
    // the search start on.
    auto Full = [&Old](int64_t Size) { return MakeTarget(Size, 0x04, Old); };
    std::vector<uint8_t> RunsOut = MakeTarget(0x80200, 0x0F, Old);
    // One byte short of the high stream's end. Old still describes RunsOut here, and the next
    // MakeTarget call replaces it.
    RunsOut.resize(static_cast<size_t>(Old.HighOffset + Old.HighLength - 1));
    // Zero bytes only past bank 0xFF, and a run that starts in bank 0xFF but ends past it.
    std::vector<uint8_t> PastBankFF = MakeTarget(BankByteEnd + 2 * BankSize, 0x04, Old);
    std::fill(PastBankFF.begin() + BankByteEnd - 100, PastBankFF.end(), uint8_t{0});
    struct Case {
        const char* Name;
        std::vector<uint8_t> Image;
        const char* Reason;
    };
    // Bank 0x10 at 0x8000 is file offset 0x80200, exactly the size of that file and so the first
    // offset outside it. Size 0x100201 is one byte more than a size that grows, and 0x40200 ends
    // before the search start, so neither can gain room.
    const Case Cases[] = {
        {"empty file", {}, "too short for the map pointer block"},
        {"ends before HighPointer's second byte",
         std::vector<uint8_t>(static_cast<size_t>(PointerBlockEnd - 1), 0),
         "too short for the map pointer block"},
        {"low address below 0x8000", WithPointers(0x80200, 0x04, 0x7FFF, 0x9000),
         "low map plane's pointer $04:7FFF is not a ROM address"},
        {"high address below 0x8000", WithPointers(0x80200, 0x04, 0x9000, 0x0000),
         "high map plane's pointer $04:0000 is not a ROM address"},
        {"bank past the end", WithPointers(0x80200, 0x10, 0x8000, 0x9000),
         "at or past the end of the file"},
        {"bank 0x80", WithPointers(0x300200, 0x80, 0x8000, 0x9000),
         "at or past the end of the file"},
        {"old stream runs into the end of the file", RunsOut, "runs into the end of the file"},
        // Old streams of all 0xFF: empty items up to the end of the file.
        {"stream of empty items only", WithPointers(0x80200, 0x0F, 0x8000, 0x9000),
         "runs into the end of the file"},
        {"3 MiB full", Full(0x300200), "cannot grow"},
        {"odd size full", Full(0x100201), "cannot grow"},
        {"room only past bank 0xFF", PastBankFF,
         "from file offset 0x80200 up to 0x800200 (bank $FF is the last bank the pointers can "
         "name), and a file of 8,454,656 bytes cannot grow"},
        {"shorter than the search start", Full(0x40200), "cannot grow"},
        {"3 MiB full without the copier header", test::WithoutCopierHeader(Full(0x300200)),
         "from file offset 0x80000 on, and a file of 3,145,728 bytes cannot grow (only files of "
         "0x80000, 0x100000 and 0x200000 bytes grow"},
    };
    for (const Case& C : Cases) {
        Result<TSavePlan> Plan = Save(C.Image, MakeVariedPlanes());
        // The error text exists only for a refused save, so the test stops here if a plan was
        // returned.
        ASSERT_FALSE(Plan) << C.Name;
        EXPECT_NE(Plan.error().find("\"target.smc\""), std::string::npos) << Plan.error();
        EXPECT_NE(Plan.error().find(C.Reason), std::string::npos) << C.Name << ": " << Plan.error();
    }
}

}  // namespace
}  // namespace vormel
