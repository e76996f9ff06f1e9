// The sharing commands as a new user runs them: save an edit, fix the checksum, make a BPS and an
// IPS patch, apply each to a fresh copy; and every refusal, with nothing written.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_run.h"
#include "formats/internal_header.h"
#include "map/crc32.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::RunVormelMap;
using test::SnapshotFolder;
using test::WriteFile;

std::vector<uint8_t> Joined(std::vector<uint8_t> First, const std::vector<uint8_t>& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

// A demo ROM in Dir/original.smc and, in Dir/edited.smc, the same ROM with a block of the map
// painted over, saved with the checksum set.
class SharedEdit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunVormelMap({"demo", Dir.File("demo")}).Code, 0);
        Original = Dir.File("original.smc");
        Edited = Dir.File("edited.smc");
        WriteFile(Original, ReadFile(Dir.File("demo/demo.smc")));
        WriteFile(Edited, ReadFile(Original));
        ASSERT_EQ(RunVormelMap({"dump", Edited, "-o", Dir.File("map.bin")}).Code, 0);
        std::vector<uint8_t> Planes = ReadFile(Dir.File("map.bin"));
        for (int Cell : {4000, 4001, 4032, 4033}) {
            Planes[Cell] ^= 0x21;
            Planes[8192 + Cell] ^= 0x40;
        }
        WriteFile(Dir.File("map.bin"), Planes);
        test::TCommandRun Saved =
            RunVormelMap({"write", Edited, Dir.File("map.bin"), "--fix-checksum"});
        ASSERT_EQ(Saved.Code, 0) << Saved.Err;
    }

    test::TTempDir Dir;
    std::string Original;
    std::string Edited;
};

TEST_F(SharedEdit, BothPatchesGiveTheSavedRomByteForByte) {
    EXPECT_EQ(RunVormelMap({"checksum", Edited, "--check"}).Code, 0);
    for (const char* Name : {"edit.bps", "edit.ips", "edit.BPS"}) {
        SCOPED_TRACE(Name);
        const std::string Patch = Dir.File(Name);
        test::TCommandRun Made = RunVormelMap({"patch", Original, Edited, "-o", Patch});
        ASSERT_EQ(Made.Code, 0) << Made.Err;
        EXPECT_TRUE(Made.Err.empty()) << Made.Err;
        const std::string Fresh = Dir.File(std::string("fresh-") + Name);
        ASSERT_EQ(RunVormelMap({"demo", Dir.File("fresh")}).Code, 0);
        test::TCommandRun Applied =
            RunVormelMap({"apply", Dir.File("fresh/demo.smc"), Patch, "-o", Fresh});
        ASSERT_EQ(Applied.Code, 0) << Applied.Err;
        EXPECT_TRUE(ReadFile(Fresh) == ReadFile(Edited));
    }
    // The saved edit moved the streams and grew the file; source copies keep the BPS patch small.
    EXPECT_LT(ReadFile(Dir.File("edit.bps")).size(), 200u);
    const std::vector<uint8_t> Bps = ReadFile(Dir.File("edit.bps"));
    EXPECT_EQ(std::vector<uint8_t>(Bps.begin(), Bps.begin() + 4),
              (std::vector<uint8_t>{'B', 'P', 'S', '1'}));
}

TEST_F(SharedEdit, FormatOptionOverridesTheSuffixAndANoteTravelsInBps) {
    test::TCommandRun Made =
        RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.bin"), "--format", "ips"});
    ASSERT_EQ(Made.Code, 0) << Made.Err;
    EXPECT_EQ(ReadFile(Dir.File("edit.bin")).front(), 'P');
    Made = RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.ips"), "--format", "bps",
                         "--note", "Bridge over the river \xE2\x80\x94 v2"});
    ASSERT_EQ(Made.Code, 0) << Made.Err;
    EXPECT_EQ(ReadFile(Dir.File("edit.ips")).front(), 'B');
    test::TCommandRun Applied =
        RunVormelMap({"apply", Original, Dir.File("edit.ips"), "-o", Dir.File("out.smc")});
    ASSERT_EQ(Applied.Code, 0) << Applied.Err;
    EXPECT_TRUE(Contains(Applied.Out, "Note in the patch: Bridge over the river \xE2\x80\x94 v2"))
        << Applied.Out;
}

TEST_F(SharedEdit, UsageErrorsExitTwoAndWriteNothing) {
    const auto Before = SnapshotFolder(Dir.Path());
    const std::string Out = Dir.File("out.xyz");
    const std::pair<std::vector<std::string>, const char*> Cases[] = {
        {{"patch", Original, Edited, "-o", Out}, "end it in .bps or .ips"},
        {{"patch", Original, Edited, "-o", Dir.File("noext")}, "end it in .bps or .ips"},
        {{"patch", Original, Edited, "-o", Out, "--format", "ups"}, "bps or ips, not 'ups'"},
        {{"patch", Original, Edited, "-o", Dir.File("a.ips"), "--note", "x"},
         "an IPS patch has no room for a note"},
        {{"patch", Original, Edited, "-o", Dir.File("a.bps"), "--note", "\xC3("}, "not UTF-8"},
        // An overlong form, a surrogate, a value past U+10FFFF and a cut sequence.
        {{"patch", Original, Edited, "-o", Dir.File("a.bps"), "--note", "\xC0\xAF"}, "not UTF-8"},
        {{"patch", Original, Edited, "-o", Dir.File("a.bps"), "--note", "\xED\xA0\x80"},
         "not UTF-8"},
        {{"patch", Original, Edited, "-o", Dir.File("a.bps"), "--note", "\xF4\x90\x80\x80"},
         "not UTF-8"},
        {{"patch", Original, Edited, "-o", Dir.File("a.bps"), "--note", "ok \xE2\x82"},
         "not UTF-8"},
        {{"patch", Original, "-o", Dir.File("a.bps")}, "missing a file name"},
        {{"patch", Original, Edited}, "needs -o"},
        {{"apply", Original, Dir.File("a.bps")}, "needs -o"},
        {{"checksum", Original, "--fix", "--check"}, "exclude each other"},
        {{"checksum"}, "missing a file name"},
        {{"write", Edited, Dir.File("map.bin"), "--fix-checksum", "--fix-checksum"}, "given twice"},
    };
    for (const auto& [Args, Problem] : Cases) {
        SCOPED_TRACE(Args.back());
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, 2);
        EXPECT_TRUE(Contains(Run.Err, Problem)) << Run.Err;
    }
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Before);
}

TEST_F(SharedEdit, RefusalsExitOneAndWriteNothing) {
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.bps")}).Code, 0);
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.ips")}).Code, 0);
    const std::vector<uint8_t> Bps = ReadFile(Dir.File("edit.bps"));
    const std::vector<uint8_t> Ips = ReadFile(Dir.File("edit.ips"));
    WriteFile(Dir.File("cut.bps"), {Bps.begin(), Bps.end() - 5});
    std::vector<uint8_t> Flipped = Bps;
    Flipped[Flipped.size() / 2] ^= 0x04;
    WriteFile(Dir.File("flipped.bps"), Flipped);
    WriteFile(Dir.File("cut.ips"), {Ips.begin(), Ips.end() - 3});
    WriteFile(Dir.File("text.txt"), {'h', 'e', 'l', 'l', 'o'});
    // Another ROM: the demo with one byte changed outside the map.
    std::vector<uint8_t> Other = ReadFile(Original);
    Other[0x1000] ^= 0xFF;
    WriteFile(Dir.File("other.smc"), Other);

    const auto Before = SnapshotFolder(Dir.Path());
    const std::string Out = Dir.File("out.smc");
    const std::pair<std::vector<std::string>, std::string> Cases[] = {
        {{"apply", Dir.File("other.smc"), Dir.File("edit.bps"), "-o", Out},
         "this patch is for another file: it expects a source of 524,288 bytes with CRC32 "},
        {{"apply", Original, Dir.File("cut.bps"), "-o", Out}, "damaged or cut short"},
        {{"apply", Original, Dir.File("flipped.bps"), "-o", Out}, "damaged or cut short"},
        {{"apply", Original, Dir.File("cut.ips"), "-o", Out}, "ends without \"EOF\""},
        {{"apply", Original, Dir.File("text.txt"), "-o", Out}, "neither a BPS patch"},
        {{"apply", Original, Dir.File("missing.bps"), "-o", Out}, "Cannot open file"},
        {{"apply", Original, Dir.File("edit.bps"), "-o", Original}, "is the input file"},
        {{"apply", Original, Dir.File("edit.bps"), "-o", Dir.File("edit.bps")},
         "is the input file"},
        {{"patch", Edited, Original, "-o", Dir.File("back.ips")},
         "bytes), and an IPS patch cannot shorten a file. Make a BPS patch. The sizes are those "
         "of the ROM images, without copier headers. Nothing was written."},
        {{"patch", Original, Edited, "-o", Edited, "--format", "bps"}, "is the input file"},
        {{"patch", Original, Dir.File("missing.smc"), "-o", Dir.File("new.bps")},
         "Cannot open file"},
    };
    for (const auto& [Args, Problem] : Cases) {
        SCOPED_TRACE(Args[2]);
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, 1);
        EXPECT_TRUE(Contains(Run.Err, Problem)) << Run.Err;
        EXPECT_TRUE(Run.Out.empty()) << Run.Out;
    }
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Before);
}

// The patch names the image it was made from; the refusal gives that CRC and those of the
// other file, whole and without its copier header.
TEST_F(SharedEdit, AnotherFileNamesEveryCrc) {
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("edit.bps")}).Code, 0);
    std::vector<uint8_t> Other = ReadFile(Original);
    Other[0x1000] ^= 0xFF;
    WriteFile(Dir.File("other.smc"), Other);
    test::TCommandRun Run =
        RunVormelMap({"apply", Dir.File("other.smc"), Dir.File("edit.bps"), "-o", Dir.File("o")});
    ASSERT_EQ(Run.Code, 1);
    const std::vector<uint8_t> OriginalFile = ReadFile(Original);
    auto ImageOf = [](const std::vector<uint8_t>& File) {
        return std::vector<uint8_t>(File.begin() + CopierHeaderSize, File.end());
    };
    for (uint32_t Crc : {Crc32(ImageOf(OriginalFile)), Crc32(Other), Crc32(ImageOf(Other))}) {
        char Text[16];
        std::snprintf(Text, sizeof Text, "0x%08X", Crc);
        EXPECT_TRUE(Contains(Run.Err, Text)) << Run.Err;
    }
    EXPECT_TRUE(Contains(Run.Err, "Nothing was written.")) << Run.Err;
}

// The same ROM in the forms people have it: with the copier header it was saved with, with
// another header, and without one.
class HeaderForms : public SharedEdit {
protected:
    void SetUp() override {
        SharedEdit::SetUp();
        const std::vector<uint8_t> Header = Part(ReadFile(Original), 0, CopierHeaderSize);
        for (const std::string& Name : {std::string("original"), std::string("edited")}) {
            const std::vector<uint8_t> Headered = ReadFile(Dir.File(Name + ".smc"));
            WriteFile(Dir.File(Name + ".sfc"), Part(Headered, CopierHeaderSize, Headered.size()));
        }
        OtherHeader = std::vector<uint8_t>(CopierHeaderSize, 0xA5);
        OtherHeader[0] = 0x40;
        ASSERT_NE(OtherHeader, Header);
        WriteFile(Dir.File("original-other.smc"),
                  Joined(OtherHeader, ReadFile(Dir.File("original.sfc"))));
    }

    static std::vector<uint8_t> Part(const std::vector<uint8_t>& Bytes, size_t From, size_t To) {
        return std::vector<uint8_t>(Bytes.begin() + From, Bytes.begin() + To);
    }

    std::vector<uint8_t> OtherHeader;
};

// A patch made from either form of the original to either form of the edit applies to every
// form of the original, and gives the edited image in that form: its header, byte for byte,
// then the edit; without a header, the edited image alone.
TEST_F(HeaderForms, PatchesOfTheImagesFitEveryFormOfTheOriginal) {
    const std::vector<uint8_t> EditedImage = ReadFile(Dir.File("edited.sfc"));
    struct TOriginal {
        const char* Name;
        std::vector<uint8_t> Header;  // what the result starts with
        const char* Says;             // which form apply read
    };
    const TOriginal Originals[] = {
        {"original.smc", Part(ReadFile(Original), 0, CopierHeaderSize),
         "The patch was applied to the ROM image of "},
        {"original-other.smc", OtherHeader, "The patch was applied to the ROM image of "},
        {"original.sfc",
         {},
         " has no copier header (its size, 524,288 bytes, is a multiple of "
         "1,024): the patch was applied to the whole file."},
    };
    for (const char* Format : {"bps", "ips"}) {
        for (const char* From : {"original.smc", "original.sfc"}) {
            for (const char* To : {"edited.smc", "edited.sfc"}) {
                const std::string Patch = Dir.File(std::string("edit.") + Format);
                SCOPED_TRACE(std::string(From) + " -> " + To + " as " + Format);
                test::TCommandRun Made =
                    RunVormelMap({"patch", Dir.File(From), Dir.File(To), "-o", Patch});
                ASSERT_EQ(Made.Code, 0) << Made.Err;
                EXPECT_EQ(Made.Err, "");
                EXPECT_TRUE(Contains(Made.Out, "that turns the ROM image of " + Dir.File(From) +
                                                   " (524,288 bytes) into the ROM image of " +
                                                   Dir.File(To) + " ("))
                    << Made.Out;
                EXPECT_TRUE(Contains(Made.Out, "Compared without copier headers: ")) << Made.Out;
                for (const TOriginal& Into : Originals) {
                    SCOPED_TRACE(Into.Name);
                    const std::string Out = Dir.File("out.bin");
                    test::TCommandRun Applied =
                        RunVormelMap({"apply", Dir.File(Into.Name), Patch, "-o", Out});
                    ASSERT_EQ(Applied.Code, 0) << Applied.Err;
                    EXPECT_TRUE(ReadFile(Out) == Joined(Into.Header, EditedImage));
                    EXPECT_TRUE(Contains(Applied.Out, Into.Says)) << Applied.Out;
                }
            }
        }
    }
}

// --whole-file both ways: a patch of the files as they are, headers included, fits only the
// file it was made from; an IPS patch of a whole headered file needs apply --whole-file, and a
// BPS patch of the images is not looked for in the image under --whole-file.
TEST_F(HeaderForms, WholeFilePatchesFitOnlyTheFileAsItIs) {
    const std::string Out = Dir.File("out.smc");
    const std::vector<uint8_t> EditedFile = ReadFile(Edited);
    ASSERT_EQ(
        RunVormelMap({"patch", Original, Edited, "-o", Dir.File("whole.bps"), "--whole-file"}).Code,
        0);
    test::TCommandRun Made =
        RunVormelMap({"patch", Original, Edited, "-o", Dir.File("whole.ips"), "--whole-file"});
    ASSERT_EQ(Made.Code, 0) << Made.Err;
    EXPECT_TRUE(Contains(Made.Out, "that turns " + Original + " (524,800 bytes) into " + Edited))
        << Made.Out;
    EXPECT_TRUE(Contains(Made.Out, "both compared as they are, copier headers included"));
    ASSERT_EQ(RunVormelMap({"patch", Original, Edited, "-o", Dir.File("image.bps")}).Code, 0);

    struct TCase {
        std::vector<std::string> Args;
        int Code;
        const char* Says;  // in the report, or in the refusal
    };
    const TCase Cases[] = {
        {{"apply", Original, Dir.File("whole.bps"), "-o", Out}, 0, "applied to the whole of "},
        {{"apply", Original, Dir.File("whole.ips"), "-o", Out, "--whole-file"},
         0,
         "applied to the whole of "},
        {{"apply", Original, Dir.File("whole.bps"), "-o", Out, "--whole-file"},
         0,
         "its copier header included, the file it was made for."},
        {{"apply", Dir.File("original.sfc"), Dir.File("whole.bps"), "-o", Out},
         1,
         "The patch was made for a file 512 bytes longer, as with a copier header"},
        {{"apply", Dir.File("original-other.smc"), Dir.File("whole.bps"), "-o", Out},
         1,
         "Nor does its ROM image after the 512-byte copier header fit: it is 524,288 bytes long"},
        {{"apply", Original, Dir.File("image.bps"), "-o", Out, "--whole-file"},
         1,
         "this patch is for another file: it expects a source of 524,288 bytes"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Args[1] + " " + Case.Args[2] + (Case.Args.size() > 5 ? " whole" : ""));
        std::remove(Out.c_str());
        test::TCommandRun Run = RunVormelMap(Case.Args);
        ASSERT_EQ(Run.Code, Case.Code) << Run.Err;
        if (Case.Code == 0) {
            EXPECT_TRUE(ReadFile(Out) == EditedFile);
            EXPECT_TRUE(Contains(Run.Out, Case.Says)) << Run.Out;
        } else {
            EXPECT_FALSE(test::PathExists(Out));
            EXPECT_TRUE(Contains(Run.Err, Case.Says)) << Run.Err;
        }
    }
    // Without --whole-file the IPS patch of the whole file goes to the image, as IPS patches
    // name no source: the report says how to apply it to the whole file.
    test::TCommandRun Misread = RunVormelMap({"apply", Original, Dir.File("whole.ips"), "-o", Out});
    ASSERT_EQ(Misread.Code, 0) << Misread.Err;
    EXPECT_TRUE(Contains(Misread.Out, "needs --whole-file")) << Misread.Out;
}

// The warning for sizes 512 bytes apart says what is true of the patch in each case.
TEST_F(HeaderForms, SizesThatDifferByACopierHeaderAreWarnedAboutOnlyWhenItMatters) {
    WriteFile(Dir.File("grown.smc"), std::vector<uint8_t>(ReadFile(Original).size() + 512, 0));
    WriteFile(Dir.File("odd.smc"), std::vector<uint8_t>(ReadFile(Original).size() + 511, 0));
    const std::string Sfc = Dir.File("edited.sfc");
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::string> Says;  // empty: no warning at all
    };
    const TCase Cases[] = {
        // The images of a headered and a headerless copy of the same game: nothing to warn of,
        // and the patch changes nothing.
        {{"patch", Sfc, Edited, "-o", Dir.File("x.bps")}, {}},
        {{"patch", Edited, Sfc, "-o", Dir.File("x.ips")}, {}},
        {{"patch", Edited, Sfc, "-o", Dir.File("x.bps"), "--whole-file"},
         {Edited + " is 512 bytes longer than " + Sfc + ": " + Edited +
              " has a copier header and " + Sfc + " none",
          "so the patch also removes the header and fits only a copy with one.",
          "Without --whole-file the patch is made between the ROM images"}},
        {{"patch", Sfc, Edited, "-o", Dir.File("x.ips"), "--whole-file"},
         {"so the patch also adds the header and fits only a copy without one.",
          "An IPS patch cannot move bytes, so it holds the whole image again."}},
        // 524,800 and 525,312 bytes: the longer has no header by its size, the shorter one.
        {{"patch", Original, Dir.File("grown.smc"), "-o", Dir.File("x.bps")},
         {"as if only " + Dir.File("grown.smc") +
              " had a copier header, but their sizes say "
              "otherwise (",
          "so each was compared as its size says."}},
        {{"patch", Original, Dir.File("odd.smc"), "-o", Dir.File("x.bps")}, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Args[1] + " " + Case.Args[2] + " " + Case.Args[4]);
        test::TCommandRun Run = RunVormelMap(Case.Args);
        ASSERT_EQ(Run.Code, 0) << Run.Err;
        if (Case.Says.empty()) {
            EXPECT_EQ(Run.Err, "");
        }
        for (const std::string& Part : Case.Says) {
            EXPECT_TRUE(Contains(Run.Err, "vormel-map: warning: ")) << Run.Err;
            EXPECT_TRUE(Contains(Run.Err, Part)) << Run.Err;
        }
    }
    test::TCommandRun Same = RunVormelMap({"patch", Sfc, Edited, "-o", Dir.File("same.bps")});
    EXPECT_TRUE(Contains(Same.Out, "The two ROM images are the same: the patch changes nothing."))
        << Same.Out;
}

}  // namespace
}  // namespace vormel
