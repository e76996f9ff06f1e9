#pragma once
// An emulator's screenshot of the map, read from a PNG file for the search of a dump's character
// base. The file comes from outside: it is capped in bytes and in pixels before a pixel is
// decoded, and every refusal names it.

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "render/screen_match.h"

namespace vormel {

// The screen the console shows: a screenshot is at least this size.
inline constexpr int LeastScreenWidth = 256;
inline constexpr int LeastScreenHeight = 224;
// Far above any screenshot of a 256-pixel screen (hi-res and interlaced frames are 512 x 478).
inline constexpr int MostScreenWidth = 1024;
inline constexpr int MostScreenHeight = 1024;
inline constexpr int64_t ScreenshotPngCap = 16 << 20;  // bytes

// The colours of the PNG picture in Bytes (read from FileName) at 5 bits per channel; a palette
// entry that is not fully opaque, or an index past the palette, matches nothing. Refuses bytes
// that are no readable PNG and a picture smaller than 256 x 224 or larger than 1,024 x 1,024.
Result<TScreenPicture> ReadScreenshot(std::span<const uint8_t> Bytes, const std::string& FileName);

}  // namespace vormel
