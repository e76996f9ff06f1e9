// Every command that reads a ROM takes it with or without the copier header: the same steps run
// in a folder with the headered demo ROM and in one with the same ROM without its header give the
// same results, the ROMs they write the same bytes after the header, and the rest byte for byte.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <string>
#include <vector>

#include "command_run.h"
#include "map/rom_form.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "support/vram_fixture.h"

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::RunVormelMap;
using test::WriteFile;

// One folder per form: game.rom and original.rom are the demo ROM with or without its header.
class CliRomForms : public ::testing::Test {
protected:
    // Builds the demo once in Source, then fills both folders with the same file names. Only the
    // two ROM files differ between them, so any later difference comes from how a command treats
    // the header.
    void SetUp() override {
        ASSERT_EQ(RunVormelMap({"demo", Source.Path()}).Code, 0);
        const std::vector<uint8_t> Rom = ReadFile(Source.File("demo.smc"));
        // The rest relies on the demo ROM having a header: without one there would be nothing to
        // strip, and both folders would hold the same form.
        ASSERT_EQ(HeaderShapeOfSize(std::ssize(Rom)), THeaderShape::Headered);
        ASSERT_EQ(
            RunVormelMap({"dump", Source.File("demo.smc"), "-o", Source.File("planes.bin")}).Code,
            0);
        // An edit of the map: a band of cells of another tile.
        std::vector<uint8_t> Edited = ReadFile(Source.File("planes.bin"));
        // XOR with a value other than zero changes each of the 600 bytes from 300 to 899, so
        // writing this file really alters the map.
        for (size_t Cell = 300; Cell < 900; ++Cell) Edited[Cell] ^= 0x25;
        // Places the demo's own tiles at 0x6000 of a VRAM image. The from-vram step is given
        // "--base auto", so it has to find them there itself.
        const std::vector<uint8_t> Vram =
            test::VramWithTilesAt(ReadFile(Source.File("graphics.bin")), 0x6000, 7);
        for (test::TTempDir* Dir : {&Headered, &Headerless}) {
            const std::vector<uint8_t> Image =
                Dir == &Headered ? Rom : test::WithoutCopierHeader(Rom);
            WriteFile(Dir->File("game.rom"), Image);
            // No step writes to original.rom. It stays the base for making and applying the
            // patches and for the last comparison.
            WriteFile(Dir->File("original.rom"), Image);
            WriteFile(Dir->File("graphics.bin"), ReadFile(Source.File("graphics.bin")));
            WriteFile(Dir->File("edited.bin"), Edited);
            WriteFile(Dir->File("vram.bin"), Vram);
        }
    }

    // Runs one command line in either folder: an argument starting with '@' becomes a path inside
    // Dir, so "@game.rom" is that folder's game.rom, while "--rom" or a full path passes
    // unchanged. Args is taken by value because it is rewritten in place.
    test::TCommandRun Run(const test::TTempDir& Dir, std::vector<std::string> Args) const {
        for (std::string& Arg : Args) {
            if (!Arg.empty() && Arg[0] == '@') Arg = Dir.File(Arg.substr(1));
        }
        return RunVormelMap(Args);
    }

    test::TTempDir Source, Headered, Headerless;
};

// The files of Dir by their names inside it.
std::map<std::string, std::vector<uint8_t>> Files(const test::TTempDir& Dir) {
    std::map<std::string, std::vector<uint8_t>> Named;
    // Cutting off the folder's own path gives both folders the same keys. The snapshot is a
    // temporary that lives until the loop ends, so its bytes can be moved out.
    for (auto& [Path, Bytes] : test::SnapshotFolder(Dir.Path())) {
        Named[Path.substr(Dir.Path().size())] = std::move(Bytes);
    }
    return Named;
}

bool IsRom(const std::string& Name) {
    return Name.size() > 4 && Name.substr(Name.size() - 4) == ".rom";
}

TEST_F(CliRomForms, EveryRomCommandGivesTheSameResultForBothForms) {
    struct TStep {
        std::vector<std::string> Args;
        int Code;
    };
    // The order matters, as later steps read what earlier ones wrote. The map is exported before
    // edited.bin goes in, so the last two writes bring the first map back. The check after the
    // edit is refused because the checksum is stale until --fix runs.
    const TStep Steps[] = {
        {{"info", "@game.rom"}, ExitDone},
        {{"info", "@game.rom", "--json"}, ExitDone},
        {{"dump", "@game.rom", "-o", "@planes.bin"}, ExitDone},
        {{"export", "@game.rom", "--graphics", "@graphics.bin", "-o", "@map.png"}, ExitDone},
        {{"export", "@game.rom", "--graphics", "@graphics.bin", "-o", "@map.tmx"}, ExitDone},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@sheet.png", "--rom", "@game.rom"},
         ExitDone},
        {{"graphics", "from-4bpp", "@game.rom", "--at", "$01:8000", "-o", "@tiles.bin"}, ExitDone},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--rom", "@game.rom", "-o",
          "@vram-tiles.bin"},
         ExitDone},
        {{"graphics", "from-state", std::string(VORMEL_STATE_FIXTURES) + "/snes9x.s9xsnp", "--rom",
          "@game.rom", "-o", "@state-tiles.bin"},
         ExitDone},
        {{"import", "@map.png", "--graphics", "@graphics.bin", "--rom", "@game.rom", "-o",
          "@imported.bin"},
         ExitDone},
        {{"checksum", "@game.rom", "--check"}, ExitDone},
        {{"write", "@game.rom", "@edited.bin"}, ExitDone},
        {{"checksum", "@game.rom", "--check"}, ExitRefused},
        {{"checksum", "@game.rom", "--fix"}, ExitDone},
        {{"checksum", "@game.rom", "--check"}, ExitDone},
        {{"patch", "@original.rom", "@game.rom", "-o", "@edit.bps"}, ExitDone},
        {{"patch", "@original.rom", "@game.rom", "-o", "@edit.ips"}, ExitDone},
        {{"apply", "@original.rom", "@edit.bps", "-o", "@applied-bps.rom"}, ExitDone},
        {{"apply", "@original.rom", "@edit.ips", "-o", "@applied-ips.rom"}, ExitDone},
        {{"write", "@game.rom", "@map.tmx", "--fix-checksum"}, ExitDone},
        {{"write", "@game.rom", "@map.png", "--graphics", "@graphics.bin"}, ExitDone},
        {{"dump", "@game.rom", "-o", "@after.bin"}, ExitDone},
    };
    // Both folders are compared in full after every step, so a difference is reported at the
    // command that caused it.
    for (const TStep& Step : Steps) {
        std::string Shown;
        for (const std::string& Arg : Step.Args) Shown += Arg + " ";
        SCOPED_TRACE(Shown);
        const test::TCommandRun With = Run(Headered, Step.Args);
        const test::TCommandRun Without = Run(Headerless, Step.Args);
        EXPECT_EQ(With.Code, Step.Code) << With.Err;
        EXPECT_EQ(Without.Code, Step.Code) << Without.Err;
        // Only whether there was any error text is compared, since the texts may name paths, which
        // differ between the folders.
        EXPECT_EQ(With.Err.empty(), Without.Err.empty()) << With.Err << "\n" << Without.Err;
        const auto A = Files(Headered);
        const auto B = Files(Headerless);
        ASSERT_EQ(A.size(), B.size());
        for (const auto& [Name, Bytes] : A) {
            // Together with the equal sizes this proves the same set of names, and it stops the
            // test before B.at could throw on a missing one.
            ASSERT_EQ(B.count(Name), 1u) << Name;
            if (IsRom(Name)) {
                EXPECT_TRUE(B.at(Name) == test::WithoutCopierHeader(Bytes)) << Name;
            } else {
                // The patches land here too: one made from two headered ROMs must equal, byte for
                // byte, the one made from the headerless pair.
                EXPECT_TRUE(B.at(Name) == Bytes) << Name;
            }
        }
    }
    // The tiles were found, the edit went in, and the map came back from Tiled and the picture.
    for (const char* Tiles : {"tiles.bin", "vram-tiles.bin", "state-tiles.bin"}) {
        // Looking at one folder is enough, as the loop has already compared it with the other.
        EXPECT_TRUE(ReadFile(Headerless.File(Tiles)) == ReadFile(Headerless.File("graphics.bin")))
            << Tiles;
    }
    EXPECT_TRUE(ReadFile(Headerless.File("after.bin")) == ReadFile(Headerless.File("planes.bin")));
    // The map is back, yet the ROM is not the original byte for byte. This also catches writes
    // that succeed without changing anything, which the equal planes alone would not show.
    EXPECT_FALSE(ReadFile(Headerless.File("game.rom")) ==
                 ReadFile(Headerless.File("original.rom")));
}

// What info and checksum say of each form: offsets in the file itself.
TEST_F(CliRomForms, InfoAndChecksumNameTheFormAndOffsetsInTheFile) {
    const test::TCommandRun With = Run(Headered, {"info", "@game.rom"});
    const test::TCommandRun Without = Run(Headerless, {"info", "@game.rom"});
    EXPECT_TRUE(Contains(With.Out, "Copier header:  512 bytes")) << With.Out;
    EXPECT_TRUE(Contains(Without.Out, "Copier header:  none, no copier header")) << Without.Out;
    EXPECT_TRUE(Contains(Without.Out, "add-header " + Headerless.File("game.rom"))) << Without.Out;
    // The pointers are the same in both forms, and only the file offsets move, by the 512 bytes of
    // the header: 0x25E79 - 0x25C79 = 0x200.
    EXPECT_TRUE(Contains(With.Out, "PlaneBank $0C at 0x25E79, LowPointer $8000 at 0x25E72"))
        << With.Out;
    EXPECT_TRUE(Contains(Without.Out, "PlaneBank $0C at 0x25C79, LowPointer $8000 at 0x25C72"))
        << Without.Out;
    // The grown size shifts by the header as well: 0x100000 bytes of ROM plus 0x200 give 0x100200.
    EXPECT_TRUE(Contains(With.Out,
                         "size class 512 KiB ROM + header, a save without room grows "
                         "it to 0x100200"))
        << With.Out;
    EXPECT_TRUE(Contains(Without.Out,
                         "size class 512 KiB ROM, a save without room grows it to "
                         "0x100000"))
        << Without.Out;

    for (test::TTempDir* Dir : {&Headered, &Headerless}) {
        const test::TCommandRun Json = Run(*Dir, {"info", "@game.rom", "--json"});
        const QJsonObject Info =
            QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out)).object();
        const int Start = Dir == &Headered ? CopierHeaderSize : 0;
        EXPECT_EQ(Info.value("copier_header").toInt(), Start);
        // Bank $0C at $8000 is 12 * 0x8000 = 0x60000 in a LoROM image. The headered file adds 512,
        // giving 0x60200.
        EXPECT_EQ(Info.value("low_offset").toInt(), 0x60000 + Start);
        EXPECT_EQ(Info.value("size_class").toString(), "512K");
    }

    // With no header the offset in the file equals the one in the ROM, 0x7FC0, and the byte count
    // is the whole file: 512 * 1024 = 524,288.
    const test::TCommandRun Check = Run(Headerless, {"checksum", "@game.rom"});
    EXPECT_TRUE(Contains(Check.Out,
                         "at 0x7FC0 ($00:FFC0), for 524,288 bytes of ROM (no copier "
                         "header)"))
        << Check.Out;
}

}  // namespace
}  // namespace vormel
