// Bad ROM files, from the shared table of them, through the load and the save of a file on disk.
// A refusal names the file and the problem, and a refused save leaves the file byte for byte as
// it was, with nothing left beside it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "map/plane_encoder.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "support/bad_roms.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TBadRom;

class BadRom : public testing::TestWithParam<TBadRom> {};

// Checks one case through LoadMapFromRom, and through SaveMapToRomFile on a file holding it.
TEST_P(BadRom, LoadAndSaveRefuseWithTheFileAndTheProblemAndChangeNothing) {
    const TBadRom& Case = GetParam();
    const std::vector<uint8_t> Image = Case.Image();
    static const TMapPlanes Previous = test::MakeVariedPlanes();
    const std::string ShownName = "roms/odd dump.smc";

    Result<TLoadedMap> Loaded = LoadMapFromRom(Image, ShownName, Previous, TPaletteTable{});
    if (Case.LoadProblem == nullptr) {
        EXPECT_TRUE(Loaded) << Loaded.error();
    } else {
        EXPECT_FALSE(Loaded);
        if (!Loaded) {
            EXPECT_NE(Loaded.error().find("\"" + ShownName + "\""), std::string::npos)
                << Loaded.error();
            EXPECT_NE(Loaded.error().find(Case.LoadProblem), std::string::npos) << Loaded.error();
            if (Case.LoadDetail != nullptr) {
                EXPECT_NE(Loaded.error().find(Case.LoadDetail), std::string::npos)
                    << Loaded.error();
            }
        }
    }

    test::TTempDir Dir;
    const std::string RomName = Dir.File("odd dump.smc");
    test::WriteFile(RomName, Image);
    TEncodedBuffer Low{}, High{};
    Result<TSavePlan> Saved = SaveMapToRomFile(RomName, Previous, Low, High);
    if (Case.SaveProblem == nullptr) {
        ASSERT_TRUE(Saved) << Saved.error();
        Result<TLoadedMap> Reloaded =
            LoadMapFromRom(test::ReadFile(RomName), RomName, TMapPlanes{}, TPaletteTable{});
        ASSERT_TRUE(Reloaded) << Reloaded.error();
        EXPECT_EQ(0, std::memcmp(&Reloaded.value().Planes, &Previous, sizeof Previous));
    } else {
        ASSERT_FALSE(Saved);
        EXPECT_NE(Saved.error().find(RomName), std::string::npos) << Saved.error();
        EXPECT_NE(Saved.error().find(Case.SaveProblem), std::string::npos) << Saved.error();
        EXPECT_TRUE(test::ReadFile(RomName) == Image) << "the refused file was changed";
        EXPECT_EQ(test::ListFolder(Dir.Path()), std::vector<std::string>{"odd dump.smc"})
            << "a refused save left a file beside the ROM";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadRom, testing::ValuesIn(test::BadRoms()),
                         [](const testing::TestParamInfo<TBadRom>& Info) {
                             return test::TestNameOf(Info.param.Name);
                         });

}  // namespace
}  // namespace vormel
