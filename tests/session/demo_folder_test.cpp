// Open Demo's folder: the demo is written where nothing is, an earlier demo is opened again, and
// a folder holding the user's own files under the demo's names is never written into.

#include "session/demo_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "io/injected_failures.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "text/refusal_text.h"

namespace vormel {
namespace {

using TFiles = std::map<std::string, std::vector<uint8_t>>;

// Every regular file below Root by its name relative to Root, with its bytes.
TFiles FilesBelow(const std::string& Root) {
    TFiles Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root)) {
        if (!Entry.is_regular_file()) continue;
        Files[std::filesystem::relative(Entry.path(), Root).generic_string()] =
            test::ReadFile(Entry.path().string());
    }
    return Files;
}

TEST(DemoFolder, TheDemoGoesWhereNoFileOfTheUsersIsInTheWay) {
    const std::vector<uint8_t> Rom = MakeDemoRom();
    const std::vector<uint8_t> Graphics = MakeDemoGraphics();
    std::vector<uint8_t> EditedRom = Rom;
    EditedRom[0x60200] ^= 0xFF;  // a save of the user's edit
    const std::vector<uint8_t> OtherTiles(65536, 7);
    struct TCase {
        const char* What;
        TFiles Before;       // below the documents folder
        const char* Opened;  // the ROM opened, below it
        TFiles Written;      // what Open Demo adds
    };
    const TCase Cases[] = {
        {"nothing there yet",
         {},
         "Vormel demo/demo.smc",
         {{"Vormel demo/demo.smc", Rom}, {"Vormel demo/graphics.bin", Graphics}}},
        {"an earlier demo, intact",
         {{"Vormel demo/demo.smc", Rom}, {"Vormel demo/graphics.bin", Graphics}},
         "Vormel demo/demo.smc",
         {}},
        {"an earlier demo without its tiles",
         {{"Vormel demo/demo.smc", Rom}},
         "Vormel demo/demo.smc",
         {{"Vormel demo/graphics.bin", Graphics}}},
        {"the user's edited demo",
         {{"Vormel demo/demo.smc", EditedRom}, {"Vormel demo/graphics.bin", Graphics}},
         "Vormel demo (2)/demo.smc",
         {{"Vormel demo (2)/demo.smc", Rom}, {"Vormel demo (2)/graphics.bin", Graphics}}},
        {"the user's own tiles",
         {{"Vormel demo/graphics.bin", OtherTiles}},
         "Vormel demo (2)/demo.smc",
         {{"Vormel demo (2)/demo.smc", Rom}, {"Vormel demo (2)/graphics.bin", Graphics}}},
        {"a file named as the folder, and the user's demo in the next",
         {{"Vormel demo", {1, 2, 3}}, {"Vormel demo (2)/demo.smc", EditedRom}},
         "Vormel demo (3)/demo.smc",
         {{"Vormel demo (3)/demo.smc", Rom}, {"Vormel demo (3)/graphics.bin", Graphics}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        test::TTempDir Documents;
        for (const auto& [Name, Bytes] : Case.Before) {
            std::filesystem::create_directories(
                std::filesystem::path(Documents.File(Name)).parent_path());
            test::WriteFile(Documents.File(Name), Bytes);
        }
        Result<std::string> Opened = PrepareDemoFolder(Documents.File("Vormel demo"));
        ASSERT_TRUE(Opened) << Opened.error();
        EXPECT_EQ(Opened.value(), Documents.File(Case.Opened));
        TFiles Expected = Case.Before;
        Expected.insert(Case.Written.begin(), Case.Written.end());
        EXPECT_TRUE(FilesBelow(Documents.Path()) == Expected);
    }
}

TEST(DemoFolder, AFolderThatCannotBeMadeIsRefusedNamingIt) {
    test::TTempDir Documents;
    test::WriteFile(Documents.File("file"), {1});
    Result<std::string> Opened = PrepareDemoFolder(Documents.File("file/Vormel demo"));
    ASSERT_FALSE(Opened);
    EXPECT_NE(Opened.error().find("Cannot create folder " + Documents.File("file/Vormel demo")),
              std::string::npos)
        << Opened.error();
    EXPECT_EQ(FilesBelow(Documents.Path()), (TFiles{{"file", {1}}}));
}

// A demo file that cannot be written: the message names it and says that nothing was loaded,
// also when the file before it was written.
TEST(DemoFolder, AFileThatCannotBeWrittenIsRefusedAndNothingIsLoaded) {
    const std::vector<uint8_t> Graphics = MakeDemoGraphics();
    struct TCase {
        const char* What;
        TFiles Before;
        const char* Failing;
    };
    const TCase Cases[] = {
        {"the tiles, written first", {}, "Vormel demo/graphics.bin"},
        {"the ROM, after the tiles",
         {{"Vormel demo/graphics.bin", Graphics}},
         "Vormel demo/demo.smc"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        test::TTempDir Documents;
        std::filesystem::create_directories(Documents.File("Vormel demo"));
        for (const auto& [Name, Bytes] : Case.Before) test::WriteFile(Documents.File(Name), Bytes);
        Result<std::string> Opened = Error{""};
        {
            test::TInjected Failing({{"replace", EIO}});
            Opened = PrepareDemoFolder(Documents.File("Vormel demo"));
        }
        ASSERT_FALSE(Opened);
        // The system's words for the error are its own on each system.
        const std::string Shown = RefusalText(Opened.failure());
        EXPECT_EQ(Shown.rfind("Cannot write file " + Documents.File(Case.Failing) +
                                  ": replacing the file failed: ",
                              0),
                  0u)
            << Shown;
        EXPECT_TRUE(Shown.ends_with(". Nothing was loaded.")) << Shown;
        EXPECT_EQ(Shown.find("Nothing was written."), std::string::npos) << Shown;
        EXPECT_TRUE(FilesBelow(Documents.Path()) == Case.Before);
    }
}

}  // namespace
}  // namespace vormel
