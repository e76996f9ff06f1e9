#pragma once
// The one place where the companion uses Qt: QtGui's image writer turns a surface into PNG bytes.

#include <cstdint>
#include <vector>

#include "map/result.h"
#include "render/surface.h"

namespace vormel {

// PNG bytes of Surface as 8-bit RGB: red, green and blue from bits 16-23, 8-15 and 0-7 of each
// pixel, the top byte ignored. Fails only when the image library reports an error.
Result<std::vector<uint8_t>> EncodePng(const TSurface& Surface);

}  // namespace vormel
