#pragma once
// PNG files written chunk by chunk from samples as they are to be stored, for the pictures our
// own writer never makes: short palettes, transparency, grey and 16-bit pictures, extra chunks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vormel::test {

struct TRawPng {
    int Width = 0;
    int Height = 0;
    int BitDepth = 8;
    int ColourType = 2;  // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGBA
    // Every sample of every pixel, rows top-down, as many per pixel as the colour type has
    // channels; packed into BitDepth bits each as PNG stores them.
    std::vector<uint16_t> Samples;
    std::vector<uint8_t> Palette;       // PLTE: red, green, blue per entry; none when empty
    std::vector<uint8_t> Transparency;  // tRNS as stored; none when empty
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Chunks;  // more, before IDAT
    // Zero bytes the compressed data goes on with after the rows, in the same stream (IDAT
    // chunks of at most 64 KiB): a small file that inflates to far more than its pixels.
    size_t ZerosAfterRows = 0;
    bool Interlaced = false;  // stored in the seven passes of Adam7
};

std::vector<uint8_t> PngBytes(const TRawPng& Png);

}  // namespace vormel::test
