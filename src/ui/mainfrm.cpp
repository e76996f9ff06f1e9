#include "ui/mainfrm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <map>
#include <string>
#include <utility>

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
    std::map<std::string, QMenu*> Menus;
    for (const form1::TMenuItemProperties& Item : form1::MenuItems) {
        QString Caption = QString::fromUtf8(Item.Caption);
        if (Item.Parent == nullptr) {
            QMenu* Menu = MainMenu1->addMenu(Caption);
            Menu->setObjectName(QString::fromUtf8(Item.Name));
            Menus[Item.Name] = Menu;
            continue;
        }
        QAction* Action = Menus.at(Item.Parent)->addAction(Caption);
        Action->setObjectName(QString::fromUtf8(Item.Name));
        Action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(Item.Shortcuts)));
    }
    File1 = Menus.at("File1");
    Edit1 = Menus.at("Edit1");
    LoadRom1 = MenuAction("LoadRom1");
    SaveRom1 = MenuAction("SaveRom1");
    Undo1 = MenuAction("Undo1");
    Redo1 = MenuAction("Redo1");
    const std::pair<QAction*, void (TForm1::*)()> Handlers[] = {
        {LoadRom1, &TForm1::LoadRom1Click},
        {SaveRom1, &TForm1::SaveRom1Click},
        {Undo1, &TForm1::Undo1Click},
        {Redo1, &TForm1::Redo1Click},
    };
    for (const auto& [Action, Handler] : Handlers) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { RunHandler(this, [this, Handler] { (this->*Handler)(); }); });
    }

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
    PaintBox1->OnMouseMove = [this](Qt::MouseButtons Buttons, QPoint Point) {
        PaintBox1MouseMove(Buttons, Point);
    };
    PaintBox1->OnMouseUp = [this](Qt::MouseButton Button, QPoint Point) {
        PaintBox1MouseUp(Button, Point);
    };
    Scroller->setWidget(PaintBox1);

    SetOuterGeometry(*this, Form.Left, Form.Top, Form.Width, Form.Height);
    WMGetMinMaxInfo();
    FormCreate();
    RefreshState();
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
    RefreshState();
}

void TForm1::SaveRom1Click() {
    if (!SaveDialog1.Execute(this)) return;
    const TSessionStatus Saved =
        Session.Save(CoreFileName(SaveDialog1.FileName), TChangedFile::Overwrite);
    if (Saved.Outcome == TSessionOutcome::Refused) {
        ShowErrorBox(this, QtFileName(Saved.Message));
    }
    RefreshState();
}

void TForm1::Undo1Click() {
    if (Session.Undo().Done()) PaintBox1->update();
    RefreshState();
}

void TForm1::Redo1Click() {
    if (Session.Redo().Done()) PaintBox1->update();
    RefreshState();
}

QAction* TForm1::MenuAction(const char* Name) const {
    return MainMenu1->findChild<QAction*>(QString::fromUtf8(Name));
}

void TForm1::RefreshState() {
    const QString Caption = QString::fromUtf8(form1::Form.Caption);
    if (Session.RomLoaded == 1) {
        setWindowTitle(QtFileName(Session.RomShownName()) + QStringLiteral("[*] \u2014 ") +
                       Caption);
        setWindowModified(Session.Modified());
    } else {
        setWindowTitle(Caption);
    }
    Undo1->setEnabled(Session.CanUndo());
    Redo1->setEnabled(Session.CanRedo());
}

TCellPosition TForm1::CellAt(QPoint Point) const {
    // Rounded down, so that the pixels left of or above the map give no cell of it.
    auto Floor = [](int Pixel, int Size) {
        return Pixel >= 0 ? Pixel / Size : -1 - (-1 - Pixel) / Size;
    };
    return {Floor(Point.x(), 8), Floor(Point.y(), 8)};
}

// The scroll area moves PaintBox1 with its content, so the surface always goes to the paint
// box's own (0, 0) and a press inside it is a map pixel whatever the scroll positions are.
void TForm1::PaintBox1Paint(QPainter& Canvas) { PaintSurface(Canvas, Session.MapSurface.Pixels()); }

void TForm1::PaintBox1MouseDown(Qt::MouseButton Button, QPoint Point) {
    if (Session.RomLoaded != 1) return;
    const TCellPosition Cell = CellAt(Point);
    if (!IsMapCell(Cell)) return;
    if (Button == Qt::LeftButton) {
        Session.BeginStroke();
        Session.StrokeTo(Cell, Picker.EntryFromControls(), Picker.Paint2x2());
        PaintBox1->update();
        RefreshState();
    } else if (Button == Qt::RightButton || Button == Qt::MiddleButton) {
        if (Session.Pick(Cell).Done()) Picker.ShowPickedEntry(Session.CurrentEntry);
    }
}

void TForm1::PaintBox1MouseMove(Qt::MouseButtons Buttons, QPoint Point) {
    if (!Session.Stroking()) return;
    if (!(Buttons & Qt::LeftButton)) {
        // The release went elsewhere (a window that took the pointer): the stroke ends here.
        Session.EndStroke();
        RefreshState();
        return;
    }
    if (Session.StrokeTo(CellAt(Point), Picker.EntryFromControls(), Picker.Paint2x2()).Done()) {
        PaintBox1->update();
    }
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton Button, QPoint) {
    if (Button != Qt::LeftButton || !Session.Stroking()) return;
    Session.EndStroke();
    RefreshState();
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
