/*
 * Allocates and frees a surface's pixels together with its dimensions.
 */
#include "session/pixel_surface.h"

#include <cstddef>

namespace vormel {

void TPixelSurface::Create(int Width, int Height) {
    // Comes first, so a throw leaves the old surface whole.
    Memory = std::make_unique<uint32_t[]>(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    SurfaceWidth = Width;
    SurfaceHeight = Height;
}

void TPixelSurface::Release() {
    Memory.reset();
    SurfaceWidth = 0;
    SurfaceHeight = 0;
}

}  // namespace vormel
