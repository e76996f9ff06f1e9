/*
 * Builds ROM images with known contents and checks what is reported about them. The free-space
 * search is called directly on byte vectors, while the other tests write an image to a temporary
 * folder, run the info command on it and search its captured output for expected text. The text
 * and JSON forms are checked against the same facts, so a change to a number or a wording has to
 * be made in both sets of expectations. Images are filled with a non-zero byte wherever the result
 * depends on exactly which bytes are zero.
 */
#include "cli/rom_info.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TRomRecipe;

// Overwrites Length bytes from file offset From with zero. Nothing checks the range, so From +
// Length must not exceed the image size.
void Zero(std::vector<uint8_t>& Image, int64_t From, int64_t Length) {
    std::fill_n(Image.begin() + From, Length, 0);
}

TEST(LargestFreeRun, CountsOnlyZeroRunsFrom0x80200InsideOneBank) {
    struct Case {
        const char* Name;
        int64_t Size;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each one
        // gets only the image.
        void (*Prepare)(std::vector<uint8_t>&);
        // An offset and length of 0 stand for no free run at all.
        TFreeRun Expected;
    };
    const Case Cases[] = {
        {"no zero byte", 0x100200, [](std::vector<uint8_t>&) {}, {0, 0}},
        {"zero bytes only below 0x80200",
         0x100200,
         [](std::vector<uint8_t>& I) { Zero(I, 0x70000, 0x10200); },
         {0, 0}},
        {"file ends at 0x80200",
         0x80200,
         [](std::vector<uint8_t>& I) { Zero(I, 0x70000, 0x100); },
         {0, 0}},
        {"run between non-zero bytes",
         0x100200,
         [](std::vector<uint8_t>& I) { Zero(I, 0x90300, 0x300); },
         {0x90300, 0x300}},
        {"a longer run that crosses a bank boundary counts per bank",
         0x100200,
         [](std::vector<uint8_t>& I) {
             // The decoy: 0x300 bytes inside one bank, which would win if the run below were cut
             // wrongly.
             Zero(I, 0x90300, 0x300);
             // Zeroes 0x88000 to 0x88550, across the bank boundary at 0x88200. The boundary splits
             // it into 0x200 bytes below and 0x350 above; 0x350 beats the decoy's 0x300, whereas
             // an unsplit search would report 0x550 bytes at 0x88000.
             Zero(I, 0x88200 - 0x200, 0x200 + 0x350);
         },
         {0x88200, 0x350}},
        {"the lowest of equally long runs",
         0x100200,
         [](std::vector<uint8_t>& I) {
             // Equal lengths, so only position decides: 0x81000 must win over 0xA0000.
             Zero(I, 0xA0000, 0x40);
             Zero(I, 0x81000, 0x40);
         },
         {0x81000, 0x40}},
        {"a whole bank",
         0x100200,
         [](std::vector<uint8_t>& I) { Zero(I, 0xC0200, 0x8000); },
         {0xC0200, 0x8000}},
        {"a run open at the end of the file",
         0x100200,
         [](std::vector<uint8_t>& I) { Zero(I, 0x100200 - 0x40, 0x40); },
         {0x1001C0, 0x40}},
        {"a file ending inside a bank",
         0x80300,
         [](std::vector<uint8_t>& I) { Zero(I, 0x80210, 0xF0); },
         {0x80210, 0xF0}},
        // The bank byte cannot name room past bank 0xFF, so a save cannot use it.
        {"a longer run past bank 0xFF is no room",
         BankByteEnd + 2 * BankSize,
         [](std::vector<uint8_t>& I) {
             Zero(I, 0x90300, 0x20);
             // A full bank and then 0x400 bytes, both far longer than the 0x20 at 0x90300, yet
             // both start at or after BankByteEnd and must not be chosen.
             Zero(I, BankByteEnd, BankSize);
             Zero(I, BankByteEnd + BankSize + 0x100, 0x400);
         },
         {0x90300, 0x20}},
        {"a run across the end of bank 0xFF counts up to it",
         BankByteEnd + BankSize,
         [](std::vector<uint8_t>& I) { Zero(I, BankByteEnd - 0x40, 0x40 + 0x300); },
         {static_cast<int32_t>(BankByteEnd - 0x40), 0x40}},
    };
    for (const Case& C : Cases) {
        // The filler is non-zero, so the only zero bytes are those the case's Prepare writes.
        std::vector<uint8_t> Image(static_cast<size_t>(C.Size), 0x5A);
        C.Prepare(Image);
        TFreeRun Run = LargestFreeRun(Image);
        EXPECT_EQ(Run.Offset, C.Expected.Offset) << C.Name;
        EXPECT_EQ(Run.Length, C.Expected.Length) << C.Name;
    }
}

// Gives each test its own folder holding map.smc, a headered 1 MiB ROM with two streams of known
// length and one known free run.
class CliInfo : public ::testing::Test {
protected:
    void SetUp() override {
        TRomRecipe Recipe;
        Recipe.Size = 0x100200;
        Recipe.Filler = 0x5A;
        // In bank 4 this is file offset 4 * 0x8000 + (0xC000 - 0x8000) + 0x200 = 0x24200, the
        // offset the tests expect for the high stream.
        Recipe.HighPointer = 0xC000;
        Recipe.LowStream = test::EncodePlane(test::MakeVariedPlanes().MapLow);
        Recipe.HighStream = {0x81, 0x1C, 0xCF, 0xFF};  // ends at the end marker after 4 bytes
        std::vector<uint8_t> Rom = test::BuildRom(Recipe);
        // The one run the free-space report should find. Without the 0x200 header it lies at
        // 0x90100, which is bank 0x12 plus 0x100, hence $12:8100.
        Zero(Rom, 0x90300, 0x300);
        // Taken from the encoded stream, so the expected byte count follows the encoder instead of
        // being fixed in the tests.
        LowLength = Recipe.LowStream.size();
        test::WriteFile(Dir.File("map.smc"), Rom);
    }
    test::TTempDir Dir;
    size_t LowLength = 0;
};

TEST_F(CliInfo, PrintsTheStreamsSizeClassAndFreeSpaceInTheRomsOwnNumbers) {
    test::TCommandRun Run = test::RunVormelMap({"info", Dir.File("map.smc")});
    ASSERT_EQ(Run.Code, 0) << Run.Err;
    EXPECT_EQ(Run.Err, "");
    // The literals are wrapped in std::string because one entry is a concatenation, and the braced
    // list needs a single element type.
    for (std::string Expected : {
             std::string("PlaneBank $04 at 0x25E79, LowPointer $8000 at 0x25E72, "
                         "HighPointer $C000 at 0x25E8D"),
             "MapLow stream:  $04:8000, file offset 0x20200: " + test::Grouped(LowLength) +
                 " bytes consumed",
             std::string("MapHigh stream: $04:C000, file offset 0x24200: 4 bytes consumed (0x4), "
                         "ends at the end marker"),
             std::string("0x100200 bytes (1,049,088), size class 1 MiB ROM + header, "
                         "a save without room grows it to 0x200200"),
             std::string("768 bytes (0x300) at 0x90300 ($12:8100)"),
         }) {
        EXPECT_NE(Run.Out.find(Expected), std::string::npos) << Expected << "\n" << Run.Out;
    }
}

TEST_F(CliInfo, JsonIsOneObjectWithTheRequiredFields) {
    test::TCommandRun Run = test::RunVormelMap({"info", "--json", Dir.File("map.smc")});
    ASSERT_EQ(Run.Code, 0) << Run.Err;
    // Must stop the test here, since front() on an empty string is undefined.
    ASSERT_FALSE(Run.Out.empty());
    EXPECT_EQ(Run.Out.front(), '{');
    EXPECT_EQ(Run.Out.substr(Run.Out.size() - 2), "}\n");
    // Together with the ending checked above, a single newline proves that the whole object is on
    // one line.
    EXPECT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 1);
    // JSON numbers are decimal: 590592 is 0x90300. The comma after each consumed count keeps 4
    // from also matching 40.
    for (std::string Field : {
             std::string("\"size\": 1049088"),
             std::string("\"size_class\": \"1M\""),
             std::string("\"grows_to\": 2097664"),
             std::string("\"bank\": 4"),
             std::string("\"low_pointer\": 32768"),
             std::string("\"high_pointer\": 49152"),
             std::string("\"low_offset\": 131584"),
             std::string("\"high_offset\": 147968"),
             "\"low_consumed\": " + std::to_string(LowLength) + ",",
             std::string("\"high_consumed\": 4,"),
             std::string("\"low_end\": \"plane_full\""),
             std::string("\"high_end\": \"end_marker\""),
             std::string("\"free_offset\": 590592"),
             std::string("\"free_length\": 768"),
             std::string("\"notes\": []"),
         }) {
        EXPECT_NE(Run.Out.find(Field), std::string::npos) << Field << "\n" << Run.Out;
    }
}

// File names are bytes: whatever they hold, --json prints valid UTF-8, each byte of a broken
// sequence as U+FFFD and every well-formed character as it is.
TEST_F(CliInfo, JsonNamesAreValidUtf8ForAnyFileName) {
    struct Case {
        // A hex escape takes in every hex digit that follows it, so the character after each one
        // must not be a hex digit; here it is a dot, a hyphen or another backslash.
        const char* Name;
        const char* Shown;
    };
    const Case Cases[] = {
        {"stray-\xFF.smc", "stray-\uFFFD.smc"},
        {"overlong-\xC0\xAF.smc", "overlong-\uFFFD\uFFFD.smc"},
        {"surrogate-\xED\xA0\x80.smc", "surrogate-\uFFFD\uFFFD\uFFFD.smc"},
        {"cut-\xE2\x82.smc", "cut-\uFFFD\uFFFD.smc"},
        {"past-max-\xF4\x90\x80\x80.smc", "past-max-\uFFFD\uFFFD\uFFFD\uFFFD.smc"},
        {"caf\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x97\xBA.smc", "caf\u00E9-\u20AC-\U0001F5FA.smc"},
    };
    for (const Case& C : Cases) {
        const std::string Name = Dir.File(C.Name);
        // Some file systems refuse names that are not valid Unicode; such a case is skipped, not
        // failed.
        if (!test::SystemCanName(Name)) continue;
        test::WriteFile(Name, test::ReadFile(Dir.File("map.smc")));
        test::TCommandRun Run = test::RunVormelMap({"info", Name, "--json"});
        ASSERT_EQ(Run.Code, 0) << Run.Err;
        QJsonParseError Problem;
        const QJsonDocument Document =
            QJsonDocument::fromJson(QByteArray::fromStdString(Run.Out), &Problem);
        ASSERT_EQ(Problem.error, QJsonParseError::NoError) << C.Name;
        const QString Shown = Document.object().value("file").toString();
        // Only the end is compared, because the command was given a path inside the temporary
        // folder.
        EXPECT_TRUE(Shown.endsWith(QString::fromUtf8(C.Shown))) << Shown.toStdString();
        // Decoding replaces invalid bytes with U+FFFD, so encoding again gives the same bytes only
        // if the output was valid UTF-8.
        EXPECT_EQ(QString::fromUtf8(Run.Out.data(), static_cast<qsizetype>(Run.Out.size()))
                      .toUtf8()
                      .toStdString(),
                  Run.Out)
            << "not valid UTF-8: " << C.Name;
    }
}

TEST(CliInfoSizes, NamesEachSizeClassAndWhetherASaveCanGrowIt) {
    struct Case {
        int64_t Size;
        const char* Text;
        const char* Json;
    };
    // Growth goes to the next class rather than doubling: 512 KiB to 1 MiB, but 2 MiB to 3 MiB.
    // The text form's "never grown" is null in JSON, both for 3 MiB and for a size in no class.
    const Case Cases[] = {
        {0x80200, "size class 512 KiB ROM + header, a save without room grows it to 0x100200",
         "\"size_class\": \"512K\", \"grows_to\": 1049088"},
        {0x200200, "size class 2 MiB ROM + header, a save without room grows it to 0x300200",
         "\"size_class\": \"2M\", \"grows_to\": 3146240"},
        {0x300200, "size class 3 MiB ROM + header, never grown",
         "\"size_class\": \"3M\", \"grows_to\": null"},
        {0x90200, "size class none, never grown", "\"size_class\": null, \"grows_to\": null"},
        // The same ROM sizes without the copier header.
        {0x80000, "size class 512 KiB ROM, a save without room grows it to 0x100000",
         "\"size_class\": \"512K\", \"grows_to\": 1048576"},
        {0x200000, "size class 2 MiB ROM, a save without room grows it to 0x300000",
         "\"size_class\": \"2M\", \"grows_to\": 3145728"},
        {0x300000, "size class 3 MiB ROM, never grown",
         "\"size_class\": \"3M\", \"grows_to\": null"},
        {0x90000, "size class none, never grown", "\"size_class\": null, \"grows_to\": null"},
    };
    test::TTempDir Dir;
    for (const Case& C : Cases) {
        const TRomForm Form = RomFormOfSize(C.Size);
        TRomRecipe Recipe;
        // The image is built with a header even for headerless cases, and the header is removed on
        // writing: 0x80000 is built as 0x80200, then cut back to 0x80000.
        Recipe.Size = Form.AsHeadered(C.Size);
        std::vector<uint8_t> Rom = test::BuildRomWithPlanes(Recipe, test::MakeVariedPlanes());
        // Each case overwrites the same file, so both runs below must come before the next write.
        test::WriteFile(Dir.File("map.smc"),
                        Form.Headerless() ? test::WithoutCopierHeader(Rom) : Rom);
        test::TCommandRun Text = test::RunVormelMap({"info", Dir.File("map.smc")});
        test::TCommandRun Json = test::RunVormelMap({"info", Dir.File("map.smc"), "--json"});
        EXPECT_NE(Text.Out.find(C.Text), std::string::npos) << Text.Out;
        EXPECT_NE(Json.Out.find(C.Json), std::string::npos) << Json.Out;
    }
}

}  // namespace
}  // namespace vormel
