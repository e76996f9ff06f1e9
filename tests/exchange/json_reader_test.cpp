/*
 * Turns attribute planes into JSON maps, edits them as Qt objects and feeds the text to
 * ReadTiledJsonMap, which has to give back the same planes or refuse with a message that names the
 * trouble. JsonMap makes a good map from a list of gids, Text serialises it, and Read imports it
 * with a reader that refuses external tilesets. The edits work on copies, so the planes a test
 * started from stay the expected result and an edited map is refused for its edit alone.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "exchange/tiled_readers.h"
#include "tiled_samples.h"

namespace vormel {
namespace {

using namespace vormel::test;

// A map as Tiled's JSON writer lays ours out.
QJsonObject JsonMap(const std::vector<uint32_t>& Gids) {
    QJsonArray Data;
    // Mirrorings sit in the top bits of a gid, so a value can exceed a signed int; a double holds
    // every 32-bit integer exactly.
    for (uint32_t Gid : Gids) Data.append(static_cast<double>(Gid));
    QJsonObject Layer{
        {"data", Data},    {"height", 256}, {"id", 1}, {"name", "map"}, {"type", "tilelayer"},
        {"visible", true}, {"width", 32},   {"x", 0},  {"y", 0}};
    QJsonArray Tilesets;
    for (int Tileset = 0; Tileset < TiledTilesetCount; ++Tileset) {
        // firstgid divides the gids among the tilesets, 1,024 to each: tileset 4 starts at 4 *
        // 1024 + 1 = 4097.
        Tilesets.append(QJsonObject{
            {"columns", 16},
            {"firstgid", static_cast<double>(TiledFirstGid(Tileset))},
            {"image", QString::fromStdString("map-" + TiledTilesetName(Tileset) + ".png")},
            {"name", QString::fromStdString(TiledTilesetName(Tileset))},
            {"tilecount", 1024},
            {"tileheight", 8},
            {"tilewidth", 8}});
    }
    // The import is refused without vormel-format; the value of vormel-rom comes back as RomName.
    QJsonArray Properties{
        QJsonObject{{"name", "vormel-format"}, {"type", "int"}, {"value", 1}},
        QJsonObject{{"name", "vormel-rom"}, {"type", "string"}, {"value", "demo.smc"}}};
    return QJsonObject{{"height", 256},
                       {"infinite", false},
                       {"layers", QJsonArray{Layer}},
                       {"orientation", "orthogonal"},
                       {"properties", Properties},
                       {"tileheight", 8},
                       {"tilesets", Tilesets},
                       {"tilewidth", 8},
                       {"type", "map"},
                       {"width", 32}};
}

std::string Text(const QJsonObject& Map) { return QJsonDocument(Map).toJson().toStdString(); }

Result<TTiledImport> Read(const std::string& Json) {
    // BytesOf gives a view, not a copy, so Json has to stay alive until the import returns.
    return ReadTiledJsonMap(BytesOf(Json), "map.tmj", NoTilesetFiles());
}

TEST(TiledJsonMap, EveryAttributeByteComesBackFromEveryLayerFormat) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    const QJsonObject Plain = JsonMap(GidsOf(Planes));

    std::string Raw;
    for (uint32_t Gid : GidsOf(Planes)) {
        // Base64 layer data is four bytes per gid, lowest byte first. Shifting gives that order on
        // any host: gid 4097 (0x1001) becomes 01 10 00 00.
        for (int Shift = 0; Shift < 32; Shift += 8) Raw += static_cast<char>(Gid >> Shift);
    }
    QJsonObject Base64 = Plain;
    // toArray and toObject return copies, so the changed layer has to be put back into the array,
    // and the array into the map, or the edit is lost.
    QJsonArray Layers = Base64["layers"].toArray();
    QJsonObject Layer = Layers[0].toObject();
    Layer["encoding"] = "base64";
    Layer["data"] =
        QString::fromLatin1(QByteArray(Raw.data(), static_cast<qsizetype>(Raw.size())).toBase64());
    Layers[0] = Layer;
    Base64["layers"] = Layers;

    // A layer inside a group, beside an object layer, is still the map's one tile layer.
    QJsonObject Grouped = Plain;
    // The reader has to pass over a layer without tile data and go down one level to reach the
    // cells.
    Grouped["layers"] = QJsonArray{
        QJsonObject{{"type", "objectgroup"}, {"name", "notes"}, {"objects", QJsonArray{}}},
        QJsonObject{{"type", "group"}, {"name", "g"}, {"layers", Plain["layers"]}}};

    for (const QJsonObject& Map : {Plain, Base64, Grouped}) {
        Result<TTiledImport> Import = Read(Text(Map));
        ASSERT_TRUE(Import) << Import.error();
        EXPECT_EQ(PlaneBytes(Import.value().Planes), PlaneBytes(Planes));
        EXPECT_EQ(Import.value().RomName, "demo.smc");
    }
}

TEST(TiledJsonMap, RefusalsNameTheFileAndTheCell) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    const std::vector<uint32_t> Gids = GidsOf(Planes);
    // Each call changes a fresh copy of Gids, so a case holds one bad cell and the message can
    // name no other.
    auto WithGid = [&](int Cell, uint32_t Gid) {
        std::vector<uint32_t> Changed = Gids;
        Changed[static_cast<size_t>(Cell)] = Gid;
        return Text(JsonMap(Changed));
    };
    auto Edited = [&](const std::function<void(QJsonObject&)>& Edit) {
        QJsonObject Map = JsonMap(Gids);
        Edit(Map);
        return Text(Map);
    };
    const std::pair<std::string, std::vector<std::string>> Cases[] = {
        {WithGid(CellIndex(4, 200), 0xA0000000u | 5), {"column 4, row 200", "rotated"}},
        {WithGid(CellIndex(0, 0), 0), {"column 0, row 0", "empty"}},
        {WithGid(CellIndex(1, 2), 20000), {"column 1, row 2", "20000"}},
        {Edited([](QJsonObject& M) { M["height"] = 128; }), {"32 x 128"}},
        {Edited([](QJsonObject& M) { M["width"] = 32.5; }), {"\"width\" is not a whole number"}},
        {Edited([](QJsonObject& M) {
             // The group repeats the layer that is also at the top level, so nested tile layers
             // have to count towards the total of two.
             QJsonArray Layers = M["layers"].toArray();
             Layers.append(QJsonObject{{"type", "group"}, {"layers", QJsonArray{Layers[0]}}});
             M["layers"] = Layers;
         }),
         {"2 tile layers"}},
        {Edited([](QJsonObject& M) { M["properties"] = QJsonArray{}; }), {"vormel-format"}},
        {Edited([](QJsonObject& M) {
             QJsonArray Layers = M["layers"].toArray();
             QJsonObject Layer = Layers[0].toObject();
             // A string without an "encoding" key falls under the default, csv, where an array is
             // expected.
             Layer["data"] = "AAAA";
             Layers[0] = Layer;
             M["layers"] = Layers;
         }),
         {"\"map\"", "encoding \"csv\""}},
        {Edited([](QJsonObject& M) {
             QJsonArray Layers = M["layers"].toArray();
             QJsonObject Layer = Layers[0].toObject();
             Layer["encoding"] = "base64";
             // The message has to name the compression, so that the user knows which setting to
             // change.
             Layer["compression"] = "zstd";
             Layer["data"] = "KLUv/QBYAAA=";
             Layers[0] = Layer;
             M["layers"] = Layers;
         }),
         {"zstd"}},
        {"{\n \"width\": 32,\n \"height\": 256,\n x\n}", {"line 4, column 3: unterminated object"}},
        {"[1, 2]", {"holds no map"}},
        {Edited([](QJsonObject& M) { M["type"] = "tileset"; }), {"tileset, not a map"}},
    };
    for (const auto& [Json, Parts] : Cases) {
        Result<TTiledImport> Import = Read(Json);
        // A case that imports by mistake is identified by its first expected text.
        ASSERT_FALSE(Import) << Parts[0];
        EXPECT_NE(Import.error().find("Cannot import \"map.tmj\": "), std::string::npos)
            << Import.error();
        for (const std::string& Part : Parts) {
            EXPECT_NE(Import.error().find(Part), std::string::npos) << Import.error();
        }
    }
}

TEST(TiledJsonMap, ExternalTilesetIsFollowed) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    QJsonObject Map = JsonMap(GidsOf(Planes));
    QJsonArray Tilesets = Map["tilesets"].toArray();
    // The entry keeps firstgid and loses its inline description, so gids from 4097 to 5120 can be
    // resolved only through the reader.
    Tilesets[4] = QJsonObject{{"firstgid", 4097}, {"source", "palette2.tsx"}};
    Map["tilesets"] = Tilesets;
    const std::string Tsx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset name=\"palette2\" tilewidth=\"8\" "
        "tileheight=\"8\" tilecount=\"1024\" columns=\"16\"/>\n";
    // Any other name gives an error, so the import also proves that the source is passed on
    // unchanged. Tsx is captured by reference and has to outlive Reader.
    const TTilesetFileReader Reader = [&Tsx](const std::string& Source) {
        if (Source != "palette2.tsx") return Result<std::vector<uint8_t>>(Error{"no " + Source});
        return Result<std::vector<uint8_t>>(std::vector<uint8_t>(Tsx.begin(), Tsx.end()));
    };
    const std::string Json = Text(Map);
    Result<TTiledImport> Import = ReadTiledJsonMap(BytesOf(Json), "map.tmj", Reader);
    ASSERT_TRUE(Import) << Import.error();
    EXPECT_EQ(PlaneBytes(Import.value().Planes), PlaneBytes(Planes));
}

}  // namespace
}  // namespace vormel
