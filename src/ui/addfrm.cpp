#include "ui/addfrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>

#include "render/rasteriser.h"
#include "session/tile_sheet.h"
#include "ui/addfrm_form.h"
#include "ui/platform/error_box.h"
#include "ui/platform/window_frame.h"

namespace vormel {

namespace {

template <typename TControl>
TControl* Build(QWidget* Owner, int Index) {
    const form2::TComponentProperties& Row = form2::Components[Index];
    auto* Control = new TControl(Owner);
    Control->setObjectName(QString::fromUtf8(Row.Name));
    Control->setGeometry(Row.Left, Row.Top, Row.Width, Row.Height);
    if (Row.TabOrder < 0) Control->setFocusPolicy(Qt::NoFocus);
    return Control;
}

QString CaptionOf(int Index) { return QString::fromUtf8(form2::Components[Index].Caption); }

}  // namespace

TForm2::TForm2(TEditSession& Session, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Session(Session) {
    const form2::TFormProperties& Form = form2::Form;
    setWindowTitle(QString::fromUtf8(Form.Caption));
    QFont Font(QString::fromUtf8(Form.FontName));
    Font.setPixelSize(Form.FontPixelHeight);
    setFont(Font);

    SheetBox = Build<QScrollArea>(this, form2::Image1);
    SheetBox->setObjectName(QStringLiteral("SheetBox"));
    SheetBox->setFrameShape(QFrame::NoFrame);
    SheetBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = Build<TImage>(this, form2::Image1);
    Image1->move(0, 0);
    SheetBox->setWidget(Image1);
    Image1->OnMouseDown = [this](Qt::MouseButton Button, QPoint Point) {
        Image1MouseDown(Button, Point);
    };
    Image1->OnMouseMove = [this](Qt::MouseButtons Buttons, QPoint Point) {
        Image1MouseMove(Buttons, Point);
    };
    Image1->OnMouseUp = [this](Qt::MouseButton Button, QPoint Point) {
        Image1MouseUp(Button, Point);
    };
    CheckBox1 = Build<QCheckBox>(this, form2::CheckBox1);
    CheckBox1->setText(CaptionOf(form2::CheckBox1));
    PaintBox1 = Build<TPaintBox>(this, form2::PaintBox1);
    PaintBox1->OnPaint = [this](QPainter& Canvas) { PaintBox1Paint(Canvas); };
    CheckBox2 = Build<QCheckBox>(this, form2::CheckBox2);
    CheckBox2->setText(CaptionOf(form2::CheckBox2));
    Label1 = Build<QLabel>(this, form2::Label1);
    Label1->setText(CaptionOf(form2::Label1));
    // Sized for the form's font; where a substitute font is wider, the whole word still shows.
    if (form2::Components[form2::Label1].AutoSize) Label1->adjustSize();
    CheckBox3 = Build<QCheckBox>(this, form2::CheckBox3);
    CheckBox3->setText(CaptionOf(form2::CheckBox3));
    Edit1 = Build<TNumberBox>(this, form2::Edit1);
    Edit1->setText(CaptionOf(form2::Edit1));
    // Only 0 to 15 can be typed, so a stray key never paints palette 0.
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]|1[0-5]")), Edit1));
    Label2 = Build<QLabel>(this, form2::Label2);
    Label2->setText(CaptionOf(form2::Label2));
    Label2->adjustSize();
    CheckBox4 = Build<QCheckBox>(this, form2::CheckBox4);
    CheckBox4->setText(CaptionOf(form2::CheckBox4));
    connect(CheckBox4, &QCheckBox::toggled, this,
            [this] { RunHandler(this, [this] { DrawSheet(); }); });

    // toggled and textChanged come only on a real change, programmatic or by the user, and are
    // delivered directly, inside the call that made the change; clicked would miss setChecked.
    auto Rebuild = [this](QObject* Sender) {
        return [this, Sender] { RunHandler(this, [this, Sender] { CheckBox1Click(Sender); }); };
    };
    connect(CheckBox1, &QCheckBox::toggled, this, Rebuild(CheckBox1));
    connect(CheckBox2, &QCheckBox::toggled, this, Rebuild(CheckBox2));
    connect(Edit1, &QLineEdit::textChanged, this, Rebuild(Edit1));

    // Tab order 0 to 4: CheckBox1, CheckBox2, Edit1, CheckBox3, CheckBox4.
    QWidget* const Controls[] = {SheetBox,  CheckBox1, PaintBox1, CheckBox2, Label1,
                                 CheckBox3, Edit1,     Label2,    CheckBox4};
    static_assert(std::size(Controls) == std::size(form2::Components));
    constexpr int TabStops = 5;
    QWidget* TabOrder[TabStops] = {};
    for (size_t i = 0; i < std::size(Controls); ++i) {
        if (form2::Components[i].TabOrder >= 0)
            TabOrder[form2::Components[i].TabOrder] = Controls[i];
    }
    for (int i = 0; i + 1 < TabStops; ++i) setTabOrder(TabOrder[i], TabOrder[i + 1]);

    SetFittedOuterGeometry(*this, Form.Left, Form.Top, Form.Width, Form.Height);
    FormCreate();
    LayOut();
    Session.AddObserver(*this);
}

TForm2::~TForm2() {
    Session.RemoveObserver(*this);
    FormDestroy();
}

void TForm2::StateChanged(TSessionChanges Changes) {
    // A load brings tiles and a palette of its own, an emulator's save state tiles: the sheet
    // and the brush show them.
    const bool NewTiles = Changes.Has(TSessionState::Loaded) || Changes.Has(TSessionState::Tiles);
    if (NewTiles && SheetDrawn) DrawSheet();
    if (Changes.Has(TSessionState::Brush) || NewTiles) ShowBrush();
}

void TForm2::FormCreate() {
    Session.SelectTile(InitialSelectedTile);
    PreviewSurface.Create(PreviewSize, PreviewSize);
    SheetSurface.Create(TileSheetWidth, TileSheetHeight);
}

void TForm2::FormDestroy() {
    PreviewSurface.Release();
    SheetSurface.Release();
}

QImage TForm2::SheetPicture() {
    DrawTileSheet(Session.DrawContext(), EntryFromControls().Palette, CheckBox4->isChecked(),
                  SheetSurface.Pixels());
    return ImageOf(SheetSurface.Pixels()).copy();
}

void TForm2::DrawSheet() {
    SheetPalette = EntryFromControls().Palette;
    Image1->SetPicture(SheetPicture());
    SheetDrawn = true;
}

void TForm2::SetTileZoom(int Zoom) {
    TileZoom = std::clamp(Zoom, 1, form2::MaxTileZoom);
    Image1->SetZoom(TileZoom);
    LayOut();
}

void TForm2::LayOut() {
    const form2::TComponentProperties& Sheet = form2::Components[form2::Image1];
    const form2::TFormProperties& Form = form2::Form;
    const QSize Wanted = QSize(Sheet.Width, Sheet.Height) * TileZoom;
    const QSize Extent = FrameExtent(*this);
    // Below the sheet: the controls, as far down as the window reaches under it at 1x.
    const int Below = Form.Height - Sheet.Top - Sheet.Height;
    const QRect Area = AvailableScreenArea(frameGeometry().topLeft());
    const int Room =
        Area.isEmpty() ? Wanted.height() : Area.height() - Extent.height() - Sheet.Top - Below;
    // At least a few rows of tiles, however short the screen.
    const int Shown = std::clamp(Room, 8 * 8, Wanted.height());
    const int Bar = Shown < Wanted.height() ? SheetBox->verticalScrollBar()->sizeHint().width() : 0;
    SheetBox->setGeometry(Sheet.Left, Sheet.Top, Wanted.width() + Bar, Shown);
    const int Down = Shown - Sheet.Height;
    QWidget* const Lower[] = {CheckBox1, PaintBox1, CheckBox2, Label1,
                              CheckBox3, Edit1,     Label2,    CheckBox4};
    const int Rows[] = {form2::CheckBox1, form2::PaintBox1, form2::CheckBox2, form2::Label1,
                        form2::CheckBox3, form2::Edit1,     form2::Label2,    form2::CheckBox4};
    for (size_t i = 0; i < std::size(Lower); ++i) {
        const form2::TComponentProperties& Row = form2::Components[Rows[i]];
        Lower[i]->move(Row.Left, Row.Top + Down);
    }
    const QRect Outer = frameGeometry();
    const int Width = Form.Width + Wanted.width() + Bar - Sheet.Width;
    // Moved up and left as far as it must to stay on the screen.
    const QRect Placed =
        FitIntoArea(QRect(Outer.left(), Outer.top(), Width, Form.Height + Down), Area);
    SetOuterGeometry(*this, Placed.left(), Placed.top(), Placed.width(), Placed.height());
}

void TForm2::FormShow() {
    if (!SheetDrawn) DrawSheet();
    CheckBox1Click(Edit1);
}

bool TForm2::FormCloseQuery() { return false; }

TCellPosition TForm2::SheetCellAt(QPoint Point) const {
    // Points past the picture (a drag that left it) count as its edge.
    return {std::clamp(Point.x(), 0, TileSheetWidth - 1) / 8,
            std::clamp(Point.y(), 0, TileSheetHeight - 1) / 8};
}

void TForm2::Image1MouseDown(Qt::MouseButton Button, QPoint Point) {
    const TCellPosition Cell = SheetCellAt(Point);
    SheetFrom = SheetTo = Cell;
    SheetDragging = Button == Qt::LeftButton;
    Session.SelectTile(Cell.Col + form2::SheetColumns * Cell.Row);
    CheckBox1Click(Image1);
}

void TForm2::Image1MouseMove(Qt::MouseButtons Buttons, QPoint Point) {
    if (!SheetDragging) return;
    if (!(Buttons & Qt::LeftButton)) {
        SheetDragging = false;
        return;
    }
    const TCellPosition Cell = SheetCellAt(Point);
    if (Cell == SheetTo) return;
    SheetTo = Cell;
    CheckBox1Click(Image1);
}

void TForm2::Image1MouseUp(Qt::MouseButton Button, QPoint) {
    if (Button == Qt::LeftButton) SheetDragging = false;
}

void TForm2::CheckBox1Click(QObject*) {
    PickerEntry = EntryFromControls();
    // The sheet shows the tiles in the palette of the palette box.
    if (SheetDrawn && PickerEntry.Palette != SheetPalette) DrawSheet();
    if (SheetFrom == SheetTo) {
        // A single tile is the chosen one, wherever it was chosen (a pick included).
        SheetFrom = SheetTo = {Session.SelectedTile() % form2::SheetColumns,
                               Session.SelectedTile() / form2::SheetColumns};
    }
    Session.TakeSheetStamp(SheetFrom, SheetTo, PickerEntry.Palette, PickerEntry.FlipX == 1,
                           PickerEntry.FlipY == 1);
    ShowBrush();
    emit PreviewRebuilt();
}

TTileEntry TForm2::EntryFromControls() const {
    TTileEntry Entry;
    Entry.FlipX = CheckBox1->isChecked() ? 1 : 0;
    Entry.FlipY = CheckBox2->isChecked() ? 1 : 0;
    Entry.Priority = 0;
    Entry.Tile = static_cast<uint16_t>(Session.SelectedTile());
    Entry.Palette = static_cast<uint8_t>(ParsePaletteNumber(Edit1->text().toStdString()));
    return Entry;
}

bool TForm2::Paint2x2() const { return CheckBox3->isChecked(); }

// Each control change raises the rebuild synchronously, inside the call that made it, so the
// preview passes through the previous tile, then palette 0, before the final DrawPreview.
void TForm2::ShowPickedEntry(const TTileEntry& Entry) {
    SheetTo = SheetFrom;
    CheckBox1->setChecked(Entry.FlipX == 1);
    CheckBox2->setChecked(Entry.FlipY == 1);
    Session.SelectTile(Entry.Tile);
    Edit1->setText(QStringLiteral("0"));
    Edit1->setText(QString::number(PaletteNumberOf(Entry)));
    ShowBrush();
}

void TForm2::ShowBrush() {
    const TBrush& Brush = Session.Brush();
    const int Largest = 8 * std::max(Brush.Width(), Brush.Height());  // in map pixels
    const TSurface Preview = PreviewSurface.Pixels();
    std::fill(Preview.Pixels, Preview.Pixels + Preview.Width * Preview.Height, 0u);
    if (Largest <= PreviewSize) {
        Session.DrawBrush(Preview, std::min(PreviewSize / Largest, PreviewScale));
    } else {
        // Too large for the box even at 1x: drawn whole, each preview pixel the brush's pixel
        // at its top-left, as the map is shown below 1x.
        const int Divide = (Largest + PreviewSize - 1) / PreviewSize;
        TPixelSurface Whole;
        Whole.Create(8 * Brush.Width(), 8 * Brush.Height());
        const TSurface Drawn = Whole.Pixels();
        Session.DrawBrush(Drawn, 1);
        for (int y = 0; y * Divide < Drawn.Height; ++y) {
            for (int x = 0; x * Divide < Drawn.Width; ++x) {
                Preview.At(x, y) = Drawn.At(x * Divide, y * Divide);
            }
        }
    }
    PaintBox1->update();
    Label2->setText(
        QStringLiteral("Tile 0x%1").arg(Session.SelectedTile(), 3, 16, QLatin1Char('0')));
    Label2->adjustSize();
    const TCellRect Block = RectBetween(SheetFrom, SheetTo);
    Image1->SetOutline(QRect(8 * Block.Col, 8 * Block.Row, 8 * Block.Width, 8 * Block.Height));
}

void TForm2::ShowBrushMirroring() {
    const TBrush& Brush = Session.Brush();
    if (Brush.Width() != 1 || Brush.Height() != 1) return;
    // The brush is already what the boxes will say: no rebuild follows.
    const TTileEntry Cell = Brush.At(0, 0).Entry();
    const QSignalBlocker KeepX(CheckBox1), KeepY(CheckBox2);
    CheckBox1->setChecked(Cell.FlipX == 1);
    CheckBox2->setChecked(Cell.FlipY == 1);
}

void TForm2::PaintBox1Paint(QPainter& Canvas) { PreviewSurface.Paint(Canvas); }

void TForm2::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    KeepOuterSize(*this, KnownFrame);
    // A window coming back from the task bar is shown by the system, not by the program.
    // Shown again after its close button hid it, it keeps the brush as it is.
    if (!Event->spontaneous() && !SheetDrawn) RunHandler(this, [this] { FormShow(); });
}

void TForm2::closeEvent(QCloseEvent* Event) {
    if (FormCloseQuery()) {
        Event->accept();
        return;
    }
    // The close button hides the picker; View > Tiles brings it back.
    Event->ignore();
    hide();
}

void TForm2::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    KeepOuterSize(*this, KnownFrame);
}

void TForm2::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    KeepOuterSize(*this, KnownFrame);
}

}  // namespace vormel
