#pragma once
// The tile picker TForm2 (instance Form2): the tile sheet Image1, the mirroring and 2 x 2 check
// boxes, the palette box Edit1 and the 8 x 8 preview PaintBox1. Created hidden, shown by the
// first completed load, never closed by the user. A view over the editing session: the chosen
// tile is the session's SelectedTile, the preview is drawn with its tiles and palette.

#include <QWidget>
#include <cstdint>

#include "map/tile_entry.h"
#include "session/edit_session.h"
#include "session/palette_number.h"
#include "ui/platform/bitmap_surface.h"
#include "ui/platform/controls.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vormel {

class TForm2 : public QWidget {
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

    void FormCreate();
    // The first showing draws the tile sheet from the tile store, then rebuilds the preview.
    void FormShow();
    // The tiles of the session were replaced: the sheet is drawn from them again, and the
    // preview rebuilt.
    void TilesChanged();
    // Always false: the window closes only with the application.
    bool FormCloseQuery();
    void FormDestroy();
    void Image1MouseDown(Qt::MouseButton Button, QPoint Point);
    // The rebuild: PickerEntry from the controls and SelectedTile, then DrawPreview.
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

    // Draws Entry as a placed cell shows it (AsPlaced) into PreviewSurface, invalidates the
    // preview and outlines Entry's tile on the sheet.
    void DrawPreview(const TTileEntry& Entry);

    // The sheet picture: 128 x 512 pixels at 8 bits, tile 16 r + c in column c, row r, each
    // colour number v shown in grey level 17 v (numbers above 15 as 15). Fixed colours: the
    // sheet is the tile set, not the ROM's palette.
    static QImage MakeTileSheet(const TTileStore& TileStore);

    TTileEntry PickerEntry{};       // as the last rebuild built it
    TBitmapSurface PreviewSurface;  // 8 x 8, created in FormCreate

signals:
    // Emitted at the end of every CheckBox1Click, with PickerEntry as the preview now shows it.
    void PreviewRebuilt();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TEditSession& Session;
    bool SheetDrawn = false;
    QSize KnownFrame{0, 0};  // the window manager's frame, as last seen
};

}  // namespace vormel
