/*
 * Moves the map between a ROM and files other programs can edit: Tiled maps with their tileset
 * pictures, and PNG pictures. The suffix of a file name chooses the kind. Both exports and the
 * picture import start from LoadRomAndTiles, which supplies the decoded map, its palette and the
 * tiles; a Tiled import needs only the map and the files it names. The imports return planes and
 * leave saving to the caller, and the Tiled import also records each file it depends on, so that
 * the caller can refuse to overwrite one.
 */
#include "cli/map_exchange.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/command_support.h"
#include "cli/utf8_text.h"
#include "exchange/map_picture.h"
#include "exchange/tiled_readers.h"
#include "exchange/tileset_picture.h"
#include "exchange/tmx_writer.h"
#include "formats/copier_header.h"
#include "image/png_image.h"
#include "io/core_path.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "map/rom_read.h"
#include "render/surface.h"
#include "text/refusal_text.h"

namespace vormel {

namespace {

// Takes the last suffix only, dot included: "MAP.TMX" gives ".tmx", and a name without a suffix
// gives an empty string. The unsigned char parameter matters, as tolower is undefined for negative
// values, which bytes above 127 can be as plain char.
std::string LowerSuffix(const std::string& FileName) {
    std::string Suffix = CoreName(CorePath(FileName).extension());
    std::transform(Suffix.begin(), Suffix.end(), Suffix.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Suffix;
}

// NAME of DIR/NAME.tmx, and DIR/ (empty for the current folder).
std::string BaseName(const std::string& TmxName) { return CoreName(CorePath(TmxName).stem()); }
std::string FolderOf(const std::string& FileName) {
    const std::string Folder = CoreName(CorePath(FileName).parent_path());
    return Folder.empty() ? "" : Folder + "/";
}

// A tileset picture as an indexed PNG: its colour numbers are bytes, so it has at most 256
// colours, and one byte per pixel encodes faster and smaller than RGB.
Result<std::vector<uint8_t>> EncodeSurfaceIndexed(const TSurface& Picture) {
    // Colours are numbered in the order they first appear: pixels A A B A give the colours A, B
    // and the indices 0, 0, 1, 0.
    std::vector<uint32_t> Colours;
    std::vector<uint8_t> Indices(static_cast<size_t>(Picture.Width) * Picture.Height);
    // The number of the previous pixel's colour. Neighbouring pixels are often equal, and a run of
    // one colour then needs no search.
    size_t Last = 0;
    for (size_t I = 0; I < Indices.size(); ++I) {
        const uint32_t Pixel = Picture.Pixels[I];
        // The size test comes first because the list is empty at the first pixel, where Colours[0]
        // does not exist.
        if (Last >= Colours.size() || Colours[Last] != Pixel) {
            Last = static_cast<size_t>(std::find(Colours.begin(), Colours.end(), Pixel) -
                                       Colours.begin());
            if (Last == Colours.size()) {
                // A 257th colour has no number that fits a byte. The indices gathered so far are
                // dropped and the whole picture is encoded from its pixels instead.
                if (Colours.size() == 256) return EncodePng(Picture);
                Colours.push_back(Pixel);
            }
        }
        Indices[I] = static_cast<uint8_t>(Last);
    }
    return EncodeIndexedPng(Picture.Width, Picture.Height, Indices, Colours);
}

// A picture of the map is at most a few megabytes; a larger file is no picture we drew.
constexpr size_t MaxPictureFileSize = 64u << 20;

}  // namespace

// Goes by the name alone and never opens the file. Upper and lower case are the same, and whatever
// is not recognised counts as a planes file, so callers that accept fewer kinds must check the
// result.
TMapFileKind MapFileKindOfName(const std::string& FileName) {
    const std::string Suffix = LowerSuffix(FileName);
    if (Suffix == ".tmx") return TMapFileKind::Tmx;
    if (Suffix == ".tmj" || Suffix == ".json") return TMapFileKind::TiledJson;
    if (Suffix == ".png") return TMapFileKind::Picture;
    return TMapFileKind::Planes;
}

// The ROM image is needed only for decoding and is dropped on return; what the callers get is the
// decoded map and the tiles.
Result<TRomAndTiles> LoadRomAndTiles(const std::string& RomName, const std::string& GraphicsName,
                                     std::ostream& Err) {
    Result<std::vector<uint8_t>> Image = ReadRomFile(RomName);
    if (!Image) return Image.failure();
    Result<TGraphicsFile> Graphics = ReadTilesFile(GraphicsName);
    if (!Graphics) return Graphics.failure();
    Result<TLoadedMap> Loaded = LoadFirstMapFromRom(Image.value(), RomName);
    if (!Loaded) {
        return Loaded.failure();
    }
    // Comes after all three steps that can fail, so a refusal is not preceded by a note about the
    // tiles.
    NoteUnusedTileBytes(Err, GraphicsName, Graphics.value());
    // The map and the tile store are held through pointers, so moving Sources into the result does
    // not move or copy them.
    TRomAndTiles Sources{RomName, GraphicsName, std::make_unique<TLoadedMap>(Loaded.value()),
                         std::make_unique<TTileStore>()};
    Graphics.value().CopyTo(*Sources.Tiles);
    return Sources;
}

std::vector<std::string> TiledExportFiles(const std::string& TmxName) {
    std::vector<std::string> Files{TmxName};
    for (const std::string& Picture : TilesetPictureNames(BaseName(TmxName))) {
        Files.push_back(FolderOf(TmxName) + Picture);
    }
    return Files;
}

namespace {

// Nothing, or why the map cannot be written: it names its pictures after NAME of NAME.tmx and
// records the ROM's file name, so both must be text that XML 1.0 can hold. A name of other bytes
// would make a map that is no XML, or one that names pictures that do not exist.
std::optional<Error> TiledNameProblem(const std::string& TmxName, const std::string& RomFile) {
    const std::string Cannot = "Cannot write the Tiled map " + TerminalText(TmxName) + ": ";
    const std::string Why =
        "\" holds a control character or bytes that are not UTF-8, which a Tiled map (XML 1.0) "
        "cannot carry; ";
    // Only NAME is tested and not its folder, because the map refers to its pictures without a
    // folder.
    if (!XmlCanCarry(BaseName(TmxName))) {
        return Error{
            Cannot + "its name \"" + TerminalText(BaseName(TmxName)) + Why + "choose another name.",
            TRefusalKind::NothingWritten};
    }
    if (!XmlCanCarry(RomFile)) {
        return Error{Cannot + "the ROM's name \"" + TerminalText(RomFile) + Why +
                         "export from a copy or a link of another name.",
                     TRefusalKind::NothingWritten};
    }
    return std::nullopt;
}

// The refusal of a write that failed after other files were written: its own problem and what
// was written, without the closing sentence that would say nothing was.
Error PartlyWritten(const Error& Failed, const std::string& WhatWasWritten) {
    Error Partly = Failed.With(WhatWasWritten);
    // With keeps the rest of the refusal, so the kind has to be reset here, or the message could
    // still claim that nothing was written.
    Partly.Kind = TRefusalKind::Plain;
    return Partly;
}

}  // namespace

// Does all that can fail without writing first: names, drawing, encoding and the look at the
// targets. Then it writes the pictures and the map last, so that a new map never appears before
// the pictures it names.
Status ExportTiledMap(const TRomAndTiles& Sources, const std::string& TmxName, std::ostream& Out) {
    const std::string RomFile = CoreName(CorePath(Sources.RomName).filename());
    if (std::optional<Error> Problem = TiledNameProblem(TmxName, RomFile)) return *Problem;
    const TTilesetPictureNames Pictures = TilesetPictureNames(BaseName(TmxName));
    const std::vector<std::string> Files = TiledExportFiles(TmxName);
    std::vector<std::vector<uint8_t>> Contents;
    std::vector<uint32_t> Pixels(size_t{TiledTilesetPictureWidth} * TiledTilesetPictureHeight);
    // One buffer serves all the pictures; each is encoded into its own bytes before the next is
    // drawn over it.
    const TSurface Picture{Pixels.data(), TiledTilesetPictureWidth, TiledTilesetPictureHeight};
    for (int Tileset = 0; Tileset < TiledTilesetCount; ++Tileset) {
        // The priority bit is not drawn: both tilesets of a palette have the same picture.
        if (Tileset % 2 == 1) {
            // Tileset 0 is even, so there is always a picture to repeat. Passing back() to
            // push_back is valid even when the vector has to grow.
            Contents.push_back(Contents.back());
            continue;
        }
        // Two tilesets share a palette: 6 and 7 both belong to palette 3, and only 6 is drawn.
        DrawTilesetPicture(*Sources.Tiles, Sources.Map->Palette, Tileset / 2, Picture);
        Result<std::vector<uint8_t>> Png = EncodeSurfaceIndexed(Picture);
        if (!Png) {
            return Png.failure()
                .With(" for " + Files[static_cast<size_t>(Tileset) + 1] + ".")
                .Leaving(TRefusalKind::NothingWritten);
        }
        Contents.push_back(std::move(Png.value()));
    }
    // A target the writer would refuse (a folder, a FIFO) is refused before any file is written.
    for (const std::string& File : Files) {
        std::error_code Failure;
        const auto Kind = std::filesystem::status(CorePath(File), Failure).type();
        // A missing target will be created and a regular one replaced. If the status cannot be
        // read, the file passes here and the write itself reports the problem.
        if (Kind != std::filesystem::file_type::not_found &&
            Kind != std::filesystem::file_type::regular && !Failure) {
            return Error{"Cannot write file " + File + ": it is no regular file.",
                         TRefusalKind::NothingWritten};
        }
    }
    // The ROM's name is recorded without its folder; ImportTiledMap compares it when the map comes
    // back.
    const std::string Tmx = WriteTmxMap(Sources.Map->Planes, RomFile, Pictures);
    for (size_t I = 0; I < Contents.size(); ++I) {
        if (Status Written = WriteOutputFile(Files[I + 1], Contents[I]); !Written) {
            // With the first picture nothing precedes it, so its refusal is passed on unchanged. A
            // failure at I = 3 instead adds that 3 pictures were written.
            if (I == 0) return Written;
            // The pictures before it are in place; the map that would name them is not.
            return PartlyWritten(Written.failure(), " The " + std::to_string(I) +
                                                        " tileset pictures before it were "
                                                        "written; " +
                                                        TmxName + " was not.");
        }
    }
    const std::span<const uint8_t> TmxBytes(reinterpret_cast<const uint8_t*>(Tmx.data()),
                                            Tmx.size());
    if (Status Written = WriteOutputFile(TmxName, TmxBytes); !Written) {
        return PartlyWritten(Written.failure(), " Its 16 tileset pictures were written.");
    }
    Out << "Wrote " << TmxName << " (a Tiled map of 32 x 256 cells) and its 16 tileset pictures "
        << FolderOf(TmxName) << BaseName(TmxName) << "-palette*.png from " << Sources.RomName
        << " with the tiles of " << Sources.GraphicsName << "\n";
    return Ok{};
}

// Only reads files. Problems with the map's content are refusals, but a map exported from another
// ROM earns just a note.
Result<TMapPlanes> ImportTiledMap(const std::string& FileName, TMapFileKind Kind,
                                  const std::string& ForRom, TInputFiles& Inputs,
                                  std::ostream& Err) {
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(FileName, TiledMapMaxFileSize);
    if (!Bytes) return Bytes.failure();
    const std::string Folder = FolderOf(FileName);
    const TTilesetFileReader ReadTileset = [&Folder, &Inputs](const std::string& Source) {
        // Tileset names are relative to the map's own folder, not the current one: "t.tsx" named
        // in "maps/a.tmx" is read as "maps/t.tsx", while "/x/t.tsx" is used as it stands.
        const bool Absolute = !Source.empty() && Source[0] == '/';
        const std::string TilesetName = Absolute ? Source : Folder + Source;
        Inputs.Add(TilesetName);
        return ReadWholeFile(TilesetName, TiledMapMaxFileSize);
    };
    Result<TTiledImport> Import = Kind == TMapFileKind::Tmx
                                      ? ReadTmxMap(Bytes.value(), FileName, ReadTileset)
                                      : ReadTiledJsonMap(Bytes.value(), FileName, ReadTileset);
    if (!Import) return Import.failure().Leaving(TRefusalKind::NothingWritten);
    // The images are not opened here, but they belong to the map all the same, so they are
    // recorded for the caller's check against the file it will change.
    for (const std::string& Image : Import.value().Images) {
        Inputs.Add(CorePath(Image).has_root_directory() ? Image : Folder + Image);
    }
    const std::string RomFile = CoreName(CorePath(ForRom).filename());
    // Compares file names, not contents, so a renamed ROM also brings the note. An empty ForRom
    // skips the comparison.
    if (!ForRom.empty() && Import.value().RomName != RomFile) {
        Note(Err, FileName + " was exported from " +
                      (Import.value().RomName.empty() ? "an unnamed ROM" : Import.value().RomName) +
                      ", not from " + RomFile + "; its cells are written as they are.");
    }
    return Import.value().Planes;
}

// Turns pixels back into cells, which works only with the tiles and the palette the picture was
// drawn with; Sources must therefore hold the same ones as the export did. The steps run from file
// bytes over the decoded PNG and plain pixels to planes, and each can refuse.
Result<TMapPlanes> ImportMapPicture(const std::string& PngName, const TRomAndTiles& Sources) {
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(PngName, MaxPictureFileSize);
    if (!Bytes) return Bytes.failure();
    Result<TPngImage> Decoded =
        DecodePng(Bytes.value(), PngName, MapSurfaceWidth, MapSurfaceHeight);
    if (!Decoded) return Decoded.failure().Leaving(TRefusalKind::NothingWritten);
    const TPngImage& Png = Decoded.value();
    Result<std::vector<uint32_t>> Pixels = MapPicturePixels(Png, PngName);
    if (!Pixels) return Pixels.failure().Leaving(TRefusalKind::NothingWritten);
    // The ROM's present cells are passed along with the tiles and the palette, so the result can
    // depend on the ROM as well as on the picture.
    Result<TMapPlanes> Planes = MatchMapPicture(
        Pixels.value().data(), Png.Width, Png.Height, *Sources.Tiles, Sources.Map->Palette,
        Sources.Map->Planes, {PngName, Sources.GraphicsName, Sources.RomName});
    if (!Planes) return Planes.failure().Leaving(TRefusalKind::NothingWritten);
    return Planes;
}

}  // namespace vormel
