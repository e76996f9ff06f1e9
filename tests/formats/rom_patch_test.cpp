/*
 * Tests how BPS and IPS patches are put on a ROM file that may carry a 512-byte copier header
 * before its image. TForms supplies an image, its edit and two headers; the tests join them into
 * files, make patches between images or between whole files, and compare the outputs. A BPS patch
 * finds its part by checksum, while for IPS the WholeFile flag decides. KeptHeaderBytes tells how
 * much header was carried over outside the patch.
 */
#include "formats/rom_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bps_patch.h"
#include "formats/ips_patch.h"
#include "patch_test_pairs.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Concat;
using test::Counting;

// Outputs made under this cap are at most 512 + 3,072 bytes, far below it; the cap test passes its
// own limits.
constexpr int64_t TestCap = 0x1000200;
const TPatchNames Names{"game.smc", "edit.patch"};

// An image of 2 KiB and its edit, and two different copier headers.
struct TForms {
    Bytes Image = Counting(7, 2048);
    // Has to stay declared after Image, which it copies: members are initialised in order of
    // declaration, before the constructor's body edits the copy.
    Bytes Edited = Image;
    Bytes Header = Bytes(512, 0);
    // Counts from 200 to 255 and goes on from 0. It has the length of Header but other bytes, so a
    // CRC32 over the whole file tells the two apart.
    Bytes OtherHeader = Counting(200, 512);

    TForms() {
        // XOR with a nonzero value changes all 40 bytes. With the tail added below, the image
        // grows from 2,048 to 3,072 bytes.
        for (size_t i = 300; i < 340; ++i) Edited[i] ^= 0x5A;
        Edited.insert(Edited.end(), 1024, 0xEE);  // grown, as a save may grow a file
    }
};

TEST(RomPatch, PatchesAreMadeBetweenTheImagesUnlessWholeFile) {
    const TForms F;
    const Bytes Headered = Concat({F.Header, F.Image});
    // The begin and end come from two separate calls, so this holds only while PatchedPart returns
    // a view into Headered; two copies would give iterators that don't belong together.
    EXPECT_EQ(Bytes(PatchedPart(Headered, false).begin(), PatchedPart(Headered, false).end()),
              F.Image);
    EXPECT_EQ(PatchedPart(Headered, true).size(), Headered.size());
    EXPECT_EQ(PatchedPart(F.Image, false).size(), F.Image.size());
    // 1,000 bytes are neither whole KiB nor 512 over, unlike the 2,048 of the image and the 2,560
    // of the headered file.
    const Bytes Odd(1000, 1);  // neither form by its size: taken whole
    EXPECT_EQ(PatchedPart(Odd, false).size(), Odd.size());
}

// A BPS patch goes to the whole file or to the image, whichever its source CRC32 names; the
// result keeps the original's header byte for byte.
TEST(RomPatch, ABpsPatchGoesToThePartItsSourceCrcNames) {
    const TForms F;
    const Bytes OfImages = CreateBpsPatch(F.Image, F.Edited, "");
    // The header is part of the source here, so the patch's checksum covers it: with another
    // header, or none, nothing matches.
    const Bytes OfFiles =
        CreateBpsPatch(Concat({F.Header, F.Image}), Concat({F.Header, F.Edited}), "");
    struct TCase {
        const char* What;
        Bytes Original;
        const Bytes* Patch;
        bool WholeFile;
        Bytes Output;  // empty: refused
        size_t KeptHeaderBytes;
    };
    // A patch between files writes the header as part of its own output, so KeptHeaderBytes is 0
    // there although the output begins with one. 512 is expected only where the image alone was
    // patched and the header put back before it.
    const TCase Cases[] = {
        {"images, headered", Concat({F.Header, F.Image}), &OfImages, false,
         Concat({F.Header, F.Edited}), 512},
        {"images, another header", Concat({F.OtherHeader, F.Image}), &OfImages, false,
         Concat({F.OtherHeader, F.Edited}), 512},
        {"images, no header", F.Image, &OfImages, false, F.Edited, 0},
        {"images, whole file asked", Concat({F.Header, F.Image}), &OfImages, true, {}, 0},
        {"files, headered", Concat({F.Header, F.Image}), &OfFiles, false,
         Concat({F.Header, F.Edited}), 0},
        {"files, whole file asked", Concat({F.Header, F.Image}), &OfFiles, true,
         Concat({F.Header, F.Edited}), 0},
        {"files, another header", Concat({F.OtherHeader, F.Image}), &OfFiles, false, {}, 0},
        {"files, no header", F.Image, &OfFiles, false, {}, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TRomPatchResult> Applied =
            ApplyBpsToRomFile(Case.Original, *Case.Patch, Case.WholeFile, TestCap, Names);
        // No accepted case has an empty output, so emptiness can stand for a refusal.
        if (Case.Output.empty()) {
            ASSERT_FALSE(Applied);
            EXPECT_NE(Applied.error().find("this patch is for another file"), std::string::npos)
                << Applied.error();
            continue;
        }
        ASSERT_TRUE(Applied) << Applied.error();
        EXPECT_TRUE(Applied.value().Output == Case.Output);
        EXPECT_EQ(Applied.value().KeptHeaderBytes, Case.KeptHeaderBytes);
    }
}

TEST(RomPatch, ABpsRefusalGivesTheImageToo) {
    const TForms F;
    const Bytes Patch = CreateBpsPatch(F.Edited, F.Image, "");  // made from another image
    // The patch expects the 3,072 bytes of Edited, so neither the 2,560-byte file nor the
    // 2,048-byte image in it can match.
    Result<TRomPatchResult> Headered =
        ApplyBpsToRomFile(Concat({F.Header, F.Image}), Patch, false, TestCap, Names);
    ASSERT_FALSE(Headered);
    EXPECT_NE(Headered.error().find("Nor does its ROM image after the 512-byte copier header fit: "
                                    "it is 2,048 bytes long with CRC32 0x"),
              std::string::npos)
        << Headered.error();
    // Without a header there is no image besides the file; with --whole-file none is looked at.
    for (const auto& [Original, WholeFile] :
         {std::pair{F.Image, false}, std::pair{Concat({F.Header, F.Image}), true}}) {
        Result<TRomPatchResult> Refused =
            ApplyBpsToRomFile(Original, Patch, WholeFile, TestCap, Names);
        ASSERT_FALSE(Refused);
        EXPECT_EQ(Refused.error().find("Nor does"), std::string::npos) << Refused.error();
    }
}

// An IPS patch names no source: it goes to the image, or with WholeFile to the whole file.
TEST(RomPatch, AnIpsPatchGoesToTheImageUnlessWholeFile) {
    const TForms F;
    const Bytes OfImages = CreateIpsPatch(F.Image, F.Edited, "a", "b").value();
    const Bytes OfFiles =
        CreateIpsPatch(Concat({F.Header, F.Image}), Concat({F.Header, F.Edited}), "a", "b").value();
    struct TCase {
        const char* What;
        Bytes Original;
        const Bytes* Patch;
        bool WholeFile;
        Bytes Output;
        size_t KeptHeaderBytes;
    };
    // The last case puts a patch made with Header on a file with OtherHeader. That works because
    // the header was equal on both sides when the patch was made: its first record starts at 512 +
    // 300 = 812 and leaves the header alone. A BPS patch would be refused there by its checksum.
    const TCase Cases[] = {
        {"images, headered", Concat({F.Header, F.Image}), &OfImages, false,
         Concat({F.Header, F.Edited}), 512},
        {"images, another header", Concat({F.OtherHeader, F.Image}), &OfImages, false,
         Concat({F.OtherHeader, F.Edited}), 512},
        {"images, no header", F.Image, &OfImages, false, F.Edited, 0},
        {"files, whole file", Concat({F.OtherHeader, F.Image}), &OfFiles, true,
         Concat({F.OtherHeader, F.Edited}), 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TRomPatchResult> Applied =
            ApplyIpsToRomFile(Case.Original, *Case.Patch, Case.WholeFile, TestCap, Names);
        ASSERT_TRUE(Applied) << Applied.error();
        EXPECT_TRUE(Applied.value().Output == Case.Output);
        EXPECT_EQ(Applied.value().KeptHeaderBytes, Case.KeptHeaderBytes);
    }
}

// The cap is on the file written: the header kept counts too.
TEST(RomPatch, TheOutputWithItsHeaderStaysWithinTheCap) {
    const TForms F;
    const Bytes Grown(4096, 0x33);
    const Bytes Ips = CreateIpsPatch(F.Image, Grown, "a", "b").value();
    const Bytes Bps = CreateBpsPatch(F.Image, Grown, "");
    const Bytes Headered = Concat({F.Header, F.Image});
    // Exactly enough and one byte short: 4,608 and 4,607.
    for (int64_t Cap : {int64_t{4096 + 512}, int64_t{4096 + 511}}) {
        SCOPED_TRACE(Cap);
        const bool Fits = Cap >= 4096 + 512;
        EXPECT_EQ(bool(ApplyIpsToRomFile(Headered, Ips, false, Cap, Names)), Fits);
        EXPECT_EQ(bool(ApplyBpsToRomFile(Headered, Bps, false, Cap, Names)), Fits);
        // Without a header the output is 4,096 bytes and fits under both caps, which shows that
        // the kept header alone tips the refusal above.
        EXPECT_TRUE(ApplyIpsToRomFile(F.Image, Ips, false, Cap, Names));
        EXPECT_TRUE(ApplyBpsToRomFile(F.Image, Bps, false, Cap, Names));
    }
}

}  // namespace
}  // namespace vormel
