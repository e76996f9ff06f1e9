// The session's tiles taken from an emulator's save state: the video memory found in the state,
// the character base chosen on the loaded map, and the map drawn again with the new tiles.
#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "formats/character_base_search.h"
#include "formats/internal_header.h"
#include "formats/save_state.h"
#include "formats/vram_dump.h"
#include "map/number_format.h"
#include "session/edit_session.h"
#include "session/session_reported.h"
#include "session/session_wording.h"

namespace vormel {

namespace {

// What to do when the bases draw the map alike: the command line takes the base or a screenshot.
std::string BaseHint(const std::string& StateName, const std::string& RomName) {
    return "Give the base yourself with: vormel-map graphics from-state " + StateName + " --rom " +
           RomName +
           " --base ADDR -o graphics.bin (or --screen SHOT.png, an "
           "emulator's screenshot of the map).";
}

}  // namespace

TSessionStatus TEditSession::TakeTilesFromState(std::span<const uint8_t> State,
                                                const std::string& StateName) {
    return Reported([&]() -> TSessionStatus {
        if (FRomLoaded != 1) return Ignored();
        try {
            Result<TStateVideoMemory> Memory = VideoMemoryFromSaveState(
                State, StateName, TStateRom{DeclaredCartridgeRam(LoadedRom)});
            if (!Memory) return Refusal(Memory.failure().Leaving(TRefusalKind::NothingLoaded));
            const TMapToDraw Map{FMapPlanes, FPaletteTable};
            Result<std::vector<TSmoothBase>> Measured =
                MeasureEveryBase(Memory.value().Vram, Map, StateName);
            if (!Measured) return Refusal(Measured.failure().Leaving(TRefusalKind::NothingLoaded));
            Result<uint32_t> Base = ChooseSmoothestBase(Measured.value(), StateName);
            if (!Base) {
                return Refusal(Error{Base.error(), TRefusalKind::NothingLoaded,
                                     BaseHint(StateName, LoadedName)});
            }
            Result<std::vector<uint8_t>> Tiles =
                TilesFromVram(Memory.value().Vram, Base.value(), StateName);
            if (!Tiles) return Refusal(Tiles.failure().Leaving(TRefusalKind::NothingLoaded));
            std::copy(Tiles.value().begin(), Tiles.value().end(), std::begin(FTileStore.Bytes));
            DrawMap();
            ChangedCells = WholeMap;
            ChangedState |= TSessionState::Tiles;
            return {TSessionOutcome::Done, "Took the tiles from " + StateName + " (" +
                                               Memory.value().Found + "), character base " +
                                               FormatHex(Base.value(), 4) +
                                               ", which draws the map most smoothly."};
        } catch (const std::bad_alloc&) {
            return Refusal(
                Error{"Not enough memory to read " + StateName + ".", TRefusalKind::NothingLoaded});
        }
    });
}

}  // namespace vormel
