// Tiled JSON maps (.tmj, .json) and JSON tilesets (.tsj) with Qt's JSON document: the file is
// held as one document, which its size cap keeps small.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <cmath>

#include "exchange/layer_data.h"
#include "exchange/tiled_readers.h"
#include "map/tile_entry.h"
#include "text/count_format.h"

namespace vormel {

namespace {

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

// Qt's own wording of a syntax error, without a closing full stop.
std::string QtProblem(const QJsonParseError& Problem) {
    std::string Text = Problem.errorString().toStdString();
    while (!Text.empty() && Text.back() == '.') Text.pop_back();
    return Text;
}

// Where a refusal points: "the map", "layer 2", "tileset 3", each with its member name.
struct TJsonPlace {
    std::string What;
};

// Serves both maps and tileset files: a null ReadTileset marks a tileset file and changes how Fail
// words its errors. Open must come first, and its object then goes to ParseMap or ParseTileset.
// LayerCount is not reset between calls, so each map needs a parser of its own.
class TJsonParser {
public:
    TJsonParser(const std::string& FileName, TExternalTilesets* ReadTileset)
        : FileName(FileName), ReadTileset(ReadTileset) {}

    Result<QJsonObject> Open(std::span<const uint8_t> Bytes, const char* Kind) {
        // The byte array wraps the caller's memory without copying it, so Bytes has to stay alive
        // until fromJson is done.
        const QByteArray Data = QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()),
                                                        static_cast<qsizetype>(Bytes.size()));
        QJsonParseError Problem;
        const QJsonDocument Document = QJsonDocument::fromJson(Data, &Problem);
        if (Problem.error != QJsonParseError::NoError) {
            // Qt reports the error as a byte offset, which Position turns into a line and column.
            return Error{Fail(Position(Bytes, static_cast<size_t>(Problem.offset)) + ": " +
                              QtProblem(Problem))};
        }
        // Valid JSON may also have an array at its top level, and member lookups need an object.
        if (!Document.isObject()) return Error{Fail(std::string("the file holds no ") + Kind)};
        return Document.object();
    }

    // Stops at the first failure and returns only that. Orientation, sizes and the infinite flag
    // are stored as read, without being judged here.
    Result<TTiledMap> ParseMap(const QJsonObject& Root) {
        TTiledMap Map;
        const TJsonPlace Place{"the map"};
        // A file without "type" is accepted as a map; a "type" that is not a string reads as empty
        // text and is refused.
        if (Root.contains("type") && Root["type"].toString() != "map") {
            return Error{Fail("the file holds a Tiled " + Root["type"].toString().toStdString() +
                              ", not a map")};
        }
        Map.Orientation = Root["orientation"].toString().toStdString();
        // Each key is paired with the address of its field, so one call to Number both checks and
        // stores it.
        for (auto [Key, Value] : {std::pair{"width", &Map.Width},
                                  {"height", &Map.Height},
                                  {"tilewidth", &Map.TileWidth},
                                  {"tileheight", &Map.TileHeight}}) {
            if (auto Failed = Number(Root, Place, Key, *Value)) return Error{*Failed};
        }
        Map.Infinite = Root["infinite"].toBool(false);
        if (auto Failed = ParseProperties(Root, Map.Properties)) return Error{*Failed};
        const QJsonArray Tilesets = Root["tilesets"].toArray();
        // The count is checked before the loop, so a list that is too long causes no tileset file
        // to be read.
        if (static_cast<size_t>(Tilesets.size()) > TiledMaxTilesets) {
            return Error{
                Fail("the map has more than " + std::to_string(TiledMaxTilesets) + " tilesets")};
        }
        for (qsizetype I = 0; I < Tilesets.size(); ++I) {
            Result<TTiledTileset> Tileset = ParseMapTileset(Tilesets[I].toObject(), I);
            if (!Tileset) return Tileset.failure();
            Map.Tilesets.push_back(std::move(Tileset.value()));
        }
        if (auto Failed = ParseLayers(Root["layers"].toArray(), Map, 0)) return Error{*Failed};
        return Map;
    }

    // Used for tilesets embedded in a map and for those in their own file. FirstGid is left alone
    // because it belongs to the map: ParseMapTileset or TExternalTilesets::Read fills it in.
    Result<TTiledTileset> ParseTileset(const QJsonObject& Object, const TJsonPlace& Place) {
        TTiledTileset Tileset;
        Tileset.Name = Object["name"].toString().toStdString();
        Tileset.Image = Object["image"].toString().toStdString();
        for (auto [Key, Value] : {std::pair{"tilecount", &Tileset.TileCount},
                                  {"columns", &Tileset.Columns},
                                  {"tilewidth", &Tileset.TileWidth},
                                  {"tileheight", &Tileset.TileHeight}}) {
            if (auto Failed = Number(Object, Place, Key, *Value)) return Error{*Failed};
        }
        return Tileset;
    }

private:
    static std::string Position(std::span<const uint8_t> Bytes, size_t Offset) {
        size_t Line = 1, Column = 1;
        for (size_t I = 0; I < Offset && I < Bytes.size(); ++I) {
            if (Bytes[I] == '\n') {
                ++Line;
                Column = 1;
            } else {
                ++Column;
            }
        }
        return "line " + std::to_string(Line) + ", column " + std::to_string(Column);
    }

    // A map's refusal is complete; a tileset file's is completed by the map that names it.
    std::string Fail(const std::string& Problem) const {
        if (ReadTileset == nullptr) return "the tileset file " + Quoted(FileName) + ", " + Problem;
        return CannotImport(FileName, Problem);
    }

    // A whole-number member; a missing one stays 0, which the checks refuse where it matters.
    std::optional<std::string> Number(const QJsonObject& Object, const TJsonPlace& Place,
                                      const char* Key, int64_t& Value) const {
        const QJsonValue Member = Object[QString::fromLatin1(Key)];
        if (Member.isUndefined()) return std::nullopt;
        // A member that is present but not a number, null included, becomes NaN here and is
        // refused below.
        const double Number = Member.toDouble(std::nan(""));
        // The comparison is negated so that NaN fails it too. The bound of 2^40 in either
        // direction keeps the cast to int64_t in range and the double exact. So 16 and -3 pass,
        // while 16.5 and the string "16" are refused.
        if (!Member.isDouble() || !(std::fabs(Number) <= double(int64_t{1} << 40)) ||
            Number != std::floor(Number)) {
            return Fail(Place.What + ": " + Quoted(Key) + " is not a whole number");
        }
        Value = static_cast<int64_t>(Number);
        return std::nullopt;
    }

    // Turns a property value of any JSON type into text. Null, arrays, objects and a missing value
    // give empty text rather than an error.
    static std::string ValueText(const QJsonValue& Value) {
        if (Value.isString()) return Value.toString().toStdString();
        if (Value.isBool()) return Value.toBool() ? "true" : "false";
        if (Value.isDouble()) {
            const double Number = Value.toDouble();
            // Whole numbers are printed through an integer because QString::number keeps six
            // significant digits by default: 1000000 would come out as "1e+06". The limit of 1e15
            // keeps the cast in range.
            if (Number == std::floor(Number) && std::fabs(Number) < 1e15) {
                return std::to_string(static_cast<int64_t>(Number));
            }
            return QString::number(Number).toStdString();
        }
        return "";
    }

    // Appends in file order and keeps duplicates. A property without a "type" is read as a string,
    // and an item that is not an object gives a property with an empty name.
    std::optional<std::string> ParseProperties(const QJsonObject& Object,
                                               std::vector<TTiledProperty>& Properties) const {
        const QJsonArray List = Object["properties"].toArray();
        if (static_cast<size_t>(List.size()) > TiledMaxProperties) {
            return Fail("the map has more than " + FormatCount(TiledMaxProperties) + " properties");
        }
        for (const QJsonValue& Item : List) {
            const QJsonObject Property = Item.toObject();
            TTiledProperty Read{Property["name"].toString().toStdString(),
                                Property["type"].toString("string").toStdString(),
                                ValueText(Property["value"])};
            Properties.push_back(std::move(Read));
        }
        return std::nullopt;
    }

    // Index counts from 0, while messages count tilesets from 1. A tileset without a "source" is
    // embedded and parsed on the spot; one with a source goes through the shared reader, which
    // sets the first GID on its copy.
    Result<TTiledTileset> ParseMapTileset(const QJsonObject& Object, qsizetype Index) {
        const TJsonPlace Place{"tileset " + std::to_string(Index + 1)};
        int64_t FirstGid = 0;
        if (auto Failed = Number(Object, Place, "firstgid", FirstGid)) return Error{*Failed};
        const std::string Source = Object["source"].toString().toStdString();
        if (Source.empty()) {
            Result<TTiledTileset> Tileset = ParseTileset(Object, Place);
            if (Tileset) Tileset.value().FirstGid = FirstGid;
            return Tileset;
        }
        if (ReadTileset == nullptr) {
            return Error{Fail("a tileset file names another tileset file " + Quoted(Source))};
        }
        return ReadTileset->Read(Source, FirstGid);
    }

    // Walks the layers depth first in file order, so the first tile layer may well lie inside a
    // group. Depth is 0 for the map's own list and one more for each group entered; the limit
    // bounds the recursion.
    std::optional<std::string> ParseLayers(const QJsonArray& Layers, TTiledMap& Map, int Depth) {
        if (Depth == TiledMaxNesting) {
            return Fail("the map's groups are nested more than " + std::to_string(TiledMaxNesting) +
                        " deep");
        }
        for (const QJsonValue& Item : Layers) {
            // The count is a member rather than a local, so it covers the layers of all groups
            // together. Groups and layers of other kinds count as well.
            if (++LayerCount > TiledMaxLayers) {
                return Fail("the map has more than " + std::to_string(TiledMaxLayers) + " layers");
            }
            const QJsonObject Layer = Item.toObject();
            const QString Type = Layer["type"].toString();
            if (Type == "group") {
                if (auto Failed = ParseLayers(Layer["layers"].toArray(), Map, Depth + 1)) {
                    return Failed;
                }
            } else if (Type == "tilelayer" && ++Map.TileLayers == 1) {
                // Map.TileLayers goes up for each tile layer met, but only the first, which brings
                // it to 1, is parsed. Later ones are counted without their data being looked at.
                if (auto Failed = ParseTileLayer(Layer, Map)) return Failed;
            }
        }
        return std::nullopt;
    }

    // The name and size are stored before the size test, so they are known even when the cells are
    // skipped. In that case the result is still a success and Map.Gids stays as it was.
    std::optional<std::string> ParseTileLayer(const QJsonObject& Layer, TTiledMap& Map) const {
        Map.LayerName = Layer["name"].toString().toStdString();
        const TJsonPlace Place{"the tile layer " + Quoted(Map.LayerName)};
        if (auto Failed = Number(Layer, Place, "width", Map.LayerWidth)) return Failed;
        if (auto Failed = Number(Layer, Place, "height", Map.LayerHeight)) return Failed;
        // Only a layer of the map's own size is decoded; the checks refuse any other size.
        if (Map.Infinite || Map.LayerWidth != MapColumns || Map.LayerHeight != MapRows) {
            return std::nullopt;
        }
        const size_t Cells = MapCells;
        const QJsonValue Data = Layer["data"];
        // A layer without "encoding" holds a plain JSON array, which is handled under the name
        // "csv".
        const QString Encoding = Layer["encoding"].toString("csv");
        Result<std::vector<uint32_t>> Gids = std::vector<uint32_t>{};
        // Encoding and JSON type have to agree: base64 needs a string and csv an array, and any
        // other pairing is refused below.
        if (Encoding == "base64" && Data.isString()) {
            Gids = DecodeBase64Gids(Data.toString().toStdString(),
                                    Layer["compression"].toString().toStdString(), Cells);
        } else if (Encoding == "csv" && Data.isArray()) {
            Gids = GidsOfArray(Data.toArray(), Cells);
        } else {
            return Fail(Place.What + " has data Tiled does not write (encoding " +
                        Quoted(Encoding.toStdString()) + ")");
        }
        // Neither decoder knows the file name, so Fail adds it here.
        if (!Gids) return Fail(Gids.error());
        Map.Gids = std::move(Gids.value());
        return std::nullopt;
    }

    static Result<std::vector<uint32_t>> GidsOfArray(const QJsonArray& Array, size_t Cells) {
        // Checking the length first means the vector is sized by the expected cell count, and each
        // index in the loop lies within the array.
        if (static_cast<size_t>(Array.size()) != Cells) {
            return Error{"the layer's data holds " +
                         FormatCount(static_cast<uint64_t>(Array.size())) + " cells instead of " +
                         FormatCount(Cells)};
        }
        std::vector<uint32_t> Gids(Cells);
        for (size_t I = 0; I < Cells; ++I) {
            const QJsonValue Item = Array[static_cast<qsizetype>(I)];
            const double Number = Item.toDouble(-1);
            // The range is the full 32 bits because Tiled keeps flip flags in the top bits of a
            // GID: 2147483649, tile 1 flipped horizontally, passes with its flag intact. Doubles
            // hold all these integers exactly, so the cast loses nothing. An item that is not a
            // number is refused, not read as an empty cell.
            if (!Item.isDouble() || !(Number >= 0 && Number <= 4294967295.0) ||
                Number != std::floor(Number)) {
                return Error{"the GID of cell " + std::to_string(I) +
                             " is not a number from 0 to "
                             "4,294,967,295"};
            }
            Gids[I] = static_cast<uint32_t>(Number);
        }
        return Gids;
    }

    // Refers to the caller's string, which must outlive the parser.
    const std::string& FileName;
    TExternalTilesets* ReadTileset;  // null: this is a tileset file
    size_t LayerCount = 0;
};

}  // namespace

// Parses a map without converting it to planes. The size is checked before Qt builds a document,
// which takes memory of its own.
Result<TTiledMap> ParseTiledJsonMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                    const TTilesetFileReader& ReadTileset) {
    if (Bytes.size() > TiledMapMaxFileSize) {
        return Error{CannotImport(FileName, "the file " + FileTooLargeProblem(Bytes.size()))};
    }
    // Created for each call, so the parsed files and the byte total cover one map. It is declared
    // before the parser, which keeps a pointer to it.
    TExternalTilesets Tilesets(ReadTileset, FileName);
    TJsonParser Parser(FileName, &Tilesets);
    Result<QJsonObject> Root = Parser.Open(Bytes, "map");
    if (!Root) return Root.failure();
    return Parser.ParseMap(Root.value());
}

// Parses one tileset file on its own. Its errors name only that file;
// TExternalTilesets::ReadAndParse adds the map's name. The result has no first GID yet.
Result<TTiledTileset> ParseJsonTileset(std::span<const uint8_t> Bytes, const std::string& Source) {
    if (Bytes.size() > TiledMapMaxFileSize) {
        return Error{"the tileset file " + Quoted(Source) + " " +
                     FileTooLargeProblem(Bytes.size())};
    }
    TJsonParser Parser(Source, nullptr);
    Result<QJsonObject> Root = Parser.Open(Bytes, "tileset");
    if (!Root) return Root.failure();
    return Parser.ParseTileset(Root.value(), TJsonPlace{"the tileset"});
}

// Parses the map, then hands it to PlanesOfTiledMap under the same file name. A parse failure is
// returned unchanged, as its message already names the file.
Result<TTiledImport> ReadTiledJsonMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                      const TTilesetFileReader& ReadTileset) {
    Result<TTiledMap> Map = ParseTiledJsonMap(Bytes, FileName, ReadTileset);
    if (!Map) return Map.failure();
    return PlanesOfTiledMap(Map.value(), FileName);
}

}  // namespace vormel
