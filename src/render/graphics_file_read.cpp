// Reading graphics.bin from disk (render/graphics_file.h), which the web build, having no
// files, leaves out.
#include "io/file_read.h"
#include "render/graphics_file.h"

namespace vormel {

Result<TGraphicsFile> ReadGraphicsFile(const std::string& FileName, const std::string& ShownName) {
    Result<TFileStart> Start = ReadFileStart(FileName, ShownName, TileStoreSize);
    if (!Start) return Start.failure();
    TGraphicsFile Graphics;
    Graphics.Tiles = std::move(Start.value().Bytes);
    Graphics.FileSize = Start.value().FileSize;
    return Graphics;
}

}  // namespace vormel
