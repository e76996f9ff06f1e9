// What the companion prints and writes of text it does not control: a refusal ends with
// "Nothing was written."; the note stored in a patch
// is shown without what would steer the terminal; a Tiled map is only written under a name that
// XML can carry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "formats/bps_patch.h"
#include "support/rom_builder.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ReadFile;
using test::RunVormelMap;
using test::SnapshotFolder;
using test::WriteFile;

size_t Count(const std::string& Text, const std::string& Part) {
    size_t Found = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) {
        ++Found;
    }
    return Found;
}

bool EndsWith(const std::string& Text, const std::string& End) {
    return Text.size() >= End.size() &&
           Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// Refusals about a file without the copier header are about the file itself, with no word of a
// header to add; "Nothing was written." comes once, as the very last words.
TEST(RefusalText, NothingWrittenStaysTheLastSentence) {
    test::TTempDir Dir;
    // 1 MiB of zeros: pointers that lead nowhere. 16 KiB: too short for the internal header.
    WriteFile(Dir.File("hl.sfc"), std::vector<uint8_t>(0x100000, 0));
    WriteFile(Dir.File("small.sfc"), std::vector<uint8_t>(0x4000, 0));
    WriteFile(Dir.File("planes.bin"), std::vector<uint8_t>(16384, 0));
    const std::string Hl = Dir.File("hl.sfc"), Small = Dir.File("small.sfc");
    const std::vector<std::vector<std::string>> Commands = {
        {"write", Hl, Dir.File("planes.bin")},
        {"write", Hl, Dir.File("planes.bin"), "--fix-checksum"},
        {"checksum", Small},
        {"checksum", Small, "--fix"},
    };
    const auto Before = SnapshotFolder(Dir.Path());
    for (const std::vector<std::string>& Command : Commands) {
        const std::string& Rom = Command[1];
        SCOPED_TRACE(Command[0] + " " + Rom);
        test::TCommandRun Run = RunVormelMap(Command);
        EXPECT_EQ(Run.Code, 1) << Run.Err;
        EXPECT_TRUE(EndsWith(Run.Err, ". Nothing was written.\n")) << Run.Err;
        EXPECT_NE(Run.Err.find(Rom), std::string::npos) << Run.Err;
        EXPECT_EQ(Run.Err.find("add-header"), std::string::npos) << Run.Err;
        EXPECT_EQ(Count(Run.Err, "othing was written"), 1u) << Run.Err;
    }
    EXPECT_TRUE(SnapshotFolder(Dir.Path()) == Before);
}

// A ROM and a copy with one byte changed, and a BPS patch between them holding Note.
class PatchNote : public ::testing::Test {
protected:
    void SetUp() override {
        Source = std::vector<uint8_t>(4096, 0x11);
        Target = Source;
        Target[100] = 0x22;
        WriteFile(Dir.File("a.smc"), Source);
    }
    std::string Shown(const std::string& Note) {
        WriteFile(Dir.File("p.bps"), CreateBpsPatch(Source, Target, Note));
        test::TCommandRun Run =
            RunVormelMap({"apply", Dir.File("a.smc"), Dir.File("p.bps"), "-o", Dir.File("b.smc")});
        EXPECT_EQ(Run.Code, 0) << Run.Err;
        EXPECT_TRUE(ReadFile(Dir.File("b.smc")) == Target);
        const std::string Lead = "Note in the patch: ";
        const size_t At = Run.Out.find(Lead);
        if (At == std::string::npos) return "(no note shown)";
        EXPECT_TRUE(EndsWith(Run.Out, "\n"));
        return Run.Out.substr(At + Lead.size(), Run.Out.size() - At - Lead.size() - 1);
    }
    test::TTempDir Dir;
    std::vector<uint8_t> Source, Target;
};

TEST_F(PatchNote, ApplyShowsTheNoteWithoutWhatWouldSteerTheTerminal) {
    const std::string Bad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string Note;
        std::string Shown;
    };
    const Case Cases[] = {
        {"Bridge over the river \xE2\x80\x94 v2 \xF0\x9F\x8C\x89", ""},
        {"two\nlines", ""},  // the line feed is kept
        {"tab\tcr\rbell\aesc\x1B[2Jdel\x7F", "tab?cr?bell?esc?[2Jdel?"},
        // C1 controls: NEL, CSI and the string terminator, written as characters.
        {"a\xC2\x85"
         "b\xC2\x9B"
         "31mc\xC2\x9C",
         "a?b?31mc?"},
        // Bidi embeddings, overrides and isolates; U+202F and U+2065 are none of them.
        {"x\xE2\x80\xAA"
         "\xE2\x80\xAB"
         "\xE2\x80\xAC"
         "\xE2\x80\xAD"
         "\xE2\x80\xAE"
         "y",
         "x?????y"},
        {"x\xE2\x81\xA6"
         "\xE2\x81\xA7"
         "\xE2\x81\xA8"
         "\xE2\x81\xA9"
         "y",
         "x????y"},
        {"\xE2\x80\xAF\xE2\x81\xA5", ""},
        // Broken UTF-8: a stray byte, an overlong slash, a surrogate, a cut sequence.
        {"a\xFF"
         "b",
         "a" + Bad + "b"},
        {"a\x80"
         "b",
         "a" + Bad + "b"},
        {"\xC0\xAF", Bad + Bad},
        {"\xED\xA0\x80", Bad + Bad + Bad},
        {"end\xE2\x80", "end" + Bad + Bad},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Note);
        EXPECT_EQ(Shown(C.Note), C.Shown.empty() ? C.Note : C.Shown);
    }
}

// export -o DIR/NAME.tmx names its pictures after NAME inside the map and records the ROM's file
// name: a name XML 1.0 cannot carry is refused before anything is written; others are written
// and the pictures are where the map says.
TEST(TiledExportName, NamesThatXmlCannotCarryAreRefused) {
    test::TTempDir Dir;
    ASSERT_EQ(RunVormelMap({"demo", Dir.Path()}).Code, 0);
    struct Case {
        std::string Name;  // of the map, without .tmx
        std::string Rom;   // the ROM's file name
        bool Refused;
    };
    const Case Cases[] = {
        {"a\x01z", "demo.smc", true},
        {"a\x1Fz", "demo.smc", true},
        {"a\xFFz", "demo.smc", true},
        {"a\xC0\xAFz", "demo.smc", true},
        {"a\xED\xA0\x80z", "demo.smc", true},
        {"a\xEF\xBF\xBEz", "demo.smc", true},  // U+FFFE
        {"a\xEF\xBF\xBFz", "demo.smc", true},  // U+FFFF
        {"map", "rom\x1B[31m.smc", true},
        {"map", "rom\xFE.smc", true},
        {"caf\xC3\xA9 & <co>", "demo.smc", false},
        {"tab\tand\nline", "demo.smc", false},
        {"del\x7F", "r\xF0\x9F\x8C\x89.smc", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name + " from " + C.Rom);
        const std::string Rom = Dir.File(C.Rom);
        if (!test::SystemCanName(Rom) || !test::SystemCanName(C.Name)) continue;
        if (C.Rom != "demo.smc") WriteFile(Rom, ReadFile(Dir.File("demo.smc")));
        const auto Before = SnapshotFolder(Dir.Path());
        test::TCommandRun Run = RunVormelMap({"export", Rom, "--graphics", Dir.File("graphics.bin"),
                                              "-o", Dir.File(C.Name + ".tmx")});
        if (C.Refused) {
            EXPECT_EQ(Run.Code, 1);
            EXPECT_NE(Run.Err.find("which a Tiled map (XML 1.0) cannot carry"), std::string::npos)
                << Run.Err;
            EXPECT_TRUE(EndsWith(Run.Err, "Nothing was written.\n")) << Run.Err;
            EXPECT_TRUE(SnapshotFolder(Dir.Path()) == Before) << "a file was written";
            continue;
        }
        ASSERT_EQ(Run.Code, 0) << Run.Err;
        EXPECT_TRUE(test::PathExists(Dir.File(C.Name + "-palette3-priority.png")));
        test::TCommandRun Back =
            RunVormelMap({"import", Dir.File(C.Name + ".tmx"), "-o", Dir.File("back.bin")});
        EXPECT_EQ(Back.Code, 0) << Back.Err;
    }
}

}  // namespace
}  // namespace vormel
