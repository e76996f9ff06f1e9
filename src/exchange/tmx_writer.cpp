/*
 * Builds the text of a TMX map in memory and returns it as a string, writing nothing to disk.
 * WriteTmxMap drives one QXmlStreamWriter, and its helpers append to whatever element is open at
 * that moment, so the order of the calls is the order of the document. The two planes become
 * global tile ids in a CSV string, which is the content of the single layer. TilesetPictureNames
 * makes the array that WriteTmxMap takes as Pictures, both indexed by tileset number.
 */
#include "exchange/tmx_writer.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace vormel {

namespace {

QString Number(int64_t Value) { return QString::number(Value); }

// The layer's cells as Tiled writes CSV: one map row per line, every line ending in a comma
// except the last.
std::string CsvOfPlanes(const TMapPlanes& Planes) {
    // Puts the first row on a line of its own, below the opening data tag.
    std::string Text = "\n";
    // A 32-bit id has at most ten digits; with its comma and a share of the line feeds, 12 bytes a
    // cell always suffice.
    Text.reserve(size_t{MapCells} * 12);
    char Digits[16];
    for (int Row = 0; Row < MapRows; ++Row) {
        for (int Col = 0; Col < MapColumns; ++Col) {
            const int Cell = CellIndex(Col, Row);
            uint32_t Gid = TiledGidOfCell(Planes.MapHigh[Cell], Planes.MapLow[Cell]);
            int Length = 0;
            // Digits come out lowest first and are appended backwards: 305 is stored as 5, 0, 3.
            // Testing at the end of the loop lets an id of 0 still give one digit.
            do {
                Digits[Length++] = static_cast<char>('0' + Gid % 10);
                Gid /= 10;
            } while (Gid != 0);
            while (Length > 0) Text += Digits[--Length];
            // Relies on CellIndex giving the cell visited last the index MapCells - 1.
            if (Cell != MapCells - 1) Text += ',';
        }
        Text += '\n';
    }
    return Text;
}

void WriteProperties(QXmlStreamWriter& Xml, const std::string& RomName) {
    Xml.writeStartElement("properties");
    // An empty element takes the attributes that follow and needs no end call, so the one
    // writeEndElement below closes "properties".
    Xml.writeEmptyElement("property");
    Xml.writeAttribute("name", TiledFormatProperty);
    Xml.writeAttribute("type", "int");
    Xml.writeAttribute("value", Number(TiledFormatVersion));
    Xml.writeEmptyElement("property");
    Xml.writeAttribute("name", TiledRomProperty);
    Xml.writeAttribute("value", QString::fromStdString(RomName));
    Xml.writeEndElement();
}

void WriteTileset(QXmlStreamWriter& Xml, int Tileset, const std::string& Picture) {
    Xml.writeStartElement("tileset");
    // The first id depends on the tileset's number, not on its place in the file, so reordering
    // the tilesets leaves the cells' ids valid.
    Xml.writeAttribute("firstgid", Number(TiledFirstGid(Tileset)));
    Xml.writeAttribute("name", QString::fromStdString(TiledTilesetName(Tileset)));
    Xml.writeAttribute("tilewidth", Number(TiledTileSize));
    Xml.writeAttribute("tileheight", Number(TiledTileSize));
    Xml.writeAttribute("tilecount", Number(TiledTilesetTiles));
    Xml.writeAttribute("columns", Number(TiledTilesetColumns));
    Xml.writeEmptyElement("image");
    Xml.writeAttribute("source", QString::fromStdString(Picture));
    Xml.writeAttribute("width", Number(TiledTilesetPictureWidth));
    Xml.writeAttribute("height", Number(TiledTilesetPictureHeight));
    Xml.writeEndElement();
}

}  // namespace

TTilesetPictureNames TilesetPictureNames(const std::string& MapBaseName) {
    TTilesetPictureNames Names;
    for (int Tileset = 0; Tileset < TiledTilesetCount; ++Tileset) {
        Names[static_cast<size_t>(Tileset)] =
            MapBaseName + "-" + TiledTilesetName(Tileset) + ".png";
    }
    return Names;
}

std::string WriteTmxMap(const TMapPlanes& Planes, const std::string& RomName,
                        const TTilesetPictureNames& Pictures) {
    QByteArray Bytes;
    QXmlStreamWriter Xml(&Bytes);
    Xml.setAutoFormatting(true);
    Xml.setAutoFormattingIndent(1);
    Xml.writeStartDocument();
    Xml.writeStartElement("map");
    Xml.writeAttribute("version", "1.8");
    Xml.writeAttribute("orientation", "orthogonal");
    Xml.writeAttribute("renderorder", "right-down");
    Xml.writeAttribute("width", Number(MapColumns));
    Xml.writeAttribute("height", Number(MapRows));
    Xml.writeAttribute("tilewidth", Number(TiledTileSize));
    Xml.writeAttribute("tileheight", Number(TiledTileSize));
    Xml.writeAttribute("infinite", "0");
    // One above the only layer's id, 1; with no objects, the next object id stays at 1.
    Xml.writeAttribute("nextlayerid", "2");
    Xml.writeAttribute("nextobjectid", "1");
    WriteProperties(Xml, RomName);
    for (int Tileset : TiledTilesetOrderOf(Planes)) {
        WriteTileset(Xml, Tileset, Pictures[static_cast<size_t>(Tileset)]);
    }
    Xml.writeStartElement("layer");
    Xml.writeAttribute("id", "1");
    Xml.writeAttribute("name", "map");
    Xml.writeAttribute("width", Number(MapColumns));
    Xml.writeAttribute("height", Number(MapRows));
    Xml.writeStartElement("data");
    Xml.writeAttribute("encoding", "csv");
    Xml.writeCharacters(QString::fromStdString(CsvOfPlanes(Planes)));
    Xml.writeEndElement();  // data
    Xml.writeEndElement();  // layer
    Xml.writeEndElement();  // map
    Xml.writeEndDocument();
    return Bytes.toStdString();
}

}  // namespace vormel
