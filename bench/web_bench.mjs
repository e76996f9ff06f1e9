// The web page's speed and size, measured in a headless chromium: the whole-map render in the
// module, a click on the map to its new pixels on the canvas (real input events, the page's own
// handler), a load from the files' bytes to the map on the canvas, and a save into bytes. Prints
// one JSON object of medians and percentiles in seconds, and the compressed size of the page's
// files; bench/run-web puts them beside the native build's.
//
//   node bench/web_bench.mjs PAGE_FOLDER DEMO_FOLDER

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Browser } from '../tests/web/cdp.mjs';
import { serveFolder } from '../tests/web/static_server.mjs';

const [pageFolder, demoFolder] = process.argv.slice(2).map((path) => resolve(path));

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: quantile(sorted, 0.5), p99: quantile(sorted, 0.99), count: sorted.length };
}

// What a browser loads of the folder (every file but the one-file page), and that page alone,
// each file compressed as a static host would send it.
function sizes() {
  let pageFiles = 0;
  let oneFile = 0;
  for (const name of readdirSync(pageFolder)) {
    const path = join(pageFolder, name);
    if (!statSync(path).isFile()) continue;
    const compressed = gzipSync(readFileSync(path), { level: 9 }).length;
    if (name === 'vormel-editor.html') {
      oneFile = compressed;
    } else {
      pageFiles += compressed;
    }
  }
  return { pageFiles, oneFile };
}

const server = await serveFolder(pageFolder);
const browser = await Browser.launch();
const page = await browser.newPage();
await page.send('Page.enable');
await page.send('Emulation.setDeviceMetricsOverride', {
  width: 1400, height: 2400, deviceScaleFactor: 1, mobile: false,
});
await page.navigate(server.url);
await page.waitFor('document.body.dataset.ready === "true"', 'the editor to start');
const toBase64 = (path) => readFileSync(path).toString('base64');
await page.evaluate(`(() => {
  const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  window.benchRom = bytes(${JSON.stringify(toBase64(join(demoFolder, 'demo.smc')))});
  window.benchGraphics = bytes(${JSON.stringify(toBase64(join(demoFolder, 'graphics.bin')))});
})()`);

// Seconds per run of body in the page, one sample per batch of runs: the page's clock is coarse
// (0.1 ms without cross-origin isolation), so each sample times a batch.
async function timed(body, samples, batch) {
  return page.evaluate(`(() => {
    const editor = window.vormelEditor;
    const times = [];
    for (let i = 0; i < ${samples}; ++i) {
      const start = performance.now();
      for (let j = 0; j < ${batch}; ++j) {
        ${body}
      }
      times.push((performance.now() - start) / 1000 / ${batch});
    }
    return times;
  })()`);
}

// Warmed up first: the first runs compile the module's code and grow its memory.
await timed('editor.session.save(false);', 2, 5);
const load = summary(await timed(`editor.files.load({ name: 'demo.smc', bytes: benchRom,
  handle: null }, { name: 'graphics.bin', bytes: benchGraphics });`, 30, 5));
const render = await page.evaluate('window.vormelEditor.session.canRedraw()')
  ? summary(await timed('editor.session.redraw();', 30, 20)) : null;
const save = summary(await timed('editor.session.save(false);', 30, 10));

// Clicks: from the press event's arrival at the page to the new pixels on the canvas, as the
// page's own handler (which runs first on the canvas) leaves them.
await page.evaluate(`(() => {
  window.clickTimes = [];
  let start = 0;
  window.addEventListener('pointerdown', () => { start = performance.now(); }, true);
  document.getElementById('map').addEventListener('pointerdown', () => {
    window.clickTimes.push((performance.now() - start) / 1000);
  });
})()`);
const box = await page.evaluate('(() => { const r = document.getElementById("map")' +
  '.getBoundingClientRect(); return { x: r.left, y: r.top }; })()');
for (let i = 0; i < 300; ++i) {
  const x = box.x + 8 * (i % 32) + 4;
  const y = box.y + 8 * (Math.floor(i / 32) % 200) + 4;
  await page.mouse('mousePressed', x, y, 'left', 1);
  await page.mouse('mouseReleased', x, y, 'left', 0);
}
const click = summary(await page.evaluate('window.clickTimes'));
const simd = await page.evaluate('window.vormelEditor.session.simd()');

await browser.close();
await server.stop();
console.log(JSON.stringify({ render, click, load, save, simd, ...sizes() }));
