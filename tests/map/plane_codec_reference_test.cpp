// The codec held against the fuzz harnesses' model of the format, which reads and writes it one
// byte at a time. The item-at-a-time decoder over many generated streams: the same plane bytes,
// the same count and the same end, however the stream ends (plane full, end marker, end of the
// file inside any item). The run-at-a-time encoder over many generated planes: the same stream,
// byte for byte.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz/reference_model.h"
#include "map/plane_decoder.h"
#include "map/plane_encoder.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;

// A stream of random items: literals and runs of every length, empty items, end markers now
// and then, run values that are often 0xFF, and enough bytes to reach past the plane's end.
Bytes RandomStream(std::mt19937& Random) {
    Bytes Stream;
    int Produced = 0;
    const bool WithMarkers = Random() % 2 == 0;
    while (Produced < PlaneSize + 256) {
        const unsigned Kind = Random() % 16;
        if (Kind == 0) {
            Stream.push_back(0xFF);
        } else if (Kind == 1 && WithMarkers && Random() % 8 == 0) {
            Stream.insert(Stream.end(), {0xCF, 0xFF});
            Produced += 80;
        } else if (Kind < 9) {
            const int Count = Random() % 4 == 0 ? 1 + int(Random() % 128) : 1 + int(Random() % 8);
            Stream.push_back(uint8_t(Count - 1));
            for (int k = 0; k < Count; ++k) Stream.push_back(uint8_t(Random()));
            Produced += Count;
        } else {
            const int Copies = Random() % 4 == 0 ? 1 + int(Random() % 127) : 1 + int(Random() % 8);
            Stream.push_back(uint8_t(127 + Copies));
            Stream.push_back(Random() % 3 == 0 ? uint8_t(0xFF) : uint8_t(Random()));
            Produced += Copies;
        }
    }
    return Stream;
}

struct TOutcome {
    Bytes Plane;
    uint32_t Consumed = 0;
    TDecodeEnd End = TDecodeEnd::PlaneFull;
};

TOutcome Decode(const Bytes& Image, int32_t Offset, uint8_t Fill) {
    TPlane Plane;
    std::memset(Plane, Fill, sizeof Plane);
    TRomStream Stream{Image};
    TOutcome Outcome;
    Outcome.Consumed = 0xDEAD;
    Outcome.End = DecodeMapPlane(Stream, Offset, Plane, Outcome.Consumed);
    Outcome.Plane.assign(Plane, Plane + PlaneSize);
    return Outcome;
}

TOutcome ModelDecode(const Bytes& Image, int32_t Offset, uint8_t Fill) {
    TPlane Plane;
    std::memset(Plane, Fill, sizeof Plane);
    const fuzz::TRefDecode Model = fuzz::RefDecode(Image, Offset, Plane);
    TOutcome Outcome;
    Outcome.Consumed = Model.Consumed;
    Outcome.End = Model.EndMarker   ? TDecodeEnd::EndMarker
                  : Model.EndOfFile ? TDecodeEnd::EndOfFile
                                    : TDecodeEnd::PlaneFull;
    Outcome.Plane.assign(Plane, Plane + PlaneSize);
    return Outcome;
}

void ExpectSameDecode(const Bytes& Image, int32_t Offset, const std::string& Name) {
    const TOutcome Want = ModelDecode(Image, Offset, 0x5C);
    const TOutcome Got = Decode(Image, Offset, 0x5C);
    EXPECT_EQ(Got.End, Want.End) << Name;
    EXPECT_EQ(Got.Consumed, Want.Consumed) << Name;
    EXPECT_TRUE(Got.Plane == Want.Plane) << Name;
}

TEST(PlaneDecoderReference, AgreesOnRandomStreamsEndedEveryWay) {
    std::mt19937 Random(31337);
    for (int Round = 0; Round < 300; ++Round) {
        const Bytes Stream = RandomStream(Random);
        const int32_t Lead = int32_t(Random() % 5);
        Bytes Image(size_t(Lead), 0x11);
        Image.insert(Image.end(), Stream.begin(), Stream.end());
        const std::string Name = "round " + std::to_string(Round);
        ExpectSameDecode(Image, Lead, Name);
        // The same stream cut by the end of the file, inside an item or between two.
        for (int Cut = 0; Cut < 6; ++Cut) {
            Bytes Short(Image.begin(), Image.begin() + Lead + long(Random() % (Stream.size() + 1)));
            ExpectSameDecode(Short, Lead, Name + " cut at " + std::to_string(Short.size()));
        }
        // Cut at every byte of the stream's last items, the one that fills the plane among them.
        const uint32_t Used = ModelDecode(Image, Lead, 0).Consumed;
        for (uint32_t Back = 1; Round % 4 == 0 && Back <= 130 && Back <= Used; ++Back) {
            Bytes Short(Image.begin(), Image.begin() + Lead + long(Used - Back));
            ExpectSameDecode(Short, Lead,
                             Name + " cut " + std::to_string(Back) + " before its end");
        }
    }
}

TEST(PlaneDecoderReference, AgreesAtTheEdgesOfTheImage) {
    const Bytes Image = {0x02, 0x11, 0x22, 0x33, 0x81, 0x44, 0xCF};
    for (int32_t Offset : {-5, -1, 0, 3, 5, 6, 7, 8, 1000}) {
        ExpectSameDecode(Image, Offset, "offset " + std::to_string(Offset));
    }
    ExpectSameDecode({}, 0, "empty image");
}

// A plane of random pieces: runs and stretches of unequal bytes whose lengths gather around the
// caps (1, 2, 79 to 81, 119 to 122, 239 to 241), 0xFF often, and now and then a piece of
// random bytes; Values limits how many byte values occur.
Bytes RandomPlane(std::mt19937& Random, unsigned Values) {
    const int Lengths[] = {1, 2, 3, 79, 80, 81, 118, 119, 120, 121, 122, 239, 240, 241};
    Bytes Plane;
    while (Plane.size() < PlaneSize) {
        const unsigned Kind = Random() % 8;
        const int Length =
            Random() % 2 == 0 ? Lengths[Random() % std::size(Lengths)] : 1 + int(Random() % 6);
        const uint8_t Value = Random() % 4 == 0 ? uint8_t(0xFF) : uint8_t(Random() % Values);
        if (Kind < 4) {
            Plane.insert(Plane.end(), size_t(Length), Value);
        } else if (Kind < 7) {
            // Unequal neighbours: each byte differs from the one before it.
            for (int k = 0; k < Length; ++k) {
                uint8_t Next = uint8_t(Random() % Values);
                if (!Plane.empty() && Next == Plane.back()) Next = uint8_t(Next + 1);
                Plane.push_back(Next);
            }
        } else {
            for (int k = 0; k < Length; ++k) Plane.push_back(uint8_t(Random() % Values));
        }
    }
    Plane.resize(PlaneSize);
    return Plane;
}

void ExpectSameStream(const Bytes& Plane, const std::string& Name) {
    TPlane Input;
    std::memcpy(Input, Plane.data(), PlaneSize);
    TEncodedBuffer Want, Got;
    Want.fill(0xEE);
    Got.fill(0xEE);
    const int32_t WantLength = fuzz::RefEncode(Input, Want.data());
    const int32_t GotLength = EncodeMapPlane(Input, Got);
    ASSERT_EQ(GotLength, WantLength) << Name;
    // The bytes after the stream are left as they were, too.
    EXPECT_TRUE(Got == Want) << Name;
}

TEST(PlaneEncoderReference, GivesTheSameStreamForGeneratedPlanes) {
    std::mt19937 Random(4242);
    for (int Round = 0; Round < 3000; ++Round) {
        const unsigned Values = Round % 3 == 0 ? 2 : Round % 3 == 1 ? 5 : 256;
        ExpectSameStream(RandomPlane(Random, Values), "round " + std::to_string(Round));
    }
}

TEST(PlaneEncoderReference, GivesTheSameStreamForPatternedPlanes) {
    for (int Period = 1; Period <= 130; ++Period) {
        for (int Shift = 0; Shift < 3; ++Shift) {
            // Runs of Period bytes, and Period unequal bytes before each run of Shift + 2.
            Bytes Runs, Mixed;
            for (int i = 0; Runs.size() < PlaneSize; ++i) {
                Runs.insert(Runs.end(), size_t(Period), uint8_t(i % 2 == 0 ? 0xFF : Shift));
            }
            for (int i = 0; Mixed.size() < PlaneSize; ++i) {
                for (int k = 0; k < Period; ++k) Mixed.push_back(uint8_t(k % 2 + 2 * (i % 2)));
                Mixed.insert(Mixed.end(), size_t(Shift + 2), uint8_t(0xFF));
            }
            Runs.resize(PlaneSize);
            Mixed.resize(PlaneSize);
            const std::string Name = std::to_string(Period) + " shift " + std::to_string(Shift);
            ExpectSameStream(Runs, "runs of " + Name);
            ExpectSameStream(Mixed, "unequal bytes " + Name);
        }
    }
    // Pieces that end exactly at the plane's last byte, of every kind.
    for (int Tail = 1; Tail <= 250; ++Tail) {
        Bytes Plane(PlaneSize - size_t(Tail), 0x01);
        for (int k = 0; k < Tail; ++k) Plane.push_back(Tail % 2 ? uint8_t(0xFF) : uint8_t(k));
        ExpectSameStream(Plane, "tail of " + std::to_string(Tail));
    }
}

}  // namespace
}  // namespace vormel
