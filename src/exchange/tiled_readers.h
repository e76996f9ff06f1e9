#pragma once
// Reading a Tiled map that Tiled saved after editing one of ours: TMX (XML) and Tiled JSON
// (.tmj / .json). External tilesets (.tsx, or JSON .tsj / .json) are read through ReadTileset
// and may be in either format. Every refusal names FileName and, where the file is at fault, the
// line and column, the element or the cell. Files above TiledMapMaxFileSize are refused unread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "base/result.h"
#include "exchange/tiled_map.h"

namespace vormel {

Result<TTiledImport> ReadTmxMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                const TTilesetFileReader& ReadTileset);

Result<TTiledImport> ReadTiledJsonMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                      const TTilesetFileReader& ReadTileset);

// The two halves the readers share with each other: a map without its planes made yet, and an
// external tileset file in either format (chosen by its first character other than a blank).
Result<TTiledMap> ParseTmxMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                              const TTilesetFileReader& ReadTileset);
Result<TTiledMap> ParseTiledJsonMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                    const TTilesetFileReader& ReadTileset);
Result<TTiledTileset> ParseTsxTileset(std::span<const uint8_t> Bytes, const std::string& Source);
Result<TTiledTileset> ParseJsonTileset(std::span<const uint8_t> Bytes, const std::string& Source);

// The external tilesets of one map. Each file is read and parsed once, however often the map
// names it (by the same name or another spelling of it, "sets/../a.tsx" for "a.tsx"), and the
// files parsed for one map hold at most TiledMapMaxFileSize bytes together, so that reading a
// map takes time in proportion to its bytes and those of its tileset files, never to how often
// it names them.
class TExternalTilesets {
public:
    TExternalTilesets(const TTilesetFileReader& ReadTileset, const std::string& MapName)
        : ReadTileset(ReadTileset), MapName(MapName) {}

    // The tileset of the file Source with FirstGid; the error says which tileset file of which
    // map was at fault.
    Result<TTiledTileset> Read(const std::string& Source, int64_t FirstGid);

private:
    Result<TTiledTileset> ReadAndParse(const std::string& Source);

    const TTilesetFileReader& ReadTileset;
    const std::string& MapName;
    std::map<std::string, Result<TTiledTileset>> Parsed;  // by the normal form of the name
    size_t BytesParsed = 0;
};

}  // namespace vormel
