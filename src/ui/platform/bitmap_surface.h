#pragma once
// A 32-bit surface in our own pixel memory, shown through a QImage that wraps the same memory.
// Format_RGB32 reads each word as 0x..RRGGBB, which is exactly the surface format
// blue + 256 green + 65,536 red (the top byte is ignored), so the rasteriser writes the pixels
// that are shown and a paint is one image copy with no conversion.

#include <QImage>
#include <cstdint>
#include <memory>

#include "render/surface.h"

class QPainter;

namespace vormel {

class TBitmapSurface {
public:
    // Allocates Width x Height pixels, all 0 (black). Throws std::bad_alloc when the memory
    // cannot be had; the windows create their surfaces while they are built, so the program
    // then does not start (see main.cpp).
    void Create(int Width, int Height);
    void Release();
    bool Exists() const { return Memory != nullptr; }

    TSurface Pixels() const { return TSurface{Memory.get(), SurfaceWidth, SurfaceHeight}; }
    const QImage& Image() const { return Wrapper; }

    // Copies the whole surface to (0, 0) of the painter's device in one draw.
    void Paint(QPainter& Painter) const;

private:
    std::unique_ptr<uint32_t[]> Memory;
    QImage Wrapper;
    int SurfaceWidth = 0;
    int SurfaceHeight = 0;
};

}  // namespace vormel
