#pragma once
// The editor behind the web page's C calls (web_api.h): one editing session, the picker's
// controls as the page last set them, the presses in progress on the map and on the tile sheet,
// and the buffers the calls hand back. Plain C++, no emscripten: the calls in web_api.cpp are
// thin wrappers over this class, which the native tests drive directly.

#include <cstdint>
#include <string>
#include <vector>

#include "map/tile_entry.h"
#include "session/cell_rect.h"
#include "session/edit_session.h"
#include "session/pixel_surface.h"
#include "session/session_observer.h"

namespace vormel {

// The refresh bits of web_api.h.
inline constexpr int WebMapChanged = 1;
inline constexpr int WebPickerChanged = 2;
inline constexpr int WebStateChanged = 4;

// The picker's controls: tile, mirror boxes, palette box number, 2 x 2 box.
struct TWebPicker {
    int Tile = InitialSelectedTile;
    bool FlipX = false;
    bool FlipY = false;
    int Palette = 0;
    bool Paint2x2 = false;
    friend bool operator==(const TWebPicker&, const TWebPicker&) = default;
};

// A pixel rectangle of the map.
struct TPixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Whether a dropped file of Size bytes is taken for graphics.bin rather than the ROM: it holds the
// 1,024 tiles and is either too short for any ROM (the load needs the map's pointer block) or of
// a length no ROM image has (a whole number of 32 KiB banks, with or without the copier header).
// Every other file is opened as the ROM, whose load refuses what is no ROM, naming it.
bool IsDroppedGraphicsSize(int64_t Size);

class TWebEditor : TSessionObserver {
public:
    TWebEditor();
    ~TWebEditor() override;
    TWebEditor(const TWebEditor&) = delete;
    TWebEditor& operator=(const TWebEditor&) = delete;

    // Loads Rom and Graphics; true when loaded. The message is the session's either way.
    bool Load(std::vector<uint8_t> Rom, const std::string& RomName, std::vector<uint8_t> Graphics,
              const std::string& GraphicsName);
    // Loads the demo "demo.smc" with its graphics.bin, made here.
    bool LoadDemo();
    const std::vector<uint8_t>& DemoRom();
    const std::vector<uint8_t>& DemoGraphics();

    const std::string& Message() const { return LastMessage; }
    std::string Title() const;
    const TEditSession& Session() const { return EditSession; }

    // The map as RGBA, and the pixels changed since the last call of either.
    const std::vector<uint8_t>& MapRgba();
    bool TakeChanged(TPixelRect& Changed);
    const std::vector<uint8_t>& MapRgbaRect(TPixelRect Rect);
    const std::vector<uint8_t>& SheetRgba(int PaletteNumber, bool Grey);
    const std::vector<uint8_t>& PreviewRgba(int Scale, int& Width, int& Height);

    // The whole map drawn again from its cells as a load draws it, into a surface of its own
    // (the map shown is left alone), which it returns: the render the page's benchmark times.
    TSurface Redraw();

    void SetPicker(const TWebPicker& Controls);
    const TWebPicker& Picker() const { return Controls; }
    std::string PickerJson() const;

    // The map's pointer: Button 0 left, 2 right. Each returns the refresh bits.
    int Press(int Button, TCellPosition Cell);
    int Drag(TCellPosition Cell);
    int Release();
    int SheetPress(TCellPosition Tile);
    int SheetDrag(TCellPosition Tile);
    int SheetRelease();
    int Key(const std::string& Name);
    int Undo();
    int Redo();
    std::string CellStatus(TCellPosition Cell) const;
    // One byte a cell, 1 where selected.
    const std::vector<uint8_t>& SelectionMask();
    std::string Copy();
    int Paste(const std::string& Text);

    // The saved ROM into SavedBytes(); false when refused (Message says why).
    bool Save(bool FixChecksum);
    // The same save over Current, the opened file's contents now (changed by another program),
    // instead of the ROM as loaded or last saved: this map over its map, its other bytes kept.
    bool SaveOver(const std::vector<uint8_t>& Current, bool FixChecksum);
    const std::vector<uint8_t>& SavedBytes() const { return Saved; }
    void MarkSaved();
    // The BPS patch from the ROM as opened to the ROM a Save(FixChecksum) makes now.
    bool MakeBpsPatch(bool FixChecksum);
    const std::vector<uint8_t>& PatchBytes() const { return Patch; }
    std::string ChangedQuestion() const;

private:
    void CellsChanged(const TCellRect& Cells) override;
    void StateChanged(TSessionChanges Changes) override;
    // The bits of what the session told since the last call, and the picker's change.
    int Told(const TWebPicker& Before);
    void TakeEntryIntoPicker(const TTileEntry& Entry);
    bool SaveInto(bool FixChecksum, std::vector<uint8_t>& Image,
                  const std::vector<uint8_t>* Base = nullptr);

    TEditSession EditSession;
    TWebPicker Controls;
    std::string LastMessage;
    std::vector<uint8_t> Opened;  // the ROM as the last load got it
    std::vector<uint8_t> Saved;
    std::vector<uint8_t> Patch;
    std::vector<uint8_t> DemoRomBytes;
    std::vector<uint8_t> DemoGraphicsBytes;
    std::vector<uint8_t> Rgba;  // the last picture handed out
    std::vector<uint8_t> Mask;
    TPixelSurface Redrawn;
    TPixelRect Pending;  // pixels changed since the last MapRgba or TakeChanged
    bool CellsTold = false;
    bool StateTold = false;
    bool PickerTold = false;  // the tool changed
    int PressedButton = -1;   // the map's press in progress, -1 for none
    TCellPosition RightFrom;  // the right button's press and where the pointer is now
    TCellPosition RightTo;
    bool SheetPressed = false;
    TCellPosition SheetFrom;
};

}  // namespace vormel
