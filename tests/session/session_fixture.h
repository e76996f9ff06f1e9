#pragma once
// A session as the editor holds it, with a ROM of varied cells and its graphics.bin loaded, for
// the tests of the session's commands: from a fresh folder, or from bytes where no file is
// needed (and the web build runs the tests too).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/edit_session.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "support/tile_entries.h"

namespace vormel::test {

inline std::vector<uint8_t> TestGraphics(int Seed) {
    std::vector<uint8_t> Bytes(TileStoreSize);
    for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = static_cast<uint8_t>((i / 7 + Seed) % 16);
    return Bytes;
}

inline TRomRecipe BigRecipe() {
    TRomRecipe Recipe;
    Recipe.Size = 0x100200;
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < 17; ++k) Recipe.PaletteWords[Row][k] = uint16_t(0x0421 * (k + 1) + Row);
    }
    return Recipe;
}

// A session as the editor holds it, with a ROM loaded from a fresh folder.
class EditSessionTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Rom = Dir.File("map.smc");
    TMapPlanes Loaded = MakeVariedPlanes();
    std::unique_ptr<TEditSession> Session = std::make_unique<TEditSession>();

    void SetUp() override {
        WriteFile(Rom, BuildRomWithPlanes(BigRecipe(), Loaded));
        WriteFile(Dir.File("graphics.bin"), TestGraphics(0));
        Session->CreateMapSurface();
        ASSERT_TRUE(Session->Load(Rom).Done());
    }
    uint8_t High(int Col, int Row) const {
        return Session->MapPlanes().MapHigh[CellIndex(Col, Row)];
    }
    uint8_t Low(int Col, int Row) const { return Session->MapPlanes().MapLow[CellIndex(Col, Row)]; }
};

// A session with the same ROM and tiles loaded from bytes. SetUp starts a new session each time.
class BytesLoadedSessionTest : public ::testing::Test {
protected:
    TMapPlanes Loaded;
    std::unique_ptr<TEditSession> Session;

    void SetUp() override {
        Loaded = MakeVariedPlanes();
        Session = std::make_unique<TEditSession>();
        Session->CreateMapSurface();
        ASSERT_TRUE(Session
                        ->LoadBytes(BuildRomWithPlanes(BigRecipe(), Loaded), "map.smc",
                                    TestGraphics(0), "graphics.bin")
                        .Done());
    }
};

}  // namespace vormel::test
