// TMX maps and TSX tilesets with Qt's streaming XML reader: the file is read once, element by
// element, and everything but the map's attributes, properties, tilesets and tile layers is
// skipped unread.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include "exchange/layer_data.h"
#include "exchange/tiled_readers.h"
#include "map/tile_entry.h"
#include "text/count_format.h"

namespace vormel {

namespace {

// Qt's own wording of a syntax error, without its closing full stop.
std::string QtProblem(const QXmlStreamReader& Reader) {
    std::string Problem = Reader.errorString().toStdString();
    while (!Problem.empty() && Problem.back() == '.') Problem.pop_back();
    return Problem;
}

class TTmxParser {
public:
    TTmxParser(std::span<const uint8_t> Bytes, const std::string& FileName,
               const TTilesetFileReader* ReadTileset)
        : Data(QByteArray::fromRawData(reinterpret_cast<const char*>(Bytes.data()),
                                       static_cast<qsizetype>(Bytes.size()))),
          Reader(Data),
          FileName(FileName),
          ReadTileset(ReadTileset) {}

    Result<TTiledMap> ParseMap() {
        if (auto Failed = OpenRoot("map")) return Error{*Failed};
        TTiledMap Map;
        Map.Orientation = Text("orientation");
        if (auto Failed = ReadNumbers({{"width", &Map.Width},
                                       {"height", &Map.Height},
                                       {"tilewidth", &Map.TileWidth},
                                       {"tileheight", &Map.TileHeight}})) {
            return Error{*Failed};
        }
        Map.Infinite = Text("infinite") == "1";
        while (Reader.readNextStartElement()) {
            const QStringView Name = Reader.name();
            std::optional<std::string> Failed;
            if (Name == u"properties") {
                Failed = ParseProperties(Map.Properties);
            } else if (Name == u"tileset") {
                Failed = ParseMapTileset(Map);
            } else if (Name == u"layer" || Name == u"group") {
                Failed = ParseLayer(Map, 0);
            } else {
                Failed = Skip(Map);
            }
            if (Failed) return Error{*Failed};
        }
        if (auto Failed = Finish()) return Error{*Failed};
        return Map;
    }

    Result<TTiledTileset> ParseTileset() {
        if (auto Failed = OpenRoot("tileset")) return Error{*Failed};
        TTiledTileset Tileset;
        if (auto Failed = ReadTilesetAttributes(Tileset)) return Error{*Failed};
        Reader.skipCurrentElement();
        if (auto Failed = Finish()) return Error{*Failed};
        return Tileset;
    }

private:
    std::string Where() const {
        return "line " + std::to_string(Reader.lineNumber()) + ", column " +
               std::to_string(Reader.columnNumber());
    }

    // A map's refusal is complete; a tileset file's is completed by the map that names it.
    std::string Fail(const std::string& Problem) const {
        const std::string At = Where() + ": " + Problem;
        if (ReadTileset == nullptr) return "the tileset file \"" + FileName + "\", " + At;
        return CannotImport(FileName, At);
    }

    std::string Text(const char* Attribute) const {
        return Reader.attributes().value(QString::fromLatin1(Attribute)).toString().toStdString();
    }

    std::string ElementName() const { return Reader.name().toString().toStdString(); }

    struct TNumberField {
        const char* Attribute;
        int64_t* Value;
    };

    // Whole-number attributes; a missing one stays 0, which the checks refuse where it matters.
    std::optional<std::string> ReadNumbers(std::initializer_list<TNumberField> Fields) {
        for (const TNumberField& Field : Fields) {
            const QStringView Value =
                Reader.attributes().value(QString::fromLatin1(Field.Attribute));
            if (Value.isNull()) continue;
            bool Ok = false;
            const qlonglong Number = Value.toLongLong(&Ok);
            if (!Ok || Number < -(int64_t{1} << 40) || Number > (int64_t{1} << 40)) {
                return Fail("the attribute " + std::string(Field.Attribute) + " of <" +
                            ElementName() + "> is \"" + Value.toString().toStdString() +
                            "\", not a whole number");
            }
            *Field.Value = Number;
        }
        return std::nullopt;
    }

    // The prologue may hold the XML declaration, comments and blanks, but no document type:
    // Tiled never writes one, and its entities are the XML reader's way to unbounded work.
    std::optional<std::string> OpenRoot(const char* Root) {
        while (!Reader.atEnd()) {
            const QXmlStreamReader::TokenType Token = Reader.readNext();
            if (Token == QXmlStreamReader::DTD) {
                return Fail("the file declares a document type, which Tiled never writes");
            }
            if (Token == QXmlStreamReader::StartElement) {
                if (Reader.name() != QString::fromLatin1(Root)) {
                    return Fail("the file's first element is <" + ElementName() + ">, not <" +
                                Root + ">");
                }
                return std::nullopt;
            }
        }
        if (Reader.hasError()) return Fail(QtProblem(Reader));
        return Fail(std::string("the file has no <") + Root + "> element");
    }

    std::optional<std::string> Finish() {
        while (!Reader.atEnd()) {
            if (Reader.readNext() == QXmlStreamReader::DTD) {
                return Fail("the file declares a document type, which Tiled never writes");
            }
        }
        if (Reader.hasError()) return Fail(QtProblem(Reader));
        return std::nullopt;
    }

    std::optional<std::string> ReaderError() const {
        if (Reader.hasError()) return Fail(QtProblem(Reader));
        return std::nullopt;
    }

    std::optional<std::string> Skip(TTiledMap&) {
        Reader.skipCurrentElement();
        return ReaderError();
    }

    std::optional<std::string> ParseProperties(std::vector<TTiledProperty>& Properties) {
        while (Reader.readNextStartElement()) {
            if (Reader.name() != u"property") {
                Reader.skipCurrentElement();
                continue;
            }
            if (Properties.size() == TiledMaxProperties) {
                return Fail("the map has more than " + FormatCount(TiledMaxProperties) +
                            " properties");
            }
            TTiledProperty Property{Text("name"), Text("type"), Text("value")};
            if (Property.Type.empty()) Property.Type = "string";
            const bool InText = Reader.attributes().value(QLatin1String("value")).isNull();
            // A string of several lines is the element's text; a class property's members
            // are nested properties, which a map of ours does not need.
            const QString Body = Reader.readElementText(QXmlStreamReader::SkipChildElements);
            if (InText) Property.Value = Body.toStdString();
            if (auto Failed = ReaderError()) return Failed;
            Properties.push_back(std::move(Property));
        }
        return ReaderError();
    }

    std::optional<std::string> ReadTilesetAttributes(TTiledTileset& Tileset) {
        Tileset.Name = Text("name");
        return ReadNumbers({{"tilecount", &Tileset.TileCount},
                            {"columns", &Tileset.Columns},
                            {"tilewidth", &Tileset.TileWidth},
                            {"tileheight", &Tileset.TileHeight}});
    }

    std::optional<std::string> ParseMapTileset(TTiledMap& Map) {
        if (Map.Tilesets.size() == TiledMaxTilesets) {
            return Fail("the map has more than " + std::to_string(TiledMaxTilesets) + " tilesets");
        }
        TTiledTileset Tileset;
        if (auto Failed = ReadNumbers({{"firstgid", &Tileset.FirstGid}})) return Failed;
        const std::string Source = Text("source");
        if (!Source.empty()) {
            if (ReadTileset == nullptr) {
                return Fail("a tileset file names another tileset file \"" + Source + "\"");
            }
            Result<TTiledTileset> External =
                ReadExternalTileset(Source, Tileset.FirstGid, FileName, *ReadTileset);
            if (!External) return External.error();
            Tileset = External.value();
        } else if (auto Failed = ReadTilesetAttributes(Tileset)) {
            return Failed;
        }
        Map.Tilesets.push_back(std::move(Tileset));
        Reader.skipCurrentElement();
        return ReaderError();
    }

    std::optional<std::string> ParseLayer(TTiledMap& Map, int Depth) {
        if (++LayerCount > TiledMaxLayers) {
            return Fail("the map has more than " + std::to_string(TiledMaxLayers) + " layers");
        }
        if (Reader.name() == u"group") {
            if (Depth == TiledMaxNesting) {
                return Fail("the map's groups are nested more than " +
                            std::to_string(TiledMaxNesting) + " deep");
            }
            while (Reader.readNextStartElement()) {
                const QStringView Name = Reader.name();
                std::optional<std::string> Failed;
                if (Name == u"layer" || Name == u"group") {
                    Failed = ParseLayer(Map, Depth + 1);
                } else {
                    Failed = Skip(Map);
                }
                if (Failed) return Failed;
            }
            return ReaderError();
        }
        if (++Map.TileLayers > 1) return Skip(Map);
        Map.LayerName = Text("name");
        if (auto Failed = ReadNumbers({{"width", &Map.LayerWidth}, {"height", &Map.LayerHeight}})) {
            return Failed;
        }
        while (Reader.readNextStartElement()) {
            if (Reader.name() != u"data") {
                Reader.skipCurrentElement();
                continue;
            }
            if (auto Failed = ParseData(Map)) return Failed;
        }
        return ReaderError();
    }

    std::optional<std::string> ParseData(TTiledMap& Map) {
        // Only a layer of the map's own size is decoded; the checks refuse any other size.
        if (Map.Infinite || Map.LayerWidth != MapColumns || Map.LayerHeight != MapRows ||
            !Map.Gids.empty()) {
            return Skip(Map);
        }
        const std::string Encoding = Text("encoding");
        const std::string Compression = Text("compression");
        const size_t Cells = MapCells;
        if (Encoding.empty()) return ParseTileElements(Map, Cells);
        if (Encoding != "csv" && Encoding != "base64") {
            return Fail("the layer's data has the encoding \"" + Encoding +
                        "\", which Tiled does not write");
        }
        const std::string Body =
            Reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toStdString();
        if (auto Failed = ReaderError()) return Failed;
        Result<std::vector<uint32_t>> Gids = Encoding == "csv"
                                                 ? ParseCsvGids(Body, Cells)
                                                 : DecodeBase64Gids(Body, Compression, Cells);
        if (!Gids) return Fail(Gids.error());
        Map.Gids = std::move(Gids.value());
        return std::nullopt;
    }

    // The old XML layer format: one <tile gid="..."/> per cell.
    std::optional<std::string> ParseTileElements(TTiledMap& Map, size_t Cells) {
        std::vector<uint32_t> Gids;
        Gids.reserve(Cells);
        while (Reader.readNextStartElement()) {
            if (Reader.name() != u"tile") {
                return Fail("the layer's data holds a <" + ElementName() +
                            ">, which Tiled does not write there");
            }
            if (Gids.size() == Cells) {
                return Fail("the layer's data holds more than its " + FormatCount(Cells) +
                            " cells");
            }
            uint32_t Gid = 0;
            const QStringView Value = Reader.attributes().value(QLatin1String("gid"));
            if (!Value.isNull()) {
                bool Ok = false;
                Gid = Value.toUInt(&Ok);
                if (!Ok) {
                    return Fail("the GID of cell " + std::to_string(Gids.size()) + " is \"" +
                                Value.toString().toStdString() + "\", not a number");
                }
            }
            Gids.push_back(Gid);
            Reader.skipCurrentElement();
        }
        if (auto Failed = ReaderError()) return Failed;
        if (Gids.size() != Cells) {
            return Fail("the layer's data holds " + FormatCount(Gids.size()) +
                        " cells instead of " + FormatCount(Cells));
        }
        Map.Gids = std::move(Gids);
        return std::nullopt;
    }

    QByteArray Data;
    QXmlStreamReader Reader;
    const std::string& FileName;
    const TTilesetFileReader* ReadTileset;
    size_t LayerCount = 0;
};

}  // namespace

Result<TTiledMap> ParseTmxMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                              const TTilesetFileReader& ReadTileset) {
    if (Bytes.size() > TiledMapMaxFileSize) {
        return Error{CannotImport(FileName, "the file " + FileTooLargeProblem(Bytes.size()))};
    }
    TTmxParser Parser(Bytes, FileName, &ReadTileset);
    return Parser.ParseMap();
}

Result<TTiledTileset> ParseTsxTileset(std::span<const uint8_t> Bytes, const std::string& Source) {
    if (Bytes.size() > TiledMapMaxFileSize) {
        return Error{"the tileset file \"" + Source + "\" " + FileTooLargeProblem(Bytes.size())};
    }
    TTmxParser Parser(Bytes, Source, nullptr);
    return Parser.ParseTileset();
}

Result<TTiledImport> ReadTmxMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                const TTilesetFileReader& ReadTileset) {
    Result<TTiledMap> Map = ParseTmxMap(Bytes, FileName, ReadTileset);
    if (!Map) return Error{Map.error()};
    return PlanesOfTiledMap(Map.value(), FileName);
}

}  // namespace vormel
