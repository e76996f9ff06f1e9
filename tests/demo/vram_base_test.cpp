// The road of a user with an emulator: the demo ROM runs in a real SNES emulator, its video
// memory and a frame of the screen are taken as a debugger and a screenshot would save them, and
// vormel-map finds the tiles in that memory by itself, without being told the character base.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "demo/demo_data.h"
#include "demo/demo_layout.h"
#include "demo/libretro_core.h"
#include "image/png_image.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TLibretroCore;

TEST(DemoVideoMemory, TheTilesAreFoundWithoutTheBaseBySmoothnessAndByAScreenshot) {
    test::TTempDir Dir;
    std::string Error;
    std::unique_ptr<TLibretroCore> Core = TLibretroCore::Open(VORMEL_SNES_CORE, Dir.Path(), Error);
    ASSERT_NE(Core, nullptr) << Error;
    const std::vector<uint8_t> Rom = MakeDemoRom();
    ASSERT_TRUE(Core->LoadGame(Rom, "demo.smc"));
    // Until the map is on screen (the top-row byte reads 0xFF until then), then 37 rows down.
    bool Started = false, Shown = false;
    for (int Frame = 0; Frame < 600 && !Shown; ++Frame) {
        Core->RunFrame();
        const uint8_t Row = Core->SystemRam()[demo::TopRowWorkRamAddress];
        Started |= Row == 0xFF;
        Shown = Started && Row == 0;
    }
    ASSERT_TRUE(Shown);
    Core->SetJoypad({false, true});
    for (int Frame = 0; Frame < 37; ++Frame) Core->RunFrame();
    Core->SetJoypad({});
    for (int Frame = 0; Frame < 3; ++Frame) Core->RunFrame();
    ASSERT_EQ(Core->FrameError(), "");

    ASSERT_EQ(Core->VideoRam().size(), 65536u);
    test::WriteFile(Dir.File("vram.bin"), {Core->VideoRam().begin(), Core->VideoRam().end()});
    test::TFrame Frame = Core->Frame();
    test::WriteFile(Dir.File("shot.png"),
                    EncodePng(TSurface{Frame.Pixels.data(), Frame.Width, Frame.Height}).value());
    test::WriteFile(Dir.File("demo.smc"), Rom);

    for (const std::vector<std::string>& More :
         {std::vector<std::string>{}, std::vector<std::string>{"--screen", Dir.File("shot.png")}}) {
        std::vector<std::string> Args = {
            "graphics",           "from-vram", Dir.File("vram.bin"),    "--base", "auto", "--rom",
            Dir.File("demo.smc"), "-o",        Dir.File("graphics.bin")};
        Args.insert(Args.end(), More.begin(), More.end());
        std::ostringstream Out, Err;
        ASSERT_EQ(RunCommand(Args, Out, Err), 0) << Err.str();
        SCOPED_TRACE(Out.str());
        EXPECT_NE(Out.str().find("Kept character base 0x0000"), std::string::npos);
        if (!More.empty()) {
            // The screen shows the map from row 37 of cells on, every pixel as the editor draws.
            EXPECT_NE(Out.str().find("map pixel row 296, column 0 on, 100.0 %"), std::string::npos);
        }
        EXPECT_EQ(test::ReadFile(Dir.File("graphics.bin")), MakeDemoGraphics());
    }
}

}  // namespace
}  // namespace vormel
