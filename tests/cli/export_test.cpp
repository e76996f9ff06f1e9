#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "command_run.h"
#include "map/rom_load.h"
#include "render/rasteriser.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TRomRecipe;

// A ROM with every palette row filled with distinct colours, and tiles whose colour numbers
// vary from pixel to pixel (some above 15, which draw black).
class CliExport : public ::testing::Test {
protected:
    void SetUp() override {
        TRomRecipe Recipe;
        Recipe.Filler = 0x21;
        for (int Row = 0; Row < 4; ++Row) {
            for (int k = 0; k < 17; ++k) {
                Recipe.PaletteWords[Row][k] =
                    static_cast<uint16_t>(0x1234 * (Row + 1) + 0x0421 * k);
            }
        }
        Rom = test::BuildRomWithPlanes(Recipe, test::MakeVariedPlanes());
        Graphics.resize(65536);
        for (size_t i = 0; i < Graphics.size(); ++i) {
            Graphics[i] = static_cast<uint8_t>((i * 7 + i / 64 + i / 509) % 18);
        }
        test::WriteFile(Dir.File("map.smc"), Rom);
        test::WriteFile(Dir.File("tiles.bin"), Graphics);
    }

    // The map as the editor draws it after loading Rom with Graphics.
    std::vector<uint32_t> RenderAsTheEditor() const {
        Result<TLoadedMap> Loaded = LoadMapFromRom(Rom, "map.smc", TMapPlanes{}, TPaletteTable{});
        EXPECT_TRUE(Loaded);
        auto Tiles = std::make_unique<TTileStore>();
        std::memcpy(Tiles->Bytes, Graphics.data(), TileStoreSize);
        std::vector<uint32_t> Pixels(MapSurfaceWidth * MapSurfaceHeight, 0xDEADBEEF);
        TTileBuffer Tile{}, Flip{};
        TTileEntry Current{};
        RenderMap({*Tiles, Loaded.value().Palette, Tile, Flip}, Loaded.value().Planes, Current,
                  {Pixels.data(), MapSurfaceWidth, MapSurfaceHeight});
        return Pixels;
    }

    static void ExpectPicture(const std::string& PngName, const std::vector<uint32_t>& Pixels) {
        std::vector<uint8_t> Bytes = test::ReadFile(PngName);
        ASSERT_GE(Bytes.size(), 8u);
        EXPECT_EQ(std::memcmp(Bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        QImage Image(QString::fromStdString(PngName), "PNG");
        ASSERT_EQ(Image.width(), 256);
        ASSERT_EQ(Image.height(), 2048);
        int Wrong = 0;
        for (int Y = 0; Y < 2048; ++Y) {
            for (int X = 0; X < 256; ++X) {
                uint32_t Got = Image.pixel(X, Y) & 0xFFFFFF;
                if (Got != Pixels[Y * 256 + X] && Wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex << Got
                                  << " instead of " << Pixels[Y * 256 + X];
                }
            }
        }
        EXPECT_EQ(Wrong, 0);
    }

    test::TTempDir Dir;
    std::vector<uint8_t> Rom;
    std::vector<uint8_t> Graphics;
};

TEST_F(CliExport, PictureHoldsTheMapPixelForPixelAsRenderMapDrawsIt) {
    test::TCommandRun Run = test::RunVormelMap({"export", Dir.File("map.smc"), "--graphics",
                                                Dir.File("tiles.bin"), "-o", Dir.File("m.png")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_EQ(Run.Err, "");
    std::vector<uint32_t> Expected = RenderAsTheEditor();
    // The fixture must show colours, not a black map.
    EXPECT_GT(std::count_if(Expected.begin(), Expected.end(), [](uint32_t P) { return P != 0; }),
              100000);
    ExpectPicture(Dir.File("m.png"), Expected);
}

// Decision: like the editor, which reads only the first 65,536 bytes of graphics.bin, a longer
// file is accepted; the companion says that the rest was ignored.
TEST_F(CliExport, LongerGraphicsFileUsesItsFirst65536BytesWithANote) {
    std::vector<uint8_t> Longer = Graphics;
    Longer.resize(65536 + 4096, 0x0F);
    test::WriteFile(Dir.File("long.bin"), Longer);
    test::TCommandRun Run = test::RunVormelMap({"export", Dir.File("map.smc"), "--graphics",
                                                Dir.File("long.bin"), "-o", Dir.File("m.png")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_NE(Run.Err.find(Dir.File("long.bin") + " is 69,632 bytes long; only its first 65,536"),
              std::string::npos)
        << Run.Err;
    ExpectPicture(Dir.File("m.png"), RenderAsTheEditor());
}

// Only the start of graphics.bin is read, never the whole: a file far larger than any file the
// companion reads whole (sparse here, so the disk holds only its first bytes) is used as well.
TEST_F(CliExport, HugeGraphicsFileIsReadOnlyForItsFirst65536Bytes) {
    test::WriteFile(Dir.File("huge.bin"), Graphics);
    std::filesystem::resize_file(Dir.File("huge.bin"), uint64_t{3} << 30);
    test::TCommandRun Run = test::RunVormelMap({"export", Dir.File("map.smc"), "--graphics",
                                                Dir.File("huge.bin"), "-o", Dir.File("m.png")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_NE(Run.Err.find(" is 3,221,225,472 bytes long; only its first 65,536"),
              std::string::npos)
        << Run.Err;
    ExpectPicture(Dir.File("m.png"), RenderAsTheEditor());
}

TEST_F(CliExport, GraphicsDefaultToGraphicsBinInTheCurrentFolder) {
    test::WriteFile(Dir.File("graphics.bin"), Graphics);
    std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    test::TCommandRun Run = test::RunVormelMap({"export", "map.smc", "-o", "m.png"});
    std::filesystem::remove(Dir.File("graphics.bin"));
    test::TCommandRun Missing = test::RunVormelMap({"export", "map.smc", "-o", "n.png"});
    std::filesystem::current_path(Previous);

    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    ExpectPicture(Dir.File("m.png"), RenderAsTheEditor());
    EXPECT_EQ(Missing.Code, ExitRefused);
    EXPECT_NE(Missing.Err.find("Cannot open file graphics.bin"), std::string::npos) << Missing.Err;
    EXPECT_FALSE(test::PathExists(Dir.File("n.png")));
}

}  // namespace
}  // namespace vormel
