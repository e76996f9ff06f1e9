#pragma once
// What the map commands and the exchange commands share: a ROM read with its tiles as the
// editor's load reads them, the Tiled export, and the import of every file a map can come back
// in (a Tiled TMX or JSON map, or a picture of the map).

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/rom_load.h"
#include "render/tile_store.h"

namespace vormel {

class TInputFiles;

enum class TMapFileKind { Planes, Tmx, TiledJson, Picture };

// By the name's suffix, in any case: .tmx, .tmj or .json, .png; anything else is a planes file.
TMapFileKind MapFileKindOfName(const std::string& FileName);

struct TRomAndTiles {
    std::string RomName;
    std::string GraphicsName;
    std::unique_ptr<TLoadedMap> Map;  // as a first load after start reads it
    std::unique_ptr<TTileStore> Tiles;
};

// Reads RomName and then GraphicsName, the editor's load order, and loads the map. Refuses a ROM
// the load refuses and tiles shorter than 65,536 bytes; notes longer tiles on Err.
Result<TRomAndTiles> LoadRomAndTiles(const std::string& RomName, const std::string& GraphicsName,
                                     std::ostream& Err);

// Every file a Tiled export to TmxName writes: the map and its 16 tileset pictures beside it.
std::vector<std::string> TiledExportFiles(const std::string& TmxName);

// Writes the map of Sources as TmxName with its tileset pictures (all made in memory first; the
// pictures are written before the map). Reports what it wrote on Out.
Status ExportTiledMap(const TRomAndTiles& Sources, const std::string& TmxName, std::ostream& Out);

// The planes of a Tiled map (Kind Tmx or TiledJson); external tilesets are read beside it. Each
// tileset file read and each picture a tileset names is added to Inputs. A map exported from
// another ROM than ForRom (when given) is noted on Err.
Result<TMapPlanes> ImportTiledMap(const std::string& FileName, TMapFileKind Kind,
                                  const std::string& ForRom, TInputFiles& Inputs,
                                  std::ostream& Err);

// The planes of a picture of the map, matched against the tiles and palette of Sources; a cell
// that draws the same as Sources' own keeps its bytes.
Result<TMapPlanes> ImportMapPicture(const std::string& PngName, const TRomAndTiles& Sources);

}  // namespace vormel
