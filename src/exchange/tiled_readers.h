#pragma once
// Reading a Tiled map that Tiled saved after editing one of ours: TMX (XML) and Tiled JSON
// (.tmj / .json). External tilesets (.tsx, or JSON .tsj / .json) are read through ReadTileset
// and may be in either format. Every refusal names FileName and, where the file is at fault, the
// line and column, the element or the cell. Files above TiledMapMaxFileSize are refused unread.

#include <cstdint>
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

// Reads the external tileset Source through ReadTileset and gives it FirstGid; the error says
// which tileset file of which map was at fault.
Result<TTiledTileset> ReadExternalTileset(const std::string& Source, int64_t FirstGid,
                                          const std::string& FileName,
                                          const TTilesetFileReader& ReadTileset);

}  // namespace vormel
