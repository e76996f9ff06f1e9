'use strict';
// The page's modules as the page uses them, under node: the portable and the SIMD build, each
// beside its .wasm and with the .wasm inlined, must draw the same pixels, save the same bytes and
// make the same patch for the same edits, and hand out what web_api.h says.
//
//   node modules_test.js FOLDER    (FOLDER holds vormel.js, vormel-simd.js and their builds)
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const folder = process.argv[2];

async function open(name, inline) {
  const factory = require(path.join(folder, name + (inline ? '-inline' : '') + '.js'));
  return factory(inline ? {} : { wasmBinary: fs.readFileSync(path.join(folder, name + '.wasm')) });
}

function bytes(m, address, size) {
  return Buffer.from(m.HEAPU8.slice(address, address + size));
}

// The demo's map over tiles of every colour number, 0 to 255 (those above 15 take the portable
// path inside the SIMD kernel), painted in every palette number and mirroring; the demo again.
function wideTiles(m, call, text) {
  const rom = bytes(m, call('vormel_demo_rom'), call('vormel_demo_rom_size'));
  const tiles = Buffer.alloc(65536);
  let seed = 12345;
  for (let i = 0; i < tiles.length; ++i) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    tiles[i] = i < 32768 ? (seed >>> 24) & 15 : seed >>> 24;
  }
  const rom_at = m._malloc(rom.length);
  const tiles_at = m._malloc(tiles.length);
  m.HEAPU8.set(rom, rom_at);
  m.HEAPU8.set(tiles, tiles_at);
  const loaded = m.ccall('vormel_load', 'number', ['number', 'number', 'number', 'number', 'string',
    'string'], [rom_at, rom.length, tiles_at, tiles.length, 'wide.smc', 'wide.bin']);
  m._free(rom_at);
  m._free(tiles_at);
  assert.strictEqual(loaded, 1, text('vormel_message'));
  for (let i = 0; i < 64; ++i) {
    call('vormel_set_picker', (i * 37) % 1024, i & 1, (i >> 1) & 1, i % 16, 0);
    call('vormel_press', 0, i % 32, (i * 5) % 256);
    call('vormel_drag', (i * 7) % 32, (i * 11) % 256);
    call('vormel_release');
  }
  const picture = bytes(m, call('vormel_map_rgba'), 256 * 2048 * 4);
  assert.strictEqual(call('vormel_make_demo'), 1, text('vormel_message'));
  return picture;
}

// The same edits in every module: painted strokes in several palettes and mirrors, a picked
// cell, a stamp from the sheet, a fill; then the whole map, the save and the patch.
function session(m) {
  const call = (name, ...args) => m.ccall(name, 'number', args.map(() => 'number'), args);
  const text = (name, ...args) => m.UTF8ToString(call(name, ...args));
  assert.strictEqual(text('vormel_title'), 'Vormel Overworld Editor');
  assert.strictEqual(call('vormel_make_demo'), 1, text('vormel_message'));
  assert.strictEqual(text('vormel_title'), 'demo.smc \u2014 Vormel Overworld Editor');
  const pictures = [bytes(m, call('vormel_map_rgba'), 256 * 2048 * 4)];
  pictures.push(wideTiles(m, call, text));
  for (const [tile, flipX, flipY, palette] of [[5, 0, 0, 0], [300, 1, 0, 3], [77, 1, 1, 12]]) {
    call('vormel_set_picker', tile, flipX, flipY, palette, 0);
    assert.notStrictEqual(call('vormel_press', 0, tile % 32, 10) & 1, 0);
    call('vormel_drag', (tile + 9) % 32, 40);
    call('vormel_release');
  }
  call('vormel_press', 2, 5, 10);
  call('vormel_release');
  const picked = JSON.parse(text('vormel_picker_state'));
  assert.deepStrictEqual(picked, { tile: 5, flipX: 0, flipY: 0, palette: 0, paint2x2: 0, tool: 'brush' });
  call('vormel_sheet_press', 2, 3);
  call('vormel_sheet_drag', 5, 4);
  call('vormel_sheet_release');
  call('vormel_press', 0, 20, 200);
  call('vormel_release');
  m.ccall('vormel_key', 'number', ['string'], ['f']);
  call('vormel_press', 0, 0, 255);
  call('vormel_release');
  assert.strictEqual(text('vormel_title'), 'demo.smc* \u2014 Vormel Overworld Editor');

  const numbers = m._malloc(16);
  assert.strictEqual(call('vormel_take_changed', numbers), 1);
  const changed = Array.from(new Int32Array(m.HEAPU8.buffer, numbers, 4));
  m._free(numbers);
  pictures.push(bytes(m, call('vormel_map_rgba'), 256 * 2048 * 4));
  assert.strictEqual(call('vormel_save', 1), 1, text('vormel_message'));
  const saved = bytes(m, call('vormel_saved_bytes'), call('vormel_saved_size'));
  assert.strictEqual(call('vormel_patch_bps', 1), 1, text('vormel_message'));
  const patch = bytes(m, call('vormel_patch_bytes'), call('vormel_patch_size'));
  call('vormel_mark_saved');
  assert.strictEqual(text('vormel_title'), 'demo.smc \u2014 Vormel Overworld Editor');
  assert.ok(bytes(m, call('vormel_loaded_bytes'), call('vormel_loaded_size')).equals(saved));
  // Out of memory, for the page's copy of a file or for the module's own: a refusal, and the
  // module goes on with the map it had.
  for (const [address, size] of [[0, 100000000], [1024, 0x7ff00000]]) {
    assert.strictEqual(m.ccall('vormel_load', 'number', ['number', 'number', 'number', 'number',
      'string', 'string'], [address, size, 0, 0, 'huge.smc', 'graphics.bin']), 0);
    assert.strictEqual(text('vormel_message'),
      'Not enough memory in the page to load the ROM. Nothing was loaded.');
    assert.strictEqual(text('vormel_title'), 'demo.smc \u2014 Vormel Overworld Editor');
  }
  const edited = pictures[pictures.length - 1];
  assert.ok(bytes(m, call('vormel_map_rgba'), 256 * 2048 * 4).equals(edited));
  return { pictures, changed, saved, patch, simd: call('vormel_simd') };
}

async function main() {
  const results = {};
  for (const name of ['vormel', 'vormel-simd']) {
    for (const inline of [false, true]) {
      results[name + (inline ? '-inline' : '')] = session(await open(name, inline));
    }
  }
  const reference = results.vormel;
  assert.strictEqual(reference.simd, 0);
  assert.strictEqual(results['vormel-simd'].simd, 1);
  assert.ok(!reference.pictures[0].equals(reference.pictures[2]), 'the edits changed nothing');
  for (const [name, result] of Object.entries(results)) {
    for (let i = 0; i < reference.pictures.length; ++i) {
      assert.ok(result.pictures[i].equals(reference.pictures[i]), `${name}: picture ${i} differs`);
    }
    assert.deepStrictEqual(result.changed, reference.changed, name);
    assert.ok(result.saved.equals(reference.saved), `${name}: the saved ROM differs`);
    assert.ok(result.patch.equals(reference.patch), `${name}: the patch differs`);
  }
  console.log('the four modules drew, saved and patched alike');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
