#pragma once
// The tile picker TForm2 (instance Form2): the tile sheet Image1, the mirroring and 2 x 2 check
// boxes, the palette box Edit1 and the 8 x 8 preview PaintBox1. Created hidden, shown by the
// first completed load, never closed by the user. Holds the picker's state, global to this unit.

#include <QWidget>
#include <cstdint>

#include "map/tile_entry.h"
#include "ui/palette_number.h"
#include "ui/platform/bitmap_surface.h"
#include "ui/platform/controls.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vormel {

class TForm2 : public QWidget {
    Q_OBJECT

public:
    // Builds the window from its form description, hidden, and runs FormCreate; sets Form2.
    explicit TForm2(QWidget* Parent = nullptr);
    // Runs FormDestroy; clears Form2.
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
    // Always false: the window closes only with the application.
    bool FormCloseQuery();
    void FormDestroy();
    void Image1MouseDown(Qt::MouseButton Button, QPoint Point);
    // The rebuild: PickerEntry from the controls and SelectedTile, then DrawPreview.
    void CheckBox1Click(QObject* Sender);
    void PaintBox1Paint(QPainter& Canvas);

    // Draws Entry into PreviewSurface and invalidates the preview.
    void DrawPreview(const TTileEntry& Entry);

    // The sheet picture: 128 x 512 pixels at 8 bits, tile 16 r + c in column c, row r, each
    // colour number v shown in grey level 17 v (numbers above 15 as 15). Fixed colours: the
    // sheet is the tile set, not the ROM's palette.
    static QImage MakeTileSheet();

signals:
    // Emitted at the end of every CheckBox1Click, with PickerEntry as the preview now shows it.
    void PreviewRebuilt();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    bool SheetDrawn = false;
    QSize KnownFrame{0, 0};  // the window manager's frame, as last seen
};

extern TForm2* Form2;

extern int32_t SelectedTile;
extern TTileEntry PickerEntry;
extern TBitmapSurface PreviewSurface;  // 8 x 8, created in FormCreate

}  // namespace vormel
