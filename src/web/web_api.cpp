// The C calls of web_api.h over the one editor of the module. Each call catches what the editor
// may throw (only std::bad_alloc: the module is built with exceptions for it), so that running
// out of memory is a refusal with its message, never an abort of the page's module.
#include "web/web_api.h"

#include <new>
#include <string>
#include <vector>

#include "render/rasteriser.h"
#include "session/palette_number.h"
#include "web/web_editor.h"

namespace {

using vormel::TCellPosition;
using vormel::TWebEditor;

// Made by the first call that needs it and kept for the life of the module, so what one call loads
// or sets is there for the next.
TWebEditor& Editor() {
    static TWebEditor TheEditor;
    return TheEditor;
}

// The string a call hands back: kept until the next call that hands back one.
std::string Text;
// Set by Guarded when memory runs out and emptied by vormel_message; a second refusal before that
// replaces the first.
std::string OutOfMemory;

// The pointer is good only until the next call that hands back a string, whichever call that is,
// because they share Text. The page has to copy the characters out before it makes another such
// call.
const char* Handed(std::string Value) {
    Text = std::move(Value);
    return Text.c_str();
}

// Call's result, or Failed with Refusal as the next message when memory runs out.
template <typename TCall, typename TResult>
TResult Guarded(
    TCall&& Call, TResult Failed,
    const char* Refusal = "Not enough memory for this in the page; nothing was changed.") {
    // The return type comes from Failed alone, not from Call. That is why the pointer calls cast
    // their nullptr and the size calls pass uint32_t{0}. Exceptions other than std::bad_alloc pass
    // through.
    try {
        return Call();
    } catch (const std::bad_alloc&) {
        OutOfMemory = Refusal;
        return Failed;
    }
}

// An empty vector's data() may or may not be null, so emptiness is turned into a definite null.
const uint8_t* Bytes(const std::vector<uint8_t>& Buffer) {
    return Buffer.empty() ? nullptr : Buffer.data();
}

uint32_t Size(const std::vector<uint8_t>& Buffer) { return static_cast<uint32_t>(Buffer.size()); }

// A null pointer and an empty string both give the default.
std::string StringOr(const char* Value, const char* Default) {
    return Value != nullptr && *Value != '\0' ? std::string(Value) : std::string(Default);
}

}  // namespace

extern "C" {

int vormel_load(const uint8_t* rom, uint32_t rom_size, const uint8_t* graphics,
                uint32_t graphics_size, const char* rom_name, const char* graphics_name) {
    return Guarded(
        [&] {
            // The page could not find room for the file's bytes in the module's memory.
            if ((rom == nullptr && rom_size > 0) || (graphics == nullptr && graphics_size > 0)) {
                // Thrown inside the guard, so a failed allocation on the page's side ends like one
                // in here: 0 is returned with the load refusal as the message, and the editor's
                // Load is not reached. A null pointer with size 524288 is refused, while null with
                // size 0 goes on as an empty file.
                throw std::bad_alloc();
            }
            // The bytes are copied, so the editor does not depend on the page's buffer after the
            // call. For a null pointer the range is null to null, which is a valid empty one.
            std::vector<uint8_t> Rom(rom, rom + (rom != nullptr ? rom_size : 0));
            std::vector<uint8_t> Tiles(graphics,
                                       graphics + (graphics != nullptr ? graphics_size : 0));
            return Editor().Load(std::move(Rom), StringOr(rom_name, "ROM"), std::move(Tiles),
                                 StringOr(graphics_name, "graphics.bin"))
                       ? 1
                       : 0;
        },
        0, "Not enough memory in the page to load the ROM. Nothing was loaded.");
}

int vormel_make_demo(void) {
    return Guarded([] { return Editor().LoadDemo() ? 1 : 0; }, 0);
}

const uint8_t* vormel_demo_rom(void) {
    return Guarded([] { return Bytes(Editor().DemoRom()); }, static_cast<const uint8_t*>(nullptr));
}
uint32_t vormel_demo_rom_size(void) {
    return Guarded([] { return Size(Editor().DemoRom()); }, uint32_t{0});
}
const uint8_t* vormel_demo_graphics(void) {
    return Guarded([] { return Bytes(Editor().DemoGraphics()); },
                   static_cast<const uint8_t*>(nullptr));
}
uint32_t vormel_demo_graphics_size(void) {
    return Guarded([] { return Size(Editor().DemoGraphics()); }, uint32_t{0});
}

int vormel_is_graphics_size(uint32_t size) { return vormel::IsDroppedGraphicsSize(size) ? 1 : 0; }

const char* vormel_message(void) {
    return Guarded(
        [] {
            // A refusal for want of memory is said once, in place of the editor's message.
            std::string Said = OutOfMemory.empty() ? Editor().Message() : OutOfMemory;
            // Said already holds its own copy. After a failed load the first call gives the memory
            // refusal, and the next one gives the editor's own message again.
            OutOfMemory.clear();
            return Handed(std::move(Said));
        },
        "");
}

const char* vormel_title(void) {
    return Guarded([] { return Handed(Editor().Title()); }, "Vormel Overworld Editor");
}
int vormel_loaded(void) { return Editor().Session().RomLoaded() == 1 ? 1 : 0; }
int vormel_modified(void) { return Editor().Session().Modified() ? 1 : 0; }
int vormel_can_undo(void) { return Editor().Session().CanUndo() ? 1 : 0; }
int vormel_can_redo(void) { return Editor().Session().CanRedo() ? 1 : 0; }

const uint8_t* vormel_map_rgba(void) {
    return Guarded([] { return Bytes(Editor().MapRgba()); }, static_cast<const uint8_t*>(nullptr));
}

int vormel_take_changed(int32_t* x_y_w_h) {
    vormel::TPixelRect Changed;
    // The null check comes first, so a call without an array does not ask the editor for the
    // change. The array is left untouched whenever 0 is returned.
    if (x_y_w_h == nullptr || !Editor().TakeChanged(Changed)) return 0;
    x_y_w_h[0] = Changed.X;
    x_y_w_h[1] = Changed.Y;
    x_y_w_h[2] = Changed.Width;
    x_y_w_h[3] = Changed.Height;
    return 1;
}

const uint8_t* vormel_map_rgba_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return Guarded(
        [&] {
            // Takes x, y, width and height in the order vormel_take_changed writes them, so its
            // four numbers can be passed straight on.
            return Bytes(Editor().MapRgbaRect({x, y, w, h}));
        },
        static_cast<const uint8_t*>(nullptr));
}

const uint8_t* vormel_sheet_rgba(int palette, int grey) {
    return Guarded([&] { return Bytes(Editor().SheetRgba(palette, grey != 0)); },
                   static_cast<const uint8_t*>(nullptr));
}

const uint8_t* vormel_preview_rgba(int scale, int32_t* w_h) {
    return Guarded(
        [&] {
            int Width = 0, Height = 0;
            const uint8_t* Pixels = Bytes(Editor().PreviewRgba(scale, Width, Height));
            // Written only after the preview has been made: when memory runs out, w_h keeps its
            // old contents, so the page must check for a null result before using the size. A null
            // w_h just skips the size.
            if (w_h != nullptr) {
                w_h[0] = Width;
                w_h[1] = Height;
            }
            return Pixels;
        },
        static_cast<const uint8_t*>(nullptr));
}

void vormel_set_picker(int tile, int flip_x, int flip_y, int palette, int paint_2x2) {
    // Guarded has to return a value, so the lambda gives a 0 that is dropped. With no result to
    // look at, the page learns of a refusal only through vormel_message.
    Guarded(
        [&] {
            Editor().SetPicker({tile, flip_x != 0, flip_y != 0, palette, paint_2x2 != 0});
            return 0;
        },
        0);
}

int vormel_palette_number(const char* text) {
    return vormel::ParsePaletteNumber(text != nullptr ? text : "");
}

// The fallback is an empty JSON object, so the page can still parse the answer when memory runs
// out.
const char* vormel_picker_state(void) {
    return Guarded([] { return Handed(Editor().PickerJson()); }, "{}");
}

int vormel_press(int button, int col, int row) {
    return Guarded([&] { return Editor().Press(button, TCellPosition{col, row}); }, 0);
}
int vormel_drag(int col, int row) {
    return Guarded([&] { return Editor().Drag(TCellPosition{col, row}); }, 0);
}
int vormel_release(void) {
    return Guarded([] { return Editor().Release(); }, 0);
}

int vormel_sheet_press(int col, int row) {
    return Guarded([&] { return Editor().SheetPress(TCellPosition{col, row}); }, 0);
}
int vormel_sheet_drag(int col, int row) {
    return Guarded([&] { return Editor().SheetDrag(TCellPosition{col, row}); }, 0);
}
int vormel_sheet_release(void) {
    return Guarded([] { return Editor().SheetRelease(); }, 0);
}

// A null key is passed on as an empty string, since building a std::string from null is undefined.
int vormel_key(const char* key) {
    return Guarded([&] { return Editor().Key(key != nullptr ? key : ""); }, 0);
}

int vormel_undo(void) {
    return Guarded([] { return Editor().Undo(); }, 0);
}
int vormel_redo(void) {
    return Guarded([] { return Editor().Redo(); }, 0);
}

const char* vormel_cell_status(int col, int row) {
    return Guarded([&] { return Handed(Editor().CellStatus(TCellPosition{col, row})); }, "");
}

const uint8_t* vormel_selection(void) {
    return Guarded([] { return Bytes(Editor().SelectionMask()); },
                   static_cast<const uint8_t*>(nullptr));
}

// The copied text lies in the buffer that vormel_message also uses, so it must be taken out before
// a message is asked for.
const char* vormel_copy(void) {
    return Guarded([] { return Handed(Editor().Copy()); }, "");
}
int vormel_paste(const char* text) {
    return Guarded([&] { return Editor().Paste(text != nullptr ? text : ""); }, 0);
}

// Only success or failure comes back here. The bytes are read through vormel_saved_bytes and
// vormel_saved_size, and vormel_mark_saved is a separate call, so the page can hold it back until
// its own write has succeeded.
int vormel_save(int fix_checksum) {
    return Guarded([&] { return Editor().Save(fix_checksum != 0) ? 1 : 0; }, 0);
}
int vormel_save_over(const uint8_t* rom, uint32_t rom_size, int fix_checksum) {
    return Guarded(
        [&] {
            // Copied inside the guard, so having no room for the second ROM image is a refusal
            // with 0 as well.
            const std::vector<uint8_t> Current(rom, rom + (rom != nullptr ? rom_size : 0));
            return Editor().SaveOver(Current, fix_checksum != 0) ? 1 : 0;
        },
        0);
}
// An empty buffer gives null here and 0 from vormel_saved_size; the patch and loaded pairs below
// behave the same way.
const uint8_t* vormel_saved_bytes(void) { return Bytes(Editor().SavedBytes()); }
uint32_t vormel_saved_size(void) { return Size(Editor().SavedBytes()); }
void vormel_mark_saved(void) {
    Guarded(
        [] {
            Editor().MarkSaved();
            return 0;
        },
        0);
}

// Works like vormel_save: 1 or 0 here, the patch itself through the two calls below.
int vormel_patch_bps(int fix_checksum) {
    return Guarded([&] { return Editor().MakeBpsPatch(fix_checksum != 0) ? 1 : 0; }, 0);
}
const uint8_t* vormel_patch_bytes(void) { return Bytes(Editor().PatchBytes()); }
uint32_t vormel_patch_size(void) { return Size(Editor().PatchBytes()); }

const uint8_t* vormel_loaded_bytes(void) { return Bytes(Editor().Session().LoadedBytes()); }
uint32_t vormel_loaded_size(void) { return Size(Editor().Session().LoadedBytes()); }
const char* vormel_changed_question(void) {
    return Guarded([] { return Handed(Editor().ChangedQuestion()); }, "");
}

int vormel_redraw(void) {
    return Guarded(
        [] {
            // Has no result of its own, so 1 means it ran to the end and 0 that memory ran out.
            Editor().Redraw();
            return 1;
        },
        0);
}

int vormel_simd(void) {
    return vormel::RenderKernelAvailable(vormel::TRenderKernel::Ssse3) ? 1 : 0;
}

}  // extern "C"
