/*
 * Checks the road from the bytes of a map exported for Tiled, and then perhaps edited, back to the
 * two planes of cell bytes, and the messages that refuse a file on the way. Most tests start from
 * ExportTmx, change its text with the helpers from tiled_samples.h or below, and give it to
 * ReadTmxMap, so they depend on the writer's exact spelling and spacing. Tests of tileset files
 * build small maps without layers and go through ParseEither, for TMX and JSON alike. Tileset
 * files come from reader callbacks held in memory; only the last test opens a file on disk.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "exchange/layer_data.h"
#include "exchange/tiled_readers.h"
#include "tiled_samples.h"

namespace vormel {
namespace {

using namespace vormel::test;

// Reports the first differing cell by column and row instead of dumping 16,384 bytes. ASSERT_TRUE
// keeps value() from being called on a failed import, but it ends only this helper: the calling
// test runs on.
void ExpectPlanes(const Result<TTiledImport>& Import, const TMapPlanes& Expected) {
    ASSERT_TRUE(Import) << Import.error();
    EXPECT_EQ(FirstDifference(Import.value().Planes, Expected), "");
}

// The attribute byte holds, from its top bit down, FlipY, FlipX, priority, three palette bits and
// bits 8 and 9 of the tile. The GID is 1 + 1024 * (2 * palette + priority) + tile, with the flips
// in its two top bits. For 0x50 and 0x02 that is FlipX, palette 4 and tile 2: 0x80000000 + 1 +
// 8192 + 2.
TEST(TiledGids, CellBytesGiveTilesetTileAndFlags) {
    struct TCase {
        uint8_t High, Low;
        uint32_t Gid;
    } Cases[] = {
        {0x00, 0x00, 1},                              // palette 0, tile 0
        {0x20, 0x05, 1025 + 5},                       // priority: tileset 1
        {0x1F, 0xFF, 1 + 14 * 1024 + 1023},           // palette 7, tile 1,023
        {0x3C, 0x10, 1 + 15 * 1024 + 16},             // palette 7 with priority
        {0x40 | 0x10, 0x02, 0x80000000u + 8193 + 2},  // FlipX, palette 4
        {0x80 | 0x14, 0x00, 0x40000000u + 10241},     // FlipY, palette 5
        {0xFF, 0xFF, 0xC0000000u + 1 + 15 * 1024 + 1023},
    };
    // Each row is checked in both directions, so the two functions cannot drift apart together
    // without one of them missing the written-out GID.
    for (const TCase& Case : Cases) {
        EXPECT_EQ(TiledGidOfCell(Case.High, Case.Low), Case.Gid) << int{Case.High};
        // The flags have to be masked off before the division, or a mirrored cell would land in a
        // huge tileset number. What is left counts from 1, hence the Id - 1 below.
        const uint32_t Id = Case.Gid & ~TiledFlagBits;
        // 0xAA is in no row of the table, so an output that the call leaves unwritten shows up as
        // a difference.
        uint8_t High = 0xAA, Low = 0xAA;
        TiledCellOfTile(static_cast<int>((Id - 1) / 1024), static_cast<int>((Id - 1) % 1024),
                        Case.Gid, High, Low);
        EXPECT_EQ(High, Case.High);
        EXPECT_EQ(Low, Case.Low);
    }
    EXPECT_EQ(TiledTilesetName(0), "palette0");
    EXPECT_EQ(TiledTilesetName(15), "palette7-priority");
    // Two tilesets per palette, the plain one first: palette 3 with priority is 2 * 3 + 1 = 7.
    EXPECT_EQ(TiledTilesetOfName("palette3-priority"), 7);
    // In turn: a palette past 7, no digit at all, a capital letter, a suffix that is only begun,
    // and a second digit after a valid first one. The whole name must match, not just its start.
    for (const char* Foreign : {"palette8", "palette", "Palette1", "palette1-", "palette12"}) {
        EXPECT_FALSE(TiledTilesetOfName(Foreign)) << Foreign;
    }
}

// The planes step the attribute byte by 37 per cell. As 37 is odd, each run of 256 cells meets all
// 256 attribute values once, so no mix of palette, mirroring, priority and high tile bits is left
// out.
TEST(TmxMap, EveryAttributeByteComesBack) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    const std::string Tmx = ExportTmx(Planes);
    Result<TTiledImport> Import = ReadTmxMap(BytesOf(Tmx), "map.tmx", NoTilesetFiles());
    ExpectPlanes(Import, Planes);
    EXPECT_EQ(Import.value().RomName, "test.smc");
}

// The tilesets' names in the order the TMX text lists them.
std::vector<std::string> TilesetNamesIn(const std::string& Tmx) {
    std::vector<std::string> Names;
    // The space after the word keeps the closing </tileset> tags out of the search, and At + 1
    // moves it past the tag just found.
    for (size_t At = Tmx.find("<tileset "); At != std::string::npos;
         At = Tmx.find("<tileset ", At + 1)) {
        // 6 is the length of name=" with its quote, so Name stands on the first letter. The search
        // takes the first name after the tag's start, which is the tileset's own as long as each
        // listed tileset carries one.
        const size_t Name = Tmx.find("name=\"", At) + 6;
        Names.push_back(Tmx.substr(Name, Tmx.find('"', Name) - Name));
    }
    return Names;
}

// Tmx with its tilesets listed in tileset number order, as exports listed them before they put
// the most used first.
std::string InNumberOrder(const std::string& Tmx) {
    // The span from the first opening tag to the end of the last closing tag is cut out and
    // rebuilt; the text before and after it is kept as it is. The loop expects each tileset to
    // have a closing tag of its own and one of our names, since the number is taken without a
    // check.
    const size_t First = Tmx.find("<tileset ");
    const size_t End = Tmx.rfind("</tileset>") + std::string("</tileset>").size();
    std::map<int, std::string> Tilesets;
    for (size_t At = First; At < End;) {
        const size_t Close = Tmx.find("</tileset>", At) + std::string("</tileset>").size();
        const std::string Element = Tmx.substr(At, Close - At);
        const size_t Name = Element.find("name=\"") + 6;
        // The ordered map does the sorting: its keys are tileset numbers, so palette10-like text
        // order never comes into it. Each element moves as a whole with its firstgid, so the GIDs
        // in the layer still mean the same tiles.
        Tilesets[*TiledTilesetOfName(Element.substr(Name, Element.find('"', Name) - Name))] =
            Element;
        At = Tmx.find("<tileset ", Close);
        // After the last tileset there is no further tag to find; setting At to End is what ends
        // the loop.
        if (At == std::string::npos) At = End;
    }
    std::string Listed;
    for (const auto& [Number, Element] : Tilesets) Listed += Element + "\n ";
    return Tmx.substr(0, First) + Listed + Tmx.substr(End);
}

// Tiled opens on the first tileset: the export lists first the one the map uses most, then the
// others by use, ties in number order; each keeps its GIDs, and the import reads the map back
// from that order and from number order alike.
TEST(TmxMap, TilesetsListedByUseAndReadInAnyOrder) {
    // The first Cells cells get High and the others OtherHigh. Only the attribute byte chooses the
    // tileset, so the low bytes can simply count up without changing how often a tileset is used.
    auto Filled = [](uint8_t High, int Cells, uint8_t OtherHigh) {
        TMapPlanes Planes{};
        for (int Cell = 0; Cell < MapCells; ++Cell) {
            Planes.MapHigh[Cell] = Cell < Cells ? High : OtherHigh;
            Planes.MapLow[Cell] = static_cast<uint8_t>(Cell);
        }
        return Planes;
    };
    struct TCase {
        const char* Name;
        TMapPlanes Planes;
        std::vector<std::string> First;  // the first tilesets listed
    };
    // Attribute 0x14 is palette 5 and so tileset 10, used by 5,000 cells against 3,192 of palette
    // 0. 0x38 is palette 6 with priority, tileset 13, used by 6,144 of 8,192. The third name in
    // these rows is the first unused tileset, which shows that ties go by number. The last row
    // uses each tileset in 512 cells and names no order; it is there for the reading back.
    const TCase Cases[] = {
        // Palette 5 (attribute 0x14) in most cells, palette 0 in the rest.
        {"palette 5 most", Filled(0x14, 5000, 0x00), {"palette5", "palette0", "palette0-priority"}},
        // Palette 6 with priority in 3/4 of the cells, palette 4 in the rest.
        {"priority", Filled(0x38, 6144, 0x10), {"palette6-priority", "palette4", "palette0"}},
        {"all zero", TMapPlanes{}, {"palette0", "palette0-priority", "palette1"}},
        {"every attribute", MakeEveryAttributePlanes(), {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Tmx = ExportTmx(C.Planes);
        const std::vector<std::string> Names = TilesetNamesIn(Tmx);
        // Tilesets that no cell uses are listed too, so the count is the same for all four maps,
        // even for the one that needs only palette0.
        ASSERT_EQ(Names.size(), size_t{TiledTilesetCount});
        EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()).size(), Names.size());
        for (size_t I = 0; I < C.First.size(); ++I) EXPECT_EQ(Names[I], C.First[I]) << I;
        for (const std::string& Text : {Tmx, InNumberOrder(Tmx)}) {
            ExpectPlanes(ReadTmxMap(BytesOf(Text), "map.tmx", NoTilesetFiles()), C.Planes);
        }
        // Checks the helper itself: in number order the second tileset is number 1. For the first
        // map the export has palette0 in that place, so a helper that returned its input unchanged
        // would fail here.
        EXPECT_EQ(TilesetNamesIn(InNumberOrder(Tmx))[1], "palette0-priority");
    }
}

// Tiled's binary layer data is four bytes per cell, lowest byte first: GID 1025, or 0x401, becomes
// 01 04 00 00. A whole map gives 8,192 * 4 = 32,768 bytes. The cast to char keeps just the low
// eight bits of each shift.
std::string LittleEndian(const std::vector<uint32_t>& Gids) {
    std::string Bytes;
    for (uint32_t Gid : Gids) {
        for (int Shift = 0; Shift < 32; Shift += 8) Bytes += static_cast<char>(Gid >> Shift);
    }
    return Bytes;
}

// WindowBits chooses the wrapper as zlib defines it: MAX_WBITS gives a zlib stream, and 16 more
// gives a gzip one.
std::string Deflate(const std::string& Bytes, int WindowBits) {
    z_stream Stream{};
    EXPECT_EQ(deflateInit2(&Stream, 9, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is an upper limit for the compressed size, so one call with Z_FINISH must reach
    // the end of the stream; no loop over a smaller buffer is needed. The string is cut to the
    // real length afterwards.
    std::string Out(deflateBound(&Stream, static_cast<uLong>(Bytes.size())), '\0');
    // zlib's next_in is not a pointer to const by default, although deflate only reads from it;
    // the cast does not make Bytes writable in practice.
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.data()));
    Stream.avail_in = static_cast<uInt>(Bytes.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = static_cast<uInt>(Out.size());
    EXPECT_EQ(deflate(&Stream, Z_FINISH), Z_STREAM_END);
    // total_out is read before deflateEnd, while the stream is still valid. Without the cut, the
    // unused zero bytes would be encoded as part of the data.
    Out.resize(Stream.total_out);
    deflateEnd(&Stream);
    return Out;
}

std::string Base64(const std::string& Bytes) {
    return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())).toBase64().toStdString();
}

// The layer data as Tiled writes it with each of its layer formats.
std::string TmxWithData(const TMapPlanes& Planes, const std::string& Attributes,
                        const std::string& Body) {
    // Works in two steps: the opening tag gets its new attributes, then Between looks for that new
    // tag and puts Body up to </data>. Attributes must begin with a space or be empty; empty gives
    // a bare <data>, which is how Tiled marks cells written as XML elements.
    return Between(
        Replaced(ExportTmx(Planes), "<data encoding=\"csv\">", "<data" + Attributes + ">"),
        "<data" + Attributes + ">", "</data>", Body);
}

TEST(TmxMap, EveryLayerFormatOfTiledIsRead) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    const std::string Raw = LittleEndian(GidsOf(Planes));
    std::string TileElements;
    for (uint32_t Gid : GidsOf(Planes))
        TileElements += "<tile gid=\"" + std::to_string(Gid) + "\"/>";
    // The four bodies carry the same GIDs, flags included, so one expected map serves them all.
    // The first is wrapped in line breaks and blanks, as Tiled indents base64 text, which the
    // reader has to skip before decoding.
    const std::pair<std::string, std::string> Formats[] = {
        {" encoding=\"base64\"", "\n   " + Base64(Raw) + "\n  "},
        {" encoding=\"base64\" compression=\"zlib\"", Base64(Deflate(Raw, MAX_WBITS))},
        {" encoding=\"base64\" compression=\"gzip\"", Base64(Deflate(Raw, MAX_WBITS + 16))},
        {"", TileElements},
    };
    for (const auto& [Attributes, Body] : Formats) {
        SCOPED_TRACE(Attributes);
        const std::string Tmx = TmxWithData(Planes, Attributes, Body);
        ExpectPlanes(ReadTmxMap(BytesOf(Tmx), "map.tmx", NoTilesetFiles()), Planes);
    }
}

// One way to spoil a good export. Make builds the whole file from the planes, so the cases do not
// affect each other, and What labels a failure in the trace.
struct TRefusal {
    const char* What;
    std::function<std::string(const TMapPlanes&)> Make;
    std::vector<std::string> Expected;  // parts of the message
};

// Gid goes in as given, with its flag bits, so a case can set bits that TiledGidOfCell would never
// produce.
std::vector<uint32_t> WithGid(const TMapPlanes& Planes, int Col, int Row, uint32_t Gid) {
    std::vector<uint32_t> Gids = GidsOf(Planes);
    Gids[static_cast<size_t>(CellIndex(Col, Row))] = Gid;
    return Gids;
}

// Meant to replace the text "<layer", which is why it ends with that text again. 16385 is 1 + 16 *
// 1024, the first GID after our sixteen tilesets, so no GID has two owners.
const std::string ForeignTileset =
    "<tileset firstgid=\"16385\" name=\"trees\" tilewidth=\"8\" tileheight=\"8\" "
    "tilecount=\"64\" columns=\"8\"><image source=\"trees.png\" width=\"64\" height=\"64\"/>"
    "</tileset>\n <layer";
// Takes the place of the first </layer>, so it closes that layer before it opens another. Its data
// holds a single cell, but the message expected is about the number of layers.
const std::string SecondLayer =
    "</layer>\n <layer id=\"2\" name=\"more\" width=\"32\" height=\"256\"><data "
    "encoding=\"csv\">1</data></layer>";

TEST(TmxMap, RefusalsNameTheFileAndTheCell) {
    // Each case makes one change and leaves the rest as exported. In the first three the high GID
    // bits matter: 0x20000000 is Tiled's diagonal turn and 0x10000000 its hexagonal one, which a
    // cell of this map cannot hold. 0x80000000 alone is a mirrored GID 0, still an empty cell. The
    // positions are spread over the map, with the last column and row among them, so that a mix-up
    // of the two would show.
    const TRefusal Cases[] = {
        {"rotated cell",
         [](const TMapPlanes& P) { return TmxWithGids(P, WithGid(P, 3, 17, 0x20000000u | 9)); },
         {"column 3, row 17", "rotated"}},
        {"hexagonal turn",
         [](const TMapPlanes& P) { return TmxWithGids(P, WithGid(P, 31, 255, 0x10000000u | 9)); },
         {"column 31, row 255", "rotated"}},
        {"empty cell",
         [](const TMapPlanes& P) { return TmxWithGids(P, WithGid(P, 5, 0, 0x80000000u)); },
         {"column 5, row 0", "empty"}},
        {"foreign tileset",
         [](const TMapPlanes& P) {
             // GID 16388 is tile 3 of the added tileset. The layer is filled first and the tileset
             // put in front of it afterwards; the message must name the tileset and not just the
             // number.
             return Replaced(TmxWithGids(P, WithGid(P, 2, 9, 16385 + 3)), "<layer", ForeignTileset);
         },
         {"column 2, row 9", "\"trees\""}},
        {"GID past every tileset",
         [](const TMapPlanes& P) { return TmxWithGids(P, WithGid(P, 0, 1, 16385)); },
         {"column 0, row 1", "16385", "palette7-priority"}},
        {"wider map",
         [](const TMapPlanes& P) { return Replaced(ExportTmx(P), "width=\"32\"", "width=\"33\""); },
         {"33 x 256"}},
        {"larger tiles",
         [](const TMapPlanes& P) {
             // Tilesets carry the same tilewidth and tileheight, so the word infinite is part of
             // the search text: it stands only in the map's tag, and the change lands there.
             return Replaced(ExportTmx(P), "tilewidth=\"8\" tileheight=\"8\" infinite",
                             "tilewidth=\"16\" tileheight=\"16\" infinite");
         },
         {"16 x 16 pixels"}},
        {"layer of another size",
         [](const TMapPlanes& P) {
             // The layer's name in the search text keeps the change off the map's own tag, which
             // holds the same width and height.
             return Replaced(ExportTmx(P), "name=\"map\" width=\"32\" height=\"256\"",
                             "name=\"map\" width=\"32\" height=\"255\"");
         },
         {"\"map\"", "32 x 255"}},
        {"second tile layer",
         [](const TMapPlanes& P) { return Replaced(ExportTmx(P), "</layer>", SecondLayer); },
         {"2 tile layers"}},
        {"no tile layer",
         [](const TMapPlanes& P) {
             // Both tags are renamed, so the XML stays well formed and the refusal is about the
             // layer that is gone, not about the markup.
             return Replaced(Replaced(ExportTmx(P), "<layer id=\"1\"", "<objectgroup id=\"1\""),
                             "</layer>", "</objectgroup>");
         },
         {"no tile layer"}},
        {"not ours",
         [](const TMapPlanes& P) { return Replaced(ExportTmx(P), "vormel-format", "format"); },
         {"vormel-format", "not exported by vormel-map"}},
        {"a later format",
         [](const TMapPlanes& P) {
             return Replaced(ExportTmx(P), "type=\"int\" value=\"1\"", "type=\"int\" value=\"2\"");
         },
         {"vormel-format", "\"2\""}},
        {"isometric",
         [](const TMapPlanes& P) { return Replaced(ExportTmx(P), "orthogonal", "isometric"); },
         {"isometric"}},
        {"infinite",
         [](const TMapPlanes& P) {
             return Replaced(ExportTmx(P), "infinite=\"0\"", "infinite=\"1\"");
         },
         {"infinite"}},
        {"changed tileset",
         [](const TMapPlanes& P) {
             // The name is part of the search text because all the tilesets have the same tile
             // count; without it the first one listed would change.
             return Replaced(
                 ExportTmx(P),
                 "name=\"palette2\" tilewidth=\"8\" tileheight=\"8\" "
                 "tilecount=\"1024\"",
                 "name=\"palette2\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"512\"");
         },
         {"\"palette2\"", "512 tiles"}},
        {"tileset twice",
         [](const TMapPlanes& P) { return Replaced(ExportTmx(P), "\"palette1\"", "\"palette0\""); },
         {"two tilesets named \"palette0\""}},
        {"zstd",
         [](const TMapPlanes& P) {
             return TmxWithData(P, " encoding=\"base64\" compression=\"zstd\"", "KLUv/QBYAAA=");
         },
         {"zstd"}},
        {"cut CSV",
         [](const TMapPlanes& P) {
             // CsvOf writes no comma after the last number, so dropping one GID leaves exactly
             // 8,191 cells and not an empty last one.
             std::vector<uint32_t> Gids = GidsOf(P);
             Gids.pop_back();
             return TmxWithGids(P, Gids);
         },
         {"8,191 cells instead of 8,192"}},
        {"CSV with a letter",
         [](const TMapPlanes& P) { return TmxWithData(P, " encoding=\"csv\"", "1,2,x"); },
         {"line ", "column ", "x"}},
        {"damaged zlib",
         [](const TMapPlanes& P) {
             // The padding signs stand in the middle with more characters after them, which base64
             // does not allow. The message must therefore speak of base64 rather than of the
             // compression inside it.
             return TmxWithData(P, " encoding=\"base64\" compression=\"zlib\"", "eJwLSS0u0Q==AAAA");
         },
         {"base64"}},
        {"zlib data of too many cells",
         [](const TMapPlanes& P) {
             // Four more bytes are exactly one more cell, 32,772 instead of 32,768, so the surplus
             // cannot be noticed by a length that does not divide by four. They are compressed
             // with the rest, in a stream that is valid in itself.
             const std::string Raw = LittleEndian(GidsOf(P)) + "more";
             return TmxWithData(P, " encoding=\"base64\" compression=\"zlib\"",
                                Base64(Deflate(Raw, MAX_WBITS)));
         },
         {"more than its cells"}},
        {"document type",
         [](const TMapPlanes& P) {
             // The document type goes after the XML declaration and before the root, the place
             // where XML allows one, so it is refused for what it is and not for where it stands.
             return Replaced(ExportTmx(P), "<map ", "<!DOCTYPE map [<!ENTITY a \"aaaa\">]>\n<map ");
         },
         {"document type"}},
        {"broken XML",
         [](const TMapPlanes& P) { return Replaced(ExportTmx(P), "</map>", "</mop>"); },
         {"line ", "column "}},
        {"another root",
         [](const TMapPlanes&) { return std::string("<tileset name=\"palette0\"/>"); },
         {"<tileset>", "not <map>"}},
    };
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    for (const TRefusal& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string Tmx = Case.Make(Planes);
        Result<TTiledImport> Import = ReadTmxMap(BytesOf(Tmx), "edited.tmx", NoTilesetFiles());
        // Replaced and Between return their input unchanged when they do not find their text. If
        // the writer's wording changes, such a case becomes a plain export, imports well and fails
        // here instead of passing unnoticed.
        ASSERT_FALSE(Import);
        EXPECT_NE(Import.error().find("Cannot import \"edited.tmx\": "), std::string::npos)
            << Import.error();
        for (const std::string& Part : Case.Expected) {
            EXPECT_NE(Import.error().find(Part), std::string::npos) << Import.error();
        }
    }
}

TEST(TmxMap, OversizedFileIsRefusedUnread) {
    // One byte over the cap, the smallest size that must be refused.
    const std::string Huge(TiledMapMaxFileSize + 1, ' ');
    Result<TTiledImport> Import = ReadTmxMap(BytesOf(Huge), "huge.tmx", NoTilesetFiles());
    ASSERT_FALSE(Import);
    EXPECT_NE(Import.error().find("huge.tmx"), std::string::npos);
}

// Tiled's "Export tileset as" moves a tileset into a file of its own and names it in the map.
TEST(TmxMap, ExternalTilesetsAreFollowedInEitherFormat) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    std::string Tmx = ExportTmx(Planes);
    const std::string Embedded =
        "<tileset firstgid=\"3073\" name=\"palette1-priority\" tilewidth=\"8\" "
        "tileheight=\"8\" tilecount=\"1024\" columns=\"16\">\n"
        "  <image source=\"test-palette1-priority.png\" width=\"128\" height=\"512\"/>\n"
        " </tileset>";
    // The replacement below needs this text to the letter. Without the check, a change in the
    // writer would leave the tileset embedded, and the map would import without its .tsx file ever
    // being asked for. The number 3073 is 1 + 3 * 1024, tileset 3.
    ASSERT_NE(Tmx.find(Embedded), std::string::npos);
    Tmx = Replaced(Tmx, Embedded, "<tileset firstgid=\"3073\" source=\"sets/p1p.tsx\"/>");
    // Only the opening of palette0's tag is replaced, so the rest of that element needs a new
    // start. It stays in the map as a tileset called "unused" whose first GID, 99999, is far above
    // any cell's; a foreign tileset that no cell uses must not stop the import.
    Tmx = Replaced(Tmx, "<tileset firstgid=\"1\" name=\"palette0\"",
                   "<tileset firstgid=\"1\" source=\"p0.tsj\"/>\n <tileset name=\"x\"");
    Tmx = Replaced(Tmx, "<tileset name=\"x\"", "<tileset firstgid=\"99999\" name=\"unused\"");
    std::map<std::string, std::string> Files = {
        {"sets/p1p.tsx",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" "
         "name=\"palette1-priority\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1024\" "
         "columns=\"16\">\n <image source=\"../test-palette1-priority.png\" width=\"128\" "
         "height=\"512\"/>\n</tileset>\n"},
        {"p0.tsj",
         "{ \"columns\":16, \"image\":\"test-palette0.png\", \"imageheight\":512, "
         "\"imagewidth\":128, \"name\":\"palette0\", \"tilecount\":1024, \"tileheight\":8, "
         "\"tilewidth\":8, \"type\":\"tileset\" }"},
    };
    // Files is captured by reference, so the changes made to it further down are what the same
    // reader returns in the later imports.
    const TTilesetFileReader Reader = [&Files](const std::string& Source) {
        auto Found = Files.find(Source);
        if (Found == Files.end()) {
            return Result<std::vector<uint8_t>>(Error{"Cannot open file " + Source});
        }
        return Result<std::vector<uint8_t>>(
            std::vector<uint8_t>(Found->second.begin(), Found->second.end()));
    };
    ExpectPlanes(ReadTmxMap(BytesOf(Tmx), "map.tmx", Reader), Planes);
    // The pictures the tilesets name, relative to the map, so that an import keeps off them.
    const std::vector<std::string> Images =
        ReadTmxMap(BytesOf(Tmx), "map.tmx", Reader).value().Images;
    // A picture named in a tileset file is relative to that file, so the folder of the file is put
    // in front of it and the ".." is kept: "sets/" and "../test-palette1-priority.png". The third
    // one comes from a tileset that is still embedded.
    for (const char* Image :
         {"test-palette0.png", "sets/../test-palette1-priority.png", "test-palette7.png"}) {
        EXPECT_NE(std::find(Images.begin(), Images.end(), Image), Images.end()) << Image;
    }

    Files.erase("sets/p1p.tsx");
    Result<TTiledImport> Missing = ReadTmxMap(BytesOf(Tmx), "map.tmx", Reader);
    ASSERT_FALSE(Missing);
    EXPECT_NE(Missing.error().find("\"sets/p1p.tsx\""), std::string::npos) << Missing.error();

    // The file can now be read but its tile count is no number. The message must name the map and
    // the tileset file, and its line counts within the latter.
    Files["sets/p1p.tsx"] = "<tileset name=\"palette1-priority\" tilecount=\"x\"/>";
    Result<TTiledImport> Broken = ReadTmxMap(BytesOf(Tmx), "map.tmx", Reader);
    ASSERT_FALSE(Broken);
    EXPECT_NE(Broken.error().find("Cannot import \"map.tmx\": the tileset file \"sets/p1p.tsx\", "
                                  "line 1"),
              std::string::npos)
        << Broken.error();
}

// A map in either format that names each of Sources as a tileset file, with first GIDs 1, 1025, ...
std::string MapNamingTilesets(bool Json, const std::vector<std::string>& Sources) {
    // There is no layer and no property here, just what the parsers need to follow the tileset
    // files. That is enough for ParseEither, not for an import with ReadTmxMap.
    std::string Text = Json ? "{\"tilesets\": [" : "<map width=\"32\" height=\"256\">";
    for (size_t I = 0; I < Sources.size(); ++I) {
        const std::string FirstGid = std::to_string(1 + 1024 * I);
        Text += Json ? std::string(I ? ", " : "") + "{\"firstgid\": " + FirstGid +
                           ", \"source\": \"" + Sources[I] + "\"}"
                     : "<tileset firstgid=\"" + FirstGid + "\" source=\"" + Sources[I] + "\"/>";
    }
    return Text + (Json ? "]}" : "</map>");
}

// Both parsers give the same TTiledMap, so a test can run its checks once per format with nothing
// but the flag changed.
Result<TTiledMap> ParseEither(bool Json, const std::string& Text,
                              const TTilesetFileReader& Reader) {
    return Json ? ParseTiledJsonMap(BytesOf(Text), "map.tmj", Reader)
                : ParseTmxMap(BytesOf(Text), "map.tmx", Reader);
}

// The padding is blanks inside the element: it makes the file as large as a test wants and changes
// nothing that is read from it.
std::vector<uint8_t> TsxBytes(const std::string& Name, size_t Padding = 0) {
    const std::string Tsx = "<tileset name=\"" + Name +
                            "\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1024\" "
                            "columns=\"16\">" +
                            std::string(Padding, ' ') + "</tileset>";
    return {Tsx.begin(), Tsx.end()};
}

// A map that names one large tileset file many times costs one read and one parse of it, not
// one per name: the reads are counted, no clock.
TEST(TiledTilesetFiles, EachFileIsReadOncePerMap) {
    for (bool Json : {false, true}) {
        SCOPED_TRACE(Json ? "JSON" : "TMX");
        std::map<std::string, int> Reads;
        const TTilesetFileReader Reader = [&Reads](const std::string& Source) {
            ++Reads[Source];
            return Result<std::vector<uint8_t>>(TsxBytes("shared", 1 << 20));
        };
        // As many tilesets as the map may have, nearly all of them naming the same file of a
        // little over 1 MiB.
        std::vector<std::string> Sources(TiledMaxTilesets, "sets/one.tsx");
        // This and the next spelling lead to the same file once "..", "." and the double slash are
        // resolved, so they must not cost a further read.
        Sources[1] = "sets/../sets/one.tsx";
        Sources[2] = "./sets//one.tsx";
        Sources[3] = "other.tsx";
        Result<TTiledMap> Map = ParseEither(Json, MapNamingTilesets(Json, Sources), Reader);
        ASSERT_TRUE(Map) << Map.error();
        // The keys matter as well as the counts: the reader is asked for the cleaned path, not for
        // the spelling in the map.
        EXPECT_EQ(Reads, (std::map<std::string, int>{{"sets/one.tsx", 1}, {"other.tsx", 1}}));
        ASSERT_EQ(Map.value().Tilesets.size(), Sources.size());
        // Sharing one parsed file must not blur the entries: each keeps its own first GID and its
        // Source exactly as the map spells it.
        for (size_t I = 0; I < Sources.size(); ++I) {
            const TTiledTileset& Tileset = Map.value().Tilesets[I];
            EXPECT_EQ(Tileset.Name, "shared");
            EXPECT_EQ(Tileset.FirstGid, static_cast<int64_t>(1 + 1024 * I));
            EXPECT_EQ(Tileset.Source, Sources[I]);
        }
    }
}

// Different files (or links to one file under other names) are each read, but a map's tileset
// files are parsed up to one map file's cap together, and a name the map copies for each time it
// names the file is short.
TEST(TiledTilesetFiles, TheFilesOfOneMapHaveCapsTogether) {
    // Each large file is half the cap plus its tag, so the first fits and the second goes over,
    // which is why b.tsx is named. The long name is one byte over its own limit and is refused at
    // a.tsx already.
    const struct {
        const char* What;
        std::vector<uint8_t> Tsx;
        const char* Problem;
    } Cases[] = {
        {"large files", TsxBytes("big", TiledMapMaxFileSize / 2),
         "its tileset files hold more than 16,777,216 bytes together, more than a map may name "
         "(at \"b.tsx\")"},
        {"long name", TsxBytes(std::string(TiledMaxNameBytes + 1, 'n')),
         "its tileset file \"a.tsx\" gives a name or a picture name longer than 4,096 bytes"},
    };
    for (const auto& Case : Cases) {
        for (bool Json : {false, true}) {
            SCOPED_TRACE(std::string(Case.What) + (Json ? ", JSON" : ", TMX"));
            int Reads = 0;
            const TTilesetFileReader Reader = [&](const std::string&) {
                ++Reads;
                return Result<std::vector<uint8_t>>(Case.Tsx);
            };
            const std::string Map = MapNamingTilesets(Json, {"a.tsx", "b.tsx", "c.tsx"});
            Result<TTiledMap> Parsed = ParseEither(Json, Map, Reader);
            ASSERT_FALSE(Parsed);
            EXPECT_NE(Parsed.error().find(Case.Problem), std::string::npos) << Parsed.error();
            // One read is enough for the long name and two for the large files; in neither case
            // may the third file be asked for after the refusal.
            EXPECT_LE(Reads, 2);
        }
    }
    // Up to the cap they are read.
    int Reads = 0;
    // A name of exactly the longest length is accepted. The two files hold the same bytes under
    // different paths, and both are read: files are told apart by path, not by content.
    const TTilesetFileReader Reader = [&Reads](const std::string&) {
        ++Reads;
        return Result<std::vector<uint8_t>>(TsxBytes(std::string(TiledMaxNameBytes, 'n'), 1000));
    };
    EXPECT_TRUE(ParseEither(false, MapNamingTilesets(false, {"a.tsx", "b.tsx"}), Reader));
    EXPECT_EQ(Reads, 2);
}

// 100,000 attributes (or Count) named a0, a1, ... with values that hold the characters a scan
// for attributes must not count: '=', '>' and the other quote.
std::string ManyAttributes(int Count = 100000) {
    std::string Text;
    for (int I = 0; I < Count; ++I) {
        // Odd and even attributes take turns with the two kinds of quote, and each value holds the
        // other kind. A scan that counted '=' signs would find two per attribute, and one that
        // stopped at the first '>' would end inside the first value. The names differ because XML
        // forbids a repeated attribute.
        Text += " a" + std::to_string(I) + (I % 2 ? "='x=\">y'" : "=\"x='>y\"");
    }
    return Text;
}

// ASCII text as UTF-16, which XML also allows: little-endian with its byte order mark, or
// big-endian without. Each '~' becomes U+3D3D, whose bytes are those of "==".
std::string Utf16(const std::string& Text, bool BigEndian = false) {
    std::string Wide = BigEndian ? "" : "\xFF\xFE";
    for (char C : Text) {
        // An ASCII character has a zero high byte; '~' gets 0x3D, the code of '=', in both halves,
        // so it reads the same in either byte order.
        const char High = C == '~' ? '\x3D' : '\0', Low = C == '~' ? '\x3D' : C;
        Wide += BigEndian ? High : Low;
        Wide += BigEndian ? Low : High;
    }
    return Wide;
}

// The objects go in after the layer, as the last children of the map, which the reader skips. The
// lines of everything before them stay as exported.
std::string WithObjects(const TMapPlanes& Planes, const std::string& Objects) {
    return Replaced(ExportTmx(Planes), "</map>", Objects + "</map>");
}

// Expat stores every attribute of a tag before it reports the tag; a crowded tag is refused
// where it stands, read or skipped, in the map or in its tileset file, before any of it is
// stored. No clock here: each of these took Qt's reader seconds to minutes.
TEST(TmxMap, AnElementWithMoreThan256AttributesIsRefusedWhereverItStands) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    // These names are also far more than the 1,024 different ones a file may use, but the messages
    // below are about the attributes: that check has to come first.
    const std::string Crowd = ManyAttributes();
    const std::string Tmx = ExportTmx(Planes);
    // Turns the layer's place in the text into a line number counted from 1: the line breaks
    // before it, plus one. The object group put in there takes over that line, and its '<' is at
    // column 1, since columns count from 0 and one blank precedes it.
    const size_t LayerLine =
        static_cast<size_t>(std::count(
            Tmx.begin(), Tmx.begin() + static_cast<ptrdiff_t>(Tmx.find(" <layer")), '\n')) +
        1;
    struct TCase {
        const char* What;
        std::string Tmx;
        std::string Expected;  // the whole problem after the file's name
    } Cases[] = {
        {"on the map", Replaced(Tmx, "<map ", "<map" + Crowd + " "),
         "line 2, column 0: the element <map> has more than 256 attributes"},
        {"on a skipped object group",
         Replaced(Tmx, " <layer", " <objectgroup id=\"2\"" + Crowd + "/>\n <layer"),
         "line " + std::to_string(LayerLine) +
             ", column 1: the element <objectgroup> has more than 256 attributes"},
        {"deep inside a skipped element",
         WithObjects(Planes,
                     "<objectgroup><object><x><y" + Crowd + "></y></x></object></objectgroup>"),
         "the element <y> has more than 256 attributes"},
        {"on a property", Replaced(Tmx, "<property ", "<property" + Crowd + " "),
         "line 4, column 2: the element <property> has more than 256 attributes"},
        {"on a cell of XML layer data", TmxWithData(Planes, "", "<tile gid=\"1\"" + Crowd + "/>"),
         "the element <tile> has more than 256 attributes"},
        {"in a file in UTF-16",
         Utf16(Replaced(Replaced(Tmx, "<map ", "<map" + Crowd + " "), "UTF-8", "UTF-16")),
         "line 2, column 0: the element <map> has more than 256 attributes"},
        {"in a file in UTF-16, big-endian",
         Utf16(Replaced(Replaced(Tmx, "<map ", "<map" + Crowd + " "), "UTF-8", "UTF-16"), true),
         "line 2, column 0: the element <map> has more than 256 attributes"},
        {"after a comment", Replaced(Tmx, "<map ", "<!-- <a b=1> -->\n<map" + Crowd + " "),
         "line 3, column 0: the element <map> has more than 256 attributes"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TTiledImport> Import = ReadTmxMap(BytesOf(Case.Tmx), "edited.tmx", NoTilesetFiles());
        ASSERT_FALSE(Import);
        EXPECT_NE(Import.error().find("Cannot import \"edited.tmx\": "), std::string::npos)
            << Import.error();
        // The ending is joined to the expected text, so nothing may stand between the problem and
        // its reason.
        EXPECT_NE(Import.error().find(Case.Expected + ", which Tiled never writes."),
                  std::string::npos)
            << Import.error();
    }

    const std::string External = "<tileset firstgid=\"1\" source=\"p0.tsx\"/>";
    const std::string WithFile = Between(
        Replaced(Tmx, "<tileset firstgid=\"1\" ", External + "<x "), External, "</tileset>", "");
    for (const std::string& Tsx :
         {"<?xml version=\"1.0\"?>\n<tileset" + Crowd + "/>",
          "<?xml version=\"1.0\"?>\n<tileset name=\"palette0\"><image" + Crowd + "/></tileset>"}) {
        const TTilesetFileReader Reader = [&Tsx](const std::string&) {
            return Result<std::vector<uint8_t>>(std::vector<uint8_t>(Tsx.begin(), Tsx.end()));
        };
        Result<TTiledImport> Import = ReadTmxMap(BytesOf(WithFile), "map.tmx", Reader);
        ASSERT_FALSE(Import);
        EXPECT_NE(
            Import.error().find("Cannot import \"map.tmx\": the tileset file \"p0.tsx\", line 2"),
            std::string::npos)
            << Import.error();
        EXPECT_NE(Import.error().find("> has more than 256 attributes"), std::string::npos)
            << Import.error();
    }
}

// The cap's own edge, and markup whose text looks like a crowded tag but is none.
TEST(TmxMap, UpTo256AttributesAndLookAlikesInTextAreRead) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    const std::string Crowd = ManyAttributes(300);
    // The first two are at the edge: 256 attributes on one element, and 246 on the map, which
    // leaves room for ten of its own. The 300 in the next four stand in a comment, a processing
    // instruction, a CDATA section and escaped text, where no tag begins, so they must not be
    // counted.
    const std::string Cases[] = {
        WithObjects(Planes, "<objectgroup" + ManyAttributes(256) + "/>"),
        Replaced(ExportTmx(Planes), "<map ", "<map" + ManyAttributes(246) + " "),
        WithObjects(Planes, "<!-- <objectgroup" + Crowd + "/> -->"),
        WithObjects(Planes, "<?note <objectgroup" + Crowd + "/> ?>"),
        WithObjects(Planes, "<text><![CDATA[<objectgroup" + Crowd + "/>]]></text>"),
        WithObjects(Planes, "<text>a = b = c &lt;x" + Crowd + "&gt;</text>"),
        // Characters whose UTF-16 bytes look like '=' signs, in a tag's values and text.
        Utf16(Replaced(WithObjects(Planes, "<objectgroup name='" + std::string(300, '~') + "'>" +
                                               std::string(300, '~') + "</objectgroup>"),
                       "UTF-8", "UTF-16")),
    };
    for (const std::string& Tmx : Cases) {
        SCOPED_TRACE(Tmx.substr(Tmx.size() - 200));
        ExpectPlanes(ReadTmxMap(BytesOf(Tmx), "map.tmx", NoTilesetFiles()), Planes);
    }
}

std::string Nested(int Depth) {
    std::string Open, Close;
    for (int I = 0; I < Depth; ++I) {
        Open += "<a>";
        Close += "</a>";
    }
    return Open + Close;
}

// Every open element costs expat memory until it closes: 5 million of them took it 860 MB. No
// element may lie more than 256 deep (the map is at depth 1), read or skipped.
TEST(TmxMap, ElementsNestedMoreThan256DeepAreRefused) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    // The map is at depth 1 and the object group at 2, so 254 nested elements end at depth 256,
    // the deepest allowed. The 255 in the list below reach 257.
    ExpectPlanes(
        ReadTmxMap(BytesOf(WithObjects(Planes, "<objectgroup>" + Nested(254) + "</objectgroup>")),
                   "map.tmx", NoTilesetFiles()),
        Planes);
    const std::string Tmx = ExportTmx(Planes);
    const std::string Deep = "<objectgroup>" + Nested(100000) + "</objectgroup>";
    // The last text is cut off inside the opening tags, so its elements are never closed. It must
    // be refused for its depth, at the place where the limit is passed, and not for its missing
    // end.
    for (const std::string& Text :
         {WithObjects(Planes, "<objectgroup>" + Nested(255) + "</objectgroup>"),
          WithObjects(Planes, Deep), Replaced(Tmx, "</map>", Deep.substr(0, 300000))}) {
        Result<TTiledImport> Import = ReadTmxMap(BytesOf(Text), "edited.tmx", NoTilesetFiles());
        ASSERT_FALSE(Import);
        EXPECT_NE(Import.error().find("Cannot import \"edited.tmx\": line "), std::string::npos)
            << Import.error();
        EXPECT_NE(
            Import.error().find(
                "the element <a> lies more than 256 elements deep, which Tiled never writes."),
            std::string::npos)
            << Import.error();
    }

    const std::string External = "<tileset firstgid=\"1\" source=\"p0.tsx\"/>";
    const std::string WithFile = Between(
        Replaced(Tmx, "<tileset firstgid=\"1\" ", External + "<x "), External, "</tileset>", "");
    const std::string Tsx = "<tileset name=\"palette0\">" + Nested(100000) + "</tileset>";
    const TTilesetFileReader Reader = [&Tsx](const std::string&) {
        return Result<std::vector<uint8_t>>(std::vector<uint8_t>(Tsx.begin(), Tsx.end()));
    };
    Result<TTiledImport> Import = ReadTmxMap(BytesOf(WithFile), "map.tmx", Reader);
    ASSERT_FALSE(Import);
    // Depth starts again at 1 in the tileset file. Its tag takes 25 characters, so the first <a>,
    // at depth 2, is at column 25 and each further one 3 columns on. Depth 257 is then at 25 + 255
    // * 3 = 790.
    EXPECT_NE(Import.error().find("Cannot import \"map.tmx\": the tileset file \"p0.tsx\", line 1, "
                                  "column 790: the element <a> lies more than 256 elements deep"),
              std::string::npos)
        << Import.error();
}

// expat keeps every name it meets for the whole file: two million different ones took it 4 s and
// 270 MB. A file may use 1,024 different names of elements and attributes; Tiled uses about 100.
TEST(TmxMap, AFileOfTooManyDifferentNamesIsRefused) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    auto Elements = [](int Count) {
        std::string Text;
        for (int I = 0; I < Count; ++I) Text += "<e" + std::to_string(I) + "/>";
        return Text;
    };
    // At most 200 attributes go on one tag, to stay below the 256 an element may have; otherwise
    // that limit would refuse the file before the names are counted. A count of 450 gives tags of
    // 200, 200 and 50.
    auto Attributes = [](int Count) {
        std::string Text;
        for (int I = 0; I < Count; I += 200) {
            Text += "<object";
            for (int J = I; J < std::min(Count, I + 200); ++J)
                Text += " a" + std::to_string(J) + "=''";
            Text += "/>";
        }
        return Text;
    };
    // Elements and attributes share one count: 450 of each make 900, which leaves 124 for the
    // names of the export itself.
    ExpectPlanes(ReadTmxMap(BytesOf(WithObjects(Planes, "<objectgroup>" + Elements(450) +
                                                            Attributes(450) + "</objectgroup>")),
                            "map.tmx", NoTilesetFiles()),
                 Planes);
    for (const std::string& Objects : {Elements(100000), Attributes(100000)}) {
        const std::string Tmx = WithObjects(Planes, "<objectgroup>" + Objects + "</objectgroup>");
        Result<TTiledImport> Import = ReadTmxMap(BytesOf(Tmx), "edited.tmx", NoTilesetFiles());
        ASSERT_FALSE(Import);
        EXPECT_NE(Import.error().find("Cannot import \"edited.tmx\": line "), std::string::npos)
            << Import.error();
        EXPECT_NE(Import.error().find("the file has used more than 1,024 different names of "
                                      "elements and attributes, which Tiled never does."),
                  std::string::npos)
            << Import.error();
    }
}

// Entities are expat's way to unbounded work and to files outside the map: every document type
// is refused where it starts, whatever it declares, and nothing is ever loaded.
TEST(TmxMap, NoDocumentTypeAndNoEntityIsEverTakenIn) {
    const TMapPlanes Planes = MakeEveryAttributePlanes();
    const std::string Tmx = ExportTmx(Planes);
    // Each entity is ten of the one before it, so a single &d; would grow to 10,000 letters. The
    // refusal comes before any of them is put in.
    const std::string Laughs =
        "<!DOCTYPE map [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;"
        "&c;\">]>\n";
    // The columns show how early the refusal comes. "<!DOCTYPE map " has 14 characters, so column
    // 14 is the bracket that opens the declarations, before the first entity. A type without a
    // bracket is refused at its closing '>', column 34. With no document type there is nothing to
    // define the entity, and the parser's own error for it is expected.
    struct TCase {
        const char* What;
        std::string Tmx;
        const char* Expected;
    } Cases[] = {
        {"entities within entities",
         Replaced(Replaced(Tmx, "<map ", Laughs + "<map "), "value=\"test.smc\"", "value=\"&d;\""),
         "line 2, column 14: the file declares a document type"},
        {"an external document type",
         Replaced(Tmx, "<map ", "<!DOCTYPE map SYSTEM \"/etc/passwd\">\n<map "),
         "line 2, column 34: the file declares a document type"},
        {"an external entity",
         Replaced(Tmx, "<map ", "<!DOCTYPE map [<!ENTITY e SYSTEM \"/etc/passwd\">]>\n<map "),
         "line 2, column 14: the file declares a document type"},
        {"an entity without a document type", Replaced(Tmx, "value=\"test.smc\"", "value=\"&e;\""),
         "line 5, column 2: undefined entity"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TTiledImport> Import = ReadTmxMap(BytesOf(Case.Tmx), "edited.tmx", NoTilesetFiles());
        ASSERT_FALSE(Import);
        EXPECT_NE(
            Import.error().find(std::string("Cannot import \"edited.tmx\": ") + Case.Expected),
            std::string::npos)
            << Import.error();
    }
}

// A map changed in a text editor: three cells painted, one of them mirrored, one moved to the
// priority tileset. Its planes are written out here by hand.
TEST(TmxMap, HandEditedFixtureGivesItsKnownPlanes) {
    std::ifstream In(VORMEL_EXCHANGE_FIXTURES "/hand_edited.tmx", std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    // A fixture that cannot be opened gives an empty text; stopping here tells that apart from a
    // map that is read wrongly.
    ASSERT_FALSE(Text.str().empty());
    TMapPlanes Expected{};
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        Expected.MapHigh[Cell] = 0x10;  // palette 4, tile 0
    }
    // Column 1, row 0: GID 8194, tile 1 of palette4.
    Expected.MapLow[CellIndex(1, 0)] = 1;
    // Column 2, row 0: GID 2147491848 = FlipX + 8200, tile 7 of palette4, mirrored.
    Expected.MapHigh[CellIndex(2, 0)] = 0x50;
    // 0x50 is 0x40 for FlipX and 0x10 for palette 4. Without the flag the GID is 8200, and 8200 -
    // 8193 = 7.
    Expected.MapLow[CellIndex(2, 0)] = 7;
    // Column 0, row 1: GID 10540, tile 299 of palette5 (tile bits 8-9 = 1, low byte 43).
    Expected.MapHigh[CellIndex(0, 1)] = 0x15;
    // Palette 5 starts at GID 10241, and 10540 - 10241 = 299 = 256 + 43. The 256 becomes the
    // lowest bit of the attribute byte, which turns 0x14 into 0x15.
    Expected.MapLow[CellIndex(0, 1)] = 43;
    // Column 31, row 255: GID 16384, tile 1,023 of palette7-priority.
    Expected.MapHigh[CellIndex(31, 255)] = 0x3F;
    // 16384 is 1 + 15 * 1024 + 1023, the highest GID a map of ours can hold. The attribute byte is
    // the sum of 0x20 for priority, 0x1C for palette 7 and 3 for the tile's high bits.
    Expected.MapLow[CellIndex(31, 255)] = 0xFF;
    const std::string Tmx = Text.str();
    ExpectPlanes(ReadTmxMap(BytesOf(Tmx), "hand_edited.tmx", NoTilesetFiles()), Expected);
}

}  // namespace
}  // namespace vormel
