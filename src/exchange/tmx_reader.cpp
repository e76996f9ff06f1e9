// TMX maps and TSX tilesets through our pull reader over expat: the file is read once, element
// by element, and everything but the map's attributes, properties, tilesets and tile layers is
// skipped unread.

#include <QString>

#include "exchange/layer_data.h"
#include "exchange/tiled_readers.h"
#include "exchange/xml_reader.h"
#include "map/tile_entry.h"
#include "text/count_format.h"

namespace vormel {

namespace {

using TToken = TXmlReader::TToken;

// The reader's fault in the words of a refusal.
std::string ReaderProblem(const TXmlReader& Reader) {
    // The limits quoted here are the ones TTmxParser hands to the reader, so message and check
    // agree. Any other fault is passed on in the reader's own words.
    switch (Reader.FaultKind()) {
        case TXmlReader::TFault::DocumentType:
            return "the file declares a document type, which Tiled never writes";
        case TXmlReader::TFault::TooManyAttributes:
            return "the element <" + Reader.FaultDetail() + "> has more than " +
                   std::to_string(TiledMaxAttributes) + " attributes, which Tiled never writes";
        case TXmlReader::TFault::TooManyNames:
            return "at the element <" + Reader.FaultDetail() + ">, the file has used more than " +
                   FormatCount(TiledMaxNames) +
                   " different names of elements and attributes, which Tiled never does";
        case TXmlReader::TFault::TooDeep:
            return "the element <" + Reader.FaultDetail() + "> lies more than " +
                   std::to_string(TiledMaxElementDepth) +
                   " elements deep, which Tiled never writes";
        default:
            return Reader.FaultDetail();
    }
}

// Whole numbers as the earlier reader took them: blanks around the digits and a sign allowed.
std::optional<int64_t> WholeNumber(std::string_view Text) {
    // Ok is what tells a real 0 from text that is no number, since toLongLong returns 0 for both.
    // Empty text counts as no number.
    bool Ok = false;
    const qlonglong Number =
        QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toLongLong(&Ok);
    if (!Ok) return std::nullopt;
    return Number;
}

// GIDs need the full unsigned range because the mirroring flags sit in the top bits: tile 1
// mirrored left to right is 2147483649, which a signed 32-bit parse would refuse.
std::optional<uint32_t> UnsignedNumber(std::string_view Text) {
    bool Ok = false;
    const uint Number =
        QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toUInt(&Ok);
    if (!Ok) return std::nullopt;
    return Number;
}

// Parses one file, either a map or a tileset file, in a single forward pass. The steps that can
// fail return nothing on success, or the finished refusal text, which callers hand up unchanged.
// An element's method starts with the reader on its start tag, takes the attributes first, and
// then reads on to its end, so that the caller's loop continues with the next sibling. Use an
// object for one ParseMap or one ParseTileset call, since the reader is not rewound.
class TTmxParser {
public:
    // FileName and ReadTileset are kept by reference and pointer, so both must outlive the parser.
    TTmxParser(std::span<const uint8_t> Bytes, const std::string& FileName,
               TExternalTilesets* ReadTileset)
        : Reader(Bytes, {TiledMaxAttributes, TiledMaxElementDepth, TiledMaxNames}),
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
        // Set before the children are read, because ParseData consults it to decide whether to
        // decode the cells.
        Map.Infinite = Text("infinite") == "1";
        while (Reader.ReadNextStartElement()) {
            // Name refers to the reader's own string, so it serves to pick the branch and is not
            // used after a parse call has moved the reader on.
            const std::string& Name = Reader.Name();
            std::optional<std::string> Failed;
            if (Name == "properties") {
                Failed = ParseProperties(Map.Properties);
            } else if (Name == "tileset") {
                Failed = ParseMapTileset(Map);
            } else if (Name == "layer" || Name == "group") {
                Failed = ParseLayer(Map, 0);
            } else {
                Failed = Skip(Map);
            }
            if (Failed) return Error{*Failed};
        }
        // The loop above also ends when the reader meets a fault; Finish turns that into a
        // refusal, so a broken file is not returned as a shorter map.
        if (auto Failed = Finish()) return Error{*Failed};
        return Map;
    }

    // FirstGid stays 0 here, as a tileset file does not know it; it comes from the map that names
    // the file.
    Result<TTiledTileset> ParseTileset() {
        if (auto Failed = OpenRoot("tileset")) return Error{*Failed};
        TTiledTileset Tileset;
        if (auto Failed = ReadTilesetAttributes(Tileset)) return Error{*Failed};
        // This call reports no fault itself; Finish, right after it, does.
        ReadTilesetImage(Tileset);
        if (auto Failed = Finish()) return Error{*Failed};
        return Tileset;
    }

private:
    std::string Where() const {
        return "line " + std::to_string(Reader.Line()) + ", column " +
               std::to_string(Reader.Column());
    }

    // A map's refusal is complete; a tileset file's is completed by the map that names it.
    std::string Fail(const std::string& Problem) const {
        // The position is where the reader stands now, so Fail has to be called before reading on
        // if the message is to point at the faulty element.
        const std::string At = Where() + ": " + Problem;
        if (ReadTileset == nullptr) return "the tileset file \"" + FileName + "\", " + At;
        return CannotImport(FileName, At);
    }

    // A missing attribute and an empty one both come out as "". Code that must tell them apart, as
    // ReadNumbers and ParseProperties do, asks the reader directly.
    std::string Text(const char* Attribute) const {
        return std::string(Reader.Attribute(Attribute).value_or(""));
    }

    const std::string& ElementName() const { return Reader.Name(); }

    struct TNumberField {
        const char* Attribute;
        int64_t* Value;
    };

    // Whole-number attributes; a missing one stays 0, which the checks refuse where it matters.
    std::optional<std::string> ReadNumbers(std::initializer_list<TNumberField> Fields) {
        for (const TNumberField& Field : Fields) {
            const std::optional<std::string_view> Value = Reader.Attribute(Field.Attribute);
            // Skipping leaves the field at its former value. An attribute that is present but
            // empty does not pass this way: WholeNumber rejects it.
            if (!Value) continue;
            const std::optional<int64_t> Number = WholeNumber(*Value);
            // The bound of 2^40 on either side leaves ample room in int64_t, so adding a few of
            // these values later cannot overflow.
            if (!Number || *Number < -(int64_t{1} << 40) || *Number > (int64_t{1} << 40)) {
                return Fail("the attribute " + std::string(Field.Attribute) + " of <" +
                            ElementName() + "> is \"" + std::string(*Value) +
                            "\", not a whole number");
            }
            *Field.Value = *Number;
        }
        return std::nullopt;
    }

    // The prologue may hold the XML declaration, comments and blanks, but no document type:
    // Tiled never writes one, and its entities are the XML reader's way to unbounded work. The
    // reader refuses one where it starts.
    std::optional<std::string> OpenRoot(const char* Root) {
        for (;;) {
            // Tokens other than the three tested below, such as comments before the root, just
            // lead to the next turn of the loop.
            const TToken Token = Reader.ReadNext();
            if (Token == TToken::StartElement) {
                if (Reader.Name() != Root) {
                    return Fail("the file's first element is <" + ElementName() + ">, not <" +
                                Root + ">");
                }
                return std::nullopt;
            }
            // A document type arrives here too, as a reader fault that ReaderProblem puts into
            // words.
            if (Token == TToken::Invalid) return Fail(ReaderProblem(Reader));
            if (Token == TToken::EndOfDocument) {
                return Fail(std::string("the file has no <") + Root + "> element");
            }
        }
    }

    // Reads the rest of the file although nothing in it is needed, so that a fault after the last
    // useful element, such as a missing end tag, still refuses the file.
    std::optional<std::string> Finish() {
        TToken Token;
        do {
            Token = Reader.ReadNext();
        } while (Token != TToken::EndOfDocument && Token != TToken::Invalid);
        return ReaderError();
    }

    // ReadNextStartElement returns false both at the end of the parent element and on a fault. The
    // methods that loop over it therefore end with this check, or leave it to their caller.
    std::optional<std::string> ReaderError() const {
        if (Reader.HasFault()) return Fail(ReaderProblem(Reader));
        return std::nullopt;
    }

    std::optional<std::string> Skip(TTiledMap&) {
        Reader.SkipCurrentElement();
        return ReaderError();
    }

    std::optional<std::string> ParseProperties(std::vector<TTiledProperty>& Properties) {
        while (Reader.ReadNextStartElement()) {
            if (Reader.Name() != "property") {
                Reader.SkipCurrentElement();
                continue;
            }
            // Tested before the new property is read: the 1,024th is still accepted and the
            // 1,025th is refused.
            if (Properties.size() == TiledMaxProperties) {
                return Fail("the map has more than " + FormatCount(TiledMaxProperties) +
                            " properties");
            }
            TTiledProperty Property{Text("name"), Text("type"), Text("value")};
            if (Property.Type.empty()) Property.Type = "string";
            // Noted now because reading the element's text moves the reader off the start tag and
            // its attributes. The test is for presence, so value="" stays an empty value and is
            // not replaced by the text.
            const bool InText = !Reader.Attribute("value");
            // A string of several lines is the element's text; a class property's members
            // are nested properties, which a map of ours does not need.
            std::string Body = Reader.ReadElementText(true);
            if (InText) Property.Value = std::move(Body);
            if (auto Failed = ReaderError()) return Failed;
            Properties.push_back(std::move(Property));
        }
        return ReaderError();
    }

    // Shared by the root of a tileset file and a tileset embedded in a map. The firstgid is left
    // out, as it belongs to the map and is read in ParseMapTileset.
    std::optional<std::string> ReadTilesetAttributes(TTiledTileset& Tileset) {
        Tileset.Name = Text("name");
        return ReadNumbers({{"tilecount", &Tileset.TileCount},
                            {"columns", &Tileset.Columns},
                            {"tilewidth", &Tileset.TileWidth},
                            {"tileheight", &Tileset.TileHeight}});
    }

    // The rest of a <tileset>: the source of its <image>, everything else skipped.
    void ReadTilesetImage(TTiledTileset& Tileset) {
        // Takes the source before skipping the element that carries it. If there are several
        // images, the last one stays. A fault just ends the loop, so the caller has to check for
        // it afterwards.
        while (Reader.ReadNextStartElement()) {
            if (Reader.Name() == "image") Tileset.Image = Text("source");
            Reader.SkipCurrentElement();
        }
    }

    std::optional<std::string> ParseMapTileset(TTiledMap& Map) {
        if (Map.Tilesets.size() == TiledMaxTilesets) {
            return Fail("the map has more than " + std::to_string(TiledMaxTilesets) + " tilesets");
        }
        TTiledTileset Tileset;
        // Read before the choice between external and embedded, because both need it. The external
        // case passes it to Read, whose result then replaces the whole of Tileset, FirstGid
        // included.
        if (auto Failed = ReadNumbers({{"firstgid", &Tileset.FirstGid}})) return Failed;
        const std::string Source = Text("source");
        if (!Source.empty()) {
            if (ReadTileset == nullptr) {
                return Fail("a tileset file names another tileset file \"" + Source + "\"");
            }
            Result<TTiledTileset> External = ReadTileset->Read(Source, Tileset.FirstGid);
            // Returned without Fail: the error from Read already says which tileset file of which
            // map was at fault.
            if (!External) return External.error();
            Tileset = External.value();
        } else if (auto Failed = ReadTilesetAttributes(Tileset)) {
            return Failed;
        }
        // Needed in both cases. For an embedded tileset it finds the picture; for an external one
        // the element is normally empty, and the call just moves the reader to its end so that the
        // map's loop can go on.
        ReadTilesetImage(Tileset);
        Map.Tilesets.push_back(std::move(Tileset));
        return ReaderError();
    }

    std::optional<std::string> ParseLayer(TTiledMap& Map, int Depth) {
        // Groups count as well as tile layers, and the counter belongs to the parser, not to one
        // group, so the limit holds for the whole map however the layers are nested.
        if (++LayerCount > TiledMaxLayers) {
            return Fail("the map has more than " + std::to_string(TiledMaxLayers) + " layers");
        }
        if (Reader.Name() == "group") {
            // A group directly in the map has Depth 0, so 32 nested groups use depths 0 to 31 and
            // a 33rd is refused at 32. This also bounds the recursion below.
            if (Depth == TiledMaxNesting) {
                return Fail("the map's groups are nested more than " +
                            std::to_string(TiledMaxNesting) + " deep");
            }
            while (Reader.ReadNextStartElement()) {
                const std::string& Name = Reader.Name();
                std::optional<std::string> Failed;
                if (Name == "layer" || Name == "group") {
                    Failed = ParseLayer(Map, Depth + 1);
                } else {
                    Failed = Skip(Map);
                }
                if (Failed) return Failed;
            }
            return ReaderError();
        }
        // Further tile layers are counted but not read. The count is enough for PlanesOfTiledMap
        // to refuse the map, and the first layer's name, size and cells stay as they were.
        if (++Map.TileLayers > 1) return Skip(Map);
        Map.LayerName = Text("name");
        // The size has to be known before the children are read, since ParseData compares it with
        // the map's.
        if (auto Failed = ReadNumbers({{"width", &Map.LayerWidth}, {"height", &Map.LayerHeight}})) {
            return Failed;
        }
        while (Reader.ReadNextStartElement()) {
            if (Reader.Name() != "data") {
                Reader.SkipCurrentElement();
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
        // No encoding means that the cells are child elements, so this branch must come before the
        // element's text is read.
        if (Encoding.empty()) return ParseTileElements(Map, Cells);
        if (Encoding != "csv" && Encoding != "base64") {
            return Fail("the layer's data has the encoding \"" + Encoding +
                        "\", which Tiled does not write");
        }
        const std::string Body = Reader.ReadElementText(false);
        // Comes before the decoding: text cut short by a reader fault would otherwise be blamed on
        // too few cells or bad base64.
        if (auto Failed = ReaderError()) return Failed;
        Result<std::vector<uint32_t>> Gids = Encoding == "csv"
                                                 ? ParseCsvGids(Body, Cells)
                                                 : DecodeBase64Gids(Body, Compression, Cells);
        // The decoders know neither file nor position, so Fail adds both. The reader has already
        // passed the text, so the position is not that of the bad cell; some of the CSV messages
        // give the cell's number instead.
        if (!Gids) return Fail(Gids.error());
        Map.Gids = std::move(Gids.value());
        return std::nullopt;
    }

    // The old XML layer format: one <tile gid="..."/> per cell.
    std::optional<std::string> ParseTileElements(TTiledMap& Map, size_t Cells) {
        std::vector<uint32_t> Gids;
        Gids.reserve(Cells);
        while (Reader.ReadNextStartElement()) {
            if (Reader.Name() != "tile") {
                return Fail("the layer's data holds a <" + ElementName() +
                            ">, which Tiled does not write there");
            }
            // Refuses a surplus tile before storing it, so a long list of elements cannot grow
            // Gids past Cells.
            if (Gids.size() == Cells) {
                return Fail("the layer's data holds more than its " + FormatCount(Cells) +
                            " cells");
            }
            // A <tile> without a gid keeps 0, the empty cell. It still takes its place in the
            // list, so later cells do not shift, and PlanesOfTiledMap refuses it with its column
            // and row.
            uint32_t Gid = 0;
            if (const std::optional<std::string_view> Value = Reader.Attribute("gid")) {
                const std::optional<uint32_t> Number = UnsignedNumber(*Value);
                if (!Number) {
                    return Fail("the GID of cell " + std::to_string(Gids.size()) + " is \"" +
                                std::string(*Value) + "\", not a number");
                }
                Gid = *Number;
            }
            Gids.push_back(Gid);
            Reader.SkipCurrentElement();
        }
        // A fault also ends the loop early, so it is reported ahead of the count, which would be
        // too low for that very reason.
        if (auto Failed = ReaderError()) return Failed;
        if (Gids.size() != Cells) {
            return Fail("the layer's data holds " + FormatCount(Gids.size()) +
                        " cells instead of " + FormatCount(Cells));
        }
        // Moved over after all checks have passed, so Map.Gids is either empty or complete.
        Map.Gids = std::move(Gids);
        return std::nullopt;
    }

    TXmlReader Reader;
    const std::string& FileName;
    TExternalTilesets* ReadTileset;  // null: this is a tileset file
    size_t LayerCount = 0;
};

}  // namespace

Result<TTiledMap> ParseTmxMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                              const TTilesetFileReader& ReadTileset) {
    // The size is checked before a parser exists, so an oversized file costs no parsing.
    if (Bytes.size() > TiledMapMaxFileSize) {
        return Error{CannotImport(FileName, "the file " + FileTooLargeProblem(Bytes.size()))};
    }
    // One cache for the whole map, so a tileset file named several times is parsed once. It holds
    // references to ReadTileset and FileName, which outlive it within this call.
    TExternalTilesets Tilesets(ReadTileset, FileName);
    TTmxParser Parser(Bytes, FileName, &Tilesets);
    return Parser.ParseMap();
}

Result<TTiledTileset> ParseTsxTileset(std::span<const uint8_t> Bytes, const std::string& Source) {
    if (Bytes.size() > TiledMapMaxFileSize) {
        return Error{"the tileset file \"" + Source + "\" " + FileTooLargeProblem(Bytes.size())};
    }
    // The null pointer marks the input as a tileset file, which makes Fail word its messages as
    // the part that the naming map completes.
    TTmxParser Parser(Bytes, Source, nullptr);
    return Parser.ParseTileset();
}

Result<TTiledImport> ReadTmxMap(std::span<const uint8_t> Bytes, const std::string& FileName,
                                const TTilesetFileReader& ReadTileset) {
    Result<TTiledMap> Map = ParseTmxMap(Bytes, FileName, ReadTileset);
    // The error is already a full refusal naming the file, so it is passed on without another
    // CannotImport around it.
    if (!Map) return Map.failure();
    return PlanesOfTiledMap(Map.value(), FileName);
}

}  // namespace vormel
