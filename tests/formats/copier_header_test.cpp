/*
 * Checks the handling of a 512-byte copier header, whose presence is judged from the file size
 * alone: a remainder of 512 after division by 1,024 means headered, and zero means headerless. The
 * tests go from that size rule to splitting a file and describing it, then to adding and stripping
 * the header in memory, and last to the name and shell command offered for a headered copy. Adding
 * and stripping return a result holding either the new bytes or a refusal, and a force flag
 * overrides doubts about the size but not an input that leaves nothing to work on.
 */
#include "formats/copier_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/number_format.h"
#include "text/refusal_text.h"

namespace vormel {
namespace {

// Since 37 is odd, any 256 consecutive bytes all differ, and the pattern then repeats: byte 0 is
// 11, byte 1 is 48, and byte 256 is 11 again. Bytes 512 apart are therefore equal, so content
// alone can't tell an image start at 0 from one at 512.
std::vector<uint8_t> Numbered(size_t Size) {
    std::vector<uint8_t> Bytes(Size);
    for (size_t i = 0; i < Size; ++i) Bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return Bytes;
}

TEST(CopierHeader, SizeRule) {
    EXPECT_EQ(HeaderShapeOfSize(0x80000), THeaderShape::Headerless);
    EXPECT_EQ(HeaderShapeOfSize(0x80200), THeaderShape::Headered);
    EXPECT_EQ(HeaderShapeOfSize(1024), THeaderShape::Headerless);
    // The shape looks only at the remainder, so a bare 512 bytes counts as headered here, although
    // CopierHeaderBytes gives 0 for the same size because no image would follow.
    EXPECT_EQ(HeaderShapeOfSize(512), THeaderShape::Headered);
    EXPECT_EQ(HeaderShapeOfSize(0x80001), THeaderShape::Unknown);
    // 0x801FF leaves a remainder of 511, one short of a header, so near misses are not rounded.
    EXPECT_EQ(HeaderShapeOfSize(0x801FF), THeaderShape::Unknown);
}

// Where the ROM image starts, and what the reports say of each size.
TEST(CopierHeader, TheImageStartsAfterAHeaderOnlyWhenTheSizeSaysThereIsOne) {
    struct TCase {
        size_t Size;
        size_t HeaderBytes;
        const char* Form;
    };
    // 1,536 is 1,024 + 512, the smallest size here that yields both a header and an image.
    const TCase Cases[] = {
        {0x80200, 512,
         "g has a 512-byte copier header (its size, 524,800 bytes, is 512 more than a multiple "
         "of 1,024)"},
        {0x80000, 0, "g has no copier header (its size, 524,288 bytes, is a multiple of 1,024)"},
        {1536, 512, "g has a 512-byte copier header"},
        {512, 0,
         "g is taken to have no copier header (its size, 512 bytes, leaves nothing after one)"},
        {0x80001, 0,
         "g is taken to have no copier header (its size, 524,289 bytes, is neither a multiple of "
         "1,024 nor 512 more than one)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Size);
        const std::vector<uint8_t> File = Numbered(Case.Size);
        EXPECT_EQ(CopierHeaderBytes(static_cast<int64_t>(Case.Size)),
                  static_cast<int64_t>(Case.HeaderBytes));
        const TRomFileParts Parts = SplitAtCopierHeader(File);
        // The parts are views into File, not copies, so File must outlive them. With no header,
        // the empty part still points at the start of the file.
        EXPECT_EQ(Parts.Header.data(), File.data());
        EXPECT_EQ(Parts.Header.size(), Case.HeaderBytes);
        EXPECT_EQ(Parts.Image.data(), File.data() + Case.HeaderBytes);
        EXPECT_EQ(Parts.Image.size(), Case.Size - Case.HeaderBytes);
        const std::string Form = HeaderFormText("g", static_cast<int64_t>(Case.Size));
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test, and a row may give just the opening words.
        EXPECT_EQ(Form.rfind(Case.Form, 0), 0u) << Form;
    }
}

TEST(CopierHeader, AddThenStripGivesTheImageBack) {
    const std::vector<uint8_t> Image = Numbered(0x8000);
    Result<std::vector<uint8_t>> Headered = AddCopierHeader(Image, "game.sfc", false);
    ASSERT_TRUE(Headered) << Headered.error();
    // Stops the test on a wrong size, because the iterators at begin() + 512 below need that many
    // bytes.
    ASSERT_EQ(Headered.value().size(), Image.size() + 512);
    EXPECT_EQ(std::vector<uint8_t>(Headered.value().begin(), Headered.value().begin() + 512),
              std::vector<uint8_t>(512, 0));
    EXPECT_TRUE(std::equal(Image.begin(), Image.end(), Headered.value().begin() + 512));

    // The headered size is 33,280 bytes, or 32 * 1,024 + 512, so stripping passes without force.
    Result<std::vector<uint8_t>> Stripped = StripCopierHeader(Headered.value(), "game.smc", false);
    ASSERT_TRUE(Stripped) << Stripped.error();
    EXPECT_EQ(Stripped.value(), Image);
}

struct TRefusalCase {
    const char* Name;
    bool Add;  // add-header, else strip-header
    size_t Size;
    // Force can't help when adding to an empty file, or when stripping a file of 512 bytes or
    // fewer.
    bool ForceHelps;  // --force makes it pass
    const char* Problem;
};

TEST(CopierHeader, RefusalsNameTheFileAndSize) {
    const TRefusalCase Cases[] = {
        {"add, header already there", true, 0x80200, true, "already has its 512-byte"},
        {"add, odd size", true, 0x80001, true, "not a multiple of 1,024"},
        {"add, 512 bytes", true, 512, true, "already has"},
        {"add, empty", true, 0, false, "is empty"},
        {"strip, no header", false, 0x80000, true, "looks like it has no copier header"},
        {"strip, odd size", false, 0x80201, true, "not 512 more than a multiple of 1,024"},
        {"strip, only a header", false, 512, false, "nothing would be left"},
        {"strip, less than a header", false, 100, false, "nothing would be left"},
        {"strip, empty", false, 0, false, "nothing would be left"},
    };
    for (const TRefusalCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<uint8_t> Image = Numbered(Case.Size);
        // Runs the same case twice, first unforced, which every row must refuse, then forced.
        auto Run = [&](bool Force) {
            return Case.Add ? AddCopierHeader(Image, "dir/rom.bin", Force)
                            : StripCopierHeader(Image, "dir/rom.bin", Force);
        };
        Result<std::vector<uint8_t>> Refused = Run(false);
        ASSERT_FALSE(Refused);
        const std::string Shown = RefusalText(Refused.failure());
        EXPECT_NE(Shown.find("dir/rom.bin is " + FormatCount(Case.Size) + " bytes"),
                  std::string::npos)
            << Shown;
        EXPECT_NE(Shown.find(Case.Problem), std::string::npos) << Shown;
        EXPECT_NE(Shown.find("Nothing was written"), std::string::npos) << Shown;
        Result<std::vector<uint8_t>> Forced = Run(true);
        EXPECT_EQ(Forced.ok(), Case.ForceHelps);
        if (Forced) {
            // The subtraction can't wrap below zero: the strip rows that pass under force are all
            // larger than 512 bytes.
            EXPECT_EQ(Forced.value().size(), Case.Add ? Case.Size + 512 : Case.Size - 512);
        }
    }
}

TEST(CopierHeader, HeaderedCopyNameBesideTheFile) {
    // The last extension gives way to .smc. A name already ending in .smc, in any case, gets
    // "-headered" so that the copy doesn't take the input's name. A dot in a directory name or at
    // the start of a file name begins no extension.
    const std::pair<const char*, const char*> Cases[] = {
        {"game.sfc", "game.smc"},
        {"dir/game.sfc", "dir/game.smc"},
        {"/abs/dir/game", "/abs/dir/game.smc"},
        {"game.smc", "game-headered.smc"},
        {"dir/Game.SMC", "dir/Game-headered.smc"},
        {"my.dir/game", "my.dir/game.smc"},
        {"dir/.hidden", "dir/.hidden.smc"},
        {"a.b.bin", "a.b.smc"},
#ifdef _WIN32
        {"C:\\my.dir\\game", "C:\\my.dir\\game.smc"},
        {"C:game.sfc", "C:game.smc"},
#endif
    };
    for (const auto& [Name, Copy] : Cases) EXPECT_EQ(HeaderedCopyName(Name), Copy) << Name;
}

// As the system's shells take the words: POSIX shells, or the command prompt and PowerShell.
TEST(CopierHeader, CommandQuotesNamesOnlyWhenTheShellNeedsIt) {
    struct TCase {
        const char* Name;
        const char* Posix;
        const char* Windows;
    };
    // Both columns are filled in on every system, but only the one for the build's platform is
    // compared. In POSIX shells a quote inside a name closes the string, adds an escaped quote and
    // reopens it. A leading dash gets a "./" or ".\" prefix, so the name can't be read as an
    // option.
    const TCase Cases[] = {
        {"dir/game.sfc", "vormel-map add-header dir/game.sfc -o dir/game.smc",
         "vormel-map add-header dir/game.sfc -o dir/game.smc"},
        {"C:\\roms\\game.sfc", "vormel-map add-header 'C:\\roms\\game.sfc' -o 'C:\\roms\\game.smc'",
         "vormel-map add-header C:\\roms\\game.sfc -o C:\\roms\\game.smc"},
        {"My Game (E).sfc", "vormel-map add-header 'My Game (E).sfc' -o 'My Game (E).smc'",
         "vormel-map add-header \"My Game (E).sfc\" -o \"My Game (E).smc\""},
        {"it's.smc", "vormel-map add-header 'it'\\''s.smc' -o 'it'\\''s-headered.smc'",
         "vormel-map add-header \"it's.smc\" -o \"it's-headered.smc\""},
        {"-x.sfc", "vormel-map add-header ./-x.sfc -o ./-x.smc",
         "vormel-map add-header .\\-x.sfc -o .\\-x.smc"},
    };
    for (const TCase& Case : Cases) {
#ifdef _WIN32
        EXPECT_EQ(AddHeaderCommand(Case.Name), Case.Windows);
#else
        EXPECT_EQ(AddHeaderCommand(Case.Name), Case.Posix);
#endif
    }
#ifndef _WIN32
    // Unquoted, a POSIX shell would expand $rom as a variable; single quotes keep it literal.
    EXPECT_EQ(AddHeaderCommand("$rom.sfc"), "vormel-map add-header '$rom.sfc' -o '$rom.smc'");
#endif
}

}  // namespace
}  // namespace vormel
