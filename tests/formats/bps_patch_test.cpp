/*
 * Checks the BPS number coding, the patches CreateBpsPatch writes and how ApplyBpsPatch carries
 * them out or refuses them. Patches written by hand fix the exact bytes in both directions, while
 * Sealed completes hand-written bodies with matching checksums so that a fault in the actions is
 * reached at all. Pairs of saved ROMs then go through writer and reader in turn. Applying a patch
 * always takes the source, the patch, a size limit for the target and the names used in messages.
 */
#include "formats/bps_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/crc32.h"
#include "patch_test_pairs.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;

// Size limit for the tests that are not about the limit itself. The oversized case declares
// 16,793,599 bytes against the 16,777,728 allowed here.
constexpr int64_t TestCap = 0x1000200;
// The names that messages give to the source and the patch; the refusal tests search for both.
const TPatchNames Names{"original.smc", "edit.bps"};

using test::Concat;
using test::Counting;

TEST(BpsNumber, SevenBitGroupsWithOneEncodingEach) {
    struct TCase {
        uint64_t Value;
        Bytes Encoded;
    };
    // Seven bits go into each byte, lowest group first, and 0x80 marks the last byte. One is
    // subtracted before each further group, so no value has two encodings: 128 leaves 0 in the
    // first byte and 1 above it, which becomes 0, giving 00 80. The pairs 127/128, 16511/16512 and
    // 2113663/2113664 are the edges where a number grows by one byte.
    const TCase Cases[] = {
        {0, {0x80}},
        {1, {0x81}},
        {127, {0xFF}},
        {128, {0x00, 0x80}},
        {129, {0x01, 0x80}},
        {16511, {0x7F, 0xFF}},
        {16512, {0x00, 0x00, 0x80}},
        {2113663, {0x7F, 0x7F, 0xFF}},
        {2113664, {0x00, 0x00, 0x00, 0x80}},
    };
    for (const TCase& Case : Cases) {
        Bytes Out;
        AppendBpsNumber(Out, Case.Value);
        EXPECT_EQ(Out, Case.Encoded) << Case.Value;
        size_t Position = 0;
        EXPECT_EQ(ReadBpsNumber(Out, Position), Case.Value);
        // The reader must stop right behind the number, because the next field of a patch starts
        // there.
        EXPECT_EQ(Position, Out.size());
    }
}

TEST(BpsNumber, CutShortOrTooLongIsNoNumber) {
    size_t Position = 0;
    // Neither byte has 0x80 set, so the input ends before the number does.
    EXPECT_FALSE(ReadBpsNumber(Bytes{0x00, 0x7F}, Position));
    Position = 0;
    EXPECT_FALSE(ReadBpsNumber(Bytes(9, 0x00), Position));  // nine groups and no last byte
    Position = 0;
    EXPECT_FALSE(ReadBpsNumber(Bytes{}, Position));
}

// Patches written out byte for byte: what the writer makes, and what applying them gives.
TEST(BpsPatch, HandMadePatches) {
    // A patch is "BPS1", the source, target and metadata sizes, the metadata, the actions and
    // three CRC32 values stored low byte first: source, target and the patch up to that point. An
    // action is the number (length - 1) * 4 + kind, where kind 0 is SourceRead, 1 TargetRead, 2
    // SourceCopy and 3 TargetCopy. 0x8C stands for 12, hence SourceRead of 4 bytes.
    struct TCase {
        const char* What;
        Bytes Source;
        Bytes Target;
        std::string Note;
        Bytes Patch;
    };
    Bytes OneChanged = Counting(1, 10);
    OneChanged[4] = 0xEE;
    // Copies add an offset with its sign in the lowest bit, so 0x88 means 8 and moves by +4. In
    // the run only 5 target bytes exist when 15 are copied from offset 4, so copying must go byte
    // by byte and reuse what it has just written. For 127 bytes the action number is 126 * 4 + 3 =
    // 507, which is coded as 7B 82.
    const TCase Cases[] = {
        {"empty patch",
         {},
         {},
         "",
         {'B', 'P', 'S', '1', 0x80, 0x80, 0x80,  // sizes 0, 0, no metadata
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x93, 0x1F, 0xD8, 0x5E}},
        {"one changed byte", Counting(1, 10), OneChanged, "", {'B',  'P',  'S',  '1',  0x8A, 0x8A,
                                                               0x80,
                                                               0x8C,        // SourceRead 4
                                                               0x81, 0xEE,  // TargetRead 1
                                                               0x90,        // SourceRead 5
                                                               0x7B, 0x57, 0x20, 0x25, 0x3A, 0xBC,
                                                               0xA3, 0x59, 0xC6, 0xB0, 0x57, 0x04}},
        {"a run",
         Bytes(24, 0x11),
         Concat({Bytes(4, 0x11), Bytes(16, 0xAA), Bytes(4, 0x11)}),
         "",
         {'B',  'P',  'S',  '1',  0x98, 0x98, 0x80,
          0x8C,        // SourceRead 4
          0x81, 0xAA,  // TargetRead 1: the run's first byte
          0xBB, 0x88,  // TargetCopy 15 from target offset +4, overlapping itself
          0x8C,        // SourceRead 4
          0xAA, 0xEC, 0x1A, 0x39, 0xA5, 0x75, 0x86, 0x7E, 0xF9, 0x51, 0x8F, 0x65}},
        {"a grown file",
         Counting(1, 8),
         Concat({Counting(1, 8), Bytes(24, 0x00)}),
         "",
         {'B',  'P',  'S',  '1',  0x88, 0xA0, 0x80,
          0x9C,        // SourceRead 8
          0x81, 0x00,  // TargetRead 1
          0xDB, 0x90,  // TargetCopy 23 from +8
          0xC5, 0x88, 0xCA, 0x3F, 0x53, 0x7A, 0x23, 0xA9, 0x0A, 0xA9, 0x9B, 0x97}},
        {"a stretch moved",
         Concat({Counting(1, 32), Bytes(32, 0x00)}),
         Concat({Bytes(32, 0x00), Counting(1, 32)}),
         "",
         {'B',  'P',  'S',  '1',  0xC0, 0xC0, 0x80, 0x81, 0x00,  // TargetRead 1
          0xFB, 0x80,                                            // TargetCopy 31 from +0
          0xFE, 0x80,                                            // SourceCopy 32 from source +0
          0xE8, 0x7B, 0x30, 0xA7, 0xBE, 0xDA, 0x61, 0xEB, 0xDC, 0x1F, 0x82, 0x44}},
        {"numbers at a 7-bit boundary",
         {},
         Bytes(128, 0x00),
         "",
         {'B',  'P',  'S',  '1',  0x80, 0x00, 0x80, 0x80,  // target size 128 takes two bytes
          0x81, 0x00,                                      // TargetRead 1
          0x7B, 0x82, 0x80,                                // TargetCopy 127 (number 507) from +0
          0x00, 0x00, 0x00, 0x00, 0x9D, 0xFA, 0xA8, 0xC2, 0x93, 0xFF, 0x5B, 0x52}},
        {"a note as metadata", {1, 2, 3, 4}, {1, 2, 3, 4}, "hi", {'B',  'P',  'S',  '1',  0x84,
                                                                  0x84, 0x82, 'h',  'i',
                                                                  0x8C,  // SourceRead 4
                                                                  0xCD, 0xFB, 0x3C, 0xB6, 0xCD,
                                                                  0xFB, 0x3C, 0xB6, 0x18, 0x98,
                                                                  0x4E, 0x30}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Compares the patch byte for byte, so a different but equally valid choice of actions
        // fails as well. The patch applied next is the hand-written one, which tests the reader
        // independently of the writer.
        EXPECT_EQ(CreateBpsPatch(Case.Source, Case.Target, Case.Note), Case.Patch);
        Result<TBpsResult> Applied = ApplyBpsPatch(Case.Source, Case.Patch, TestCap, Names);
        ASSERT_TRUE(Applied) << Applied.error();
        EXPECT_EQ(Applied.value().Target, Case.Target);
        EXPECT_EQ(Applied.value().Metadata, Case.Note);
    }
}

// A patch body completed with the source's and target's CRCs and its own, so that only the
// action under test is wrong.
Bytes Sealed(Bytes Body, const Bytes& Source, uint32_t TargetCrc) {
    // Append adds to Body itself, and the order of the three calls matters: the last CRC must
    // cover the actions and also the two CRCs before it. Callers pass 0 as TargetCrc where the
    // patch is refused before the finished target is checked.
    auto Append = [&](uint32_t Value) {
        for (int Shift = 0; Shift < 32; Shift += 8)
            Body.push_back(static_cast<uint8_t>(Value >> Shift));
    };
    Append(Crc32(Source));
    Append(TargetCrc);
    Append(Crc32(Body));
    return Body;
}

TEST(BpsPatch, CopiesFromBothCursorsOfOtherWriters) {
    // Cursor moves back and forth as other tools write them.
    const Bytes Source = {10, 20, 30, 40, 50, 60};
    const Bytes Target = {50, 60, 10, 20, 50, 60, 10};
    // The first copy takes 50, 60 from offset 4 and leaves the source cursor at 6. 0x8D is 13:
    // odd, so negative, and 6 back to offset 0 for 10, 20. The target cursor is separate and still
    // at 0, so the last copy repeats 50, 60, 10.
    const Bytes Patch = Sealed(
        {
            'B', 'P', 'S', '1', 0x86, 0x87, 0x80, 0x86, 0x88,  // SourceCopy 2 from source +4
            0x86, 0x8D,  // SourceCopy 2 from source -6 (back to 0)
            0x8B, 0x80,  // TargetCopy 3 from target +0
        },
        Source, Crc32(Target));
    Result<TBpsResult> Applied = ApplyBpsPatch(Source, Patch, TestCap, Names);
    ASSERT_TRUE(Applied) << Applied.error();
    EXPECT_EQ(Applied.value().Target, Target);
}

TEST(BpsPatch, RoundTripsOnSavedRoms) {
    for (const test::TPatchPair& Pair : test::SavedRomPairs()) {
        SCOPED_TRACE(Pair.What);
        const Bytes Patch = CreateBpsPatch(Pair.Original, Pair.Edited, "");
        Result<TBpsResult> Applied = ApplyBpsPatch(Pair.Original, Patch, TestCap, Names);
        ASSERT_TRUE(Applied) << Applied.error();
        // Comparing inside EXPECT_TRUE keeps a failure from printing whole ROM images.
        EXPECT_TRUE(Applied.value().Target == Pair.Edited);
        // Each pair is a save of one map: the new streams are mostly the old streams' bytes,
        // found by source copies wherever the save put them, and the rest are zero runs.
        EXPECT_LE(Patch.size(), 200u)
            << "changed bytes: " << test::ChangedBytes(Pair.Original, Pair.Edited);
    }
}

TEST(BpsPatch, RefusesWithTheReason) {
    const Bytes Source = Counting(1, 16);
    Bytes Edited = Source;
    Edited[7] = 0;
    const Bytes Good = CreateBpsPatch(Source, Edited, "");
    // Used by the last case, where 0xBC reads all 16 source bytes unchanged. The result then has
    // the source's CRC and not this one.
    const uint32_t EditedCrc = Crc32(Edited);
    struct TCase {
        const char* What;
        Bytes Source;
        Bytes Patch;
        std::string Message;
    };
    Bytes Flipped = Good;
    // The header takes seven bytes, so byte 8 lies among the actions. The patch's own CRC no
    // longer matches, and that is reported before any action is looked at.
    Flipped[8] ^= 0x01;
    Bytes Truncated(Good.begin(), Good.end() - 1);
    // A source and a target of 16 bytes each and no metadata. The cases add only actions to it.
    const Bytes Header = {'B', 'P', 'S', '1', 0x90, 0x90, 0x80};
    // Each sealed body breaks one rule. 0xC0 is a SourceRead of 17 bytes into a target of 16; 0xBD
    // asks for 16 literal bytes where 2 follow. 0x82 0x83 moves the source cursor to -1, and 0x86
    // 0x9E copies 2 bytes from offset 15, one too many. 0x80 0x83 0x84 makes one target byte and
    // then copies from offset 2. In the cut offset, 0x00 promises another byte, and the checksums
    // behind it must not be read as that byte.
    const TCase Cases[] = {
        {"no BPS patch", Source, {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}, "it is no BPS patch"},
        {"shorter than any patch", Source, {'B', 'P', 'S', '1', 0x80}, "cut short"},
        {"a flipped byte", Source, Flipped, "damaged or cut short"},
        {"cut short by one byte", Source, Truncated, "damaged or cut short"},
        {"another source of the same size", Counting(2, 16), Good,
         "this patch is for another file: it expects a source of 16 bytes with CRC32 0x"},
        {"another source of another size", Counting(1, 17), Good, "but \"original.smc\" is 17"},
        {"a target larger than the cap", Source,
         Sealed({'B', 'P', 'S', '1', 0x90, 0x7F, 0x7E, 0x7F, 0x86, 0x80}, Source, 0),
         "larger than the largest ROM file accepted"},
        {"metadata past the end", Source, Sealed({'B', 'P', 'S', '1', 0x90, 0x90, 0x85}, Source, 0),
         "metadata of 5 bytes runs past the end"},
        {"SourceRead past the source", Counting(1, 4),
         Sealed({'B', 'P', 'S', '1', 0x84, 0x88, 0x80, 0x9C}, Counting(1, 4), 0),
         "reads past the end of the source"},
        {"a write past the target", Source, Sealed(Concat({Header, {0xC0}}), Source, 0),
         "writes past the end of the target"},
        {"TargetRead past the patch", Source, Sealed(Concat({Header, {0xBD, 1, 2}}), Source, 0),
         "reads past the end of the patch"},
        {"SourceCopy before the source", Source, Sealed(Concat({Header, {0x82, 0x83}}), Source, 0),
         "outside the source"},
        {"SourceCopy past the source", Source, Sealed(Concat({Header, {0x86, 0x9E}}), Source, 0),
         "reads past the end of the source"},
        {"TargetCopy of bytes not made yet", Source,
         Sealed(Concat({Header, {0x83, 0x80}}), Source, 0), "target bytes not made yet"},
        {"TargetCopy past the target made", Source,
         Sealed(Concat({Header, {0x80, 0x83, 0x84}}), Source, 0), "outside the target made so far"},
        {"an offset cut off", Source, Sealed(Concat({Header, {0x83, 0x00}}), Source, 0),
         "offset that cannot be read"},
        {"actions that end early", Source, Sealed(Concat({Header, {0x8C}}), Source, 0),
         "make 4 of the 16 bytes"},
        {"a result with another CRC", Source, Sealed(Concat({Header, {0xBC}}), Source, EditedCrc),
         "the result has the CRC32"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TBpsResult> Applied = ApplyBpsPatch(Case.Source, Case.Patch, TestCap, Names);
        ASSERT_FALSE(Applied);
        EXPECT_NE(Applied.error().find("\"edit.bps\""), std::string::npos) << Applied.error();
        EXPECT_NE(Applied.error().find(Case.Message), std::string::npos) << Applied.error();
    }
}

TEST(BpsPatch, AnotherFileNamesBothCrcs) {
    const Bytes Source = Counting(1, 16);
    const Bytes Other = Counting(2, 16);
    // Source and Other have the same length, so only their CRCs tell them apart and the message
    // has to give both.
    const Bytes Patch = CreateBpsPatch(Source, Bytes(16, 0), "");
    Result<TBpsResult> Applied = ApplyBpsPatch(Other, Patch, TestCap, Names);
    ASSERT_FALSE(Applied);
    char Expected[16], Actual[16];
    // The buffer needs 11 characters: "0x", eight digits and the closing zero. The case of the
    // digits and the leading zeros must match the message, as it is searched as plain text.
    std::snprintf(Expected, sizeof Expected, "0x%08X", Crc32(Source));
    std::snprintf(Actual, sizeof Actual, "0x%08X", Crc32(Other));
    EXPECT_NE(Applied.error().find(Expected), std::string::npos) << Applied.error();
    EXPECT_NE(Applied.error().find(Actual), std::string::npos) << Applied.error();
}

TEST(BpsPatch, TargetAtTheCapIsAccepted) {
    const Bytes Source(16, 0x11);
    const Bytes Target(64, 0x22);
    const Bytes Patch = CreateBpsPatch(Source, Target, "");
    // The limit is inclusive: a target of 64 bytes passes at 64 and is refused at 63.
    EXPECT_TRUE(ApplyBpsPatch(Source, Patch, 64, Names));
    Result<TBpsResult> Refused = ApplyBpsPatch(Source, Patch, 63, Names);
    ASSERT_FALSE(Refused);
    EXPECT_NE(Refused.error().find("64 bytes, larger than"), std::string::npos) << Refused.error();
}

}  // namespace
}  // namespace vormel
