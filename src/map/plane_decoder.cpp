#include "map/plane_decoder.h"

namespace vormel {

namespace {

constexpr uint8_t EndMarkerCount = 80;
constexpr uint8_t EndMarkerValue = 0xFF;

}  // namespace

TDecodeEnd DecodeMapPlane(TRomStream& Stream, int32_t Offset, TPlane& Plane, uint32_t& Consumed) {
    Seek(Stream, Offset);
    Consumed = 0;
    int Index = 0;
    // Bytes of an item that reach past the plane are read and counted but not stored.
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
            int Copies = Count - 128;
            uint8_t Value = 0;
            if (!ReadByte(Stream, Value)) return TDecodeEnd::EndOfFile;
            ++Consumed;
            if (Value == EndMarkerValue && Copies == EndMarkerCount && Index > 0) {
                return TDecodeEnd::EndMarker;
            }
            for (int k = 0; k < Copies; ++k) Store(Value);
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

}  // namespace vormel
