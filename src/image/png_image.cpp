#include "image/png_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace vormel {

namespace {

Result<std::vector<uint8_t>> SaveAsPng(const QImage& Image) {
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    if (!Buffer.open(QIODevice::WriteOnly) || !Image.save(&Buffer, "PNG")) {
        return Error{"The PNG writer failed to encode the picture"};
    }
    return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

std::string SizeText(QSize Size) {
    return std::to_string(Size.width()) + " x " + std::to_string(Size.height());
}

void TakeIndexed(const QImage& Image, TPngImage& Decoded) {
    Decoded.Indexed = true;
    for (QRgb Colour : Image.colorTable()) Decoded.Colours.push_back(Colour);
    Decoded.Indices.resize(static_cast<size_t>(Decoded.Width) * Decoded.Height);
    for (int Y = 0; Y < Decoded.Height; ++Y) {
        const uchar* Line = Image.constScanLine(Y);
        std::copy(Line, Line + Decoded.Width,
                  Decoded.Indices.begin() + static_cast<ptrdiff_t>(Y) * Decoded.Width);
    }
}

void TakePixels(const QImage& Image, TPngImage& Decoded) {
    const QImage Rgb = Image.convertToFormat(QImage::Format_RGB32);
    Decoded.Pixels.resize(static_cast<size_t>(Decoded.Width) * Decoded.Height);
    for (int Y = 0; Y < Decoded.Height; ++Y) {
        const auto* Line = reinterpret_cast<const uint32_t*>(Rgb.constScanLine(Y));
        for (int X = 0; X < Decoded.Width; ++X) {
            Decoded.Pixels[static_cast<size_t>(Y) * Decoded.Width + X] = Line[X] & 0x00FFFFFFu;
        }
    }
}

}  // namespace

Result<std::vector<uint8_t>> EncodePng(const TSurface& Surface) {
    QImage Image(Surface.Width, Surface.Height, QImage::Format_RGB32);
    if (Image.isNull()) return Error{"Cannot make a picture of that size"};
    for (int Y = 0; Y < Surface.Height; ++Y) {
        auto* Line = reinterpret_cast<uint32_t*>(Image.scanLine(Y));
        // Format_RGB32 wants 0xFFRRGGBB; the surface stores 0x00RRGGBB.
        for (int X = 0; X < Surface.Width; ++X) Line[X] = Surface.At(X, Y) | 0xFF000000u;
    }
    return SaveAsPng(Image);
}

Result<std::vector<uint8_t>> EncodeIndexedPng(int Width, int Height,
                                              std::span<const uint8_t> Indices,
                                              std::span<const uint32_t> Colours) {
    if (Width <= 0 || Height <= 0 || Colours.empty() || Colours.size() > 256 ||
        Indices.size() != static_cast<size_t>(Width) * Height) {
        return Error{"Cannot make an indexed picture of that size"};
    }
    QImage Image(Width, Height, QImage::Format_Indexed8);
    if (Image.isNull()) return Error{"Cannot make a picture of that size"};
    QList<QRgb> Table;
    for (uint32_t Colour : Colours) Table.push_back(Colour | 0xFF000000u);
    Image.setColorTable(Table);
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Line = Image.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            const uint8_t Index = Indices[static_cast<size_t>(Y) * Width + X];
            if (Index >= Colours.size()) return Error{"An index lies outside the palette"};
            Line[X] = Index;
        }
    }
    return SaveAsPng(Image);
}

Result<TPngImage> DecodePng(std::span<const uint8_t> Bytes, const std::string& FileName,
                            int MaxWidth, int MaxHeight) {
    QByteArray Data(reinterpret_cast<const char*>(Bytes.data()),
                    static_cast<qsizetype>(Bytes.size()));
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, "PNG");
    const QSize Size = Reader.size();
    if (!Size.isValid()) {
        return Error{FileName + " is not a PNG picture that can be read (" +
                     Reader.errorString().toStdString() + ")."};
    }
    if (Size.width() > MaxWidth || Size.height() > MaxHeight) {
        return Error{FileName + " is " + SizeText(Size) + " pixels, larger than the " +
                     SizeText(QSize(MaxWidth, MaxHeight)) + " this command reads."};
    }
    QImage Image;
    if (!Reader.read(&Image) || Image.size() != Size) {
        return Error{FileName + " is a damaged PNG picture (" + Reader.errorString().toStdString() +
                     ")."};
    }
    TPngImage Decoded;
    Decoded.Width = Image.width();
    Decoded.Height = Image.height();
    if (Image.format() == QImage::Format_Mono || Image.format() == QImage::Format_MonoLSB) {
        Image = Image.convertToFormat(QImage::Format_Indexed8);
    }
    if (Image.format() == QImage::Format_Indexed8) {
        TakeIndexed(Image, Decoded);
    } else {
        TakePixels(Image, Decoded);
    }
    return Decoded;
}

}  // namespace vormel
