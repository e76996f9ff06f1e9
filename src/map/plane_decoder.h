#pragma once
// Decoder of the run-length stream of one map plane.
//
// Items, by header h and c = (h + 1) mod 256: c <= 128 is a literal of c bytes (0xFF is an empty
// item), otherwise a run of c - 128 copies of the next byte. The run 0xCF 0xFF ends the stream
// once at least one plane byte has been produced. A stream also ends after the item that
// completes 8,192 bytes.

#include <cstdint>

#include "map/rom_stream.h"
#include "map/tile_entry.h"

namespace vormel {

enum class TDecodeEnd {
    PlaneFull,  // 8,192 bytes produced
    EndMarker,  // 0xCF 0xFF after the first produced byte
    EndOfFile,  // the file ended inside the stream
};

// Decodes the stream at Offset into Plane from index 0. Bytes past where the stream ends keep
// their previous contents. Consumed receives the number of stream bytes the items used.
// When the file ends inside the stream, decoding stops there: the bytes produced so far are
// stored, Consumed counts the bytes actually read, and EndOfFile is returned.
TDecodeEnd DecodeMapPlane(TRomStream& Stream, int32_t Offset, TPlane& Plane, uint32_t& Consumed);

}  // namespace vormel
