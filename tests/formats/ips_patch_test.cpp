/*
 * Checks the writing and the applying of IPS patches against each other and against patches
 * spelled out byte by byte. In a round trip, Create makes a patch from a source and a target,
 * ApplyIpsPatch puts it on the same source, and the result must equal the target. The exact-byte
 * tables fix choices that a round trip can't see, such as when to merge two records or to use a
 * run. Refusals are checked by searching the error text for the reason. The tests share only
 * constants, so they can run in any order.
 */
#include "formats/ips_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "patch_test_pairs.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;

// 16 MiB plus 512 bytes: the largest result IPS can address stays below it, so a refusal under
// this cap has some other cause.
constexpr int64_t TestCap = 0x1000200;
const TPatchNames Names{"original.smc", "edit.ips"};

using test::Concat;
using test::Counting;

const Bytes Magic = {'P', 'A', 'T', 'C', 'H'};
const Bytes End = {'E', 'O', 'F'};

// Fixes the two names that refusals quote; RefusesTargetsItCannotDescribe looks for "edited.smc"
// in the message, so a change here has to be made there too.
Result<Bytes> Create(const Bytes& Source, const Bytes& Target) {
    return CreateIpsPatch(Source, Target, "original.smc", "edited.smc");
}

// Patches written out byte for byte: what the writer makes, and what applying them gives.
TEST(IpsPatch, HandMadePatches) {
    struct TCase {
        const char* What;
        Bytes Source;
        Bytes Target;
        Bytes Patch;
    };
    Bytes OneChanged = Counting(1, 8);
    OneChanged[3] = 0xEE;
    // A record costs five bytes before its data: three of offset and two of length, both high byte
    // first. Carrying five equal bytes along thus costs as much as a second header, and the tie
    // goes to one record. With six equal bytes, two records take 12 bytes where one would take 13.
    Bytes TwoClose = Counting(1, 16);
    TwoClose[2] = 0xA0;
    TwoClose[8] = 0xA1;  // five equal bytes between: one record
    Bytes TwoApart = Counting(1, 16);
    TwoApart[2] = 0xA0;
    TwoApart[9] = 0xA1;  // six equal bytes between: two records
    Bytes Run = Counting(1, 32);
    // Positions 4 to 23 make 20 equal bytes, 0x14. A run record holds a length of zero, a two-byte
    // count and the value, eight bytes in all where a plain record would need 25. For three bytes
    // both forms take eight, and the last case expects the plain one.
    std::fill(Run.begin() + 4, Run.begin() + 24, 0xAA);
    const TCase Cases[] = {
        {"empty patch", Counting(1, 8), Counting(1, 8), Concat({Magic, End})},
        {"one changed byte", Counting(1, 8), OneChanged,
         Concat({Magic, {0x00, 0x00, 0x03, 0x00, 0x01, 0xEE}, End})},
        {"two changes close together", Counting(1, 16), TwoClose,
         Concat({Magic, {0x00, 0x00, 0x02, 0x00, 0x07, 0xA0, 4, 5, 6, 7, 8, 0xA1}, End})},
        {"two changes apart", Counting(1, 16), TwoApart,
         Concat({Magic,
                 {0x00, 0x00, 0x02, 0x00, 0x01, 0xA0},
                 {0x00, 0x00, 0x09, 0x00, 0x01, 0xA1},
                 End})},
        {"a run", Counting(1, 32), Run,
         Concat({Magic, {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x14, 0xAA}, End})},
        {"a grown file: its zero tail as a run record", Counting(1, 4),
         Concat({Counting(1, 4), Bytes(20, 0x00)}),
         Concat({Magic, {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x14, 0x00}, End})},
        {"a grown file with a short tail", Counting(1, 4), Concat({Counting(1, 4), {0, 0, 0}}),
         Concat({Magic, {0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00}, End})},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<Bytes> Made = Create(Case.Source, Case.Target);
        ASSERT_TRUE(Made) << Made.error();
        EXPECT_EQ(Made.value(), Case.Patch);
        // Applies the bytes from the table, not those in Made, so the reader is tested on its own
        // even when the writer's output differs.
        Result<Bytes> Applied = ApplyIpsPatch(Case.Source, Case.Patch, TestCap, Names);
        ASSERT_TRUE(Applied) << Applied.error();
        EXPECT_EQ(Applied.value(), Case.Target);
    }
}

// Offset 0x454F46 reads as "EOF": a record there starts one byte earlier instead.
TEST(IpsPatch, NoRecordStartsAtTheEofOffset) {
    // Reaches past the longest change, which ends before 0x454F46 + 20 = 0x454F5A, so no case
    // grows the file.
    const Bytes Source(0x454F80, 0x00);
    struct TCase {
        const char* What;
        size_t First;
        size_t Count;
        uint8_t Value;
        Bytes Records;
    };
    // Stepping back one byte takes in the unchanged zero at 0x454F45, so the first record carries
    // 00 77. In the run case the other 19 bytes, 0x13, follow as a run record at 0x454F47. The
    // last case starts at 0x454F44 and merely covers the offset, which is harmless: "EOF" counts
    // only where a record would start.
    const TCase Cases[] = {
        {"one byte", 0x454F46, 1, 0x77, {0x45, 0x4F, 0x45, 0x00, 0x02, 0x00, 0x77}},
        {"a run from there",
         0x454F46,
         20,
         0x77,
         {0x45, 0x4F, 0x45, 0x00, 0x02, 0x00, 0x77,          // the byte before and the first
          0x45, 0x4F, 0x47, 0x00, 0x00, 0x00, 0x13, 0x77}},  // the rest of the run
        {"a record that only reaches it",
         0x454F44,
         3,
         0x77,
         {0x45, 0x4F, 0x44, 0x00, 0x03, 0x77, 0x77, 0x77}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Bytes Target = Source;
        std::fill_n(Target.begin() + Case.First, Case.Count, Case.Value);
        Result<Bytes> Made = Create(Source, Target);
        ASSERT_TRUE(Made) << Made.error();
        EXPECT_EQ(Made.value(), Concat({Magic, Case.Records, End}));
        Result<Bytes> Applied = ApplyIpsPatch(Source, Made.value(), TestCap, Names);
        ASSERT_TRUE(Applied) << Applied.error();
        EXPECT_TRUE(Applied.value() == Target);
    }
}

TEST(IpsPatch, LongStretchesSplitIntoRecordsOf65535Bytes) {
    const Bytes Source(0x20000, 0x00);
    Bytes Target = Source;
    // The values 1 to 7 in turn never equal the zero source, and no two neighbours are alike.
    // Neither an equal gap nor a run can break the stretch, so only the two-byte length field
    // does.
    for (size_t i = 0; i < 70000; ++i) Target[i] = static_cast<uint8_t>(1 + i % 7);
    Result<Bytes> Made = Create(Source, Target);
    ASSERT_TRUE(Made) << Made.error();
    const Bytes& Patch = Made.value();
    // "PATCH", a full record of 65,535 bytes, a second with the remaining 4,465, then "EOF":
    // 70,018 bytes.
    ASSERT_EQ(Patch.size(), 5 + (5 + 65535) + (5 + 70000 - 65535) + 3);
    EXPECT_EQ(Bytes(Patch.begin() + 5, Patch.begin() + 10), (Bytes{0x00, 0x00, 0x00, 0xFF, 0xFF}));
    Result<Bytes> Applied = ApplyIpsPatch(Source, Patch, TestCap, Names);
    ASSERT_TRUE(Applied);
    EXPECT_TRUE(Applied.value() == Target);
}

TEST(IpsPatch, RoundTripsOnSavedRoms) {
    for (const test::TPatchPair& Pair : test::SavedRomPairs()) {
        SCOPED_TRACE(Pair.What);
        Result<Bytes> Made = Create(Pair.Original, Pair.Edited);
        ASSERT_TRUE(Made) << Made.error();
        Result<Bytes> Applied = ApplyIpsPatch(Pair.Original, Made.value(), TestCap, Names);
        ASSERT_TRUE(Applied) << Applied.error();
        EXPECT_TRUE(Applied.value() == Pair.Edited);
        // IPS has no copies: a stream moved or shifted by a save goes out whole, with the bytes
        // that happen to be equal among it.
        const size_t Changed = test::ChangedBytes(Pair.Original, Pair.Edited);
        // Bounds the size without fixing the bytes. Capping the count at 20,000 matters for the
        // grown files: however long the added tail, the patch must stay within 40,300 bytes, which
        // plain records for hundreds of thousands of bytes could not do.
        EXPECT_LE(Made.value().size(), 2 * std::min<size_t>(Changed, 20000) + 300) << Changed;
    }
}

TEST(IpsPatch, RefusesTargetsItCannotDescribe) {
    // ApplyIpsPatch accepts a shortening length after "EOF", but the writer does not make one: it
    // refuses and points to BPS.
    Result<Bytes> Shorter = Create(Counting(1, 8), Counting(1, 7));
    ASSERT_FALSE(Shorter);
    EXPECT_NE(Shorter.error().find("\"edited.smc\" (7 bytes) is shorter"), std::string::npos)
        << Shorter.error();
    EXPECT_NE(Shorter.error().find("BPS"), std::string::npos);

    const Bytes Source(16, 0);
    EXPECT_TRUE(Create(Source, Bytes(0x1000000, 0)));  // its last byte at offset 0xFFFFFF
    // One byte more would lie at offset 0x1000000, which does not fit in a record's three offset
    // bytes.
    Result<Bytes> Larger = Create(Source, Bytes(0x1000001, 0));
    ASSERT_FALSE(Larger);
    EXPECT_NE(Larger.error().find("16 MiB"), std::string::npos) << Larger.error();
    EXPECT_NE(Larger.error().find("Make a BPS patch"), std::string::npos) << Larger.error();
}

TEST(IpsPatch, RefusesWithTheReason) {
    struct TCase {
        const char* What;
        Bytes Patch;
        int64_t Cap;
        std::string Message;
    };
    // Patch byte 5 in the messages is the first one after "PATCH", counted from zero. The two
    // cases past 16 MiB end one byte over, at 0x1000001 (0xFFFFFF + 2 and 0xFFFF00 + 0x101), and
    // get a cap of 32 MiB so that the cap can't be what refuses them.
    const TCase Cases[] = {
        {"no IPS patch", {'B', 'P', 'S', '1'}, TestCap, "it is no IPS patch"},
        {"no EOF", Concat({Magic, {0x00, 0x00, 0x01, 0x00, 0x01, 0x55}}), TestCap,
         "ends without \"EOF\""},
        {"nothing after PATCH", Magic, TestCap, "ends without \"EOF\""},
        {"a record header cut short", Concat({Magic, {0x00, 0x00, 0x01, 0x00}}), TestCap,
         "the record at patch byte 5 ends with the file"},
        {"record bytes cut short", Concat({Magic, {0x00, 0x00, 0x01, 0x00, 0x04, 1, 2}}), TestCap,
         "the record of 4 bytes at patch byte 5"},
        {"a run record cut short", Concat({Magic, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04}}),
         TestCap, "the run record at patch byte 5"},
        {"a run of no bytes",
         Concat({Magic, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x55}, End}), TestCap,
         "repeats its value 0 times"},
        {"a record past 16 MiB", Concat({Magic, {0xFF, 0xFF, 0xFF, 0x00, 0x02, 1, 2}, End}),
         0x2000000, "reaches past 16 MiB"},
        {"a run past 16 MiB",
         Concat({Magic, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x01, 0x55}, End}), 0x2000000,
         "reaches past 16 MiB"},
        {"a file larger than the cap", Concat({Magic, {0x00, 0x01, 0x00, 0x00, 0x01, 0x55}, End}),
         0x100, "257 bytes long, larger than the largest ROM file accepted (256 bytes)"},
        {"bytes after EOF", Concat({Magic, End, {0x00}}), TestCap,
         "it goes on for 1 byte after its \"EOF\""},
        {"a length after EOF longer than the result", Concat({Magic, End, {0x00, 0x00, 0x11}}),
         TestCap, "is longer than the result"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<Bytes> Applied = ApplyIpsPatch(Counting(1, 16), Case.Patch, Case.Cap, Names);
        ASSERT_FALSE(Applied);
        EXPECT_NE(Applied.error().find("\"edit.ips\""), std::string::npos) << Applied.error();
        EXPECT_NE(Applied.error().find(Case.Message), std::string::npos) << Applied.error();
    }
}

TEST(IpsPatch, AppliesRecordsPastTheEndAndALengthAfterEof) {
    // A record after the end fills the gap with zeros; a 3-byte length after "EOF" shortens.
    const Bytes Grown = Concat({Magic, {0x00, 0x00, 0x12, 0x00, 0x01, 0x55}, End});
    // Offset 0x12 is 18, two past the end of the 16-byte source: bytes 16 and 17 become zero and
    // the result is 19 bytes long.
    Result<Bytes> Applied = ApplyIpsPatch(Counting(1, 16), Grown, TestCap, Names);
    ASSERT_TRUE(Applied) << Applied.error();
    EXPECT_EQ(Applied.value(), Concat({Counting(1, 16), {0x00, 0x00, 0x55}}));

    const Bytes Shortened = Concat({Magic, End, {0x00, 0x00, 0x0A}});
    Applied = ApplyIpsPatch(Counting(1, 16), Shortened, TestCap, Names);
    ASSERT_TRUE(Applied) << Applied.error();
    EXPECT_EQ(Applied.value(), Counting(1, 10));
}

}  // namespace
}  // namespace vormel
