// A small client of the browser's DevTools protocol over --remote-debugging-pipe: the browser
// reads commands from its descriptor 3 and writes replies and events to its descriptor 4, each
// message one JSON text ended by a NUL byte. Nothing is downloaded: Debian's chromium and node's
// own modules are all it needs.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Flags that keep the browser from reaching any server of its own (updates, safe browsing,
// metrics, translation, sync), so that every request seen is one the page made.
const QuietFlags = [
  '--headless=new',
  '--disable-gpu',
  '--no-first-run',
  '--no-default-browser-check',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-domain-reliability',
  '--disable-client-side-phishing-detection',
  '--disable-sync',
  '--disable-extensions',
  '--disable-default-apps',
  '--disable-breakpad',
  '--disable-crash-reporter',
  '--metrics-recording-only',
  '--no-pings',
  '--mute-audio',
  '--password-store=basic',
  '--use-mock-keychain',
  '--disable-features=Translate,OptimizationHints,MediaRouter,InterestFeedContentSuggestions,' +
    'CertificateTransparencyComponentUpdater,AutofillServerCommunication',
];

export class Browser {
  // Starts chromium with a profile of its own in a fresh temporary folder.
  static async launch(executable = process.env.VORMEL_CHROMIUM || 'chromium', extraFlags = []) {
    const profile = mkdtempSync(join(tmpdir(), 'vormel-chromium-'));
    // Shared memory in a temporary file instead of /dev/shm, which containers keep small.
    const flags = [...QuietFlags, '--disable-dev-shm-usage', `--user-data-dir=${profile}`,
      '--remote-debugging-pipe'];
    // The browser's own sandbox cannot start for root.
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    const child = spawn(executable, [...flags, ...extraFlags, 'about:blank'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    });
    const browser = new Browser(child, profile);
    await browser.send('Browser.getVersion');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = '';
    let buffered = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        this.receive(JSON.parse(buffered.subarray(0, end).toString('utf8')));
        buffered = buffered.subarray(end + 1);
      }
    });
    child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk.toString()).slice(-4000);
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject, method } of this.pending.values()) {
        reject(new Error(`chromium ended before answering ${method}:\n${this.stderr}`));
      }
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  // Sends one command (to a page's session when sessionId is given) and waits for its result.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Calls listener(message) for every event until the returned function is called.
  listen(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // The first event named method for which accept(params, message) holds, within timeoutMs.
  waitForEvent(method, accept = () => true, timeoutMs = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        stop();
        reject(new Error(`no ${method} event within ${timeoutMs} ms`));
      }, timeoutMs);
      const stop = this.listen((message) => {
        if (message.method !== method || !accept(message.params, message)) return;
        clearTimeout(timer);
        stop();
        resolve(message.params);
      });
    });
  }

  // A new tab, attached in flat mode: its commands go through page.send.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, targetId, sessionId);
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), this.exited]);
    } catch {
      // Ending anyway.
    }
    const ended = await Promise.race([
      this.exited.then(() => true),
      new Promise((resolve) => setTimeout(() => resolve(false), 5000)),
    ]);
    if (!ended) this.child.kill('SIGKILL');
    await this.exited;
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  waitForEvent(method, accept = () => true, timeoutMs = 10000) {
    return this.browser.waitForEvent(
      method,
      (params, message) => message.sessionId === this.sessionId && accept(params),
      timeoutMs,
    );
  }

  // The value of a JavaScript expression in the page (promises awaited); a thrown error is
  // thrown here with the page's own text.
  async evaluate(expression) {
    const reply = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (reply.exceptionDetails) {
      const details = reply.exceptionDetails;
      throw new Error(
        `in the page: ${details.exception?.description || details.text}\n  of: ${expression}`,
      );
    }
    return reply.result.value;
  }

  // Polls expression until it gives a true value; returns that value.
  async waitFor(expression, what = expression, timeoutMs = 10000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  async navigate(url) {
    const loaded = this.waitForEvent('Page.loadEventFired');
    const reply = await this.send('Page.navigate', { url });
    if (reply.errorText) throw new Error(`cannot open ${url}: ${reply.errorText}`);
    await loaded;
  }

  async nodeOf(selector) {
    const { root } = await this.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await this.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    if (!nodeId) throw new Error(`no element ${selector} in the page`);
    return nodeId;
  }

  // Chooses files in an <input type=file>, as the file dialog would (its change event fires).
  async setFiles(selector, paths) {
    await this.send('DOM.setFileInputFiles', { files: paths, nodeId: await this.nodeOf(selector) });
  }

  // Mouse events at viewport point (x, y): type mousePressed, mouseMoved or mouseReleased.
  async mouse(type, x, y, button = 'none', buttons = 0) {
    await this.send('Input.dispatchMouseEvent', {
      type,
      x,
      y,
      button,
      buttons,
      clickCount: type === 'mouseMoved' ? 0 : 1,
    });
  }

  // One key pressed and let go, with modifiers (1 Alt, 2 Ctrl, 4 Meta, 8 Shift) and the editing
  // commands the browser runs for it (['copy'] for Ctrl+C: injected keys run none by themselves).
  async key(key, code, keyCode, modifiers = 0, commands = []) {
    const common = { key, code, windowsVirtualKeyCode: keyCode, modifiers };
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...common, commands });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }
}
