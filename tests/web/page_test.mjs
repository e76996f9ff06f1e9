// The web page in a real browser: Debian's chromium, headless, driven over the DevTools
// protocol. The page is served from a local folder; files are opened through its inputs and by
// a drop, the map is painted, undone, picked from, saved and patched, and every result is
// compared with what vormel-map makes of the same files: byte for byte and pixel for pixel.
// Every request the page and its service worker made is checked to stay inside the page's
// folder, the page is started once more with the server gone, and the one-file page from disk.
//
//   node tests/web/page_test.mjs PAGE_FOLDER VORMEL_MAP
//   (environment: VORMEL_CHROMIUM, the browser to run; default chromium)

import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { Browser } from './cdp.mjs';
import { decodePng } from './png.mjs';
import { serveFolder } from './static_server.mjs';

const [pageFolder, vormelMap] = process.argv.slice(2).map((path) => resolve(path));
if (!pageFolder || !vormelMap) {
  console.error('usage: node tests/web/page_test.mjs PAGE_FOLDER VORMEL_MAP');
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), 'vormel-page-test-'));
const downloads = join(work, 'downloads');
const at = (name) => join(work, name);
const tool = (...args) => execFileSync(vormelMap, args, { cwd: work, stdio: 'pipe' });
const Title = 'Vormel Overworld Editor';

// ---- What vormel-map makes ----

tool('demo', 'demo');
const demoRom = at('demo/demo.smc');
const graphics = at('demo/graphics.bin');
copyFileSync(demoRom, at('my map.smc'));
writeFileSync(at('notes.txt'), 'These are notes, not a ROM.\n'.repeat(40));

function planesOf(rom) {
  tool('dump', rom, '-o', at('planes.bin'));
  return readFileSync(at('planes.bin'));
}

function exportPixels(rom) {
  tool('export', rom, '--graphics', graphics, '-o', at('export.png'));
  return decodePng(readFileSync(at('export.png'))).rgba;
}

// The ROM vormel-map write makes of original with the map that saved holds.
function writtenLike(original, saved, ...options) {
  writeFileSync(at('planes-of-saved.bin'), planesOf(saved));
  copyFileSync(original, at('written.smc'));
  tool('write', at('written.smc'), at('planes-of-saved.bin'), ...options);
  return readFileSync(at('written.smc'));
}

function entryAt(planes, col, row) {
  const low = planes[32 * row + col];
  const high = planes[8192 + 32 * row + col];
  return {
    tile: low | ((high & 3) << 8),
    palette: (high >> 2) & 7,
    priority: (high >> 5) & 1,
    flipX: (high >> 6) & 1,
    flipY: high >> 7,
  };
}

function changedCells(before, after) {
  const cells = [];
  for (let i = 0; i < 8192; ++i) {
    if (before[i] !== after[i] || before[8192 + i] !== after[8192 + i]) {
      cells.push({ col: i % 32, row: Math.floor(i / 32) });
    }
  }
  return cells;
}

// ---- Checks ----

const failures = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${String(error.stack || error).replace(/\n/g, '\n     ')}`);
  }
}

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

function expectEqual(actual, expected, what) {
  if (actual !== expected) {
    throw new Error(`${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
}

function expectSameBytes(actual, expected, what) {
  if (Buffer.compare(Buffer.from(actual), Buffer.from(expected)) === 0) return;
  let first = 0;
  while (first < Math.min(actual.length, expected.length) && actual[first] === expected[first]) {
    ++first;
  }
  throw new Error(`${what}: ${actual.length} bytes against ${expected.length}, first ` +
    `difference at byte ${first}`);
}

// ---- The browser ----

const server = await serveFolder(pageFolder);
const browser = await Browser.launch(undefined, [
  // Nothing may reach another host, whatever the page tried: the attempt is still seen below.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--window-size=1400,2400',
]);
// Every request of the page and of its workers (the browser's own pages are left out), and every
// attempt that the page's content security policy stopped before it became a request.
const requests = [];
const blocked = [];
const watched = new Set();
browser.listen((message) => {
  if (message.method === 'Network.requestWillBeSent' && watched.has(message.sessionId)) {
    requests.push(message.params.request.url);
  }
  if (message.method === 'Log.entryAdded' && message.params.entry.source === 'security') {
    blocked.push(message.params.entry.text);
  }
  if (message.method === 'Target.attachedToTarget') {
    const { sessionId, targetInfo } = message.params;
    if (['service_worker', 'worker', 'shared_worker'].includes(targetInfo.type)) {
      watched.add(sessionId);
      browser.send('Network.enable', {}, sessionId).catch(() => {});
      browser.send('Log.enable', {}, sessionId).catch(() => {});
    }
    browser.send('Runtime.runIfWaitingForDebugger', {}, sessionId).catch(() => {});
  }
});
await browser.send('Target.setAutoAttach', {
  autoAttach: true,
  waitForDebuggerOnStart: false,
  flatten: true,
});
await browser.send('Browser.setDownloadBehavior', {
  behavior: 'allowAndName',
  downloadPath: downloads,
  eventsEnabled: true,
});
const page = await browser.newPage();
watched.add(page.sessionId);
// The page's own questions (a load over unsaved edits) are answered yes, as a user who goes on
// would; the question before leaving is answered by its own check.
const dialogs = [];
browser.listen((message) => {
  if (message.method !== 'Page.javascriptDialogOpening') return;
  dialogs.push(message.params);
  if (message.params.type === 'beforeunload') return;
  page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
});
for (const domain of ['Page', 'Runtime', 'Network', 'DOM', 'Log']) {
  await page.send(`${domain}.enable`);
}
await page.send('Emulation.setDeviceMetricsOverride', {
  width: 1400,
  height: 2400,
  deviceScaleFactor: 1,
  mobile: false,
});

async function openPage() {
  await page.navigate(server.url);
  await page.waitFor('document.body.dataset.ready === "true" || ' +
    'document.getElementById("message").textContent', 'the editor to start');
  expectEqual(await page.evaluate('document.body.dataset.ready'), 'true', 'the editor started');
}

async function boxOf(selector) {
  return page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})` +
    '.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; })()');
}

async function click(selector, dx = null, dy = null, button = 'left') {
  const box = await boxOf(selector);
  const x = box.x + (dx === null ? box.w / 2 : dx);
  const y = box.y + (dy === null ? box.h / 2 : dy);
  const buttons = button === 'left' ? 1 : 2;
  await page.mouse('mouseMoved', x, y);
  await page.mouse('mousePressed', x, y, button, buttons);
  await page.mouse('mouseReleased', x, y, button, 0);
}

async function zoom() {
  return (await boxOf('#map')).w / 256;
}

// The viewport point at the middle of map cell (col, row) at the current zoom.
async function cellPoint(col, row) {
  const box = await boxOf('#map');
  const cell = 8 * (box.w / 256);
  return { x: box.x + (col + 0.5) * cell, y: box.y + (row + 0.5) * cell };
}

async function stroke(cells, button = 'left') {
  const buttons = button === 'left' ? 1 : 2;
  const first = await cellPoint(cells[0].col, cells[0].row);
  await page.mouse('mouseMoved', first.x, first.y);
  await page.mouse('mousePressed', first.x, first.y, button, buttons);
  let last = first;
  for (const cell of cells.slice(1)) {
    last = await cellPoint(cell.col, cell.row);
    await page.mouse('mouseMoved', last.x, last.y, button, buttons);
  }
  await page.mouse('mouseReleased', last.x, last.y, button, 0);
}

// The bytes of a Uint8Array (or the like) that expression gives in the page.
async function pageBytes(expression) {
  const base64 = await page.evaluate(`(() => {
    const bytes = ${expression};
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  })()`);
  return Buffer.from(base64, 'base64');
}

function canvasPixels(id, width, height) {
  return pageBytes(`document.getElementById('${id}').getContext('2d')` +
    `.getImageData(0, 0, ${width}, ${height}).data`);
}

const mapPixels = () => canvasPixels('map', 256, 2048);
const sheetPixels = () => canvasPixels('tiles', 128, 512);

async function text(selector) {
  return page.evaluate(`document.querySelector(${JSON.stringify(selector)}).textContent`);
}

async function title() {
  return page.evaluate('document.title');
}

async function ctrlKey(key, code, keyCode, shift = false) {
  await page.key(key, code, keyCode, 2 | (shift ? 8 : 0));
}

// The next download the page starts: its suggested name and bytes.
async function nextDownload(start) {
  let guid = null;
  const completed = new Set();
  let finished = null;
  const done = new Promise((resolve) => { finished = resolve; });
  const stop = browser.listen((message) => {
    if (message.method !== 'Browser.downloadProgress') return;
    if (message.params.state === 'completed') completed.add(message.params.guid);
    if (guid !== null && completed.has(guid)) finished();
  });
  try {
    const begun = browser.waitForEvent('Browser.downloadWillBegin');
    await start();
    const { guid: started, suggestedFilename } = await begun;
    guid = started;
    if (completed.has(guid)) finished();
    await Promise.race([done, new Promise((resolve, reject) => setTimeout(
      () => reject(new Error(`the download of ${suggestedFilename} did not finish`)), 10000))]);
    return { name: suggestedFilename, bytes: readFileSync(join(downloads, guid)) };
  } finally {
    stop();
  }
}

// Chooses files in an input and waits until the page has taken them (a load done or refused).
async function choose(selector, path) {
  const taken = await page.evaluate('Number(document.body.dataset.taken || 0)');
  await page.setFiles(selector, [path]);
  await page.waitFor(`Number(document.body.dataset.taken || 0) > ${taken}`,
    `the page to take ${path}`);
}

async function openFiles(romPath) {
  await choose('#graphics-file', graphics);
  await choose('#rom-file', romPath);
}

async function openDemo() {
  await click('#demo');
  await page.waitFor('document.title.startsWith("demo.smc")', 'the demo to load');
}

// Sets the palette box as a user types into it.
async function typePalette(value) {
  await click('#palette');
  await page.evaluate('document.getElementById("palette").select()');
  await page.send('Input.insertText', { text: value });
}

const original = planesOf(demoRom);
const demoPixels = exportPixels(demoRom);

await check('the page starts with the editor\'s title and an empty map', async () => {
  await openPage();
  expectEqual(await title(), Title, 'title');
  expectEqual(await page.evaluate('document.getElementById("save-rom").disabled'), true,
    'Save ROM before a load');
});

await check('the demo is byte for byte the files vormel-map demo writes', async () => {
  await openDemo();
  expectSameBytes(await pageBytes('window.vormelEditor.session.demoRom()'),
    readFileSync(demoRom), 'demo ROM');
  expectSameBytes(await pageBytes('window.vormelEditor.session.demoGraphics()'),
    readFileSync(graphics), 'graphics.bin');
  expectEqual(await title(), `demo.smc — ${Title}`, 'title after the demo');
});

await check('files opened through the inputs: the map drawn as vormel-map export draws it',
  async () => {
    await openFiles(at('my map.smc'));
    await page.waitFor('document.title.startsWith("my map.smc")', 'the ROM to load');
    expectEqual(await title(), `my map.smc — ${Title}`, 'title');
    expect((await text('#message')).includes('my map.smc'), 'the load report names the ROM');
    const box = await boxOf('#map');
    expectEqual(`${box.w} x ${box.h}`, '256 x 2048', 'the map\'s size on the page at 1x');
    expectSameBytes(await mapPixels(), demoPixels, 'map pixels');
  });

await check('the status line names the cell under the pointer in the desktop\'s words',
  async () => {
    const point = await cellPoint(14, 60);
    await page.mouse('mouseMoved', point.x, point.y);
    const entry = entryAt(original, 14, 60);
    const expected = `Cell 14, 60 · tile 0x${entry.tile.toString(16).padStart(3, '0')} · ` +
      `palette ${entry.palette}`;
    expect((await text('#status')).startsWith(expected),
      `status ${JSON.stringify(await text('#status'))}, expected it to start ${expected}`);
  });

await check('the tile sheet is vormel-map graphics to-png\'s, in grey and in a palette',
  async () => {
    const box = await boxOf('#tiles');
    expectEqual(`${box.w} x ${box.h}`, '128 x 512', 'the sheet\'s size on the page');
    for (const [palette, grey, options] of [
      ['5', false, ['--rom', at('my map.smc'), '--palette', '5']],
      ['2', true, []],
    ]) {
      await typePalette(palette);
      if (grey) await click('#grey');
      tool('graphics', 'to-png', graphics, '-o', at('sheet.png'), ...options);
      const expected = decodePng(readFileSync(at('sheet.png')));
      expectEqual(`${expected.width} x ${expected.height}`, '128 x 512', 'to-png\'s sheet');
      expectSameBytes(await sheetPixels(), expected.rgba,
        `the sheet ${grey ? 'in grey' : `in palette ${palette}`}`);
      if (grey) await click('#grey');
    }
  });

const paintTile = 0x123;
let paintedSaved = null;
await check('a stroke with a fast jump paints every cell of its line, as one undo step',
  async () => {
    await click('#tiles', (paintTile % 16) * 8 + 4, Math.floor(paintTile / 16) * 8 + 4);
    expectEqual(await text('#tile-number'), 'Tile 0x123', 'the tile chosen on the sheet');
    await click('#flip-x');
    await typePalette('6');
    await stroke([{ col: 3, row: 5 }, { col: 20, row: 9 }]);
    expectEqual(await title(), `my map.smc* — ${Title}`, 'title with unsaved edits');
    const saved = await nextDownload(() => click('#save-rom'));
    expectEqual(saved.name, 'my map.smc', 'the download\'s name');
    writeFileSync(at('painted.smc'), saved.bytes);
    paintedSaved = at('painted.smc');
    const cells = changedCells(original, planesOf(paintedSaved));
    const painted = planesOf(paintedSaved);
    for (const cell of cells) {
      const entry = entryAt(painted, cell.col, cell.row);
      expectEqual(JSON.stringify(entry), JSON.stringify({ tile: paintTile, palette: 6,
        priority: 0, flipX: 1, flipY: 0 }), `the entry of cell ${cell.col}, ${cell.row}`);
    }
    // Each column from 3 to 20 once, the rows stepping from 5 to 9 without a gap.
    expectEqual(cells.length, 18, 'cells painted');
    const columns = cells.map((cell) => cell.col).sort((a, b) => a - b);
    expectEqual(columns.join(), Array.from({ length: 18 }, (_, i) => i + 3).join(), 'columns');
    const byColumn = new Map(cells.map((cell) => [cell.col, cell.row]));
    expectEqual(byColumn.get(3), 5, 'the first cell');
    expectEqual(byColumn.get(20), 9, 'the last cell');
    for (let col = 4; col <= 20; ++col) {
      expect(Math.abs(byColumn.get(col) - byColumn.get(col - 1)) <= 1, `a gap at column ${col}`);
    }
    expectEqual(await title(), `my map.smc — ${Title}`, 'title after the download');
  });

await check('the saved ROM is byte for byte what vormel-map write makes; the map pixel for pixel',
  async () => {
    expect(paintedSaved, 'the painted ROM was downloaded');
    expectSameBytes(readFileSync(paintedSaved), writtenLike(at('my map.smc'), paintedSaved),
      'saved ROM');
    expectSameBytes(await mapPixels(), exportPixels(paintedSaved), 'map pixels after the stroke');
  });

await check('the patch is byte for byte what vormel-map patch makes, named NAME.bps',
  async () => {
    const patch = await nextDownload(() => click('#save-patch'));
    expectEqual(patch.name, 'my map.bps', 'the patch\'s name');
    tool('patch', at('my map.smc'), paintedSaved, '-o', at('expected.bps'));
    expectSameBytes(patch.bytes, readFileSync(at('expected.bps')), 'BPS patch');
  });

await check('Ctrl+Z undoes the stroke, Ctrl+Y and Ctrl+Shift+Z redo it', async () => {
  await ctrlKey('z', 'KeyZ', 90);
  expectSameBytes(await mapPixels(), demoPixels, 'map pixels after the undo');
  expectEqual(await title(), `my map.smc* — ${Title}`, 'title after undoing a saved stroke');
  await ctrlKey('y', 'KeyY', 89);
  expectSameBytes(await mapPixels(), exportPixels(paintedSaved), 'map pixels after Ctrl+Y');
  expectEqual(await title(), `my map.smc — ${Title}`, 'title back at the saved map');
  await ctrlKey('z', 'KeyZ', 90);
  await ctrlKey('Z', 'KeyZ', 90, true);
  expectSameBytes(await mapPixels(), exportPixels(paintedSaved), 'after Ctrl+Shift+Z');
});

await check('with the fix-checksum box the save is vormel-map write --fix-checksum', async () => {
  await click('#fix-checksum');
  const saved = await nextDownload(() => click('#save-rom'));
  await click('#fix-checksum');
  writeFileSync(at('fixed.smc'), saved.bytes);
  expectSameBytes(saved.bytes, writtenLike(at('my map.smc'), at('fixed.smc'), '--fix-checksum'),
    'saved ROM with the checksum set');
});

await check('a right press picks the cell into the controls; no context menu', async () => {
  // A cell of each kind the map has: mirrored, priority, plain.
  const wanted = [(e) => e.priority, (e) => e.flipX || e.flipY, () => true];
  const cells = [];
  for (const wants of wanted) {
    for (let i = 8192 - 1; i >= 0; --i) {
      const cell = { col: i % 32, row: Math.floor(i / 32) };
      if (cell.row < 20 && wants(entryAt(original, cell.col, cell.row))) {
        cells.push(cell);
        break;
      }
    }
  }
  await page.evaluate('window.addEventListener("contextmenu", (e) => { ' +
    'window.menuShown = !e.defaultPrevented; })');
  for (const cell of cells) {
    const entry = entryAt(original, cell.col, cell.row);
    const point = await cellPoint(cell.col, cell.row);
    await page.mouse('mouseMoved', point.x, point.y);
    await page.mouse('mousePressed', point.x, point.y, 'right', 2);
    await page.mouse('mouseReleased', point.x, point.y, 'right', 0);
    const controls = await page.evaluate('({ palette: document.getElementById("palette").value,' +
      ' flipX: document.getElementById("flip-x").checked,' +
      ' flipY: document.getElementById("flip-y").checked,' +
      ' tile: document.getElementById("tile-number").textContent })');
    const where = `the pick of cell ${cell.col}, ${cell.row}`;
    expectEqual(controls.palette, String(entry.palette + 8 * entry.priority), `${where}: palette`);
    expectEqual(controls.flipX, entry.flipX === 1, `${where}: flip X`);
    expectEqual(controls.flipY, entry.flipY === 1, `${where}: flip Y`);
    expectEqual(controls.tile, `Tile 0x${entry.tile.toString(16).padStart(3, '0')}`,
      `${where}: tile`);
  }
  expectEqual(await page.evaluate('window.menuShown'), false, 'context menu shown');
});

await check('a rectangle selected, copied as the desktop\'s text, pasted and stamped elsewhere',
  async () => {
    await openFiles(at('my map.smc'));
    await page.waitFor(`document.title === "my map.smc — ${Title}"`, 'a fresh load');
    await page.key('r', 'KeyR', 82);
    try {
      await selectCopyPasteAndStamp();
    } finally {
      await page.key('b', 'KeyB', 66);
    }
  });

// The first 3 x 2 block of the demo's map whose six cells all differ, so that the copied text
// tells every cell from its neighbours.
function variedBlock() {
  const code = (col, row) => (original[8192 + 32 * row + col] << 8) | original[32 * row + col];
  for (let row = 0; row < 255; ++row) {
    for (let col = 0; col < 30; ++col) {
      const codes = [0, 1, 2].flatMap((dc) => [0, 1].map((dr) => code(col + dc, row + dr)));
      if (new Set(codes).size === 6) return { col, row, code };
    }
  }
  throw new Error('the demo map has no 3 x 2 block of six different cells');
}

async function selectCopyPasteAndStamp() {
  const { col, row, code } = variedBlock();
  await stroke([{ col, row }, { col: col + 2, row: row + 1 }]);
  const washed = await page.evaluate(`Array.from(document.getElementById("map-selection")
    .getContext("2d").getImageData(${8 * col}, ${8 * row}, 24, 16).data
    .filter((v, i) => i % 4 === 3 && v > 0)).length`);
  expectEqual(washed, 24 * 16, 'selection pixels drawn over the block');
  await page.key('c', 'KeyC', 67, 2, ['copy']);
  const lines = ['vormel-cells 3 2'];
  for (const dr of [0, 1]) {
    lines.push([0, 1, 2].map((dc) => code(col + dc, row + dr).toString(16).toUpperCase()
      .padStart(4, '0')).join(' '));
  }
  await page.send('Browser.grantPermissions', {
    permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
  });
  expectEqual(await page.evaluate('navigator.clipboard.readText()'), lines.join('\n') + '\n',
    'clipboard text');
  await page.key('Escape', 'Escape', 27);
  await page.key('v', 'KeyV', 86, 2, ['paste']);
  await stroke([{ col: 10, row: 200 }]);
  const saved = await nextDownload(() => click('#save-rom'));
  writeFileSync(at('pasted.smc'), saved.bytes);
  const pasted = planesOf(at('pasted.smc'));
  for (const [dc, dr] of [[0, 0], [1, 0], [2, 0], [0, 1], [1, 1], [2, 1]]) {
    const to = 32 * (200 + dr) + 10 + dc;
    expectEqual((pasted[8192 + to] << 8) | pasted[to], code(col + dc, row + dr),
      `cell ${10 + dc}, ${200 + dr}`);
  }
  const cells = changedCells(original, pasted).map((cell) => `${cell.col},${cell.row}`);
  expect(cells.every((cell) => /^1[0-2],20[01]$/.test(cell)), `cells changed: ${cells}`);
}

await check('a right drag takes the cells as a stamp, which a left press places', async () => {
  const { col, row, code } = variedBlock();
  await stroke([{ col, row }, { col: col + 2, row: row + 1 }], 'right');
  await stroke([{ col: 20, row: 220 }]);
  const saved = await nextDownload(() => click('#save-rom'));
  writeFileSync(at('stamped.smc'), saved.bytes);
  const stamped = planesOf(at('stamped.smc'));
  for (const [dc, dr] of [[0, 0], [1, 0], [2, 0], [0, 1], [1, 1], [2, 1]]) {
    const to = 32 * (220 + dr) + 20 + dc;
    expectEqual((stamped[8192 + to] << 8) | stamped[to], code(col + dc, row + dr),
      `cell ${20 + dc}, ${220 + dr}`);
  }
  await ctrlKey('z', 'KeyZ', 90);
});

await check('without the clipboard\'s permission, Paste takes the cells from a text box; the ' +
  'tool buttons follow the keys', async () => {
  await page.send('Browser.resetPermissions');
  await page.send('Browser.setPermission', {
    permission: { name: 'clipboard-read' },
    setting: 'denied',
  });
  await click('#paste');
  await page.waitFor('!document.getElementById("clipboard-box").hidden', 'the text box');
  await click('#clipboard-text');
  await page.send('Input.insertText', { text: 'vormel-cells 2 1\n9C21 5C22\n' });
  await click('#clipboard-apply');
  expectEqual(await page.evaluate('document.getElementById("clipboard-box").hidden'), true,
    'the text box closed');
  await stroke([{ col: 6, row: 9 }]);
  for (const [col, expected] of [[6, 'Cell 6, 9 · tile 0x021 · palette 7 · flip Y'],
    [7, 'Cell 7, 9 · tile 0x022 · palette 7 · flip X']]) {
    const point = await cellPoint(col, 9);
    await page.mouse('mouseMoved', point.x, point.y);
    expectEqual(await text('#status'), expected, `the pasted cell ${col}, 9`);
  }
  await ctrlKey('z', 'KeyZ', 90);
  for (const [key, code, keyCode, tool] of [['f', 'KeyF', 70, 'F'], ['s', 'KeyS', 83, 'S'],
    ['r', 'KeyR', 82, 'R'], ['b', 'KeyB', 66, 'B']]) {
    await page.key(key, code, keyCode);
    expectEqual(await page.evaluate('[...document.querySelectorAll("#tools button")]' +
      '.filter((b) => b.getAttribute("aria-pressed") === "true").map((b) => b.dataset.tool)' +
      '.join()'), tool, `the tool button after ${key}`);
  }
});

await check('X and Y mirror the brush; Ctrl+A and Delete fill the whole map with it, one step',
  async () => {
    await click('#tiles', (0x4d % 16) * 8 + 4, Math.floor(0x4d / 16) * 8 + 4);
    await typePalette('3');
    const boxes = () => page.evaluate('[document.getElementById("flip-x").checked,' +
      ' document.getElementById("flip-y").checked].join()');
    const before = await boxes();
    await click('#map', 4, 4, 'left');
    await ctrlKey('z', 'KeyZ', 90);
    await page.key('x', 'KeyX', 88);
    await page.key('y', 'KeyY', 89);
    const [flipX, flipY] = before.split(',').map((box) => box !== 'true');
    expectEqual(await boxes(), `${flipX},${flipY}`, 'the mirror boxes after X and Y');
    const unfilled = await mapPixels();
    await ctrlKey('a', 'KeyA', 65);
    await page.key('Delete', 'Delete', 46);
    const saved = await nextDownload(() => click('#save-rom'));
    writeFileSync(at('filled.smc'), saved.bytes);
    const filled = planesOf(at('filled.smc'));
    const expected = JSON.stringify({ tile: 0x4d, palette: 3, priority: 0, flipX: +flipX,
      flipY: +flipY });
    for (const [col, row] of [[0, 0], [31, 0], [17, 128], [31, 255]]) {
      expectEqual(JSON.stringify(entryAt(filled, col, row)), expected, `cell ${col}, ${row}`);
    }
    await ctrlKey('z', 'KeyZ', 90);
    expectSameBytes(await mapPixels(), unfilled, 'the fill undone in one step');
    await page.key('Escape', 'Escape', 27);
  });

await check('zoom 2x to 4x and below 1x: the map\'s size, and presses land in their cells',
  async () => {
    for (const [key, code, keyCode, expected] of [
      ['=', 'Equal', 187, 2], ['=', 'Equal', 187, 3], ['+', 'Equal', 187, 4],
      ['=', 'Equal', 187, 4], ['0', 'Digit0', 48, 1], ['-', 'Minus', 189, 0.5],
      ['-', 'Minus', 189, 0.25], ['-', 'Minus', 189, 0.25],
    ]) {
      await ctrlKey(key, code, keyCode);
      expectEqual(await zoom(), expected, `zoom after Ctrl+${key}`);
      const point = await cellPoint(5, 7);
      await page.mouse('mouseMoved', point.x, point.y);
      expect((await text('#status')).startsWith('Cell 5, 7 '), `status at ${expected}x: ` +
        JSON.stringify(await text('#status')));
    }
    await ctrlKey('0', 'Digit0', 48);
    for (const shown of [true, false]) {
      await ctrlKey('g', 'KeyG', 71);
      expectEqual(await page.evaluate('!document.getElementById("map-grid").hidden'), shown,
        'the grid after Ctrl+G');
    }
  });

await check('a file that is no ROM is refused, naming it; map, title and history stay',
  async () => {
    const pixels = await mapPixels();
    const before = { title: await title(), undo: await page.evaluate(
      '!document.getElementById("undo").disabled') };
    await choose('#rom-file', at('notes.txt'));
    await page.waitFor('document.getElementById("message").textContent.includes("notes.txt")',
      'the refusal naming notes.txt');
    expectEqual(await title(), before.title, 'title');
    expectSameBytes(await mapPixels(), pixels, 'map pixels');
    expectEqual(await page.evaluate('!document.getElementById("undo").disabled'), before.undo,
      'undo still possible');
    await ctrlKey('z', 'KeyZ', 90);
    expectSameBytes(await mapPixels(), demoPixels, 'the stroke undone after the refusal');
  });

await check('a headerless image opens and saves headerless: vormel-map write\'s bytes less 512',
  async () => {
    tool('strip-header', demoRom, '-o', at('headerless.sfc'));
    await choose('#rom-file', at('headerless.sfc'));
    await page.waitFor('document.title.startsWith("headerless.sfc")', 'the headerless load');
    expectSameBytes(await mapPixels(), demoPixels, 'map pixels of the headerless image');
    await stroke([{ col: 1, row: 1 }, { col: 2, row: 1 }]);
    const saved = await nextDownload(() => click('#save-rom'));
    expectEqual(saved.name, 'headerless.sfc', 'the download\'s name');
    // The same stroke into the headered demo, saved by vormel-map.
    tool('add-header', at('headerless.sfc'), '-o', at('headered-again.smc'));
    writeFileSync(at('saved-headerless.sfc'), saved.bytes);
    tool('add-header', at('saved-headerless.sfc'), '-o', at('saved-headered.smc'));
    const expected = writtenLike(at('headered-again.smc'), at('saved-headered.smc'));
    expectSameBytes(saved.bytes, expected.subarray(512), 'headerless save');
  });

await check('a dropped file is graphics.bin by its size: 64 KiB or more, and no ROM\'s size',
  async () => {
    const sizes = [
      [65535, false], [65536, true], [131072, true], [155278, true], [155279, true],
      [163840, false], [164352, false], [262144, false], [524800, false], [524801, true],
      [3146240, false], [3145728 + 100, true],
    ];
    const taken = await page.evaluate(`${JSON.stringify(sizes.map(([size]) => size))}` +
      '.map((size) => vormelEditor.files.session.isGraphicsSize(size))');
    sizes.forEach(([size, graphics], i) => expectEqual(taken[i], graphics, `${size} bytes`));
  });

await check('files dropped on the page: graphics.bin told from the ROM by its size', async () => {
  const box = await boxOf('#map');
  const data = { items: [], files: [at('my map.smc'), graphics], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await page.send('Input.dispatchDragEvent', { type, x: box.x + 40, y: box.y + 40, data });
  }
  await page.waitFor('document.title.startsWith("my map.smc")', 'the dropped ROM to load');
  expectSameBytes(await mapPixels(), demoPixels, 'map pixels of the dropped ROM');
});

await check('leaving with unsaved edits asks first', async () => {
  await stroke([{ col: 8, row: 8 }]);
  const asked = page.waitForEvent('Page.javascriptDialogOpening');
  const reload = page.send('Page.reload');
  const dialog = await asked;
  expectEqual(dialog.type, 'beforeunload', 'the question');
  await page.send('Page.handleJavaScriptDialog', { accept: false });
  await reload;
  expectEqual(await title(), `my map.smc* — ${Title}`, 'the page stayed');
  await ctrlKey('z', 'KeyZ', 90);
  expectEqual(await title(), `my map.smc — ${Title}`, 'undone');
});

await check('Open ROM through the browser\'s dialog: Save writes back into the file, asking ' +
  'when it changed',
  async () => {
    const rom = readFileSync(at('my map.smc')).toString('base64');
    await page.evaluate(`(async () => {
      const bytes = Uint8Array.from(atob(${JSON.stringify(rom)}), (c) => c.charCodeAt(0));
      window.handleFile = { bytes, writes: 0, asked: 0 };
      const file = window.handleFile;
      const handle = {
        kind: 'file', name: 'handle.smc',
        async getFile() { return new File([file.bytes], 'handle.smc'); },
        async queryPermission() { return 'prompt'; },
        async requestPermission() { file.asked += 1; return 'granted'; },
        async createWritable() {
          const parts = [];
          return { async write(part) { parts.push(part); },
            async close() { file.bytes = new Uint8Array(await new Blob(parts).arrayBuffer());
              file.writes += 1; } };
        },
      };
      // The browser's open dialog, as the user would answer it.
      window.showOpenFilePicker = async () => [handle];
    })()`);
    await click('label:has(#rom-file)');
    await choose('#graphics-file', graphics);
    await page.waitFor('document.title.startsWith("handle.smc")', 'the load through the handle');
    await stroke([{ col: 3, row: 5 }, { col: 20, row: 9 }]);
    await page.evaluate('window.vormelEditor.files.saveRom()');
    const written = await page.evaluate('({ writes: handleFile.writes, asked: handleFile.asked })');
    expectEqual(written.writes, 1, 'writes into the file');
    expectEqual(written.asked, 1, 'the permission asked for');
    const bytes = await pageBytes('handleFile.bytes');
    writeFileSync(at('handle.smc'), bytes);
    expectSameBytes(bytes, writtenLike(at('my map.smc'), at('handle.smc')), 'written ROM');
    expectEqual(await title(), `handle.smc — ${Title}`, 'title after the write');
    // Another program changes the file: the desktop's question, and a No writes nothing.
    await page.evaluate('handleFile.bytes = handleFile.bytes.slice(); handleFile.bytes[0] ^= 1;' +
      'window.questions = []; window.confirm = (q) => { questions.push(q); return false; }');
    await stroke([{ col: 0, row: 0 }]);
    await page.evaluate('window.vormelEditor.files.saveRom()');
    const questions = await page.evaluate('questions');
    expectEqual(questions.length, 1, 'questions asked');
    expect(questions[0].startsWith('handle.smc was changed by another program'),
      `the question: ${questions[0]}`);
    expectEqual(await page.evaluate('handleFile.writes'), 1, 'writes after the No');
    expectEqual(await title(), `handle.smc* — ${Title}`, 'still unsaved');
    const changed = await pageBytes('handleFile.bytes');
    writeFileSync(at('changed.smc'), changed);
    await page.evaluate('window.confirm = () => true; window.vormelEditor.files.saveRom()');
    await page.waitFor('handleFile.writes === 2', 'the write after the Yes');
    expectEqual(await title(), `handle.smc — ${Title}`, 'saved after the Yes');
    // This map over the map of the file as the other program left it, its change kept.
    const over = await pageBytes('handleFile.bytes');
    writeFileSync(at('over.smc'), over);
    expectSameBytes(over, writtenLike(at('changed.smc'), at('over.smc')), 'the save over it');
    expectEqual(over[0], changed[0], 'the other program\'s byte');
  });

await check('the page can be installed, and starts offline from its service worker', async () => {
  await page.waitFor('navigator.serviceWorker.controller !== null',
    'the service worker to control the page');
  const manifest = await page.send('Page.getAppManifest');
  expectEqual(JSON.stringify(manifest.errors), '[]', 'errors in the web app manifest');
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  expectEqual(JSON.stringify(installabilityErrors), '[]', 'what keeps it from being installed');
  await openPage();
  await server.stop();
  await openPage();
  await openDemo();
  expectSameBytes(await mapPixels(), demoPixels, 'map pixels offline');
});

await check('every request stayed inside the page\'s folder', async () => {
  const outside = requests.filter((url) => !url.startsWith(server.url) &&
    !url.startsWith('blob:' + server.url.replace(/\/editor\/$/, '')) && !url.startsWith('data:'));
  expect(requests.length > 0, 'requests were seen');
  expectEqual(JSON.stringify(outside), '[]', 'requests outside the page\'s folder');
  expectEqual(JSON.stringify(blocked), '[]', 'attempts the content security policy stopped');
  const served = server.requests.filter((path) => !path.startsWith('/editor/'));
  expectEqual(JSON.stringify(served), '[]', 'paths asked of the server outside the folder');
});

await check('the one-file page works opened from disk and asks for nothing else', async () => {
  const first = requests.length;
  const file = pathToFileURL(join(pageFolder, 'vormel-editor.html')).href;
  await page.navigate(file);
  await page.waitFor('document.body.dataset.ready === "true" || ' +
    'document.getElementById("message").textContent', 'the one-file page to start');
  expectEqual(await page.evaluate('document.body.dataset.ready'), 'true', 'the editor started');
  await openDemo();
  expectSameBytes(await mapPixels(), demoPixels, 'map pixels');
  const others = requests.slice(first).filter((url) => url !== file &&
    !url.startsWith('data:') && !url.startsWith('blob:'));
  expectEqual(JSON.stringify(others), '[]', 'requests besides the page itself');
});

await browser.close();
await server.stop().catch(() => {});
rmSync(work, { recursive: true, force: true });
if (failures.length > 0) {
  console.log(`${failures.length} check(s) failed: ${failures.join('; ')}`);
  process.exit(1);
}
