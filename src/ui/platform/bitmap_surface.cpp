#include "ui/platform/bitmap_surface.h"

#include <QPainter>

namespace vormel {

void TBitmapSurface::Create(int Width, int Height) {
    Memory = std::make_unique<uint32_t[]>(static_cast<size_t>(Width) * Height);
    SurfaceWidth = Width;
    SurfaceHeight = Height;
    // The image only borrows the memory: it never owns, copies or frees it.
    Wrapper = QImage(reinterpret_cast<uchar*>(Memory.get()), Width, Height,
                     static_cast<qsizetype>(Width) * 4, QImage::Format_RGB32);
}

void TBitmapSurface::Release() {
    Wrapper = QImage();
    Memory.reset();
    SurfaceWidth = 0;
    SurfaceHeight = 0;
}

void TBitmapSurface::Paint(QPainter& Painter) const {
    if (Exists()) Painter.drawImage(0, 0, Wrapper);
}

}  // namespace vormel
