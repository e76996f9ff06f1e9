// The map commands: reading the map out of a ROM, compressing planes, saving them back, drawing
// the map and writing the demo.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "cli/map_exchange.h"
#include "cli/rom_info.h"
#include "demo/demo_data.h"
#include "formats/internal_header.h"
#include "image/png_image.h"
#include "io/core_path.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "map/number_format.h"
#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_load.h"
#include "map/rom_read.h"
#include "map/rom_save.h"
#include "render/graphics_file.h"
#include "render/rasteriser.h"
#include "render/surface.h"
#include "render/tile_store.h"

namespace vormel {

namespace {

constexpr TOption GraphicsOption{"--graphics", "FILE", "a file name"};
// A flag without a value: the handlers test it with Has, while GraphicsOption carries a file name
// and is read with Value, which is empty when the option was not given.
constexpr TOption JsonOption{"--json", "", ""};
constexpr TOption FixChecksumOption{"--fix-checksum", "", ""};

// Used by encode and by write for a raw planes file. The size in the message below is fixed text,
// while the checks use sizeof, so the two must be changed together if TMapPlanes ever changes.
Result<TMapPlanes> ReadPlanesFile(const std::string& FileName) {
    // The exact size is known, so a larger file is refused before a byte of it is read.
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(FileName, sizeof(TMapPlanes));
    if (!Bytes) return Bytes.failure();
    // Catches the files that are too short, an empty one included. Without it the memcpy below
    // would read past the end of the vector.
    if (Bytes.value().size() != sizeof(TMapPlanes)) {
        return Error{FileName + " is " + FormatCount(Bytes.value().size()) +
                     " bytes long, but a MapPlanes file holds exactly 16,384 bytes (MapLow, "
                     "then MapHigh)."};
    }
    TMapPlanes Planes;
    // The file has no header or length fields: its bytes are simply the memory image of the
    // struct. TMapPlanes must therefore stay trivially copyable, without padding and with MapLow
    // before MapHigh, or files written earlier would be read wrongly.
    std::memcpy(&Planes, Bytes.value().data(), sizeof Planes);
    return Planes;
}

// The reverse of the memcpy in ReadPlanesFile, but a view and not a copy: Planes must outlive the
// span.
std::span<const uint8_t> BytesOf(const TMapPlanes& Planes) {
    return {reinterpret_cast<const uint8_t*>(&Planes), sizeof Planes};
}

// Only reads the ROM and prints. Warnings and refusals go to Err, so with --json Out receives
// nothing but the JSON object.
int RunInfo(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    Result<std::vector<uint8_t>> Image = ReadRomFile(RomName);
    if (!Image) return Refuse(Err, Image.failure());
    // First: a torn file is likely to be refused below.
    if (std::string Warning = InterruptedSaveWarning(RomName, Image.value(), MaxRomFileSize);
        !Warning.empty()) {
        // A warning does not end the command: the ROM is still described if it can be, and the
        // exit status depends on that alone.
        Warn(Err, Warning);
    }
    Result<TRomInfo> Info = DescribeRom(Image.value(), RomName);
    if (!Info) return Refuse(Err, Info.failure());
    Out << (A.Has("--json") ? FormatRomInfoJson(Info.value()) : FormatRomInfoText(Info.value()));
    return ExitDone;
}

// Both planes are decoded before the output is opened, so a ROM whose map cannot be read leaves an
// existing PLANES file as it was. The file written here is what encode and write accept.
int RunDump(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const std::string& PlanesName = *A.Value("-o");
    if (auto Clash = OutputOverInput(PlanesName, {RomName})) return Refuse(Err, *Clash);
    Result<std::vector<uint8_t>> Image = ReadRomFile(RomName);
    if (!Image) return Refuse(Err, Image.failure());
    Result<TLoadedMap> Loaded = LoadFirstMapFromRom(Image.value(), RomName);
    if (!Loaded) return Refuse(Err, Loaded.failure());
    const TLoadedMap& Map = Loaded.value();
    if (Status Written = WriteOutputFile(PlanesName, BytesOf(Map.Planes)); !Written) {
        return Refuse(Err, Written.failure());
    }
    // The consumed counts are compressed bytes read from the ROM, not decoded bytes, which always
    // come to 16,384 for the two planes together.
    Out << "MapLow:  " << FormatCount(Map.LowConsumed) << " stream bytes from "
        << FormatFileOffset(Map.Pointers.LowOffset, Map.Pointers.Form.ImageStart) << "\n"
        << "MapHigh: " << FormatCount(Map.HighConsumed) << " stream bytes from "
        << FormatFileOffset(Map.Pointers.HighOffset, Map.Pointers.Form.ImageStart) << "\n"
        << "Wrote " << PlanesName << " (16,384 bytes: MapLow, then MapHigh)\n";
    return ExitDone;
}

// Works on a planes file alone, with no ROM involved, so the streams are written without the
// pointers a ROM would need to find them.
int RunEncode(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& PlanesName = A.Positional[0];
    const std::string& StreamsName = *A.Value("-o");
    if (auto Clash = OutputOverInput(StreamsName, {PlanesName})) return Refuse(Err, *Clash);
    Result<TMapPlanes> Planes = ReadPlanesFile(PlanesName);
    if (!Planes) return Refuse(Err, Planes.failure());
    TEncodedBuffer Low, High;
    int32_t LowLength = EncodeMapPlane(Planes.value().MapLow, Low);
    int32_t HighLength = EncodeMapPlane(Planes.value().MapHigh, High);
    // The encoder returns how much of the buffer it used. Only that part is the stream; what lies
    // behind it must not reach the file.
    std::vector<uint8_t> Streams(Low.begin(), Low.begin() + LowLength);
    // Nothing in the file marks where the low stream ends, so the report below gives the start of
    // the high one. If the low stream takes 0x1200 bytes, the high stream starts at byte 0x1200.
    Streams.insert(Streams.end(), High.begin(), High.begin() + HighLength);
    if (Status Written = WriteOutputFile(StreamsName, Streams); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "MapLow stream:  " << FormatCount(static_cast<uint32_t>(LowLength)) << " bytes ("
        << FormatHex(static_cast<uint32_t>(LowLength)) << ")\n"
        << "MapHigh stream: " << FormatCount(static_cast<uint32_t>(HighLength)) << " bytes ("
        << FormatHex(static_cast<uint32_t>(HighLength)) << "), from byte "
        << FormatHex(static_cast<uint32_t>(LowLength)) << " of " << StreamsName << "\n"
        << "Wrote " << StreamsName << " (" << FormatCount(Streams.size()) << " bytes)\n";
    return ExitDone;
}

// The planes a write saves: a MapPlanes file, or what import makes of a Tiled map or a picture.
// The files read besides the ROM are added to Inputs.
Result<TMapPlanes> ReadPlanesToWrite(const TCommandLine& A, TInputFiles& Inputs,
                                     std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const std::string& InputName = A.Positional[1];
    const TMapFileKind Kind = MapFileKindOfName(InputName);
    // Also taken for a name with an unknown suffix or none, as MapFileKindOfName falls back to
    // Planes; the exact size check then decides whether the file is accepted.
    if (Kind == TMapFileKind::Planes) return ReadPlanesFile(InputName);
    // Only the two Tiled kinds, .tmx and JSON, are left here. The import adds the tileset and
    // image files the map names to Inputs, which the caller checks afterwards.
    if (Kind != TMapFileKind::Picture) return ImportTiledMap(InputName, Kind, RomName, Inputs, Err);
    // RunWrite has already refused a picture without --graphics, which is what makes this
    // dereference valid. Another caller would have to check the same.
    Result<TRomAndTiles> Sources = LoadRomAndTiles(RomName, *A.Value("--graphics"), Err);
    if (!Sources) return Sources.failure();
    return ImportMapPicture(InputName, Sources.value());
}

// Runs in a fixed order: check the options, read the planes, compare the ROM name with the inputs,
// then save. Everything before SaveMapToRomFile only reads, so a refusal up to there leaves the
// ROM as it was.
int RunWrite(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const std::string& PlanesName = A.Positional[1];
    const TMapFileKind Kind = MapFileKindOfName(PlanesName);
    // The command table cannot express this rule, because whether --graphics is needed depends on
    // the suffix of FILE. It is checked here, before any file is read.
    if (Kind == TMapFileKind::Picture && !A.Value("--graphics")) {
        return UsageError(Err,
                          "'write' of a picture needs --graphics FILE, the tiles it was "
                          "drawn with");
    }
    // Refused and not ignored, so that nobody believes the tiles had a say in how a planes file or
    // a Tiled map was read.
    if (Kind != TMapFileKind::Picture && A.Value("--graphics")) {
        return UsageError(Err, "--graphics is only for the write of a picture");
    }
    // Starts with the names known from the command line. Without --graphics the planes name fills
    // both places, and comparing the same name twice changes nothing.
    TInputFiles Inputs{PlanesName, A.Value("--graphics") ? *A.Value("--graphics") : PlanesName};
    Result<TMapPlanes> Planes = ReadPlanesToWrite(A, Inputs, Err);
    if (!Planes) return Refuse(Err, Planes.failure());
    // The ROM is the one input the save may change.
    if (auto Clash = Inputs.Refusal(RomName)) return Refuse(Err, *Clash);
    TEncodedBuffer Low, High;
    // With --fix-checksum the internal header's fields are set in the saved image, so that the
    // one durable write holds both the map and the checksum.
    std::optional<TInternalHeaderCheck> HeaderBefore;
    // Captures HeaderBefore and RomName by reference, so it must not be called after this function
    // returns; the save below runs while both are alive.
    TBeforeWrite FixChecksum = [&](std::vector<uint8_t>& Image) -> Status {
        Result<TInternalHeaderCheck> Check = FixInternalHeader(Image, RomName);
        // The hook runs before the write, so its failure can truthfully be reported as having
        // written nothing.
        if (!Check) return Check.failure().Leaving(TRefusalKind::NothingWritten);
        // Also serves as the sign that the header was set: without --fix-checksum it stays empty
        // and the report at the end skips the header line.
        HeaderBefore = Check.value();
        return Ok{};
    };
    TSaveOptions Options;
    if (A.Has("--fix-checksum")) Options.BeforeWrite = FixChecksum;
    Result<TSavePlan> Saved = SaveMapToRomFile(RomName, Planes.value(), Low, High, Options);
    if (!Saved) return Refuse(Err, Saved.failure());
    const TSavePlan& Plan = Saved.value();
    // The high stream directly follows the low one, so its offset is the sum of the two. With
    // StreamOffset 0x80200 and a low stream of 0x100 bytes, the high stream is reported from
    // 0x80300. The old streams have two separate offsets, as they need not lie side by side.
    Out << "Saved the map of " << PlanesName << " into " << RomName << "\n"
        << "MapLow stream:  " << FormatCount(static_cast<uint32_t>(Plan.LowLength)) << " bytes at "
        << FormatFileOffset(Plan.StreamOffset, Plan.Form.ImageStart) << "\n"
        << "MapHigh stream: " << FormatCount(static_cast<uint32_t>(Plan.HighLength)) << " bytes at "
        << FormatFileOffset(Plan.StreamOffset + Plan.LowLength, Plan.Form.ImageStart) << "\n"
        << "Old streams cleared: " << FormatCount(Plan.OldLowLength) << " bytes at "
        << FormatFileOffset(Plan.OldLowOffset, Plan.Form.ImageStart) << ", "
        << FormatCount(Plan.OldHighLength) << " bytes at "
        << FormatFileOffset(Plan.OldHighOffset, Plan.Form.ImageStart) << "\n";
    if (Plan.Grew) {
        Out << "The file grew from " << FormatHex(static_cast<uint64_t>(Plan.OriginalSize))
            << " to " << FormatHex(Plan.Image.size()) << " bytes\n";
    } else {
        Out << "The file kept its size of " << FormatHex(Plan.Image.size()) << " bytes\n";
    }
    // Expected holds the values the fields were set to, not what stood in the ROM before, in spite
    // of the variable's name.
    if (HeaderBefore) {
        const TInternalHeaderFields& Set = HeaderBefore->Expected;
        Out << "Internal header set in the same write: ROM size " << FormatHex(Set.RomSizeByte, 2)
            << ", complement " << FormatHex(Set.Complement, 4) << ", checksum "
            << FormatHex(Set.Checksum, 4) << "\n";
    }
    return ExitDone;
}

// The picture as the editor draws the map.
Status ExportMapPicture(const TRomAndTiles& Sources, const std::string& PngName,
                        std::ostream& Out) {
    // One 32-bit value per pixel: 256 x 2,048 makes 524,288 pixels, or 2 MiB, kept on the heap and
    // not on the stack. The cast comes first so that the product is computed as size_t.
    std::vector<uint32_t> Pixels(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight);
    // The surface only points into Pixels, so the vector must neither be resized nor destroyed
    // while the surface is in use.
    TSurface MapSurface{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight};
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TDrawContext Context{*Sources.Tiles, Sources.Map->Palette, TileBuffer, FlipBuffer};
    TTileEntry CurrentEntry{};
    RenderMap(Context, Sources.Map->Planes, CurrentEntry, MapSurface);

    Result<std::vector<uint8_t>> Png = EncodePng(MapSurface);
    // The picture is encoded completely in memory first, so a failure here can state that nothing
    // was written.
    if (!Png)
        return Png.failure().With(" for " + PngName + ".").Leaving(TRefusalKind::NothingWritten);
    if (Status Written = WriteOutputFile(PngName, Png.value()); !Written) return Written;
    Out << "Wrote " << PngName << " (" << MapSurfaceWidth << " x " << MapSurfaceHeight
        << " pixels) from " << Sources.RomName << " with the tiles of " << Sources.GraphicsName
        << "\n";
    return Ok{};
}

// The suffix of the output name alone chooses between picture and Tiled map. All names are checked
// before the ROM and the tiles are loaded, and the loading is the same for both kinds.
int RunExport(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    // Without the option the bare default name is used, which is looked up in the current folder
    // and not beside the ROM.
    const std::string GraphicsName =
        A.Value("--graphics") ? *A.Value("--graphics") : std::string(GraphicsFileName);
    const std::string& OutputName = *A.Value("-o");
    const TMapFileKind Kind = MapFileKindOfName(OutputName);
    // Narrower than what write reads: Tiled JSON can be imported but not exported, and a name with
    // an unknown suffix is refused here where write would take it for a planes file.
    if (Kind != TMapFileKind::Picture && Kind != TMapFileKind::Tmx) {
        return UsageError(Err,
                          "'export' writes a .png picture or a .tmx Tiled map, not " + OutputName);
    }
    // A Tiled export writes the map and its pictures, so each of those names is compared with the
    // ROM and the graphics file, not just the one given with -o. A tiles file that has the name of
    // a tileset picture would otherwise be overwritten by the export that reads it.
    const std::vector<std::string> Outputs =
        Kind == TMapFileKind::Tmx ? TiledExportFiles(OutputName) : std::vector{OutputName};
    for (const std::string& Output : Outputs) {
        if (auto Clash = OutputOverInput(Output, {RomName, GraphicsName})) {
            return Refuse(Err, *Clash);
        }
    }
    Result<TRomAndTiles> Sources = LoadRomAndTiles(RomName, GraphicsName, Err);
    if (!Sources) return Refuse(Err, Sources.failure());
    // Both exporters print their own success line and return a Status, so the only thing left to
    // do here is to turn a failure into a refusal.
    const Status Written = Kind == TMapFileKind::Tmx
                               ? ExportTiledMap(Sources.value(), OutputName, Out)
                               : ExportMapPicture(Sources.value(), OutputName, Out);
    if (!Written) return Refuse(Err, Written.failure());
    return ExitDone;
}

// Needs no input files: the tiles and the ROM come from the demo generators. Both files go into
// one folder because the editor looks for the tiles in its current folder.
int RunDemo(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& Dir = A.Positional[0];
    std::error_code Failure;
    std::filesystem::create_directories(CorePath(Dir), Failure);
    // Success is judged by whether the folder exists now, not by what create_directories returned,
    // since that also returns false for a folder that was already there.
    if (!std::filesystem::is_directory(CorePath(Dir))) {
        // The path may be no folder although no error was reported. A reason is filled in then, as
        // the message of an empty error code would read like a success.
        if (!Failure) Failure = std::make_error_code(std::errc::not_a_directory);
        return Refuse(Err, Error{"Cannot create folder " + Dir + ": " + Failure.message() + ".",
                                 TRefusalKind::NothingWritten});
    }
    const std::string GraphicsName = Dir + "/" + GraphicsFileName;
    const std::string RomName = Dir + "/demo.smc";
    // Both contents are made before the first write, so only the writes themselves can fail from
    // here on.
    const std::vector<uint8_t> Graphics = MakeDemoGraphics();
    const std::vector<uint8_t> Rom = MakeDemoRom();
    if (Status Written = WriteOutputFile(GraphicsName, Graphics); !Written) {
        return Refuse(Err, Written.failure());
    }
    if (Status Written = WriteOutputFile(RomName, Rom); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "Wrote " << RomName << " (" << FormatHex(Rom.size()) << " bytes) and " << GraphicsName
        << " (" << FormatCount(Graphics.size()) << " bytes)\n"
        << "The editor reads graphics.bin from its current folder: start it in " << Dir
        << ",\nor open the ROM with it, which makes the ROM's folder its current one: "
           "vormel-editor "
        << RomName << "\n";
    return ExitDone;
}

}  // namespace

// The handlers index Positional without checking its size, so the two counts of each entry must
// cover what its handler reads: write uses Positional[1] and has 2 and 2. Handlers that
// dereference -o unchecked likewise name it in the list after their options. RunInfo creates no
// file, which is why its entry alone goes without AlwaysWritesFiles.
const std::vector<TCommand>& MapCommands() {
    static const std::vector<TCommand> Commands = {
        {"info",
         "info ROM [--json]",
         "copier header or none, pointer block, the two stream offsets,\n"
         "the bytes each stream consumes, file size and size class, and\n"
         "the largest free room inside one bank from 0x80200 up to\n"
         "0x800200 (bank $FF, the last a pointer can name; 512 bytes\n"
         "earlier without the copier header); --json prints one JSON\n"
         "object",
         1,
         1,
         {JsonOption},
         {},
         RunInfo},
        {"dump",
         "dump ROM -o PLANES",
         "decode both planes as the editor's first load does and write\n"
         "them as a 16,384-byte MapPlanes file (MapLow, then MapHigh)",
         1,
         1,
         {OutputOption},
         {"-o"},
         RunDump,
         AlwaysWritesFiles},
        {"encode",
         "encode PLANES -o STREAMS",
         "compress MapLow and MapHigh of a MapPlanes file and write the\n"
         "low stream directly followed by the high stream",
         1,
         1,
         {OutputOption},
         {"-o"},
         RunEncode,
         AlwaysWritesFiles},
        {"write",
         "write ROM FILE [--graphics FILE] [--fix-checksum]",
         "save a MapPlanes file into ROM as the editor's File > Save Rom\n"
         "does, growing the file when it has no room; a .tmx, .tmj, .json\n"
         "or .png FILE is read as import reads it (a picture with the\n"
         "tiles of --graphics and the palette and cells of ROM);\n"
         "--fix-checksum also sets the internal header's ROM-size byte,\n"
         "complement and checksum in the same write",
         2,
         2,
         {GraphicsOption, FixChecksumOption},
         {},
         RunWrite,
         AlwaysWritesFiles},
        {"export",
         "export ROM [--graphics FILE] -o PNG|TMX",
         "draw the whole 256 x 2,048 map as the editor does into a PNG;\n"
         "the tiles come from FILE, by default ./graphics.bin; with -o\n"
         "DIR/NAME.tmx write a Tiled map instead, with its 16 tilesets\n"
         "drawn beside it as DIR/NAME-paletteP[-priority].png",
         1,
         1,
         {GraphicsOption, OutputOption},
         {"-o"},
         RunExport,
         AlwaysWritesFiles},
        {"demo",
         "demo DIR",
         "write DIR/demo.smc and DIR/graphics.bin, a demo map of our own",
         1,
         1,
         {},
         {},
         RunDemo,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
