/*
 * Runs the demo command in temporary folders and checks the two files it leaves there, a ROM and a
 * graphics file. The first test compares them with the bytes that MakeDemoRom and MakeDemoGraphics
 * build in memory, and compares the files of two target folders with one another. The second hands
 * them to the info and export commands, so its first step has to succeed before the later ones
 * mean anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "command_run.h"
#include "demo/demo_data.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

TEST(CliDemo, WritesTheSameDemoBytesOnEveryRun) {
    test::TTempDir Dir;
    const std::string First = Dir.File("first");
    const std::string Second = Dir.File("nested/second");  // folders are made as needed
    test::TCommandRun Run = test::RunVormelMap({"demo", First});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_NE(Run.Out.find(First + "/demo.smc"), std::string::npos) << Run.Out;
    // The hint names the command that opens the demo from wherever the user is.
    EXPECT_NE(Run.Out.find("vormel-editor " + First + "/demo.smc\n"), std::string::npos) << Run.Out;
    ASSERT_EQ(test::RunVormelMap({"demo", Second}).Code, ExitDone);

    std::vector<uint8_t> Rom = test::ReadFile(First + "/demo.smc");
    std::vector<uint8_t> Graphics = test::ReadFile(First + "/graphics.bin");
    // 0x80200 is 524,800 bytes: 512 KiB of ROM image plus a 512-byte copier header.
    EXPECT_EQ(Rom.size(), 0x80200u);
    EXPECT_EQ(Graphics.size(), 65536u);
    EXPECT_EQ(Rom, MakeDemoRom());
    EXPECT_EQ(Graphics, MakeDemoGraphics());
    EXPECT_EQ(test::ReadFile(Second + "/demo.smc"), Rom);
    EXPECT_EQ(test::ReadFile(Second + "/graphics.bin"), Graphics);

    // Running it again over an earlier demo replaces it with the same bytes.
    test::WriteFile(First + "/demo.smc", {1, 2, 3});
    ASSERT_EQ(test::RunVormelMap({"demo", First}).Code, ExitDone);
    EXPECT_EQ(test::ReadFile(First + "/demo.smc"), Rom);
}

TEST(CliDemo, TheDemoLoadsAndExportsWithTheOtherCommands) {
    test::TTempDir Dir;
    ASSERT_EQ(test::RunVormelMap({"demo", Dir.Path()}).Code, ExitDone);
    test::TCommandRun Info = test::RunVormelMap({"info", Dir.File("demo.smc"), "--json"});
    ASSERT_EQ(Info.Code, ExitDone) << Info.Err;
    EXPECT_NE(Info.Out.find("\"size_class\": \"512K\""), std::string::npos) << Info.Out;
    test::TCommandRun Export =
        test::RunVormelMap({"export", Dir.File("demo.smc"), "--graphics", Dir.File("graphics.bin"),
                            "-o", Dir.File("demo.png")});
    EXPECT_EQ(Export.Code, ExitDone) << Export.Err;
    // The exit code alone would miss a note such as the one export prints for a graphics file
    // longer than 65,536 bytes, so the error stream has to be empty too.
    EXPECT_EQ(Export.Err, "");
}

}  // namespace
}  // namespace vormel
