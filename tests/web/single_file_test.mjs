// The page as one file (vormel-editor.html) opened from disk, alone in a folder of its own, in
// Debian's chromium: it starts, the demo loads and is drawn exactly as vormel-map export draws the
// demo, and the browser asks for nothing but the file itself.
//
//   node tests/web/single_file_test.mjs PAGE_FOLDER VORMEL_MAP
//   (environment: VORMEL_CHROMIUM, the browser to run; default chromium)

import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { Browser } from './cdp.mjs';
import { decodePng } from './png.mjs';

const [pageFolder, vormelMap] = process.argv.slice(2).map((path) => resolve(path));
if (!pageFolder || !vormelMap) {
  console.error('usage: node tests/web/single_file_test.mjs PAGE_FOLDER VORMEL_MAP');
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), 'vormel-single-file-'));
const at = (name) => join(work, name);
// Nothing beside it: whatever the page needed from its folder would fail to load.
copyFileSync(join(pageFolder, 'vormel-editor.html'), at('vormel-editor.html'));
const pageUrl = pathToFileURL(at('vormel-editor.html')).href;
execFileSync(vormelMap, ['demo', at('demo')], { stdio: 'pipe' });
execFileSync(vormelMap, ['export', at('demo/demo.smc'), '--graphics', at('demo/graphics.bin'), '-o',
  at('demo.png')], { stdio: 'pipe' });
const exported = decodePng(readFileSync(at('demo.png'))).rgba;

const browser = await Browser.launch(undefined, ['--host-resolver-rules=MAP * ~NOTFOUND']);
const requests = [];
browser.listen((message) => {
  if (message.method === 'Network.requestWillBeSent') requests.push(message.params.request.url);
});
let failed = 0;
try {
  const page = await browser.newPage();
  for (const domain of ['Page', 'Runtime', 'Network']) await page.send(`${domain}.enable`);
  await page.navigate(pageUrl);
  await page.waitFor('document.body.dataset.ready === "true" || ' +
    'document.getElementById("message").textContent', 'the editor to start');
  const check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) failed += 1;
  };
  check(await page.evaluate('document.body.dataset.ready') === 'true', 'the page starts from disk');
  await page.evaluate('document.getElementById("demo").click()');
  await page.waitFor('document.title.startsWith("demo.smc")', 'the demo to load');
  check(await page.evaluate('document.title') === 'demo.smc \u2014 Vormel Overworld Editor',
    'the demo loads, titled as the desktop titles it');
  const base64 = await page.evaluate(`(() => {
    const pixels = document.getElementById('map').getContext('2d')
      .getImageData(0, 0, 256, 2048).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    }
    return btoa(text);
  })()`);
  check(Buffer.compare(Buffer.from(base64, 'base64'), Buffer.from(exported)) === 0,
    'the map is drawn pixel for pixel as vormel-map export draws it');
  check(requests.includes(pageUrl), 'the page\'s own request is seen');
  const others = requests.filter((url) => url !== pageUrl && !/^(data|blob):/.test(url));
  check(others.length === 0, `nothing but the file is asked for ${JSON.stringify(others)}`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
if (failed > 0) {
  console.log(`${failed} check(s) failed`);
  process.exit(1);
}
