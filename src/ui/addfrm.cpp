#include "ui/addfrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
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
    Edit1 = Build<QLineEdit>(this, form2::Edit1);
    Edit1->setText(CaptionOf(form2::Edit1));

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
}

TForm2::~TForm2() { FormDestroy(); }

void TForm2::FormCreate() {
    Session.SelectTile(InitialSelectedTile);
    PreviewSurface.Create(PreviewSurfaceSize, PreviewSurfaceSize);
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

void TForm2::Image1MouseDown(Qt::MouseButton, QPoint Point) {
    // A press can only land inside the picture, which fills Image1 exactly.
    int Col = std::clamp(Point.x(), 0, Image1->width() - 1) / 8;
    int Row = std::clamp(Point.y(), 0, Image1->height() - 1) / 8;
    Session.SelectTile(Col + form2::SheetColumns * Row);
    CheckBox1Click(Image1);
}

void TForm2::CheckBox1Click(QObject*) {
    PickerEntry = EntryFromControls();
    DrawPreview(PickerEntry);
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
    CheckBox1->setChecked(Entry.FlipX == 1);
    CheckBox2->setChecked(Entry.FlipY == 1);
    Session.SelectTile(Entry.Tile);
    Edit1->setText(QStringLiteral("0"));
    Edit1->setText(QString::number(PaletteNumberOf(Entry)));
    DrawPreview(Entry);
}

void TForm2::DrawPreview(const TTileEntry& Entry) {
    // As the map will show it once placed: a palette number of 8 or more lands in the cell as
    // its value modulo 8 with the priority bit.
    DrawTile(Session.DrawContext(), AsPlaced(Entry), PreviewSurface.Pixels(), 0, 0);
    PaintBox1->update();
    const int Tile = Entry.Tile % TileCount;
    Image1->SetOutline(
        QRect(8 * (Tile % form2::SheetColumns), 8 * (Tile / form2::SheetColumns), 8, 8));
}

void TForm2::PaintBox1Paint(QPainter& Canvas) { PreviewSurface.Paint(Canvas); }

void TForm2::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    KeepOuterSize(*this, KnownFrame);
    // A window coming back from the task bar is shown by the system, not by the program.
    if (!Event->spontaneous()) RunHandler(this, [this] { FormShow(); });
}

void TForm2::closeEvent(QCloseEvent* Event) {
    if (FormCloseQuery()) {
        Event->accept();
    } else {
        Event->ignore();
    }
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
