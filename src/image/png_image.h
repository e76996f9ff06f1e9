#pragma once
// The one picture unit: PNG bytes to and from our surfaces and indexed sheets, through libpng.
// Pictures are read as stored: every palette index as it is in the file (also one past the
// palette, which the callers refuse), every alpha value. PNG files come from outside, so every
// decode is capped in size before a single pixel is allocated (libpng's own limits set to the
// same caps, its ancillary chunks but the transparency dropped unread), and every refusal names
// the file. Written PNGs hold only the picture (no time, no text): the same pixels give the same
// bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "render/surface.h"

namespace vormel {

// A decoded PNG. An indexed picture (PNG colour type 3, any bit depth) keeps its palette and one
// index per pixel; every other picture (grey ones too) becomes 8-bit RGB pixels and their alpha.
// Rows top-down, stride = Width.
struct TPngImage {
    int Width = 0;
    int Height = 0;
    bool Indexed = false;
    std::vector<uint32_t> Colours;  // indexed only: 0xAARRGGBB per palette entry (alpha: tRNS)
    std::vector<uint8_t> Indices;   // indexed only: Width * Height indices, as stored (an index
                                    // of Colours.size() or more lies past the palette)
    std::vector<uint32_t> Pixels;   // not indexed: Width * Height pixels, 0x00RRGGBB (no alpha)
    std::vector<uint8_t> Alphas;    // not indexed: Width * Height alpha values, 255 = opaque
};

// PNG bytes of Surface as 8-bit RGB: red, green and blue from bits 16-23, 8-15 and 0-7 of each
// pixel, the top byte ignored. Fails only for an empty surface or when libpng reports an error.
Result<std::vector<uint8_t>> EncodePng(const TSurface& Surface);

// PNG bytes of an indexed picture: Indices holds Width * Height entries, each less than
// Colours.size() (at most 256 colours, 0x00RRGGBB, written opaque), stored with the fewest bits
// per pixel that hold Colours.size() indices. Fails when the sizes do not agree or libpng
// reports an error.
Result<std::vector<uint8_t>> EncodeIndexedPng(int Width, int Height,
                                              std::span<const uint8_t> Indices,
                                              std::span<const uint32_t> Colours);

// Decodes PNG bytes read from FileName (used in messages only). Refuses, before decoding any
// pixel, a picture wider than MaxWidth or higher than MaxHeight, and refuses bytes that are no
// readable PNG, each with a message naming the file. Compressed data after the last row is not
// inflated: a decode takes time in proportion to the file and its pixels, whatever follows them.
Result<TPngImage> DecodePng(std::span<const uint8_t> Bytes, const std::string& FileName,
                            int MaxWidth, int MaxHeight);

}  // namespace vormel
