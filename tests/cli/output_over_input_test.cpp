// No command writes an output over a file it read: the files named on its command line and those
// found while reading (the external tilesets of a Tiled map and the pictures they name), however
// the output names it (the same name, another spelling, a symbolic or a hard link, a descriptor
// whose redirect opened it). Each such command is refused before anything is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_run.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::RunVormelMap;
using test::SnapshotFolder;
using test::WriteFile;

// Moves the embedded tileset Name of Tmx into a file of its own, Source (relative to the map's
// folder), as Tiled's "Export tileset as" does; returns the tileset file's contents.
std::string MoveTilesetOut(std::string& Tmx, const std::string& Name, const std::string& Source) {
    const size_t Named = Tmx.find("name=\"" + Name + "\"");
    const size_t Start = Tmx.rfind("<tileset", Named);
    const size_t End = Tmx.find("</tileset>", Named) + std::string("</tileset>").size();
    const std::string Embedded = Tmx.substr(Start, End - Start);
    const size_t Gid = Embedded.find("firstgid=\"");
    const std::string FirstGid =
        Embedded.substr(Gid, Embedded.find('"', Gid + 10) + 1 - Gid);  // firstgid="N"
    Tmx.replace(Start, End - Start, "<tileset " + FirstGid + " source=\"" + Source + "\"/>");
    std::string Own = Embedded;
    Own.replace(Gid, FirstGid.size() + 1, "");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Own + "\n";
}

std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

// The demo ROM and its tiles, and one input of each kind the commands read: planes, a Tiled map
// with two external tilesets (palette5.tsx beside it, sets/p1p.tsx below it), a picture of the
// map, a tile sheet, a headerless copy, an edited ROM and a patch.
class OutputOverInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunVormelMap({"demo", Dir.Path()}).Code, 0);
        const std::string Rom = Dir.File("demo.smc"), Tiles = Dir.File("graphics.bin");
        ASSERT_EQ(RunVormelMap({"dump", Rom, "-o", Dir.File("planes.bin")}).Code, 0);
        ASSERT_EQ(
            RunVormelMap({"export", Rom, "--graphics", Tiles, "-o", Dir.File("map.tmx")}).Code, 0);
        std::vector<uint8_t> TmxBytes = ReadFile(Dir.File("map.tmx"));
        std::string Tmx(TmxBytes.begin(), TmxBytes.end());
        WriteFile(Dir.File("palette5.tsx"), Bytes(MoveTilesetOut(Tmx, "palette5", "palette5.tsx")));
        std::string Nested = MoveTilesetOut(Tmx, "palette1-priority", "sets/p1p.tsx");
        Nested.replace(Nested.find("source=\"") + 8, 0, "../");
        ASSERT_EQ(::mkdir(Dir.File("sets").c_str(), 0755), 0);
        WriteFile(Dir.File("sets/p1p.tsx"), Bytes(Nested));
        WriteFile(Dir.File("map.tmx"), Bytes(Tmx));
        ASSERT_EQ(RunVormelMap({"import", Dir.File("map.tmx"), "-o", Dir.File("check.bin")}).Code,
                  0)
            << "the map with external tilesets must import";
        ASSERT_EQ(
            RunVormelMap({"export", Rom, "--graphics", Tiles, "-o", Dir.File("map.png")}).Code, 0);
        // A picture drawn with the ROM's own bytes as its tiles.
        ASSERT_EQ(RunVormelMap({"export", Rom, "--graphics", Rom, "-o", Dir.File("self.png")}).Code,
                  0);
        ASSERT_EQ(RunVormelMap({"graphics", "to-png", Tiles, "-o", Dir.File("sheet.png")}).Code, 0);
        ASSERT_EQ(RunVormelMap({"strip-header", Rom, "-o", Dir.File("stripped.sfc")}).Code, 0);
        std::vector<uint8_t> Edited = ReadFile(Rom);
        Edited[0x1000] ^= 0xFF;
        WriteFile(Dir.File("edited.smc"), Edited);
        ASSERT_EQ(
            RunVormelMap({"patch", Rom, Dir.File("edited.smc"), "-o", Dir.File("e.bps")}).Code, 0);
        ASSERT_EQ(::unlink(Dir.File("check.bin").c_str()), 0);
    }

    test::TTempDir Dir;
};

enum class TAlias { SameName, OtherSpelling, SymbolicLink, HardLink };

const char* NameOf(TAlias Alias) {
    switch (Alias) {
        case TAlias::SameName:
            return "the same name";
        case TAlias::OtherSpelling:
            return "another spelling";
        case TAlias::SymbolicLink:
            return "a symbolic link";
        case TAlias::HardLink:
            return "a hard link";
    }
    return "";
}

TEST_F(OutputOverInput, EveryCommandRefusesToWriteOverAnythingItRead) {
    struct Case {
        std::vector<std::string> Arguments;  // "OUT" stands for the output's name
        std::string Input;                   // the input OUT names, relative to the folder
    };
    const std::string Rom = Dir.File("demo.smc"), Tiles = Dir.File("graphics.bin");
    const Case Cases[] = {
        // Files found while reading the map.
        {{"import", Dir.File("map.tmx"), "-o", "OUT"}, "palette5.tsx"},
        {{"import", Dir.File("map.tmx"), "-o", "OUT"}, "sets/p1p.tsx"},
        {{"import", Dir.File("map.tmx"), "-o", "OUT"}, "map.tmx"},
        // The pictures the tilesets name: in the map, in palette5.tsx, in sets/p1p.tsx.
        {{"import", Dir.File("map.tmx"), "-o", "OUT"}, "map-palette0.png"},
        {{"import", Dir.File("map.tmx"), "-o", "OUT"}, "map-palette5.png"},
        {{"import", Dir.File("map.tmx"), "-o", "OUT"}, "map-palette1-priority.png"},
        {{"import", Dir.File("map.png"), "--graphics", Tiles, "--rom", Rom, "-o", "OUT"},
         "map.png"},
        {{"import", Dir.File("map.png"), "--graphics", Tiles, "--rom", Rom, "-o", "OUT"},
         "graphics.bin"},
        {{"import", Dir.File("map.png"), "--graphics", Tiles, "--rom", Rom, "-o", "OUT"},
         "demo.smc"},
        // write changes its ROM, and no other file it read.
        {{"write", "OUT", Dir.File("self.png"), "--graphics", Rom}, "demo.smc"},
        {{"dump", Rom, "-o", "OUT"}, "demo.smc"},
        {{"encode", Dir.File("planes.bin"), "-o", "OUT"}, "planes.bin"},
        {{"graphics", "to-4bpp", Tiles, "-o", "OUT"}, "graphics.bin"},
        {{"graphics", "to-png", Tiles, "--rom", Rom, "-o", "OUT"}, "demo.smc"},
        {{"graphics", "from-4bpp", Rom, "--at", "0", "-o", "OUT"}, "demo.smc"},
        {{"graphics", "from-vram", Tiles, "--base", "0", "-o", "OUT"}, "graphics.bin"},
        {{"graphics", "from-png", Dir.File("sheet.png"), "-o", "OUT"}, "sheet.png"},
        {{"add-header", Dir.File("stripped.sfc"), "-o", "OUT"}, "stripped.sfc"},
        {{"strip-header", Rom, "-o", "OUT"}, "demo.smc"},
        {{"patch", Rom, Dir.File("edited.smc"), "--format", "bps", "-o", "OUT"}, "edited.smc"},
        {{"apply", Rom, Dir.File("e.bps"), "-o", "OUT"}, "e.bps"},
    };
    int Made = 0;
    for (const Case& C : Cases) {
        for (TAlias Alias :
             {TAlias::SameName, TAlias::OtherSpelling, TAlias::SymbolicLink, TAlias::HardLink}) {
            const std::string Input = Dir.File(C.Input);
            std::string Output = Input;
            if (Alias == TAlias::OtherSpelling) {
                Output = Dir.Path() + "/sets/.././" + C.Input;
            } else if (Alias == TAlias::SymbolicLink) {
                Output = Dir.File("alias-" + std::to_string(++Made));
                ASSERT_EQ(::symlink(Input.c_str(), Output.c_str()), 0);
            } else if (Alias == TAlias::HardLink) {
                Output = Dir.File("alias-" + std::to_string(++Made));
                ASSERT_EQ(::link(Input.c_str(), Output.c_str()), 0);
            }
            std::vector<std::string> Arguments = C.Arguments;
            for (std::string& Word : Arguments) {
                if (Word == "OUT") Word = Output;
            }
            SCOPED_TRACE(Arguments[0] + " over " + C.Input + " by " + NameOf(Alias));
            const auto Before = SnapshotFolder(Dir.Path());
            test::TCommandRun Run = RunVormelMap(Arguments);
            EXPECT_EQ(Run.Code, 1) << Run.Err;
            EXPECT_TRUE(Contains(Run.Err, "is the input file")) << Run.Err;
            EXPECT_TRUE(Contains(Run.Err, "Nothing was written.")) << Run.Err;
            EXPECT_TRUE(SnapshotFolder(Dir.Path()) == Before) << "a file was written or changed";
        }
    }
}

// The real program as the user types it, in the map's folder, and with an output that is a
// descriptor a redirect opened on an input: refused, the input as it was.
TEST_F(OutputOverInput, TheProgramRefusesTilesetsAndRedirectsOverInputs) {
    struct Case {
        std::string Command;
        std::string Input;
    };
    const Case Cases[] = {
        {"import map.tmx -o palette5.tsx", "palette5.tsx"},
        {"import map.tmx -o ./sets/p1p.tsx", "sets/p1p.tsx"},
        {"import map.tmx -o /dev/stdout >>palette5.tsx", "palette5.tsx"},
        {"import map.tmx -o /dev/fd/3 3>>sets/p1p.tsx", "sets/p1p.tsx"},
        {"graphics to-4bpp graphics.bin -o /dev/stdout >>graphics.bin", "graphics.bin"},
        {"apply demo.smc e.bps -o /dev/stdout 1<>e.bps", "e.bps"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Command);
        const std::vector<uint8_t> Before = ReadFile(Dir.File(C.Input));
        const std::string Shell =
            "cd '" + Dir.Path() + "' && '" VORMEL_MAP_BINARY "' " + C.Command + " 2>err.txt";
        const int Status = std::system(Shell.c_str());
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 1);
        const std::vector<uint8_t> Err = ReadFile(Dir.File("err.txt"));
        EXPECT_TRUE(Contains(std::string(Err.begin(), Err.end()), "is the input file"));
        EXPECT_TRUE(ReadFile(Dir.File(C.Input)) == Before);
    }
}

}  // namespace
}  // namespace vormel
