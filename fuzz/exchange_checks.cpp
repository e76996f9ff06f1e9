// The checks of the exchange harnesses: Tiled maps in TMX and JSON, and pictures of the map.
// Whatever the bytes, a reader either refuses with a message naming the file, or gives planes
// that survive our own export and import unchanged; a picture is either refused naming the file
// or matched to planes that draw exactly that picture.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/map_picture.h"
#include "exchange/tiled_readers.h"
#include "exchange/tiled_tilesets.h"
#include "exchange/tmx_writer.h"
#include "fuzz/checks.h"
#include "image/png_image.h"
#include "render/rasteriser.h"

namespace vormel::fuzz {

namespace {

constexpr const char* TmxName = "fuzz.tmx";
constexpr const char* JsonName = "fuzz.tmj";
constexpr const char* PictureName = "fuzz.png";

// The one external tileset the harnesses can follow; every other name cannot be opened.
constexpr const char* TilesetSource = "palette3.tsx";
constexpr const char* TilesetText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"palette3\" "
    "tilewidth=\"8\" tileheight=\"8\" tilecount=\"1024\" columns=\"16\">\n <image "
    "source=\"map-palette3.png\" width=\"128\" height=\"512\"/>\n</tileset>\n";

const TTilesetFileReader& FuzzTilesets() {
    static const TTilesetFileReader Reader = [](const std::string& Source) {
        if (Source != TilesetSource) {
            return Result<std::vector<uint8_t>>(Error{"Cannot open file " + Source});
        }
        return Result<std::vector<uint8_t>>(
            std::vector<uint8_t>(TilesetText, TilesetText + std::strlen(TilesetText)));
    };
    return Reader;
}

bool StartsWith(const std::string& Text, const std::string& Start) {
    return Text.compare(0, Start.size(), Start) == 0;
}

std::string Bytes(const TMapPlanes& Planes) {
    return std::string(reinterpret_cast<const char*>(&Planes), sizeof Planes);
}

std::string CheckTiledMap(const Result<TTiledImport>& Import, const char* Name) {
    if (!Import) {
        const std::string Start = std::string("Cannot import \"") + Name + "\": ";
        return StartsWith(Import.error(), Start)
                   ? ""
                   : "a refusal without the file name: " + Import.error();
    }
    // What was accepted is a map of ours: exported again and read back, it stays the same.
    const std::string Again =
        WriteTmxMap(Import.value().Planes, Import.value().RomName, TilesetPictureNames("again"));
    Result<TTiledImport> Back =
        ReadTmxMap({reinterpret_cast<const uint8_t*>(Again.data()), Again.size()}, "again.tmx",
                   FuzzTilesets());
    if (!Back) return "an accepted map refused after its own export: " + Back.error();
    if (Bytes(Back.value().Planes) != Bytes(Import.value().Planes)) {
        return "an accepted map changed through its own export";
    }
    return "";
}

// Tiles with colour numbers 0 to 17 and a palette as the ROM's rows fill it, fixed for the
// run.
struct TPictureSources {
    TTileStore Tiles;
    TPaletteTable Palette;
    TPictureSources() {
        uint32_t Seed = 7;
        // Every 64th tile also has colour numbers 16 and 17 (drawn through the whole table).
        for (int I = 0; I < TileStoreSize; ++I) {
            Seed = Seed * 1103515245u + 12345u;
            const bool Wide = I / TileBytes % 64 == 0;
            Tiles.Bytes[I] = static_cast<uint8_t>((Seed >> 16) % (Wide ? 18 : 16));
        }
        // As a load leaves the table: entries 65 to 129 from the ROM, the rest black, so that
        // palettes 1 to 3 draw tiles of colour numbers 0 to 15 as palette 0 does.
        for (int Number = 65; Number <= 129; ++Number) {
            Palette.Entry(Number) = {static_cast<uint8_t>(Number * 5), static_cast<uint8_t>(Number),
                                     static_cast<uint8_t>(Number * 3 / 2)};
        }
    }
};

const TPictureSources& Sources() {
    static const auto Made = std::make_unique<TPictureSources>();
    return *Made;
}

std::vector<uint32_t> Draw(const TMapPlanes& Planes) {
    std::vector<uint32_t> Pixels(size_t{MapSurfaceWidth} * MapSurfaceHeight);
    TTileBuffer Tile{}, Flip{};
    TTileEntry Current{};
    RenderMap({Sources().Tiles, Sources().Palette, Tile, Flip}, Planes, Current,
              {Pixels.data(), MapSurfaceWidth, MapSurfaceHeight});
    return Pixels;
}

// Planes of one or two entries in a pattern, so that the seeds stay small.
TMapPlanes PatternPlanes(uint8_t HighA, uint8_t LowA, uint8_t HighB, uint8_t LowB, int Period) {
    TMapPlanes Planes{};
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        const bool A = Cell / Period % 2 == 0;
        Planes.MapHigh[Cell] = A ? HighA : HighB;
        Planes.MapLow[Cell] = A ? LowA : LowB;
    }
    return Planes;
}

std::string Compressed(const TMapPlanes& Planes) {
    QByteArray Raw;
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        const uint32_t Gid = TiledGidOfCell(Planes.MapHigh[Cell], Planes.MapLow[Cell]);
        for (int Shift = 0; Shift < 32; Shift += 8) Raw.append(static_cast<char>(Gid >> Shift));
    }
    // qCompress puts the length before zlib's stream; Tiled's layer data is the stream alone.
    return qCompress(Raw, 9).mid(4).toBase64().toStdString();
}

std::vector<uint8_t> Text(const std::string& Value) { return {Value.begin(), Value.end()}; }

std::string SmallTmx(const TMapPlanes& Planes, bool External) {
    std::string Tmx = WriteTmxMap(Planes, "demo.smc", TilesetPictureNames("map"));
    const size_t Begin = Tmx.find("<data encoding=\"csv\">");
    const size_t End = Tmx.find("</data>");
    Tmx.replace(Begin, End - Begin,
                "<data encoding=\"base64\" compression=\"zlib\">" + Compressed(Planes));
    if (External) {
        const std::string FirstGid =
            "<tileset firstgid=\"" + std::to_string(TiledFirstGid(6)) + "\"";
        const std::string Embedded = FirstGid + " name=\"palette3\"";
        const size_t From = Tmx.find(Embedded);
        const size_t To = Tmx.find("</tileset>", From) + std::strlen("</tileset>");
        Tmx.replace(From, To - From, FirstGid + " source=\"palette3.tsx\"/>");
    }
    return Tmx;
}

std::string SmallJson(const TMapPlanes& Planes, bool Csv) {
    QJsonArray Tilesets;
    for (int Tileset = 0; Tileset < TiledTilesetCount; ++Tileset) {
        Tilesets.append(QJsonObject{{"columns", 16},
                                    {"firstgid", static_cast<double>(TiledFirstGid(Tileset))},
                                    {"name", QString::fromStdString(TiledTilesetName(Tileset))},
                                    {"tilecount", 1024},
                                    {"tileheight", 8},
                                    {"tilewidth", 8}});
    }
    QJsonObject Layer{{"height", 256}, {"name", "map"}, {"type", "tilelayer"}, {"width", 32}};
    if (Csv) {
        QJsonArray Data;
        for (int Cell = 0; Cell < MapCells; ++Cell) {
            Data.append(
                static_cast<double>(TiledGidOfCell(Planes.MapHigh[Cell], Planes.MapLow[Cell])));
        }
        Layer["data"] = Data;
    } else {
        Layer["encoding"] = "base64";
        Layer["compression"] = "zlib";
        Layer["data"] = QString::fromStdString(Compressed(Planes));
    }
    QJsonObject Map{
        {"height", 256},
        {"infinite", false},
        {"layers", QJsonArray{QJsonObject{{"type", "group"}, {"layers", QJsonArray{Layer}}}}},
        {"orientation", "orthogonal"},
        {"properties",
         QJsonArray{QJsonObject{{"name", "vormel-format"}, {"type", "int"}, {"value", 1}}}},
        {"tileheight", 8},
        {"tilesets", Tilesets},
        {"tilewidth", 8},
        {"type", "map"},
        {"width", 32}};
    return QJsonDocument(Map).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

std::string CheckTmx(std::span<const uint8_t> Input) {
    return CheckTiledMap(ReadTmxMap(Input, TmxName, FuzzTilesets()), TmxName);
}

std::string CheckTiledJson(std::span<const uint8_t> Input) {
    return CheckTiledMap(ReadTiledJsonMap(Input, JsonName, FuzzTilesets()), JsonName);
}

namespace {

// Matches Pixels against the fixed sources with Current as the ROM's planes.
std::string CheckMatch(const std::vector<uint32_t>& Pixels, int Width, int Height,
                       const TMapPlanes& Current, bool MustMatch) {
    Result<TMapPlanes> Planes =
        MatchMapPicture(Pixels.data(), Width, Height, Sources().Tiles, Sources().Palette, Current,
                        {PictureName, "tiles.bin", "fuzz.smc"});
    if (!Planes) {
        if (MustMatch) return "a picture drawn from planes matched nothing: " + Planes.error();
        return StartsWith(Planes.error(), std::string("Cannot import \"") + PictureName + "\": ")
                   ? ""
                   : "a refusal without the file name: " + Planes.error();
    }
    if (Draw(Planes.value()) != Pixels) return "matched planes that draw another picture";
    TTileBuffer Tile{}, Flip{};
    const TDrawContext Context{Sources().Tiles, Sources().Palette, Tile, Flip};
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        if (Planes.value().MapHigh[Cell] == Current.MapHigh[Cell] &&
            Planes.value().MapLow[Cell] == Current.MapLow[Cell]) {
            continue;
        }
        // A cell that draws as the ROM's keeps the ROM's bytes.
        TTileEntry Entry;
        DecodeTileEntry(Entry, Current.MapHigh[Cell], Current.MapLow[Cell]);
        uint32_t Block[64];
        DrawTile(Context, Entry, {Block, 8, 8}, 0, 0);
        const size_t Origin = static_cast<size_t>(8 * (Cell / MapColumns)) * MapSurfaceWidth +
                              static_cast<size_t>(8 * (Cell % MapColumns));
        bool Same = true;
        for (int Y = 0; Y < 8 && Same; ++Y) {
            Same =
                std::equal(Block + 8 * Y, Block + 8 * Y + 8,
                           Pixels.begin() + static_cast<ptrdiff_t>(Origin) + Y * MapSurfaceWidth);
        }
        if (Same) return "a cell that draws as the ROM's did not keep the ROM's bytes";
    }
    return "";
}

}  // namespace

// Input starting with the PNG signature is a picture file; any other input describes planes (its
// bytes, repeated) drawn into a picture, a ROM's planes (the bytes after the first 16,384) and a
// few pixels changed (from the end of the input).
std::string CheckMapPicture(std::span<const uint8_t> Input) {
    static const uint8_t Signature[] = {0x89, 'P', 'N', 'G'};
    if (Input.size() < 4 || !std::equal(Signature, Signature + 4, Input.begin())) {
        if (Input.empty()) return "";
        TMapPlanes Drawn{}, Current{};
        auto* DrawnBytes = reinterpret_cast<uint8_t*>(&Drawn);
        auto* CurrentBytes = reinterpret_cast<uint8_t*>(&Current);
        for (size_t I = 0; I < sizeof(TMapPlanes); ++I) {
            DrawnBytes[I] = Input[I % Input.size()];
            CurrentBytes[I] = Input[(I + sizeof(TMapPlanes)) % Input.size()];
        }
        std::vector<uint32_t> Pixels = Draw(Drawn);
        const uint8_t Changes = Input.back() % 4;
        for (uint8_t Change = 0; Change < Changes && Input.size() > 4u * Change + 4; ++Change) {
            const size_t At = Input.size() - 4 - 4u * Change;
            const size_t Pixel =
                (size_t{Input[At]} << 16 | size_t{Input[At + 1]} << 8 | Input[At + 2]) %
                Pixels.size();
            Pixels[Pixel] ^= Input[At + 3] == 0 ? 0x01000000u : Input[At + 3];
        }
        return CheckMatch(Pixels, MapSurfaceWidth, MapSurfaceHeight, Current, Changes == 0);
    }
    Result<TPngImage> Png = DecodePng(Input, PictureName, MapSurfaceWidth, MapSurfaceHeight);
    if (!Png) {
        return Png.error().find(PictureName) != std::string::npos
                   ? ""
                   : "a PNG refusal without the file name";
    }
    const TPngImage& Image = Png.value();
    const size_t Count = static_cast<size_t>(Image.Width) * Image.Height;
    if (Image.Indexed ? Image.Indices.size() != Count
                      : Image.Pixels.size() != Count || Image.Alphas.size() != Count) {
        return "a decoded picture whose pixels do not fill its size";
    }
    const bool PastPalette =
        Image.Indexed && std::any_of(Image.Indices.begin(), Image.Indices.end(),
                                     [&Image](uint8_t I) { return I >= Image.Colours.size(); });
    Result<std::vector<uint32_t>> Pixels = MapPicturePixels(Image, PictureName);
    if (!Pixels) {
        if (!PastPalette) return "a picture refused for an index past the palette it has not";
        return StartsWith(Pixels.error(), std::string("Cannot import \"") + PictureName + "\": ")
                   ? ""
                   : "a refusal without the file name: " + Pixels.error();
    }
    if (PastPalette) return "an index past the palette taken";
    // A pixel that is not fully opaque is no drawing of a tile.
    const bool Translucent =
        Image.Indexed ? std::any_of(Image.Indices.begin(), Image.Indices.end(),
                                    [&Image](uint8_t I) { return Image.Colours[I] >> 24 != 0xFF; })
                      : std::any_of(Image.Alphas.begin(), Image.Alphas.end(),
                                    [](uint8_t A) { return A != 0xFF; });
    if (Translucent) {
        Result<TMapPlanes> Planes = MatchMapPicture(
            Pixels.value().data(), Image.Width, Image.Height, Sources().Tiles, Sources().Palette,
            TMapPlanes{}, {PictureName, "tiles.bin", "fuzz.smc"});
        if (Planes) return "a picture with pixels that are not fully opaque matched";
        return StartsWith(Planes.error(), std::string("Cannot import \"") + PictureName + "\": ")
                   ? ""
                   : "a refusal without the file name: " + Planes.error();
    }
    static const TMapPlanes NoPlanes{};
    return CheckMatch(Pixels.value(), Image.Width, Image.Height, NoPlanes, false);
}

std::vector<std::vector<uint8_t>> ExchangeSeedInputs(const std::string& HarnessName) {
    const TMapPlanes Planes[] = {
        PatternPlanes(0x10, 5, 0xF3, 0xFF, 7),  // palette 4; everything set on tile 1,023
        PatternPlanes(0x00, 0, 0x2C, 0x80, 32),
    };
    std::vector<std::vector<uint8_t>> Seeds;
    if (HarnessName == "tmx") {
        for (const TMapPlanes& Map : Planes) {
            Seeds.push_back(Text(SmallTmx(Map, false)));
            Seeds.push_back(Text(SmallTmx(Map, true)));
        }
        // The CSV form of a few cells: a map of another size, and a cut layer.
        std::string Tmx = WriteTmxMap(Planes[0], "demo.smc", TilesetPictureNames("map"));
        Seeds.push_back(Text(Tmx.substr(0, 4000) + "</data></layer></map>"));
        // An element one attribute past the cap, and a document type with an entity.
        std::string Crowded = SmallTmx(Planes[1], false);
        std::string Attributes;
        for (int I = 0; I <= 256; ++I) Attributes += " a" + std::to_string(I) + "='1'";
        Crowded.insert(Crowded.rfind("</map>"), "<objectgroup" + Attributes + "/>");
        Seeds.push_back(Text(Crowded));
        std::string Declared = SmallTmx(Planes[1], false);
        Declared.insert(Declared.find("<map"), "<!DOCTYPE map [<!ENTITY e \"e\">]>");
        Seeds.push_back(Text(Declared));
    } else if (HarnessName == "json") {
        for (const TMapPlanes& Map : Planes) Seeds.push_back(Text(SmallJson(Map, false)));
        Seeds.push_back(Text(SmallJson(Planes[1], true).substr(0, 6000)));
    } else if (HarnessName == "picture") {
        // Whole rows of one entry: pictures small enough for the runs' input size.
        for (const TMapPlanes& Map :
             {PatternPlanes(0x10, 5, 0xF3, 0xFF, 32), PatternPlanes(0x00, 0, 0x2C, 0x80, 256)}) {
            std::vector<uint32_t> Pixels = Draw(Map);
            Result<std::vector<uint8_t>> Png =
                EncodePng({Pixels.data(), MapSurfaceWidth, MapSurfaceHeight});
            if (Png) Seeds.push_back(Png.value());
        }
        // Described planes: every attribute byte, the ROM's planes the same or shifted by one.
        std::vector<uint8_t> Described;
        for (int I = 0; I < 512; ++I) Described.push_back(static_cast<uint8_t>(I * 37 % 256));
        Seeds.push_back(Described);
        Described.push_back(0x00);
        Seeds.push_back(Described);
        Described.insert(Described.end(), {0x12, 0x34, 0x56, 0x07, 0x00, 0x00, 0x00, 0x01});
        Seeds.push_back(Described);
    }
    return Seeds;
}

}  // namespace vormel::fuzz
