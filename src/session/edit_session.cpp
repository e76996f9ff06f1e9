#include "session/edit_session.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/copier_header.h"
#include "io/core_path.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "map/crc32.h"
#include "map/number_format.h"
#include "map/rom_load.h"
#include "map/rom_read.h"
#include "map/rom_save.h"
#include "render/graphics_file.h"
#include "session/cell_description.h"
#include "session/cell_line.h"
#include "session/cell_text.h"
#include "session/graphics_location.h"
#include "session/tile_sheet.h"
#include "text/refusal_text.h"

namespace vormel {

namespace {

TSessionStatus Refusal(const Error& Refused) {
    return {TSessionOutcome::Refused, RefusalText(Refused)};
}

TSessionStatus Ignored() { return {TSessionOutcome::Ignored, {}}; }

// Rounded towards minus infinity, so that cells left of or above the press fall into the
// pattern cell before it.
int FloorDiv(int Offset, int Size) {
    return Offset >= 0 ? Offset / Size : -((-Offset + Size - 1) / Size);
}

// "3 x 2 cells"
std::string BlockSize(const TBrush& Block) {
    return std::to_string(Block.Width()) + " x " + std::to_string(Block.Height()) +
           (Block.Width() * Block.Height() == 1 ? " cell" : " cells");
}

std::string ShownName(const std::string& FileName) {
    return CoreName(CorePath(FileName).filename());
}

int64_t SizeOnDisk(const std::string& FileName) {
    std::error_code Failure;
    const auto Size = std::filesystem::file_size(CorePath(FileName), Failure);
    return Failure ? -1 : static_cast<int64_t>(Size);
}

// The lines under a refusal of graphics.bin: where it is looked for, and how a user who has none
// makes one.
std::string GraphicsHelp(const TGraphicsLocation& Location) {
    return "\n" + GraphicsSearchLine(Location) +
           "\nMake one from the game's tiles with vormel-map graphics (from-vram, from-4bpp or "
           "from-png), see \"Using your own ROM\" in the README, and put it beside the ROM.";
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
    return Error{std::string(GraphicsFileName) + " in " + Location.Folder + " holds " +
                     FormatCount(static_cast<uint64_t>(Graphics.value().FileSize)) +
                     " bytes, but the 1,024 tiles need 65,536 bytes.",
                 TRefusalKind::NothingLoaded, GraphicsHelp(Location)};
}

// "Saved NAME: 1,049,088 bytes, the map's streams at 0x80200 ($10:8000) and 0x80305
// ($10:8105)." with the growth where the file grew.
std::string SavedMessage(const std::string& FileName, const TSavePlan& Plan) {
    std::string Text = "Saved " + ShownName(FileName) + ": ";
    if (Plan.Grew) {
        Text += "the file grew from " + FormatCount(static_cast<uint64_t>(Plan.OriginalSize)) +
                " to " + FormatCount(Plan.Image.size()) + " bytes";
    } else {
        Text += FormatCount(Plan.Image.size()) + " bytes";
    }
    return Text + ", the map's streams at " + FormatFileOffset(Plan.StreamOffset) + " and " +
           FormatFileOffset(Plan.StreamOffset + Plan.LowLength) + ".";
}

// The map in memory is all zero until a load: written, it would wipe the file's map.
TSessionStatus NothingLoaded(const std::string& FileName) {
    return Refusal(Error{"No ROM is loaded, so there is no map to write into " + FileName + ".",
                         TRefusalKind::NothingWritten});
}

std::string ChangedQuestion(const std::string& RomName) {
    return ShownName(RomName) +
           " was changed by another program after it was loaded. Saving writes this map over its "
           "map.";
}

}  // namespace

std::string TEditSession::RomShownName() const { return ShownName(LoadedName); }

bool TEditSession::IsLoadedRom(const std::string& FileName) const {
    return FRomLoaded == 1 && IsSameFile(FileName, LoadedName);
}

template <typename TCommand>
auto TEditSession::Reported(TCommand&& Command) {
    TSeenState Before;
    if (CommandDepth == 0) Before = SeenState();
    ++CommandDepth;
    try {
        if constexpr (std::is_void_v<decltype(Command())>) {
            Command();
            if (--CommandDepth == 0) TellObservers(Before);
        } else {
            auto Result = Command();
            if (--CommandDepth == 0) TellObservers(Before);
            return Result;
        }
    } catch (...) {
        --CommandDepth;
        throw;
    }
}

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

void TEditSession::AddObserver(TSessionObserver& Observer) { Observers.push_back(&Observer); }

void TEditSession::RemoveObserver(TSessionObserver& Observer) { std::erase(Observers, &Observer); }

void TEditSession::CellChanged(TCellPosition Cell) { ChangedCells = Including(ChangedCells, Cell); }

void TEditSession::DrawMap() {
    if (FMapSurface.Exists())
        RenderMap(DrawContext(), FMapPlanes, FCurrentEntry, FMapSurface.Pixels());
}

void TEditSession::CreateMapSurface() {
    FMapSurface.Create(MapSurfaceWidth, MapSurfaceHeight);
    if (FRomLoaded == 1) DrawMap();
}

void TEditSession::ReleaseMapSurface() { FMapSurface.Release(); }

void TEditSession::SelectTile(int32_t Tile) {
    Reported([&] {
        if (Tile == FSelectedTile) return;
        FSelectedTile = Tile;
        ChangedState |= TSessionState::Brush;
    });
}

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
        const std::vector<uint8_t>& Bytes = Rom.value();
        Result<TLoadedMap> Loaded = FRomLoaded == 1
                                        ? LoadMapFromRom(Bytes, RomName, FMapPlanes, FPaletteTable)
                                        : LoadFirstMapFromRom(Bytes, RomName);
        if (!Loaded) {
            return Refusal(
                WithHeaderlessHint(Loaded.failure(), RomName, static_cast<int64_t>(Bytes.size())));
        }
        const uint32_t Crc = Crc32(Bytes);
        std::string Name = RomName;
        std::string GraphicsName = Location.FileName;

        Graphics.value().CopyTo(FTileStore);
        FMapPlanes = Loaded.value().Planes;
        FLowConsumed = Loaded.value().LowConsumed;
        FHighConsumed = Loaded.value().HighConsumed;
        FPaletteTable = Loaded.value().Palette;
        DrawMap();
        FRomLoaded = 1;
        LoadedName = std::move(Name);
        LoadedCrc = Crc;
        GraphicsUsed = std::move(GraphicsName);
        LastLoadWarning = InterruptedSaveWarning(LoadedName, Bytes, MaxRomFileSize);
        History.Clear();
        InStroke = false;
        ChangedCells = WholeMap;
        ChangedState |= TSessionState::Loaded;
        const std::string TilesFrom =
            CoreName((CorePath(Location.Folder) / GraphicsFileName).make_preferred());
        return {TSessionOutcome::Done,
                "Loaded " + RomShownName() + " with the tiles of " + TilesFrom + "."};
    } catch (const std::bad_alloc&) {
        return Refusal(
            Error{"Not enough memory to load " + RomName + ".", TRefusalKind::NothingLoaded});
    }
}

void TEditSession::WriteCell(TCellPosition Cell, TBrushCell Bytes) {
    if (!IsMapCell(Cell)) return;
    const int k = CellIndex(Cell.Col, Cell.Row);
    const uint8_t OldLow = FMapPlanes.MapLow[k];
    const uint8_t OldHigh = FMapPlanes.MapHigh[k];
    FMapPlanes.MapLow[k] = Bytes.Low;
    FMapPlanes.MapHigh[k] = Bytes.High;
    FCurrentEntry = Bytes.Entry();
    History.Record(k, OldLow, OldHigh, Bytes.Low, Bytes.High);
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
        Bytes = TBrushCell::Of(FCurrentEntry);
    }
}

void TEditSession::PlaceBrushAt(TCellPosition Origin) {
    for (int Row = 0; Row < FBrush.Height(); ++Row) {
        for (int Col = 0; Col < FBrush.Width(); ++Col) {
            WriteCell({Origin.Col + Col, Origin.Row + Row}, FBrush.At(Col, Row));
        }
    }
}

TSessionStatus TEditSession::Place(TCellPosition Cell, const TTileEntry& Entry, bool Block2x2) {
    return Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(Cell)) return Ignored();
        SetBrush(TBrush::Single(Entry));
        return Stamp(Cell, Block2x2);
    });
}

TSessionStatus TEditSession::Stamp(TCellPosition Cell, bool Block2x2) {
    return Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(Cell)) return Ignored();
        const bool Alone = !InStroke;
        if (Alone) BeginStroke();
        TSessionStatus Placed = StampOn(Cell, Block2x2);
        if (Alone) EndStroke();
        return Placed;
    });
}

void TEditSession::BeginStroke() {
    if (FRomLoaded != 1 || InStroke) return;
    InStroke = true;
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
    if (!HasLastOrigin) StrokeStart = Reached;
    const bool OneCell = FBrush.Width() == 1 && FBrush.Height() == 1;
    // Paint 2 x 2 places its block at every cell reached, overlapping the last one.
    if (OneCell && Block2x2) {
        PlaceBlock(Reached, FBrush.At(0, 0), true);
        HasLastOrigin = true;
        return;
    }
    const TCellPosition Origin{
        StrokeStart.Col + FBrush.Width() * FloorDiv(Reached.Col - StrokeStart.Col, FBrush.Width()),
        StrokeStart.Row +
            FBrush.Height() * FloorDiv(Reached.Row - StrokeStart.Row, FBrush.Height())};
    if (HasLastOrigin && Origin == LastOrigin) return;
    PlaceBrushAt(Origin);
    HasLastOrigin = true;
    LastOrigin = Origin;
}

TSessionStatus TEditSession::StampOn(TCellPosition Cell, bool Block2x2) {
    if (FRomLoaded != 1 || !InStroke) return Ignored();
    std::vector<TCellPosition> Cells;
    if (HasLastCell) {
        Cells = CellsAfterOnLine(LastCell, Cell);
    } else {
        Cells.push_back(Cell);
    }
    for (const TCellPosition& Reached : Cells) {
        if (IsMapCell(Reached)) StampReached(Reached, Block2x2);
    }
    // Off the map the line is broken: coming back, the stroke goes on from where it re-enters,
    // not along the way the pointer took outside.
    HasLastCell = IsMapCell(Cell);
    LastCell = Cell;
    return Cells.empty() ? Ignored() : TSessionStatus{};
}

void TEditSession::EndStroke() {
    Reported([&] {
        if (!InStroke) return;
        InStroke = false;
        History.EndStep();
    });
}

TSessionStatus TEditSession::Pick(TCellPosition Cell) {
    if (FRomLoaded != 1) return Ignored();
    if (!PickEntry(FMapPlanes, Cell, FCurrentEntry)) return Ignored();
    return {};
}

TBrushCell TEditSession::CellBytes(TCellPosition Cell) const {
    const int k = CellIndex(Cell.Col, Cell.Row);
    return {FMapPlanes.MapHigh[k], FMapPlanes.MapLow[k]};
}

void TEditSession::SetBrush(const TBrush& Brush) {
    Reported([&] {
        if (Brush == FBrush) return;
        FBrush = Brush;
        ChangedState |= TSessionState::Brush;
    });
}

void TEditSession::MirrorBrushX() { SetBrush(MirroredX(FBrush)); }
void TEditSession::MirrorBrushY() { SetBrush(MirroredY(FBrush)); }

TSessionStatus TEditSession::TakeStamp(TCellPosition From, TCellPosition To) {
    return Reported([&] {
        if (FRomLoaded != 1 || !IsMapCell(From)) return Ignored();
        if (From == To) {
            Pick(From);
            SetBrush(TBrush(1, 1, {CellBytes(From)}));
            return TSessionStatus{};
        }
        const TCellRect Block = Intersected(RectBetween(From, To), WholeMap);
        SetBrush(BrushOf(Block));
        return TSessionStatus{};
    });
}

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
        if (Block.Empty()) return;
        // Each tile gets the controls' mirroring and palette in one entry, as the picker builds
        // it (a palette number of 16 or more carries into the mirror bits there too); the
        // block's columns and rows go in reverse order where it is mirrored.
        std::vector<TBrushCell> Cells;
        for (int r = 0; r < Block.Height; ++r) {
            const int Row = FlipY ? Block.Row + Block.Height - 1 - r : Block.Row + r;
            for (int c = 0; c < Block.Width; ++c) {
                const int Col = FlipX ? Block.Col + Block.Width - 1 - c : Block.Col + c;
                TTileEntry Entry;
                Entry.Tile = static_cast<uint16_t>(TileSheetColumns * Row + Col);
                Entry.Palette = static_cast<uint8_t>(PaletteNumber);
                Entry.FlipX = FlipX ? 1 : 0;
                Entry.FlipY = FlipY ? 1 : 0;
                Cells.push_back(TBrushCell::Of(Entry));
            }
        }
        const TCellPosition First{std::clamp(From.Col, 0, TileSheetColumns - 1),
                                  std::clamp(From.Row, 0, Sheet.Height - 1)};
        SelectTile(TileSheetColumns * First.Row + First.Col);
        SetBrush(TBrush(Block.Width, Block.Height, std::move(Cells)));
    });
}

void TEditSession::SetTool(TEditTool Tool) {
    Reported([&] {
        if (Tool == FTool) return;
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
                BeginStroke();
                return StampOn(Cell, Block2x2);
            case TEditTool::Fill:
                return Fill(Cell);
            case TEditTool::RectangleSelect:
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
                Seen[k] = true;
                Waiting.push_back(Next);
            }
        }
        PaintPattern(Region, Cell);
        return TSessionStatus{};
    });
}

void TEditSession::PaintPattern(const std::vector<TCellPosition>& Cells, TCellPosition Anchor) {
    History.BeginStep();
    for (const TCellPosition& Cell : Cells) {
        WriteCell(Cell, FBrush.PatternAt(Cell.Col - Anchor.Col, Cell.Row - Anchor.Row));
    }
    History.EndStep();
}

void TEditSession::ReplaceSelection(const TCellSelection& Selection) {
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
        const uint16_t Tile = CellBytes(Cell).Entry().Tile;
        TCellSelection Selection;
        for (int k = 0; k < MapCells; ++k) {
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

TSessionStatus TEditSession::Copy(std::string& Text) {
    return Reported([&] {
        if (FRomLoaded != 1 || FSelection.Empty()) return Ignored();
        const TCellRect& Block = FSelection.Bounds();
        SetBrush(BrushOf(Block));
        Text = CellsToText(FBrush);
        return TSessionStatus{TSessionOutcome::Done, "Copied " + BlockSize(FBrush) + "."};
    });
}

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
        PaintPattern(Cells, {Bounds.Col, Bounds.Row});
        return TSessionStatus{};
    });
}

std::string TEditSession::DescribeCell(TCellPosition Cell) const {
    if (FRomLoaded != 1 || !IsMapCell(Cell)) return {};
    return vormel::DescribeCell(Cell, CellBytes(Cell).Entry());
}

void TEditSession::DrawBrush(TSurface Target, int Scale) {
    std::array<uint32_t, 64> TilePixels{};
    const TSurface Tile{TilePixels.data(), 8, 8};
    for (int Row = 0; Row < FBrush.Height(); ++Row) {
        for (int Col = 0; Col < FBrush.Width(); ++Col) {
            DrawTile(DrawContext(), FBrush.At(Col, Row).Entry(), Tile, 0, 0);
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

void TEditSession::MarkSaved(const std::string& FileName, const std::vector<uint8_t>& Image) {
    LoadedCrc = Crc32(Image);
    LoadedName = FileName;
    History.SetMark();
}

TSessionStatus TEditSession::Save(const std::string& FileName, TChangedFile IfChanged) {
    return Reported([&] { return SaveInto(FileName, IfChanged); });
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
        if (!Plan)
            return Refusal(WithHeaderlessHint(Plan.failure(), FileName, SizeOnDisk(FileName)));
        if (IntoLoadedRom) MarkSaved(LoadedName, Plan.value().Image);
        return {TSessionOutcome::Done, SavedMessage(FileName, Plan.value())};
    } catch (const std::bad_alloc&) {
        return Refusal(Error{"Not enough memory to save the map into " + FileName + ".",
                             TRefusalKind::NothingWritten});
    }
}

TSessionStatus TEditSession::SaveAs(const std::string& FileName) {
    return Reported([&] { return SaveAsFile(FileName); });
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
        MarkSaved(FileName, Plan.value().Image);
        return {TSessionOutcome::Done, SavedMessage(FileName, Plan.value())};
    } catch (const std::bad_alloc&) {
        return Refusal(Error{"Not enough memory to save the map into " + FileName + ".",
                             TRefusalKind::NothingWritten});
    }
}

int PaletteNumberOf(const TTileEntry& Entry) {
    return (Entry.Palette & 7) + (Entry.Priority ? 8 : 0);
}

TTileEntry AsPlaced(const TTileEntry& Entry) {
    uint8_t High = 0, Low = 0;
    EncodeTileEntry(Entry, High, Low);
    TTileEntry Stored;
    DecodeTileEntry(Stored, High, Low);
    return Stored;
}

}  // namespace vormel
