// The map's trip to Tiled or a paint program and back, with Tiled's own programs where they can
// check us: tmxrasterizer draws our TMX export, and tiled re-saves it as JSON and again as TMX.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "command_run.h"
#include "exchange/tiled_samples.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ReadTextFile;
using test::RunVormelMap;
using test::TCommandRun;

// Runs the vormel-map command line on small ROMs in a temporary folder and compares what comes out
// byte for byte. The fixture makes two ROMs with their graphics, and its helpers wrap one command
// each: a ROM's planes go out through Dumped or Export, come back through Imported or a write, and
// must equal the dump. The helpers share fixed file names in that folder, so a later call replaces
// the result of an earlier one. Tests of refusals check the exit code, the message and that the
// files stayed as they were. Two free functions edit the text of an exported TMX to stand for a
// user's changes in Tiled.
void WriteText(const std::string& Name, const std::string& Text) {
    std::ofstream(Name, std::ios::binary) << Text;
}

// GoogleTest builds a new fixture object for each test, so edits to demo.smc in one test do not
// reach the next. The helpers take bare file names and resolve them in Dir, except Imported, whose
// arguments go to the command as they are and must already be full paths.
class CliTiled : public ::testing::Test {
protected:
    void SetUp() override {
        // Writes the demo ROM and its graphics that the tests use as demo.smc and graphics.bin. A
        // failed ASSERT in SetUp keeps the test body from running without them.
        ASSERT_EQ(RunVormelMap({"demo", Dir.Path()}).Code, ExitDone);
        // A second ROM with every attribute byte, distinct colours in every palette row and
        // tiles with colour numbers above 15.
        test::TRomRecipe Recipe;
        Recipe.Filler = 0x21;
        // Streams of every attribute byte hardly compress: each gets a whole 12 KiB.
        Recipe.PlaneBank = 0x08;
        // The two pointers lie 0x3000 = 12288 bytes apart, so a stream for 8192 bytes that hardly
        // shrinks cannot run into its neighbour. The high stream's share ends at 0xE000, still
        // inside the bank.
        Recipe.LowPointer = 0x8000;
        Recipe.HighPointer = 0xB000;
        for (int Row = 0; Row < 4; ++Row) {
            for (int K = 0; K < 17; ++K) {
                // 0x0421 adds one to each of the three 5-bit colour channels, so neighbours in a
                // row differ by a small step. The largest word, for row 3 and K 16, is 0x48D0 +
                // 0x4210 = 0x8AE0, so the cast to 16 bits cuts nothing off.
                Recipe.PaletteWords[Row][K] =
                    static_cast<uint16_t>(0x1234 * (Row + 1) + 0x0421 * K);
            }
        }
        test::WriteFile(Dir.File("every.smc"),
                        test::BuildRomWithPlanes(Recipe, test::MakeEveryAttributePlanes()));
        // 1024 tiles of 8 x 8 pixels, one byte per pixel.
        std::vector<uint8_t> Graphics(65536);
        for (size_t I = 0; I < Graphics.size(); ++I) {
            // The remainder runs from 0 to 17, so 16 and 17 occur beside the usual sixteen colour
            // numbers: byte 64 is (448 + 1 + 0) % 18 = 17. The term I / 64 shifts the pattern from
            // tile to tile, and I / 509 keeps it from coming round: without it tile 18 would begin
            // with 0 as tile 0 does, with it the tile begins with 2.
            Graphics[I] = static_cast<uint8_t>((I * 7 + I / 64 + I / 509) % 18);
        }
        test::WriteFile(Dir.File("every.bin"), Graphics);
    }

    // Tiled's programs are the build machine's own: a Windows build, under wine, cannot start
    // them.
    static bool TiledToolsRunHere() {
#ifdef _WIN32
        return false;
#else
        return true;
#endif
    }

    // Runs one of Tiled's programs offscreen with its settings kept inside the test's folder.
    int RunTiledTool(const std::string& Words) const {
        const std::string Home = Dir.File("home");
        std::filesystem::create_directories(Home + "/run");
        // This replaces the folder's permissions with 0700. Qt expects a runtime folder that only
        // its owner can enter and complains about others.
        std::filesystem::permissions(Home + "/run", std::filesystem::perms::owner_all);
        // The line goes through a shell and Words is pasted in as it stands, so callers must wrap
        // each path in Quoted. Both output streams go to tool.log, which is shown only on failure.
        const std::string Line =
            "env HOME='" + Home + "' XDG_CONFIG_HOME='" + Home + "/config' XDG_RUNTIME_DIR='" +
            Home + "/run' QT_QPA_PLATFORM=offscreen " + Words + " >'" + Home + "/tool.log' 2>&1";
        // Zero means that the tool started and succeeded. The failure added here does not stop the
        // test, so callers assert on the returned status before they use the tool's output file.
        const int Status = std::system(Line.c_str());
        if (Status != 0) ADD_FAILURE() << Words << ":\n" << ReadTextFile(Home + "/tool.log");
        return Status;
    }

    // For the shell line of RunTiledTool only; the name must hold no apostrophe. Arguments of
    // RunVormelMap are passed as a list and take plain paths.
    std::string Quoted(const std::string& Name) const { return "'" + Name + "'"; }

    // The ROM's planes as dump writes them.
    std::vector<uint8_t> Dumped(const std::string& Rom) {
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // do not compile in a function that returns one.
        EXPECT_EQ(RunVormelMap({"dump", Dir.File(Rom), "-o", Dir.File("dump.bin")}).Code, ExitDone);
        return test::ReadFile(Dir.File("dump.bin"));
    }

    std::vector<uint8_t> Imported(const std::vector<std::string>& Args) {
        std::vector<std::string> Line = {"import"};
        Line.insert(Line.end(), Args.begin(), Args.end());
        Line.insert(Line.end(), {"-o", Dir.File("imported.bin")});
        TCommandRun Run = RunVormelMap(Line);
        // Without this check, an import that failed could go unnoticed when imported.bin from an
        // earlier call is read back below.
        EXPECT_EQ(Run.Code, ExitDone) << Run.Err;
        return test::ReadFile(Dir.File("imported.bin"));
    }

    void Export(const std::string& Rom, const std::string& Graphics, const std::string& Output) {
        // The ending of Output chooses the format: .tmx gives a map with its tileset pictures
        // beside it, .png one picture of the whole map. A failed ASSERT here leaves only this
        // helper, not the test that called it.
        TCommandRun Run = RunVormelMap(
            {"export", Dir.File(Rom), "--graphics", Dir.File(Graphics), "-o", Dir.File(Output)});
        ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    }

    test::TTempDir Dir;
    // Each ROM is paired with the graphics it is drawn with. Tests that loop over both cover the
    // demo's ordinary map and the one with every attribute byte.
    const std::pair<const char*, const char*> Roms[2] = {{"demo.smc", "graphics.bin"},
                                                         {"every.smc", "every.bin"}};
};

TEST_F(CliTiled, TiledsRendererDrawsTheExportedMapAsExportToPngDoes) {
    if (!TiledToolsRunHere()) GTEST_SKIP() << "Tiled's programs do not run here";
    for (const auto& [Rom, Graphics] : Roms) {
        SCOPED_TRACE(Rom);
        Export(Rom, Graphics, "map.tmx");
        Export(Rom, Graphics, "map.png");
        // The tileset pictures take their names from the stem of the map file. Two of them are
        // checked, one without and one with priority.
        for (const char* Picture : {"map-palette0.png", "map-palette7-priority.png"}) {
            EXPECT_TRUE(test::PathExists(Dir.File(Picture))) << Picture;
        }
        ASSERT_EQ(RunTiledTool("tmxrasterizer " + Quoted(Dir.File("map.tmx")) + " " +
                               Quoted(Dir.File("tiled.png"))),
                  0);
        const QImage Ours(QString::fromStdString(Dir.File("map.png")));
        const QImage Tiled(QString::fromStdString(Dir.File("tiled.png")));
        // 32 columns by 256 rows of 8 pixels. A picture that could not be loaded has size 0 x 0,
        // so these asserts also keep the loop from reading pixels that do not exist.
        ASSERT_EQ(Ours.size(), QSize(256, 2048));
        ASSERT_EQ(Tiled.size(), QSize(256, 2048));
        int Wrong = 0;
        for (int Y = 0; Y < 2048; ++Y) {
            for (int X = 0; X < 256; ++X) {
                // Our pixel is taken as opaque so that only its colour counts, while Tiled's must
                // really be opaque. Wrong++ runs for each differing pixel, but only the first five
                // are printed; a wrong palette could otherwise give up to 524288 messages.
                if (Tiled.pixel(X, Y) != (Ours.pixel(X, Y) | 0xFF000000u) && Wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex
                                  << Tiled.pixel(X, Y) << " from Tiled, " << Ours.pixel(X, Y)
                                  << " from export";
                }
            }
        }
        EXPECT_EQ(Wrong, 0);
    }
}

TEST_F(CliTiled, ImportOfTheExportAndOfTiledsResavesGivesTheDump) {
    if (!TiledToolsRunHere()) GTEST_SKIP() << "Tiled's programs do not run here";
    for (const auto& [Rom, Graphics] : Roms) {
        SCOPED_TRACE(Rom);
        const std::vector<uint8_t> Dump = Dumped(Rom);
        Export(Rom, Graphics, "map.tmx");
        // Our own export is read back first, so that a failure further down points to what Tiled's
        // save changed.
        EXPECT_EQ(Imported({Dir.File("map.tmx")}), Dump);
        ASSERT_EQ(RunTiledTool("tiled --export-map json " + Quoted(Dir.File("map.tmx")) + " " +
                               Quoted(Dir.File("map.tmj"))),
                  0);
        EXPECT_EQ(Imported({Dir.File("map.tmj")}), Dump);
        ASSERT_EQ(RunTiledTool("tiled --export-map tmx " + Quoted(Dir.File("map.tmj")) + " " +
                               Quoted(Dir.File("again.tmx"))),
                  0);
        // Tiled writes this attribute into maps it saves, which shows that the file imported next
        // is Tiled's work.
        EXPECT_NE(ReadTextFile(Dir.File("again.tmx")).find("tiledversion="), std::string::npos);
        EXPECT_EQ(Imported({Dir.File("again.tmx")}), Dump);
    }
}

TEST_F(CliTiled, ImportOfThePictureWithItsOwnRomGivesTheDumpPriorityIncluded) {
    for (const auto& [Rom, Graphics] : Roms) {
        SCOPED_TRACE(Rom);
        Export(Rom, Graphics, "map.png");
        // A picture shows no priority bit, and different entries can draw the same block. The ROM
        // given with --rom settles both: where a cell's own entry draws the block, that entry is
        // kept, so the result can equal the dump exactly.
        EXPECT_EQ(Imported({Dir.File("map.png"), "--graphics", Dir.File(Graphics), "--rom",
                            Dir.File(Rom)}),
                  Dumped(Rom));
    }
}

// The ROM of every attribute byte draws the demo's cells with other colours: imported against
// it, the demo's picture matches nothing, and the message lists the blocks.
TEST_F(CliTiled, PictureMatchedAgainstAnotherRomNamesTheBlocksAndWritesNothing) {
    Export("demo.smc", "graphics.bin", "map.png");
    TCommandRun Run =
        RunVormelMap({"import", Dir.File("map.png"), "--graphics", Dir.File("every.bin"), "--rom",
                      Dir.File("every.smc"), "-o", Dir.File("p.bin")});
    EXPECT_EQ(Run.Code, ExitRefused);
    EXPECT_NE(Run.Err.find("blocks of 8 x 8 pixels match no tile of \"" + Dir.File("every.bin")),
              std::string::npos)
        << Run.Err;
    // The block at column c, row r starts at pixel 8c, 8r. The first block of the map must be
    // among those named.
    EXPECT_NE(Run.Err.find("column 0, row 0 (pixels from 0, 0)"), std::string::npos) << Run.Err;
    EXPECT_NE(Run.Err.find("Nothing was written."), std::string::npos) << Run.Err;
    EXPECT_FALSE(test::PathExists(Dir.File("p.bin")));
}

// A second ROM whose cells draw as the demo's but have the priority bit set: every block of the
// demo's picture matches its cell there, so each cell keeps that ROM's bytes.
TEST_F(CliTiled, PictureImportedAgainstASecondRomKeepsItsLookAlikeEntries) {
    Export("demo.smc", "graphics.bin", "map.png");
    std::vector<uint8_t> Planes = Dumped("demo.smc");
    // The first 8192 bytes are the low plane with the tile numbers' low bytes; the attribute bytes
    // follow. Bit 0x20 is priority, so 0x10 becomes 0x30 and the cell draws as before.
    for (size_t I = 8192; I < Planes.size(); ++I) Planes[I] |= 0x20;
    test::WriteFile(Dir.File("priority.bin"), Planes);
    std::filesystem::copy_file(Dir.File("demo.smc"), Dir.File("second.smc"));
    ASSERT_EQ(RunVormelMap({"write", Dir.File("second.smc"), Dir.File("priority.bin")}).Code,
              ExitDone);
    // The expected planes are the second ROM's, not the demo's: an import that took just any
    // matching entry would lose the priority bits.
    EXPECT_EQ(Imported({Dir.File("map.png"), "--graphics", Dir.File("graphics.bin"), "--rom",
                        Dir.File("second.smc")}),
              Planes);
}

TEST_F(CliTiled, WriteOfAMapExportedFromAnotherRomSaysSo) {
    Export("demo.smc", "graphics.bin", "map.tmx");
    std::filesystem::copy_file(Dir.File("demo.smc"), Dir.File("copy.smc"));
    // copy.smc has the same bytes as demo.smc, so only the file name recorded in the map can give
    // rise to the note. It is a note and no refusal: the write still succeeds.
    TCommandRun Run = RunVormelMap({"write", Dir.File("copy.smc"), Dir.File("map.tmx")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_NE(Run.Err.find("note: " + Dir.File("map.tmx") +
                           " was exported from demo.smc, not from "
                           "copy.smc"),
              std::string::npos)
        << Run.Err;
    EXPECT_EQ(Dumped("copy.smc"), Dumped("demo.smc"));
}

// Tmx with Inserted after "palette" in the name of every tileset: none of them is ours then.
std::string EveryTilesetRenamed(std::string Tmx, const std::string& Inserted) {
    const std::string Name = "name=\"palette";
    // The text goes in behind the match, so the match itself stays and the search must move on by
    // one to reach the next tileset.
    for (size_t At = Tmx.find(Name); At != std::string::npos; At = Tmx.find(Name, At + 1)) {
        Tmx.insert(At + Name.size(), Inserted);
    }
    return Tmx;
}

// Text a Tiled map holds (a property's value, a tileset's name, a picture's name) reaches the
// terminal as the note of a patch does: without escape sequences, C1 controls or bidi controls,
// each shown as '?', the rest of the message as it was.
TEST_F(CliTiled, TextFromAMapReachesTheTerminalWithoutControls) {
    Export("demo.smc", "graphics.bin", "map.tmx");
    std::filesystem::copy_file(Dir.File("demo.smc"), Dir.File("copy.smc"));
    const std::string Tmx = ReadTextFile(Dir.File("map.tmx"));
    // A C1 control sequence introducer and a right-to-left override: what XML can carry.
    const std::string Steering =
        "\xC2\x9B"
        "2J\xE2\x80\xAE";
    // On the terminal this name must read map-palette0?2J?.png: each control becomes one question
    // mark, though it takes two or three bytes in UTF-8, and the plain 2J between them stays.
    const std::string Picture = "map-palette0" + Steering + ".png";
    // The third case names this copy both as a tileset's picture and as the output. It must be
    // refused, since the import would overwrite a file that the map refers to.
    test::WriteFile(Dir.File(Picture), test::ReadFile(Dir.File("map-palette0.png")));
    const struct {
        const char* What;
        const char* File;
        std::string Text;
        std::vector<std::string> Line;
        int Code;
        // A part of the error output that must appear. In the TMJ case the JSON escapes also bring
        // in ESC and BEL, which XML 1.0 cannot carry; seven controls in a row of text become seven
        // question marks, and ]0;title, [2J, 1m and x stay.
        std::string Shown;
    } Cases[] = {
        {"the ROM's name in a TMX",
         "rom.tmx",
         test::Replaced(Tmx, "value=\"demo.smc\"", "value=\"demo" + Steering + ".smc\""),
         {"write", Dir.File("copy.smc"), Dir.File("rom.tmx")},
         ExitDone,
         " was exported from demo?2J?.smc, not from copy.smc"},
        {"a tileset's name in a TMX",
         "named.tmx",
         EveryTilesetRenamed(Tmx, Steering),
         {"write", Dir.File("copy.smc"), Dir.File("named.tmx")},
         ExitRefused,
         "of the tileset \"palette?2J?"},
        {"a picture's name in a TMX",
         "pictured.tmx",
         test::Replaced(Tmx, "source=\"map-palette0.png\"", "source=\"" + Picture + "\""),
         {"import", Dir.File("pictured.tmx"), "-o", Dir.File(Picture)},
         ExitRefused,
         " is the input file " + Dir.File("map-palette0?2J?.png") + ". Nothing was written."},
        {"a property's value in a TMJ",
         "escaped.tmj",
         "{\"properties\": [{\"name\": \"vormel-format\", \"type\": \"string\", \"value\": "
         "\"\\u001b]0;title\\u0007\\u001b[2J\\u009b1m\\u202e\\u2066x\"}]}",
         {"import", Dir.File("escaped.tmj"), "-o", Dir.File("planes.bin")},
         ExitRefused,
         "\"vormel-format\" is \"?]0;title??[2J?1m??x\""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        test::WriteFile(Dir.File(Case.File),
                        std::vector<uint8_t>(Case.Text.begin(), Case.Text.end()));
        TCommandRun Run = RunVormelMap(Case.Line);
        EXPECT_EQ(Run.Code, Case.Code) << Run.Err;
        EXPECT_NE(Run.Err.find(Case.Shown), std::string::npos) << Run.Err;
        // Finding the cleaned text does not rule out a raw copy elsewhere in the message, so the
        // UTF-8 bytes of ESC, BEL, U+009B, U+202E and U+2066 are searched for as well.
        for (const char* Control : {"\x1B", "\x07", "\xC2\x9B", "\xE2\x80\xAE", "\xE2\x81\xA6"}) {
            EXPECT_EQ(Run.Err.find(Control), std::string::npos) << Run.Err;
        }
    }
}

// GIDs as Tiled's stamp brush leaves them: cells changed, one mirrored, one on a priority tileset.
std::string PaintCells(std::string Tmx, const std::vector<std::pair<int, uint32_t>>& Cells) {
    const std::string Begin = "<data encoding=\"csv\">";
    // Tmx must contain a CSV data block; the first one is edited, and the text before and after it
    // is kept as it is.
    const size_t From = Tmx.find(Begin) + Begin.size();
    const size_t To = Tmx.find("</data>", From);
    std::vector<uint32_t> Gids;
    std::stringstream Csv(Tmx.substr(From, To - From));
    // stoul skips leading white space, so the line breaks between the map's rows need no handling.
    for (std::string Word; std::getline(Csv, Word, ',');) Gids.push_back(std::stoul(Word));
    for (const auto& [Cell, Gid] : Cells) Gids[static_cast<size_t>(Cell)] = Gid;
    return Tmx.substr(0, From) + test::CsvOf(Gids) + Tmx.substr(To);
}

TEST_F(CliTiled, WriteOfAnEditedTiledMapPutsExactlyThoseCellsIntoTheRom) {
    Export("demo.smc", "graphics.bin", "map.tmx");
    std::vector<uint8_t> Expected = Dumped("demo.smc");
    // The first GID of a tileset is 1 + 1024 x (2 x palette + priority): 8193 for palette 4, 10241
    // for palette 5, 15361 for palette 7 with priority. Tiled keeps mirroring in the top bits,
    // 0x80000000 for X and 0x40000000 for Y.
    const std::vector<std::pair<int, uint32_t>> Painted = {
        {CellIndex(0, 0), 8193 + 5},                       // palette 4, tile 5
        {CellIndex(1, 0), 0x80000000u + 10241 + 300},      // palette 5, tile 300, mirrored X
        {CellIndex(31, 255), 0xC0000000u + 15361 + 1023},  // palette 7 with priority, both
    };
    WriteText(Dir.File("map.tmx"), PaintCells(ReadTextFile(Dir.File("map.tmx")), Painted));
    // Cell, high byte, low byte. Tile 300 is 0x100 + 44, so cell 1 gets low byte 44 and high byte
    // 0x40 (mirrored X) + 5 x 4 (palette) + 1 = 0x55. Cell numbers here must fit a uint8_t, so the
    // last cell, 8191, is set apart below.
    const uint8_t Cells[][3] = {{0, 0x10, 5}, {1, 0x55, 44}};
    for (const auto& [Cell, High, Low] : Cells) {
        Expected[Cell] = Low;
        Expected[8192 + Cell] = High;
    }
    Expected[8191] = 0xFF;
    // Both mirror bits, priority, palette 7 and the top two bits of tile 1023: 0xC0 + 0x20 + 0x1C
    // + 3 = 0xFF.
    Expected[8192 + 8191] = 0xFF;

    TCommandRun Run = RunVormelMap({"write", Dir.File("demo.smc"), Dir.File("map.tmx")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    // The map was exported from a ROM of this name, so the note about another ROM must not appear.
    EXPECT_EQ(Run.Err, "");
    EXPECT_EQ(Dumped("demo.smc"), Expected);

    // The picture of the ROM as it now is writes back the same planes, priority bit included.
    Export("demo.smc", "graphics.bin", "now.png");
    // A picture needs the graphics to be matched against; the ROM being written serves as the one
    // that settles look-alikes, so no --rom is given.
    Run = RunVormelMap({"write", Dir.File("demo.smc"), Dir.File("now.png"), "--graphics",
                        Dir.File("graphics.bin")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_EQ(Dumped("demo.smc"), Expected);
}

TEST_F(CliTiled, RefusedMapsLeaveTheRomAndTheOutputUntouched) {
    Export("demo.smc", "graphics.bin", "map.tmx");
    const std::string Tmx = ReadTextFile(Dir.File("map.tmx"));
    // 0xA0000000 holds Tiled's diagonal flip, 0x20000000, beside the X mirror, and a SNES map
    // entry has no bit for it. The second case adds a foreign tileset at 16385, the first GID
    // after our sixteen tilesets, and paints its second tile. Both messages must name the painted
    // cell.
    const std::pair<std::string, std::string> Cases[] = {
        {PaintCells(Tmx, {{CellIndex(6, 40), 0xA0000000u + 8193}}), "column 6, row 40"},
        {PaintCells(test::Replaced(Tmx, "<layer",
                                   "<tileset firstgid=\"16385\" name=\"mine\" tilewidth=\"8\" "
                                   "tileheight=\"8\" tilecount=\"4\" columns=\"2\"/>\n <layer"),
                    {{CellIndex(9, 3), 16386}}),
         "column 9, row 3"},
    };
    const std::vector<uint8_t> Rom = test::ReadFile(Dir.File("demo.smc"));
    for (const auto& [Text, Cell] : Cases) {
        WriteText(Dir.File("bad.tmx"), Text);
        TCommandRun Write = RunVormelMap({"write", Dir.File("demo.smc"), Dir.File("bad.tmx")});
        EXPECT_EQ(Write.Code, ExitRefused);
        EXPECT_NE(
            Write.Err.find("Cannot import \"" + Dir.File("bad.tmx") + "\": the cell at " + Cell),
            std::string::npos)
            << Write.Err;
        EXPECT_NE(Write.Err.find("Nothing was written."), std::string::npos) << Write.Err;
        // The whole file is compared, not just the planes, so a changed pointer or header byte
        // would show too.
        EXPECT_EQ(test::ReadFile(Dir.File("demo.smc")), Rom);
        TCommandRun Import =
            RunVormelMap({"import", Dir.File("bad.tmx"), "-o", Dir.File("planes.bin")});
        EXPECT_EQ(Import.Code, ExitRefused);
        EXPECT_FALSE(test::PathExists(Dir.File("planes.bin")));
    }
}

TEST_F(CliTiled, ExportToTmxOverAFolderWritesNoPicture) {
    std::filesystem::create_directory(Dir.File("map.tmx"));
    // The pictures are written before the map, so the snapshot proves that the target is checked
    // before the first of them.
    const auto Before = test::SnapshotFolder(Dir.Path());
    TCommandRun Run = RunVormelMap({"export", Dir.File("demo.smc"), "--graphics",
                                    Dir.File("graphics.bin"), "-o", Dir.File("map.tmx")});
    EXPECT_EQ(Run.Code, ExitRefused);
    EXPECT_NE(Run.Err.find(Dir.File("map.tmx") + ": it is no regular file. Nothing was written."),
              std::string::npos)
        << Run.Err;
    EXPECT_EQ(test::SnapshotFolder(Dir.Path()), Before);
}

#ifndef _WIN32
// The pictures are written before the map; when the map then fails, the refusal says what was
// written and does not claim that nothing was.
TEST_F(CliTiled, ExportWhoseMapFailsAfterItsPicturesSaysTheyWereWritten) {
    // A link to a file in a folder that does not exist: unlike a folder in its place, it gets past
    // the early check and fails only when the map itself is written.
    std::filesystem::create_symlink(Dir.File("no folder/map.tmx"), Dir.File("map.tmx"));
    TCommandRun Run = RunVormelMap({"export", Dir.File("demo.smc"), "--graphics",
                                    Dir.File("graphics.bin"), "-o", Dir.File("map.tmx")});
    EXPECT_EQ(Run.Code, ExitRefused);
    // Eight palettes, each without and with priority, give the 16 pictures.
    EXPECT_TRUE(Run.Err.ends_with(" Its 16 tileset pictures were written.\n")) << Run.Err;
    EXPECT_EQ(Run.Err.find("Nothing was written"), std::string::npos) << Run.Err;
    EXPECT_TRUE(std::filesystem::exists(Dir.File("map-palette0.png")));
}
#endif

TEST_F(CliTiled, UsageErrorsWriteNothing) {
    // Neither map.png nor map.tmx exists here, yet a usage error is expected: the arguments must
    // be judged before the files are opened. A picture needs --graphics for both import and write,
    // while a TMX takes neither --rom on import nor --graphics on write.
    const std::vector<std::string> Lines[] = {
        {"export", Dir.File("demo.smc"), "-o", Dir.File("map.txt")},
        {"import", Dir.File("demo.smc"), "-o", Dir.File("p.bin")},
        {"import", Dir.File("map.png"), "--rom", Dir.File("demo.smc"), "-o", Dir.File("p.bin")},
        {"import", Dir.File("map.tmx"), "--rom", Dir.File("demo.smc"), "-o", Dir.File("p.bin")},
        {"write", Dir.File("demo.smc"), Dir.File("map.png")},
        {"write", Dir.File("demo.smc"), Dir.File("map.tmx"), "--graphics", Dir.File("x")},
    };
    const auto Before = test::SnapshotFolder(Dir.Path());
    for (const std::vector<std::string>& Line : Lines) {
        TCommandRun Run = RunVormelMap(Line);
        EXPECT_EQ(Run.Code, ExitUsage) << Line[0] << " " << Line.back() << ": " << Run.Err;
        EXPECT_NE(Run.Err.find("vormel-map --help"), std::string::npos) << Run.Err;
    }
    EXPECT_EQ(test::SnapshotFolder(Dir.Path()), Before);
}

}  // namespace
}  // namespace vormel
