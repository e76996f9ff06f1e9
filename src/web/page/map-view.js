'use strict';
// The map view: canvas#map always holds the map's own 256 x 2,048 pixels, and the zoom only sets
// its size on the page (whole pixels, never smoothed), so one map pixel is zoom x zoom CSS pixels
// and a pointer position divides back into a cell. The grid is drawn over it by the page, never
// into the map's pixels.

const MapWidth = 256;
const MapHeight = 2048;
const CellSize = 8;
// The desktop window's zoom steps: 1/4 and 1/2 below the actual size, then 1x to 4x.
const ZoomSteps = [0.25, 0.5, 1, 2, 3, 4];

class MapView {
  // editor: the page's handler of what the session reports (editor.js).
  constructor(session, editor) {
    this.session = session;
    this.editor = editor;
    this.canvas = document.getElementById('map');
    this.context = this.canvas.getContext('2d');
    this.view = document.getElementById('map-view');
    this.grid = document.getElementById('map-grid');
    this.selection = document.getElementById('map-selection');
    this.selectionContext = this.selection.getContext('2d');
    this.zoom = 1;
    this.pressed = false;
    this.statusCell = null;
    this.canvas.addEventListener('pointerdown', (event) => this.pointerDown(event));
    this.canvas.addEventListener('pointermove', (event) => this.pointerMove(event));
    this.canvas.addEventListener('pointerup', () => this.pointerUp());
    this.canvas.addEventListener('pointercancel', () => this.endPress());
    this.canvas.addEventListener('lostpointercapture', () => this.endPress());
    this.canvas.addEventListener('pointerleave', () => this.leave());
    this.canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    this.view.addEventListener('wheel', (event) => this.wheel(event), { passive: false });
    this.setZoom(1);
  }

  // Everything the session changed since the last call goes onto the canvas.
  drawChanges() {
    for (let change = this.session.takeChanged(); change; change = this.session.takeChanged()) {
      this.context.putImageData(change.image, change.x, change.y);
    }
  }

  // The selected cells over the map: a light wash, and their outline where a neighbour is not
  // selected. Drawn on a canvas of its own, so the map's pixels stay as the export draws them.
  drawSelection() {
    const mask = this.session.selectionMask();
    const context = this.selectionContext;
    context.clearRect(0, 0, MapWidth, MapHeight);
    if (!mask) return;
    const selected = (col, row) =>
      col >= 0 && col < 32 && row >= 0 && row < 256 && mask[32 * row + col] !== 0;
    const forSelectedCells = (draw) => {
      for (let row = 0; row < 256; ++row) {
        for (let col = 0; col < 32; ++col) {
          if (selected(col, row)) draw(col, row, col * CellSize, row * CellSize);
        }
      }
    };
    context.fillStyle = 'rgba(80, 160, 255, 0.35)';
    forSelectedCells((col, row, x, y) => context.fillRect(x, y, CellSize, CellSize));
    // The outline after the whole wash, so that no cell's wash covers a neighbour's edge.
    context.fillStyle = 'rgba(255, 255, 255, 0.9)';
    forSelectedCells((col, row, x, y) => {
      if (!selected(col, row - 1)) context.fillRect(x, y, CellSize, 1);
      if (!selected(col, row + 1)) context.fillRect(x, y + CellSize - 1, CellSize, 1);
      if (!selected(col - 1, row)) context.fillRect(x, y, 1, CellSize);
      if (!selected(col + 1, row)) context.fillRect(x + CellSize - 1, y, 1, CellSize);
    });
  }

  drawWhole() {
    this.context.putImageData(this.session.wholeMap(), 0, 0);
    while (this.session.takeChanged()) {
      // Already on the canvas.
    }
  }

  // The cell under a pointer event; columns and rows outside the map for points outside it.
  cellAt(event) {
    const bounds = this.canvas.getBoundingClientRect();
    const cell = CellSize * this.zoom;
    return {
      col: Math.floor((event.clientX - bounds.left) / cell),
      row: Math.floor((event.clientY - bounds.top) / cell),
    };
  }

  pointerDown(event) {
    if (event.button !== 0 && event.button !== 2) return;
    event.preventDefault();
    this.canvas.focus({ preventScroll: true });
    const { col, row } = this.cellAt(event);
    const bits = this.session.press(event.button, col, row);
    if (bits !== 0) {
      this.pressed = true;
      this.canvas.setPointerCapture(event.pointerId);
    }
    this.editor.refresh(bits);
    this.showCellStatus(col, row, true);
  }

  pointerMove(event) {
    const { col, row } = this.cellAt(event);
    if (this.pressed) {
      if (event.buttons === 0) {
        // The release went elsewhere: the stroke ends here.
        this.endPress();
      } else {
        this.editor.refresh(this.session.drag(col, row));
      }
    }
    this.showCellStatus(col, row, this.pressed);
  }

  pointerUp() {
    this.endPress();
  }

  endPress() {
    if (!this.pressed) return;
    this.pressed = false;
    this.editor.refresh(this.session.release());
  }

  leave() {
    if (this.pressed) return;
    this.statusCell = null;
    this.editor.showStatus('');
  }

  // The status line names the cell under the pointer (again when forced: its contents changed).
  showCellStatus(col, row, force) {
    const same = this.statusCell && this.statusCell.col === col && this.statusCell.row === row;
    if (same && !force) return;
    const text = this.session.cellStatus(col, row);
    if (text === '') return;
    this.statusCell = { col, row };
    this.editor.showStatus(text);
  }

  refreshStatus() {
    if (this.statusCell) this.showCellStatus(this.statusCell.col, this.statusCell.row, true);
  }

  zoomIndex() {
    return ZoomSteps.indexOf(this.zoom);
  }

  zoomBy(steps, around = null) {
    const index = Math.min(ZoomSteps.length - 1, Math.max(0, this.zoomIndex() + steps));
    this.setZoom(ZoomSteps[index], around);
  }

  // The map point at the view's top left (or under around, a client point) stays where it is.
  setZoom(zoom, around = null) {
    const bounds = this.view.getBoundingClientRect();
    const anchor = around
      ? { x: around.x - bounds.left, y: around.y - bounds.top }
      : { x: 0, y: 0 };
    const mapX = (this.view.scrollLeft + anchor.x) / this.zoom;
    const mapY = (this.view.scrollTop + anchor.y) / this.zoom;
    this.zoom = zoom;
    this.canvas.style.width = `${MapWidth * zoom}px`;
    this.canvas.style.height = `${MapHeight * zoom}px`;
    this.selection.style.width = this.canvas.style.width;
    this.selection.style.height = this.canvas.style.height;
    const step = CellSize * zoom;
    const line = 'rgba(255, 255, 255, 0.376)';
    this.grid.style.backgroundImage =
      `linear-gradient(to right, ${line} 1px, transparent 1px),` +
      `linear-gradient(to bottom, ${line} 1px, transparent 1px)`;
    this.grid.style.backgroundSize = `${step}px ${step}px`;
    this.view.scrollLeft = mapX * zoom - anchor.x;
    this.view.scrollTop = mapY * zoom - anchor.y;
    const text = zoom >= 1 ? `${zoom}x` : `1/${1 / zoom}`;
    document.getElementById('zoom-text').textContent = text;
    document.getElementById('zoom-in').disabled = zoom === ZoomSteps[ZoomSteps.length - 1];
    document.getElementById('zoom-out').disabled = zoom === ZoomSteps[0];
  }

  // Ctrl + wheel zooms around the pointer; the plain wheel scrolls.
  wheel(event) {
    if (!event.ctrlKey) return;
    event.preventDefault();
    this.zoomBy(event.deltaY < 0 ? 1 : -1, { x: event.clientX, y: event.clientY });
  }

  showGrid(shown) {
    this.grid.hidden = !shown;
  }

  scrollToEnd(last) {
    this.view.scrollTop = last ? this.view.scrollHeight : 0;
  }
}
