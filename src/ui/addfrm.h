#pragma once
// The tile picker TForm2 (instance Form2): the tile sheet Image1, the mirroring and 2 x 2 check
// boxes, the palette box Edit1 and the preview PaintBox1 of the brush. Created hidden, shown by
// the first completed load and by View > Tiles; its close button hides it. A view over the
// editing session: the chosen tile is the session's SelectedTile, the controls and a press or
// drag on the sheet make the session's brush, and the preview shows the brush as the session
// draws it, at 4x.

#include <QWidget>
#include <cstdint>

#include "map/tile_entry.h"
#include "session/edit_session.h"
#include "session/palette_number.h"
#include "session/session_observer.h"
#include "ui/platform/bitmap_surface.h"
#include "ui/platform/controls.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace vormel {

class TForm2 : public QWidget, private TSessionObserver {
    Q_OBJECT

public:
    // Builds the window from its form description, hidden, and runs FormCreate.
    explicit TForm2(TEditSession& Session, QWidget* Parent = nullptr);
    // Runs FormDestroy.
    ~TForm2() override;

    TImage* Image1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;         // "Tile 0x075": the chosen tile
    QCheckBox* CheckBox4 = nullptr;   // Grey: the sheet as the tile set is, without a palette
    QScrollArea* SheetBox = nullptr;  // scrolls Image1 where the screen is too short for it

    void FormCreate();
    // The first showing draws the tile sheet from the tile store, then rebuilds the preview.
    void FormShow();
    // Always false: the window closes only with the application (its close button hides it).
    bool FormCloseQuery();
    void FormDestroy();
    // A press chooses the tile under it and begins a block; a drag with the left button held
    // makes the block of tiles between the press and the pointer the brush.
    void Image1MouseDown(Qt::MouseButton Button, QPoint Point);
    void Image1MouseMove(Qt::MouseButtons Buttons, QPoint Point);
    void Image1MouseUp(Qt::MouseButton Button, QPoint Point);
    // The rebuild: PickerEntry from the controls and SelectedTile, and the brush from the
    // controls and the sheet's block (the chosen tile alone after a click or a pick).
    void CheckBox1Click(QObject* Sender);
    // The entry the controls and SelectedTile give: mirroring from the two boxes, no priority,
    // the palette number as ParsePaletteNumber reads the palette box (low 8 bits). What a press
    // on the map places, and what the preview shows.
    TTileEntry EntryFromControls() const;
    bool Paint2x2() const;
    // A pick from the map: Entry's mirroring into the boxes, its tile into SelectedTile, its
    // palette number (PaletteNumberOf) into the palette box, each change rebuilding at once,
    // and the preview of Entry.
    void ShowPickedEntry(const TTileEntry& Entry);
    void PaintBox1Paint(QPainter& Canvas);

    // Draws the session's brush as it will be placed into PreviewSurface, at 4x or, for a brush
    // of more than one cell, at the largest scale that shows it whole (below 1x for a brush of
    // more than 4 x 4 cells); invalidates the preview and outlines the sheet's block.
    void ShowBrush();
    // After the brush was mirrored (X, Y): the two boxes show a 1 x 1 brush's mirroring.
    void ShowBrushMirroring();

    // The sheet picture as the controls ask for it now: 128 x 512 pixels, tile 16 r + c in
    // column c, row r, in the palette of the palette box, or in grey with the Grey box
    // (session/tile_sheet.h).
    QImage SheetPicture();
    // View > Tile Zoom: the sheet at 1x to 4x; the window grows (within the screen, the sheet
    // scrolling where it must) and the controls stay below the sheet.
    void SetTileZoom(int Zoom);
    int TileZoomShown() const { return TileZoom; }

    TTileEntry PickerEntry{};       // as the last rebuild built it
    TBitmapSurface PreviewSurface;  // PreviewSize x PreviewSize, created in FormCreate
    static constexpr int PreviewSize = 32;
    static constexpr int PreviewScale = 4;  // a 1 x 1 brush's pixels

signals:
    // Emitted at the end of every CheckBox1Click, with PickerEntry as the preview now shows it.
    void PreviewRebuilt();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void CellsChanged(const TCellRect&) override {}
    void StateChanged(TSessionChanges Changes) override;
    // The sheet's tile cell (column, row) under a point of Image1.
    TCellPosition SheetCellAt(QPoint Point) const;

    TEditSession& Session;
    TCellPosition SheetFrom{0, 0};  // the block of the sheet the brush was last made of; a
    TCellPosition SheetTo{0, 0};    // single cell: the chosen tile
    bool SheetDragging = false;
    void DrawSheet();
    // The sheet's box, the controls below it and the window's size for the tile zoom.
    void LayOut();
    TPixelSurface SheetSurface;  // the sheet at 1x, 128 x 512
    int SheetPalette = -1;       // the palette number the sheet was drawn in
    int TileZoom = 1;
    bool SheetDrawn = false;
    QSize KnownFrame{0, 0};  // the window manager's frame, as last seen
};

}  // namespace vormel
