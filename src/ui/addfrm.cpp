#include "ui/addfrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>

#include "render/rasteriser.h"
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

    Image1 = Build<TImage>(this, form2::Image1);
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

    // toggled and textChanged come only on a real change, programmatic or by the user, and are
    // delivered directly, inside the call that made the change; clicked would miss setChecked.
    auto Rebuild = [this](QObject* Sender) {
        return [this, Sender] { RunHandler(this, [this, Sender] { CheckBox1Click(Sender); }); };
    };
    connect(CheckBox1, &QCheckBox::toggled, this, Rebuild(CheckBox1));
    connect(CheckBox2, &QCheckBox::toggled, this, Rebuild(CheckBox2));
    connect(Edit1, &QLineEdit::textChanged, this, Rebuild(Edit1));

    // Tab order 0 to 3: CheckBox1, CheckBox2, Edit1, CheckBox3.
    QWidget* const Controls[] = {Image1, CheckBox1, PaintBox1, CheckBox2, Label1, CheckBox3, Edit1};
    static_assert(std::size(Controls) == std::size(form2::Components));
    QWidget* TabOrder[4] = {};
    for (size_t i = 0; i < std::size(Controls); ++i) {
        if (form2::Components[i].TabOrder >= 0)
            TabOrder[form2::Components[i].TabOrder] = Controls[i];
    }
    for (int i = 0; i + 1 < 4; ++i) setTabOrder(TabOrder[i], TabOrder[i + 1]);

    SetFittedOuterGeometry(*this, Form.Left, Form.Top, Form.Width, Form.Height);
    FormCreate();
    Session.AddObserver(*this);
}

TForm2::~TForm2() {
    Session.RemoveObserver(*this);
    FormDestroy();
}

void TForm2::StateChanged(TSessionChanges Changes) {
    if (Changes.Has(TSessionState::Brush)) ShowBrush();
}

void TForm2::FormCreate() {
    Session.SelectTile(InitialSelectedTile);
    PreviewSurface.Create(PreviewSize, PreviewSize);
}

void TForm2::FormDestroy() { PreviewSurface.Release(); }

QImage TForm2::MakeTileSheet(const TTileStore& TileStore) {
    QImage Sheet(form2::SheetColumns * 8, form2::SheetRows * 8, QImage::Format_Indexed8);
    QList<QRgb> Colours(256);
    for (int v = 0; v < 256; ++v) {
        int Grey = 17 * std::min(v, 15);
        Colours[v] = qRgb(Grey, Grey, Grey);
    }
    Sheet.setColorTable(Colours);
    for (int Tile = 0; Tile < TileCount; ++Tile) {
        int X0 = 8 * (Tile % form2::SheetColumns);
        int Y0 = 8 * (Tile / form2::SheetColumns);
        for (int y = 0; y < 8; ++y) {
            uchar* Line = Sheet.scanLine(Y0 + y);
            for (int x = 0; x < 8; ++x)
                Line[X0 + x] = TileStore.Bytes[TileBytes * Tile + 8 * y + x];
        }
    }
    return Sheet;
}

void TForm2::FormShow() {
    if (!SheetDrawn) {
        Image1->SetPicture(MakeTileSheet(Session.TileStore()));
        SheetDrawn = true;
    }
    CheckBox1Click(Edit1);
}

void TForm2::TilesChanged() {
    Image1->SetPicture(MakeTileSheet(Session.TileStore()));
    SheetDrawn = true;
    CheckBox1Click(Edit1);
}

bool TForm2::FormCloseQuery() { return false; }

TCellPosition TForm2::SheetCellAt(QPoint Point) const {
    // Points past the picture (a drag that left it) count as its edge.
    return {std::clamp(Point.x(), 0, Image1->width() - 1) / 8,
            std::clamp(Point.y(), 0, Image1->height() - 1) / 8};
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
    const int Largest = std::max(Brush.Width(), Brush.Height());
    const int Scale = std::clamp(PreviewSize / (8 * Largest), 1, PreviewScale);
    const TSurface Preview = PreviewSurface.Pixels();
    std::fill(Preview.Pixels, Preview.Pixels + Preview.Width * Preview.Height, 0u);
    Session.DrawBrush(Preview, Scale);
    PaintBox1->update();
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
