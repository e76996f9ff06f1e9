/*
 * Wraps a surface's pixel memory in a QImage and draws it, so the pixels must outlive the image.
 */
#include "ui/platform/bitmap_surface.h"

#include <QPainter>

namespace vormel {

QImage ImageOf(TSurface Surface) {
    if (Surface.Pixels == nullptr) return QImage();
    // Rows are packed: 256 pixels make a 1,024-byte stride.
    return QImage(reinterpret_cast<uchar*>(Surface.Pixels), Surface.Width, Surface.Height,
                  static_cast<qsizetype>(Surface.Width) * 4, QImage::Format_RGB32);
}

void PaintSurface(QPainter& Painter, TSurface Surface) {
    if (Surface.Pixels != nullptr) Painter.drawImage(0, 0, ImageOf(Surface));
}

}  // namespace vormel
