// The graphics commands: the game's tiles into graphics.bin (from SNES 4bpp planar bytes, a dump
// of the video memory or a tile sheet picture) and back out of it (a sheet picture in grey or in
// a ROM's colours, or the planar bytes).

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "formats/character_base_search.h"
#include "formats/copier_header.h"
#include "formats/file_offset.h"
#include "formats/internal_header.h"
#include "formats/save_state.h"
#include "formats/snes_tiles.h"
#include "formats/tile_palettes.h"
#include "formats/tile_sheet.h"
#include "formats/vram_dump.h"
#include "image/png_image.h"
#include "image/screenshot.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "map/rom_load.h"
#include "map/rom_read.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"

namespace vormel {

namespace {

// Converts the 1,024 tiles of a graphics.bin from and to other forms, holding them in between as
// 65,536 bytes, one colour number per pixel. The from-* handlers obtain those bytes and end in
// WriteTiles; the to-* handlers start with ReadTileFile, refuse colour numbers above 15 and then
// encode. The two video memory commands share RunTilesFromVideoMemory and differ in the
// TVideoMemorySource they pass; a base left to auto is found by drawing the ROM's map at the
// candidate bases. The handlers check options and compare the output's name with the inputs before
// reading a file.
constexpr TOption AtOption{"--at", "OFFSET", "an offset"};
constexpr TOption BaseOption{"--base", "ADDR", "an address"};
constexpr TOption BaseWordOption{"--base-word", "ADDR", "an address"};
constexpr TOption RomOption{"--rom", "ROM", "a file name"};
constexpr TOption PaletteOption{"--palette", "P", "a palette number"};
constexpr TOption ScreenOption{"--screen", "SHOT", "a file name"};

// A 128 x 512 sheet is a few KiB of PNG; this leaves room for any editor's extra chunks.
constexpr int64_t SheetPngCap = 16 << 20;

// Gives the fixed-size view that the encoders take. The vector must hold at least 65,536 bytes,
// which ReadTileFile has seen to for both callers, and it must outlive the span, which owns
// nothing.
std::span<const uint8_t, PixelSheetBytes> WholeSheet(const std::vector<uint8_t>& Tiles) {
    return std::span<const uint8_t, PixelSheetBytes>(Tiles.data(), PixelSheetBytes);
}

// Writes the 65,536 tile bytes of every from-* command and says what they came from.
int WriteTiles(const std::vector<uint8_t>& Tiles, const std::string& OutputName,
               const std::string& Source, std::ostream& Out, std::ostream& Err) {
    if (Status Written = WriteOutputFile(OutputName, Tiles); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "Wrote " << OutputName << " (65,536 bytes: 1,024 tiles of 8 x 8 colour numbers) from "
        << Source << "\n";
    return ExitDone;
}

// The tiles of a graphics.bin given to a to-* command: the first 65,536 bytes, as the editor
// reads them; a shorter file is refused.
Result<std::vector<uint8_t>> ReadTileFile(const std::string& FileName, std::ostream& Err) {
    Result<TGraphicsFile> Graphics = ReadTilesFile(FileName);
    if (!Graphics) return Graphics.failure();
    NoteUnusedTileBytes(Err, FileName, Graphics.value());
    // The explicit move hands the buffer over; returning a member of the local result without it
    // would copy all 65,536 bytes.
    return std::move(Graphics.value().Tiles);
}

// The editor draws any byte of graphics.bin, but the sheet and the planar form hold four bits
// per pixel: a higher colour number would come back changed, so it is refused with its place.
std::optional<Error> ColourNumberProblem(const std::vector<uint8_t>& Tiles,
                                         const std::string& FileName, const char* Form) {
    const auto High = std::find_if(Tiles.begin(), Tiles.end(),
                                   [](uint8_t Number) { return Number >= SheetColourNumbers; });
    if (High == Tiles.end()) return std::nullopt;
    // Tiles follow one another, 64 bytes each, row by row. Byte 1,003 is thus in tile 15 (15 x 64
    // = 960); of the 43 bytes left over, 43 / 8 gives row 5, and 1,003 % 8 gives column 3,
    // reported as pixel (3, 5).
    const size_t At = static_cast<size_t>(High - Tiles.begin());
    return Error{FileName + ": tile " + std::to_string(At / TileBytes) + ", pixel (" +
                     std::to_string(At % 8) + ", " + std::to_string(At % TileBytes / 8) +
                     ") holds colour number " + std::to_string(*High) + ", but " + Form +
                     " hold colour numbers 0 to 15 only.",
                 TRefusalKind::NothingWritten};
}

// The map and palette of the ROM named RomName as the editor's first load reads them; a refusal
// is printed (with the hint for a dump without its header) and comes back as an error.
Result<TLoadedMap> ReadMapOfRom(const std::string& RomName, std::ostream& Err) {
    Result<std::vector<uint8_t>> Image = ReadRomFile(RomName);
    if (!Image) {
        Refuse(Err, Image.failure());
        // The message is already on Err at this point, so callers return ExitRefused without
        // calling Refuse again, which would print it twice.
        return Image.failure();
    }
    Result<TLoadedMap> Loaded = LoadFirstMapFromRom(Image.value(), RomName);
    if (!Loaded) {
        Refuse(Err, Loaded.failure());
    }
    return Loaded;
}

int RunFrom4bpp(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& FileName = A.Positional[0];
    const std::string& OutputName = *A.Value("-o");
    // A malformed offset is a usage error, and ExitUsage promises that nothing was read, so the
    // text is parsed before the file is opened. Where it lies in the file is worked out further
    // down, once the size is known.
    Result<TFileOffset> At = ParseFileOffset(*A.Value("--at"), "--at");
    if (!At) return UsageError(Err, At.error());
    if (auto Clash = OutputOverInput(OutputName, {FileName})) return Refuse(Err, *Clash);
    Result<std::vector<uint8_t>> Bytes = ReadRomFile(FileName);
    if (!Bytes) return Refuse(Err, Bytes.failure());
    const std::vector<uint8_t>& File = Bytes.value();
    const int64_t Size = static_cast<int64_t>(File.size());
    const int64_t Offset = OffsetInFile(At.value(), Size);
    const std::string Where = FormatFileOffset(Offset, CopierHeaderBytes(Size));
    // Where a ROM address lies depends on the copier header, so the form read is said.
    const std::string Form = At.value().FromRomAddress
                                 ? HeaderFormText(FileName, Size) + ", so " + *A.Value("--at") +
                                       " is its byte " + FormatHex(static_cast<uint64_t>(Offset)) +
                                       "."
                                 : std::string();
    // The end is exclusive: a file of exactly 32,768 bytes read from offset 0 gives End equal to
    // Size and passes, while offset 1 gives 32,769 and is refused. The test has to stand before
    // the decoding, which forms its span straight from the file's bytes.
    const int64_t End = Offset + static_cast<int64_t>(Snes4bppSheetBytes);
    if (End > Size) {
        return Refuse(
            Err, Error{FileName + " is " + FormatCount(static_cast<uint64_t>(Size)) +
                           " bytes long, too short for the 32,768 bytes of 1,024 tiles "
                           "from offset " +
                           Where + " on (they end at " + FormatHex(static_cast<uint64_t>(End)) +
                           ")." + (Form.empty() ? "" : " " + Form),
                       TRefusalKind::NothingWritten});
    }
    std::vector<uint8_t> Tiles(PixelSheetBytes);
    // Decoding doubles the size: the 32 planar bytes of a tile, four bits per pixel, become 64
    // bytes of one colour number each, so 32,768 bytes fill the 65,536 exactly.
    DecodeSnes4bppTiles(
        std::span<const uint8_t, Snes4bppSheetBytes>(File.data() + Offset, Snes4bppSheetBytes),
        std::span<uint8_t, PixelSheetBytes>(Tiles));
    const int Done = WriteTiles(Tiles, OutputName, FileName + " at " + Where, Out, Err);
    // After a success the note on the header follows the report; the refusal of a short file
    // carries it inside its own message instead. It is empty when --at did not name a ROM address.
    if (Done == ExitDone && !Form.empty()) Out << Form << "\n";
    return Done;
}

// The advice of the refusals of --base auto that leave the choice to the user.
constexpr const char* ChooseBaseYourself =
    " Give the base with --base (the debugger shows it), or a screenshot of the map with --screen.";
// Appended when a screenshot was already tried, so it asks for a different picture where the other
// text proposes --screen. The leading space separates it from the message it is joined to.
constexpr const char* ChooseBaseOrAnotherScreen =
    " Give the base with --base (the debugger shows it), or another screenshot of the map.";

// Prints one line per base, in the order measured. A flat base gets the reason it cannot compete
// in place of a score, so the user still sees that it was tried.
void PrintSmoothness(const std::vector<TSmoothBase>& Bases, std::ostream& Out) {
    for (const TSmoothBase& Base : Bases) {
        Out << "Character base " << FormatHex(Base.Base, 4) << ": ";
        if (Base.Smoothness.Flat()) {
            Out << "no candidate (the tiles the map uses are blank or of one colour, or all "
                   "framed alike)\n";
        } else {
            Out << "score " << FormatSmoothnessScore(Base.Smoothness) << "\n";
        }
    }
}

// Row comes first here and both numbers are named, unlike the bare (column, row) pair in
// ColourNumberProblem's message.
std::string PlacementText(const TScreenPlacement& Placement) {
    return "row " + std::to_string(Placement.Row) + ", column " + std::to_string(Placement.Column);
}

void PrintPlacements(const std::vector<TPlacedBase>& Bases, const TScreenPicture& Screen,
                     std::ostream& Out) {
    // One factor is widened before multiplying, so the product is formed in 64 bits. A screenshot
    // of 256 x 224 gives 57,344, and the share of equal pixels is taken of that whole picture, not
    // of the part that overlaps the map.
    const uint64_t Pixels = static_cast<uint64_t>(Screen.Width) * Screen.Height;
    for (const TPlacedBase& Base : Bases) {
        Out << "Character base " << FormatHex(Base.Base, 4) << ": ";
        // Without a position found, the count and the coordinates mean nothing, so the line ends
        // early and the loop goes on to the next base.
        if (!Base.Placement.Found) {
            Out << "the picture shows nothing of its drawing of the map\n";
            continue;
        }
        Out << FormatCount(Base.Placement.EqualPixels) << " of " << FormatCount(Pixels)
            << " pixels equal (" << FormatShare(Base.Placement.EqualPixels, Pixels)
            << ") with the picture's top-left pixel on map pixel " << PlacementText(Base.Placement)
            << "\n";
    }
}

// The base --base auto keeps, and why, for the report.
struct TKeptBase {
    uint32_t Base = 0;
    // Begins with a comma, because the report prints it directly behind the base number as the
    // rest of the same sentence.
    std::string Why;
};

// With --screen: the base whose drawing of the map the screenshot shows, each base's best
// position printed. An error is the whole refusal.
Result<TKeptBase> KeepBaseTheScreenShows(std::span<const uint8_t> Dump, const TMapToDraw& Map,
                                         const std::string& DumpName, const std::string& ScreenName,
                                         std::ostream& Out) {
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(ScreenName, ScreenshotPngCap);
    if (!Bytes) return Bytes.failure();
    Result<TScreenPicture> Screen = ReadScreenshot(Bytes.value(), ScreenName);
    if (!Screen) return Screen.failure().Leaving(TRefusalKind::NothingWritten);
    Result<std::vector<TPlacedBase>> Placed =
        PlaceScreenAtEveryBase(Dump, Map, Screen.value(), DumpName);
    if (!Placed) return Placed.failure();
    // Printed before the choice is made, so the figures are there for the user to judge by even
    // when ChooseBestPlacedBase then refuses.
    PrintPlacements(Placed.value(), Screen.value(), Out);
    Result<uint32_t> Chosen =
        ChooseBestPlacedBase(Placed.value(), Screen.value(), DumpName, ScreenName);
    if (!Chosen)
        return Chosen.failure()
            .With(ChooseBaseOrAnotherScreen)
            .Leaving(TRefusalKind::NothingWritten);
    // The list is indexed by base number, which relies on it holding the bases in ascending order
    // from 0, one step apart. With bases 0x2000 apart, base 0x6000 is entry 3.
    const TScreenPlacement& At = Placed.value()[Chosen.value() / CharacterBaseStep].Placement;
    const uint64_t Pixels = static_cast<uint64_t>(Screen.value().Width) * Screen.value().Height;
    return TKeptBase{Chosen.value(), ", whose drawing of the map " + ScreenName +
                                         " shows from map pixel " + PlacementText(At) + " on, " +
                                         FormatShare(At.EqualPixels, Pixels) +
                                         " of its pixels equal"};
}

// Without --screen: the base whose tiles draw the map most smoothly, every score printed.
Result<TKeptBase> KeepSmoothestBase(std::span<const uint8_t> Dump, const TMapToDraw& Map,
                                    const std::string& DumpName, const std::string& RomName,
                                    std::ostream& Out) {
    Result<std::vector<TSmoothBase>> Measured = MeasureEveryBase(Dump, Map, DumpName);
    if (!Measured) return Measured.failure();
    // As with a screenshot, the scores go out before the choice: a refusal that advises giving
    // --base leaves the user with the numbers to choose from.
    PrintSmoothness(Measured.value(), Out);
    Result<uint32_t> Chosen = ChooseSmoothestBase(Measured.value(), DumpName);
    if (!Chosen)
        return Chosen.failure().With(ChooseBaseYourself).Leaving(TRefusalKind::NothingWritten);
    return TKeptBase{Chosen.value(),
                     ", which draws the map of " + RomName + " most smoothly (the lowest score)"};
}

// Where a from-vram or from-state command takes the 64 KiB of video memory from: the file named
// first on its command line, read whole and refused with a message naming it; RomName is --rom's
// value, nullptr without it.
struct TVideoMemorySource {
    bool RomWithAnyBase;  // --rom may come with a base given (its map is then not drawn)
    // A plain function pointer is enough, since neither reader keeps state. Out is passed for a
    // reader that has something to say about the file it found, as ReadStateVideoMemory does.
    Result<std::vector<uint8_t>> (*Read)(const std::string& FileName, const std::string* RomName,
                                         std::ostream& Out);
};

// --base auto: the base is found by drawing the ROM's map with the tiles from each of the eight.
int RunFindingTheBase(const TCommandLine& A, const TVideoMemorySource& Source, std::ostream& Out,
                      std::ostream& Err) {
    const std::string& DumpName = A.Positional[0];
    const std::string& OutputName = *A.Value("-o");
    const std::string* RomName = A.Value("--rom");
    const std::string* ScreenName = A.Value("--screen");
    // Reached when --base auto stands beside --base-word. A word address on its own does not lead
    // here, because RunTilesFromVideoMemory starts the search by default only when neither option
    // is given.
    if (A.Has("--base-word")) return UsageError(Err, "give --base or --base-word, not both");
    if (!RomName) {
        return UsageError(Err, "--base auto needs --rom: the base is found by drawing its map");
    }
    // Without a screenshot the dump's name fills its place, which adds no new comparison to the
    // list.
    if (auto Clash = OutputOverInput(OutputName,
                                     {DumpName, *RomName, ScreenName ? *ScreenName : DumpName})) {
        return Refuse(Err, *Clash);
    }
    // The reader receives the ROM's name as well, because reading a save state makes use of the
    // cartridge RAM that the ROM's header declares. A reader that has no use for it ignores it.
    Result<std::vector<uint8_t>> Dump = Source.Read(DumpName, A.Value("--rom"), Out);
    if (!Dump) return Refuse(Err, Dump.failure());
    Result<TLoadedMap> Loaded = ReadMapOfRom(*RomName, Err);
    // ReadMapOfRom has printed its refusal already, so only the exit code is left to return.
    if (!Loaded) return ExitRefused;
    const TMapToDraw Map{Loaded.value().Planes, Loaded.value().Palette};
    // Both ways print their line for each base to Out before they return, so the line with the
    // kept base comes after the figures it rests on.
    Result<TKeptBase> Kept =
        ScreenName ? KeepBaseTheScreenShows(Dump.value(), Map, DumpName, *ScreenName, Out)
                   : KeepSmoothestBase(Dump.value(), Map, DumpName, *RomName, Out);
    if (!Kept) return Refuse(Err, Kept.failure());
    const uint32_t Base = Kept.value().Base;
    Out << "Kept character base " << FormatHex(Base, 4) << Kept.value().Why << "\n";
    // The tiles take 32,768 bytes from the base on and wrap at the end of the 64 KiB. From base
    // 0xE000, 8,192 bytes are left before the end, and the other 24,576 come from the start of
    // video memory.
    Result<std::vector<uint8_t>> Tiles = TilesFromVram(Dump.value(), Base, DumpName);
    if (!Tiles) return Refuse(Err, Tiles.failure());
    return WriteTiles(Tiles.value(), OutputName,
                      DumpName + " from character base " + FormatHex(Base, 4), Out, Err);
}

// The tiles from the base given by --base or --base-word, or found by --base auto (also when
// Automatic and neither is given).
int RunTilesFromVideoMemory(const TCommandLine& A, const TVideoMemorySource& Source, bool Automatic,
                            std::ostream& Out, std::ostream& Err) {
    const std::string& DumpName = A.Positional[0];
    const std::string& OutputName = *A.Value("-o");
    const bool Words = A.Has("--base-word");
    const std::string* BaseText = A.Value("--base");
    // The search runs for an explicit auto, and for from-state when no base is given at all.
    // from-vram without a base passes Automatic as false, falls through and meets the usage error
    // below.
    if ((BaseText && *BaseText == "auto") || (Automatic && !BaseText && !Words)) {
        return RunFindingTheBase(A, Source, Out, Err);
    }
    // From here on the base is not searched for, so a screenshot has nothing to decide. --rom is
    // let through where the source allows it, as for from-state, whose reader still uses the ROM's
    // header.
    if (A.Has("--screen") || (A.Has("--rom") && !Source.RomWithAnyBase)) {
        return UsageError(Err, std::string(A.Has("--screen") ? "--screen" : "--rom") +
                                   " goes with --base auto only");
    }
    // Equal means both options or neither. With both, Words is true and the first message fits;
    // neither can only be from-vram, since from-state has already gone to the search in that case,
    // which is why the second message names that command.
    if (Words == A.Has("--base")) {
        return UsageError(Err, Words ? "give --base or --base-word, not both"
                                     : "'graphics from-vram' needs --base or --base-word");
    }
    const std::string Option = Words ? "--base-word" : "--base";
    Result<int64_t> Number = ParseNumber(*A.Value(Option), Option);
    if (!Number) return UsageError(Err, Number.error());
    const uint64_t Given = static_cast<uint64_t>(Number.value());
    // A word address counts units of two bytes, so word 0x3000 and byte 0x6000 name the same
    // place. Option is passed along so that a refusal names the option the user typed. A bad base
    // is a usage error and is found before the dump is opened.
    Result<uint32_t> Base = Words ? CharacterBaseFromWordAddress(Given, Option)
                                  : CharacterBaseFromByteAddress(Given, Option);
    if (!Base) return UsageError(Err, Base.error());
    const std::string* RomName = A.Value("--rom");
    if (auto Clash = OutputOverInput(OutputName, {DumpName, RomName ? *RomName : DumpName})) {
        return Refuse(Err, *Clash);
    }
    Result<std::vector<uint8_t>> Dump = Source.Read(DumpName, A.Value("--rom"), Out);
    if (!Dump) return Refuse(Err, Dump.failure());
    Result<std::vector<uint8_t>> Tiles = TilesFromVram(Dump.value(), Base.value(), DumpName);
    if (!Tiles) return Refuse(Err, Tiles.failure());
    return WriteTiles(Tiles.value(), OutputName,
                      DumpName + " from character base " + FormatHex(Base.value(), 4), Out, Err);
}

// The ROM's name and the stream are unnamed because a raw dump needs neither; they are there to
// fit the signature of TVideoMemorySource::Read.
Result<std::vector<uint8_t>> ReadVramDump(const std::string& FileName, const std::string*,
                                          std::ostream&) {
    return ReadWholeFile(FileName, VramDumpBytes);
}

// The first false refuses --rom beside a given base, since a dump has no layout for a ROM to
// explain; the second makes the user state a base or auto instead of starting a search unasked.
int RunFromVram(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    return RunTilesFromVideoMemory(A, {false, ReadVramDump}, false, Out, Err);
}

// What --rom's header tells of a state's layout; nothing when there is no ROM or it cannot be
// read (its own refusal comes when its map is read).
TStateRom StateRomOf(const std::string* RomName) {
    if (!RomName) return {};
    Result<std::vector<uint8_t>> Image = ReadRomFile(*RomName);
    if (!Image) return {};
    return {DeclaredCartridgeRam(Image.value())};
}

// The video memory inside a save state, with a line saying what the state was found to be.
Result<std::vector<uint8_t>> ReadStateVideoMemory(const std::string& FileName,
                                                  const std::string* RomName, std::ostream& Out) {
    Result<std::vector<uint8_t>> State = ReadWholeFile(FileName, SaveStateCap);
    if (!State) return State.failure();
    // The ROM is an aid, not a condition: without one StateRomOf gives an empty TStateRom, and the
    // state is read with what it tells by itself.
    Result<TStateVideoMemory> Read =
        VideoMemoryFromSaveState(State.value(), FileName, StateRomOf(RomName));
    if (!Read) return Read.failure().Leaving(TRefusalKind::NothingWritten);
    Out << "Read the video memory of " << FileName << ": " << Read.value().Found << "\n";
    return std::move(Read.value().Vram);
}

// Both flags are the reverse of from-vram's: --rom stays useful with a given base because it helps
// to read the state, and leaving the base out means auto.
int RunFromState(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    return RunTilesFromVideoMemory(A, {true, ReadStateVideoMemory}, true, Out, Err);
}

// Reads a sheet back into tiles. The size of the picture is fixed, so the expected width and
// height go to the decoder, and the colours themselves play no part: the palette indices carry the
// tiles.
int RunFromPng(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& SheetName = A.Positional[0];
    const std::string& OutputName = *A.Value("-o");
    if (auto Clash = OutputOverInput(OutputName, {SheetName})) return Refuse(Err, *Clash);
    Result<std::vector<uint8_t>> Bytes = ReadWholeFile(SheetName, SheetPngCap);
    if (!Bytes) return Refuse(Err, Bytes.failure());
    Result<TPngImage> Png = DecodePng(Bytes.value(), SheetName, TileSheetWidth, TileSheetHeight);
    if (!Png) return Refuse(Err, Png.failure().Leaving(TRefusalKind::NothingWritten));
    const TPngImage& Image = Png.value();
    // The index modulo 16 is the colour number, which is what lets a sheet drawn in the ROM's
    // colours come back unchanged: index 53, colour 5 of palette 3, gives 5 again, as does index 5
    // of a grey sheet.
    Result<std::vector<uint8_t>> Tiles = TilesFromSheet(
        {Image.Width, Image.Height, Image.Indexed, Image.Indices, Image.Colours.size()}, SheetName);
    if (!Tiles) return Refuse(Err, Tiles.failure());
    return WriteTiles(Tiles.value(), OutputName, SheetName, Out, Err);
}

// The 16 colours of palette P as the editor draws them: one tile of the colour numbers 0 to 15
// through the rasteriser, so that the lookup (and its black outside the table) is the editor's.
std::array<uint32_t, SheetColourNumbers> EditorColours(const TPaletteTable& Palette, int P) {
    auto Tiles = std::make_unique<TTileStore>();
    // Fills the first 16 bytes of tile 0, which are its top two rows of eight pixels, with the
    // numbers 0 to 15 in order.
    for (int Number = 0; Number < SheetColourNumbers; ++Number) Tiles->Bytes[Number] = Number;
    TTileBuffer TileBuffer{}, FlipBuffer{};
    std::array<uint32_t, TileBytes> Pixels{};
    TTileEntry Entry{};
    Entry.Palette = static_cast<uint8_t>(P);
    // Draws at (0, 0) on a surface of exactly one tile. Apart from the palette the entry keeps its
    // defaults, and the copy below relies on that: it expects tile 0 unflipped, so that pixel N
    // shows colour N.
    DrawTile({*Tiles, Palette, TileBuffer, FlipBuffer}, Entry, TSurface{Pixels.data(), 8, 8}, 0, 0);
    std::array<uint32_t, SheetColourNumbers> Colours{};
    std::copy_n(Pixels.begin(), SheetColourNumbers, Colours.begin());
    return Colours;
}

// Multiplying 0x111111 by a number from 0 to 15 repeats its hexadecimal digit in all six places
// without a carry: 10 gives 0xAAAAAA and 15 gives 0xFFFFFF. The three channels are therefore
// equal, and the 16 levels are evenly spaced from black to white.
std::array<uint32_t, SheetColourNumbers> GreyLevels() {
    std::array<uint32_t, SheetColourNumbers> Colours{};
    for (int Number = 0; Number < SheetColourNumbers; ++Number) {
        Colours[Number] = 0x111111u * static_cast<uint32_t>(Number);
    }
    return Colours;
}

// The sheet's colour table and its pixels' indices: in grey levels; in one palette of the ROM; or,
// without a palette chosen, each tile in the palette the ROM's map uses it with most.
struct TColouredSheet {
    // Holds 16 colours for a grey sheet or a single palette, and 128 when all eight palettes are
    // laid end to end.
    std::vector<uint32_t> Colours;
    // One index per pixel into Colours, in the order of the sheet's rows and not tile by tile as
    // in graphics.bin.
    std::vector<uint8_t> Indices;
    std::string Wording;  // how the report names the colours
};

// Map decides first: when it is null the sheet is grey and neither Palette nor RomName is looked
// at. RunToPng refuses --palette without --rom, so no chosen palette is dropped silently.
TColouredSheet ColourSheet(std::span<const uint8_t, PixelSheetBytes> Tiles, const TLoadedMap* Map,
                           std::optional<int> Palette, const std::string& RomName) {
    TColouredSheet Sheet;
    if (!Map) {
        const std::array<uint32_t, SheetColourNumbers> Grey = GreyLevels();
        Sheet.Colours.assign(Grey.begin(), Grey.end());
        Sheet.Indices = SheetFromTiles(Tiles);
        Sheet.Wording = "in grey levels";
    } else if (Palette) {
        const std::array<uint32_t, SheetColourNumbers> Block =
            EditorColours(Map->Palette, *Palette);
        Sheet.Colours.assign(Block.begin(), Block.end());
        // The indices stay 0 to 15 whichever palette was chosen, because the table holds just that
        // palette's 16 colours; palette 3 here does not start at index 48.
        Sheet.Indices = SheetFromTiles(Tiles);
        Sheet.Wording = "in the colours of palette " + std::to_string(*Palette) + " of " + RomName;
    } else {
        // The palettes must be appended in ascending order, for the indices count on colour N of
        // palette P standing at 16 P + N: colour 5 of palette 3 is index 53.
        for (int P = 0; P < SheetPalettes; ++P) {
            const std::array<uint32_t, SheetColourNumbers> Block = EditorColours(Map->Palette, P);
            Sheet.Colours.insert(Sheet.Colours.end(), Block.begin(), Block.end());
        }
        // A tile has one place on the sheet but may appear on the map in several palettes, so one
        // has to be picked for it. Tiles the map leaves out get UnusedTilePalette, and their
        // number goes into the wording.
        const TTilePalettes Palettes = MostUsedTilePalettes(Map->Planes);
        Sheet.Indices = SheetFromTiles(Tiles, Palettes.Palette);
        Sheet.Wording = "in the colours of " + RomName +
                        ", each tile in the palette the map uses it with most (palette " +
                        std::to_string(UnusedTilePalette) + " for the " +
                        FormatCount(static_cast<uint64_t>(Palettes.UnusedTiles)) +
                        " tiles the map does not use)";
    }
    return Sheet;
}

int RunToPng(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& TilesName = A.Positional[0];
    const std::string& SheetName = *A.Value("-o");
    const std::string* RomName = A.Value("--rom");
    std::optional<int> Palette;
    if (const std::string* PaletteText = A.Value("--palette")) {
        // Checked before the number is parsed: without a ROM there are no palettes to choose from,
        // so the missing option is the more useful thing to report.
        if (!RomName) return UsageError(Err, "--palette needs --rom, whose colours it chooses");
        Result<int64_t> Number = ParseNumber(*PaletteText, "--palette");
        if (!Number || Number.value() >= SheetPalettes) {
            return UsageError(Err,
                              "--palette '" + *PaletteText + "' is no palette number (0 to 7)");
        }
        Palette = static_cast<int>(Number.value());
    }
    if (auto Clash = OutputOverInput(SheetName, {TilesName})) return Refuse(Err, *Clash);
    if (RomName) {
        if (auto Clash = OutputOverInput(SheetName, {*RomName})) return Refuse(Err, *Clash);
    }
    Result<std::vector<uint8_t>> Tiles = ReadTileFile(TilesName, Err);
    if (!Tiles) return Refuse(Err, Tiles.failure());
    // Stays null without --rom, and ColourSheet takes that null as the request for grey levels.
    std::unique_ptr<TLoadedMap> Map;
    if (RomName) {
        Result<TLoadedMap> Loaded = ReadMapOfRom(*RomName, Err);
        if (!Loaded) return ExitRefused;
        Map = std::make_unique<TLoadedMap>(std::move(Loaded.value()));
    }
    const std::vector<uint8_t>& Bytes = Tiles.value();
    // Must come before the sheet is made, as an index has room for a palette and four bits of
    // colour. A pixel of 20 would be read back by from-png as 20 modulo 16, which is 4.
    if (auto Problem = ColourNumberProblem(Bytes, TilesName, "a tile sheet")) {
        return Refuse(Err, *Problem);
    }
    // The empty name stands in when there is no ROM and is not shown, since the grey branch does
    // not use it. The sheet's wording is a string of its own, so the temporary name may go after
    // the call.
    const TColouredSheet Sheet =
        ColourSheet(WholeSheet(Bytes), Map.get(), Palette, RomName ? *RomName : "");
    Result<std::vector<uint8_t>> Png =
        EncodeIndexedPng(TileSheetWidth, TileSheetHeight, Sheet.Indices, Sheet.Colours);
    // The encoder is not told the file's name, so it is added to the message here.
    if (!Png)
        return Refuse(
            Err,
            Png.failure().With(" for " + SheetName + ".").Leaving(TRefusalKind::NothingWritten));
    if (Status Written = WriteOutputFile(SheetName, Png.value()); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "Wrote " << SheetName << " (128 x 512 pixels, 16 x 64 tiles) from " << TilesName << " "
        << Sheet.Wording << "\n";
    return ExitDone;
}

// Packs the tiles into half their size, as four bits per pixel are enough once ColourNumberProblem
// has ruled out numbers above 15. That test has to stay ahead of the encoding.
int RunTo4bpp(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& TilesName = A.Positional[0];
    const std::string& OutputName = *A.Value("-o");
    if (auto Clash = OutputOverInput(OutputName, {TilesName})) return Refuse(Err, *Clash);
    Result<std::vector<uint8_t>> Tiles = ReadTileFile(TilesName, Err);
    if (!Tiles) return Refuse(Err, Tiles.failure());
    const std::vector<uint8_t>& Bytes = Tiles.value();
    if (auto Problem = ColourNumberProblem(Bytes, TilesName, "4bpp tiles")) {
        return Refuse(Err, *Problem);
    }
    std::vector<uint8_t> Planar(Snes4bppSheetBytes);
    // Both views have fixed lengths, so Planar must be allocated at its full 32,768 bytes
    // beforehand; the encoder fills it in place and cannot make it grow.
    EncodeSnes4bppTiles(WholeSheet(Bytes), std::span<uint8_t, Snes4bppSheetBytes>(Planar));
    if (Status Written = WriteOutputFile(OutputName, Planar); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "Wrote " << OutputName << " (32,768 bytes: 1,024 SNES 4bpp planar tiles) from "
        << TilesName << "\n";
    return ExitDone;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its lists of required options matter to the handlers, which dereference --at and -o
// and take Positional[0] without a test: dropping a name from such a list calls for a check in the
// handler. Options outside it, such as --rom and --base, are tested before use.
const std::vector<TCommand>& GraphicsCommands() {
    static const std::vector<TCommand> Commands = {
        {"graphics from-4bpp",
         "graphics from-4bpp FILE --at OFFSET -o GRAPHICS",
         "make a graphics.bin from 1,024 SNES 4bpp planar tiles (32,768\n"
         "bytes) read from FILE at OFFSET: decimal, 0x hexadecimal, or a\n"
         "LoROM address $BB:AAAA (in single quotes in a POSIX shell or\n"
         "PowerShell, as it is in cmd), after the copier header when FILE\n"
         "has one (a size 512 more than a multiple of 1,024)",
         1,
         1,
         {AtOption, OutputOption},
         {"--at", "-o"},
         RunFrom4bpp,
         AlwaysWritesFiles},
        {"graphics from-vram",
         "graphics from-vram DUMP --base ADDR|auto [--rom ROM [--screen SHOT]] -o GRAPHICS",
         "make a graphics.bin from a 65,536-byte VRAM dump of an emulator's\n"
         "debugger: the 1,024 tiles from the background's character base\n"
         "ADDR on (a byte address, a multiple of 0x2000), wrapping at the\n"
         "end; --base-word ADDR takes the word address some debuggers show.\n"
         "--base auto --rom ROM tries the eight bases and keeps the one whose\n"
         "tiles draw ROM's map most smoothly (its cell edges against those of\n"
         "the same cells shuffled; refused when the best two are within 5 %);\n"
         "with --screen SHOT, an emulator's PNG screenshot of the map (256 x\n"
         "224 or more, 1:1), the one whose drawing equals most of its pixels",
         1,
         1,
         {BaseOption, BaseWordOption, RomOption, ScreenOption, OutputOption},
         {"-o"},
         RunFromVram,
         AlwaysWritesFiles},
        {"graphics from-state",
         "graphics from-state STATE --rom ROM [--base ADDR|auto] -o GRAPHICS",
         "make a graphics.bin from the video memory in an emulator's save\n"
         "state, as from-vram does from a dump (--base is auto when left\n"
         "out, --base-word and --screen as there; with a base given, --rom\n"
         "may be left out): snes9x's snapshot (.000, plain or gzipped),\n"
         "RetroArch's .state around the snes9x or bsnes-mercury core (plain\n"
         "or compressed), bsnes-mercury's own (Balanced), Mednafen's .mc0\n"
         "(modules snes and snes_faust)",
         1,
         1,
         {BaseOption, BaseWordOption, RomOption, ScreenOption, OutputOption},
         {"-o"},
         RunFromState,
         AlwaysWritesFiles},
        {"graphics from-png",
         "graphics from-png SHEET -o GRAPHICS",
         "make a graphics.bin from an indexed-colour PNG of 128 x 512\n"
         "pixels (16 x 64 tiles, tile 16 r + c at column c, row r, as the\n"
         "picker shows them); each pixel's palette index modulo 16 is its\n"
         "colour number",
         1,
         1,
         {OutputOption},
         {"-o"},
         RunFromPng,
         AlwaysWritesFiles},
        {"graphics to-png",
         "graphics to-png GRAPHICS -o SHEET [--rom ROM [--palette P]]",
         "draw the tiles of GRAPHICS as such a sheet, in grey levels, or\n"
         "with --rom in ROM's colours as the editor draws them: each tile in\n"
         "the palette the map uses it with most (7 for tiles it does not\n"
         "use; palette P's colours are indices 16 P to 16 P + 15), or all\n"
         "in palette P (0 to 7); from-png reads it back to the same bytes",
         1,
         1,
         {OutputOption, RomOption, PaletteOption},
         {"-o"},
         RunToPng,
         AlwaysWritesFiles},
        {"graphics to-4bpp",
         "graphics to-4bpp GRAPHICS -o TILES",
         "write the tiles of GRAPHICS as 32,768 bytes of SNES 4bpp planar\n"
         "tiles, the inverse of from-4bpp",
         1,
         1,
         {OutputOption},
         {"-o"},
         RunTo4bpp,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
