/*
 * Turns a surface into PNG bytes in memory: pixels are copied row by row into a QImage, which is
 * then encoded through a buffer, without touching a file.
 */
#include "cli/png_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace vormel {

Result<std::vector<uint8_t>> EncodePng(const TSurface& Surface) {
    QImage Image(Surface.Width, Surface.Height, QImage::Format_RGB32);
    // Sizes of zero or less and failed allocations give a null image, which has no rows to fill.
    if (Image.isNull()) return Error{"Cannot make a picture of that size"};
    for (int Y = 0; Y < Surface.Height; ++Y) {
        auto* Line = reinterpret_cast<uint32_t*>(Image.scanLine(Y));
        // Format_RGB32 wants 0xFFRRGGBB; the surface stores 0x00RRGGBB.
        for (int X = 0; X < Surface.Width; ++X) Line[X] = Surface.At(X, Y) | 0xFF000000u;
    }
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    if (!Buffer.open(QIODevice::WriteOnly) || !Image.save(&Buffer, "PNG")) {
        return Error{"The PNG writer failed to encode the picture"};
    }
    return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

}  // namespace vormel
