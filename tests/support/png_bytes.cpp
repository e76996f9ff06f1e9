/*
 * Builds a complete PNG file in memory from raw samples, with chunks and rows written by hand and
 * zlib used only for compression and checksums. Samples first become filtered, packed rows, in one
 * pass or in the seven interlaced ones. Those rows, followed by an optional run of zero bytes,
 * become one zlib stream, which is then cut into IDAT chunks. Palette, transparency and extra
 * chunks are written as given, without a check against the colour type, so a picture that breaks
 * the format can be made too.
 */
#include "support/png_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <stdexcept>

namespace vormel::test {

namespace {

// Most significant byte first, the order PNG uses for lengths, sizes and checksums: 258 becomes 0,
// 0, 1, 2.
void Append32(std::vector<uint8_t>& Out, uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
}

void AppendChunk(std::vector<uint8_t>& Out, const std::string& Type,
                 const std::vector<uint8_t>& Data) {
    Append32(Out, static_cast<uint32_t>(Data.size()));
    // The CRC covers the type and the data but not the length, so those two are joined first and
    // the length stays outside.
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
        // Types 0 and 3, grey and palette index, have one sample per pixel; an unknown type is
        // treated the same way.
        default:
            return 1;
    }
}

// The pixels of one pass: every StepX-th from StartX in every StepY-th row from StartY.
struct TPass {
    int StartX, StartY, StepX, StepY;
};
constexpr TPass WholePicture[] = {{0, 0, 1, 1}};
// The second pass, {4, 0, 8, 8}, takes columns 4, 12, 20 and so on of rows 0, 8, 16 and so on.
constexpr TPass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The rows as stored, pass by pass: a filter byte 0 before each, samples packed high bits first;
// a pass without pixels has no rows.
std::vector<uint8_t> StoredRows(const TRawPng& Png) {
    const int PerPixel = Channels(Png.ColourType);
    const size_t PerRow = static_cast<size_t>(Png.Width) * PerPixel;
    // The pixel pointer below is computed without a bounds check and relies on this exact size.
    if (Png.Samples.size() != PerRow * static_cast<size_t>(Png.Height)) {
        throw std::invalid_argument("PngBytes: the samples do not fill the picture");
    }
    std::vector<uint8_t> Rows;
    for (const TPass& Pass :
         Png.Interlaced ? std::span<const TPass>(Adam7) : std::span<const TPass>(WholePicture)) {
        // A picture 4 wide has no column 4, so the second pass must be left out whole; otherwise
        // its rows would still add their filter bytes.
        if (Pass.StartX >= Png.Width) continue;
        for (int Y = Pass.StartY; Y < Png.Height; Y += Pass.StepY) {
            Rows.push_back(0);
            // Starts afresh in each row, because a row begins on a byte boundary.
            int Used = 0;
            uint8_t Byte = 0;
            for (int X = Pass.StartX; X < Png.Width; X += Pass.StepX) {
                const uint16_t* Pixel = Png.Samples.data() + Y * PerRow + X * PerPixel;
                for (int C = 0; C < PerPixel; ++C) {
                    if (Png.BitDepth == 16) {
                        Rows.push_back(static_cast<uint8_t>(Pixel[C] >> 8));
                        Rows.push_back(static_cast<uint8_t>(Pixel[C]));
                        continue;
                    }
                    // Only the low BitDepth bits of a sample are kept. Depths below 16 must divide
                    // 8, or Used would step over 8 and the byte would never be written.
                    Byte = static_cast<uint8_t>(Byte << Png.BitDepth |
                                                (Pixel[C] & ((1 << Png.BitDepth) - 1)));
                    Used += Png.BitDepth;
                    if (Used == 8) {
                        Rows.push_back(Byte);
                        Used = 0;
                        Byte = 0;
                    }
                }
            }
            // Fills the last byte with zero bits on the right: at depth 2 the samples 1, 2, 3 give
            // 27 with Used at 6, stored as 27 << 2 = 108.
            if (Used > 0) Rows.push_back(static_cast<uint8_t>(Byte << (8 - Used)));
        }
    }
    return Rows;
}

// Raw deflate of Size bytes at Data, ended by a full flush: byte-aligned, and referring to no
// byte before it, so that its bytes may be repeated.
std::vector<uint8_t> FlushedBlock(z_stream& Stream, const uint8_t* Data, size_t Size) {
    std::vector<uint8_t> Out;
    uint8_t Buffer[1 << 16];
    Stream.next_in = const_cast<uint8_t*>(Data);
    Stream.avail_in = static_cast<uInt>(Size);
    do {
        Stream.next_out = Buffer;
        Stream.avail_out = sizeof Buffer;
        // Z_BUF_ERROR is let through: it only means there was nothing left to do, as when the
        // previous call filled Buffer exactly or Size is 0.
        if (deflate(&Stream, Z_FULL_FLUSH) == Z_STREAM_ERROR) {
            throw std::runtime_error("PngBytes: zlib failed");
        }
        Out.insert(Out.end(), Buffer, Stream.next_out);
    } while (Stream.avail_out == 0 || Stream.avail_in > 0);
    return Out;
}

// One zlib stream of Rows and then Zeros zero bytes. The zeros are one flushed block of 1 MiB
// repeated, so that gigabytes of them take no time to make.
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& Rows, size_t Zeros) {
    z_stream Stream{};
    // Negative window bits make zlib write raw deflate. The header and the Adler-32 are added by
    // hand, since zlib would count a repeated block only once.
    if (deflateInit2(&Stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("PngBytes: zlib failed");
    }
    std::vector<uint8_t> Out = {0x78, 0xDA};
    const std::vector<uint8_t> Block = FlushedBlock(Stream, Rows.data(), Rows.size());
    Out.insert(Out.end(), Block.begin(), Block.end());
    uLong Adler = adler32(adler32(0, nullptr, 0), Rows.data(), static_cast<uInt>(Rows.size()));
    constexpr size_t Mebibyte = 1 << 20;
    const std::vector<uint8_t> Piece(std::min(Zeros, Mebibyte), 0);
    const std::vector<uint8_t> Repeated = FlushedBlock(Stream, Piece.data(), Piece.size());
    const uLong PieceAdler =
        adler32(adler32(0, nullptr, 0), Piece.data(), static_cast<uInt>(Piece.size()));
    // For 2.5 MiB of zeros, Repeated goes in twice and the last half MiB is compressed by itself.
    // Below 1 MiB, Piece is already the whole run and goes in once.
    for (size_t Left = Zeros; Left > 0; Left -= std::min(Left, Mebibyte)) {
        if (Left >= Mebibyte || Left == Piece.size()) {
            Out.insert(Out.end(), Repeated.begin(), Repeated.end());
            // Works out the checksum of the joined data from the two sums and the second length,
            // without reading the zeros again.
            Adler = adler32_combine(Adler, PieceAdler, static_cast<z_off_t>(Piece.size()));
        } else {
            const std::vector<uint8_t> Rest = FlushedBlock(Stream, Piece.data(), Left);
            Out.insert(Out.end(), Rest.begin(), Rest.end());
            Adler = adler32(Adler, Piece.data(), static_cast<uInt>(Left));
        }
    }
    // The last, empty block, and the checksum of everything.
    uint8_t End[16];
    Stream.next_in = nullptr;
    Stream.avail_in = 0;
    Stream.next_out = End;
    Stream.avail_out = sizeof End;
    if (deflate(&Stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("PngBytes: zlib");
    Out.insert(Out.end(), End, Stream.next_out);
    deflateEnd(&Stream);
    Append32(Out, static_cast<uint32_t>(Adler));
    return Out;
}

}  // namespace

std::vector<uint8_t> PngBytes(const TRawPng& Png) {
    std::vector<uint8_t> Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> Header;
    Append32(Header, static_cast<uint32_t>(Png.Width));
    Append32(Header, static_cast<uint32_t>(Png.Height));
    Header.insert(Header.end(),
                  {static_cast<uint8_t>(Png.BitDepth), static_cast<uint8_t>(Png.ColourType), 0, 0,
                   static_cast<uint8_t>(Png.Interlaced ? 1 : 0)});
    AppendChunk(Out, "IHDR", Header);
    if (!Png.Palette.empty()) AppendChunk(Out, "PLTE", Png.Palette);
    if (!Png.Transparency.empty()) AppendChunk(Out, "tRNS", Png.Transparency);
    for (const auto& [Type, Data] : Png.Chunks) AppendChunk(Out, Type, Data);
    const std::vector<uint8_t> Compressed = Deflated(StoredRows(Png), Png.ZerosAfterRows);
    constexpr size_t MaxIdat = 64 << 10;
    // The chunks carry one continuous stream and may cut it anywhere: 150,000 bytes become chunks
    // of 65,536, 65,536 and 18,928.
    for (size_t At = 0; At < Compressed.size(); At += MaxIdat) {
        const auto Start = Compressed.begin() + static_cast<std::ptrdiff_t>(At);
        AppendChunk(Out, "IDAT",
                    std::vector<uint8_t>(Start, Start + static_cast<std::ptrdiff_t>(std::min(
                                                            MaxIdat, Compressed.size() - At))));
    }
    AppendChunk(Out, "IEND", {});
    return Out;
}

}  // namespace vormel::test
