#pragma once
// The editing session: everything the editor holds between two events, and every change to it.
// The windows are views over one session: they show its map surface, build the entry to place
// from their controls, and turn its statuses into the status line, questions and error boxes.
//
// A load reads the ROM and graphics.bin whole and checks them before anything changes, so a
// refusal leaves the session exactly as it was. Every press or drag stroke that changes cells is
// one undo step holding only those cells. A save writes through the durable writer and never
// changes the map in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/tile_entry.h"
#include "render/map_edit.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"
#include "session/pixel_surface.h"
#include "session/undo_history.h"

namespace vormel {

enum class TSessionOutcome {
    Done,           // the command did its work; Message is what the status line may say
    Ignored,        // nothing to do (no ROM loaded, a cell outside the map, an empty history)
    Refused,        // nothing changed; Message says why, naming the file
    ChangedOnDisk,  // the save was not made: the loaded ROM changed; Message is the question
};

struct TSessionStatus {
    TSessionOutcome Outcome = TSessionOutcome::Done;
    std::string Message;
    bool Done() const { return Outcome == TSessionOutcome::Done; }
};

// Whether a save into the loaded ROM goes ahead when another program changed the file since it
// was loaded or last saved here.
enum class TChangedFile { Ask, Overwrite };

// The tile picker's first choice.
inline constexpr int32_t InitialSelectedTile = 117;

class TEditSession {
public:
    TMapPlanes MapPlanes{};
    TTileEntry CurrentEntry{};  // the entry last placed, picked or drawn
    TTileStore TileStore{};
    TTileBuffer TileBuffer{};  // scratch of every draw
    TTileBuffer FlipBuffer{};
    TPaletteTable PaletteTable{};
    TPixelSurface MapSurface;  // 256 x 2,048 once the main window has created it
    int32_t SelectedTile = InitialSelectedTile;
    uint8_t RomLoaded = 0;     // 1 after the first completed load, never cleared
    uint32_t LowConsumed = 0;  // stream bytes of the last load's MapLow
    uint32_t HighConsumed = 0;
    TEncodedBuffer EncodedLow{};  // the last save's streams
    TEncodedBuffer EncodedHigh{};

    TDrawContext DrawContext() { return {TileStore, PaletteTable, TileBuffer, FlipBuffer}; }

    // The loaded ROM as named to the load or the last Save As (file system encoding), and that
    // name without its folder; empty before the first load.
    const std::string& RomName() const { return LoadedName; }
    std::string RomShownName() const;
    // Whether FileName names the loaded ROM's file (by the file, not the spelling of its name).
    bool IsLoadedRom(const std::string& FileName) const;
    // The graphics.bin the last load read.
    const std::string& GraphicsName() const { return GraphicsUsed; }
    // What the window must show in a message box after the last completed load, although the
    // load was done: a backup of other contents that an interrupted save left beside the ROM
    // (io/interrupted_saves.h). Empty when there is none.
    const std::string& LoadWarning() const { return LastLoadWarning; }

    // Edits since the load or the last save into the loaded ROM, not all undone again.
    bool Modified() const { return RomLoaded == 1 && !History.AtMark(); }
    bool CanUndo() const { return History.CanUndo(); }
    bool CanRedo() const { return History.CanRedo(); }
    const TUndoHistory& UndoHistory() const { return History; }

    // Loads the map and palette of RomName and the tiles of graphics.bin (beside the ROM, else in
    // the current folder: graphics_location.h), draws the whole map and clears the history.
    TSessionStatus Load(const std::string& RomName);

    // A press that places Entry at Cell, and the three further cells of a 2 x 2 block: one
    // step. Ignored before the first load and outside the map.
    TSessionStatus Place(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2);

    // A drag stroke: every cell the pointer reaches is placed as a press there would place it,
    // the cells on the line from the previous one included, and the whole stroke is one step.
    void BeginStroke();
    TSessionStatus StrokeTo(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2);
    void EndStroke();
    bool Stroking() const { return InStroke; }

    // Decodes Cell into CurrentEntry; the picker then takes it into its controls and makes its
    // tile SelectedTile. The map is not changed.
    TSessionStatus Pick(TCellPosition Cell);

    // Takes back or does again one step, redrawing its cells.
    TSessionStatus Undo();
    TSessionStatus Redo();

    // Saves the map into the existing ROM file FileName. Into the loaded ROM, a file whose
    // contents (their CRC-32) differ from those loaded or last saved here gives ChangedOnDisk
    // under TChangedFile::Ask, and nothing is written. A save into the loaded ROM marks the map
    // as saved. Refused before the first load: there is no map to write.
    TSessionStatus Save(const std::string& FileName, TChangedFile IfChanged);
    // Writes the loaded ROM's bytes with the edited map into FileName, a new file or one to be
    // replaced, which then is the loaded ROM. Refused when the loaded ROM changed since it was
    // loaded or last saved here.
    TSessionStatus SaveAs(const std::string& FileName);

    // Whether the loaded ROM's file still holds what was loaded or last saved here: Done when it
    // does, ChangedOnDisk when another program changed it, Refused (naming the problem) when it
    // cannot be read; Ignored before the first load. Nothing is changed.
    TSessionStatus LoadedRomOnDisk();

private:
    void PlaceBlock(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2);
    void Apply(const TUndoStep& Step, bool Forward);
    // Reads the loaded ROM again; Refused or ChangedOnDisk when it cannot be read or differs.
    TSessionStatus CheckLoadedRomUnchanged(std::vector<uint8_t>* Bytes);
    // FileName, now holding Image, is the loaded ROM, and the map is saved in it.
    void MarkSaved(const std::string& FileName, const std::vector<uint8_t>& Image);

    TUndoHistory History;
    std::string LoadedName;
    std::string LastLoadWarning;
    uint32_t LoadedCrc = 0;  // of the loaded ROM's whole file, as loaded or last saved here
    std::string GraphicsUsed;
    bool InStroke = false;
    bool HasLastCell = false;
    TCellPosition LastCell;
};

// The palette box's number for a picked entry: the stored palette, plus 8 when the priority bit
// is set, so that placing it again gives the same entry.
int PaletteNumberOf(const TTileEntry& Entry);

// Entry as a cell stores it after a place: palette reduced to 0 to 7, priority from a palette
// number of 8 or more (the tile entry codec's rule), as the map then shows it.
TTileEntry AsPlaced(const TTileEntry& Entry);

}  // namespace vormel
