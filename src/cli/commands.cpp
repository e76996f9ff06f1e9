#include "cli/commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>

#include "cli/number_format.h"
#include "cli/output_file.h"
#include "cli/rom_info.h"
#include "demo/demo_data.h"
#include "image/png_image.h"
#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_file.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "render/rasteriser.h"
#include "render/surface.h"
#include "render/tile_store.h"

namespace vormel {

namespace {

constexpr const char* UsageText =
    "Usage: vormel-map COMMAND [ARGUMENTS]\n"
    "Reads and writes the overworld map stored in a headered LoROM file (.smc).\n"
    "\n"
    "Commands:\n"
    "  info ROM [--json]       pointer block, the two stream offsets, the bytes each stream\n"
    "                          consumes, file size and size class, and the largest free room\n"
    "                          inside one bank from 0x80200; --json prints one JSON object\n"
    "  dump ROM -o PLANES      decode both planes as the editor's first load does and write\n"
    "                          them as a 16,384-byte MapPlanes file (MapLow, then MapHigh)\n"
    "  encode PLANES -o STREAMS\n"
    "                          compress MapLow and MapHigh of a MapPlanes file and write the\n"
    "                          low stream directly followed by the high stream\n"
    "  write ROM PLANES        save a MapPlanes file into ROM as the editor's File > Save Rom\n"
    "                          does, growing the file when it has no room\n"
    "  export ROM [--graphics FILE] -o PNG\n"
    "                          draw the whole 256 x 2,048 map as the editor does into a PNG;\n"
    "                          the tiles come from FILE, by default ./graphics.bin\n"
    "  demo DIR                write DIR/demo.smc and DIR/graphics.bin, a demo map of our own\n"
    "  --help                  show this help\n"
    "  --version               show the version\n"
    "\n"
    "Files written are replaced in one step, so a refused or failed command leaves them as\n"
    "they were. Exit status: 0 done, 1 an input was refused or a file could not be written\n"
    "(the message names the file), 2 the command line was wrong.\n";

constexpr const char* GraphicsDefault = "graphics.bin";

struct TArguments {
    std::vector<std::string> Positional;
    std::optional<std::string> Output;
    std::optional<std::string> Graphics;
    bool Json = false;
    bool Help = false;
};

// What a command accepts; anything else on its line is a usage error.
struct TCommandForm {
    const char* Name;
    const char* Synopsis;
    size_t PositionalCount;
    bool NeedsOutput;
    bool TakesGraphics;
    bool TakesJson;
    int (*Run)(const TArguments&, std::ostream& Out, std::ostream& Err);
};

// Text built by appending; GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a string.
std::string Join(std::initializer_list<std::string_view> Parts) {
    std::string Text;
    for (std::string_view Part : Parts) Text.append(Part);
    return Text;
}

int UsageError(std::ostream& Err, const std::string& Problem) {
    Err << "vormel-map: " << Problem << "\nTry 'vormel-map --help' for more information.\n";
    return ExitUsage;
}

int Refuse(std::ostream& Err, const std::string& Message) {
    Err << "vormel-map: " << Message << "\n";
    return ExitRefused;
}

// Parses the words after the command name. Returns an empty string or the usage problem.
std::string ParseArguments(const TCommandForm& Form, const std::vector<std::string>& Args,
                           TArguments& Parsed) {
    bool OptionsEnded = false;
    for (size_t i = 1; i < Args.size(); ++i) {
        const std::string& Word = Args[i];
        if (OptionsEnded || Word.empty() || Word[0] != '-' || Word == "-") {
            Parsed.Positional.push_back(Word);
            continue;
        }
        if (Word == "--") {
            OptionsEnded = true;
        } else if (Word == "--help" || Word == "-h") {
            Parsed.Help = true;
        } else if (Word == "--json" && Form.TakesJson) {
            if (Parsed.Json) return "--json given twice";
            Parsed.Json = true;
        } else if ((Word == "-o" && Form.NeedsOutput) ||
                   (Word == "--graphics" && Form.TakesGraphics)) {
            std::optional<std::string>& Value = Word == "-o" ? Parsed.Output : Parsed.Graphics;
            if (Value) return Word + " given twice";
            if (i + 1 >= Args.size() || Args[i + 1].empty()) return Word + " needs a file name";
            Value = Args[++i];
        } else {
            return Join({"'", Form.Name, "' has no option ", Word});
        }
    }
    if (Parsed.Help) return "";
    if (Parsed.Positional.size() < Form.PositionalCount) {
        return Join(
            {"'", Form.Name, "' is missing a file name; usage: vormel-map ", Form.Synopsis});
    }
    if (Parsed.Positional.size() > Form.PositionalCount) {
        return Join({"unexpected argument '", Parsed.Positional[Form.PositionalCount],
                     "'; usage: vormel-map ", Form.Synopsis});
    }
    for (const std::string& Name : Parsed.Positional) {
        if (Name.empty()) return Join({"empty file name; usage: vormel-map ", Form.Synopsis});
    }
    if (Form.NeedsOutput && !Parsed.Output) {
        return Join({"'", Form.Name, "' needs -o; usage: vormel-map ", Form.Synopsis});
    }
    return "";
}

// Refuses an output that names one of the inputs, which the command would otherwise destroy.
std::optional<std::string> OutputOverInput(const std::string& Output,
                                           std::initializer_list<std::string> Inputs) {
    for (const std::string& Input : Inputs) {
        if (IsSameFile(Output, Input)) {
            return "Output file " + Output + " is the input file " + Input +
                   ". Nothing was written.";
        }
    }
    return std::nullopt;
}

Result<TMapPlanes> ReadPlanesFile(const std::string& FileName) {
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(FileName);
    if (!Bytes) return Error{Bytes.error()};
    if (Bytes.value().size() != sizeof(TMapPlanes)) {
        return Error{FileName + " is " + FormatCount(Bytes.value().size()) +
                     " bytes long, but a MapPlanes file holds exactly 16,384 bytes (MapLow, "
                     "then MapHigh)."};
    }
    TMapPlanes Planes;
    std::memcpy(&Planes, Bytes.value().data(), sizeof Planes);
    return Planes;
}

// The first load after start: planes and palette start out all zero.
Result<TLoadedMap> LoadAsFirstLoad(std::span<const uint8_t> Image, const std::string& FileName) {
    static const TMapPlanes NoPlanes{};
    static const TPaletteTable NoPalette{};
    return LoadMapFromRom(Image, FileName, NoPlanes, NoPalette);
}

std::span<const uint8_t> BytesOf(const TMapPlanes& Planes) {
    return {reinterpret_cast<const uint8_t*>(&Planes), sizeof Planes};
}

int RunInfo(const TArguments& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    Result<std::vector<uint8_t>> Image = ReadWholeFile(RomName);
    if (!Image) return Refuse(Err, Image.error());
    Result<TRomInfo> Info = DescribeRom(Image.value(), RomName);
    if (!Info) return Refuse(Err, Info.error());
    Out << (A.Json ? FormatRomInfoJson(Info.value()) : FormatRomInfoText(Info.value()));
    return ExitDone;
}

int RunDump(const TArguments& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const std::string& PlanesName = *A.Output;
    if (auto Clash = OutputOverInput(PlanesName, {RomName})) return Refuse(Err, *Clash);
    Result<std::vector<uint8_t>> Image = ReadWholeFile(RomName);
    if (!Image) return Refuse(Err, Image.error());
    Result<TLoadedMap> Loaded = LoadAsFirstLoad(Image.value(), RomName);
    if (!Loaded) return Refuse(Err, Loaded.error());
    const TLoadedMap& Map = Loaded.value();
    if (Status Written = WriteOutputFile(PlanesName, BytesOf(Map.Planes)); !Written) {
        return Refuse(Err, Written.error());
    }
    Out << "MapLow:  " << FormatCount(Map.LowConsumed) << " stream bytes from "
        << FormatFileOffset(Map.Pointers.LowOffset) << "\n"
        << "MapHigh: " << FormatCount(Map.HighConsumed) << " stream bytes from "
        << FormatFileOffset(Map.Pointers.HighOffset) << "\n"
        << "Wrote " << PlanesName << " (16,384 bytes: MapLow, then MapHigh)\n";
    return ExitDone;
}

int RunEncode(const TArguments& A, std::ostream& Out, std::ostream& Err) {
    const std::string& PlanesName = A.Positional[0];
    const std::string& StreamsName = *A.Output;
    if (auto Clash = OutputOverInput(StreamsName, {PlanesName})) return Refuse(Err, *Clash);
    Result<TMapPlanes> Planes = ReadPlanesFile(PlanesName);
    if (!Planes) return Refuse(Err, Planes.error());
    TEncodedBuffer Low, High;
    int32_t LowLength = EncodeMapPlane(Planes.value().MapLow, Low);
    int32_t HighLength = EncodeMapPlane(Planes.value().MapHigh, High);
    std::vector<uint8_t> Streams(Low.begin(), Low.begin() + LowLength);
    Streams.insert(Streams.end(), High.begin(), High.begin() + HighLength);
    if (Status Written = WriteOutputFile(StreamsName, Streams); !Written) {
        return Refuse(Err, Written.error());
    }
    Out << "MapLow stream:  " << FormatCount(static_cast<uint32_t>(LowLength)) << " bytes ("
        << FormatHex(static_cast<uint32_t>(LowLength)) << ")\n"
        << "MapHigh stream: " << FormatCount(static_cast<uint32_t>(HighLength)) << " bytes ("
        << FormatHex(static_cast<uint32_t>(HighLength)) << "), from byte "
        << FormatHex(static_cast<uint32_t>(LowLength)) << " of " << StreamsName << "\n"
        << "Wrote " << StreamsName << " (" << FormatCount(Streams.size()) << " bytes)\n";
    return ExitDone;
}

int RunWrite(const TArguments& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const std::string& PlanesName = A.Positional[1];
    Result<TMapPlanes> Planes = ReadPlanesFile(PlanesName);
    if (!Planes) return Refuse(Err, Planes.error());
    TEncodedBuffer Low, High;
    Result<TSavePlan> Saved = SaveMapToRomFile(RomName, Planes.value(), Low, High);
    if (!Saved) return Refuse(Err, Saved.error());
    const TSavePlan& Plan = Saved.value();
    Out << "Saved the map of " << PlanesName << " into " << RomName << "\n"
        << "MapLow stream:  " << FormatCount(static_cast<uint32_t>(Plan.LowLength)) << " bytes at "
        << FormatFileOffset(Plan.StreamOffset) << "\n"
        << "MapHigh stream: " << FormatCount(static_cast<uint32_t>(Plan.HighLength)) << " bytes at "
        << FormatFileOffset(Plan.StreamOffset + Plan.LowLength) << "\n"
        << "Old streams cleared: " << FormatCount(Plan.OldLowLength) << " bytes at "
        << FormatFileOffset(Plan.OldLowOffset) << ", " << FormatCount(Plan.OldHighLength)
        << " bytes at " << FormatFileOffset(Plan.OldHighOffset) << "\n";
    if (Plan.Grew) {
        Out << "The file grew from " << FormatHex(static_cast<uint64_t>(Plan.OriginalSize))
            << " to " << FormatHex(Plan.Image.size()) << " bytes\n";
    } else {
        Out << "The file kept its size of " << FormatHex(Plan.Image.size()) << " bytes\n";
    }
    return ExitDone;
}

int RunExport(const TArguments& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const std::string GraphicsName = A.Graphics.value_or(GraphicsDefault);
    const std::string& PngName = *A.Output;
    if (auto Clash = OutputOverInput(PngName, {RomName, GraphicsName})) return Refuse(Err, *Clash);

    // The editor's load order: the ROM is opened first, then the tiles.
    Result<std::vector<uint8_t>> Image = ReadWholeFile(RomName);
    if (!Image) return Refuse(Err, Image.error());
    Result<std::vector<uint8_t>> Graphics = ReadWholeFile(GraphicsName);
    if (!Graphics) return Refuse(Err, Graphics.error());
    const size_t GraphicsSize = Graphics.value().size();
    if (GraphicsSize < static_cast<size_t>(TileStoreSize)) {
        return Refuse(Err, GraphicsName + " is " + FormatCount(GraphicsSize) +
                               " bytes long, but the tiles need 65,536 bytes (1,024 tiles of "
                               "8 x 8 one-byte pixels). Nothing was written.");
    }
    Result<TLoadedMap> Loaded = LoadAsFirstLoad(Image.value(), RomName);
    if (!Loaded) return Refuse(Err, Loaded.error());
    if (GraphicsSize > static_cast<size_t>(TileStoreSize)) {
        Err << "vormel-map: note: " << GraphicsName << " is " << FormatCount(GraphicsSize)
            << " bytes long; only its first 65,536 bytes are used, as in the editor.\n";
    }

    auto Tiles = std::make_unique<TTileStore>();
    std::memcpy(Tiles->Bytes, Graphics.value().data(), TileStoreSize);
    std::vector<uint32_t> Pixels(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight);
    TSurface MapSurface{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight};
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TDrawContext Context{*Tiles, Loaded.value().Palette, TileBuffer, FlipBuffer};
    TTileEntry CurrentEntry{};
    RenderMap(Context, Loaded.value().Planes, CurrentEntry, MapSurface);

    Result<std::vector<uint8_t>> Png = EncodePng(MapSurface);
    if (!Png) return Refuse(Err, Png.error() + " for " + PngName + ". Nothing was written.");
    if (Status Written = WriteOutputFile(PngName, Png.value()); !Written) {
        return Refuse(Err, Written.error());
    }
    Out << "Wrote " << PngName << " (" << MapSurfaceWidth << " x " << MapSurfaceHeight
        << " pixels) from " << RomName << " with the tiles of " << GraphicsName << "\n";
    return ExitDone;
}

int RunDemo(const TArguments& A, std::ostream& Out, std::ostream& Err) {
    const std::string& Dir = A.Positional[0];
    std::error_code Failure;
    std::filesystem::create_directories(Dir, Failure);
    if (!std::filesystem::is_directory(Dir)) {
        if (!Failure) Failure = std::make_error_code(std::errc::not_a_directory);
        return Refuse(Err, "Cannot create folder " + Dir + ": " + Failure.message() +
                               ". Nothing was written.");
    }
    const std::string GraphicsName = Dir + "/graphics.bin";
    const std::string RomName = Dir + "/demo.smc";
    const std::vector<uint8_t> Graphics = MakeDemoGraphics();
    const std::vector<uint8_t> Rom = MakeDemoRom();
    if (Status Written = WriteOutputFile(GraphicsName, Graphics); !Written) {
        return Refuse(Err, Written.error());
    }
    if (Status Written = WriteOutputFile(RomName, Rom); !Written) {
        return Refuse(Err, Written.error());
    }
    Out << "Wrote " << RomName << " (" << FormatHex(Rom.size()) << " bytes) and " << GraphicsName
        << " (" << FormatCount(Graphics.size()) << " bytes)\n"
        << "The editor reads graphics.bin from its current folder: start it in " << Dir << "\n";
    return ExitDone;
}

constexpr TCommandForm CommandForms[] = {
    {"info", "info ROM [--json]", 1, false, false, true, RunInfo},
    {"dump", "dump ROM -o PLANES", 1, true, false, false, RunDump},
    {"encode", "encode PLANES -o STREAMS", 1, true, false, false, RunEncode},
    {"write", "write ROM PLANES", 2, false, false, false, RunWrite},
    {"export", "export ROM [--graphics FILE] -o PNG", 1, true, true, false, RunExport},
    {"demo", "demo DIR", 1, false, false, false, RunDemo},
};

}  // namespace

const char* VormelVersion() { return VORMEL_VERSION; }

int RunCommand(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
    if (Args.empty()) {
        Err << UsageText;
        return ExitUsage;
    }
    const std::string& Command = Args[0];
    if (Command == "--help" || Command == "-h" || Command == "help") {
        Out << UsageText;
        return ExitDone;
    }
    if (Command == "--version") {
        Out << "vormel-map " << VormelVersion() << "\n";
        return ExitDone;
    }
    for (const TCommandForm& Form : CommandForms) {
        if (Command != Form.Name) continue;
        TArguments Parsed;
        std::string Problem = ParseArguments(Form, Args, Parsed);
        if (!Problem.empty()) return UsageError(Err, Problem);
        if (Parsed.Help) {
            Out << UsageText;
            return ExitDone;
        }
        return Form.Run(Parsed, Out, Err);
    }
    if (!Command.empty() && Command[0] == '-') return UsageError(Err, "unknown option " + Command);
    return UsageError(Err, Join({"unknown command '", Command, "'"}));
}

}  // namespace vormel
