'use strict';
// The tile picker: the sheet of the 1,024 tiles (canvas#tiles, tile n at column n % 16, row
// n / 16), the mirror, 2 x 2 and palette controls, and the preview of the brush as it will be
// placed. The controls are the picker's state: every change goes to the session at once, and a
// pick on the map comes back into them.

const SheetTileSize = 8;
const PreviewScale = 4;

class Picker {
  constructor(session, editor) {
    this.session = session;
    this.editor = editor;
    this.sheet = document.getElementById('tiles');
    this.sheetContext = this.sheet.getContext('2d');
    this.preview = document.getElementById('preview');
    this.previewContext = this.preview.getContext('2d');
    this.mark = document.getElementById('tile-mark');
    this.tileNumber = document.getElementById('tile-number');
    this.flipX = document.getElementById('flip-x');
    this.flipY = document.getElementById('flip-y');
    this.paint2x2 = document.getElementById('paint-2x2');
    this.palette = document.getElementById('palette');
    this.grey = document.getElementById('grey');
    this.tileZoom = document.getElementById('tile-zoom');
    this.tile = 0;
    this.sheetPalette = -1;
    this.pressed = false;
    for (const box of [this.flipX, this.flipY, this.paint2x2]) {
      box.addEventListener('change', () => this.controlsChanged());
    }
    for (const kind of ['input', 'change']) {
      this.palette.addEventListener(kind, () => this.controlsChanged());
    }
    this.grey.addEventListener('change', () => this.drawSheet(true));
    this.tileZoom.addEventListener('change', () => this.zoomSheet());
    this.sheet.addEventListener('pointerdown', (event) => this.sheetDown(event));
    this.sheet.addEventListener('pointermove', (event) => this.sheetMove(event));
    this.sheet.addEventListener('pointerup', () => this.sheetUp());
    this.sheet.addEventListener('lostpointercapture', () => this.sheetUp());
    this.sheet.addEventListener('contextmenu', (event) => event.preventDefault());
    // The controls start as the desktop's picker does (palette 7, nothing checked), on the
    // session's first tile.
    const state = this.session.pickerState();
    this.tile = state.tile;
    this.editor.showTool(state.tool);
    this.controlsChanged();
  }

  paletteNumber() {
    return this.session.paletteNumber(this.palette.value);
  }

  // The controls as they are now go to the session.
  controlsChanged() {
    this.session.setPicker({
      tile: this.tile,
      flipX: this.flipX.checked,
      flipY: this.flipY.checked,
      palette: this.paletteNumber(),
      paint2x2: this.paint2x2.checked,
    });
    this.drawSheet(false);
    this.drawPreview();
  }

  // The session's picker (after a pick, a sheet click or a key that mirrors the brush) into the
  // controls. The palette box keeps its text while it already gives the same number.
  showState(state) {
    this.tile = state.tile;
    this.flipX.checked = state.flipX === 1;
    this.flipY.checked = state.flipY === 1;
    this.paint2x2.checked = state.paint2x2 === 1;
    if (this.paletteNumber() !== state.palette) this.palette.value = String(state.palette);
    this.editor.showTool(state.tool);
    this.drawSheet(false);
    this.drawPreview();
  }

  // The sheet in the palette box's palette (or grey); drawn again only when that changed.
  drawSheet(always) {
    if (!this.session.loaded()) return;
    const palette = this.grey.checked ? -2 : this.paletteNumber() & 15;
    if (always || palette !== this.sheetPalette) {
      this.sheetPalette = palette;
      this.sheetContext.putImageData(this.session.sheet(palette & 15, this.grey.checked), 0, 0);
    }
    this.markTile();
  }

  zoomSheet() {
    const zoom = Number(this.tileZoom.value);
    this.sheet.style.width = `${128 * zoom}px`;
    this.sheet.style.height = `${512 * zoom}px`;
    this.markTile();
  }

  markTile() {
    const zoom = Number(this.tileZoom.value);
    const size = SheetTileSize * zoom;
    this.mark.style.left = `${(this.tile % 16) * size}px`;
    this.mark.style.top = `${Math.floor(this.tile / 16) * size}px`;
    this.mark.style.width = `${size}px`;
    this.mark.style.height = `${size}px`;
    this.tileNumber.textContent = `Tile 0x${this.tile.toString(16).padStart(3, '0')}`;
  }

  drawPreview() {
    const image = this.session.preview(PreviewScale);
    if (!image) return;
    this.preview.width = image.width;
    this.preview.height = image.height;
    this.previewContext.putImageData(image, 0, 0);
  }

  tileAt(event) {
    const bounds = this.sheet.getBoundingClientRect();
    const size = SheetTileSize * Number(this.tileZoom.value);
    return {
      col: Math.floor((event.clientX - bounds.left) / size),
      row: Math.floor((event.clientY - bounds.top) / size),
    };
  }

  sheetDown(event) {
    if (event.button !== 0) return;
    event.preventDefault();
    this.sheet.focus({ preventScroll: true });
    const { col, row } = this.tileAt(event);
    this.pressed = true;
    this.sheet.setPointerCapture(event.pointerId);
    this.editor.refresh(this.session.sheetPress(col, row));
  }

  sheetMove(event) {
    if (!this.pressed) return;
    const { col, row } = this.tileAt(event);
    this.editor.refresh(this.session.sheetDrag(col, row));
  }

  sheetUp() {
    if (!this.pressed) return;
    this.pressed = false;
    this.editor.refresh(this.session.sheetRelease());
  }
}
