/*
 * Turns the web page's loads, clicks, keys and saves into calls on one editing session, and hands
 * back pictures, texts and refresh bits. While a call runs, the session reports its changes
 * through CellsChanged and StateChanged, which only raise flags and grow the Pending rectangle;
 * the event methods then finish with Told, which turns the flags into bits and clears them.
 * Methods that return no bits drop the flags instead, so that the next event does not report them.
 * The four RGBA pictures share one buffer, so the reference from one is overwritten by the next. A
 * save takes two steps: Save or SaveOver fills Saved, and MarkSaved later hands it to the session.
 */
#include "web/web_editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "demo/demo_data.h"
#include "formats/bps_patch.h"
#include "formats/internal_header.h"
#include "formats/rom_patch.h"
#include "map/rom_form.h"
#include "map/rom_layout.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"
#include "session/edit_tool.h"
#include "session/palette_number.h"
#include "session/pixel_surface.h"
#include "session/session_wording.h"
#include "session/tile_sheet.h"

namespace vormel {

namespace {

constexpr char EditorCaption[] = "Vormel Overworld Editor";
constexpr char DemoRomName[] = "demo.smc";
constexpr char DemoGraphicsName[] = "graphics.bin";
// The largest preview handed out, in pixels: a whole-map brush at a large scale would need
// hundreds of megabytes.
constexpr int64_t MaxPreviewPixels = 4 * 1024 * 1024;

// The page's names of the tools (web_api.h), in the order of EditTools.
constexpr const char* ToolNames[] = {"brush", "fill", "rectangle", "selection"};

// The index in EditTools is used in ToolNames unchecked, so a tool added to EditTools needs its
// name at the same place there. A tool that is not in EditTools is called "brush".
const char* ToolName(TEditTool Tool) {
    for (size_t i = 0; i < EditTools.size(); ++i) {
        if (EditTools[i].Tool == Tool) return ToolNames[i];
    }
    return ToolNames[0];
}

// A pixel of the rasteriser's surfaces (blue + 256 green + 65,536 red) as R, G, B, A bytes.
void PutRgba(uint8_t* Out, uint32_t Pixel) {
    // Pixel 0x123456 becomes the bytes 12 34 56 FF; the casts keep the low 8 bits, so anything
    // above bit 23 is dropped.
    Out[0] = static_cast<uint8_t>(Pixel >> 16);
    Out[1] = static_cast<uint8_t>(Pixel >> 8);
    Out[2] = static_cast<uint8_t>(Pixel);
    Out[3] = 255;
}

// Reads the pixels as one run of Width x Height, so the surface's rows must follow each other
// without gaps. The 256 x 2,048 map gives 2,097,152 bytes.
void SurfaceToRgba(TSurface Surface, std::vector<uint8_t>& Out) {
    Out.resize(static_cast<size_t>(Surface.Width) * Surface.Height * 4);
    for (int i = 0; i < Surface.Width * Surface.Height; ++i)
        PutRgba(&Out[4 * i], Surface.Pixels[i]);
}

// The smallest rectangle around both, including pixels between them that did not change: {0, 0, 8,
// 8} and {16, 8, 8, 8} give {0, 0, 24, 16}. An empty rectangle adds nothing; without the two early
// returns its zero corner would pull the result to the map's top left.
TPixelRect Union(const TPixelRect& A, const TPixelRect& B) {
    if (A.Empty()) return B;
    if (B.Empty()) return A;
    const int Left = std::min(A.X, B.X);
    const int Top = std::min(A.Y, B.Y);
    const int Right = std::max(A.X + A.Width, B.X + B.Width);
    const int Bottom = std::max(A.Y + A.Height, B.Y + B.Height);
    return {Left, Top, Right - Left, Bottom - Top};
}

// Brings a position outside the sheet to the nearest edge tile: column 20, row -3 becomes column
// 15, row 0.
TCellPosition OnSheet(TCellPosition Tile) {
    return {std::clamp(Tile.Col, 0, TileSheetColumns - 1),
            std::clamp(Tile.Row, 0, TileSheetRows - 1)};
}

TTileEntry EntryOf(const TWebPicker& Controls) {
    TTileEntry Entry;
    Entry.Tile = static_cast<uint16_t>(Controls.Tile % TileCount);
    Entry.FlipX = Controls.FlipX ? 1 : 0;
    Entry.FlipY = Controls.FlipY ? 1 : 0;
    // As the desktop's palette box: the number's low 8 bits.
    Entry.Palette = static_cast<uint8_t>(Controls.Palette);
    return Entry;
}

}  // namespace

// A graphics.bin of exactly 65,536 bytes is two whole banks, so Rest is 0 and only the comparison
// with PointerBlockEnd can accept it. A file of 65,537 bytes is accepted through Rest, which is 1.
bool IsDroppedGraphicsSize(int64_t Size) {
    const int64_t Rest = Size % BankSize;
    if (Size < TileStoreSize) return false;
    return Size < PointerBlockEnd || (Rest != 0 && Rest != CopierHeaderSize);
}

TWebEditor::TWebEditor() {
    EditSession.CreateMapSurface();
    // The brush starts as the picker's controls show it, as the desktop's picker does.
    EditSession.SelectTile(Controls.Tile);
    EditSession.SetBrush(TBrush::Single(EntryOf(Controls)));
    // Registered last, so the tile and brush set above raise no flags for the first event to
    // report.
    EditSession.AddObserver(*this);
}

// The session is a member and is still alive while this body runs, so the observer can be taken
// off before either is destroyed.
TWebEditor::~TWebEditor() { EditSession.RemoveObserver(*this); }

// Cells are 8 x 8 pixels: 2 x 1 cells at column 3, row 2 add the rectangle {24, 16, 16, 8}.
// Pending outlives the event and grows until MapRgba or TakeChanged empties it.
void TWebEditor::CellsChanged(const TCellRect& Cells) {
    Pending = Union(Pending, {8 * Cells.Col, 8 * Cells.Row, 8 * Cells.Width, 8 * Cells.Height});
    CellsTold = true;
}

void TWebEditor::StateChanged(TSessionChanges Changes) {
    StateTold = true;
    // The tool's name is part of PickerJson, so a change of tool is a change of the picker too.
    if (Changes.Has(TSessionState::Tool)) PickerTold = true;
}

// Before is the caller's copy of Controls from before its work; the comparison finds changes to
// the controls that the session does not report. Clearing the flags keeps each event's bits to its
// own changes.
int TWebEditor::Told(const TWebPicker& Before) {
    int Bits = 0;
    if (CellsTold) Bits |= WebMapChanged;
    if (StateTold) Bits |= WebStateChanged;
    if (PickerTold || !(Controls == Before)) Bits |= WebPickerChanged;
    CellsTold = StateTold = PickerTold = false;
    return Bits;
}

bool TWebEditor::Load(std::vector<uint8_t> Rom, const std::string& RomName,
                      std::vector<uint8_t> Graphics, const std::string& GraphicsName) {
    LastMessage.clear();
    const TSessionStatus Loaded =
        EditSession.LoadBytes(std::move(Rom), RomName, std::move(Graphics), GraphicsName);
    LastMessage = Loaded.Message;
    CellsTold = StateTold = PickerTold = false;
    // A refused load leaves here, before the opened ROM, the saved image, the patch and the press
    // in progress are touched.
    if (!Loaded.Done()) return false;
    // Kept apart from the session's own copy, which moves on with MarkSaved: BPS patches start
    // from the ROM as it was opened.
    Opened = EditSession.LoadedBytes();
    Saved.clear();
    Patch.clear();
    PressedButton = -1;
    SheetPressed = false;
    return true;
}

const std::vector<uint8_t>& TWebEditor::DemoRom() {
    if (DemoRomBytes.empty()) DemoRomBytes = MakeDemoRom();
    return DemoRomBytes;
}

const std::vector<uint8_t>& TWebEditor::DemoGraphics() {
    if (DemoGraphicsBytes.empty()) DemoGraphicsBytes = MakeDemoGraphics();
    return DemoGraphicsBytes;
}

bool TWebEditor::LoadDemo() {
    // Load takes its bytes by value, so it consumes copies and the cached demo files stay whole
    // for later calls.
    return Load(DemoRom(), DemoRomName, DemoGraphics(), DemoGraphicsName);
}

std::string TWebEditor::Title() const {
    if (EditSession.RomLoaded() != 1) return EditorCaption;
    return EditSession.RomShownName() + (EditSession.Modified() ? "*" : "") + " \u2014 " +
           EditorCaption;
}

const std::vector<uint8_t>& TWebEditor::MapRgba() {
    SurfaceToRgba(EditSession.MapSurface().Pixels(), Rgba);
    // The whole picture contains the changes collected so far, so they need no second fetch.
    Pending = {};
    return Rgba;
}

bool TWebEditor::TakeChanged(TPixelRect& Changed) {
    if (Pending.Empty()) return false;
    Changed = Pending;
    Pending = {};
    return true;
}

// Clips to the map, so the result can be smaller than asked: X -8 with Width 16 gives columns 0 to
// 7, and its rows are 8 pixels long. Right and Bottom are kept at or above Left and Top, so a
// rectangle wholly outside gives an empty buffer. Pending is left alone.
const std::vector<uint8_t>& TWebEditor::MapRgbaRect(TPixelRect Rect) {
    const TSurface Map = EditSession.MapSurface().Pixels();
    const int Left = std::clamp(Rect.X, 0, Map.Width);
    const int Top = std::clamp(Rect.Y, 0, Map.Height);
    const int Right = std::clamp(Rect.X + std::max(Rect.Width, 0), Left, Map.Width);
    const int Bottom = std::clamp(Rect.Y + std::max(Rect.Height, 0), Top, Map.Height);
    Rgba.resize(static_cast<size_t>(Right - Left) * (Bottom - Top) * 4);
    uint8_t* Out = Rgba.data();
    for (int Y = Top; Y < Bottom; ++Y) {
        for (int X = Left; X < Right; ++X, Out += 4) PutRgba(Out, Map.At(X, Y));
    }
    return Rgba;
}

TSurface TWebEditor::Redraw() {
    // Created on the first call only; later calls draw into the same surface.
    if (Redrawn.Pixels().Pixels == nullptr) Redrawn.Create(MapSurfaceWidth, MapSurfaceHeight);
    TTileEntry Entry;
    RenderMap(EditSession.DrawContext(), EditSession.MapPlanes(), Entry, Redrawn.Pixels());
    return Redrawn.Pixels();
}

const std::vector<uint8_t>& TWebEditor::SheetRgba(int PaletteNumber, bool Grey) {
    TPixelSurface Sheet;
    Sheet.Create(TileSheetWidth, TileSheetHeight);
    DrawTileSheet(EditSession.DrawContext(), PaletteNumber, Grey, Sheet.Pixels());
    SurfaceToRgba(Sheet.Pixels(), Rgba);
    return Rgba;
}

const std::vector<uint8_t>& TWebEditor::PreviewRgba(int Scale, int& Width, int& Height) {
    const TCellPosition Cells = EditSession.BrushCells(Controls.Paint2x2);
    const int64_t BrushPixels = int64_t{64} * Cells.Col * Cells.Row;
    // The largest scale whose picture stays within MaxPreviewPixels. A whole-map brush has 524,288
    // pixels at scale 1, the quotient is 8 and its root 2.83, so scale 8 is lowered to 2 and the
    // picture is 512 x 4,096. Callers must use the returned Width and Height, not the scale they
    // asked for.
    const int Fitting = static_cast<int>(
        std::sqrt(static_cast<double>(MaxPreviewPixels) / static_cast<double>(BrushPixels)));
    Scale = std::clamp(Scale, 1, std::max(1, std::min(8, Fitting)));
    Width = 8 * Scale * Cells.Col;
    Height = 8 * Scale * Cells.Row;
    TPixelSurface Preview;
    Preview.Create(Width, Height);
    EditSession.DrawBrush(Preview.Pixels(), Scale, Controls.Paint2x2);
    SurfaceToRgba(Preview.Pixels(), Rgba);
    return Rgba;
}

void TWebEditor::SetPicker(const TWebPicker& New) {
    TWebPicker Wanted = New;
    Wanted.Tile = std::clamp(New.Tile, 0, TileCount - 1);
    // When the page sends back the values it has just read from the picker, nothing differs and
    // the brush stays, a stamp included.
    const bool EntryChanged =
        !(Wanted.Tile == Controls.Tile && Wanted.FlipX == Controls.FlipX &&
          Wanted.FlipY == Controls.FlipY && Wanted.Palette == Controls.Palette);
    Controls = Wanted;
    // The 2 x 2 box alone keeps a stamp taken from the map or the sheet.
    if (EntryChanged) {
        EditSession.SelectTile(Controls.Tile);
        EditSession.SetBrush(TBrush::Single(EntryOf(Controls)));
    }
    CellsTold = StateTold = PickerTold = false;
}

std::string TWebEditor::PickerJson() const {
    return "{\"tile\":" + std::to_string(Controls.Tile) +
           ",\"flipX\":" + std::to_string(Controls.FlipX ? 1 : 0) +
           ",\"flipY\":" + std::to_string(Controls.FlipY ? 1 : 0) +
           ",\"palette\":" + std::to_string(Controls.Palette) +
           ",\"paint2x2\":" + std::to_string(Controls.Paint2x2 ? 1 : 0) + ",\"tool\":\"" +
           ToolName(EditSession.Tool()) + "\"}";
}

// Copies an entry into the controls but does not set the brush; the callers have the session's
// brush in place already. The 2 x 2 box keeps its state.
void TWebEditor::TakeEntryIntoPicker(const TTileEntry& Entry) {
    Controls.Tile = Entry.Tile % TileCount;
    Controls.FlipX = Entry.FlipX != 0;
    Controls.FlipY = Entry.FlipY != 0;
    Controls.Palette = PaletteNumberOf(Entry);
    EditSession.SelectTile(Controls.Tile);
}

int TWebEditor::Press(int Button, TCellPosition Cell) {
    LastMessage.clear();
    if (EditSession.RomLoaded() != 1 || !IsMapCell(Cell)) return 0;
    // A release the page never saw (the pointer let go elsewhere) ends that press first.
    int Bits = PressedButton >= 0 ? Release() : 0;
    // Release has set its own message, which must not show as this press's. Its changes are
    // already in Bits, so Before is copied only after it.
    LastMessage.clear();
    const TWebPicker Before = Controls;
    if (Button == 0) {
        PressedButton = 0;
        LastMessage = EditSession.ToolPress(Cell, Controls.Paint2x2).Message;
    } else if (Button == 2) {
        // The pick is made at once; a release on another cell makes the block a stamp instead.
        PressedButton = 2;
        RightFrom = RightTo = Cell;
        if (EditSession.Pick(Cell).Done()) TakeEntryIntoPicker(EditSession.CurrentEntry());
    } else {
        return Bits;
    }
    return Bits | Told(Before) | WebStateChanged;
}

int TWebEditor::Drag(TCellPosition Cell) {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    if (PressedButton == 0) {
        LastMessage = EditSession.ToolDrag(Cell, Controls.Paint2x2).Message;
    } else if (PressedButton == 2) {
        // Only the far corner is noted; the block is taken in Release.
        RightTo = Cell;
    }
    return Told(Before);
}

int TWebEditor::Release() {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    if (PressedButton == 0) {
        EditSession.ToolRelease();
    } else if (PressedButton == 2) {
        // On the same cell TakeStamp takes a one-cell block, and the controls follow its entry. A
        // larger block leaves the controls at the cell picked by the press.
        const bool Block = !(RightTo == RightFrom);
        LastMessage = EditSession.TakeStamp(RightFrom, RightTo).Message;
        if (!Block) TakeEntryIntoPicker(EditSession.CurrentEntry());
    }
    PressedButton = -1;
    return Told(Before) | WebStateChanged;
}

int TWebEditor::SheetPress(TCellPosition Tile) {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    SheetPressed = true;
    SheetFrom = OnSheet(Tile);
    EditSession.TakeSheetStamp(SheetFrom, SheetFrom, Controls.Palette, Controls.FlipX,
                               Controls.FlipY);
    Controls.Tile = EditSession.SelectedTile();
    return Told(Before) | WebPickerChanged;
}

int TWebEditor::SheetDrag(TCellPosition Tile) {
    if (!SheetPressed) return 0;
    const TWebPicker Before = Controls;
    // The block is taken anew from the pressed tile on each move, so dragging back shrinks it, and
    // SheetRelease has nothing left to take.
    EditSession.TakeSheetStamp(SheetFrom, OnSheet(Tile), Controls.Palette, Controls.FlipX,
                               Controls.FlipY);
    return Told(Before) | WebPickerChanged;
}

int TWebEditor::SheetRelease() {
    const bool Was = SheetPressed;
    SheetPressed = false;
    return Was ? WebPickerChanged : 0;
}

int TWebEditor::Key(const std::string& Name) {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    // Single letters are compared in upper case; longer names must match exactly. The cast to
    // unsigned char is needed because toupper is undefined for negative values other than EOF.
    const std::string Key =
        Name.size() == 1
            ? std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(Name[0]))))
            : Name;
    bool Known = true;
    const auto Tool = std::find_if(
        EditTools.begin(), EditTools.end(),
        [&](const TEditToolInfo& Info) { return Key.size() == 1 && Info.Key == Key[0]; });
    if (Tool != EditTools.end()) {
        EditSession.SetTool(Tool->Tool);
    } else if (Key == "X" || Key == "Y") {
        if (Key == "X") {
            EditSession.MirrorBrushX();
        } else {
            EditSession.MirrorBrushY();
        }
        // A single entry is the picker's: its boxes follow the mirror.
        const TBrush& Brush = EditSession.Brush();
        if (Brush.Width() == 1 && Brush.Height() == 1) TakeEntryIntoPicker(Brush.At(0, 0).Entry());
    } else if (Key == "Escape") {
        EditSession.ClearSelection();
    } else if (Key == "Delete") {
        LastMessage = EditSession.FillSelection().Message;
    } else if (Key == "SelectAll") {
        EditSession.SelectAll();
    } else {
        Known = false;
    }
    if (!Known) return 0;
    return Told(Before) | WebStateChanged;
}

int TWebEditor::Undo() {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    EditSession.Undo();
    return Told(Before) | WebStateChanged;
}

int TWebEditor::Redo() {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    EditSession.Redo();
    return Told(Before) | WebStateChanged;
}

std::string TWebEditor::CellStatus(TCellPosition Cell) const {
    return EditSession.DescribeCell(Cell);
}

// Cell numbers run along the rows: cell 70 is column 6, row 2.
const std::vector<uint8_t>& TWebEditor::SelectionMask() {
    Mask.assign(MapCells, 0);
    const TCellSelection& Selection = EditSession.Selection();
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        Mask[static_cast<size_t>(Cell)] =
            Selection.Contains({Cell % MapColumns, Cell / MapColumns}) ? 1 : 0;
    }
    return Mask;
}

std::string TWebEditor::Copy() {
    std::string Text;
    if (!EditSession.Copy(Text).Done()) return {};
    CellsTold = StateTold = PickerTold = false;
    return Text;
}

int TWebEditor::Paste(const std::string& Text) {
    LastMessage.clear();
    const TWebPicker Before = Controls;
    const TSessionStatus Pasted = EditSession.Paste(Text);
    LastMessage = Pasted.Message;
    if (!Pasted.Done()) {
        CellsTold = StateTold = PickerTold = false;
        return 0;
    }
    return Told(Before) | WebStateChanged | WebPickerChanged;
}

bool TWebEditor::SaveInto(bool FixChecksum, std::vector<uint8_t>& Image,
                          const std::vector<uint8_t>* Base) {
    TBeforeWrite SetChecksum;
    if (FixChecksum) {
        const std::string Name = EditSession.RomShownName();
        // Works on the planned image before the session hands it out. A failure is passed back
        // marked as nothing written, and the save is refused.
        SetChecksum = [Name](std::vector<uint8_t>& Planned) -> Status {
            Result<TInternalHeaderCheck> Check = FixInternalHeader(Planned, Name);
            if (!Check) return Check.failure().Leaving(TRefusalKind::NothingWritten);
            return Ok{};
        };
    }
    const TSessionStatus Done = Base != nullptr
                                    ? EditSession.SaveBytesOver(*Base, Image, SetChecksum)
                                    : EditSession.SaveBytes(Image, SetChecksum);
    LastMessage = Done.Message;
    return Done.Done();
}

bool TWebEditor::Save(bool FixChecksum) {
    std::vector<uint8_t> Image;
    if (!SaveInto(FixChecksum, Image)) return false;
    // Moved in only on success, so a refused save keeps the image of the one before.
    Saved = std::move(Image);
    return true;
}

bool TWebEditor::SaveOver(const std::vector<uint8_t>& Current, bool FixChecksum) {
    std::vector<uint8_t> Image;
    if (!SaveInto(FixChecksum, Image, &Current)) return false;
    Saved = std::move(Image);
    return true;
}

void TWebEditor::MarkSaved() {
    // Empty means no save has succeeded since the load, so there is nothing to mark.
    if (Saved.empty()) return;
    EditSession.MarkBytesSaved(Saved);
    CellsTold = StateTold = PickerTold = false;
}

bool TWebEditor::MakeBpsPatch(bool FixChecksum) {
    // A local image, not Saved: otherwise a later MarkSaved would take the patch's target for a
    // saved ROM.
    std::vector<uint8_t> Image;
    if (!SaveInto(FixChecksum, Image)) return false;
    // Made between the ROM images, as vormel-map patch makes it, so that it fits any copy.
    Patch = CreateBpsPatch(PatchedPart(Opened, false), PatchedPart(Image, false), {});
    // Drops the session's "Saved" report, since only a patch was made.
    LastMessage.clear();
    return true;
}

std::string TWebEditor::ChangedQuestion() const {
    if (EditSession.RomLoaded() != 1) return {};
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    return vormel::ChangedQuestion(EditSession.RomName());
}

}  // namespace vormel
