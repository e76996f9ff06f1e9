// The exchange commands: the map back from Tiled or from a picture, as a planes file.

#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "cli/map_exchange.h"
#include "io/durable_write.h"

namespace vormel {

namespace {

// Turns a Tiled map or a picture of the map into a planes file and reports what was written.
// RunImport settles the kind of input by its name, checks that the options fit that kind, compares
// the output with the inputs, has the matching importer fill a TMapPlanes and writes that struct
// as raw bytes. ExchangeCommands lists it with -o as a required option, which is why RunImport
// dereferences that value without a test.
int RunImport(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& InputName = A.Positional[0];
    const std::string& PlanesName = *A.Value("-o");
    const TMapFileKind Kind = MapFileKindOfName(InputName);
    const std::string* Graphics = A.Value("--graphics");
    const std::string* Rom = A.Value("--rom");
    if (Kind == TMapFileKind::Planes) {
        return UsageError(Err, "'import' reads a .tmx, .tmj, .json or .png file, not " + InputName);
    }
    if (Kind == TMapFileKind::Picture && (!Graphics || !Rom)) {
        return UsageError(Err,
                          "'import' of a picture needs --graphics FILE and --rom ROM, the "
                          "tiles and the palette it was drawn with");
    }
    if (Kind != TMapFileKind::Picture && (Graphics || Rom)) {
        return UsageError(Err, "--graphics and --rom are only for the import of a picture");
    }
    // An option left out is filled with InputName, so the list keeps three valid names and the
    // comparison with the output is the same for both kinds of input.
    TInputFiles Inputs{InputName, Graphics ? *Graphics : InputName, Rom ? *Rom : InputName};
    if (auto Clash = Inputs.Refusal(PlanesName)) return Refuse(Err, *Clash);

    // Stands until one of the two branches assigns the real result, so its empty message is never
    // printed.
    Result<TMapPlanes> Planes = Error{""};
    if (Kind == TMapFileKind::Picture) {
        Result<TRomAndTiles> Sources = LoadRomAndTiles(*Rom, *Graphics, Err);
        if (!Sources) return Refuse(Err, Sources.failure());
        Planes = ImportMapPicture(InputName, Sources.value());
    } else {
        Planes = ImportTiledMap(InputName, Kind, "", Inputs, Err);
    }
    if (!Planes) return Refuse(Err, Planes.failure());
    // The tilesets the map named are known only now.
    if (auto Clash = Inputs.Refusal(PlanesName)) return Refuse(Err, *Clash);
    // The file is the struct's memory as it stands, so changing the layout of TMapPlanes changes
    // the file format. 8,192 cells of two bytes make the 16,384 bytes reported below.
    const auto* Bytes = reinterpret_cast<const uint8_t*>(&Planes.value());
    if (Status Written = WriteOutputFile(PlanesName, {Bytes, sizeof(TMapPlanes)}); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "Read the 8,192 cells of " << InputName << "\n"
        << "Wrote " << PlanesName << " (16,384 bytes: MapLow, then MapHigh)\n";
    return ExitDone;
}

constexpr TOption GraphicsOption{"--graphics", "FILE", "a file name"};
constexpr TOption RomOption{"--rom", "ROM", "a file name"};

}  // namespace

const std::vector<TCommand>& ExchangeCommands() {
    static const std::vector<TCommand> Commands = {
        {"import",
         "import FILE [--graphics FILE --rom ROM] -o PLANES",
         "read the map back from a Tiled map (.tmx, .tmj, .json) that\n"
         "export -o NAME.tmx made and Tiled saved, or from a 256 x 2,048\n"
         "picture (.png) as export draws it, matched against the tiles of\n"
         "--graphics and the palette of --rom; write a MapPlanes file",
         1,
         1,
         {GraphicsOption, RomOption, OutputOption},
         {"-o"},
         RunImport,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
