/*
 * Fills a tile store from loaded bytes; fewer bytes leave its tail unchanged.
 */
#include "render/graphics_file.h"

#include <algorithm>

namespace vormel {

void TGraphicsFile::CopyTo(TTileStore& Store) const {
    std::copy_n(Tiles.begin(), std::min<size_t>(Tiles.size(), TileStoreSize), Store.Bytes);
}

}  // namespace vormel
