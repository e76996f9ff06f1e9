#pragma once
// The editing session: everything the editor holds between two events, and every change to it.
// The windows are views over one session: they show its map surface, build the entry to place
// from their controls, and turn its statuses into the status line, questions and error boxes.
// The session's state is its own; every change of it is told to its observers, so each view
// repaints what changed.
//
// A load reads the ROM and graphics.bin whole and checks them before anything changes, so a
// refusal leaves the session exactly as it was. Every press, drag stroke, fill or Delete that
// changes cells is one undo step holding only those cells. A save writes through the durable
// writer and never changes the map in memory.
//
// Loads and saves come in two kinds: of files (edit_session_files.cpp) and of bytes, for a host
// that has no files, the web page. Both go through the same checks, plan and words.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_save.h"
#include "map/tile_entry.h"
#include "render/graphics_file.h"
#include "render/map_edit.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"
#include "session/brush.h"
#include "session/cell_selection.h"
#include "session/edit_tool.h"
#include "session/pixel_surface.h"
#include "session/session_observer.h"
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
    // The loaded map, its tiles and palette, as the last load (and the edits since) left them;
    // all zero before the first load.
    const TMapPlanes& MapPlanes() const { return FMapPlanes; }
    const TTileStore& TileStore() const { return FTileStore; }
    const TPaletteTable& PaletteTable() const { return FPaletteTable; }
    // The entry last placed, picked or drawn.
    const TTileEntry& CurrentEntry() const { return FCurrentEntry; }
    // 1 after the first completed load, never cleared.
    uint8_t RomLoaded() const { return FRomLoaded; }
    // Stream bytes of the last load's MapLow and MapHigh.
    uint32_t LowConsumed() const { return FLowConsumed; }
    uint32_t HighConsumed() const { return FHighConsumed; }

    // The drawn map, 256 x 2,048 once created (the main window does at its start) and redrawn
    // with every change of the cells; without it the session edits the bytes alone.
    const TPixelSurface& MapSurface() const { return FMapSurface; }
    // Throws std::bad_alloc when the memory cannot be had. A loaded map is drawn into it.
    void CreateMapSurface();
    void ReleaseMapSurface();

    // The picker's chosen tile (0 to 1,023); InitialSelectedTile at the start.
    int32_t SelectedTile() const { return FSelectedTile; }
    void SelectTile(int32_t Tile);

    // The tiles and palette to draw with; its buffers are scratch, as in every draw.
    TDrawContext DrawContext() { return {FTileStore, FPaletteTable, TileBuffer, FlipBuffer}; }

    // The views told of every change (session_observer.h), in the order added. The session does
    // not own them; a view removes itself before it goes.
    void AddObserver(TSessionObserver& Observer);
    void RemoveObserver(TSessionObserver& Observer);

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
    // What the window must show in a message box after the last save, although it was done:
    // files beside the ROM named like backups of ours that are none, which the save left alone
    // (io/interrupted_saves.h). Empty when there were none.
    const std::string& SaveWarning() const { return LastSaveWarning; }

    // Edits since the load or the last save into the loaded ROM, not all undone again.
    bool Modified() const { return FRomLoaded == 1 && !History.AtMark(); }
    bool CanUndo() const { return History.CanUndo(); }
    bool CanRedo() const { return History.CanRedo(); }
    const TUndoHistory& UndoHistory() const { return History; }

    // Loads the map and palette of RomName and the tiles of graphics.bin (beside the ROM, else in
    // the current folder: graphics_location.h), draws the whole map and clears the history.
    TSessionStatus Load(const std::string& RomName);

    // Load from bytes: Rom holds a whole ROM file's contents, named RomName (as the title and
    // messages show it), and Graphics those of a graphics.bin named GraphicsName. The same
    // checks, refusals, drawing and history as Load; no file is read. Done: "Loaded NAME with the
    // tiles of GRAPHICS."
    TSessionStatus LoadBytes(std::vector<uint8_t> Rom, const std::string& RomName,
                             std::vector<uint8_t> Graphics, const std::string& GraphicsName);
    // The loaded ROM's contents as loaded or last saved here.
    const std::vector<uint8_t>& LoadedBytes() const { return LoadedRom; }
    // Save into bytes: LoadedBytes() with the map written in by the plan of every save (the same
    // free-space search, growth and refusals), then BeforeWrite's change when given. Done with
    // the save report, the bytes in Image; Refused with nothing changed. The map is not marked
    // saved: MarkBytesSaved does that once Image has reached the ROM's place.
    TSessionStatus SaveBytes(std::vector<uint8_t>& Image, const TBeforeWrite& BeforeWrite = {});
    // The same save with Base, the ROM file's contents as they are now, instead of LoadedBytes():
    // this map over the map of a file another program changed since it was loaded or saved here,
    // keeping that program's other changes, as a save into a changed file on disk does.
    TSessionStatus SaveBytesOver(const std::vector<uint8_t>& Base, std::vector<uint8_t>& Image,
                                 const TBeforeWrite& BeforeWrite = {});
    // Image, made by SaveBytes, is now the loaded ROM's contents, and the map is saved in it.
    void MarkBytesSaved(std::vector<uint8_t> Image);

    // A press that places Entry at Cell, and the three further cells of a 2 x 2 block: one
    // step. Entry alone becomes the brush (TBrush::Single); then as Stamp. Ignored before the
    // first load and outside the map.
    TSessionStatus Place(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2);

    // A drag stroke: every cell the pointer reaches is placed as a press there would place it,
    // the cells on the line from the previous one included, and the whole stroke is one step.
    // StrokeTo makes Entry alone the brush, then goes on as StampTo.
    void BeginStroke();
    TSessionStatus StrokeTo(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2);
    void EndStroke();
    bool Stroking() const { return InStroke; }

    // Decodes Cell into CurrentEntry; the picker then takes it into its controls and makes its
    // tile SelectedTile. The map is not changed.
    TSessionStatus Pick(TCellPosition Cell);

    // The brush (brush.h) the stamp, fill and Delete place; a 1 x 1 brush of zero bits at the
    // start. Every change of it is told as TSessionState::Brush.
    const TBrush& Brush() const { return FBrush; }
    void SetBrush(const TBrush& Brush);
    // The keys X and Y: the whole brush mirrored (MirroredX, MirroredY).
    void MirrorBrushX();
    void MirrorBrushY();
    // The right button: a press at From and a release at To. The same cell is a pick (Pick, and
    // the brush becomes the picked entry alone); otherwise the rectangle with the two as
    // corners, both included and cut to the map, becomes the brush. Ignored before the first
    // load and when From is outside the map.
    TSessionStatus TakeStamp(TCellPosition From, TCellPosition To);
    // A drag over the tile sheet (16 tiles a row, tile 16 r + c at column c, row r) from tile
    // cell From to To: that block of tiles, both corners included and cut to the sheet, becomes
    // the brush, each with PaletteNumber (as the palette box gives it) and the block as a whole
    // mirrored as FlipX and FlipY say (as X and Y would mirror it), so that a 1 x 1 block is
    // the entry the picker's controls show. SelectedTile becomes the tile at From.
    void TakeSheetStamp(TCellPosition From, TCellPosition To, int PaletteNumber, bool FlipX,
                        bool FlipY);

    // The stamp tool. A press: BeginStroke, then StampTo. StampTo places the brush with its
    // top-left cell at each pattern cell of the stroke that Cell, and the cells on the line from
    // the previous one, fall in: the cells whose distance from the press is a whole number of
    // brush widths and heights. A cell of the brush past the map's edge is left out, on every
    // side, and the pattern stays where the press put it. With Block2x2, a 1 x 1 brush places
    // the same entry in the cell reached and the three further cells of a 2 x 2 block at every
    // cell the pointer reaches, as Place does; a larger brush ignores it. The stroke is one step.
    TSessionStatus StampTo(TCellPosition Cell, bool Block2x2);
    // A click: one press and release of the stamp, one step.
    TSessionStatus Stamp(TCellPosition Cell, bool Block2x2);

    // The tool the left button works with (edit_tool.h); Stamp at the start. A change is told as
    // TSessionState::Tool.
    TEditTool Tool() const { return FTool; }
    void SetTool(TEditTool Tool);
    // The left button as the tool says: a press at Cell, the pointer dragged on to Cell, the
    // release. Stamp: the stroke above. Fill: Fill at the press, the drag does nothing.
    // Rectangle select: the rectangle from the press to the pointer, selected anew at every
    // move. Select same tile: SelectSameTile at the press. Ignored before the first load; a
    // press outside the map does nothing.
    TSessionStatus ToolPress(TCellPosition Cell, bool Block2x2);
    TSessionStatus ToolDrag(TCellPosition Cell, bool Block2x2);
    void ToolRelease();

    // Replaces the 4-connected region of cells equal in both bytes to Cell with the brush as a
    // pattern anchored at Cell: cell (c, r) of the region gets PatternAt(c - Cell.Col,
    // r - Cell.Row). The region ends at the map's edges. One step; Ignored outside the map.
    TSessionStatus Fill(TCellPosition Cell);

    // The selected cells (cell_selection.h); told as TSessionState::Selection.
    const TCellSelection& Selection() const { return FSelection; }
    // The rectangle with A and B as corners, both included, cut to the map, replaces the
    // selection.
    void SelectRectangle(TCellPosition A, TCellPosition B);
    // Every cell whose tile number (10 bits) is Cell's, whatever its palette, mirroring and
    // priority, replaces the selection. Ignored outside the map and before the first load.
    void SelectSameTile(TCellPosition Cell);
    void SelectAll();
    void ClearSelection();

    // Copy: the selection's bounding rectangle becomes the brush, and its text (cell_text.h) is
    // what goes on the clipboard. Ignored, with Text untouched, when nothing is selected.
    TSessionStatus Copy(std::string& Text);
    // Paste: the block Text holds becomes the brush and the stamp the tool. Text in another form
    // is Refused with the reason in Message, and nothing changes.
    TSessionStatus Paste(std::string_view Text);
    // Delete: every selected cell gets the brush as a pattern anchored at the selection's
    // bounding rectangle's top-left cell. One step; Ignored when nothing is selected.
    TSessionStatus FillSelection();

    // The status line's words for Cell (cell_description.h); empty before the first load and
    // outside the map.
    std::string DescribeCell(TCellPosition Cell) const;
    // The brush as it will be placed, each map pixel as a Scale x Scale block, its top-left at
    // Target's; 8 Width x 8 Height map pixels, of which those on Target are written. With
    // Block2x2 a 1 x 1 brush is drawn as the 2 x 2 block it places. The picker's preview.
    void DrawBrush(TSurface Target, int Scale, bool Block2x2 = false);
    // The cells DrawBrush draws across and down.
    TCellPosition BrushCells(bool Block2x2) const;

    // Writes Cell's two bytes as they are and redraws it, outside the history: a map set up as
    // if it had been loaded so (by a test or a tool), not an edit. Ignored outside the map.
    void SetCellBytes(TCellPosition Cell, uint8_t Low, uint8_t High);

    // Takes back or does again one step, redrawing its cells.
    TSessionStatus Undo();
    TSessionStatus Redo();

    // Takes the tiles from the video memory inside the emulator's save state State (read from
    // StateName, named in the messages): those from the character base whose tiles draw the
    // loaded map most smoothly become the 1,024 tiles, and the whole map is drawn with them. The
    // map, its history and graphics.bin on disk stay as they are. Ignored before the first
    // load; refused, with nothing changed, for a state without usable video memory or whose
    // bases draw the map too much alike to choose.
    TSessionStatus TakeTilesFromState(std::span<const uint8_t> State, const std::string& StateName);
    // The same for the state file StateName, read whole.
    TSessionStatus TakeTilesFromStateFile(const std::string& StateName);
    // The graphics.bin beside the loaded ROM, which its next load reads first; empty before the
    // first load.
    std::string GraphicsBesideRom() const;
    // Writes the 65,536 bytes of the tiles into FileName, created or replaced in one step.
    TSessionStatus WriteTiles(const std::string& FileName);

    // Saves the map into the existing ROM file FileName. Into the loaded ROM, a file whose
    // contents (their CRC-32) differ from those loaded or last saved here gives ChangedOnDisk
    // under TChangedFile::Ask, and nothing is written. A save into the loaded ROM marks the map
    // as saved. Refused, with nothing written, before the first load: there is no map to save.
    TSessionStatus Save(const std::string& FileName, TChangedFile IfChanged);
    // Writes the loaded ROM's bytes with the edited map into FileName, a new file or one to be
    // replaced, which then is the loaded ROM. Refused when the loaded ROM changed since it was
    // loaded or last saved here, and before the first load.
    TSessionStatus SaveAs(const std::string& FileName);

    // Whether the loaded ROM's file still holds what was loaded or last saved here: Done when it
    // does, ChangedOnDisk when another program changed it, Refused (naming the problem) when it
    // cannot be read; Ignored before the first load. Nothing is changed.
    TSessionStatus LoadedRomOnDisk();

private:
    // What the observers last saw of the state that follows from the rest.
    struct TSeenState {
        std::string RomName;
        bool Modified = false;
        bool CanUndo = false;
        bool CanRedo = false;
    };
    // Runs Command; once the outermost command is done, the observers are told what it changed.
    template <typename TCommand>
    auto Reported(TCommand&& Command);
    TSeenState SeenState() const;
    void TellObservers(const TSeenState& Before);
    // Cell's bytes changed and it was redrawn.
    void CellChanged(TCellPosition Cell);

    // The commands' bodies, run inside Reported.
    TSessionStatus LoadRom(const std::string& RomName);
    TSessionStatus StampOn(TCellPosition Cell, bool Block2x2);
    TSessionStatus SaveInto(const std::string& FileName, TChangedFile IfChanged);
    TSessionStatus SaveAsFile(const std::string& FileName);

    // Writes Bytes into Cell (outside the map: nothing), in the open step, and redraws it;
    // CurrentEntry becomes the entry it holds.
    void WriteCell(TCellPosition Cell, TBrushCell Bytes);
    TBrushCell CellBytes(TCellPosition Cell) const;
    TBrush BrushOf(const TCellRect& Block) const;
    void PlaceBlock(TCellPosition Cell, TBrushCell Bytes, bool Block2x2);
    void PlaceBrushAt(TCellPosition Origin);
    // The stroke reached Reached, a cell of the map.
    void StampReached(TCellPosition Reached, bool Block2x2);
    // Cells, each given the brush's pattern cell for its distance from Anchor, as one step.
    void PaintPattern(const std::vector<TCellPosition>& Cells, TCellPosition Anchor);
    void ReplaceSelection(const TCellSelection& Selection);
    void Apply(const TUndoStep& Step, bool Forward);
    void DrawMap();
    // Reads the loaded ROM again; Refused or ChangedOnDisk when it cannot be read or differs.
    TSessionStatus CheckLoadedRomUnchanged(std::vector<uint8_t>* Bytes);
    // FileName, now holding Image, is the loaded ROM, and the map is saved in it.
    void MarkSaved(const std::string& FileName, std::vector<uint8_t> Image);
    // The part of every load after the files are read: Rom's map checked and taken in with the
    // tiles of Graphics (all 1,024 of them), or Refused with nothing changed.
    TSessionStatus TakeLoad(std::vector<uint8_t> Rom, const std::string& RomName,
                            const TGraphicsFile& Graphics, const std::string& GraphicsName);

    TMapPlanes FMapPlanes{};
    TTileEntry FCurrentEntry{};
    TTileStore FTileStore{};
    TTileBuffer TileBuffer{};  // scratch of every draw
    TTileBuffer FlipBuffer{};
    TPaletteTable FPaletteTable{};
    TPixelSurface FMapSurface;
    int32_t FSelectedTile = InitialSelectedTile;
    uint8_t FRomLoaded = 0;
    uint32_t FLowConsumed = 0;
    uint32_t FHighConsumed = 0;
    TEncodedBuffer EncodedLow{};  // the last save's streams
    TEncodedBuffer EncodedHigh{};

    TUndoHistory History;
    std::string LoadedName;
    std::string LastLoadWarning;
    std::string LastSaveWarning;
    uint32_t LoadedCrc = 0;          // of the loaded ROM's whole file, as loaded or last saved here
    std::vector<uint8_t> LoadedRom;  // that file's contents
    std::string GraphicsUsed;
    bool InStroke = false;
    bool HasLastCell = false;
    TCellPosition LastCell;

    TBrush FBrush;
    TEditTool FTool = TEditTool::Stamp;
    TCellSelection FSelection;
    TCellPosition StrokeStart;     // the press of the stroke, the pattern's anchor
    bool HasLastOrigin = false;    // whether the stroke has placed the brush yet
    TCellPosition LastOrigin;      // where it placed it last
    bool SelectingFrom = false;    // a rectangle select's drag is under way
    TCellPosition SelectionStart;  // its press

    std::vector<TSessionObserver*> Observers;
    int CommandDepth = 0;          // commands running, a command inside another included
    TCellRect ChangedCells;        // by the running command, not yet told
    TSessionChanges ChangedState;  // likewise, beyond what TSeenState covers
};

// The palette box's number for a picked entry: the stored palette, plus 8 when the priority bit
// is set, so that placing it again gives the same entry.
int PaletteNumberOf(const TTileEntry& Entry);

// Entry as a cell stores it after a place: palette reduced to 0 to 7, priority from a palette
// number of 8 or more (the tile entry codec's rule), as the map then shows it.
TTileEntry AsPlaced(const TTileEntry& Entry);

}  // namespace vormel
