#include "formats/file_offset.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(FileOffset, AcceptedForms) {
    struct TCase {
        const char* Text;
        int64_t Offset;
        bool FromRomAddress;
    };
    const TCase Cases[] = {
        {"0", 0, false},
        {"524800", 0x80200, false},
        {"0x80200", 0x80200, false},
        {"0X3fF", 0x3FF, false},
        {"2147483647", 0x7FFFFFFF, false},
        {"0x7FFFFFFF", 0x7FFFFFFF, false},
        // A ROM address gives its offset in the ROM image, before any copier header.
        {"$00:8000", 0x0, true},
        {"$01:8000", 0x8000, true},
        {"$10:8000", 0x80000, true},
        {"$5f:ffff", 0x2FFFFF, true},
        {"$1:8000", 0x8000, true},
        // Banks from $80 are not folded onto $00: the offset lies where the formula says.
        {"$80:8000", 0x400000, true},
    };
    for (const TCase& Case : Cases) {
        Result<TFileOffset> Parsed = ParseFileOffset(Case.Text, "--at");
        ASSERT_TRUE(Parsed) << Case.Text << ": " << Parsed.error();
        EXPECT_EQ(Parsed.value().Offset, Case.Offset) << Case.Text;
        EXPECT_EQ(Parsed.value().FromRomAddress, Case.FromRomAddress) << Case.Text;
    }
}

// The same address names the same byte of a dump with a copier header and of one without; a
// typed number is a file offset whatever the file.
TEST(FileOffset, RomAddressesLieAfterTheCopierHeaderOnlyInAFileThatHasOne) {
    struct TCase {
        const char* Text;
        int64_t FileSize;
        int64_t InFile;
    };
    const TCase Cases[] = {
        {"$01:8000", 0x80200, 0x8200},  // 512 more than a multiple of 1,024: headered
        {"$01:8000", 0x80000, 0x8000},  // a multiple of 1,024: no header
        {"$00:8000", 0x100000, 0x0},    // no header: the image's first byte is the file's
        {"$00:8000", 0x200, 0x0},       // nothing after a header: no header
        {"$01:8000", 0x80123, 0x8000},  // any other size: taken to have none
        {"$10:8000", 0x300200, 0x80200}, {"0x8000", 0x80200, 0x8000},  // numbers are file offsets
        {"0x8000", 0x80000, 0x8000},     {"512", 0x80200, 0x200},
    };
    for (const TCase& Case : Cases) {
        Result<TFileOffset> Parsed = ParseFileOffset(Case.Text, "--at");
        ASSERT_TRUE(Parsed) << Case.Text;
        EXPECT_EQ(OffsetInFile(Parsed.value(), Case.FileSize), Case.InFile)
            << Case.Text << " in a file of " << Case.FileSize << " bytes";
    }
}

TEST(FileOffset, RefusalsQuoteTheText) {
    struct TCase {
        const char* Text;
        const char* Problem;
    };
    const TCase Cases[] = {
        {"", "is no offset"},
        {"-1", "is no offset"},
        {"+5", "is no offset"},
        {" 5", "is no offset"},
        {"5 ", "is no offset"},
        {"0x", "is no offset"},
        {"0x1G", "is no offset"},
        {"12a", "is no offset"},
        {"2147483648", "is too large"},
        {"0x80000000", "is too large"},
        {"99999999999999999999999", "is too large"},
        {"$", "is no ROM address"},
        {"$01", "is no ROM address"},
        {"$01:800", "is no ROM address"},
        {"$01:80000", "is no ROM address"},
        {"$100:8000", "is no ROM address"},
        {"$:8000", "is no ROM address"},
        {"$01:7FFF", "names no ROM byte"},
        {"$01-8000", "is no ROM address"},
    };
    for (const TCase& Case : Cases) {
        Result<TFileOffset> Parsed = ParseFileOffset(Case.Text, "--at");
        ASSERT_FALSE(Parsed) << Case.Text;
        EXPECT_NE(Parsed.error().find(std::string("--at '") + Case.Text + "' " + Case.Problem),
                  std::string::npos)
            << Parsed.error();
    }
}

// The refusal shows a ROM address as it is typed in the system's shells: cmd takes "$" as it is,
// POSIX shells and PowerShell need single quotes.
TEST(FileOffset, RefusalShowsTheAddressAsTheShellsTakeIt) {
    Result<TFileOffset> Parsed = ParseFileOffset("8000h", "--at");
    ASSERT_FALSE(Parsed);
#ifdef _WIN32
    const std::string Typed = "(typed $01:8000 in cmd, '$01:8000' in PowerShell)";
#else
    const std::string Typed = "(typed '$01:8000')";
#endif
    EXPECT_NE(Parsed.error().find("a ROM address $BB:AAAA " + Typed + "."), std::string::npos)
        << Parsed.error();
}

TEST(FileOffset, PlainNumbersHaveNoRomAddressForm) {
    EXPECT_EQ(ParseNumber("0x2000", "--base").value(), 0x2000);
    EXPECT_EQ(ParseNumber("8192", "--base").value(), 0x2000);
    Result<int64_t> Dollar = ParseNumber("$01:8000", "--base");
    ASSERT_FALSE(Dollar);
    EXPECT_NE(Dollar.error().find("--base '$01:8000' is no number"), std::string::npos);
    EXPECT_NE(ParseNumber("4294967296", "--base").error().find("too large"), std::string::npos);
}

}  // namespace
}  // namespace vormel
