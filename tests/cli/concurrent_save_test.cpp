// Two saves of one ROM at the same time, by two real vormel-map processes: they never run into
// each other. Whichever gets the file first saves; the other waits, then reads what the first left
// and saves its own change into it, so that both changes are in the file, on the rename path and
// on the in-place path (a ROM with a second hard link) alike. A save that waits too long refuses
// and writes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/internal_header.h"
#include "map/rom_layout.h"
#include "map/rom_save.h"
#include "support/child_process.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TChild;
using test::TTempDir;
using test::WriteFile;

std::vector<uint8_t> BytesOf(const TMapPlanes& Planes) {
    std::vector<uint8_t> Bytes(sizeof Planes);
    std::memcpy(Bytes.data(), &Planes, sizeof Planes);
    return Bytes;
}

// Another map than MakeVariedPlanes, so that two writes leave different files.
TMapPlanes OtherPlanes() {
    return test::MakePlanes([](int i) { return static_cast<uint8_t>((i * 13 + 5) & 0xFF); },
                            [](int i) { return static_cast<uint8_t>((i / 64) & 0xFF); });
}

// What one command makes of a ROM's bytes, computed here as the command computes it.
using TChange = std::vector<uint8_t> (*)(std::vector<uint8_t> Image);

std::vector<uint8_t> WriteVaried(std::vector<uint8_t> Image) {
    TEncodedBuffer Low{}, High{};
    return PlanSave(std::move(Image), test::MakeVariedPlanes(), "x", Low, High).value().Image;
}

std::vector<uint8_t> WriteOther(std::vector<uint8_t> Image) {
    TEncodedBuffer Low{}, High{};
    return PlanSave(std::move(Image), OtherPlanes(), "x", Low, High).value().Image;
}

std::vector<uint8_t> FixChecksum(std::vector<uint8_t> Image) {
    EXPECT_TRUE(FixInternalHeader(Image, "x"));
    return Image;
}

struct TScene {
    TTempDir Dir;
    std::string Rom = Dir.File("map.smc");
    std::string Varied = Dir.File("varied.bin");
    std::string Other = Dir.File("other.bin");
    std::vector<uint8_t> Old = test::BuildSaveTestRom(SizeClass512K, 0xFF);
    std::vector<std::string> Names{"map.smc", "other.bin", "varied.bin"};

    explicit TScene(bool InPlace) {
        WriteFile(Varied, BytesOf(test::MakeVariedPlanes()));
        WriteFile(Other, BytesOf(OtherPlanes()));
        Reset(InPlace);
    }

    // The ROM as it was, with a second hard link when InPlace, so that it is written in place.
    void Reset(bool InPlace) {
        std::filesystem::remove(Dir.File("link.smc"));
        WriteFile(Rom, Old);
        if (InPlace) std::filesystem::create_hard_link(Rom, Dir.File("link.smc"));
    }

    std::vector<std::string> NamesWith(bool InPlace) const {
        std::vector<std::string> All = Names;
        if (InPlace) All.insert(All.begin(), "link.smc");
        return All;
    }
};

std::unique_ptr<TChild> Start(const std::vector<std::string>& Arguments,
                              const std::string& StopAt = "", const std::string& LockWaitMs = "") {
    test::TChildStart Options;
    Options.Arguments = Arguments;
    if (!StopAt.empty()) Options.Environment.push_back({"VORMEL_TEST_STOP_AT", StopAt});
    if (!LockWaitMs.empty())
        Options.Environment.push_back({"VORMEL_TEST_LOCK_WAIT_MS", LockWaitMs});
    return std::make_unique<TChild>(VORMEL_MAP_BINARY, Options);
}

struct TCommandCase {
    const char* Name;
    std::vector<std::string> (*Arguments)(const TScene& Scene);
    TChange Change;
};

const TCommandCase WriteVariedCase{"write",
                                   [](const TScene& S) {
                                       return std::vector<std::string>{"write", S.Rom, S.Varied};
                                   },
                                   WriteVaried};
const TCommandCase WriteOtherCase{"write",
                                  [](const TScene& S) {
                                      return std::vector<std::string>{"write", S.Rom, S.Other};
                                  },
                                  WriteOther};
const TCommandCase ChecksumCase{"checksum --fix",
                                [](const TScene& S) {
                                    return std::vector<std::string>{"checksum", S.Rom, "--fix"};
                                },
                                FixChecksum};

TEST(ConcurrentSaves, TwoSavesStartedTogetherBothKeepTheirChange) {
    struct TPair {
        const TCommandCase& First;
        const TCommandCase& Second;
    };
    const TPair Pairs[] = {{ChecksumCase, WriteVariedCase}, {WriteVariedCase, WriteOtherCase}};
    constexpr int Repeats = 20;
    for (bool InPlace : {false, true}) {
        TScene Scene(InPlace);
        for (const TPair& Pair : Pairs) {
            SCOPED_TRACE(testing::Message() << (InPlace ? "in place: " : "renamed: ")
                                            << Pair.First.Name << " against " << Pair.Second.Name);
            // Either order of the two saves, each applied to the other's result.
            const std::vector<uint8_t> FirstThenSecond =
                Pair.Second.Change(Pair.First.Change(Scene.Old));
            const std::vector<uint8_t> SecondThenFirst =
                Pair.First.Change(Pair.Second.Change(Scene.Old));
            ASSERT_NE(FirstThenSecond, Pair.First.Change(Scene.Old));
            ASSERT_NE(SecondThenFirst, Pair.Second.Change(Scene.Old));
            int Lost = 0;
            for (int Try = 0; Try < Repeats; ++Try) {
                Scene.Reset(InPlace);
                auto A = Start(Pair.First.Arguments(Scene));
                auto B = Start(Pair.Second.Arguments(Scene));
                const test::TChildEnd EndA = A->Wait();
                const test::TChildEnd EndB = B->Wait();
                EXPECT_TRUE(EndA.ExitedWith(0)) << EndA.Describe();
                EXPECT_TRUE(EndB.ExitedWith(0)) << EndB.Describe();
                const std::vector<uint8_t> Now = ReadFile(Scene.Rom);
                Lost += Now != FirstThenSecond && Now != SecondThenFirst;
                EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.NamesWith(InPlace));
            }
            EXPECT_EQ(Lost, 0) << "of " << Repeats << " pairs, a change was lost";
        }
    }
}

// The first save holds the file (stopped just after it took the lock); a second one started then
// waits, and saves its change into the first one's result once that is done.
TEST(ConcurrentSaves, ASaveThatWaitsSavesIntoWhatTheFirstLeft) {
    for (bool InPlace : {false, true}) {
        for (const TCommandCase* Second : {&WriteOtherCase, &ChecksumCase}) {
            SCOPED_TRACE(testing::Message()
                         << (InPlace ? "in place, " : "renamed, ") << Second->Name);
            TScene Scene(InPlace);
            auto First = Start(WriteVariedCase.Arguments(Scene), "locked");
            ASSERT_TRUE(First->WaitUntilStopped()) << "the lock was never taken";
            auto Waiting = Start(Second->Arguments(Scene));
            // Not a condition of the result: a second save that starts late reads the first's
            // result all the same. The pause only makes it likely to be waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            First->Continue();
            const test::TChildEnd FirstEnd = First->Wait();
            const test::TChildEnd SecondEnd = Waiting->Wait();
            EXPECT_TRUE(FirstEnd.ExitedWith(0)) << FirstEnd.Describe();
            EXPECT_TRUE(SecondEnd.ExitedWith(0)) << SecondEnd.Describe();
            EXPECT_EQ(ReadFile(Scene.Rom), Second->Change(WriteVaried(Scene.Old)));
            EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.NamesWith(InPlace));
        }
    }
}

TEST(ConcurrentSaves, ASaveThatWaitsTooLongRefusesAndWritesNothing) {
    for (bool InPlace : {false, true}) {
        for (const TCommandCase* Second : {&WriteOtherCase, &ChecksumCase}) {
            SCOPED_TRACE(testing::Message()
                         << (InPlace ? "in place, " : "renamed, ") << Second->Name);
            TScene Scene(InPlace);
            auto First = Start(WriteVariedCase.Arguments(Scene), "locked");
            ASSERT_TRUE(First->WaitUntilStopped()) << "the lock was never taken";
            test::TChildStart Options;
            Options.Arguments = Second->Arguments(Scene);
            Options.StderrFile = Scene.Dir.File("stderr.txt");
            Options.Environment = {{"VORMEL_TEST_LOCK_WAIT_MS", "200"}};
            const test::TChildEnd Refused = test::RunChild(VORMEL_MAP_BINARY, Options);
            const std::string Said = test::ReadTextFile(Options.StderrFile);
            std::filesystem::remove(Options.StderrFile);
            EXPECT_TRUE(Refused.ExitedWith(1)) << Refused.Describe();
            EXPECT_EQ(Said, "vormel-map: Cannot save \"" + Scene.Rom +
                                "\": another program is saving it; nothing was written.\n");
            EXPECT_EQ(ReadFile(Scene.Rom), Scene.Old);
            EXPECT_EQ(ListFolder(Scene.Dir.Path()), Scene.NamesWith(InPlace));
            First->Continue();
            const test::TChildEnd FirstEnd = First->Wait();
            EXPECT_TRUE(FirstEnd.ExitedWith(0)) << FirstEnd.Describe();
            EXPECT_EQ(ReadFile(Scene.Rom), WriteVaried(Scene.Old));
        }
    }
}

}  // namespace
}  // namespace vormel
