'use strict';
// The editing session's module, as the page's other scripts use it: the C calls of
// src/web/web_api.h wrapped into plain functions that take and give JavaScript values (strings,
// byte arrays, ImageData), so that no other script touches the module's memory.
//
// Two builds of the module sit beside the page: vormel-simd.js draws with the SIMD kernel and
// needs wasm SIMD, vormel.js draws with the portable one. A page made into one file carries them
// inlined as window.VormelModules = {simd, portable} (each a VormelModule factory) instead.

// The smallest module using a SIMD instruction: valid only where the browser has wasm SIMD.
const SimdProbe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15,
  253, 98, 11,
]);

const VormelRefresh = { map: 1, picker: 2, state: 4 };

function browserHasSimd() {
  try {
    return WebAssembly.validate(SimdProbe);
  } catch {
    return false;
  }
}

function loadScript(name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = name;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`The page's file ${name} could not be loaded.`));
    document.head.appendChild(script);
  });
}

// The module factory this browser runs best: the SIMD build where it can run.
async function moduleFactory() {
  const simd = browserHasSimd();
  if (window.VormelModules) {
    return simd ? window.VormelModules.simd : window.VormelModules.portable;
  }
  await loadScript(simd ? 'vormel-simd.js' : 'vormel.js');
  return window.VormelModule;
}

async function startSession() {
  const factory = await moduleFactory();
  return new VormelSession(await factory());
}

class VormelSession {
  constructor(module) {
    this.module = module;
    // null for a call this build of the module does not have.
    const fn = (name, result, args) =>
      module[`_${name}`] ? module.cwrap(name, result, args) : null;
    const n = 'number';
    const s = 'string';
    this.c = {
      load: fn('vormel_load', n, [n, n, n, n, s, s]),
      makeDemo: fn('vormel_make_demo', n, []),
      demoRom: fn('vormel_demo_rom', n, []),
      demoRomSize: fn('vormel_demo_rom_size', n, []),
      demoGraphics: fn('vormel_demo_graphics', n, []),
      demoGraphicsSize: fn('vormel_demo_graphics_size', n, []),
      isGraphicsSize: fn('vormel_is_graphics_size', n, [n]),
      message: fn('vormel_message', s, []),
      title: fn('vormel_title', s, []),
      loaded: fn('vormel_loaded', n, []),
      modified: fn('vormel_modified', n, []),
      canUndo: fn('vormel_can_undo', n, []),
      canRedo: fn('vormel_can_redo', n, []),
      mapRgba: fn('vormel_map_rgba', n, []),
      takeChanged: fn('vormel_take_changed', n, [n]),
      mapRgbaRect: fn('vormel_map_rgba_rect', n, [n, n, n, n]),
      sheetRgba: fn('vormel_sheet_rgba', n, [n, n]),
      previewRgba: fn('vormel_preview_rgba', n, [n, n]),
      setPicker: fn('vormel_set_picker', null, [n, n, n, n, n]),
      paletteNumber: fn('vormel_palette_number', n, [s]),
      pickerState: fn('vormel_picker_state', s, []),
      press: fn('vormel_press', n, [n, n, n]),
      drag: fn('vormel_drag', n, [n, n]),
      release: fn('vormel_release', n, []),
      sheetPress: fn('vormel_sheet_press', n, [n, n]),
      sheetDrag: fn('vormel_sheet_drag', n, [n, n]),
      sheetRelease: fn('vormel_sheet_release', n, []),
      key: fn('vormel_key', n, [s]),
      undo: fn('vormel_undo', n, []),
      redo: fn('vormel_redo', n, []),
      cellStatus: fn('vormel_cell_status', s, [n, n]),
      copy: fn('vormel_copy', s, []),
      paste: fn('vormel_paste', n, [s]),
      save: fn('vormel_save', n, [n]),
      saveOver: fn('vormel_save_over', n, [n, n, n]),
      savedBytes: fn('vormel_saved_bytes', n, []),
      savedSize: fn('vormel_saved_size', n, []),
      markSaved: fn('vormel_mark_saved', null, []),
      patchBps: fn('vormel_patch_bps', n, [n]),
      patchBytes: fn('vormel_patch_bytes', n, []),
      patchSize: fn('vormel_patch_size', n, []),
      loadedBytes: fn('vormel_loaded_bytes', n, []),
      loadedSize: fn('vormel_loaded_size', n, []),
      changedQuestion: fn('vormel_changed_question', s, []),
      simd: fn('vormel_simd', n, []),
      selection: fn('vormel_selection', n, []),
      redraw: fn('vormel_redraw', n, []),
    };
    // Scratch for the calls that store numbers: four 32-bit values.
    this.numbers = module._malloc(16);
  }

  // A copy of size bytes of the module's memory at address (the module may reuse it later).
  bytesAt(address, size) {
    return this.module.HEAPU8.slice(address, address + size);
  }

  int32(index) {
    return this.module.HEAP32 ? this.module.HEAP32[(this.numbers >> 2) + index]
      : new DataView(this.module.HEAPU8.buffer).getInt32(this.numbers + 4 * index, true);
  }

  // Pixels at address as an ImageData of width x height (copied out of the module's memory).
  imageAt(address, width, height) {
    const pixels = new Uint8ClampedArray(this.bytesAt(address, width * height * 4).buffer);
    return new ImageData(pixels, width, height);
  }

  // Runs f with the bytes copied into the module's memory; frees them again.
  withBytes(bytes, f) {
    const address = this.module._malloc(Math.max(bytes.length, 1));
    if (!address) return f(0);
    try {
      this.module.HEAPU8.set(bytes, address);
      return f(address);
    } finally {
      this.module._free(address);
    }
  }

  load(romBytes, romName, graphicsBytes, graphicsName) {
    return this.withBytes(romBytes, (rom) =>
      this.withBytes(graphicsBytes, (graphics) =>
        this.c.load(rom, romBytes.length, graphics, graphicsBytes.length, romName, graphicsName),
      ),
    ) === 1;
  }

  makeDemo() { return this.c.makeDemo() === 1; }
  demoRom() { return this.bytesAt(this.c.demoRom(), this.c.demoRomSize()); }
  demoGraphics() { return this.bytesAt(this.c.demoGraphics(), this.c.demoGraphicsSize()); }
  // Whether a dropped file of that many bytes is graphics.bin (else it is opened as the ROM).
  isGraphicsSize(size) { return this.c.isGraphicsSize(size) === 1; }
  message() { return this.c.message(); }
  title() { return this.c.title(); }
  loaded() { return this.c.loaded() === 1; }
  modified() { return this.c.modified() === 1; }
  canUndo() { return this.c.canUndo() === 1; }
  canRedo() { return this.c.canRedo() === 1; }

  wholeMap() { return this.imageAt(this.c.mapRgba(), 256, 2048); }
  // {x, y, w, h, image} of the map's pixels changed since the last call, or null.
  takeChanged() {
    if (this.c.takeChanged(this.numbers) !== 1) return null;
    const [x, y, w, h] = [0, 1, 2, 3].map((i) => this.int32(i));
    if (w <= 0 || h <= 0) return null;
    return { x, y, w, h, image: this.imageAt(this.c.mapRgbaRect(x, y, w, h), w, h) };
  }
  sheet(palette, grey) { return this.imageAt(this.c.sheetRgba(palette, grey ? 1 : 0), 128, 512); }
  preview(scale) {
    const address = this.c.previewRgba(scale, this.numbers);
    const width = this.int32(0);
    const height = this.int32(1);
    return width > 0 && height > 0 ? this.imageAt(address, width, height) : null;
  }

  setPicker({ tile, flipX, flipY, palette, paint2x2 }) {
    this.c.setPicker(tile, flipX ? 1 : 0, flipY ? 1 : 0, palette, paint2x2 ? 1 : 0);
  }
  paletteNumber(text) { return this.c.paletteNumber(text); }
  pickerState() { return JSON.parse(this.c.pickerState()); }

  press(button, col, row) { return this.c.press(button, col, row); }
  drag(col, row) { return this.c.drag(col, row); }
  release() { return this.c.release(); }
  sheetPress(col, row) { return this.c.sheetPress(col, row); }
  sheetDrag(col, row) { return this.c.sheetDrag(col, row); }
  sheetRelease() { return this.c.sheetRelease(); }
  key(name) { return this.c.key(name); }
  undo() { return this.c.undo(); }
  redo() { return this.c.redo(); }
  cellStatus(col, row) { return this.c.cellStatus(col, row); }
  copy() { return this.c.copy(); }
  paste(text) { return this.c.paste(text); }

  // The saved ROM's bytes, or null when the save is refused (message() says why).
  save(fixChecksum) {
    if (this.c.save(fixChecksum ? 1 : 0) !== 1) return null;
    return this.bytesAt(this.c.savedBytes(), this.c.savedSize());
  }
  // The same save over current, the opened file's bytes now, which another program changed.
  saveOver(current, fixChecksum) {
    const done = this.withBytes(current, (rom) =>
      this.c.saveOver(rom, current.length, fixChecksum ? 1 : 0));
    if (done !== 1) return null;
    return this.bytesAt(this.c.savedBytes(), this.c.savedSize());
  }
  markSaved() { this.c.markSaved(); }
  patch(fixChecksum) {
    if (this.c.patchBps(fixChecksum ? 1 : 0) !== 1) return null;
    return this.bytesAt(this.c.patchBytes(), this.c.patchSize());
  }
  loadedBytes() { return this.bytesAt(this.c.loadedBytes(), this.c.loadedSize()); }
  changedQuestion() { return this.c.changedQuestion(); }
  simd() { return this.c.simd() === 1; }
  // One byte a cell, 32 r + c, non-zero where the cell is selected.
  selectionMask() { return this.c.selection ? this.bytesAt(this.c.selection(), 8192) : null; }
  // The whole map drawn again from the planes (what a load draws); for the benchmark.
  canRedraw() { return this.c.redraw !== null; }
  redraw() { return this.c.redraw(); }
}
