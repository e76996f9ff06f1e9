// The Windows backend of the whole-file read and the durable writer: a replacement that leaves
// nothing behind, a file held open by another program (refused after a few tries, nothing left,
// not even the replacement's own "rf*.tmp"), a hard-linked file written in place, names outside
// the ANSI code page, the identity of two files, and the lock of our saves, which never keeps
// another program from reading or writing the file.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "io/durable_write.h"
#include "io/file_read.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "text/refusal_text.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

std::wstring Wide(const std::string& Text) {
    const int Length =
        ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Result(static_cast<size_t>(Length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(),
                          Length);
    return Result;
}

// A handle of "another program": the test's own, opened as such a program would.
class THeldOpen {
public:
    THeldOpen(const std::string& Name, DWORD Share)
        : Handle(::CreateFileW(Wide(Name).c_str(), GENERIC_READ | GENERIC_WRITE, Share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeldOpen() {
        if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
    }
    HANDLE Get() const { return Handle; }

private:
    HANDLE Handle;
};

TEST(Win32DurableWrite, ReplacesAndLeavesNothingBehind) {
    TTempDir Dir;
    const std::string Name = Dir.File("map.smc");
    WriteFile(Name, {1, 2, 3});
    Status Replaced = ReplaceFileContents(Name, std::vector<uint8_t>{4, 5, 0x0A, 0x1A}, Name);
    ASSERT_TRUE(Replaced) << Replaced.error();
    // Bytes as they are: no text mode turns "\n" into "\r\n" or stops at ^Z.
    EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{4, 5, 0x0A, 0x1A}));
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"map.smc"});

    Status Created = WriteOutputFile(Dir.File("new.bin"), std::vector<uint8_t>{7});
    ASSERT_TRUE(Created) << Created.error();
    EXPECT_EQ(ReadFile(Dir.File("new.bin")), std::vector<uint8_t>{7});
    EXPECT_EQ(ListFolder(Dir.Path()), (std::vector<std::string>{"map.smc", "new.bin"}));
}

TEST(Win32DurableWrite, RefusesWhatIsNoFileToReplace) {
    TTempDir Dir;
    ::CreateDirectoryW(Wide(Dir.File("folder")).c_str(), nullptr);
    struct Case {
        std::string Name;
        const char* Problem;
    };
    const Case Cases[] = {
        {Dir.File("folder"), "it is a folder"},
        {Dir.File("missing/out.bin"), "does not exist"},
        {"/dev/fd/3", "name nothing on Windows"},
        {"/proc/self/fd/1", "name nothing on Windows"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Status Written = WriteOutputFile(C.Name, std::vector<uint8_t>{1});
        ASSERT_FALSE(Written);
        EXPECT_NE(Written.error().find(C.Problem), std::string::npos) << Written.error();
    }
    Status Missing =
        ReplaceFileContents(Dir.File("none.smc"), std::vector<uint8_t>{1}, Dir.File("none.smc"));
    ASSERT_FALSE(Missing);
    EXPECT_NE(Missing.error().find("Cannot open file"), std::string::npos) << Missing.error();
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"folder"});
}

// An emulator or editor that holds the ROM open: no file can be renamed over one that is open, so
// the save tries a few times, then refuses, the file and the folder as they were.
TEST(Win32DurableWrite, AFileHeldOpenByAnotherProgramIsRefusedAndNothingIsLeft) {
    TTempDir Dir;
    const std::string Name = Dir.File("map.smc");
    WriteFile(Name, {1, 2, 3});
    {
        THeldOpen Other(Name, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_NE(Other.Get(), INVALID_HANDLE_VALUE);
        Status Replaced = ReplaceFileContents(Name, std::vector<uint8_t>{4, 5}, Name);
        ASSERT_FALSE(Replaced);
        EXPECT_NE(Replaced.error().find("another program has the file open"), std::string::npos)
            << Replaced.error();
        EXPECT_NE(RefusalText(Replaced.failure()).find("The file is unchanged."),
                  std::string::npos);
    }
    EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"map.smc"});
    // Once the other program has let go, the same save goes through.
    Status Again = ReplaceFileContents(Name, std::vector<uint8_t>{4, 5}, Name);
    ASSERT_TRUE(Again) << Again.error();
    EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{4, 5}));
}

TEST(Win32DurableWrite, AHardLinkedFileIsWrittenInPlaceForEveryName) {
    TTempDir Dir;
    const std::string Name = Dir.File("map.smc");
    WriteFile(Name, {1, 2, 3});
    ASSERT_TRUE(
        ::CreateHardLinkW(Wide(Dir.File("other.smc")).c_str(), Wide(Name).c_str(), nullptr));
    Status Replaced = ReplaceFileContents(Name, std::vector<uint8_t>{4, 5, 6, 7}, Name);
    ASSERT_TRUE(Replaced) << Replaced.error();
    EXPECT_EQ(ReadFile(Name), (std::vector<uint8_t>{4, 5, 6, 7}));
    EXPECT_EQ(ReadFile(Dir.File("other.smc")), (std::vector<uint8_t>{4, 5, 6, 7}));
    EXPECT_TRUE(IsSameFile(Name, Dir.File("other.smc")));
    // The backup copy is gone.
    EXPECT_EQ(ListFolder(Dir.Path()), (std::vector<std::string>{"map.smc", "other.smc"}));
}

TEST(Win32DurableWrite, NamesOutsideTheAnsiCodePageAreWrittenAndRead) {
    TTempDir Dir;
    for (const char* Base : {"\xE3\x83\xAD\xE3\x83\xA0.smc", "caf\xC3\xA9 \xF0\x9F\x97\xBA.bin"}) {
        SCOPED_TRACE(Base);
        const std::string Name = Dir.File(Base);
        Status Created = WriteOutputFile(Name, std::vector<uint8_t>{1, 2});
        ASSERT_TRUE(Created) << Created.error();
        Status Replaced = ReplaceFileContents(Name, std::vector<uint8_t>{3, 4, 5}, Name);
        ASSERT_TRUE(Replaced) << Replaced.error();
        Result<std::vector<uint8_t>> Read = ReadWholeFile(Name);
        ASSERT_TRUE(Read) << Read.error();
        EXPECT_EQ(Read.value(), (std::vector<uint8_t>{3, 4, 5}));
        // The very name, as the system holds it.
        EXPECT_NE(::GetFileAttributesW(Wide(Name).c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// msvcrt's stat() gives every file the inode 0: two files must still be two.
TEST(Win32FileRead, IdentityTellsFilesApartAndSeesLinks) {
    TTempDir Dir;
    WriteFile(Dir.File("a.bin"), {1});
    WriteFile(Dir.File("b.bin"), {1});
    EXPECT_FALSE(IsSameFile(Dir.File("a.bin"), Dir.File("b.bin")));
    EXPECT_TRUE(IsSameFile(Dir.File("a.bin"), Dir.File("a.bin")));
    Result<TFileRead> A = ReadWholeFileWithIdentity(Dir.File("a.bin"), "a.bin");
    Result<TFileRead> B = ReadWholeFileWithIdentity(Dir.File("b.bin"), "b.bin");
    ASSERT_TRUE(A && B);
    EXPECT_NE(A.value().Identity.Inode, B.value().Identity.Inode);
    EXPECT_EQ(A.value().Identity.Device, B.value().Identity.Device);
    Result<std::string> Real = ResolveFileName(Dir.File("a.bin"));
    ASSERT_TRUE(Real) << Real.error();
    EXPECT_TRUE(IsSameFile(Real.value(), Dir.File("a.bin"))) << Real.value();
    EXPECT_EQ(Real.value().rfind("\\\\?\\", 0), std::string::npos) << Real.value();
}

// While a save holds its lock, other programs go on reading and writing every byte of the file.
TEST(Win32DurableWrite, TheSaveLockLeavesTheFileOpenToOtherPrograms) {
    TTempDir Dir;
    const std::string Name = Dir.File("map.smc");
    WriteFile(Name, std::vector<uint8_t>(4096, 0x11));
    bool ReadAndWritten = false;
    Status Saved = RewriteFile(Name, Name, [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
        THeldOpen Other(Name, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        uint8_t Byte = 0;
        DWORD Count = 0;
        LARGE_INTEGER Last{};
        Last.QuadPart = 4095;
        ReadAndWritten = Other.Get() != INVALID_HANDLE_VALUE &&
                         ::ReadFile(Other.Get(), &Byte, 1, &Count, nullptr) && Count == 1 &&
                         ::SetFilePointerEx(Other.Get(), Last, nullptr, FILE_BEGIN) &&
                         ::WriteFile(Other.Get(), &Byte, 1, &Count, nullptr) && Count == 1;
        Contents.assign(16, 0x22);
        return TRewrite::Keep;
    });
    ASSERT_TRUE(Saved) << Saved.error();
    EXPECT_TRUE(ReadAndWritten);
}

}  // namespace
}  // namespace vormel
