/*
 * Pins down the exact bytes EncodeMapPlane writes and proves that they decode back to the same
 * plane. Most tests build a plane with PlaneOf, encode it and compare the head or the tail of the
 * stream with bytes worked out by hand. The items are literals of 1 to 120 bytes, runs of 2 to 120
 * copies and one possible empty item at the end. After the first item the pair 0xCF 0xFF must not
 * appear, because the decoder would stop there.
 */
#include "map/plane_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "map/plane_decoder.h"
#include "support/rom_builder.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;

// A plane that begins with Start and continues with Rest repeated (or Fill when Rest is empty).
struct PlaneOf {
    TPlane Data;
    // Fill covers the whole plane first and Start is copied over its beginning. Start may be empty
    // but must not exceed PlaneSize, since memcpy does not check.
    PlaneOf(const Bytes& Start, uint8_t Fill) {
        std::memset(Data, Fill, sizeof Data);
        if (!Start.empty()) std::memcpy(Data, Start.data(), Start.size());
    }
};

Bytes Encode(const TPlane& Plane) { return test::EncodePlane(Plane); }

Bytes Repeat(size_t N, uint8_t V) { return Bytes(N, V); }

Bytes Cat(std::initializer_list<Bytes> Parts) {
    Bytes All;
    for (const Bytes& P : Parts) All.insert(All.end(), P.begin(), P.end());
    return All;
}

Bytes Head(const Bytes& B, size_t N) { return Bytes(B.begin(), B.begin() + static_cast<long>(N)); }

TEST(PlaneEncoder, EqualBytesBecomeCappedRuns) {
    PlaneOf Plane({}, 0x42);
    // Runs are capped at 120 copies: 68 * 120 + 32 = 8,192, so 69 items of two bytes make 138.
    Bytes Stream = Encode(Plane.Data);
    ASSERT_EQ(Stream.size(), 138u);
    for (int k = 0; k < 68; ++k)
        EXPECT_EQ(Head(Bytes(Stream.begin() + 2 * k, Stream.end()), 2), (Bytes{0xF7, 0x42}));
    EXPECT_EQ(Bytes(Stream.end() - 2, Stream.end()), (Bytes{0x9F, 0x42}));
}

TEST(PlaneEncoder, VariedBytesBecomeCappedLiterals) {
    TPlane Plane;
    // Neighbours never match, not even where 250 is followed by 0, so no run can start. Header
    // 0x77 announces 120 bytes and 0x1F the remaining 32.
    for (int i = 0; i < PlaneSize; ++i) Plane[i] = static_cast<uint8_t>(i % 251);
    Bytes Stream = Encode(Plane);
    ASSERT_EQ(Stream.size(), 68u * 121u + 33u);
    EXPECT_EQ(Stream[0], 0x77);
    EXPECT_EQ(Stream[121], 0x77);
    EXPECT_EQ(Stream[68 * 121], 0x1F);
}

TEST(PlaneEncoder, WorstCasePatternGivesTheLongestStream) {
    TPlane Plane;
    // A full group x, y, y turns three plane bytes into four stream bytes: 0x00 x is a literal of
    // one and 0x81 0x10 a run of two.
    for (int i = 0; i < PlaneSize; ++i)
        Plane[i] = (i % 3 == 0) ? static_cast<uint8_t>(1 + (i / 3) % 2) : 0x10;
    Bytes Stream = Encode(Plane);
    EXPECT_EQ(Stream.size(), static_cast<size_t>(MaxEncodedLength));
    EXPECT_EQ(Head(Stream, 8), (Bytes{0x00, 0x01, 0x81, 0x10, 0x00, 0x02, 0x81, 0x10}));
}

struct ItemCase {
    const char* Name;
    Bytes Start;
    uint8_t Fill;
    Bytes StreamStart;
};

// A literal grows until a byte repeats its predecessor; that predecessor is then taken back out of
// the literal to start the run. In 1, 2, 3, 3, 3 the first 3 leaves the literal, giving 0x01 1 2
// and then 0x82 3.
TEST(PlaneEncoder, ItemsFollowTheTakeBackAndCapRules) {
    Bytes Varied120;
    // The last value is 120, equal to the bytes that follow in the capped case. A literal that has
    // reached 120 bytes is closed, so its last byte stays and the run counts two copies, not
    // three.
    for (int k = 0; k < 120; ++k) Varied120.push_back(static_cast<uint8_t>(k + 1));
    const ItemCase Cases[] = {
        {"take back into a run", {1, 2, 3, 3, 3, 4, 5}, 0, {0x01, 1, 2, 0x82, 3, 0x01, 4, 5}},
        {"pair inside varied data", {1, 2, 2, 3, 4}, 0, {0x00, 1, 0x81, 2, 0x01, 3, 4}},
        {"121 equal bytes then others", Cat({Repeat(121, 9), {5, 6}}), 0, {0xF7, 9, 0x02, 9, 5, 6}},
        {"121 then 122 equal bytes", Cat({Repeat(122, 9), {5, 6}}), 0, {0xF7, 9, 0x81, 9}},
        {"capped literal is not taken back", Cat({Varied120, {120, 120, 7}}), 0,
         Cat({{0x77}, Varied120, {0x81, 120}})},
        {"80 bytes 0xFF first is an ordinary run",
         Cat({Repeat(80, 0xFF), {1, 2}}),
         0,
         {0xCF, 0xFF, 0x01, 1, 2}},
    };
    for (const ItemCase& C : Cases) {
        PlaneOf Plane(C.Start, C.Fill);
        EXPECT_EQ(Head(Encode(Plane.Data), C.StreamStart.size()), C.StreamStart) << C.Name;
    }
}

TEST(PlaneEncoder, PlaneEndingOnACapEmitsTheEmptyItem) {
    // 7,952 = 66 * 120 + 32 and the remaining 240 bytes are two full runs. The last run reaches
    // its cap just as the plane ends, which leaves an item with nothing in it: 66 * 2 + 2 + 4 + 1
    // = 139 bytes.
    PlaneOf Plane(Repeat(7952, 0x00), 0x01);
    Bytes Stream = Encode(Plane.Data);
    ASSERT_EQ(Stream.size(), 139u);
    EXPECT_EQ(Bytes(Stream.end() - 7, Stream.end()),
              (Bytes{0x9F, 0x00, 0xF7, 0x01, 0xF7, 0x01, 0xFF}));
}

// The items of a stream: the header and the bytes that follow it.
std::vector<Bytes> Items(const Bytes& Stream) {
    std::vector<Bytes> Result;
    size_t k = 0;
    while (k < Stream.size()) {
        // Header 0xFF wraps to 0, so the empty item has length 1 and the loop still advances.
        int Count = (Stream[k] + 1) & 0xFF;
        size_t Length = Count > 128 ? 2 : 1 + static_cast<size_t>(Count);
        // The clamp keeps the end iterator inside the stream if the last item announces more bytes
        // than are left.
        Result.emplace_back(
            Stream.begin() + static_cast<long>(k),
            Stream.begin() + static_cast<long>(std::min(k + Length, Stream.size())));
        k += Length;
    }
    return Result;
}

TEST(PlaneEncoder, NeverWritesTheEndMarkerAfterTheFirstItem) {
    PlaneOf Plane(Cat({{1}, Repeat(80, 0xFF), {2}}), 0x00);
    // 80 copies of 0xFF are split into a run of 79 (0xCE) and a literal of one, which keeps 0xCF
    // 0xFF out of the stream.
    EXPECT_EQ(Head(Encode(Plane.Data), 7), (Bytes{0x00, 1, 0xCE, 0xFF, 0x00, 0xFF, 0x00}));

    // In the first plane a run of 120 leaves exactly 80 of the 200 bytes; the third has its 80 at
    // the very end of the plane.
    const Bytes Starts[] = {Cat({{1}, Repeat(200, 0xFF), {2, 3}}),
                            Cat({Repeat(8110, 1), Repeat(82, 0xFF)}),
                            Cat({Repeat(8112, 1), Repeat(80, 0xFF)})};
    for (const Bytes& Start : Starts) {
        PlaneOf P(Start, 0x00);
        std::vector<Bytes> All = Items(Encode(P.Data));
        // Starts at 1 because the first item may be 0xCF 0xFF.
        for (size_t k = 1; k < All.size(); ++k) {
            EXPECT_NE(All[k], (Bytes{0xCF, 0xFF})) << "item " << k;
            uint8_t Header = All[k][0];
            bool Listed = Header <= 0x77 || (Header >= 0x81 && Header <= 0xF7) ||
                          (Header == 0xFF && k + 1 == All.size());
            EXPECT_TRUE(Listed) << "header " << int(Header);
        }
    }
}

// decode(encode(p)) == p over planes that exercise every item kind and the marker case.
std::vector<std::pair<std::string, Bytes>> RoundTripPlanes() {
    std::vector<std::pair<std::string, Bytes>> Planes;
    auto Add = [&](std::string Name, Bytes Start, uint8_t Fill) {
        PlaneOf Plane(Start, Fill);
        Planes.emplace_back(std::move(Name), Bytes(Plane.Data, Plane.Data + PlaneSize));
    };
    Add("equal bytes", {}, 0x00);
    Add("all 0xFF", {}, 0xFF);
    Add("80 0xFF after a byte", Cat({{1}, Repeat(80, 0xFF), {2}}), 0x00);
    Add("200 0xFF after a byte", Cat({{1}, Repeat(200, 0xFF), {2}}), 0x00);
    Add("80 0xFF at the end", Cat({Repeat(8112, 1), Repeat(80, 0xFF)}), 0x00);
    Add("80 0xFF at the start", Cat({Repeat(80, 0xFF), {3}}), 0x00);
    Bytes Alternating, WorstCase, Marker;
    for (int i = 0; i < PlaneSize; ++i) Alternating.push_back(i % 2 ? 0xAA : 0x55);
    for (int i = 0; i < PlaneSize; ++i)
        WorstCase.push_back(i % 3 == 0 ? uint8_t(1 + (i / 3) % 2) : 7);
    // Lengths 80, 200 and 320 all leave 80 after runs of 120, so the marker case keeps coming up.
    // The result is longer than a plane and is cut to size below.
    for (int i = 0; i < 90; ++i)
        Marker = Cat({Marker, {uint8_t(i)}, Repeat(80 + (i % 3) * 120, 0xFF)});
    Add("alternating", Alternating, 0);
    Add("x, y, y", WorstCase, 0);
    Add("many marker runs", Head(Marker, PlaneSize), 0);
    // The fixed seed gives the same planes on every run, so a failing round can be repeated by its
    // name.
    std::mt19937 Random(1234);
    for (int Round = 0; Round < 200; ++Round) {
        Bytes P;
        while (P.size() < PlaneSize) {
            uint8_t V = Random() % 4 == 0 ? 0xFF : uint8_t(Random() % 5);
            size_t N = Random() % 3 == 0 ? 1 + Random() % 300 : 1 + Random() % 4;
            if (Random() % 8 == 0) N = 80 + 120 * (Random() % 3);
            P.insert(P.end(), N, V);
        }
        Add("random " + std::to_string(Round), Head(P, PlaneSize), 0);
    }
    return Planes;
}

TEST(PlaneEncoder, EveryPlaneDecodesBackToItself) {
    for (const auto& [Name, Plane] : RoundTripPlanes()) {
        TPlane Input;
        std::memcpy(Input, Plane.data(), PlaneSize);
        Bytes Stream = Encode(Input);
        ASSERT_LE(Stream.size(), static_cast<size_t>(MaxEncodedLength)) << Name;
        TPlane Output;
        // 0x5C occurs in none of the input planes, so a byte the decoder skipped would show in the
        // comparison.
        std::memset(Output, 0x5C, sizeof Output);
        uint32_t Consumed = 0;
        TRomStream Reader{Stream};
        TDecodeEnd End = DecodeMapPlane(Reader, 0, Output, Consumed);
        // PlaneFull also shows that no marker was met on the way, as that would have ended the
        // decoding with EndMarker.
        EXPECT_EQ(End, TDecodeEnd::PlaneFull) << Name;
        EXPECT_EQ(0, std::memcmp(Input, Output, PlaneSize)) << Name;
        // Everything but a trailing empty item is consumed.
        EXPECT_GE(Consumed + 1, Stream.size()) << Name;
    }
}

TEST(PlaneEncoder, BytesAfterTheStreamAreLeftAlone) {
    TEncodedBuffer Buffer;
    Buffer.fill(0xEE);
    PlaneOf Plane({}, 0x00);
    int32_t Length = EncodeMapPlane(Plane.Data, Buffer);
    EXPECT_EQ(Buffer[static_cast<size_t>(Length)], 0xEE);
}

}  // namespace
}  // namespace vormel
