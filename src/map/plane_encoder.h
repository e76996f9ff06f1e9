#pragma once
// Encoder of one map plane into the run-length stream that DecodeMapPlane reads.
// One pass, no look-ahead: runs of 2 to 120 equal bytes and literals of 1 to 120 bytes; two
// equal neighbours always become a run, taking the last byte back out of a pending literal.

#include <array>
#include <cstddef>
#include <cstdint>

#include "map/tile_entry.h"

namespace vormel {

inline constexpr int EncodedBufferSize = 12288;
inline constexpr int MaxEncodedLength = 10923;  // n + ceil(n / 3) for n = 8,192

// Element 1 of the stream is index 0. Bytes after the reported length are left from earlier.
using TEncodedBuffer = std::array<uint8_t, EncodedBufferSize>;

// Returns the stream length. A run of exactly 80 bytes 0xFF that is not the stream's first
// item would come out as 0xCF 0xFF, which the decoder reads as its end marker; it is written
// as a run of 79 followed by a literal of 1 instead, so every plane decodes back to itself.
int32_t EncodeMapPlane(const TPlane& Plane, TEncodedBuffer& Output);

}  // namespace vormel
