#pragma once
// A 32-bit pixel surface: rows top-down, stride equal to the width, each pixel
// blue + 256 green + 65,536 red with the top byte 0. The memory belongs to the caller.

#include <cstdint>

namespace vormel {

struct TSurface {
    uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    uint32_t& At(int X, int Y) const { return Pixels[Y * Width + X]; }
};

inline constexpr int MapSurfaceWidth = 256;
inline constexpr int MapSurfaceHeight = 2048;
inline constexpr int PreviewSurfaceSize = 8;

}  // namespace vormel
