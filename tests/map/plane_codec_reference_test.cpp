// The item-at-a-time decoder held against the plain byte-at-a-time reading of the format, over
// many generated streams: the same plane bytes, the same count and the same end, however the
// stream ends (plane full, end marker, end of the file inside any item).

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "map/plane_decoder.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;

// The format read one byte at a time, every read checked.
TDecodeEnd ReferenceDecode(TRomStream& Stream, int32_t Offset, TPlane& Plane, uint32_t& Consumed) {
    Seek(Stream, Offset);
    Consumed = 0;
    int Index = 0;
    auto Store = [&](uint8_t Value) {
        if (Index < PlaneSize) Plane[Index] = Value;
        ++Index;
    };
    while (Index < PlaneSize) {
        uint8_t Header = 0;
        if (!ReadByte(Stream, Header)) return TDecodeEnd::EndOfFile;
        ++Consumed;
        int Count = (Header + 1) & 0xFF;
        if (Count > 128) {
            uint8_t Value = 0;
            if (!ReadByte(Stream, Value)) return TDecodeEnd::EndOfFile;
            ++Consumed;
            if (Value == 0xFF && Count - 128 == 80 && Index > 0) return TDecodeEnd::EndMarker;
            for (int k = 0; k < Count - 128; ++k) Store(Value);
        } else {
            for (int k = 0; k < Count; ++k) {
                uint8_t Value = 0;
                if (!ReadByte(Stream, Value)) return TDecodeEnd::EndOfFile;
                ++Consumed;
                Store(Value);
            }
        }
    }
    return TDecodeEnd::PlaneFull;
}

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

template <typename Decoder>
TOutcome DecodeWith(Decoder Decode, const Bytes& Image, int32_t Offset, uint8_t Fill) {
    TPlane Plane;
    std::memset(Plane, Fill, sizeof Plane);
    TRomStream Stream{Image};
    TOutcome Outcome;
    Outcome.Consumed = 0xDEAD;
    Outcome.End = Decode(Stream, Offset, Plane, Outcome.Consumed);
    Outcome.Plane.assign(Plane, Plane + PlaneSize);
    return Outcome;
}

void ExpectSameDecode(const Bytes& Image, int32_t Offset, const std::string& Name) {
    const TOutcome Want = DecodeWith(ReferenceDecode, Image, Offset, 0x5C);
    const TOutcome Got = DecodeWith(DecodeMapPlane, Image, Offset, 0x5C);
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
        const uint32_t Used = DecodeWith(ReferenceDecode, Image, Lead, 0).Consumed;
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

}  // namespace
}  // namespace vormel
