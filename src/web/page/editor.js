'use strict';
// The page's start and everything that is the whole editor's: the title, the message and status
// lines, the tool bar, the keyboard (the desktop's shortcuts), the clipboard, the question before
// leaving with unsaved edits, and the service worker that lets the page start offline.

const ToolKeys = { brush: 'b', fill: 'f', rectangle: 'r', selection: 's' };

class Editor {
  constructor(session) {
    this.session = session;
    this.message = document.getElementById('message');
    this.status = document.getElementById('status');
    this.placeholder = document.getElementById('placeholder');
    this.map = new MapView(session, this);
    this.picker = new Picker(session, this);
    this.files = new Files(session, this);
    this.clipboard = new ClipboardBox(session, this);
    this.wireToolbar();
    document.addEventListener('keydown', (event) => this.keyDown(event));
    document.addEventListener('copy', (event) => this.clipboard.copyEvent(event));
    document.addEventListener('paste', (event) => this.clipboard.pasteEvent(event));
    window.addEventListener('beforeunload', (event) => {
      if (!this.session.modified()) return;
      event.preventDefault();
      event.returnValue = '';
    });
    this.refreshState();
  }

  wireToolbar() {
    const on = (id, action) => document.getElementById(id).addEventListener('click', action);
    on('undo', () => this.refresh(this.session.undo()));
    on('redo', () => this.refresh(this.session.redo()));
    on('copy', () => this.clipboard.copyButton());
    on('paste', () => this.clipboard.pasteButton());
    on('zoom-in', () => this.map.zoomBy(1));
    on('zoom-out', () => this.map.zoomBy(-1));
    on('zoom-actual', () => this.map.setZoom(1));
    const grid = document.getElementById('grid');
    grid.addEventListener('change', () => this.map.showGrid(grid.checked));
    for (const button of document.querySelectorAll('#tools button')) {
      button.addEventListener('click', () => this.refresh(this.session.key(button.dataset.tool)));
    }
  }

  // What a call into the session reported (web_api.h's refresh bits) is brought onto the page.
  refresh(bits) {
    if (bits !== 0) this.map.drawSelection();
    if (bits & VormelRefresh.map) {
      this.map.drawChanges();
      this.map.refreshStatus();
    }
    if (bits & VormelRefresh.picker) this.picker.showState(this.session.pickerState());
    if (bits & VormelRefresh.state) {
      const text = this.session.message();
      if (text !== '') this.showMessage(text);
      this.refreshState();
    }
  }

  // Title, the buttons that need a ROM or a history.
  refreshState() {
    document.title = this.session.title();
    const loaded = this.session.loaded();
    document.getElementById('undo').disabled = !this.session.canUndo();
    document.getElementById('redo').disabled = !this.session.canRedo();
    document.getElementById('save-rom').disabled = !loaded;
    document.getElementById('save-patch').disabled = !loaded;
    this.placeholder.hidden = loaded;
  }

  showTool(tool) {
    const key = ToolKeys[tool] || '';
    for (const button of document.querySelectorAll('#tools button')) {
      button.setAttribute('aria-pressed', String(button.dataset.tool.toLowerCase() === key));
    }
  }

  showMessage(text) {
    this.message.classList.remove('refusal');
    this.message.textContent = text;
  }

  showRefusal(text) {
    this.message.classList.add('refusal');
    this.message.textContent = text;
  }

  showStatus(text) {
    this.status.textContent = text;
  }

  // Every choice or drop of files, once the page has taken it (loaded, refused or kept for the
  // other file), is counted on the page (body's data-taken), so that whoever drives the page
  // can tell when the files it chose have been read.
  filesTaken() {
    document.body.dataset.taken = String(Number(document.body.dataset.taken || 0) + 1);
  }

  loadFinished(loaded) {
    if (!loaded) {
      this.showRefusal(this.session.message());
      return;
    }
    this.showMessage(this.session.message());
    this.map.drawWhole();
    this.map.drawSelection();
    this.picker.controlsChanged();
    this.picker.drawSheet(true);
    this.refreshState();
  }

  saveFinished(report) {
    this.showMessage(report);
    this.refreshState();
  }

  // Before a load replaces the map: with unsaved edits, only when the user agrees.
  mayDiscardEdits() {
    if (!this.session.modified()) return true;
    return window.confirm(`The changes to the map of ${this.files.loadedName} are not saved. ` +
      'Open the other file and lose them?');
  }

  keyDown(event) {
    const typing = event.target instanceof HTMLInputElement && event.target.type === 'text' ||
      event.target instanceof HTMLTextAreaElement || event.target instanceof HTMLSelectElement;
    const command = event.ctrlKey || event.metaKey;
    if (command) {
      if (typing) return;
      this.commandKey(event);
      return;
    }
    if (typing || event.altKey) return;
    if (event.key === 'Home' || event.key === 'End') {
      this.map.scrollToEnd(event.key === 'End');
      event.preventDefault();
      return;
    }
    const bits = this.session.key(event.key);
    if (bits === 0) return;
    event.preventDefault();
    this.refresh(bits);
  }

  // Ctrl (Command on a Mac) shortcuts. Copy and paste are left to the browser, whose copy and
  // paste events reach the clipboard without asking for a permission.
  commandKey(event) {
    const key = event.key.toLowerCase();
    const actions = {
      z: () => this.refresh(event.shiftKey ? this.session.redo() : this.session.undo()),
      y: () => this.refresh(this.session.redo()),
      a: () => this.refresh(this.session.key('SelectAll')),
      s: () => this.files.saveRom(),
      o: () => this.files.romInput.parentElement.click(),
      g: () => {
        const grid = document.getElementById('grid');
        grid.checked = !grid.checked;
        this.map.showGrid(grid.checked);
      },
      '+': () => this.map.zoomBy(1),
      '=': () => this.map.zoomBy(1),
      '-': () => this.map.zoomBy(-1),
      '0': () => this.map.setZoom(1),
    };
    const action = actions[key];
    if (!action || event.altKey) return;
    event.preventDefault();
    action();
  }
}

// The clipboard: the browser's copy and paste events for Ctrl+C and Ctrl+V; the buttons use the
// asynchronous clipboard where the browser allows it, and otherwise a text box that shows the
// copied cells or takes the cells to paste.
class ClipboardBox {
  constructor(session, editor) {
    this.session = session;
    this.editor = editor;
    this.box = document.getElementById('clipboard-box');
    this.text = document.getElementById('clipboard-text');
    this.apply = document.getElementById('clipboard-apply');
    this.label = document.getElementById('clipboard-label');
    this.apply.addEventListener('click', () => {
      this.paste(this.text.value);
      this.box.hidden = true;
    });
    document.getElementById('clipboard-close').addEventListener('click', () => {
      this.box.hidden = true;
    });
  }

  inTextField(event) {
    const target = event.target;
    return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
  }

  copyEvent(event) {
    if (this.inTextField(event)) return;
    const text = this.session.copy();
    if (text === '') return;
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  }

  pasteEvent(event) {
    if (this.inTextField(event)) return;
    event.preventDefault();
    this.paste(event.clipboardData.getData('text/plain'));
  }

  paste(text) {
    const bits = this.session.paste(text);
    if (bits === 0) this.editor.showRefusal(this.session.message());
    this.editor.refresh(bits);
  }

  async copyButton() {
    const text = this.session.copy();
    if (text === '') return;
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      this.showBox('The copied cells (select and copy them):', text, false);
    }
  }

  async pasteButton() {
    try {
      this.paste(await navigator.clipboard.readText());
    } catch {
      this.showBox('Cells to paste (vormel-cells W H, then H lines of W entries):', '', true);
    }
  }

  showBox(label, text, forPaste) {
    this.label.textContent = label;
    this.text.value = text;
    this.apply.hidden = !forPaste;
    this.box.hidden = false;
    this.text.focus();
    this.text.select();
  }
}

// The service worker keeps the page's files for an offline start (not from file://, where the
// browser has none and the one-file page needs none).
function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || !location.protocol.startsWith('http')) return;
  navigator.serviceWorker.register('sw.js').catch(() => {
    // The page works without it; only the offline start is lost.
  });
}

async function startEditor() {
  registerServiceWorker();
  try {
    window.vormelEditor = new Editor(await startSession());
    document.body.dataset.ready = 'true';
  } catch (error) {
    document.getElementById('message').textContent =
      `The editor could not start in this browser: ${error.message}`;
  }
}

startEditor();
