#include "map/plane_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vormel {

namespace {

constexpr uint8_t EndMarkerCount = 80;
constexpr uint8_t EndMarkerValue = 0xFF;

}  // namespace

// Item by item over the image's bytes: one test of the bytes left per item, then the item's
// plane bytes in one memset or memcpy. Bytes of an item that reach past the plane are read and
// counted but not stored; an item cut by the end of the image stores what it has and counts it.
TDecodeEnd DecodeMapPlane(TRomStream& Stream, int32_t Offset, TPlane& Plane, uint32_t& Consumed) {
    Seek(Stream, Offset);
    Consumed = 0;
    const int64_t ImageSize = static_cast<int64_t>(Stream.Image.size());
    if (Offset < 0 || Offset >= ImageSize) return TDecodeEnd::EndOfFile;

    const uint8_t* const First = Stream.Image.data() + Offset;
    const uint8_t* const Last = Stream.Image.data() + ImageSize;
    const uint8_t* At = First;
    int Index = 0;
    TDecodeEnd End = TDecodeEnd::PlaneFull;
    while (Index < PlaneSize) {
        const ptrdiff_t Left = Last - At;
        if (Left == 0) {
            End = TDecodeEnd::EndOfFile;
            break;
        }
        const int Count = (At[0] + 1) & 0xFF;
        const int Room = PlaneSize - Index;
        if (Count > 128) {
            if (Left < 2) {
                At = Last;
                End = TDecodeEnd::EndOfFile;
                break;
            }
            const uint8_t Value = At[1];
            const int Copies = Count - 128;
            At += 2;
            if (Value == EndMarkerValue && Copies == EndMarkerCount && Index > 0) {
                End = TDecodeEnd::EndMarker;
                break;
            }
            std::memset(Plane + Index, Value, static_cast<size_t>(std::min(Copies, Room)));
            Index += Copies;
        } else {
            const ptrdiff_t Available = std::min<ptrdiff_t>(Count, Left - 1);
            std::memcpy(Plane + Index, At + 1,
                        static_cast<size_t>(std::min<ptrdiff_t>(Available, Room)));
            At += 1 + Available;
            Index += Count;
            if (Available < Count) {
                End = TDecodeEnd::EndOfFile;
                break;
            }
        }
    }
    Consumed = static_cast<uint32_t>(At - First);
    Stream.Position = Offset + int64_t{Consumed};
    return End;
}

}  // namespace vormel
