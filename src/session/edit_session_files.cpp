// The session's loads and saves of files on disk: the files are read and written here, the rest
// goes through the part every load and save shares (edit_session.cpp). The web build, having no
// files, leaves this part out.
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "io/core_path.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "map/crc32.h"
#include "map/rom_layout.h"
#include "map/rom_read.h"
#include "map/rom_save.h"
#include "render/graphics_file.h"
#include "session/edit_session.h"
#include "session/graphics_location.h"
#include "session/session_reported.h"
#include "session/session_wording.h"

namespace vormel {

namespace {

// The lines under a refusal of graphics.bin: where it is looked for, and how a user who has none
// makes one.
std::string GraphicsHelp(const TGraphicsLocation& Location) {
    return "\n" + GraphicsSearchLine(Location) +
           "\nMake one from an emulator's save state taken while the map is on screen: vormel-map "
           "graphics from-state STATE --rom ROM -o graphics.bin beside the ROM (or from-vram, "
           "from-4bpp, from-png), see \"Using your own ROM\" in the README.";
}

// graphics.bin of the load of RomName, or the refusal. One shorter than the tile store would
// fill only its start and leave the rest of the tiles as they were: a partial load that looks
// complete. It is refused instead.
Result<TGraphicsFile> ReadEditorGraphics(const TGraphicsLocation& Location) {
    Result<TGraphicsFile> Graphics = ReadGraphicsFile(Location.FileName, GraphicsFileName);
    if (!Graphics) {
        Error Refused = Graphics.failure();
        Refused.Hint = GraphicsHelp(Location);
        return Refused;
    }
    if (Graphics.value().HoldsAllTiles()) return Graphics;
    return ShortGraphicsRefusal(std::string(GraphicsFileName) + " in " + Location.Folder,
                                Graphics.value().FileSize, GraphicsHelp(Location));
}

// The map in memory is all zero until a load: written, it would wipe the file's map.
TSessionStatus NothingLoaded(const std::string& FileName) {
    return Refusal(Error{"No ROM is loaded, so there is no map to write into " + FileName + ".",
                         TRefusalKind::NothingWritten});
}

}  // namespace

bool TEditSession::IsLoadedRom(const std::string& FileName) const {
    return FRomLoaded == 1 && IsSameFile(FileName, LoadedName);
}

TSessionStatus TEditSession::Load(const std::string& RomName) {
    return Reported([&] { return LoadRom(RomName); });
}

TSessionStatus TEditSession::LoadRom(const std::string& RomName) {
    try {
        // The ROM is read whole and the tiles from graphics.bin, and both files are closed again
        // here; everything below works on the copies, and nothing of the session changes until
        // the whole load has passed every check.
        Result<std::vector<uint8_t>> Rom = ReadRomFile(RomName);
        if (!Rom) return Refusal(Rom.failure());
        const TGraphicsLocation Location = LocateGraphics(RomName);
        Result<TGraphicsFile> Graphics = ReadEditorGraphics(Location);
        if (!Graphics) return Refusal(Graphics.failure());
        TSessionStatus Loaded =
            TakeLoad(std::move(Rom.value()), RomName, Graphics.value(), Location.FileName);
        if (!Loaded.Done()) return Loaded;
        LastLoadWarning = InterruptedSaveWarning(LoadedName, LoadedRom, MaxRomFileSize);
        const std::string TilesFrom =
            CoreName((CorePath(Location.Folder) / GraphicsFileName).make_preferred());
        return {TSessionOutcome::Done,
                "Loaded " + RomShownName() + " with the tiles of " + TilesFrom + "."};
    } catch (const std::bad_alloc&) {
        return Refusal(
            Error{"Not enough memory to load " + RomName + ".", TRefusalKind::NothingLoaded});
    }
}

TSessionStatus TEditSession::CheckLoadedRomUnchanged(std::vector<uint8_t>* Bytes) {
    Result<std::vector<uint8_t>> Now = ReadRomFile(LoadedName);
    if (!Now) return Refusal(Now.failure());
    if (Crc32(Now.value()) != LoadedCrc) {
        return {TSessionOutcome::ChangedOnDisk, ChangedQuestion(LoadedName)};
    }
    if (Bytes != nullptr) *Bytes = std::move(Now.value());
    return {};
}

TSessionStatus TEditSession::LoadedRomOnDisk() {
    if (FRomLoaded != 1) return Ignored();
    try {
        return CheckLoadedRomUnchanged(nullptr);
    } catch (const std::bad_alloc&) {
        return Refusal(Error{"Not enough memory to read " + LoadedName + " again."});
    }
}

TSessionStatus TEditSession::Save(const std::string& FileName, TChangedFile IfChanged) {
    const TSaveWarningCollector Warnings;
    TSessionStatus Saved = Reported([&] { return SaveInto(FileName, IfChanged); });
    LastSaveWarning = Warnings.Text();
    return Saved;
}

TSessionStatus TEditSession::SaveInto(const std::string& FileName, TChangedFile IfChanged) {
    if (FRomLoaded != 1) return NothingLoaded(FileName);
    try {
        const bool IntoLoadedRom = IsLoadedRom(FileName);
        if (IntoLoadedRom && IfChanged == TChangedFile::Ask) {
            TSessionStatus Unchanged = CheckLoadedRomUnchanged(nullptr);
            // A file that cannot be read now is reported by the save itself, in its words.
            if (Unchanged.Outcome == TSessionOutcome::ChangedOnDisk) return Unchanged;
        }
        // The question comes from a first look; the save itself checks the contents again under
        // the file's lock, so a change that slips in between is refused, never written over.
        TSaveOptions Options;
        if (IntoLoadedRom && IfChanged == TChangedFile::Ask) Options.ExpectedCrc32 = LoadedCrc;
        Result<TSavePlan> Plan =
            SaveMapToRomFile(FileName, FMapPlanes, EncodedLow, EncodedHigh, Options);
        if (!Plan) return Refusal(Plan.failure());
        std::string Message = SavedMessage(FileName, Plan.value());
        if (IntoLoadedRom) MarkSaved(LoadedName, std::move(Plan.value().Image));
        return {TSessionOutcome::Done, std::move(Message)};
    } catch (const std::bad_alloc&) {
        return Refusal(Error{"Not enough memory to save the map into " + FileName + ".",
                             TRefusalKind::NothingWritten});
    }
}

TSessionStatus TEditSession::SaveAs(const std::string& FileName) {
    const TSaveWarningCollector Warnings;
    TSessionStatus Saved = Reported([&] { return SaveAsFile(FileName); });
    LastSaveWarning = Warnings.Text();
    return Saved;
}

TSessionStatus TEditSession::SaveAsFile(const std::string& FileName) {
    if (FRomLoaded != 1) return NothingLoaded(FileName);
    if (IsLoadedRom(FileName)) return Save(FileName, TChangedFile::Ask);
    try {
        std::vector<uint8_t> Bytes;
        TSessionStatus Unchanged = CheckLoadedRomUnchanged(&Bytes);
        if (Unchanged.Outcome == TSessionOutcome::ChangedOnDisk) {
            return Refusal(Error{RomShownName() +
                                     " was changed by another program after it was loaded, so "
                                     "its bytes are no longer those this map was loaded with.",
                                 TRefusalKind::NothingWritten});
        }
        if (!Unchanged.Done()) return Unchanged;
        Result<TSavePlan> Plan =
            PlanSave(std::move(Bytes), FMapPlanes, FileName, EncodedLow, EncodedHigh);
        if (!Plan) return Refusal(Plan.failure());
        Status Written = WriteOutputFile(FileName, Plan.value().Image);
        if (!Written) return Refusal(Written.failure());
        std::string Message = SavedMessage(FileName, Plan.value());
        MarkSaved(FileName, std::move(Plan.value().Image));
        return {TSessionOutcome::Done, std::move(Message)};
    } catch (const std::bad_alloc&) {
        return Refusal(Error{"Not enough memory to save the map into " + FileName + ".",
                             TRefusalKind::NothingWritten});
    }
}

}  // namespace vormel
