#pragma once
// graphics.bin, the file the tile store is filled from: it must hold at least the 65,536 bytes
// of the 1,024 tiles, and only those first 65,536 bytes are ever read, however long it is.
// The editor and vormel-map both read it here.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "render/tile_store.h"

namespace vormel {

// The name the editor opens, from its current folder at each load.
inline constexpr char GraphicsFileName[] = "graphics.bin";

struct TGraphicsFile {
    std::vector<uint8_t> Tiles;  // the file's first bytes, at most 65,536 of them
    int64_t FileSize = 0;

    // Only a file this long fills the whole tile store; a shorter one is refused by every reader.
    bool HoldsAllTiles() const { return FileSize >= TileStoreSize; }
    // Bytes past the tiles, which are never read.
    bool HasUnusedBytes() const { return FileSize > TileStoreSize; }
    // The bytes read into the start of Store (all of it when HoldsAllTiles()).
    void CopyTo(TTileStore& Store) const;
};

// Reads the first 65,536 bytes of FileName (a regular file) and learns its size. Errors: the
// open and read errors of the whole-file read ("Cannot open file NAME: reason"), with ShownName.
// A short file is no error here: the caller refuses it in its own words.
Result<TGraphicsFile> ReadGraphicsFile(const std::string& FileName, const std::string& ShownName);

}  // namespace vormel
