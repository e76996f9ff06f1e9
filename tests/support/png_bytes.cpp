/*
 * Builds a PNG in memory from raw samples. PngBytes writes the signature and header, then the
 * optional chunks, then the rows that StoredRows packs and zlib compresses, and closes with an
 * empty IEND. Apart from the sample count, the picture's fields are not checked against each
 * other, so a test can ask for unusual combinations.
 */
#include "support/png_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace vormel::test {

namespace {

void Append32(std::vector<uint8_t>& Out, uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
}

void AppendChunk(std::vector<uint8_t>& Out, const std::string& Type,
                 const std::vector<uint8_t>& Data) {
    // The length counts Data alone, while the CRC covers type and data together, which is why Body
    // joins them.
    Append32(Out, static_cast<uint32_t>(Data.size()));
    std::vector<uint8_t> Body(Type.begin(), Type.end());
    Body.insert(Body.end(), Data.begin(), Data.end());
    Out.insert(Out.end(), Body.begin(), Body.end());
    Append32(Out, static_cast<uint32_t>(crc32(0, Body.data(), static_cast<uInt>(Body.size()))));
}

int Channels(int ColourType) {
    switch (ColourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

// The rows as stored: a filter byte 0 before each, samples packed high bits first.
std::vector<uint8_t> StoredRows(const TRawPng& Png) {
    // PerRow counts samples, not bytes; an indexed pixel has one sample, its palette index.
    const size_t PerRow = static_cast<size_t>(Png.Width) * Channels(Png.ColourType);
    if (Png.Samples.size() != PerRow * static_cast<size_t>(Png.Height)) {
        throw std::invalid_argument("PngBytes: the samples do not fill the picture");
    }
    std::vector<uint8_t> Rows;
    for (int Y = 0; Y < Png.Height; ++Y) {
        Rows.push_back(0);
        const uint16_t* Row = Png.Samples.data() + Y * PerRow;
        if (Png.BitDepth == 16) {
            for (size_t I = 0; I < PerRow; ++I) {
                Rows.push_back(static_cast<uint8_t>(Row[I] >> 8));
                Rows.push_back(static_cast<uint8_t>(Row[I]));
            }
            continue;
        }
        // At depth 2, samples 1, 2, 3 gather as 0x1B with 6 bits used, and the final shift by 2
        // stores 0x6C. Each row starts on a fresh byte. The depth must divide 8, or Used would
        // step over 8 and no byte would be stored there.
        int Used = 0;
        uint8_t Byte = 0;
        for (size_t I = 0; I < PerRow; ++I) {
            Byte =
                static_cast<uint8_t>(Byte << Png.BitDepth | (Row[I] & ((1 << Png.BitDepth) - 1)));
            Used += Png.BitDepth;
            if (Used == 8) {
                Rows.push_back(Byte);
                Used = 0;
                Byte = 0;
            }
        }
        if (Used > 0) Rows.push_back(static_cast<uint8_t>(Byte << (8 - Used)));
    }
    return Rows;
}

}  // namespace

std::vector<uint8_t> PngBytes(const TRawPng& Png) {
    std::vector<uint8_t> Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> Header;
    Append32(Header, static_cast<uint32_t>(Png.Width));
    Append32(Header, static_cast<uint32_t>(Png.Height));
    // The three zeros are the compression method, the filter method and no interlacing, which
    // matches rows stored plainly from top to bottom.
    Header.insert(Header.end(), {static_cast<uint8_t>(Png.BitDepth),
                                 static_cast<uint8_t>(Png.ColourType), 0, 0, 0});
    AppendChunk(Out, "IHDR", Header);
    // PNG wants the palette before tRNS, and both before IDAT.
    if (!Png.Palette.empty()) AppendChunk(Out, "PLTE", Png.Palette);
    if (!Png.Transparency.empty()) AppendChunk(Out, "tRNS", Png.Transparency);
    for (const auto& [Type, Data] : Png.Chunks) AppendChunk(Out, Type, Data);
    const std::vector<uint8_t> Rows = StoredRows(Png);
    // Size goes in as the buffer's capacity and comes back as the compressed length, to which the
    // buffer is then cut.
    uLongf Size = compressBound(static_cast<uLong>(Rows.size()));
    std::vector<uint8_t> Compressed(Size);
    if (compress2(Compressed.data(), &Size, Rows.data(), static_cast<uLong>(Rows.size()), 6) !=
        Z_OK) {
        throw std::runtime_error("PngBytes: zlib failed");
    }
    Compressed.resize(Size);
    AppendChunk(Out, "IDAT", Compressed);
    AppendChunk(Out, "IEND", {});
    return Out;
}

}  // namespace vormel::test
