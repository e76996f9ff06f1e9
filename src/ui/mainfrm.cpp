#include "ui/mainfrm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <string>

#include "formats/copier_header.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "render/graphics_file.h"
#include "render/map_edit.h"
#include "text/count_format.h"
#include "ui/addfrm.h"
#include "ui/mainfrm_form.h"
#include "ui/palette_number.h"
#include "ui/platform/error_box.h"
#include "ui/platform/file_names.h"
#include "ui/platform/file_stream.h"
#include "ui/platform/window_frame.h"

namespace vormel {

TForm1* Form1 = nullptr;

TMapPlanes MapPlanes{};
TTileEntry CurrentEntry{};
TTileStore TileStore{};
TTileBuffer TileBuffer{};
TTileBuffer FlipBuffer{};
TPaletteTable PaletteTable{};
TBitmapSurface MapSurface;
uint8_t RomLoaded = 0;
uint32_t LowConsumed = 0;
uint32_t HighConsumed = 0;
TEncodedBuffer EncodedLow{};
TEncodedBuffer EncodedHigh{};
uint8_t EraseOnce = 1;

namespace {

void ApplyDialogProperties(TFileDialog& Dialog, const form1::TFileDialogProperties& Properties) {
    Dialog.Kind = Properties.Save ? TFileDialogKind::Save : TFileDialogKind::Open;
    Dialog.Title = QString::fromUtf8(Properties.Title);
    Dialog.Filter = QString::fromUtf8(Properties.Filter);
    Dialog.DefaultExt = QString::fromUtf8(Properties.DefaultExt);
    Dialog.FileMustExist = Properties.FileMustExist;
}

// The lines under a refusal of graphics.bin: where it was looked for, and how a user who has
// none makes one.
std::string GraphicsHelp() {
    return "\nThe editor looked for it in its current folder, " +
           CoreFolderName(QDir::currentPath()) +
           ".\nMake one from the game's tiles with vormel-map graphics (from-vram, from-4bpp or "
           "from-png), see \"Using your own ROM\" in the README, and put it beside the ROM.";
}

// graphics.bin, opened by its bare name, so from the current folder at the moment of each load,
// or the refusal with GraphicsHelp under its first line. One shorter than the tile store would
// fill only its start and leave the rest of the tiles as they were: a partial load that looks
// complete. It is refused instead.
TGraphicsFile ReadEditorGraphics() {
    Result<TGraphicsFile> Graphics = ReadGraphicsFile(GraphicsFileName, GraphicsFileName);
    if (!Graphics) throw EFileError(Graphics.error() + GraphicsHelp());
    if (Graphics.value().HoldsAllTiles()) return std::move(Graphics.value());
    throw EFileError(std::string(GraphicsFileName) + " in " + CoreFolderName(QDir::currentPath()) +
                     " holds " + FormatCount(static_cast<uint64_t>(Graphics.value().FileSize)) +
                     " bytes, but the 1,024 tiles need 65,536 bytes. Nothing was loaded." +
                     GraphicsHelp());
}

// A refusal of the ROM RomName, with the sentence about a missing copier header when its size
// suggests one.
EFileError RomRefusal(const std::string& Message, const std::string& RomName, int64_t Size) {
    return EFileError(WithHeaderlessHint(Message, RomName, Size));
}

TMapEdit EditorMapEdit() {
    return TMapEdit{MapPlanes, EditorDrawContext(), MapSurface.Pixels(), CurrentEntry};
}

void Place(int Col, int Row) {
    const TForm2& Picker = *Form2;
    CurrentEntry.FlipX = Picker.CheckBox1->isChecked() ? 1 : 0;
    CurrentEntry.FlipY = Picker.CheckBox2->isChecked() ? 1 : 0;
    CurrentEntry.Priority = 0;
    CurrentEntry.Tile = static_cast<uint16_t>(SelectedTile);
    CurrentEntry.Palette =
        static_cast<uint8_t>(ParsePaletteNumber(Picker.Edit1->text().toStdString()));
    PlaceEntries(EditorMapEdit(), {Col, Row}, Picker.CheckBox3->isChecked());
}

// Each control change raises the picker's rebuild synchronously, inside the call that made it,
// so the preview passes through the previous tile, then palette 0, before the final DrawPreview.
void Pick(int Col, int Row) {
    TForm2& Picker = *Form2;
    PickEntry(MapPlanes, {Col, Row}, CurrentEntry);
    Picker.CheckBox1->setChecked(CurrentEntry.FlipX == 1);
    Picker.CheckBox2->setChecked(CurrentEntry.FlipY == 1);
    SelectedTile = CurrentEntry.Tile;
    Picker.Edit1->setText(QStringLiteral("0"));
    Picker.Edit1->setText(QString::number(CurrentEntry.Palette));
    Picker.DrawPreview(CurrentEntry);
}

}  // namespace

TDrawContext EditorDrawContext() {
    return TDrawContext{TileStore, PaletteTable, TileBuffer, FlipBuffer};
}

void PlaceEntry(int Col, int Row) { PlaceEntry(EditorMapEdit(), {Col, Row}); }

TForm1::TForm1(QWidget* Parent) : QMainWindow(Parent) {
    Form1 = this;
    const form1::TFormProperties& Form = form1::Form;
    setWindowTitle(QString::fromUtf8(Form.Caption));
    QFont Font(QString::fromUtf8(Form.FontName));
    Font.setPixelSize(Form.FontPixelHeight);
    setFont(Font);

    MainMenu1 = menuBar();
    for (const form1::TMenuItemProperties& Item : form1::MenuItems) {
        QString Caption = QString::fromUtf8(Item.Caption);
        if (Item.Parent == nullptr) {
            File1 = MainMenu1->addMenu(Caption);
            File1->setObjectName(QString::fromUtf8(Item.Name));
            continue;
        }
        QAction* Action = File1->addAction(Caption);
        Action->setObjectName(QString::fromUtf8(Item.Name));
        (std::strcmp(Item.Name, "LoadRom1") == 0 ? LoadRom1 : SaveRom1) = Action;
    }
    connect(LoadRom1, &QAction::triggered, this,
            [this] { RunHandler(this, [this] { LoadRom1Click(); }); });
    connect(SaveRom1, &QAction::triggered, this,
            [this] { RunHandler(this, [this] { SaveRom1Click(); }); });

    ApplyDialogProperties(OpenDialog1, form1::Dialogs[0]);
    ApplyDialogProperties(SaveDialog1, form1::Dialogs[1]);

    Scroller = new TScrollBox(this);
    Scroller->horizontalScrollBar()->setSingleStep(Form.HorzScrollBarIncrement);
    Scroller->verticalScrollBar()->setSingleStep(Form.VertScrollBarIncrement);
    Scroller->OnEraseBackground = [this](QPainter& Canvas, const QRect& ClientRect) {
        WMEraseBkgnd(Canvas, ClientRect);
    };
    setCentralWidget(Scroller);

    const form1::TPaintBoxProperties& Box = form1::PaintBox1;
    PaintBox1 = new TPaintBox(Scroller);
    PaintBox1->setObjectName(QString::fromUtf8(Box.Name));
    PaintBox1->setGeometry(Box.Left, Box.Top, Box.Width, Box.Height);
    if (Box.Black) {
        QPalette Colours = PaintBox1->palette();
        Colours.setColor(QPalette::Window, Qt::black);
        PaintBox1->setPalette(Colours);
    }
    PaintBox1->OnPaint = [this](QPainter& Canvas) { PaintBox1Paint(Canvas); };
    PaintBox1->OnMouseDown = [this](Qt::MouseButton Button, QPoint Point) {
        PaintBox1MouseDown(Button, Point);
    };
    Scroller->setWidget(PaintBox1);

    SetOuterGeometry(*this, Form.Left, Form.Top, Form.Width, Form.Height);
    WMGetMinMaxInfo();
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
    if (Form1 == this) Form1 = nullptr;
}

QScrollBar* TForm1::HorzScrollBar() const { return Scroller->horizontalScrollBar(); }
QScrollBar* TForm1::VertScrollBar() const { return Scroller->verticalScrollBar(); }

void TForm1::FormCreate() { MapSurface.Create(MapSurfaceWidth, MapSurfaceHeight); }

void TForm1::FormDestroy() { MapSurface.Release(); }

void TForm1::LoadRom1Click() {
    if (!OpenDialog1.Execute(this)) return;
    LoadRomFile(CoreFileName(OpenDialog1.FileName));
}

void TForm1::OpenRomOnStart(const QString& FileName) {
    RunHandler(this, [this, FileName] {
        // As if the editor had been started in the ROM's folder: a launch from a file manager
        // or the desktop entry then finds the graphics.bin beside the ROM. A folder that cannot
        // be entered leaves the current folder, and the load reports what it cannot open.
        const QFileInfo Rom(FileName);
        QDir::setCurrent(Rom.absolutePath());
        LoadRomFile(CoreFileName(Rom.absoluteFilePath()));
    });
}

void TForm1::LoadRomFile(const std::string& RomName) {
    RunOnFile(RomName, "load", "loaded", [this, &RomName] { LoadFromFiles(RomName); });
}

void TForm1::LoadFromFiles(const std::string& RomName) {
    // The ROM is read whole and the tiles from graphics.bin, and both files are closed again
    // here; everything below works on the copies, and nothing of the editor changes until the
    // whole load has passed every check.
    TFileStream Rom = TFileStream::Rom(RomName);
    const TGraphicsFile Graphics = ReadEditorGraphics();
    Result<TLoadedMap> Loaded = RomLoaded == 1
                                    ? LoadMapFromRom(Rom.Bytes(), RomName, MapPlanes, PaletteTable)
                                    : LoadFirstMapFromRom(Rom.Bytes(), RomName);
    if (!Loaded) throw RomRefusal(Loaded.error(), RomName, Rom.Size());

    Graphics.CopyTo(TileStore);
    MapPlanes = Loaded.value().Planes;
    LowConsumed = Loaded.value().LowConsumed;
    HighConsumed = Loaded.value().HighConsumed;
    PaletteTable = Loaded.value().Palette;
    RenderMap(EditorDrawContext(), MapPlanes, CurrentEntry, MapSurface.Pixels());
    RomLoaded = 1;
    // Runs FormShow only when the picker was hidden, that is, at the first load.
    Form2->show();
    PaintBox1->update();
}

void TForm1::SaveRom1Click() {
    if (!SaveDialog1.Execute(this)) return;
    std::string RomName = CoreFileName(SaveDialog1.FileName);
    RunOnFile(RomName, "save the map into", "written", [this, &RomName] {
        Result<TSavePlan> Saved = SaveMapToRomFile(RomName, MapPlanes, EncodedLow, EncodedHigh);
        if (!Saved) {
            throw RomRefusal(Saved.error(), RomName, QFileInfo(SaveDialog1.FileName).size());
        }
    });
}

// The scroll area moves PaintBox1 with its content, so the surface always goes to the paint
// box's own (0, 0) and a press inside it is a map pixel whatever the scroll positions are.
void TForm1::PaintBox1Paint(QPainter& Canvas) { MapSurface.Paint(Canvas); }

void TForm1::PaintBox1MouseDown(Qt::MouseButton Button, QPoint Point) {
    if (RomLoaded != 1) return;
    if (Point.x() < 0 || Point.y() < 0 || Point.x() >= MapSurfaceWidth ||
        Point.y() >= MapSurfaceHeight) {
        return;
    }
    int Col = Point.x() / 8;
    int Row = Point.y() / 8;
    if (Button == Qt::LeftButton) {
        Place(Col, Row);
        PaintBox1->update();
    } else if (Button == Qt::RightButton || Button == Qt::MiddleButton) {
        Pick(Col, Row);
    }
}

bool TForm1::WMEraseBkgnd(QPainter& Canvas, const QRect& ClientRect) {
    bool Erase = EraseOnce != 0;
    if (Erase) Canvas.fillRect(ClientRect, palette().window());
    EraseOnce = 0;
    return Erase;
}

void TForm1::WMGetMinMaxInfo() { SetOuterSizeLimits(*this, form1::Form.Width, form1::MaxHeight); }

// One forced erase, then the map over it, in one synchronous repaint of the client area.
void TForm1::FormResize() {
    EraseOnce = 1;
    Scroller->viewport()->repaint();
}

void TForm1::FollowFrame() {
    WMGetMinMaxInfo();
    KeepOuterSize(*this, KnownFrame);
}

void TForm1::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    FollowFrame();
    RunHandler(this, [this] { FormResize(); });
}

void TForm1::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    FollowFrame();
}

void TForm1::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    FollowFrame();
}

void TForm1::closeEvent(QCloseEvent* Event) {
    QMainWindow::closeEvent(Event);
    // Not quit(): Qt's quit first asks every window to close, and the picker always refuses.
    if (Event->isAccepted()) QCoreApplication::exit(0);
}

}  // namespace vormel
