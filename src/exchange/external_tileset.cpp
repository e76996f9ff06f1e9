/*
 * Resolves the tileset files a map names, parsing each distinct path at most once and keeping the
 * outcome, failure included, in Parsed. Read gives the caller a copy carrying its own first GID
 * and source string, so a map may name one file several times with different GIDs. ReadAndParse
 * fetches the bytes, picks the XML or JSON parser by content and words each failure for the map.
 * BytesParsed adds up across files, so the size cap holds for all of them together.
 */
#include <cctype>
#include <filesystem>

#include "exchange/tiled_readers.h"
#include "text/count_format.h"

namespace vormel {

Result<TTiledTileset> TExternalTilesets::Read(const std::string& Source, int64_t FirstGid) {
    // The path is normalised as text only, so "a/../t.tsx" and "t.tsx" share one entry.
    const std::string Key = std::filesystem::path(Source).lexically_normal().generic_string();
    auto Found = Parsed.find(Key);
    if (Found == Parsed.end()) Found = Parsed.emplace(Key, ReadAndParse(Source)).first;
    if (!Found->second) return Found->second.failure();
    TTiledTileset Tileset = Found->second.value();
    Tileset.FirstGid = FirstGid;
    Tileset.Source = Source;
    return Tileset;
}

Result<TTiledTileset> TExternalTilesets::ReadAndParse(const std::string& Source) {
    Result<std::vector<uint8_t>> Bytes = ReadTileset(Source);
    if (!Bytes) {
        return Error{CannotImport(
            MapName, "its tileset file \"" + Source + "\" cannot be read: " + Bytes.error())};
    }
    const std::vector<uint8_t>& Data = Bytes.value();
    // Comparing with the remaining room avoids a sum that could overflow; adding only after this
    // test keeps the subtraction from wrapping.
    if (Data.size() > TiledMapMaxFileSize - BytesParsed) {
        return Error{CannotImport(
            MapName, "its tileset files hold more than " + FormatCount(TiledMapMaxFileSize) +
                         " bytes together, more than a map may name (at \"" + Source + "\")")};
    }
    BytesParsed += Data.size();
    size_t First = 0;
    while (First < Data.size() && std::isspace(Data[First])) ++First;
    // Tiled writes a tileset as XML (.tsx) or JSON (.tsj, .json); a map of either format may
    // name either.
    const bool Json = First < Data.size() && Data[First] == '{';
    Result<TTiledTileset> Tileset =
        Json ? ParseJsonTileset(Data, Source) : ParseTsxTileset(Data, Source);
    if (!Tileset) return Error{CannotImport(MapName, Tileset.error())};
    // The map keeps a copy for each time it names the file: only short names are copied.
    if (Tileset.value().Name.size() > TiledMaxNameBytes ||
        Tileset.value().Image.size() > TiledMaxNameBytes) {
        return Error{CannotImport(MapName, "its tileset file \"" + Source +
                                               "\" gives a name or a picture name longer than " +
                                               FormatCount(TiledMaxNameBytes) + " bytes")};
    }
    return Tileset;
}

}  // namespace vormel
