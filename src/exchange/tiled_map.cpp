/*
 * Turns a parsed Tiled map into the two byte planes, or into one message that says why it cannot.
 * PlanesOfTiledMap checks the format property and the shape, then the tilesets, and only then the
 * cells, so each step can rely on the earlier ones. The check helpers return nothing when they
 * find no fault and otherwise a bare problem text, which CannotImport wraps with the file name.
 * Tilesets are sorted by first GID to find the owner of a cell's GID, while the owner's name
 * decides palette and priority.
 */
#include "exchange/tiled_map.h"

#include <algorithm>
#include <array>

#include "exchange/tiled_tilesets.h"
#include "text/count_format.h"

namespace vormel {

namespace {

std::string Quoted(const std::string& Text) { return "\"" + Text + "\""; }

std::string CellName(int Cell) {
    return "the cell at column " + std::to_string(Cell % MapColumns) + ", row " +
           std::to_string(Cell / MapColumns);
}

std::string TilesetName(const TTiledTileset& Tileset) {
    std::string Name = "tileset " + Quoted(Tileset.Name);
    if (!Tileset.Source.empty()) Name += " (file " + Quoted(Tileset.Source) + ")";
    return Name;
}

// The first property of that name wins. The pointer leads into Map.Properties and is valid only
// while that vector is unchanged; null means there is none.
const TTiledProperty* FindProperty(const TTiledMap& Map, const std::string& Name) {
    for (const TTiledProperty& Property : Map.Properties) {
        if (Property.Name == Name) return &Property;
    }
    return nullptr;
}

std::optional<std::string> CheckOurs(const TTiledMap& Map) {
    const TTiledProperty* Format = FindProperty(Map, TiledFormatProperty);
    const std::string Wanted = std::to_string(TiledFormatVersion);
    if (Format == nullptr) {
        return "the map has no property " + Quoted(TiledFormatProperty) +
               ", so it was not exported by vormel-map (export the ROM with vormel-map export "
               "-o NAME.tmx and edit that map)";
    }
    // The value is compared as text, so "1" of type string and "01" of type int are both refused.
    if (Format->Type != "int" || Format->Value != Wanted) {
        return "the map's property " + Quoted(TiledFormatProperty) + " is " +
               Quoted(Format->Value) + " (" + Format->Type +
               "), but this vormel-map reads only the integer " + Wanted;
    }
    return std::nullopt;
}

std::optional<std::string> CheckShape(const TTiledMap& Map) {
    if (Map.Orientation != "orthogonal") {
        return "the map is " + Quoted(Map.Orientation) + ", not orthogonal";
    }
    if (Map.Infinite) return "the map is infinite; ours has a fixed size of 32 x 256 cells";
    if (Map.Width != MapColumns || Map.Height != MapRows) {
        return "the map has " + std::to_string(Map.Width) + " x " + std::to_string(Map.Height) +
               " cells, but the overworld map has 32 x 256";
    }
    if (Map.TileWidth != TiledTileSize || Map.TileHeight != TiledTileSize) {
        return "the map's tiles are " + std::to_string(Map.TileWidth) + " x " +
               std::to_string(Map.TileHeight) + " pixels, but the overworld map's are 8 x 8";
    }
    // The layer's name, size and GIDs are only read for exactly one layer, so the count has to be
    // settled before they are tested.
    if (Map.TileLayers == 0) return "the map has no tile layer";
    if (Map.TileLayers > 1) {
        return "the map has " + std::to_string(Map.TileLayers) +
               " tile layers; the overworld map is one layer (merge them in Tiled first)";
    }
    if (Map.LayerWidth != MapColumns || Map.LayerHeight != MapRows) {
        return "the tile layer " + Quoted(Map.LayerName) + " has " +
               std::to_string(Map.LayerWidth) + " x " + std::to_string(Map.LayerHeight) +
               " cells, but the map has 32 x 256";
    }
    // PlanesOfTiledMap reads Gids[0] to Gids[MapCells - 1] without a further check and depends on
    // this one.
    if (Map.Gids.size() != static_cast<size_t>(MapCells)) {
        return "the tile layer " + Quoted(Map.LayerName) + " holds " +
               FormatCount(Map.Gids.size()) + " cells instead of 8,192";
    }
    return std::nullopt;
}

// One of our tilesets as the file places it.
struct TPlacedTileset {
    int64_t FirstGid = 0;
    int Number = -1;  // tileset k of ours, or -1 for a foreign one
    // Position in Map.Tilesets, needed because sorting by first GID gives up the file's order.
    size_t Index = 0;
};

std::optional<std::string> CheckTileset(const TTiledTileset& Tileset) {
    // The upper limit is the largest number left once the four flag bits are masked off a GID.
    // Foreign tilesets are held to it too, as they take part in the search for a GID's owner.
    if (Tileset.FirstGid < 1 || Tileset.FirstGid > int64_t{0x0FFFFFFF}) {
        return TilesetName(Tileset) + " has the first GID " + std::to_string(Tileset.FirstGid) +
               ", which Tiled never writes";
    }
    // A foreign tileset may have any shape here; the map is refused only if a cell uses it.
    if (!TiledTilesetOfName(Tileset.Name)) return std::nullopt;
    if (Tileset.TileCount != TiledTilesetTiles || Tileset.Columns != TiledTilesetColumns ||
        Tileset.TileWidth != TiledTileSize || Tileset.TileHeight != TiledTileSize) {
        return TilesetName(Tileset) + " has " + std::to_string(Tileset.TileCount) + " tiles of " +
               std::to_string(Tileset.TileWidth) + " x " + std::to_string(Tileset.TileHeight) +
               " pixels in " + std::to_string(Tileset.Columns) +
               " columns, but ours have 1,024 tiles of 8 x 8 in 16 columns (keep the tilesets "
               "as vormel-map exported them)";
    }
    return std::nullopt;
}

}  // namespace

std::string CannotImport(const std::string& FileName, const std::string& Problem) {
    return "Cannot import " + Quoted(FileName) + ": " + Problem + ".";
}

std::string FileTooLargeProblem(size_t Size) {
    return "is " + FormatCount(Size) + " bytes long, more than the " +
           FormatCount(TiledMapMaxFileSize) + " bytes a map of 32 x 256 cells can need";
}

namespace {

// A tileset's picture, named relative to its tileset file, as a name relative to the map.
std::string ImageBesideMap(const TTiledTileset& Tileset) {
    // With Source "tiles/a.tsx" and Image "a.png" the result is "tiles/a.png". A Source without a
    // slash, as for an embedded tileset, leaves Image as it is, and ".." parts are not resolved.
    const size_t Slash = Tileset.Source.rfind('/');
    if (Tileset.Image[0] == '/' || Slash == std::string::npos) return Tileset.Image;
    return Tileset.Source.substr(0, Slash + 1) + Tileset.Image;
}

}  // namespace

Result<TTiledImport> PlanesOfTiledMap(const TTiledMap& Map, const std::string& FileName) {
    if (auto Problem = CheckOurs(Map)) return Error{CannotImport(FileName, *Problem)};
    if (auto Problem = CheckShape(Map)) return Error{CannotImport(FileName, *Problem)};

    std::vector<TPlacedTileset> Placed;
    std::array<bool, TiledTilesetCount> Seen{};
    for (size_t Index = 0; Index < Map.Tilesets.size(); ++Index) {
        const TTiledTileset& Tileset = Map.Tilesets[Index];
        if (auto Problem = CheckTileset(Tileset)) return Error{CannotImport(FileName, *Problem)};
        const std::optional<int> Number = TiledTilesetOfName(Tileset.Name);
        if (Number) {
            if (Seen[static_cast<size_t>(*Number)]) {
                return Error{CannotImport(
                    FileName, "the map has two tilesets named " + Quoted(Tileset.Name))};
            }
            Seen[static_cast<size_t>(*Number)] = true;
        }
        Placed.push_back({Tileset.FirstGid, Number.value_or(-1), Index});
    }
    std::sort(Placed.begin(), Placed.end(), [](const TPlacedTileset& A, const TPlacedTileset& B) {
        return A.FirstGid < B.FirstGid;
    });
    for (size_t I = 1; I < Placed.size(); ++I) {
        // After the sort equal values are neighbours. Two tilesets with one first GID would leave
        // the owner of a tile undecided.
        if (Placed[I].FirstGid == Placed[I - 1].FirstGid) {
            return Error{CannotImport(
                FileName, "two tilesets have the first GID " + std::to_string(Placed[I].FirstGid))};
        }
    }

    TTiledImport Import;
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        const uint32_t Gid = Map.Gids[static_cast<size_t>(Cell)];
        const int64_t Id = Gid & ~TiledFlagBits;
        // Zero after masking means no tile, even if flag bits were set.
        if (Id == 0) {
            return Error{CannotImport(FileName, CellName(Cell) +
                                                    " is empty; every cell of the map needs a "
                                                    "tile")};
        }
        if (Gid & TiledTurnFlags) {
            return Error{CannotImport(
                FileName, CellName(Cell) + " is rotated or flipped across its diagonal; the SNES "
                                           "can only mirror a tile left to right and top to "
                                           "bottom")};
        }
        // Tiled's rule: a GID belongs to the tileset with the largest first GID not above it.
        auto After = std::upper_bound(
            Placed.begin(), Placed.end(), Id,
            [](int64_t Value, const TPlacedTileset& Tileset) { return Value < Tileset.FirstGid; });
        // True when the GID is below every first GID or the map has no tilesets; stepping back
        // from the start would then be invalid.
        if (After == Placed.begin()) {
            return Error{CannotImport(FileName, CellName(Cell) + " has the GID " +
                                                    std::to_string(Id) +
                                                    ", which belongs to no tileset")};
        }
        const TPlacedTileset& Owner = *(After - 1);
        const TTiledTileset& Tileset = Map.Tilesets[Owner.Index];
        // With first GIDs 1, 1,025 and 2,049, Id 1,030 belongs to the second tileset as its tile
        // 5.
        const int64_t Tile = Id - Owner.FirstGid;
        if (Owner.Number < 0) {
            return Error{CannotImport(FileName, CellName(Cell) + " shows a tile of the " +
                                                    TilesetName(Tileset) +
                                                    ", which is not one of the map's paletteP "
                                                    "tilesets")};
        }
        // The last tileset, or one followed by a gap in the numbering, has no next first GID close
        // enough to bound it: from first GID 15,361, Id 16,385 gives tile 1,024, one too many.
        if (Tile >= TiledTilesetTiles) {
            return Error{
                CannotImport(FileName, CellName(Cell) + " has the GID " + std::to_string(Id) +
                                           ", past the 1,024 tiles of " + TilesetName(Tileset))};
        }
        // Owner.Number comes from the name, so tilesets may stand at other first GIDs than we
        // write. Of the flag bits in Gid only the two mirrorings can be left here.
        TiledCellOfTile(Owner.Number, static_cast<int>(Tile), Gid, Import.Planes.MapHigh[Cell],
                        Import.Planes.MapLow[Cell]);
    }
    // A missing ROM property is no error; RomName then stays empty.
    if (const TTiledProperty* Rom = FindProperty(Map, TiledRomProperty))
        Import.RomName = Rom->Value;
    // Includes foreign tilesets that no cell uses, and repeated names are kept.
    for (const TTiledTileset& Tileset : Map.Tilesets) {
        if (!Tileset.Image.empty()) Import.Images.push_back(ImageBesideMap(Tileset));
    }
    return Import;
}

}  // namespace vormel
