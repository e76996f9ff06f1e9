/*
 * Edits a loaded ROM's map in memory: two byte planes hold the cells, and the map surface, when
 * there is one, is redrawn cell by cell to match them. Stamps and fills write through WriteCell,
 * which records history, while Undo and Redo write through Apply, which does not. Stamping needs
 * an open stroke: BeginStroke, StampOn for each pointer position, then EndStroke. What changed
 * gathers in ChangedCells and ChangedState until TellObservers hands it on. Stamps and fills are
 * ignored until a load has set FRomLoaded to 1.
 */
#include "session/edit_session.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "map/crc32.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "render/graphics_file.h"
#include "session/cell_description.h"
#include "session/cell_line.h"
#include "session/cell_text.h"
#include "session/session_reported.h"
#include "session/session_wording.h"
#include "session/tile_sheet.h"

namespace vormel {

namespace {

// Rounded towards minus infinity, so that cells left of or above the press fall into the
// pattern cell before it.
int FloorDiv(int Offset, int Size) {
    // With Size 3, -1 gives -1 and -4 gives -2, where plain division would give 0 and -1 and make
    // the pattern cell at the press twice as wide.
    return Offset >= 0 ? Offset / Size : -((-Offset + Size - 1) / Size);
}

// "3 x 2 cells"
std::string BlockSize(const TBrush& Block) {
    return std::to_string(Block.Width()) + " x " + std::to_string(Block.Height()) +
           (Block.Width() * Block.Height() == 1 ? " cell" : " cells");
}

}  // namespace

std::string TEditSession::RomShownName() const { return ShownName(LoadedName); }

// The part of the state whose changes show by comparing before and after. Changes that leave no
// trace here, such as a new brush or tool, are flagged in ChangedState by the code that makes
// them.
TEditSession::TSeenState TEditSession::SeenState() const {
    return {LoadedName, Modified(), CanUndo(), CanRedo()};
}

void TEditSession::TellObservers(const TSeenState& Before) {
    TSessionChanges Changes = ChangedState;
    const TSeenState Now = SeenState();
    if (Now.RomName != Before.RomName) Changes |= TSessionState::Title;
    if (Now.Modified != Before.Modified) Changes |= TSessionState::Modified;
    if (Now.CanUndo != Before.CanUndo || Now.CanRedo != Before.CanRedo) {
        Changes |= TSessionState::History;
    }
    // Both collections are taken and emptied before any observer is called, so changes made during
    // a call gather afresh and these are not told twice.
    const TCellRect Cells = ChangedCells;
    ChangedCells = {};
    ChangedState = {};
    // An observer may remove itself while it is told.
    const std::vector<TSessionObserver*> Told = Observers;
    if (!Cells.Empty()) {
        for (TSessionObserver* Observer : Told) Observer->CellsChanged(Cells);
    }
    if (Changes.Any()) {
        for (TSessionObserver* Observer : Told) Observer->StateChanged(Changes);
    }
}

// Only the address is kept, so the observer must stay alive until it is removed. One added twice
// is told twice, and one removal takes out both.
void TEditSession::AddObserver(TSessionObserver& Observer) { Observers.push_back(&Observer); }

void TEditSession::RemoveObserver(TSessionObserver& Observer) { std::erase(Observers, &Observer); }

// The changes are kept as one bounding rectangle, which may hold cells that did not change: (0, 0)
// and (5, 3) are told as 6 x 4 cells.
void TEditSession::CellChanged(TCellPosition Cell) { ChangedCells = Including(ChangedCells, Cell); }

void TEditSession::DrawMap() {
    if (FMapSurface.Exists())
        RenderMap(DrawContext(), FMapPlanes, FCurrentEntry, FMapSurface.Pixels());
}

void TEditSession::CreateMapSurface() {
    FMapSurface.Create(MapSurfaceWidth, MapSurfaceHeight);
    // A surface created before the first load gets its picture from TakeLoad instead.
    if (FRomLoaded == 1) DrawMap();
}

void TEditSession::ReleaseMapSurface() { FMapSurface.Release(); }

// Observers hear of a new tile as a change of the brush state, although FBrush itself is left
// alone.
void TEditSession::SelectTile(int32_t Tile) {
    Reported([&] {
        if (Tile == FSelectedTile) return;
        FSelectedTile = Tile;
        ChangedState |= TSessionState::Brush;
    });
}

// Writes a cell directly: no undo step is recorded and FCurrentEntry keeps its value. Low comes
// before High here, the reverse of the order DecodeTileEntry takes.
void TEditSession::SetCellBytes(TCellPosition Cell, uint8_t Low, uint8_t High) {
    Reported([&] {
        if (!IsMapCell(Cell)) return;
        const int k = CellIndex(Cell.Col, Cell.Row);
        FMapPlanes.MapLow[k] = Low;
        FMapPlanes.MapHigh[k] = High;
        if (FMapSurface.Exists()) {
            TTileEntry Shown;
            DecodeTileEntry(Shown, High, Low);
            DrawCell(DrawContext(), Shown, FMapSurface.Pixels(), Cell.Col, Cell.Row);
        }
        CellChanged(Cell);
    });
}

TSessionStatus TEditSession::TakeLoad(std::vector<uint8_t> Rom, const std::string& RomName,
                                      const TGraphicsFile& Graphics,
                                      const std::string& GraphicsName) {
    // A later load also hands over the present planes and palette; the first one has none to give.
    Result<TLoadedMap> Loaded = FRomLoaded == 1
                                    ? LoadMapFromRom(Rom, RomName, FMapPlanes, FPaletteTable)
                                    : LoadFirstMapFromRom(Rom, RomName);
    if (!Loaded) return Refusal(Loaded.failure());
    const uint32_t Crc = Crc32(Rom);
    // The names are copied here because a copy can run out of memory; further down they are only
    // moved into place.
    std::string Name = RomName;
    std::string TilesName = GraphicsName;

    // Nothing below throws: the session changes all at once or not at all.
    Graphics.CopyTo(FTileStore);
    FMapPlanes = Loaded.value().Planes;
    FLowConsumed = Loaded.value().LowConsumed;
    FHighConsumed = Loaded.value().HighConsumed;
    FPaletteTable = Loaded.value().Palette;
    DrawMap();
    FRomLoaded = 1;
    LoadedName = std::move(Name);
    LoadedCrc = Crc;
    LoadedRom = std::move(Rom);
    GraphicsUsed = std::move(TilesName);
    LastLoadWarning.clear();
    // The steps hold cell numbers and bytes of the previous map, and undoing one would write those
    // bytes into the new map.
    History.Clear();
    InStroke = false;
    // The selected cells were the old map's; the brush and the tool stay, so that a block taken
    // from one ROM can be placed into another.
    SelectingFrom = false;
    ReplaceSelection(TCellSelection{});
    // The whole map is reported since any cell may differ. Loaded is flagged explicitly because
    // loading a ROM of the same name again leaves the title equal, which the comparison of states
    // would not notice.
    ChangedCells = WholeMap;
    ChangedState |= TSessionState::Loaded;
    return {};
}

TSessionStatus TEditSession::LoadBytes(std::vector<uint8_t> Rom, const std::string& RomName,
                                       std::vector<uint8_t> Graphics,
                                       const std::string& GraphicsName) {
    return Reported([&]() -> TSessionStatus {
        try {
            TGraphicsFile Tiles;
            Tiles.FileSize = static_cast<int64_t>(Graphics.size());
            if (!Tiles.HoldsAllTiles()) {
                return Refusal(ShortGraphicsRefusal(GraphicsName, Tiles.FileSize));
            }
            // Anything after the tiles is cut off. The size had to be checked first, as resize
            // would fill a short file up with zeros and hide what is missing.
            Graphics.resize(TileStoreSize);
            Tiles.Tiles = std::move(Graphics);
            TSessionStatus Loaded = TakeLoad(std::move(Rom), RomName, Tiles, GraphicsName);
            if (!Loaded.Done()) return Loaded;
            // RomShownName already gives the new ROM here, since TakeLoad has replaced LoadedName.
            return {TSessionOutcome::Done,
                    "Loaded " + RomShownName() + " with the tiles of " + GraphicsName + "."};
        } catch (const std::bad_alloc&) {
            return Refusal(
                Error{"Not enough memory to load " + RomName + ".", TRefusalKind::NothingLoaded});
        }
    });
}

TSessionStatus TEditSession::SaveBytes(std::vector<uint8_t>& Image,
                                       const TBeforeWrite& BeforeWrite) {
    // LoadedRom is the image of the last load, or of the last save once that was marked, so saves
    // build on each other.
    return SaveBytesOver(LoadedRom, Image, BeforeWrite);
}

// Builds the image to write and leaves the session's saved state alone. The caller reports a
// finished write through MarkBytesSaved, so a write that fails does not move the history's mark.
TSessionStatus TEditSession::SaveBytesOver(const std::vector<uint8_t>& Base,
                                           std::vector<uint8_t>& Image,
                                           const TBeforeWrite& BeforeWrite) {
    if (FRomLoaded != 1) {
        return Refusal(
            Error{"No ROM is loaded, so there is no map to save.", TRefusalKind::NothingWritten});
    }
    try {
        Result<TSavePlan> Plan = PlanSave(Base, FMapPlanes, LoadedName, EncodedLow, EncodedHigh);
        if (!Plan) return Refusal(Plan.failure());
        // The callback is given the planned image and can refuse it; Image has not been assigned
        // yet, so the caller's bytes stay as they were.
        if (BeforeWrite) {
            Status Changed = BeforeWrite(Plan.value().Image);
            if (!Changed) return Refusal(Changed.failure());
        }
        // The message comes before the move because it is made from the plan, which still holds
        // its image here. Should memory run out, Image is unchanged.
        std::string Message = SavedMessage(LoadedName, Plan.value());
        Image = std::move(Plan.value().Image);
        return {TSessionOutcome::Done, std::move(Message)};
    } catch (const std::bad_alloc&) {
        return Refusal(Error{"Not enough memory to save the map of " + RomShownName() + ".",
                             TRefusalKind::NothingWritten});
    }
}

void TEditSession::MarkBytesSaved(std::vector<uint8_t> Image) {
    Reported([&] {
        if (FRomLoaded != 1) return;
        MarkSaved(LoadedName, std::move(Image));
    });
}

// The one place where stamps and fills change a cell; the caller must have opened a history step.
// Cells off the map are dropped, which cuts off a brush that hangs over the edge.
void TEditSession::WriteCell(TCellPosition Cell, TBrushCell Bytes) {
    if (!IsMapCell(Cell)) return;
    const int k = CellIndex(Cell.Col, Cell.Row);
    const uint8_t OldLow = FMapPlanes.MapLow[k];
    const uint8_t OldHigh = FMapPlanes.MapHigh[k];
    FMapPlanes.MapLow[k] = Bytes.Low;
    FMapPlanes.MapHigh[k] = Bytes.High;
    FCurrentEntry = Bytes.Entry();
    History.Record(k, OldLow, OldHigh, Bytes.Low, Bytes.High);
    // Equal bytes need no drawing and no report, but the current entry and the history have been
    // given the write all the same.
    if (Bytes.Low == OldLow && Bytes.High == OldHigh) return;
    if (FMapSurface.Exists()) {
        DrawCell(DrawContext(), FCurrentEntry, FMapSurface.Pixels(), Cell.Col, Cell.Row);
    }
    CellChanged(Cell);
}

void TEditSession::PlaceBlock(TCellPosition Cell, TBrushCell Bytes, bool Block2x2) {
    // The further cells of a block get the entry the cell before them decoded to, encoded
    // again: the same tile, mirroring and palette, without the priority bit.
    for (const TCellPosition& Placed : CellsToPlace(Cell, Block2x2)) {
        WriteCell(Placed, Bytes);
        // Relies on WriteCell having left the decoded entry in FCurrentEntry.
        Bytes = TBrushCell::Of(FCurrentEntry);
    }
}

// On the 32 columns of the map, a brush 4 wide placed at column 30 writes columns 30 and 31 only;
// WriteCell drops the rest.
void TEditSession::PlaceBrushAt(TCellPosition Origin) {
    for (int Row = 0; Row < FBrush.Height(); ++Row) {
        for (int Col = 0; Col < FBrush.Width(); ++Col) {
            WriteCell({Origin.Col + Col, Origin.Row + Row}, FBrush.At(Col, Row));
        }
    }
}

TSessionStatus TEditSession::Place(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2) {
    return Reported([&] {
        // Tested before the brush is set, so a click that is ignored does not change the brush
        // either.
        if (FRomLoaded != 1 || !IsMapCell(Cell)) return Ignored();
        SetBrush(TBrush::Single(Entry));
        return Stamp(Cell, Block2x2);
    });
}

TSessionStatus TEditSession::Stamp(TCellPosition Cell, bool Block2x2) {
    return Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(Cell)) return Ignored();
        // A stamp outside a stroke opens and closes one of its own and so becomes one undo step;
        // inside a stroke it joins the step already open.
        const bool Alone = !InStroke;
        if (Alone) BeginStroke();
        TSessionStatus Placed = StampOn(Cell, Block2x2);
        if (Alone) EndStroke();
        return Placed;
    });
}

void TEditSession::BeginStroke() {
    // A second call during a stroke does nothing, so the open step is not split and the pattern
    // keeps its start.
    if (FRomLoaded != 1 || InStroke) return;
    InStroke = true;
    // Forgetting the last cell keeps the new stroke from drawing a line from where the previous
    // one ended.
    HasLastCell = false;
    HasLastOrigin = false;
    History.BeginStep();
}

TSessionStatus TEditSession::StrokeTo(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2) {
    return Reported([&] {
        if (FRomLoaded != 1 || !InStroke) return Ignored();
        SetBrush(TBrush::Single(Entry));
        return StampOn(Cell, Block2x2);
    });
}

TSessionStatus TEditSession::StampTo(TCellPosition Cell, bool Block2x2) {
    return Reported([&] { return StampOn(Cell, Block2x2); });
}

void TEditSession::StampReached(TCellPosition Reached, bool Block2x2) {
    // The first map cell reached fixes the grid on which the whole stroke lays its copies of the
    // brush, even if the pointer leaves the map and returns.
    if (!HasLastOrigin) StrokeStart = Reached;
    const bool OneCell = FBrush.Width() == 1 && FBrush.Height() == 1;
    // Paint 2 x 2 places its block at every cell reached, overlapping the last one.
    if (OneCell && Block2x2) {
        PlaceBlock(Reached, FBrush.At(0, 0), true);
        HasLastOrigin = true;
        return;
    }
    // Snaps the cell reached to the grid. With a brush 3 wide pressed at column 10, columns 10 to
    // 12 give origin 10, column 13 gives 13 and column 9 gives 7, so neighbouring copies join
    // without overlapping.
    const TCellPosition Origin{
        StrokeStart.Col + FBrush.Width() * FloorDiv(Reached.Col - StrokeStart.Col, FBrush.Width()),
        StrokeStart.Row +
            FBrush.Height() * FloorDiv(Reached.Row - StrokeStart.Row, FBrush.Height())};
    // Moving about inside the copy just placed would only write the same cells again.
    if (HasLastOrigin && Origin == LastOrigin) return;
    PlaceBrushAt(Origin);
    HasLastOrigin = true;
    LastOrigin = Origin;
}

// Stamps along the line from the last pointer cell to this one. After (3, 5), a move to (6, 5)
// reaches columns 4, 5 and 6; the last cell is not repeated.
TSessionStatus TEditSession::StampOn(TCellPosition Cell, bool Block2x2) {
    if (FRomLoaded != 1 || !InStroke) return Ignored();
    std::vector<TCellPosition> Cells;
    if (HasLastCell) {
        Cells = CellsAfterOnLine(LastCell, Cell);
    } else {
        Cells.push_back(Cell);
    }
    for (const TCellPosition& Reached : Cells) {
        // The line may cross cells outside the map when the pointer leaves it; they are passed
        // over one by one.
        if (IsMapCell(Reached)) StampReached(Reached, Block2x2);
    }
    // Off the map the line is broken: coming back, the stroke goes on from where it re-enters,
    // not along the way the pointer took outside.
    HasLastCell = IsMapCell(Cell);
    LastCell = Cell;
    // No cells means that the pointer is still in the same cell. A move to a cell off the map is
    // not Ignored, even if it stamps nothing.
    return Cells.empty() ? Ignored() : TSessionStatus{};
}

void TEditSession::EndStroke() {
    Reported([&] {
        // Without a stroke this does nothing, so ToolRelease can call it whatever the tool was
        // doing.
        if (!InStroke) return;
        InStroke = false;
        History.EndStep();
    });
}

// Reads the cell into FCurrentEntry alone; a caller that also wants it as the brush must set that
// itself, as TakeStamp does.
TSessionStatus TEditSession::Pick(TCellPosition Cell) {
    if (FRomLoaded != 1) return Ignored();
    if (!PickEntry(FMapPlanes, Cell, FCurrentEntry)) return Ignored();
    return {};
}

// Precondition: Cell lies on the map, since the index is not checked. Callers test IsMapCell or
// clip their rectangle first.
TBrushCell TEditSession::CellBytes(TCellPosition Cell) const {
    const int k = CellIndex(Cell.Col, Cell.Row);
    return {FMapPlanes.MapHigh[k], FMapPlanes.MapLow[k]};
}

void TEditSession::SetBrush(const TBrush& Brush) {
    Reported([&] {
        // An equal brush is not reported, which matters in StrokeTo, where the brush is set again
        // at every pointer position.
        if (Brush == FBrush) return;
        FBrush = Brush;
        ChangedState |= TSessionState::Brush;
    });
}

void TEditSession::MirrorBrushX() { SetBrush(MirroredX(FBrush)); }
void TEditSession::MirrorBrushY() { SetBrush(MirroredY(FBrush)); }

// From must lie on the map but To may lie outside. As From is in both rectangles, the clipped
// block holds at least one cell, which TBrush requires.
TSessionStatus TEditSession::TakeStamp(TCellPosition From, TCellPosition To) {
    return Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(From)) return Ignored();
        if (From == To) {
            Pick(From);
            // The brush takes the stored bytes themselves instead of encoding the picked entry
            // again.
            SetBrush(TBrush(1, 1, {CellBytes(From)}));
            return TSessionStatus{};
        }
        const TCellRect Block = Intersected(RectBetween(From, To), WholeMap);
        SetBrush(BrushOf(Block));
        return TSessionStatus{};
    });
}

// Precondition: Block is not empty and lies wholly on the map. The cells are read row by row, the
// order TBrush expects.
TBrush TEditSession::BrushOf(const TCellRect& Block) const {
    std::vector<TBrushCell> Cells;
    Cells.reserve(static_cast<size_t>(Block.Width * Block.Height));
    for (int Row = Block.Row; Row < Block.Row + Block.Height; ++Row) {
        for (int Col = Block.Col; Col < Block.Col + Block.Width; ++Col) {
            Cells.push_back(CellBytes({Col, Row}));
        }
    }
    return TBrush(Block.Width, Block.Height, std::move(Cells));
}

void TEditSession::TakeSheetStamp(TCellPosition From, TCellPosition To, int PaletteNumber,
                                  bool FlipX, bool FlipY) {
    Reported([&] {
        const TCellRect Sheet{0, 0, TileSheetColumns, TileSheetRows};
        const TCellRect Block = Intersected(RectBetween(From, To), Sheet);
        // A drag that lies wholly outside the sheet leaves both the brush and the selected tile
        // alone.
        if (Block.Empty()) return;
        // Each tile gets the controls' mirroring and palette in one entry, as the picker builds
        // it (a palette number of 16 or more carries into the mirror bits there too); the
        // block's columns and rows go in reverse order where it is mirrored.
        std::vector<TBrushCell> Cells;
        for (int r = 0; r < Block.Height; ++r) {
            const int Row = FlipY ? Block.Row + Block.Height - 1 - r : Block.Row + r;
            for (int c = 0; c < Block.Width; ++c) {
                // With FlipX, a block of 3 columns from column 2 is read as 4, 3, 2, and each tile
                // also gets its own mirror bit below, so the block is mirrored as one picture.
                const int Col = FlipX ? Block.Col + Block.Width - 1 - c : Block.Col + c;
                TTileEntry Entry;
                Entry.Tile = static_cast<uint16_t>(TileSheetColumns * Row + Col);
                Entry.Palette = static_cast<uint8_t>(PaletteNumber);
                Entry.FlipX = FlipX ? 1 : 0;
                Entry.FlipY = FlipY ? 1 : 0;
                Cells.push_back(TBrushCell::Of(Entry));
            }
        }
        // The selected tile is the one where the drag began, not the block's corner; a start
        // outside the sheet moves to the nearest tile on its edge.
        const TCellPosition First{std::clamp(From.Col, 0, TileSheetColumns - 1),
                                  std::clamp(From.Row, 0, Sheet.Height - 1)};
        SelectTile(TileSheetColumns * First.Row + First.Col);
        SetBrush(TBrush(Block.Width, Block.Height, std::move(Cells)));
    });
}

void TEditSession::SetTool(TEditTool Tool) {
    Reported([&] {
        if (Tool == FTool) return;
        // Ends a drag begun with the old tool. ToolDrag goes by the stroke or selection in
        // progress and not by FTool, so without this the old drag would go on under the new tool.
        ToolRelease();
        FTool = Tool;
        ChangedState |= TSessionState::Tool;
    });
}

TSessionStatus TEditSession::ToolPress(TCellPosition Cell, bool Block2x2) {
    return Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(Cell)) return Ignored();
        switch (FTool) {
            case TEditTool::Stamp:
                // The stroke stays open after the press: ToolDrag extends it and ToolRelease
                // closes it, making the whole drag one undo step.
                BeginStroke();
                return StampOn(Cell, Block2x2);
            case TEditTool::Fill:
                return Fill(Cell);
            case TEditTool::RectangleSelect:
                // A press alone selects one cell. The start is kept because each drag builds the
                // rectangle from it anew, so the selection can shrink as well as grow.
                SelectingFrom = true;
                SelectionStart = Cell;
                SelectRectangle(Cell, Cell);
                return TSessionStatus{};
            case TEditTool::SelectSameTile:
                SelectSameTile(Cell);
                return TSessionStatus{};
        }
        return Ignored();
    });
}

// Cell may lie off the map: a stroke passes over such cells and a selection is clipped. After a
// press that filled or selected by tile, nothing is in progress and the drag is ignored.
TSessionStatus TEditSession::ToolDrag(TCellPosition Cell, bool Block2x2) {
    return Reported([&] {
        if (InStroke) return StampOn(Cell, Block2x2);
        if (SelectingFrom) {
            SelectRectangle(SelectionStart, Cell);
            return TSessionStatus{};
        }
        return Ignored();
    });
}

void TEditSession::ToolRelease() {
    Reported([&] {
        EndStroke();
        SelectingFrom = false;
    });
}

// Fills the cells joined to Cell by their sides that hold exactly its two bytes; another palette
// or mirroring of the same tile is a border. The map's edges are borders too, with no wrapping.
TSessionStatus TEditSession::Fill(TCellPosition Cell) {
    return Reported([&] {
        if (FRomLoaded != 1 || InStroke || !IsMapCell(Cell)) return Ignored();
        const TBrushCell Target = CellBytes(Cell);
        std::vector<TCellPosition> Region;
        std::vector<bool> Seen(MapCells, false);
        std::vector<TCellPosition> Waiting{Cell};
        Seen[static_cast<size_t>(CellIndex(Cell.Col, Cell.Row))] = true;
        while (!Waiting.empty()) {
            const TCellPosition At = Waiting.back();
            Waiting.pop_back();
            Region.push_back(At);
            const TCellPosition Neighbours[] = {{At.Col - 1, At.Row},
                                                {At.Col + 1, At.Row},
                                                {At.Col, At.Row - 1},
                                                {At.Col, At.Row + 1}};
            for (const TCellPosition& Next : Neighbours) {
                if (!IsMapCell(Next)) continue;
                const size_t k = static_cast<size_t>(CellIndex(Next.Col, Next.Row));
                if (Seen[k] || !(CellBytes(Next) == Target)) continue;
                // Marked when queued and not when visited, so a cell with several neighbours in
                // the region enters Waiting once.
                Seen[k] = true;
                Waiting.push_back(Next);
            }
        }
        // Painting waits until the search is over, because it changes the bytes that the search
        // compares with Target. The clicked cell gets the brush's top-left cell.
        PaintPattern(Region, Cell);
        return TSessionStatus{};
    });
}

// Paints all of Cells as one undo step. Anchor fixes where the pattern starts: with a brush 2 wide
// and Anchor at column 5, column 4 has offset -1 and gets brush column 1.
void TEditSession::PaintPattern(const std::vector<TCellPosition>& Cells, TCellPosition Anchor) {
    History.BeginStep();
    for (const TCellPosition& Cell : Cells) {
        WriteCell(Cell, FBrush.PatternAt(Cell.Col - Anchor.Col, Cell.Row - Anchor.Row));
    }
    History.EndStep();
}

void TEditSession::ReplaceSelection(const TCellSelection& Selection) {
    // A drag that stays within one cell builds the same selection again; leaving here spares the
    // observers a report.
    if (Selection == FSelection) return;
    FSelection = Selection;
    ChangedState |= TSessionState::Selection;
}

void TEditSession::SelectRectangle(TCellPosition A, TCellPosition B) {
    Reported([&] {
        if (FRomLoaded != 1) return;
        TCellSelection Selection;
        Selection.AddRect(RectBetween(A, B));
        ReplaceSelection(Selection);
    });
}

void TEditSession::SelectSameTile(TCellPosition Cell) {
    Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(Cell)) return;
        // Only the tile number counts, so cells that show it mirrored or in another palette are
        // selected as well.
        const uint16_t Tile = CellBytes(Cell).Entry().Tile;
        TCellSelection Selection;
        for (int k = 0; k < MapCells; ++k) {
            // Turns a cell number back into a position: with 32 columns, 70 is column 6 of row 2.
            const TCellPosition Other{k % MapColumns, k / MapColumns};
            if (CellBytes(Other).Entry().Tile == Tile) Selection.Add(Other);
        }
        ReplaceSelection(Selection);
    });
}

void TEditSession::SelectAll() {
    Reported([&] {
        if (FRomLoaded != 1) return;
        TCellSelection Selection;
        Selection.AddRect(WholeMap);
        ReplaceSelection(Selection);
    });
}

void TEditSession::ClearSelection() {
    Reported([&] { ReplaceSelection(TCellSelection{}); });
}

// Takes the whole bounding rectangle, unselected cells included: with (0, 0) and (2, 1) selected,
// 3 x 2 cells are copied. The block also becomes the brush, and Text is left alone when there is
// nothing to copy.
TSessionStatus TEditSession::Copy(std::string& Text) {
    return Reported([&] {
        if (FRomLoaded != 1 || FSelection.Empty()) return Ignored();
        const TCellRect& Block = FSelection.Bounds();
        SetBrush(BrushOf(Block));
        Text = CellsToText(FBrush);
        return TSessionStatus{TSessionOutcome::Done, "Copied " + BlockSize(FBrush) + "."};
    });
}

// Writes no cell: the block becomes the brush, to be placed with the stamp tool. This needs no
// loaded ROM, and a refused text leaves brush and tool as they were.
TSessionStatus TEditSession::Paste(std::string_view Text) {
    return Reported([&] {
        Result<TBrush> Block = CellsFromText(Text);
        if (!Block) return Refusal(Block.failure());
        SetBrush(Block.value());
        SetTool(TEditTool::Stamp);
        return TSessionStatus{TSessionOutcome::Done,
                              "Pasted " + BlockSize(FBrush) + " as the brush."};
    });
}

TSessionStatus TEditSession::FillSelection() {
    return Reported([&] {
        if (FRomLoaded != 1 || InStroke || FSelection.Empty()) return Ignored();
        std::vector<TCellPosition> Cells;
        Cells.reserve(FSelection.Count());
        for (int k = 0; k < MapCells; ++k) {
            const TCellPosition Cell{k % MapColumns, k / MapColumns};
            if (FSelection.Contains(Cell)) Cells.push_back(Cell);
        }
        const TCellRect& Bounds = FSelection.Bounds();
        // The pattern starts at the top-left corner of the bounds, even when that cell is not
        // selected itself.
        PaintPattern(Cells, {Bounds.Col, Bounds.Row});
        return TSessionStatus{};
    });
}

std::string TEditSession::DescribeCell(TCellPosition Cell) const {
    if (FRomLoaded != 1 || !IsMapCell(Cell)) return {};
    // The namespace must be named: inside the class, DescribeCell alone would find this method and
    // not the free function.
    return vormel::DescribeCell(Cell, CellBytes(Cell).Entry());
}

// The result is a size and not a position: Col holds the width and Row the height, in cells.
TCellPosition TEditSession::BrushCells(bool Block2x2) const {
    if (Block2x2 && FBrush.Width() == 1 && FBrush.Height() == 1) return {2, 2};
    return {FBrush.Width(), FBrush.Height()};
}

// Draws each tile once at 8 x 8 and enlarges it by repeating pixels; Scale must be at least 1. At
// Scale 3 a tile covers 24 pixels, and x = 5 takes tile pixel 1. What lies beyond Target's right
// or bottom edge is left out.
void TEditSession::DrawBrush(TSurface Target, int Scale, bool Block2x2) {
    std::array<uint32_t, 64> TilePixels{};
    const TSurface Tile{TilePixels.data(), 8, 8};
    const TCellPosition Cells = BrushCells(Block2x2);
    for (int Row = 0; Row < Cells.Row; ++Row) {
        for (int Col = 0; Col < Cells.Col; ++Col) {
            // The further cells of a 2 x 2 block differ from the first in the priority bit
            // alone, which draws the same.
            DrawTile(DrawContext(), FBrush.PatternAt(Col, Row).Entry(), Tile, 0, 0);
            for (int y = 0; y < 8 * Scale; ++y) {
                const int Y = 8 * Scale * Row + y;
                if (Y >= Target.Height) break;
                for (int x = 0; x < 8 * Scale; ++x) {
                    const int X = 8 * Scale * Col + x;
                    if (X >= Target.Width) break;
                    Target.At(X, Y) = Tile.At(x / Scale, y / Scale);
                }
            }
        }
    }
}

// Puts the old or new bytes of a step back into the planes, past WriteCell, so that undoing is not
// itself recorded as an edit. FCurrentEntry stays as it was.
void TEditSession::Apply(const TUndoStep& Step, bool Forward) {
    for (const TCellChange& Change : Step) {
        FMapPlanes.MapLow[Change.Cell] = Forward ? Change.NewLow : Change.OldLow;
        FMapPlanes.MapHigh[Change.Cell] = Forward ? Change.NewHigh : Change.OldHigh;
        const TCellPosition Cell{Change.Cell % MapColumns, Change.Cell / MapColumns};
        TTileEntry Shown;
        DecodeTileEntry(Shown, FMapPlanes.MapHigh[Change.Cell], FMapPlanes.MapLow[Change.Cell]);
        if (FMapSurface.Exists()) {
            DrawCell(DrawContext(), Shown, FMapSurface.Pixels(), Cell.Col, Cell.Row);
        }
        CellChanged(Cell);
    }
}

TSessionStatus TEditSession::Undo() {
    return Reported([&] {
        // During a stroke its history step is still open, so stepping back or forward waits until
        // the stroke has ended.
        if (InStroke) return Ignored();
        const TUndoStep* Step = History.Undo();
        if (Step == nullptr) return Ignored();
        Apply(*Step, false);
        return TSessionStatus{};
    });
}

TSessionStatus TEditSession::Redo() {
    return Reported([&] {
        if (InStroke) return Ignored();
        const TUndoStep* Step = History.Redo();
        if (Step == nullptr) return Ignored();
        Apply(*Step, true);
        return TSessionStatus{};
    });
}

void TEditSession::MarkSaved(const std::string& FileName, std::vector<uint8_t> Image) {
    // The checksum is taken first because the move below empties Image.
    LoadedCrc = Crc32(Image);
    LoadedName = FileName;
    LoadedRom = std::move(Image);
    // The mark ties the saved state to this point of the history.
    History.SetMark();
}

// The number from 0 to 15 that puts priority back into the palette: palette 5 with priority is 13.
// This mirrors the codec, where a palette number of 8 or more carries into the priority bit.
int PaletteNumberOf(const TTileEntry& Entry) {
    return (Entry.Palette & 7) + (Entry.Priority ? 8 : 0);
}

// Encodes and decodes Entry to show what the map would hold after placing it. Palette 8 without
// priority comes back as palette 0 with priority.
TTileEntry AsPlaced(const TTileEntry& Entry) {
    uint8_t High = 0, Low = 0;
    EncodeTileEntry(Entry, High, Low);
    TTileEntry Stored;
    DecodeTileEntry(Stored, High, Low);
    return Stored;
}

}  // namespace vormel
