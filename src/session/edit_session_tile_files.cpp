// The session's tiles from a save state file on disk, and the tiles written out as graphics.bin.
#include <string>
#include <vector>

#include "formats/save_state.h"
#include "io/core_path.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "render/graphics_file.h"
#include "session/edit_session.h"
#include "session/graphics_location.h"
#include "session/session_reported.h"
#include "session/session_wording.h"

namespace vormel {

// Without a loaded ROM the command is ignored before the file is opened. TakeTilesFromState runs
// its own Reported inside this one, and CommandDepth counts the nesting, so the observers are told
// once, when the outermost command ends.
TSessionStatus TEditSession::TakeTilesFromStateFile(const std::string& StateName) {
    return Reported([&]() -> TSessionStatus {
        if (FRomLoaded != 1) return Ignored();
        Result<std::vector<uint8_t>> State = ReadWholeFile(StateName, SaveStateCap);
        if (!State) return Refusal(State.failure().Leaving(TRefusalKind::NothingLoaded));
        return TakeTilesFromState(State.value(), StateName);
    });
}

// Names the ROM's own folder even when the tiles were found in the current folder, hence RomFolder
// and not Folder. Empty before a load.
std::string TEditSession::GraphicsBesideRom() const {
    if (FRomLoaded != 1) return {};
    return CoreName(
        (CorePath(LocateGraphics(LoadedName).RomFolder) / GraphicsFileName).make_preferred());
}

TSessionStatus TEditSession::WriteTiles(const std::string& FileName) {
    return Reported([&]() -> TSessionStatus {
        // The store's bytes are handed over as they stand, 64 to a tile.
        if (Status Written = WriteOutputFile(FileName, FTileStore.Bytes); !Written) {
            return Refusal(Written.failure());
        }
        return {TSessionOutcome::Done, "Wrote the tiles into " + FileName + "."};
    });
}

}  // namespace vormel
