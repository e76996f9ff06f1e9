'use strict';
// Files in and out of the page, all inside the browser: nothing is sent anywhere.
//
// In: the two file inputs, a drop of one or both files on the page, the demo made by the module,
// and, where the browser has the File System Access API, its open dialog, which also gives a
// handle to write the save back through. Out: a download of the saved ROM under its own name, a
// download of the BPS patch, or the write back into the opened file after the user allowed it.

// NAME.bps: the ROM's name with its extension replaced (or added).
function patchNameOf(romName) {
  const dot = romName.lastIndexOf('.');
  return `${dot > 0 ? romName.slice(0, dot) : romName}.bps`;
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) return false;
  }
  return true;
}

async function bytesOf(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// The download of bytes under name; the object URL lives until the download had time to start.
function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

class Files {
  constructor(session, editor) {
    this.session = session;
    this.editor = editor;
    // The ROM chosen while no graphics.bin was, and the graphics.bin the next load uses.
    this.pendingRom = null;
    this.graphics = null;
    // The handle of the loaded ROM when it came from the File System Access dialog (or a drop
    // that gave one): Save writes back through it.
    this.romHandle = null;
    this.romInput = document.getElementById('rom-file');
    this.graphicsInput = document.getElementById('graphics-file');
    this.romInput.addEventListener('change', () => this.inputChosen(this.romInput, 'rom'));
    this.graphicsInput.addEventListener('change', () =>
      this.inputChosen(this.graphicsInput, 'graphics'));
    document.getElementById('demo').addEventListener('click', () => this.openDemo());
    document.getElementById('save-rom').addEventListener('click', () => this.saveRom());
    document.getElementById('save-patch').addEventListener('click', () => this.savePatch());
    this.fixChecksum = document.getElementById('fix-checksum');
    if (window.showOpenFilePicker) {
      // The open dialog that gives a handle; the input stays for keyboards and other browsers.
      this.romInput.parentElement.addEventListener('click', (event) => {
        event.preventDefault();
        this.pickRomWithHandle();
      });
    }
    this.watchDrops();
  }

  async inputChosen(input, kind) {
    const file = input.files[0];
    // The same file chosen again must fire change again.
    input.value = '';
    if (!file) return;
    try {
      if (kind === 'rom') {
        await this.openRom({ name: file.name, bytes: await bytesOf(file), handle: null });
      } else {
        await this.openGraphics({ name: file.name, bytes: await bytesOf(file) });
      }
    } finally {
      this.editor.filesTaken();
    }
  }

  async pickRomWithHandle() {
    let handles;
    try {
      handles = await window.showOpenFilePicker({
        types: [{ description: 'SNES ROM images', accept: { 'application/octet-stream':
          ['.smc', '.sfc'] } }],
        excludeAcceptAllOption: false,
      });
    } catch {
      return;  // the dialog was cancelled
    }
    await this.openRomHandle(handles[0]);
  }

  // Opens the ROM behind a File System Access handle; a save then writes back into it.
  async openRomHandle(handle) {
    const file = await handle.getFile();
    await this.openRom({ name: file.name, bytes: await bytesOf(file), handle });
  }

  // A ROM: loaded with the graphics.bin already chosen; otherwise kept until one is.
  async openRom(rom) {
    if (!this.editor.mayDiscardEdits()) return;
    if (!this.graphics) {
      this.pendingRom = rom;
      this.editor.showMessage(`Now choose the graphics.bin with the tiles for ${rom.name}.`);
      return;
    }
    this.load(rom, this.graphics);
  }

  // A graphics.bin: loads the ROM waiting for it, else the loaded ROM again with these tiles
  // (as loaded or last saved; edits not saved yet are lost only after the question).
  async openGraphics(graphics) {
    if (this.pendingRom) {
      // Loaded or refused, the ROM waits no longer; these tiles are kept for the next ROM.
      const rom = this.pendingRom;
      this.pendingRom = null;
      this.graphics = graphics;
      this.load(rom, graphics);
      return;
    }
    if (!this.session.loaded()) {
      this.graphics = graphics;
      this.editor.showMessage(`Now choose the ROM to open with the tiles of ${graphics.name}.`);
      return;
    }
    if (!this.editor.mayDiscardEdits()) return;
    const name = this.loadedName;
    this.load({ name, bytes: this.session.loadedBytes(), handle: this.romHandle }, graphics);
  }

  // The load itself; a refusal leaves map, title, history and the chosen files as they were.
  load(rom, graphics) {
    const loaded = this.session.load(rom.bytes, rom.name, graphics.bytes, graphics.name);
    if (loaded) {
      this.graphics = graphics;
      this.romHandle = rom.handle;
      this.loadedName = rom.name;
    }
    this.editor.loadFinished(loaded);
    return loaded;
  }

  openDemo() {
    if (!this.editor.mayDiscardEdits()) return;
    const loaded = this.session.makeDemo();
    if (loaded) {
      this.graphics = { name: 'graphics.bin', bytes: this.session.demoGraphics() };
      this.romHandle = null;
      this.loadedName = 'demo.smc';
      this.pendingRom = null;
    }
    this.editor.loadFinished(loaded);
  }

  // Files dropped anywhere on the page: the graphics.bin first, so that a ROM dropped with it
  // loads with these tiles.
  watchDrops() {
    const body = document.body;
    body.addEventListener('dragover', (event) => {
      if (!event.dataTransfer || !event.dataTransfer.types.includes('Files')) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      body.classList.add('dragging');
    });
    body.addEventListener('dragleave', (event) => {
      if (event.target === body || !body.contains(event.relatedTarget)) {
        body.classList.remove('dragging');
      }
    });
    body.addEventListener('drop', (event) => {
      event.preventDefault();
      body.classList.remove('dragging');
      this.dropped(event.dataTransfer).finally(() => this.editor.filesTaken());
    });
  }

  async dropped(transfer) {
    const items = [...transfer.items].filter((item) => item.kind === 'file');
    // Handles where the browser gives them (asked for before any await: the list empties after).
    const handles = items.map((item) =>
      item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null);
    const files = items.map((item) => item.getAsFile());
    const chosen = await Promise.all(files.map(async (file, i) => ({
      name: file.name,
      bytes: await bytesOf(file),
      handle: handles[i] ? await handles[i] : null,
    })));
    // Which of the files is graphics.bin the module tells by their sizes.
    const graphics = chosen.find((file) => this.session.isGraphicsSize(file.bytes.length));
    const rom = chosen.find((file) => file !== graphics);
    if (graphics && rom) {
      if (!this.editor.mayDiscardEdits()) return;
      this.pendingRom = null;
      this.load(this.asRom(rom), graphics);
    } else if (graphics) {
      await this.openGraphics(graphics);
    } else if (rom) {
      await this.openRom(this.asRom(rom));
    }
  }

  asRom(file) {
    const handle = file.handle && file.handle.kind === 'file' ? file.handle : null;
    return { name: file.name, bytes: file.bytes, handle };
  }

  // Save: into the opened file where the browser allows it, else a download under the ROM's own
  // name. Either counts as the save: the title loses its "*".
  async saveRom() {
    if (!this.session.loaded()) return;
    const fix = this.fixChecksum.checked;
    let bytes = this.session.save(fix);
    if (!bytes) {
      this.editor.showRefusal(this.session.message());
      return;
    }
    if (this.romHandle) {
      const written = await this.writeBack(bytes, fix);
      if (written === null) return;
      if (written === false) {
        // Writing back was not allowed: the bytes go to a download instead.
        download(bytes, this.loadedName);
      } else {
        bytes = written;
      }
    } else {
      download(bytes, this.loadedName);
    }
    const report = this.session.message();
    this.session.markSaved();
    this.editor.saveFinished(report);
  }

  // The write into the opened file, after the browser's question for the permission. When the
  // file no longer holds what was loaded or last saved, the desktop's question comes first, and
  // the map then goes over the file as it is now. The bytes written; false: not allowed
  // (download instead); null: cancelled or refused (nothing happens but the message).
  async writeBack(saved, fixChecksum) {
    const handle = this.romHandle;
    try {
      let permission = await handle.queryPermission({ mode: 'readwrite' });
      if (permission !== 'granted') {
        permission = await handle.requestPermission({ mode: 'readwrite' });
      }
      if (permission !== 'granted') return false;
      const onDisk = await bytesOf(await handle.getFile());
      let bytes = saved;
      if (!sameBytes(onDisk, this.session.loadedBytes())) {
        if (!window.confirm(this.session.changedQuestion())) {
          this.editor.showMessage(`${this.loadedName} was not saved.`);
          return null;
        }
        bytes = this.session.saveOver(onDisk, fixChecksum);
        if (!bytes) {
          this.editor.showRefusal(this.session.message());
          return null;
        }
      }
      const writable = await handle.createWritable();
      await writable.write(bytes);
      await writable.close();
      return bytes;
    } catch (error) {
      this.editor.showRefusal(`Cannot write ${this.loadedName}: ${error.message}`);
      return null;
    }
  }

  savePatch() {
    if (!this.session.loaded()) return;
    const bytes = this.session.patch(this.fixChecksum.checked);
    if (!bytes) {
      this.editor.showRefusal(this.session.message());
      return;
    }
    const name = patchNameOf(this.loadedName);
    download(bytes, name);
    this.editor.showMessage(`Downloaded ${name}: the BPS patch from ${this.loadedName} as opened ` +
      'to the ROM with this map.');
  }
}
