/*
 * Checks how a graphics file of a given size is read into a buffer and copied into the tile store,
 * and which paths are refused. Each case writes a real file in a temporary folder, reads it,
 * compares the size and flags reported, then copies the result over a store filled with a marker
 * byte.
 */
#include "render/graphics_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

// The I / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
// 1792 + 1, which wraps to 1. A block read from the wrong offset therefore shows.
std::vector<uint8_t> Counting(size_t Size) {
    std::vector<uint8_t> Bytes(Size);
    for (size_t I = 0; I < Size; ++I) Bytes[I] = static_cast<uint8_t>(I * 7 + I / 251);
    return Bytes;
}

TEST(GraphicsFile, OnlyTheFirst65536BytesAreReadAndAShorterFileHoldsTooFew) {
    struct Case {
        int64_t Size;
        bool HoldsAllTiles;
        bool HasUnusedBytes;
    };
    const Case Cases[] = {
        {0, false, false},
        {1, false, false},
        {TileStoreSize - 1, false, false},
        {TileStoreSize, true, false},
        {TileStoreSize + 1, true, true},
        {int64_t{3} << 30, true, true},  // sparse: past every cap of a whole-file read
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Size);
        test::TTempDir Dir;
        // At most 65,537 bytes are built in memory; resize_file then stretches the file to its
        // full size, so the 3 GiB case needs no buffer of that size.
        const std::vector<uint8_t> Start =
            Counting(static_cast<size_t>(std::min<int64_t>(C.Size, TileStoreSize + 1)));
        test::WriteFile(Dir.File("graphics.bin"), Start);
        std::filesystem::resize_file(Dir.File("graphics.bin"), static_cast<uintmax_t>(C.Size));

        Result<TGraphicsFile> Graphics = ReadGraphicsFile(Dir.File("graphics.bin"), "tiles");
        ASSERT_TRUE(Graphics) << Graphics.error();
        const TGraphicsFile& G = Graphics.value();
        EXPECT_EQ(G.FileSize, C.Size);
        EXPECT_EQ(G.HoldsAllTiles(), C.HoldsAllTiles);
        EXPECT_EQ(G.HasUnusedBytes(), C.HasUnusedBytes);
        const size_t Read = static_cast<size_t>(std::min<int64_t>(C.Size, TileStoreSize));
        EXPECT_TRUE(G.Tiles == std::vector<uint8_t>(Start.begin(), Start.begin() + Read));

        auto Store = std::make_unique<TTileStore>();
        // The marker shows what CopyTo leaves alone: after a 1-byte file, only the first byte of
        // the store may differ from 0xEE.
        std::fill(std::begin(Store->Bytes), std::end(Store->Bytes), 0xEE);
        G.CopyTo(*Store);
        for (size_t I = 0; I < static_cast<size_t>(TileStoreSize); ++I) {
            ASSERT_EQ(Store->Bytes[I], I < Read ? Start[I] : 0xEE) << I;
        }
    }
}

TEST(GraphicsFile, AMissingFileOrAFolderOrAFifoIsRefusedWithTheShownName) {
    test::TTempDir Dir;
    std::filesystem::create_directory(Dir.File("folder"));
    std::vector<const char*> Names = {"missing", "folder"};
#ifndef _WIN32  // Windows has no named pipes in the file system.
    // A blocking open of a FIFO for reading waits for a writer, and there is none here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(Dir.File("fifo").c_str(), 0600), 0);
    Names.push_back("fifo");
#endif
    for (const char* Name : Names) {
        SCOPED_TRACE(Name);
        Result<TGraphicsFile> Graphics = ReadGraphicsFile(Dir.File(Name), "graphics.bin");
        ASSERT_FALSE(Graphics);
        // rfind with position 0 matches only at the start, so this is a prefix check. The name
        // expected is the second argument, not the path.
        EXPECT_EQ(Graphics.error().rfind("Cannot open file graphics.bin", 0), 0u)
            << Graphics.error();
    }
}

}  // namespace
}  // namespace vormel
