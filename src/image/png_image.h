#pragma once
// The one picture unit: PNG bytes to and from our surfaces and indexed sheets, through QtGui's
// image reader and writer. PNG files come from outside, so every decode is capped in size before
// a single pixel is allocated, and every refusal names the file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map/result.h"
#include "render/surface.h"

namespace vormel {

// A decoded PNG. An indexed picture (PNG colour type 3, any bit depth) keeps its palette and one
// index per pixel; every other picture becomes 32-bit pixels. Rows top-down, stride = Width.
struct TPngImage {
    int Width = 0;
    int Height = 0;
    bool Indexed = false;
    std::vector<uint32_t> Colours;  // indexed only: 0xAARRGGBB per palette entry
    std::vector<uint8_t> Indices;   // indexed only: Width * Height palette indices
    std::vector<uint32_t> Pixels;   // not indexed: Width * Height pixels, 0x00RRGGBB (no alpha)
};

// PNG bytes of Surface as 8-bit RGB: red, green and blue from bits 16-23, 8-15 and 0-7 of each
// pixel, the top byte ignored. Fails only when the image library reports an error.
Result<std::vector<uint8_t>> EncodePng(const TSurface& Surface);

// PNG bytes of an indexed picture: Indices holds Width * Height entries, each less than
// Colours.size() (at most 256 colours, 0x00RRGGBB, written opaque). Fails when the sizes do not
// agree or the image library reports an error.
Result<std::vector<uint8_t>> EncodeIndexedPng(int Width, int Height,
                                              std::span<const uint8_t> Indices,
                                              std::span<const uint32_t> Colours);

// Decodes PNG bytes read from FileName (used in messages only). Refuses, before decoding any
// pixel, a picture wider than MaxWidth or higher than MaxHeight, and refuses bytes that are no
// readable PNG, each with a message naming the file.
Result<TPngImage> DecodePng(std::span<const uint8_t> Bytes, const std::string& FileName,
                            int MaxWidth, int MaxHeight);

}  // namespace vormel
