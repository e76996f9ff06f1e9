// The copier header: add-header and strip-header with their size rule and --force, and the
// sentence about a dump without its header that every refusal of a ROM and `info` carry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "command_run.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ReadFile;
using test::RunVormelMap;
using test::WriteFile;

// Runs commands on files in a temporary folder, then compares the exit code, the printed text and
// the bytes on disk. Where a command must refuse, the folder is snapshotted once its inputs exist
// and compared after the run, so an input written later would look like a change made by the
// command. The header tests take their input from Numbered, whose i / 251 term breaks the 256-byte
// cycle of i * 31: bytes 0, 256 and 512 are 0, 1 and 2, so contents shifted by a header's length
// can't pass as unshifted.
std::vector<uint8_t> Numbered(size_t Size) {
    std::vector<uint8_t> Bytes(Size);
    for (size_t i = 0; i < Size; ++i) Bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
    return Bytes;
}

TEST(CliHeaders, HelpListsEveryNewCommandAndOption) {
    test::TCommandRun Help = RunVormelMap({"--help"});
    ASSERT_EQ(Help.Code, ExitDone);
    // Each synopsis is searched for as one exact substring, so rewording or wrapping it in the
    // help text fails here.
    for (const char* Synopsis : {
             "add-header ROM -o HEADERED [--force]",
             "strip-header ROM -o HEADERLESS [--force]",
             "graphics from-4bpp FILE --at OFFSET -o GRAPHICS",
             "graphics from-vram DUMP --base ADDR|auto [--rom ROM [--screen SHOT]] -o GRAPHICS",
             "--base-word ADDR",
             "graphics from-png SHEET -o GRAPHICS",
             "graphics to-png GRAPHICS -o SHEET [--rom ROM [--palette P]]",
             "graphics to-4bpp GRAPHICS -o TILES",
         }) {
        EXPECT_NE(Help.Out.find(Synopsis), std::string::npos) << Synopsis;
    }
}

TEST(CliHeaders, AddAndStripAreInverses) {
    test::TTempDir Dir;
    // 0x40000 is 262,144 bytes, a multiple of 1,024, so no --force is needed; with 512 more it
    // makes the 262,656 in the message.
    const std::vector<uint8_t> Image = Numbered(0x40000);
    WriteFile(Dir.File("game.sfc"), Image);
    test::TCommandRun Add =
        RunVormelMap({"add-header", Dir.File("game.sfc"), "-o", Dir.File("game.smc")});
    ASSERT_EQ(Add.Code, ExitDone) << Add.Err;
    EXPECT_NE(Add.Out.find("262,656 bytes"), std::string::npos) << Add.Out;
    const std::vector<uint8_t> Headered = ReadFile(Dir.File("game.smc"));
    // Has to stop the test on a wrong size: the two comparisons below step 512 bytes into Headered
    // and would run past the end of a shorter file.
    ASSERT_EQ(Headered.size(), Image.size() + 512);
    EXPECT_EQ(std::vector<uint8_t>(Headered.begin(), Headered.begin() + 512),
              std::vector<uint8_t>(512, 0));
    EXPECT_TRUE(std::equal(Image.begin(), Image.end(), Headered.begin() + 512));

    test::TCommandRun Strip =
        RunVormelMap({"strip-header", Dir.File("game.smc"), "-o", Dir.File("back.sfc")});
    ASSERT_EQ(Strip.Code, ExitDone) << Strip.Err;
    EXPECT_EQ(ReadFile(Dir.File("back.sfc")), Image);
    // Neither command may touch its input, so the first file still holds the image.
    EXPECT_EQ(ReadFile(Dir.File("game.sfc")), Image);
}

TEST(CliHeaders, SizeRuleRefusalsAndForce) {
    struct TCase {
        const char* Command;
        size_t Size;
        const char* Problem;
        bool ForceHelps;
    };
    // Sizes are judged by their remainder modulo 1,024: 0x80200 leaves 512, 0x80100 leaves 256,
    // 0x80000 leaves 0 and 0x80201 leaves 513. A file of 512 bytes fits the rule for stripping but
    // would end up empty, which --force does not override.
    const TCase Cases[] = {
        {"add-header", 0x80200, "already has its 512-byte copier header", true},
        {"add-header", 0x80100, "not a multiple of 1,024", true},
        {"strip-header", 0x80000, "looks like it has no copier header", true},
        {"strip-header", 0x80201, "not 512 more than a multiple of 1,024", true},
        {"strip-header", 512, "nothing would be left", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Command) + " " + std::to_string(Case.Size));
        // A new folder for each case keeps the out.bin of an earlier forced run out of this one's
        // snapshot.
        test::TTempDir Dir;
        WriteFile(Dir.File("rom.bin"), Numbered(Case.Size));
        const auto Before = test::SnapshotFolder(Dir.Path());
        test::TCommandRun Run =
            RunVormelMap({Case.Command, Dir.File("rom.bin"), "-o", Dir.File("out.bin")});
        EXPECT_EQ(Run.Code, ExitRefused);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find(Dir.File("rom.bin") + " is " + test::Grouped(Case.Size)),
                  std::string::npos)
            << Run.Err;
        EXPECT_NE(Run.Err.find(Case.Problem), std::string::npos) << Run.Err;
        // Compared before the forced run, which may create out.bin.
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);

        test::TCommandRun Forced =
            RunVormelMap({Case.Command, Dir.File("rom.bin"), "-o", Dir.File("out.bin"), "--force"});
        EXPECT_EQ(Forced.Code, Case.ForceHelps ? ExitDone : ExitRefused) << Forced.Err;
        if (Case.ForceHelps) {
            // The std::string makes == compare text, not pointers. Forced, 0x80100 grows from
            // 524,544 to 525,056 bytes, and 0x80201 shrinks from 524,801 to 524,289.
            const size_t Expected =
                std::string(Case.Command) == "add-header" ? Case.Size + 512 : Case.Size - 512;
            EXPECT_EQ(ReadFile(Dir.File("out.bin")).size(), Expected);
        }
    }
}

TEST(CliHeaders, OutputOverInputAndUsage) {
    test::TTempDir Dir;
    // 0x8000 is a multiple of 1,024, so add-header has no objection to the size and the refusal
    // below is about the output path alone.
    WriteFile(Dir.File("game.sfc"), Numbered(0x8000));
    const auto Before = test::SnapshotFolder(Dir.Path());
    test::TCommandRun Same =
        RunVormelMap({"add-header", Dir.File("game.sfc"), "-o", Dir.File("game.sfc")});
    EXPECT_EQ(Same.Code, ExitRefused);
    EXPECT_NE(Same.Err.find("is the input file"), std::string::npos) << Same.Err;
    // This size would be refused for stripping too, so the usage status shows that the missing -o
    // is reported first.
    test::TCommandRun NoOutput = RunVormelMap({"strip-header", Dir.File("game.sfc")});
    EXPECT_EQ(NoOutput.Code, ExitUsage);
    EXPECT_NE(NoOutput.Err.find("needs -o"), std::string::npos) << NoOutput.Err;
    test::TCommandRun Twice = RunVormelMap(
        {"add-header", Dir.File("game.sfc"), "-o", Dir.File("x"), "--force", "--force"});
    EXPECT_EQ(Twice.Code, ExitUsage);
    // One comparison covers all three runs: game.sfc is unchanged and x was never created.
    EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
}

// A dump without its copier header is a ROM like any other: a refusal of one is about the file
// itself, with no word of a header to add, and info of one that loads says it has none.
TEST(CliHeaderless, RefusalsAreAboutTheFileItself) {
    test::TTempDir Dir;
    // With every byte 0x11, a three-byte pointer reads as $11:1111 at whatever offset it is taken
    // from, so both files give the same message.
    WriteFile(Dir.File("garbage.sfc"), std::vector<uint8_t>(0x80000, 0x11));
    WriteFile(Dir.File("odd.bin"), std::vector<uint8_t>(0x80100, 0x11));
    WriteFile(Dir.File("graphics.bin"), std::vector<uint8_t>(65536, 1));
    WriteFile(Dir.File("planes.bin"), std::vector<uint8_t>(16384, 0));
    // "@ROM" stands for the ROM under test, and any other "@name" for that file in the temporary
    // folder.
    const std::vector<std::vector<std::string>> Commands = {
        {"info", "@ROM"},
        {"info", "@ROM", "--json"},
        {"dump", "@ROM", "-o", "@out.bin"},
        {"export", "@ROM", "--graphics", "@graphics.bin", "-o", "@out.png"},
        {"write", "@ROM", "@planes.bin"},
        {"graphics", "to-png", "@graphics.bin", "-o", "@out.png", "--rom", "@ROM"},
    };
    const auto Before = test::SnapshotFolder(Dir.Path());
    for (const char* Rom : {"garbage.sfc", "odd.bin"}) {
        // Args is a copy because its placeholders are replaced in place; the table must keep them
        // for the second ROM.
        for (std::vector<std::string> Args : Commands) {
            for (std::string& Arg : Args) {
                // Must come before the general case, which would turn "@ROM" into a file named
                // ROM.
                if (Arg == "@ROM") Arg = Dir.File(Rom);
                if (Arg[0] == '@') Arg = Dir.File(Arg.substr(1));
            }
            SCOPED_TRACE(Args[0] + " " + Rom);
            test::TCommandRun Run = RunVormelMap(Args);
            EXPECT_EQ(Run.Code, ExitRefused);
            EXPECT_EQ(Run.Out, "");
            // $11:1111 read from the pointer block of either form.
            EXPECT_NE(Run.Err.find("$11:1111 is not a ROM address"), std::string::npos) << Run.Err;
            EXPECT_EQ(Run.Err.find("copier header"), std::string::npos) << Run.Err;
            // Holds for write as well, which would otherwise change the ROM itself.
            EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
        }
    }
}

}  // namespace
}  // namespace vormel
