/*
 * Runs vormel-map commands inside the test process and checks three things about each run: the
 * exit code, the text on the two output streams, and the files left in a fresh temporary folder.
 * ROM images are built from recipes, written to that folder and handed to a command by path. What
 * a command writes is compared with what the decoder and test::EncodePlane give for the same data,
 * so dump, encode and write are checked against calls that bypass the command line. Planes travel
 * between these steps as the raw bytes of TMapPlanes. The refusal tests prepare a folder of good
 * and bad inputs once per test and compare its whole content before and after each command.
 */
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "map/plane_decoder.h"
#include "map/rom_layout.h"
#include "support/rom_builder.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::RunVormelMap;
using test::TRomRecipe;

// Gives the planes in the form of a plane file, by copying the memory of the struct. This works
// only while TMapPlanes is MapLow directly followed by MapHigh with no padding: 8,192 bytes each,
// 16,384 in all. A field added to the struct would change the expected bytes of the dump, encode
// and write tests together.
std::vector<uint8_t> PlanesBytes(const TMapPlanes& Planes) {
    auto* First = reinterpret_cast<const uint8_t*>(&Planes);
    return std::vector<uint8_t>(First, First + sizeof Planes);
}

// What a first load after start decodes from the streams the ROM's pointers name.
TMapPlanes DecodeAsFirstLoad(const std::vector<uint8_t>& Image) {
    TRomStream Stream{Image};
    // The pointers are read from the image itself, so the expected planes follow whatever bank and
    // addresses the recipe set.
    TPointerBlock Pointers = ReadPointerBlock(Stream);
    // The zeros matter: a stream that ends early leaves the rest of its plane untouched, and those
    // bytes must compare equal to the zeros a dump starts from.
    TMapPlanes Planes{};
    uint32_t Consumed = 0;
    DecodeMapPlane(Stream, Pointers.LowOffset, Planes.MapLow, Consumed);
    DecodeMapPlane(Stream, Pointers.HighOffset, Planes.MapHigh, Consumed);
    return Planes;
}

TEST(CliUsage, CommandLineErrorsExitTwoWithoutTouchingFiles) {
    struct Case {
        std::vector<std::string> Args;
        const char* Problem;
    };
    // Problem is only a part of the expected message, so the wording around it may change. With no
    // arguments at all the usage text counts as an error too: it goes to the error stream and the
    // exit code is ExitUsage, unlike --help.
    const Case Cases[] = {
        {{}, "Usage: vormel-map"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"info"}, "missing a file name"},
        {{"info", "a.smc", "b.smc"}, "unexpected argument"},
        {{"info", "a.smc", "-o", "x.bin"}, "has no option -o"},
        {{"info", "a.smc", "--json", "--json"}, "--json given twice"},
        {{"dump", "a.smc"}, "needs -o"},
        {{"dump", "a.smc", "-o"}, "-o needs a file name"},
        {{"dump", "a.smc", "-o", "x.bin", "-o", "y.bin"}, "-o given twice"},
        {{"dump", "-o", "x.bin"}, "missing a file name"},
        {{"encode", "p.bin", "--json", "-o", "x.bin"}, "has no option --json"},
        {{"write", "a.smc"}, "missing a file name"},
        {{"write", "a.smc", "p.bin", "-o", "x.bin"}, "has no option -o"},
        {{"export", "a.smc", "-o", "x.png", "--graphics"}, "--graphics needs a file name"},
        {{"export", "a.smc", "--graphics", "g.bin"}, "needs -o"},
        {{"demo"}, "missing a file name"},
        {{"demo", "one", "two"}, "unexpected argument"},
        {{"demo", ""}, "empty file name"},
    };
    test::TTempDir Dir;
    for (const Case& C : Cases) {
        // A copy, because the paths are put in below and the table is const.
        std::vector<std::string> Args = C.Args;
        // The files named do not exist: a usage error is found before anything is opened.
        for (size_t i = 1; i < Args.size(); ++i) {
            // Index 0, the command word, is skipped by the loop. Options keep their text, and an
            // empty argument stays empty, since joining it to the folder would hide the "empty
            // file name" case. So "dump a.smc -o x.bin" gets two paths and an unchanged -o.
            if (!Args[i].empty() && Args[i][0] != '-') Args[i] = Dir.File(Args[i]);
        }
        test::TCommandRun Run = RunVormelMap(Args);
        SCOPED_TRACE(C.Problem);
        EXPECT_EQ(Run.Code, ExitUsage);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find(C.Problem), std::string::npos) << Run.Err;
        // The folder starts empty and nothing here puts a file in it, so any entry was made by the
        // command, be it an output or a leftover.
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()).empty());
    }
}

TEST(CliUsage, HelpAndVersion) {
    // Only the first element spells out its type; the bare braces after it give the loop nothing
    // to deduce from. The last two rows lack a file name or -o, which would be usage errors
    // without --help, so help has to win over those checks.
    for (std::vector<std::string> Args : {std::vector<std::string>{"--help"},
                                          {"-h"},
                                          {"info", "--help"},
                                          {"export", "x.smc", "--help"}}) {
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, ExitDone);
        EXPECT_EQ(Run.Err, "");
        // Each form of the command line must be in the help text, also when help was asked for
        // after a command such as info.
        for (const char* Synopsis :
             {"info ROM [--json]", "dump ROM -o PLANES", "encode PLANES -o STREAMS",
              "write ROM FILE [--graphics FILE]", "export ROM [--graphics FILE] -o PNG|TMX",
              "import FILE [--graphics FILE --rom ROM] -o PLANES", "demo DIR", "--version"}) {
            EXPECT_NE(Run.Out.find(Synopsis), std::string::npos) << Synopsis;
        }
    }
    test::TCommandRun Version = RunVormelMap({"--version"});
    EXPECT_EQ(Version.Code, ExitDone);
    EXPECT_EQ(Version.Out, std::string("vormel-map ") + VORMEL_VERSION + "\n");
}

TEST(CliDump, AgreesWithTheDecoderStartingFromZeroPlanes) {
    TRomRecipe EndMarkers;
    // Filler that would show: a decoder that ran past the end marker would take 0x5A as the head
    // of a literal and copy more 0x5A bytes into the plane.
    EndMarkers.Filler = 0x5A;
    EndMarkers.LowStream = {0x00, 0x05, 0xCF, 0xFF};  // one byte, then the end marker
    // 0x81 is a run of (0x81 & 0x7F) + 1 = 2 bytes, here 0x1C twice, and then the end marker.
    EndMarkers.HighStream = {0x81, 0x1C, 0xCF, 0xFF};
    TRomRecipe FirstRunOfFF;  // 0xCF 0xFF as the first item is 80 bytes 0xFF, not the end
    FirstRunOfFF.PlaneBank = 0x0C;
    FirstRunOfFF.HighPointer = 0x8100;
    // Decodes to 80 bytes 0xFF, two bytes 0x07, and zeros for the rest: the same pair 0xCF 0xFF is
    // data as the first item and the end as the third.
    FirstRunOfFF.LowStream = {0xCF, 0xFF, 0x81, 0x07, 0xCF, 0xFF};
    FirstRunOfFF.HighStream = {0x7F};  // a literal of 128 filler bytes, then more filler
    FirstRunOfFF.Filler = 0x00;
    const std::vector<uint8_t> Roms[] = {
        test::BuildRomWithPlanes(TRomRecipe{}, test::MakeVariedPlanes()),
        test::BuildRom(EndMarkers),
        test::BuildRom(FirstRunOfFF),
    };
    test::TTempDir Dir;
    for (const std::vector<uint8_t>& Rom : Roms) {
        test::WriteFile(Dir.File("map.smc"), Rom);
        test::TCommandRun Run =
            RunVormelMap({"dump", Dir.File("map.smc"), "-o", Dir.File("p.bin")});
        ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
        // p.bin is overwritten on each pass, so from the second ROM on this also shows that
        // nothing of the previous dump survives.
        EXPECT_EQ(test::ReadFile(Dir.File("p.bin")), PlanesBytes(DecodeAsFirstLoad(Rom)));
    }
    // The end-marker ROM shows that the planes start as zeros, not as the previous dump.
    std::vector<uint8_t> Dumped = test::ReadFile(Dir.File("p.bin"));
    // p.bin now holds the planes of the last ROM, whose low plane starts with 80 bytes 0xFF. Had
    // the dump started from those, byte 1 would be 0xFF below instead of 0x00.
    test::WriteFile(Dir.File("map.smc"), Roms[1]);
    ASSERT_EQ(RunVormelMap({"dump", Dir.File("map.smc"), "-o", Dir.File("p.bin")}).Code, ExitDone);
    Dumped = test::ReadFile(Dir.File("p.bin"));
    ASSERT_EQ(Dumped.size(), 16384u);
    EXPECT_EQ(Dumped[0], 0x05);
    EXPECT_EQ(Dumped[1], 0x00);
    // The high plane starts at 8192. Its run fills two bytes, and the third is the first one that
    // the stream leaves alone.
    EXPECT_EQ(Dumped[8192], 0x1C);
    EXPECT_EQ(Dumped[8193], 0x1C);
    EXPECT_EQ(Dumped[8194], 0x00);
}

TEST(CliDump, ReportsWhereTheStreamsLie) {
    test::TTempDir Dir;
    TMapPlanes Planes = test::MakeVariedPlanes();
    test::WriteFile(Dir.File("map.smc"), test::BuildRomWithPlanes(TRomRecipe{}, Planes));
    test::TCommandRun Run = RunVormelMap({"dump", Dir.File("map.smc"), "-o", Dir.File("p.bin")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    // Both the file offset and the address are printed. They are tied by offset = 0x200 + bank *
    // 0x8000 + (address - 0x8000): bank 4 gives 0x20200 for $8000, and 0x4000 more for $C000.
    EXPECT_NE(Run.Out.find("0x20200 ($04:8000)"), std::string::npos) << Run.Out;
    EXPECT_NE(Run.Out.find("0x24200 ($04:C000)"), std::string::npos) << Run.Out;
    EXPECT_NE(
        Run.Out.find(test::Grouped(test::EncodePlane(Planes.MapLow).size()) + " stream bytes"),
        std::string::npos)
        << Run.Out;
}

TEST(CliEncode, WritesBothStreamsBackToBackAndPrintsTheirLengths) {
    struct Case {
        const char* Name;
        TMapPlanes Planes;
        const char* LowLength;  // as printed
    };
    // 8,192 zeros make 68 runs of 120 and one of 32. At two bytes a run that is 69 * 2 = 138
    // bytes, so a full plane carries no end marker.
    TMapPlanes Zeros{};
    // x, y, y repeated: the longest stream the encoder can produce.
    TMapPlanes Worst =
        test::MakePlanes([](int i) { return static_cast<uint8_t>(i % 3 ? 0x22 : 0x11); },
                         [](int) { return uint8_t{0}; });
    // 0x01 then 200 bytes 0xFF: the remainder of 80 after a capped run of 120 must not come out
    // as the end marker 0xCF 0xFF.
    TMapPlanes Eighty = test::MakePlanes(
        [](int i) {
            // A run of 80 is headed by 0x80 | 79 = 0xCF, and with the value 0xFF it would stop the
            // decoder early. The byte 0x01 in front is needed, because the pair is harmless as the
            // very first item.
            return static_cast<uint8_t>(i == 0 ? 0x01 : i <= 200 ? 0xFF : 0x00);
        },
        [](int i) { return static_cast<uint8_t>(i % 2 ? 0x40 : 0x80); });
    // The worst case repeats three bytes that cost four: a literal head with its byte, then a run
    // head with its byte. 8,192 is 2,730 * 3 + 2, and the two bytes left over cost three as one
    // literal, so 2,730 * 4 + 3 = 10,923.
    const Case Cases[] = {
        {"zeros", Zeros, "138 bytes (0x8A)"},
        {"worst case", Worst, "10,923 bytes (0x2AAB)"},
        {"varied", test::MakeVariedPlanes(), nullptr},
        {"80 bytes 0xFF after a capped run", Eighty, nullptr},
    };
    test::TTempDir Dir;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        test::WriteFile(Dir.File("p.bin"), PlanesBytes(C.Planes));
        test::TCommandRun Run =
            RunVormelMap({"encode", Dir.File("p.bin"), "-o", Dir.File("s.bin")});
        ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
        std::vector<uint8_t> Low = test::EncodePlane(C.Planes.MapLow);
        std::vector<uint8_t> High = test::EncodePlane(C.Planes.MapHigh);
        std::vector<uint8_t> Expected = Low;
        Expected.insert(Expected.end(), High.begin(), High.end());
        std::vector<uint8_t> Streams = test::ReadFile(Dir.File("s.bin"));
        // An exact comparison: nothing may stand before, between or after the two streams.
        EXPECT_EQ(Streams, Expected);
        EXPECT_NE(Run.Out.find("MapLow stream:  " + test::Grouped(Low.size()) + " bytes"),
                  std::string::npos)
            << Run.Out;
        EXPECT_NE(Run.Out.find("MapHigh stream: " + test::Grouped(High.size()) + " bytes"),
                  std::string::npos)
            << Run.Out;
        // Rows with nullptr have no length fixed in the table; theirs is checked only against
        // test::EncodePlane above.
        if (C.LowLength) {
            EXPECT_NE(Run.Out.find(C.LowLength), std::string::npos) << Run.Out;
        }

        // The streams read back as the planes, the high one straight after the low one.
        TMapPlanes Decoded{};
        TRomStream Stream{Streams};
        uint32_t LowConsumed = 0, HighConsumed = 0;
        DecodeMapPlane(Stream, 0, Decoded.MapLow, LowConsumed);
        // The file holds no table of lengths, so the start of the high stream is known only from
        // what the low one used up, 138 for the zeros.
        DecodeMapPlane(Stream, static_cast<int32_t>(LowConsumed), Decoded.MapHigh, HighConsumed);
        // The decoder must stop by itself once a plane is full. Reading on into the next stream,
        // or stopping short, would break this sum.
        EXPECT_EQ(LowConsumed + HighConsumed, Streams.size());
        EXPECT_EQ(PlanesBytes(Decoded), PlanesBytes(C.Planes));
    }
}

TEST(CliWrite, SavesGrowsAndDumpsBackTheSamePlanes) {
    test::TTempDir Dir;
    TMapPlanes Original = test::MakeVariedPlanes();
    test::WriteFile(Dir.File("map.smc"), test::BuildRomWithPlanes(TRomRecipe{}, Original));
    // Taken from the original planes, since the file no longer shows this length once the save has
    // moved the streams.
    const uint32_t OldLowLength = static_cast<uint32_t>(test::EncodePlane(Original.MapLow).size());

    TMapPlanes Edited = Original;
    // XOR with a nonzero value changes every fifth byte for certain, whatever it was, so the
    // edited planes cannot equal the original ones.
    for (int i = 0; i < PlaneSize; i += 5) Edited.MapLow[i] ^= 0x3C;
    Edited.MapHigh[100] = 0xC4;
    test::WriteFile(Dir.File("edited.bin"), PlanesBytes(Edited));

    test::TCommandRun First = RunVormelMap({"write", Dir.File("map.smc"), Dir.File("edited.bin")});
    ASSERT_EQ(First.Code, ExitDone) << First.Err;
    // The new streams start at the old end of the file: 0x200 + 0x10 * 0x8000 = 0x80200, which is
    // $10:8000.
    EXPECT_NE(First.Out.find("0x80200 ($10:8000)"), std::string::npos) << First.Out;
    EXPECT_NE(First.Out.find("grew from 0x80200 to 0x100200"), std::string::npos) << First.Out;
    std::vector<uint8_t> Saved = test::ReadFile(Dir.File("map.smc"));
    ASSERT_EQ(Saved.size(), 0x100200u);
    // The place of the old low stream is cleared to zeros. ASSERT stops at the first byte that
    // differs instead of reporting thousands.
    for (uint32_t i = 0; i < OldLowLength; ++i) ASSERT_EQ(Saved[0x20200 + i], 0) << i;

    ASSERT_EQ(RunVormelMap({"dump", Dir.File("map.smc"), "-o", Dir.File("back.bin")}).Code,
              ExitDone);
    // The dump follows the pointers in the saved file, so this fails if the streams were moved but
    // the pointers still lead to the old place.
    EXPECT_EQ(test::ReadFile(Dir.File("back.bin")), PlanesBytes(Edited));

    // Saving again without a reload: the file has room now and keeps its size.
    test::WriteFile(Dir.File("original.bin"), PlanesBytes(Original));
    test::TCommandRun Second =
        RunVormelMap({"write", Dir.File("map.smc"), Dir.File("original.bin")});
    ASSERT_EQ(Second.Code, ExitDone) << Second.Err;
    EXPECT_NE(Second.Out.find("kept its size of 0x100200"), std::string::npos) << Second.Out;
    ASSERT_EQ(RunVormelMap({"dump", Dir.File("map.smc"), "-o", Dir.File("back.bin")}).Code,
              ExitDone);
    // The first save's planes must be gone again, which shows that the second save moved the
    // pointers to its own streams or wrote over the earlier ones.
    EXPECT_EQ(test::ReadFile(Dir.File("back.bin")), PlanesBytes(Original));
}

TEST(CliOutput, ReplacesAnExistingOutputAndKeepsItsPermissionsAndLink) {
    test::TTempDir Dir;
    TMapPlanes Planes = test::MakeVariedPlanes();
    test::WriteFile(Dir.File("map.smc"), test::BuildRomWithPlanes(TRomRecipe{}, Planes));
    test::WriteFile(Dir.File("p.bin"), {1, 2, 3});
    namespace fs = std::filesystem;
    // No access for others, which a newly created file commonly has, so a replacement that forgot
    // to copy the permissions would show.
    fs::permissions(Dir.File("p.bin"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The target is relative and so is looked up from the folder of the link, where p.bin lies.
    if (!test::MakeSymbolicLink("p.bin", Dir.File("link.bin"))) {
        GTEST_SKIP() << "no symbolic links can be made here";
    }

    ASSERT_EQ(RunVormelMap({"dump", Dir.File("map.smc"), "-o", Dir.File("link.bin")}).Code,
              ExitDone);
    // A save that renamed its new file onto the link's own name would leave a regular file here
    // and the old three bytes in p.bin.
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("link.bin")));
    EXPECT_EQ(fs::status(Dir.File("p.bin")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(test::ReadFile(Dir.File("p.bin")), PlanesBytes(Planes));
    // Nothing but the three files: no temporary file is left behind.
    EXPECT_EQ(test::SnapshotFolder(Dir.Path()).size(), 3u);
}

// Each refusal names the file and the problem, exits 1, and writes or changes no file.
class CliRefusal : public ::testing::Test {
protected:
    // Builds the good files first, then ROMs that each break one rule, then files of a wrong size
    // or kind. The rows of the test refer to these names, so renaming one here turns its row into
    // a missing-file case.
    void SetUp() override {
        TMapPlanes Planes = test::MakeVariedPlanes();
        test::WriteFile(Dir.File("good.smc"), test::BuildRomWithPlanes(TRomRecipe{}, Planes));
        test::WriteFile(Dir.File("planes.bin"), PlanesBytes(Planes));
        // 65,536 bytes is the accepted size of a graphics file; shorttiles.bin below is one byte
        // less.
        test::WriteFile(Dir.File("tiles.bin"), std::vector<uint8_t>(65536, 0x03));
        test::WriteFile(Dir.File("out.bin"), {0xAA, 0xBB});  // an earlier output to keep

        test::WriteFile(Dir.File("short.smc"), std::vector<uint8_t>(1000, 0x11));
        TRomRecipe LowAddress;
        // ROM addresses start at $8000 in a bank, so $04:7000 leads nowhere in the file.
        LowAddress.LowPointer = 0x7000;
        test::WriteFile(Dir.File("lowaddr.smc"), test::BuildRom(LowAddress));
        TRomRecipe PastEnd;
        // Bank $7F begins at 0x200 + 0x7F * 0x8000 = 0x3F8200, far behind the end of a ROM of
        // 0x80200 bytes.
        PastEnd.PlaneBank = 0x7F;
        test::WriteFile(Dir.File("pastend.smc"), test::BuildRom(PastEnd));
        TRomRecipe Truncated;  // zero filler reads as literals of one byte until the file ends
        Truncated.PlaneBank = 0x0F;
        // $0F:FFF0 is offset 0x801F0, which leaves 16 bytes to the end at 0x80200. Each literal
        // takes two of them, so the stream yields 8 of its 8,192 bytes and then runs out.
        Truncated.LowPointer = 0xFFF0;
        test::WriteFile(Dir.File("truncated.smc"), test::BuildRom(Truncated));
        // A size that is no size class and no zero byte from 0x80200 on: no room, no growth.
        TRomRecipe Full;
        Full.Size = 0x90200;
        Full.Filler = 0x5A;
        test::WriteFile(Dir.File("full.smc"), test::BuildRomWithPlanes(Full, Planes));
        // Zero bytes only from 0x800200 on, where the bank byte cannot lead.
        TRomRecipe PastBankFF;
        // The last byte a pointer can name is $FF:FFFF, at 0x200 + 0xFF * 0x8000 + 0x7FFF =
        // 0x8001FF. The extra bank starts right after it.
        PastBankFF.Size = BankByteEnd + BankSize;
        PastBankFF.Filler = 0x5A;
        std::vector<uint8_t> PastBankFFRom = test::BuildRomWithPlanes(PastBankFF, Planes);
        std::fill(PastBankFFRom.begin() + BankByteEnd, PastBankFFRom.end(), uint8_t{0});
        test::WriteFile(Dir.File("pastbankff.smc"), PastBankFFRom);

        // One byte under and one over the 16,384 of a plane file, to catch a limit that is off by
        // one.
        test::WriteFile(Dir.File("small.bin"), std::vector<uint8_t>(16383, 0));
        test::WriteFile(Dir.File("big.bin"), std::vector<uint8_t>(16385, 0));
        test::WriteFile(Dir.File("shorttiles.bin"), std::vector<uint8_t>(65535, 0));
        // A regular file in the place where demo is told to make its folder, or the parent of it.
        test::WriteFile(Dir.File("notdir"), {0x01});
        HasLink = test::MakeSymbolicLink("tiles.bin", Dir.File("tiles-link.png"));
        std::filesystem::create_directory(Dir.File("folder"));
        HasFifo = test::MakeNamedPipe(Dir.File("fifo"));
    }
    test::TTempDir Dir;
    // These stay false where the system cannot make such an entry, and the rows that need it are
    // then skipped.
    bool HasFifo = false;
    bool HasLink = false;
};

TEST_F(CliRefusal, EveryRefusalNamesTheFileAndLeavesEveryFileAsItWas) {
    struct Case {
        std::vector<std::string> Args;  // "@name" is the file name in the test folder
        const char* Named;              // the file the message names
        // A std::string rather than a literal, because one row builds its text from the path of
        // the test folder.
        std::string Problem;
    };
    // Rows write to @out.bin where an earlier output must survive, and to @new.bin or @new.png
    // where no file may appear. In the row with tiles-link.png the message names tiles.bin: the
    // output is recognised as the input through the link.
    const Case Cases[] = {
        {{"info", "@missing.smc"}, "missing.smc", "Cannot open file"},
        {{"info", "@folder"}, "folder", "Cannot open file"},
        {{"info", "@fifo"}, "fifo", "Cannot open file"},
        {{"info", "@short.smc"}, "short.smc", "too short"},
        {{"info", "@lowaddr.smc", "--json"}, "lowaddr.smc", "$04:7000 is not a ROM address"},
        {{"dump", "@pastend.smc", "-o", "@out.bin"}, "pastend.smc", "past the end of the file"},
        {{"dump", "@truncated.smc", "-o", "@new.bin"},
         "truncated.smc",
         "runs into the end of the file"},
        {{"dump", "@good.smc", "-o", "@folder"}, "folder", "it is a folder"},
        {{"dump", "@good.smc", "-o", "@fifo"}, "fifo", "not a regular file"},
        {{"dump", "@good.smc", "-o", "@nofolder/new.bin"},
         "nofolder/new.bin",
         "/nofolder does not exist."},
        {{"dump", "@good.smc", "-o", "@good.smc"}, "good.smc", "is the input file"},
        {{"encode", "@small.bin", "-o", "@out.bin"}, "small.bin", "16,383 bytes long"},
        {{"encode", "@big.bin", "-o", "@new.bin"},
         "big.bin",
         "16,385 bytes long, larger than the 16,384 bytes"},
        {{"encode", "@planes.bin", "-o", "@planes.bin"}, "planes.bin", "is the input file"},
        {{"write", "@good.smc", "@small.bin"}, "small.bin", "16,384 bytes"},
        {{"write", "@good.smc", "@missing.bin"}, "missing.bin", "Cannot open file"},
        {{"write", "@missing.smc", "@planes.bin"}, "missing.smc", "Cannot open file"},
        {{"write", "@full.smc", "@planes.bin"}, "full.smc", "room"},
        {{"write", "@pastbankff.smc", "@planes.bin"}, "pastbankff.smc", "bank $FF"},
        {{"write", "@short.smc", "@planes.bin"}, "short.smc", "short"},
        {{"write", "@fifo", "@planes.bin"}, "fifo", ""},
        {{"export", "@good.smc", "--graphics", "@missing.bin", "-o", "@new.png"},
         "missing.bin",
         "Cannot open file"},
        {{"export", "@good.smc", "--graphics", "@shorttiles.bin", "-o", "@out.png"},
         "shorttiles.bin",
         "65,535 bytes long"},
        {{"export", "@lowaddr.smc", "--graphics", "@tiles.bin", "-o", "@new.png"},
         "lowaddr.smc",
         "not a ROM address"},
        {{"export", "@good.smc", "--graphics", "@tiles.bin", "-o", "@tiles-link.png"},
         "tiles.bin",
         "is the input file"},
        {{"export", "@good.smc", "--graphics", "@tiles.bin", "-o", "@tiled/map.tmx"},
         "tiled",
         "the folder " + std::string(Dir.File("tiled")) + " does not exist."},
        {{"demo", "@notdir"}, "notdir", "Cannot create folder"},
        {{"demo", "@notdir/inside"}, "notdir/inside", "Cannot create folder"},
    };
    // Taken once, after SetUp, and used for every row, so damage done by one command also fails
    // the rows after it.
    const auto Before = test::SnapshotFolder(Dir.Path());
    for (const Case& C : Cases) {
        if (std::string(C.Named) == "fifo" && !HasFifo) continue;
        if (std::find(C.Args.begin(), C.Args.end(), "@tiles-link.png") != C.Args.end() &&
            !HasLink) {
            continue;
        }
        std::vector<std::string> Args = C.Args;
        for (std::string& Arg : Args) {
            if (Arg[0] == '@') Arg = Dir.File(Arg.substr(1));
        }
        // Every row has at least a command and one argument, which this relies on; a row with the
        // command alone would read past the end.
        SCOPED_TRACE(Args[0] + " " + Args[1]);
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, ExitRefused);
        EXPECT_EQ(Run.Out, "");
        // The whole path has to be in the message, not just the file name.
        EXPECT_NE(Run.Err.find(Dir.File(C.Named)), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find(C.Problem), std::string::npos) << Run.Err;
        // Compares names and contents of the whole folder. Written as EXPECT_TRUE on ==, a failure
        // reports only that they differ, without printing the bytes of the ROMs.
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
    }
}

}  // namespace
}  // namespace vormel
