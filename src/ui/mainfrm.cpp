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

#include "ui/addfrm.h"
#include "ui/mainfrm_form.h"
#include "ui/platform/bitmap_surface.h"
#include "ui/platform/error_box.h"
#include "ui/platform/file_names.h"
#include "ui/platform/window_frame.h"

namespace vormel {

namespace {

void ApplyDialogProperties(TFileDialog& Dialog, const form1::TFileDialogProperties& Properties) {
    Dialog.Kind = Properties.Save ? TFileDialogKind::Save : TFileDialogKind::Open;
    Dialog.Title = QString::fromUtf8(Properties.Title);
    Dialog.Filter = QString::fromUtf8(Properties.Filter);
    Dialog.DefaultExt = QString::fromUtf8(Properties.DefaultExt);
    Dialog.FileMustExist = Properties.FileMustExist;
}

}  // namespace

TForm1::TForm1(TEditSession& Session, TForm2& Picker, QWidget* Parent)
    : QMainWindow(Parent), Session(Session), Picker(Picker) {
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

TForm1::~TForm1() { FormDestroy(); }

QScrollBar* TForm1::HorzScrollBar() const { return Scroller->horizontalScrollBar(); }
QScrollBar* TForm1::VertScrollBar() const { return Scroller->verticalScrollBar(); }

void TForm1::FormCreate() { Session.MapSurface.Create(MapSurfaceWidth, MapSurfaceHeight); }

void TForm1::FormDestroy() { Session.MapSurface.Release(); }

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
    const TSessionStatus Loaded = Session.Load(RomName);
    if (!Loaded.Done()) {
        ShowErrorBox(this, QtFileName(Loaded.Message));
        return;
    }
    // Runs FormShow only when the picker was hidden, that is, at the first load.
    Picker.show();
    PaintBox1->update();
}

void TForm1::SaveRom1Click() {
    if (!SaveDialog1.Execute(this)) return;
    const TSessionStatus Saved =
        Session.Save(CoreFileName(SaveDialog1.FileName), TChangedFile::Overwrite);
    if (Saved.Outcome == TSessionOutcome::Refused) {
        ShowErrorBox(this, QtFileName(Saved.Message));
    }
}

// The scroll area moves PaintBox1 with its content, so the surface always goes to the paint
// box's own (0, 0) and a press inside it is a map pixel whatever the scroll positions are.
void TForm1::PaintBox1Paint(QPainter& Canvas) { PaintSurface(Canvas, Session.MapSurface.Pixels()); }

void TForm1::PaintBox1MouseDown(Qt::MouseButton Button, QPoint Point) {
    if (Session.RomLoaded != 1) return;
    if (Point.x() < 0 || Point.y() < 0 || Point.x() >= MapSurfaceWidth ||
        Point.y() >= MapSurfaceHeight) {
        return;
    }
    const TCellPosition Cell{Point.x() / 8, Point.y() / 8};
    if (Button == Qt::LeftButton) {
        Session.Place(Cell, Picker.EntryFromControls(), Picker.Paint2x2());
        PaintBox1->update();
    } else if (Button == Qt::RightButton || Button == Qt::MiddleButton) {
        if (Session.Pick(Cell).Done()) Picker.ShowPickedEntry(Session.CurrentEntry);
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
