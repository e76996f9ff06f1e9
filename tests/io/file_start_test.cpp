/*
 * Checks reads of a file's start against real files in a temporary folder. The first test compares
 * the bytes and the reported whole size for several requested counts, and the second checks that a
 * refusal carries both the file name and the reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "io/file_read.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::TTempDir;
using test::WriteFile;

TEST(FileStartRead, ReadsOnlyTheBytesAskedForAndTellsTheWholeSize) {
    TTempDir Dir;
    std::vector<uint8_t> Bytes(70000);
    // Adding i / 256 makes neighbouring 256-byte blocks differ (byte 0 is 0, byte 256 is 1), so a
    // read shifted by one block is noticed.
    for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
    WriteFile(Dir.File("long.bin"), Bytes);
    WriteFile(Dir.File("short.bin"), std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 100));
    WriteFile(Dir.File("empty.bin"), {});
    // A terabyte that takes no room: only its start is read, so it costs what a small file does.
    test::WriteSparseFile(Dir.File("huge.bin"), int64_t{1} << 40);
    struct Case {
        const char* Name;
        int64_t Count;
        size_t ExpectedBytes;
        int64_t ExpectedSize;
    };
    // The expected byte count is the smaller of the requested count and the size: short.bin is
    // asked for 65536 and gives 100.
    const Case Cases[] = {
        {"long.bin", 65536, 65536, 70000}, {"long.bin", 70000, 70000, 70000},
        {"long.bin", 0, 0, 70000},         {"short.bin", 65536, 100, 100},
        {"empty.bin", 65536, 0, 0},        {"huge.bin", 65536, 65536, int64_t{1} << 40},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Name << ", " << C.Count);
        Result<TFileStart> Start =
            ReadFileStart(Dir.File(C.Name), Dir.File(C.Name), static_cast<size_t>(C.Count));
        ASSERT_TRUE(Start) << Start.error();
        EXPECT_EQ(Start.value().FileSize, C.ExpectedSize);
        // Must stop the test on a mismatch, since the comparison below walks Bytes for this many
        // elements.
        ASSERT_EQ(Start.value().Bytes.size(), C.ExpectedBytes);
        if (C.Name != std::string("huge.bin")) {
            EXPECT_TRUE(
                std::equal(Start.value().Bytes.begin(), Start.value().Bytes.end(), Bytes.begin()));
        }
    }
}

TEST(FileStartRead, RefusesWhatItCannotReadNamingTheFile) {
    TTempDir Dir;
    // Nothing opens the write end, so a plain blocking open for reading would hang here instead of
    // failing.
    ASSERT_EQ(::mkfifo(Dir.File("fifo").c_str(), 0600), 0);
    const struct {
        const char* Name;
        const char* Problem;
    } Cases[] = {{"missing.bin", "No such file"}, {"fifo", "not a regular file"}, {".", "folder"}};
    for (const auto& C : Cases) {
        Result<TFileStart> Start = ReadFileStart(Dir.File(C.Name), Dir.File(C.Name), 65536);
        ASSERT_FALSE(Start) << C.Name;
        EXPECT_NE(Start.error().find("Cannot open file " + Dir.File(C.Name)), std::string::npos)
            << Start.error();
        EXPECT_NE(Start.error().find(C.Problem), std::string::npos) << Start.error();
    }
}

}  // namespace
}  // namespace vormel
