#pragma once
// The web page's way into the editing session: plain C functions exported from the wasm module,
// over one session that lives as long as the module. This header is the one description of the
// calls; the page's scripts (src/web/page/) code against it.
//
// The module is built with MODULARIZE: `VormelModule(options)` gives a promise of the module,
// which exports _malloc, _free, HEAPU8, ccall, cwrap and UTF8ToString (node passes the .wasm's
// bytes as options.wasmBinary; the single-file page has them inlined).
//
// Conventions:
// - Strings are UTF-8 and NUL-terminated, both ways. A returned string or buffer belongs to the
//   module and stays valid until the next call that returns the same kind of thing (the next
//   vormel_message, the next vormel_map_rgba, ...); copy what must be kept.
// - Pixels are RGBA, 4 bytes a pixel, rows top-down, alpha 255: ready for an ImageData.
// - Map coordinates are cells: col 0-31, row 0-255; a cell outside the map is ignored.
// - Sheet coordinates are tiles of the picker sheet: col 0-15, row 0-63, tile 16 row + col.
// - The calls that handle an event return what the page must refresh, as bits:
//   VORMEL_MAP_CHANGED (1) the map's pixels changed (read vormel_take_changed);
//   VORMEL_PICKER_CHANGED (2) the picker's controls changed (read vormel_picker_state);
//   VORMEL_STATE_CHANGED (4) title, modified, undo/redo or the message may have changed.
//   0: nothing happened. Every other int result is 1 for yes/done and 0 for no/refused.
// - Nothing throws out of a call: an allocation failure is a refusal with its message.
//
// Differences from the first sketch of these calls: vormel_load takes the graphics file's name
// as a sixth argument (NULL or missing: "graphics.bin"); vormel_patch_bps takes fix_checksum as
// vormel_save does (missing: 0); vormel_selection, vormel_map_rgba_rect, vormel_loaded,
// vormel_palette_number, vormel_changed_question and vormel_simd are added.

#include <stdint.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VORMEL_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define VORMEL_EXPORT
#endif

#define VORMEL_MAP_CHANGED 1
#define VORMEL_PICKER_CHANGED 2
#define VORMEL_STATE_CHANGED 4

#ifdef __cplusplus
extern "C" {
#endif

// ---- Loading ----

// Loads the ROM (its whole file's bytes, named rom_name without a folder: the name shown in the
// title and messages and the name a download of the saved ROM gets) with the tiles of
// graphics.bin (65,536 bytes, named graphics_name). 1: loaded, the map drawn, the history
// cleared, the map unmodified, vormel_message "Loaded NAME with the tiles of GRAPHICS." as the
// desktop says it. 0: refused; vormel_message says why, naming the file, and the map, title,
// picker and history stay as they were. A headerless image (a whole number of 32 KiB, no copier
// header) loads as the image it is and saves headerless again.
VORMEL_EXPORT int vormel_load(const uint8_t* rom, uint32_t rom_size, const uint8_t* graphics,
                              uint32_t graphics_size, const char* rom_name,
                              const char* graphics_name);

// Loads the demo ROM "demo.smc" and its graphics.bin, made in the module: byte for byte the two
// files `vormel-map demo DIR` writes. 1 loaded, 0 refused (only when memory runs out).
VORMEL_EXPORT int vormel_make_demo(void);
// The demo's two files (made on the first call of any of these or of vormel_make_demo).
VORMEL_EXPORT const uint8_t* vormel_demo_rom(void);
VORMEL_EXPORT uint32_t vormel_demo_rom_size(void);
VORMEL_EXPORT const uint8_t* vormel_demo_graphics(void);
VORMEL_EXPORT uint32_t vormel_demo_graphics_size(void);

// 1 when a dropped file of Size bytes is taken for graphics.bin, 0 when it is opened as the ROM
// (IsDroppedGraphicsSize in web_editor.h).
VORMEL_EXPORT int vormel_is_graphics_size(uint32_t size);

// The last load's, save's or refusal's text, in the desktop's words; "" when there is none.
VORMEL_EXPORT const char* vormel_message(void);

// ---- State ----

// "Vormel Overworld Editor" before a load, "NAME — Vormel Overworld Editor" after it and
// "NAME* — Vormel Overworld Editor" while there are unsaved edits.
VORMEL_EXPORT const char* vormel_title(void);
// 1 after a load, 0 before the first.
VORMEL_EXPORT int vormel_loaded(void);
// 1 while there are edits since the load or the last vormel_mark_saved, not all undone again.
VORMEL_EXPORT int vormel_modified(void);
VORMEL_EXPORT int vormel_can_undo(void);
VORMEL_EXPORT int vormel_can_redo(void);

// ---- Drawing ----

// The whole map, 256 x 2,048 pixels, drawn exactly as `vormel-map export` draws it (black
// before a load). Converted from the session's surface on every call: after the first, use
// vormel_take_changed and vormel_map_rgba_rect for the parts that changed.
VORMEL_EXPORT const uint8_t* vormel_map_rgba(void);
// The pixel rectangle of the map changed since the last call of this or of vormel_map_rgba,
// stored as x, y, w, h into x_y_w_h (4 values); 1 when there is one, 0 (and nothing stored)
// when nothing changed. A load reports the whole map.
VORMEL_EXPORT int vormel_take_changed(int32_t* x_y_w_h);
// The pixels of the map rectangle x, y, w, h (clipped to the map) as w x h RGBA.
VORMEL_EXPORT const uint8_t* vormel_map_rgba_rect(int32_t x, int32_t y, int32_t w, int32_t h);

// The picker sheet, 128 x 512 pixels, tile n at column n % 16, row n / 16, 8 x 8 pixels each.
// grey 1: colour number v as grey level 17 v, as the desktop's sheet shows the tile set;
// grey 0: drawn in palette 0-15 of the loaded ROM as a placed cell with that palette number
// would show it.
VORMEL_EXPORT const uint8_t* vormel_sheet_rgba(int palette, int grey);

// What a left press on the map would place, as the map will show it once placed, each map pixel
// scale x scale (1 to 8) pixels; its width and height are stored in w_h (2 values). An 8 x 8
// tile for a single tile, 16 x 16 with paint_2x2, larger for a stamp.
VORMEL_EXPORT const uint8_t* vormel_preview_rgba(int scale, int32_t* w_h);

// Draws the whole map again from its cells, as a load draws it, into a surface of the module's
// own (the map shown is left alone): the render the page's benchmark times. Returns 1.
VORMEL_EXPORT int vormel_redraw(void);

// ---- The picker ----

// Sets the picker's controls: the chosen tile (0-1,023), the two mirror boxes, the palette box's
// number (0-15; 8 and above place the palette minus 8 with the priority bit, as the desktop's
// box) and the 2 x 2 box. The page calls it whenever a control changes (read on input/change).
// A palette box that does not hold a number 0-15 is passed as the desktop reads it: the page
// hands the text to vormel_palette_number first.
VORMEL_EXPORT void vormel_set_picker(int tile, int flip_x, int flip_y, int palette, int paint_2x2);
// The number the desktop's palette box gives for Text (its rule for empty, signs, letters and
// numbers above 15).
VORMEL_EXPORT int vormel_palette_number(const char* text);
// The picker's state as JSON: {"tile":117,"flipX":0,"flipY":0,"palette":0,"paint2x2":0,
// "tool":"brush"}; after a right press (a pick) it holds the picked cell's entry (palette P + 8
// for a priority cell), which the page puts into its controls. tool is one of the session's tool
// names ("brush" when it has no others).
VORMEL_EXPORT const char* vormel_picker_state(void);

// ---- The map's pointer and keys ----

// A press on map cell (col, row): button 0 (left) runs the current tool (the stamp paints the
// brush, and a drag then paints every cell passed, also those a fast move jumps over, as one
// undo step; fill, rectangle select, select same tile); button 2 (right) picks the cell into
// the picker at once. Returns the refresh bits, never 0 for a press on the map after a load (0
// before a load, outside the map and for other buttons). A press while another is still held
// ends that one first, as its release would.
VORMEL_EXPORT int vormel_press(int button, int col, int row);
// The pointer moved to (col, row) with the button held; a cell outside the map is passed as it
// is (the stroke goes on where the pointer comes back in).
VORMEL_EXPORT int vormel_drag(int col, int row);
// The button was released (also when the pointer left the page): the stroke or drag ends. For
// the right button released on another cell than its press, the block between the two becomes
// the brush (a stamp from the map); on the same cell the brush is the picked entry.
VORMEL_EXPORT int vormel_release(void);

// A press, drag and release on the picker sheet: a click chooses the tile, a drag over several
// tiles makes them the brush, a block stamp with the palette box's palette and the mirror boxes
// (cells outside the sheet are brought to its edge). Returns the refresh bits.
VORMEL_EXPORT int vormel_sheet_press(int col, int row);
VORMEL_EXPORT int vormel_sheet_drag(int col, int row);
VORMEL_EXPORT int vormel_sheet_release(void);

// A key for the map, as KeyboardEvent.key names it: "b", "f", "r", "s" (tools: brush, fill,
// rectangle, selection), "x", "y" (mirror the brush), "Escape", "Delete", and "SelectAll" for
// Ctrl+A; case does not matter for the letters. Returns the refresh bits, 0 for a key the
// session has no use for (the page then leaves the event alone).
VORMEL_EXPORT int vormel_key(const char* key);

// Takes back or does again one step. Return the refresh bits.
VORMEL_EXPORT int vormel_undo(void);
VORMEL_EXPORT int vormel_redo(void);

// The desktop's status text for map cell (col, row): "Cell 14, 60 · tile 0x095 · palette 5"
// and its mirror and priority parts; "" before a load or outside the map.
VORMEL_EXPORT const char* vormel_cell_status(int col, int row);

// The selected cells: 8,192 bytes, one a cell in cell order (cell col + 32 row), 1 when it is
// selected and 0 when not. The page draws the selection from it after a call that reports
// VORMEL_STATE_CHANGED.
VORMEL_EXPORT const uint8_t* vormel_selection(void);

// ---- Clipboard ----

// The selection as clipboard text, as the desktop copies it; "" when nothing is selected.
VORMEL_EXPORT const char* vormel_copy(void);
// Pastes clipboard text as the desktop does. Returns the refresh bits; 0 and a message when the
// text is not a copied block.
VORMEL_EXPORT int vormel_paste(const char* text);

// ---- Saving ----

// Makes the saved ROM: the loaded ROM's bytes (as loaded or last marked saved) with the map
// written in, by the same plan as the desktop's save (the same free-space search, growth and
// refusals); with fix_checksum also the internal header's ROM-size byte, complement and checksum,
// as `vormel-map write --fix-checksum`. 1: the bytes are in vormel_saved_bytes/size and
// vormel_message is the desktop's "Saved NAME: ..." report; the map is not marked saved yet.
// 0: refused, vormel_message says why, nothing changed.
VORMEL_EXPORT int vormel_save(int fix_checksum);
// The same save made over rom, the opened file's contents now, when another program changed it
// since it was loaded or last saved (after the desktop's question, vormel_changed_question): this
// map written over the map in those bytes, the other program's other changes kept. 1: as
// vormel_save; 0: refused (those bytes cannot take the map), vormel_message says why.
VORMEL_EXPORT int vormel_save_over(const uint8_t* rom, uint32_t rom_size, int fix_checksum);
VORMEL_EXPORT const uint8_t* vormel_saved_bytes(void);
VORMEL_EXPORT uint32_t vormel_saved_size(void);
// The bytes of the last vormel_save reached the user (the download started, or the write into
// the opened file succeeded): they are now the loaded ROM's contents and the map is saved.
VORMEL_EXPORT void vormel_mark_saved(void);

// A BPS patch from the ROM as it was opened (its bytes as the load got them) to the ROM a
// vormel_save(fix_checksum) would make now: byte for byte what `vormel-map patch LOADED SAVED`
// makes. 1: in vormel_patch_bytes/size; 0: refused (vormel_message). Marks nothing saved.
VORMEL_EXPORT int vormel_patch_bps(int fix_checksum);
VORMEL_EXPORT const uint8_t* vormel_patch_bytes(void);
VORMEL_EXPORT uint32_t vormel_patch_size(void);

// The loaded ROM's contents as loaded or last marked saved: what the opened file must still hold
// for a write back into it without the changed-on-disk question.
VORMEL_EXPORT const uint8_t* vormel_loaded_bytes(void);
VORMEL_EXPORT uint32_t vormel_loaded_size(void);
// The question the desktop asks before saving over a loaded ROM that another program changed.
VORMEL_EXPORT const char* vormel_changed_question(void);

// ---- Rendering kernel ----

// 1 when this module draws the map with the SIMD kernel, 0 for the portable one (the page loads
// the SIMD module where the browser has wasm SIMD).
VORMEL_EXPORT int vormel_simd(void);

#ifdef __cplusplus
}
#endif
