#include "render/graphics_file.h"

#include <algorithm>

#include "io/file_read.h"

namespace vormel {

void TGraphicsFile::CopyTo(TTileStore& Store) const {
    std::copy_n(Tiles.begin(), std::min<size_t>(Tiles.size(), TileStoreSize), Store.Bytes);
}

Result<TGraphicsFile> ReadGraphicsFile(const std::string& FileName, const std::string& ShownName) {
    Result<TFileStart> Start = ReadFileStart(FileName, ShownName, TileStoreSize);
    if (!Start) return Start.failure();
    TGraphicsFile Graphics;
    Graphics.Tiles = std::move(Start.value().Bytes);
    Graphics.FileSize = Start.value().FileSize;
    return Graphics;
}

}  // namespace vormel
