#pragma once
// A surface that owns its pixels: the drawn map (256 x 2,048) of the session and the picker's
// preview, in the rasteriser's format, shown by the windows without a copy.

#include <cstdint>
#include <memory>

#include "render/surface.h"

namespace vormel {

class TPixelSurface {
public:
    // Allocates Width x Height pixels, all 0 (black). Throws std::bad_alloc when the memory
    // cannot be had.
    void Create(int Width, int Height);
    void Release();
    bool Exists() const { return Memory != nullptr; }

    TSurface Pixels() const { return TSurface{Memory.get(), SurfaceWidth, SurfaceHeight}; }

private:
    std::unique_ptr<uint32_t[]> Memory;
    int SurfaceWidth = 0;
    int SurfaceHeight = 0;
};

}  // namespace vormel
