#pragma once
// Form description of the main window TForm1: every property that differs from the platform's
// defaults, in one table. The window's Left, Top, Width and Height are those of its outer frame
// (window_frame.h). Everything not listed keeps Qt's defaults: a sizeable window whose client
// area scrolls over PaintBox1, in the default window colour.

namespace vormel::form1 {

struct TFormProperties {
    const char* Caption;
    int Left, Top, Width, Height;                        // outer frame
    int HorzScrollBarIncrement, VertScrollBarIncrement;  // pixels per line step
    const char* FontName;
    int FontPixelHeight;  // height -11: characters 11 pixels tall
};

struct TPaintBoxProperties {
    const char* Name;
    int Left, Top, Width, Height;
    bool Black;  // Color clBlack, ParentColor off
};

struct TMenuItemProperties {
    const char* Name;
    const char* Parent;  // the menu it sits in; nullptr for the menu bar
    const char* Caption;
    const char* Shortcuts;  // key sequences, the first one shown; "" for none
    bool Submenu;           // a menu inside Parent, filled by the window
    bool Checkable;         // an item with a check mark, unchecked at start
};

struct TFileDialogProperties {
    const char* Name;
    bool Save;
    const char* DefaultExt;
    const char* Filter;
    bool FileMustExist;  // ofFileMustExist, in the save dialog too
    bool HideReadOnly;   // ofHideReadOnly: Qt's dialog has no read-only box to hide
    const char* Title;
};

// clang-format off

inline constexpr TFormProperties Form = {
    // Caption                 Left Top  Width Height HInc VInc FontName         FontPixelHeight
    "Vormel Overworld Editor", 388, 107, 280,  856,   24,  24,  "MS Sans Serif", 11};

inline constexpr TPaintBoxProperties PaintBox1 = {
    // Name      Left Top Width Height Black
    "PaintBox1", 0,   0,  256,  2048,  true};

inline constexpr TMenuItemProperties MenuItems[] = {
    // Name         Parent   Caption            Shortcuts               Submenu Checkable
    {"File1",       nullptr, "&File",           "",                     false, false},
    {"LoadRom1",    "File1", "&Load Rom",       "Ctrl+O",               false, false},
    {"OpenDemo1",   "File1", "Open &Demo",      "",                     false, false},
    {"TilesFromState1", "File1", "&Tiles From Save State...", "",           false, false},
    {"OpenRecent1", "File1", "Open &Recent",    "",                     true,  false},
    {"SaveRom1",    "File1", "&Save Rom",       "Ctrl+S",               false, false},
    {"SaveRomAs1",  "File1", "Save Rom &As...", "Ctrl+Shift+S",         false, false},
    {"Quit1",       "File1", "&Quit",           "Ctrl+Q",               false, false},
    {"Edit1",       nullptr, "&Edit",           "",                     false, false},
    {"Undo1",       "Edit1", "&Undo",           "Ctrl+Z",               false, false},
    {"Redo1",       "Edit1", "&Redo",           "Ctrl+Y; Ctrl+Shift+Z", false, false},
    {"Tool1",       "Edit1", "&Tool",           "",                     true,  false},
    {"SelectAll1",  "Edit1", "Select &All",     "Ctrl+A",               false, false},
    {"SelectNone1", "Edit1", "Select &None",    "Esc",                  false, false},
    {"Copy1",       "Edit1", "&Copy",           "Ctrl+C",               false, false},
    {"Paste1",      "Edit1", "&Paste",          "Ctrl+V",               false, false},
    {"FillSelection1", "Edit1", "&Fill Selection", "Del",               false, false},
    {"MirrorX1",    "Edit1", "Mirror Brush &X", "X",                    false, false},
    {"MirrorY1",    "Edit1", "Mirror Brush &Y", "Y",                    false, false},
    {"View1",       nullptr, "&View",           "",                     false, false},
    {"ZoomIn1",     "View1", "Zoom &In",        "Ctrl++; Ctrl+=",       false, false},
    {"ZoomOut1",    "View1", "Zoom &Out",       "Ctrl+-",               false, false},
    {"ActualSize1", "View1", "&Actual Size",    "Ctrl+0",               false, false},
    {"FitHeight1",  "View1", "Fit &Height",     "Ctrl+9",               false, false},
    {"FirstRow1",   "View1", "&First Row",      "Home",                 false, false},
    {"LastRow1",    "View1", "&Last Row",       "End",                  false, false},
    {"Grid1",       "View1", "&Grid",           "Ctrl+G",               false, true},
    {"Tiles1",      "View1", "&Tiles",          "F2",                   false, false},
    {"TileZoom1",   "View1", "Tile &Zoom",      "",                     true,  false},
};

// The tool bar's short names of the tools, in the session's order (edit_tool.h).
inline constexpr const char* ToolButtonNames[] = {"Stamp", "Fill", "Select", "Same"};

// Dumps without the copier header (.sfc) are ROMs as well.
inline constexpr const char* RomFilter = "SNES Roms (*.smc *.sfc)|*.smc;*.sfc|All Files (*.*)|*.*";
// snes9x's slots .000 to .009 and its snapshots, RetroArch's .state to .state9, Mednafen's .mc0
// to .mc9, bsnes-mercury's own.
inline constexpr const char* StateFilter =
    "Save States|*.0??;*.s9xsnp;*.state*;*.rastate;*.mc?;*.serialize|All Files (*.*)|*.*";

inline constexpr TFileDialogProperties Dialogs[] = {
    // Name         Save   DefaultExt Filter     MustExist HideReadOnly Title
    {"OpenDialog1", false, "smc",     RomFilter, true,     true,        "Select Rom"},
    // Save Rom As: a new name, or an existing ROM after the question about writing into it.
    {"SaveAsDialog1", true, "smc",    RomFilter, false,    true,        "Save Rom As"},
    // Tiles From Save State: an emulator's state file, whatever its name.
    {"StateDialog1", false, "",       StateFilter, true,   true,        "Tiles From Save State"},
};

// The ROMs of File > Open Recent, most recent first.
inline constexpr int RecentRomCount = 8;

// clang-format on

// Size limits: always exactly Form.Width wide, at most PaintBox1's height + 8 tall, at 1x; the
// map zoomed in widens and lengthens PaintBox1, and the window follows it by the same rule.
inline constexpr int MaxHeight = PaintBox1.Height + 8;  // 2,056
// The map's zoom levels, in the order View > Zoom In and Zoom Out go through them: 1/4 and 1/2
// (each screen pixel the map pixel at its top-left), then 1x to 4x in whole pixels.
struct TZoomLevel {
    int Times, Divide;
    constexpr int Scaled(int MapPixels) const { return MapPixels * Times / Divide; }
};
inline constexpr TZoomLevel ZoomLevels[] = {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
inline constexpr int ZoomLevelCount = 6;
inline constexpr int ActualSizeLevel = 2;
// Below 1x the window keeps its 1x width, so that its menus and tool bar stay whole.
constexpr int OuterWidth(TZoomLevel Zoom) {
    const int Width = Form.Width - PaintBox1.Width + Zoom.Scaled(PaintBox1.Width);
    return Width > Form.Width ? Width : Form.Width;
}
constexpr int OuterMaxHeight(TZoomLevel Zoom) { return Zoom.Scaled(PaintBox1.Height) + 8; }

// What the map area shows until the first ROM is loaded.
inline constexpr const char* Placeholder =
    "File > Open Demo, or File > Load Rom (Ctrl+O) for your own";

// The folder of the user's documents that File > Open Demo writes the demo into.
inline constexpr const char* DemoFolderName = "Vormel demo";

}  // namespace vormel::form1
