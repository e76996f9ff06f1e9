/*
 * Decodes short hand-built streams and compares the plane bytes, the count of bytes consumed and
 * the reason for stopping. Decode places a stream inside an image, runs DecodeMapPlane over a
 * prefilled plane and returns copies, so the tests share no state; the prefill shows which bytes
 * the decoder left alone. A header h announces (h + 1) & 0xFF: 1 to 128 is a literal of that
 * length, more is a run of that number minus 128, and 0 is an empty item.
 */
#include "map/plane_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vormel {
namespace {

// Nonzero, so a count taken from the start of the image instead of the start of the stream would
// come out 16 too high.
constexpr int32_t At = 0x10;

struct Decoded {
    std::vector<uint8_t> Plane;
    uint32_t Consumed;
    TDecodeEnd End;
};

// Decodes Stream placed at offset At of a small image, over a plane filled with Fill.
Decoded Decode(const std::vector<uint8_t>& Stream, uint8_t Fill = 0xAA) {
    std::vector<uint8_t> Image(At, 0x77);
    Image.insert(Image.end(), Stream.begin(), Stream.end());
    TPlane Plane;
    std::memset(Plane, Fill, sizeof Plane);
    TRomStream Reader{Image};
    // A start value that no test expects: a decoder that left the count unset would fail even on
    // the empty stream, which must give 0.
    uint32_t Consumed = 12345;
    TDecodeEnd End = DecodeMapPlane(Reader, At, Plane, Consumed);
    return {std::vector<uint8_t>(Plane, Plane + PlaneSize), Consumed, End};
}

std::vector<uint8_t> Prefix(const Decoded& D, size_t N) {
    return std::vector<uint8_t>(D.Plane.begin(), D.Plane.begin() + static_cast<long>(N));
}

struct Case {
    const char* Name;
    std::vector<uint8_t> Stream;
    std::vector<uint8_t> Produced;
    uint32_t Consumed;
};

TEST(PlaneDecoder, ItemsProduceTheirBytesAndCountEveryByteRead) {
    // One header and 128 data bytes: 0x7F + 1 = 128, the longest literal. The two marker bytes
    // bring the stream to 131.
    std::vector<uint8_t> Literal128(129, 0x5A);
    Literal128[0] = 0x7F;
    Literal128.insert(Literal128.end(), {0xCF, 0xFF});
    const Case Cases[] = {
        {"literal then run",
         {0x02, 0x11, 0x22, 0x33, 0x81, 0x44, 0xCF, 0xFF},
         {0x11, 0x22, 0x33, 0x44, 0x44},
         8},
        {"literal of one", {0x00, 0x05, 0xCF, 0xFF}, {0x05}, 4},
        {"literal of 128", Literal128, std::vector<uint8_t>(128, 0x5A), 131},
        {"run of one", {0x80, 0x09, 0xCF, 0xFF}, {0x09}, 4},
        {"empty items", {0xFF, 0x00, 0x01, 0xFF, 0xFF, 0xCF, 0xFF}, {0x01}, 7},
        {"79 and 81 copies of 0xFF are runs",
         {0x00, 0x01, 0xCE, 0xFF, 0xD0, 0xFF, 0xCF, 0xFF},
         [] {
             std::vector<uint8_t> V{0x01};
             V.insert(V.end(), 79 + 81, 0xFF);
             return V;
         }(),
         8},
        {"0xCF with another byte is a run of 80",
         {0x00, 0x01, 0xCF, 0x07, 0xCF, 0xFF},
         [] {
             std::vector<uint8_t> V{0x01};
             V.insert(V.end(), 80, 0x07);
             return V;
         }(),
         6},
    };
    for (const Case& C : Cases) {
        Decoded D = Decode(C.Stream);
        EXPECT_EQ(Prefix(D, C.Produced.size()), C.Produced) << C.Name;
        EXPECT_EQ(D.Plane[C.Produced.size()], 0xAA) << C.Name << ": the rest keeps its contents";
        EXPECT_EQ(D.Consumed, C.Consumed) << C.Name;
        EXPECT_EQ(D.End, TDecodeEnd::EndMarker) << C.Name;
    }
}

// 0xCF gives 208 - 128 = 80 copies. In first place the pair stores 80 bytes of 0xFF and decoding
// goes on; the same pair later ends the stream.
TEST(PlaneDecoder, EndMarkerAsFirstItemIsAnOrdinaryRun) {
    Decoded D = Decode({0xCF, 0xFF, 0x80, 0x01, 0xCF, 0xFF});
    EXPECT_EQ(Prefix(D, 81), [] {
        std::vector<uint8_t> V(80, 0xFF);
        V.push_back(0x01);
        return V;
    }());
    EXPECT_EQ(D.Consumed, 6u);
}

TEST(PlaneDecoder, StopsAfterTheItemThatFillsThePlane) {
    // 68 runs of 120 and one of 32 fill the plane exactly; the byte after is not read.
    std::vector<uint8_t> Stream;
    // 0xF7 gives 248 - 128 = 120 copies, so 68 runs make 8,160 bytes and 0x9F adds the last 32.
    for (int k = 0; k < 68; ++k) Stream.insert(Stream.end(), {0xF7, 0x03});
    Stream.insert(Stream.end(), {0x9F, 0x03, 0x00});
    Decoded D = Decode(Stream);
    EXPECT_EQ(D.Plane, std::vector<uint8_t>(PlaneSize, 0x03));
    EXPECT_EQ(D.Consumed, 138u);
    EXPECT_EQ(D.End, TDecodeEnd::PlaneFull);
}

TEST(PlaneDecoder, ItemReachingPastThePlaneIsReadWholeButStoredOnlyInside) {
    // Fill 8,191 bytes, then a literal of 128 starting at the last index.
    std::vector<uint8_t> Stream;
    for (int k = 0; k < 68; ++k) Stream.insert(Stream.end(), {0xF7, 0x01});
    Stream.insert(Stream.end(), {0x9E, 0x01});  // 31 more: 8,191 in all
    Stream.push_back(0x7F);
    for (int k = 0; k < 128; ++k) Stream.push_back(static_cast<uint8_t>(0x80 + k));
    Stream.push_back(0x42);  // not read
    Decoded D = Decode(Stream);
    EXPECT_EQ(D.Plane[8190], 0x01);
    EXPECT_EQ(D.Plane[8191], 0x80);
    // The literal counts in full, header and 128 bytes, though only its first byte fits, at index
    // 8191.
    EXPECT_EQ(D.Consumed, 138u + 129u);
    EXPECT_EQ(D.End, TDecodeEnd::PlaneFull);
}

TEST(PlaneDecoder, StreamRunningIntoTheEndOfTheFileStopsThere) {
    struct EofCase {
        std::vector<uint8_t> Stream;
        uint32_t Consumed;
    };
    // No item at all, a literal of three with one byte present, and a run header without its
    // value. The count includes the bytes of the item that was cut.
    const EofCase Cases[] = {{{}, 0}, {{0x02, 0x11}, 2}, {{0x00, 0x01, 0x85}, 3}};
    for (const EofCase& C : Cases) {
        Decoded D = Decode(C.Stream);
        EXPECT_EQ(D.End, TDecodeEnd::EndOfFile);
        EXPECT_EQ(D.Consumed, C.Consumed);
    }
    EXPECT_EQ(Decode({0x02, 0x11}).Plane[0], 0x11);
}

}  // namespace
}  // namespace vormel
