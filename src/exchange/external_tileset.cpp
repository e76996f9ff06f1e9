#include <cctype>

#include "exchange/tiled_readers.h"

namespace vormel {

Result<TTiledTileset> ReadExternalTileset(const std::string& Source, int64_t FirstGid,
                                          const std::string& FileName,
                                          const TTilesetFileReader& ReadTileset) {
    Result<std::vector<uint8_t>> Bytes = ReadTileset(Source);
    if (!Bytes) {
        return Error{CannotImport(
            FileName, "its tileset file \"" + Source + "\" cannot be read: " + Bytes.error())};
    }
    const std::vector<uint8_t>& Data = Bytes.value();
    size_t First = 0;
    while (First < Data.size() && std::isspace(Data[First])) ++First;
    // Tiled writes a tileset as XML (.tsx) or JSON (.tsj, .json); a map of either format may
    // name either.
    const bool Json = First < Data.size() && Data[First] == '{';
    Result<TTiledTileset> Tileset =
        Json ? ParseJsonTileset(Data, Source) : ParseTsxTileset(Data, Source);
    if (!Tileset) return Error{CannotImport(FileName, Tileset.error())};
    Tileset.value().FirstGid = FirstGid;
    Tileset.value().Source = Source;
    return Tileset;
}

}  // namespace vormel
