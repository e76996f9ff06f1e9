#pragma once
// Showing 32-bit surfaces through QImages that wrap the same memory. Format_RGB32 reads each word
// as 0x..RRGGBB, which is exactly the surface format blue + 256 green + 65,536 red (the top byte
// is ignored), so the rasteriser writes the pixels that are shown and a paint is one image copy
// with no conversion.

#include <QImage>

#include "render/surface.h"
#include "session/pixel_surface.h"

class QPainter;

namespace vormel {

// An image over Surface's pixels: it never owns, copies or frees them.
QImage ImageOf(TSurface Surface);

// Copies the whole surface to (0, 0) of the painter's device in one draw; nothing for a surface
// without pixels.
void PaintSurface(QPainter& Painter, TSurface Surface);

// A surface of the windows' own (the picker's preview).
class TBitmapSurface {
public:
    // Allocates Width x Height pixels, all 0 (black). Throws std::bad_alloc when the memory
    // cannot be had; the windows create their surfaces while they are built, so the program
    // then does not start (see main.cpp).
    void Create(int Width, int Height) { Owned.Create(Width, Height); }
    void Release() { Owned.Release(); }
    bool Exists() const { return Owned.Exists(); }

    TSurface Pixels() const { return Owned.Pixels(); }
    void Paint(QPainter& Painter) const { PaintSurface(Painter, Pixels()); }

private:
    TPixelSurface Owned;
};

}  // namespace vormel
