#pragma once
// The pixels of all 1,024 tiles as graphics.bin holds them: 64 bytes per tile, 8 rows of 8
// one-byte colour numbers (0 to 15 within a palette row), top row and left pixel first.

#include <array>
#include <cstdint>

namespace vormel {

inline constexpr int TileCount = 1024;
inline constexpr int TileBytes = 64;
inline constexpr int TileStoreSize = TileCount * TileBytes;  // 65,536: the size of graphics.bin

struct TTileStore {
    uint8_t Bytes[TileStoreSize] = {};
};

// One tile in the same layout: pixel (x, y) is byte 8 y + x.
using TTileBuffer = std::array<uint8_t, TileBytes>;

}  // namespace vormel
