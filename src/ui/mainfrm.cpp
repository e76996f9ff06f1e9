/*
 * Builds the main window from the form tables and turns menu commands and mouse events into calls
 * on the editing session. The session answers through CellsChanged and StateChanged, which repaint
 * the cells concerned and bring title, check marks and enabled states into line. Mouse points
 * arrive in paint box pixels and become map cells in CellAt, while Pointer is kept in viewport
 * pixels so that a scroll can look its cell up again. Every load passes through LoadRomFile. The
 * zoom level drives painting, size limits and window placement, so SetZoom changes it before it
 * recomputes those.
 */
#include "ui/mainfrm.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "session/demo_folder.h"
#include "session/edit_tool.h"
#include "text/refusal_text.h"
#include "ui/addfrm.h"
#include "ui/addfrm_form.h"
#include "ui/mainfrm_form.h"
#include "ui/platform/bitmap_surface.h"
#include "ui/platform/error_box.h"
#include "ui/platform/file_names.h"
#include "ui/platform/question_box.h"
#include "ui/platform/window_frame.h"

namespace vormel {

namespace {

// The program's one saved state: the list of Open Recent. An INI file in the user's
// configuration folder on every system, so that tests move it with QStandardPaths' test mode.
QSettings RecentSettings() {
    // QSettings cannot be copied. Returning it works only because the object is built directly in
    // the caller's place, so keep it a single return expression and not a named local.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vormel"),
                     QStringLiteral("vormel-editor"));
}

void ApplyDialogProperties(TFileDialog& Dialog, const form1::TFileDialogProperties& Properties) {
    Dialog.Kind = Properties.Save ? TFileDialogKind::Save : TFileDialogKind::Open;
    Dialog.Title = QString::fromUtf8(Properties.Title);
    Dialog.Filter = QString::fromUtf8(Properties.Filter);
    Dialog.DefaultExt = QString::fromUtf8(Properties.DefaultExt);
    Dialog.FileMustExist = Properties.FileMustExist;
}

}  // namespace

// The order of the steps matters: menus exist before their actions are looked up by name, the
// scroll box and paint box before anything measures or paints them, and the observer is added only
// when the widgets its calls touch are there. The parameters Session and Picker hide the members
// of the same names throughout the body.
TForm1::TForm1(TEditSession& Session, TForm2& Picker, QWidget* Parent)
    : QMainWindow(Parent), Session(Session), Picker(Picker) {
    const form1::TFormProperties& Form = form1::Form;
    setWindowTitle(QString::fromUtf8(Form.Caption));
    QFont Font(QString::fromUtf8(Form.FontName));
    Font.setPixelSize(Form.FontPixelHeight);
    setFont(Font);

    MainMenu1 = menuBar();
    // Menus built so far, by name. A submenu or an action finds its parent with at(), which throws
    // for an unknown name, so the table has to list a parent before its children.
    std::map<std::string, QMenu*> Menus;
    for (const form1::TMenuItemProperties& Item : form1::MenuItems) {
        QString Caption = QString::fromUtf8(Item.Caption);
        if (Item.Parent == nullptr) {
            QMenu* Menu = MainMenu1->addMenu(Caption);
            Menu->setObjectName(QString::fromUtf8(Item.Name));
            Menus[Item.Name] = Menu;
            continue;
        }
        if (Item.Submenu) {
            QMenu* Menu = Menus.at(Item.Parent)->addMenu(Caption);
            Menu->setObjectName(QString::fromUtf8(Item.Name));
            Menus[Item.Name] = Menu;
            continue;
        }
        QAction* Action = Menus.at(Item.Parent)->addAction(Caption);
        Action->setObjectName(QString::fromUtf8(Item.Name));
        // One string can hold several shortcuts for the same item, separated by semicolons.
        Action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(Item.Shortcuts)));
        // One keyboard for both windows: the picker is active right after a load.
        Action->setShortcutContext(Qt::ApplicationShortcut);
        Action->setCheckable(Item.Checkable);
    }
    File1 = Menus.at("File1");
    OpenRecent1 = Menus.at("OpenRecent1");
    Edit1 = Menus.at("Edit1");
    Tool1 = Menus.at("Tool1");
    TileZoom1 = Menus.at("TileZoom1");
    View1 = Menus.at("View1");
    LoadRom1 = MenuAction("LoadRom1");
    OpenDemo1 = MenuAction("OpenDemo1");
    TilesFromState1 = MenuAction("TilesFromState1");
    SaveRom1 = MenuAction("SaveRom1");
    SaveRomAs1 = MenuAction("SaveRomAs1");
    Quit1 = MenuAction("Quit1");
    Undo1 = MenuAction("Undo1");
    Redo1 = MenuAction("Redo1");
    ZoomIn1 = MenuAction("ZoomIn1");
    ZoomOut1 = MenuAction("ZoomOut1");
    ActualSize1 = MenuAction("ActualSize1");
    Grid1 = MenuAction("Grid1");
    Tiles1 = MenuAction("Tiles1");
    FitHeight1 = MenuAction("FitHeight1");
    FirstRow1 = MenuAction("FirstRow1");
    LastRow1 = MenuAction("LastRow1");
    SelectAll1 = MenuAction("SelectAll1");
    SelectNone1 = MenuAction("SelectNone1");
    Copy1 = MenuAction("Copy1");
    Paste1 = MenuAction("Paste1");
    FillSelection1 = MenuAction("FillSelection1");
    MirrorX1 = MenuAction("MirrorX1");
    MirrorY1 = MenuAction("MirrorY1");
    // Needs Tool1 from above, and fills ToolActions, which RefreshState indexes once for each
    // entry of EditTools.
    BuildTools();
    // An action group is exclusive by default, so checking one zoom unchecks the one before. The
    // check mark starts at 1x, the zoom the picker itself starts with.
    auto* TileZooms = new QActionGroup(this);
    for (int Zoom = 1; Zoom <= form2::MaxTileZoom; ++Zoom) {
        QAction* Action = TileZoom1->addAction(QStringLiteral("&%1x").arg(Zoom));
        Action->setCheckable(true);
        Action->setChecked(Zoom == 1);
        TileZooms->addAction(Action);
        TileZoomActions << Action;
        connect(Action, &QAction::triggered, this, [this, Zoom] {
            RunHandler(this, [this, Zoom] {
                // this-> reaches the member: the bare name would mean the constructor's parameter,
                // which the lambda does not capture. The picker may have changed its size, so both
                // windows are placed again afterwards.
                this->Picker.SetTileZoom(Zoom);
                PlaceWindows();
            });
        });
    }
    const std::pair<QAction*, void (TForm1::*)()> Handlers[] = {
        {LoadRom1, &TForm1::LoadRom1Click},
        {OpenDemo1, &TForm1::OpenDemo1Click},
        {TilesFromState1, &TForm1::TilesFromState1Click},
        {SaveRom1, &TForm1::SaveRom1Click},
        {SaveRomAs1, &TForm1::SaveRomAs1Click},
        {Quit1, &TForm1::Quit1Click},
        {Undo1, &TForm1::Undo1Click},
        {Redo1, &TForm1::Redo1Click},
        {ZoomIn1, &TForm1::ZoomIn1Click},
        {ZoomOut1, &TForm1::ZoomOut1Click},
        {ActualSize1, &TForm1::ActualSize1Click},
        {Grid1, &TForm1::Grid1Click},
        {Tiles1, &TForm1::Tiles1Click},
        {FitHeight1, &TForm1::FitHeight1Click},
        {FirstRow1, &TForm1::FirstRow1Click},
        {LastRow1, &TForm1::LastRow1Click},
        {Copy1, &TForm1::Copy1Click},
        {Paste1, &TForm1::Paste1Click},
    };
    // The table is a local of the constructor, so each lambda takes its own copy of the member
    // pointer and keeps no reference into the table.
    for (const auto& [Action, Handler] : Handlers) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { RunHandler(this, [this, Handler] { (this->*Handler)(); }); });
    }
    // The commands that are the session's alone.
    const std::pair<QAction*, std::function<void()>> SessionCommands[] = {
        {SelectAll1, [this] { this->Session.SelectAll(); }},
        {SelectNone1, [this] { this->Session.ClearSelection(); }},
        {MirrorX1, [this] { this->Session.MirrorBrushX(); }},
        {MirrorY1, [this] { this->Session.MirrorBrushY(); }},
    };
    for (const auto& [Action, Command] : SessionCommands) {
        connect(Action, &QAction::triggered, this, [this, Command] { RunHandler(this, Command); });
    }
    // After the mirror itself, connected above.
    for (QAction* Mirror : {MirrorX1, MirrorY1}) {
        // Slots on one signal run in the order they were connected. Connected earlier, the picker
        // would read the brush before it was mirrored and set its boxes to the old state.
        connect(Mirror, &QAction::triggered, this, [this] { this->Picker.ShowBrushMirroring(); });
    }
    connect(FillSelection1, &QAction::triggered, this,
            [this] { RunHandler(this, [this] { ShowRefusal(this->Session.FillSelection()); }); });

    // The dialog table is read by position: open, save as, save state.
    ApplyDialogProperties(OpenDialog1, form1::Dialogs[0]);
    ApplyDialogProperties(SaveAsDialog1, form1::Dialogs[1]);
    ApplyDialogProperties(StateDialog1, form1::Dialogs[2]);
    RomWatch = new TFileWatch(this);
    connect(RomWatch, &TFileWatch::Changed, this,
            [this] { RunHandler(this, [this] { LoadedRomChanged(); }); });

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
    PaintBox1->OnWheel = [this](int Steps, QPoint Point) { PaintBox1Wheel(Steps, Point); };
    // With Pointer empty, a later scroll shows no cell. Only a cell's description is wiped; a
    // message set by ShowStatus stays to be read. StatusCell goes to a position off the map, so
    // coming back to the same cell describes it again instead of being skipped as unchanged.
    PaintBox1->OnMouseLeave = [this] {
        Pointer.reset();
        if (StatusShowsCell) SetStatusLine(QString());
        StatusShowsCell = false;
        StatusCell = {-1, -1};
    };
    Scroller->setWidget(PaintBox1);
    // Scrolling moves the map under a pointer that stands still, and no mouse event tells of it.
    for (QScrollBar* Bar : {HorzScrollBar(), VertScrollBar()}) {
        connect(Bar, &QScrollBar::valueChanged, this,
                [this] { RunHandler(this, [this] { FollowPointer(); }); });
    }

    SetFittedOuterGeometry(*this, Form.Left, Form.Top, Form.Width, Form.Height);
    PlaceWindows();
    FormCreate();
    statusBar()->setSizeGripEnabled(false);
    // At 1x the window is only as wide as the map: a cell with every flag set, or a long file
    // name, takes a second line rather than being cut off. Never more than two: a long message
    // never takes room from the map (all of it is in the tool tip), nor widens the window.
    StatusLine = new QLabel(statusBar());
    StatusLine->setWordWrap(true);
    StatusLine->setFixedHeight(2 * StatusLine->fontMetrics().lineSpacing());
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    StatusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusBar()->addWidget(StatusLine, 1);
    FillOpenRecent();
    // From here on the session may call back into this window. RefreshState below sets the
    // starting state itself rather than waiting for a first change.
    Session.AddObserver(*this);
    RefreshState();
}

// Stops observing first, so that nothing the session tells while the map surface is released
// reaches a window on its way out. The session has to outlive this window.
TForm1::~TForm1() {
    Session.RemoveObserver(*this);
    FormDestroy();
}

// Each tool is one QAction added to both the menu and the tool bar, so check mark, shortcut and
// tool tip are shared and cannot drift apart. ToolButtonNames is read with the same index as
// EditTools and must keep its order and length.
void TForm1::BuildTools() {
    ToolBar1 = addToolBar(QStringLiteral("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* Tools = new QActionGroup(this);
    for (size_t i = 0; i < EditTools.size(); ++i) {
        const TEditToolInfo& Info = EditTools[i];
        QAction* Action = Tool1->addAction(QString::fromUtf8(Info.Name));
        // Spaces are dropped and a 1 is added, in the style of the other object names: "A B"
        // becomes "AB1".
        Action->setObjectName(QString::fromUtf8(Info.Name).remove(QLatin1Char(' ')) + "1");
        // A text-only tool button shows the icon text, so the bar can carry a shorter name than
        // the menu.
        Action->setIconText(QString::fromUtf8(form1::ToolButtonNames[i]));
        Action->setToolTip(
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(Info.Name)).arg(Info.Key));
        Action->setShortcut(QKeySequence(QString(QLatin1Char(Info.Key))));
        Action->setShortcutContext(Qt::ApplicationShortcut);
        Action->setCheckable(true);
        Tools->addAction(Action);
        ToolBar1->addAction(Action);
        ToolActions << Action;
        const TEditTool Tool = Info.Tool;
        connect(Action, &QAction::triggered, this,
                [this, Tool] { RunHandler(this, [this, Tool] { Session.SetTool(Tool); }); });
    }
}

QScrollBar* TForm1::HorzScrollBar() const { return Scroller->horizontalScrollBar(); }
QScrollBar* TForm1::VertScrollBar() const { return Scroller->verticalScrollBar(); }

void TForm1::FormCreate() { Session.CreateMapSurface(); }

void TForm1::FormDestroy() { Session.ReleaseMapSurface(); }

// Unsaved edits are settled before the file dialog opens. Cancelling at either point leaves the
// loaded map as it is, though an answer of Save has already written the file by then.
void TForm1::LoadRom1Click() {
    if (!MayDiscardEdits()) return;
    if (!OpenDialog1.Execute(this)) return;
    LoadRomFile(CoreFileName(OpenDialog1.FileName));
}

void TForm1::OpenDemo1Click() {
    if (!MayDiscardEdits()) return;
    QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (Documents.isEmpty()) Documents = QDir::homePath();
    const QString Base = Documents + QLatin1Char('/') + QString::fromUtf8(form1::DemoFolderName);
    // Gives the ROM's name inside the prepared folder or an Error. The Error has its hint and
    // closing sentence still apart, so RefusalText joins them, whereas a session status brings its
    // message ready to show.
    Result<std::string> Rom = PrepareDemoFolder(CoreFileName(Base));
    if (!Rom) {
        ShowErrorBox(this, QtFileName(RefusalText(Rom.failure())));
        return;
    }
    // Not LoadRomFile directly: OpenRomOnStart also makes the demo folder the current one, so that
    // the files beside the ROM are found.
    OpenRomOnStart(QtFileName(Rom.value()));
}

void TForm1::TilesFromState1Click() {
    if (Session.RomLoaded() != 1 || !StateDialog1.Execute(this)) return;
    const TSessionStatus Took = Session.TakeTilesFromStateFile(CoreFileName(StateDialog1.FileName));
    // Only a refusal gets a box. Any other outcome short of done ends the command quietly.
    if (!Took.Done()) {
        if (Took.Outcome == TSessionOutcome::Refused) ShowErrorBox(this, QtFileName(Took.Message));
        return;
    }
    ShowStatus(QtFileName(Took.Message));
    OfferToWriteTiles(QtFileName(Took.Message));
}

// The session has already taken the tiles when this asks, so "Not Now" only leaves them out of the
// file. Took is the message of that first step; it is shown again in front of the write's message
// because each status text replaces the one before.
void TForm1::OfferToWriteTiles(const QString& Took) {
    const std::string Target = Session.GraphicsBesideRom();
    const QString Shown = QtFileName(Target);
    const QFileInfo There(Shown);
    QString Question = QStringLiteral(
                           "Write these tiles to %1, so that the next load of %2 "
                           "reads them?")
                           .arg(Shown, QtFileName(Session.RomShownName()));
    QString Accept = QStringLiteral("Write");
    // An existing file changes only the wording and the button. The write below is the same call
    // in both cases, so this question is the one warning the user gets here before a replacement.
    if (There.exists()) {
        Question += QStringLiteral(" A file of that name is there: it is replaced.");
        Accept = QStringLiteral("Replace");
    }
    if (!AskToGoAhead(this, Question, Accept, QStringLiteral("Not Now"))) return;
    const TSessionStatus Written = Session.WriteTiles(Target);
    if (!Written.Done()) {
        ShowErrorBox(this, QtFileName(Written.Message));
        return;
    }
    ShowStatus(Took + QLatin1Char(' ') + QtFileName(Written.Message));
}

void TForm1::OpenRecentRom(const QString& FileName) {
    if (!MayDiscardEdits()) return;
    LoadRomFile(CoreFileName(FileName));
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

// Does not ask about unsaved edits: a caller that may have some must go through MayDiscardEdits
// first. When the load fails it returns at once, so the recent list, the watched file and the
// title stay as they were. A warning is shown last, when the window already presents the loaded
// ROM.
void TForm1::LoadRomFile(const std::string& RomName) {
    const TSessionStatus Loaded = Session.Load(RomName);
    if (!Loaded.Done()) {
        ShowErrorBox(this, QtFileName(Loaded.Message));
        return;
    }
    // Runs FormShow only when the picker was hidden, that is, at the first load.
    Picker.show();
    RememberRecent(Session.RomName());
    RomWatch->Watch(QtFileName(Session.RomName()));
    RefreshState();
    ShowStatus(QtFileName(Loaded.Message));
    if (!Session.LoadWarning().empty()) ShowWarningBox(this, QtFileName(Session.LoadWarning()));
}

// True means the caller may go on and replace or close the map. An answer of Save counts only if
// the save went through: a refused write, or a "no" to overwriting a file changed on disk, gives
// false, so the edits are not lost.
bool TForm1::MayDiscardEdits() {
    if (!Session.Modified()) return true;
    const QString Question = QStringLiteral("Save the changes to the map of %1?")
                                 .arg(QtFileName(Session.RomShownName()));
    switch (AskToSaveChanges(this, Question)) {
        case TQuestionAnswer::Save:
            return SaveInto(Session.RomName());
        case TQuestionAnswer::Discard:
            return true;
        case TQuestionAnswer::Cancel:
            break;
    }
    return false;
}

// Saves in up to two tries. The first uses TChangedFile::Ask, which reports ChangedOnDisk when
// another program has altered the file; only after the user agrees does the second use Overwrite.
// Returns whether the map was written, which MayDiscardEdits relies on.
bool TForm1::SaveInto(const std::string& FileName) {
    TSessionStatus Saved = Session.Save(FileName, TChangedFile::Ask);
    if (Saved.Outcome == TSessionOutcome::ChangedOnDisk) {
        if (!AskToSaveAnyway(this, QtFileName(Saved.Message))) return false;
        // The second try can be refused as well, so its outcome runs through the same checks
        // below.
        Saved = Session.Save(FileName, TChangedFile::Overwrite);
    }
    if (Saved.Outcome == TSessionOutcome::Refused) ShowErrorBox(this, QtFileName(Saved.Message));
    if (Saved.Done()) ShowStatus(QtFileName(Saved.Message));
    if (!Session.SaveWarning().empty()) ShowWarningBox(this, QtFileName(Session.SaveWarning()));
    RefreshState();
    return Saved.Done();
}

void TForm1::SaveRom1Click() {
    if (Session.RomLoaded() != 1) return;
    SaveInto(Session.RomName());
}

// The chosen name leads one of three ways: the loaded ROM itself is saved as usual, another
// existing file gets the map written into it after a question, and a new name goes to
// Session.SaveAs.
void TForm1::SaveRomAs1Click() {
    if (Session.RomLoaded() != 1) return;
    SaveAsDialog1.InitialName = QtFileName(Session.RomName());
    if (!SaveAsDialog1.Execute(this)) return;
    const QString Chosen = SaveAsDialog1.FileName;
    const std::string FileName = CoreFileName(Chosen);
    // Onto the loaded ROM itself, Save As is a save into it.
    if (Session.IsLoadedRom(FileName)) {
        SaveInto(FileName);
        return;
    }
    if (QFileInfo::exists(Chosen)) {
        const QString Question = QStringLiteral("Write this map into %1? Its map is replaced.")
                                     .arg(QFileInfo(Chosen).fileName());
        if (AskToGoAhead(this, Question, QStringLiteral("Write"), QStringLiteral("Cancel"))) {
            SaveInto(FileName);
        }
        return;
    }
    const TSessionStatus Saved = Session.SaveAs(FileName);
    if (Saved.Outcome == TSessionOutcome::Refused) ShowErrorBox(this, QtFileName(Saved.Message));
    if (Saved.Done()) {
        // RomName() is read after the save, so the recent list and the file watch follow the name
        // the session holds now.
        RememberRecent(Session.RomName());
        RomWatch->Watch(QtFileName(Session.RomName()));
        ShowStatus(QtFileName(Saved.Message));
    }
    if (!Session.SaveWarning().empty()) ShowWarningBox(this, QtFileName(Session.SaveWarning()));
    RefreshState();
}

// A notice from the watch is only a hint; the session compares the loaded ROM with the file on
// disk and decides whether it really changed. With unsaved edits there is no question, only a
// status message, since loading again would throw the edits away.
void TForm1::LoadedRomChanged() {
    if (AskingAboutChange || Session.LoadedRomOnDisk().Outcome != TSessionOutcome::ChangedOnDisk) {
        return;
    }
    const QString Name = QtFileName(Session.RomShownName());
    if (Session.Modified()) {
        ShowStatus(QStringLiteral("%1 was changed by another program. Saving asks before it "
                                  "writes this map over it.")
                       .arg(Name));
        return;
    }
    // The question box handles events while it is open, so another notice can arrive before the
    // answer. The flag keeps that one from opening a second box.
    AskingAboutChange = true;
    const bool Reload = AskToGoAhead(
        this, QStringLiteral("%1 was changed by another program. Load it again?").arg(Name),
        QStringLiteral("Load"), QStringLiteral("Keep"));
    AskingAboutChange = false;
    if (Reload) LoadRomFile(Session.RomName());
}

// Ends in closeEvent, so unsaved edits are asked about just as with the window's close button.
void TForm1::Quit1Click() { close(); }

void TForm1::SetStatusLine(const QString& Text) {
    StatusLine->setText(Text);
    StatusLine->setToolTip(Text);
}

// Clearing StatusShowsCell protects the message: CellsChanged does not rewrite it and leaving the
// map does not wipe it. StatusCell keeps its value, so small movements within the same cell do not
// replace the message; the first move to another cell does.
void TForm1::ShowStatus(const QString& Text) {
    SetStatusLine(Text);
    StatusShowsCell = false;
}

QStringList TForm1::RecentRoms() const {
    return RecentSettings().value(QStringLiteral("RecentRoms")).toStringList();
}

// The absolute path makes one file one entry, whatever folder it was named from. A ROM already
// listed moves to the front: with A, B, C stored, loading B gives B, A, C. Entries past
// RecentRomCount fall off the end.
void TForm1::RememberRecent(const std::string& RomName) {
    const QString Name = QFileInfo(QtFileName(RomName)).absoluteFilePath();
    QStringList Roms = RecentRoms();
    Roms.removeAll(Name);
    Roms.prepend(Name);
    while (Roms.size() > form1::RecentRomCount) Roms.removeLast();
    RecentSettings().setValue(QStringLiteral("RecentRoms"), Roms);
    FillOpenRecent();
}

void TForm1::FillOpenRecent() {
    OpenRecent1->clear();
    const QStringList Roms = RecentRoms();
    for (qsizetype i = 0; i < Roms.size(); ++i) {
        // The path is filled in last, so a percent sign with a digit inside it is not taken for a
        // place marker.
        QAction* Entry = OpenRecent1->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(Roms[i])));
        const QString Name = Roms[i];
        connect(Entry, &QAction::triggered, this,
                [this, Name] { RunHandler(this, [this, Name] { OpenRecentRom(Name); }); });
    }
    OpenRecent1->menuAction()->setEnabled(!Roms.isEmpty());
}

// The repaint, and the status line of a cell the step changed, follow from what the session
// tells (CellsChanged).
void TForm1::Undo1Click() { Session.Undo(); }
void TForm1::Redo1Click() { Session.Redo(); }

void TForm1::Copy1Click() {
    std::string Text;
    // When there is nothing to copy or the copy is refused, the clipboard keeps what it had.
    if (Session.Copy(Text).Done())
        QGuiApplication::clipboard()->setText(QString::fromStdString(Text));
}

void TForm1::Paste1Click() {
    const QString Text = QGuiApplication::clipboard()->text();
    ShowRefusal(Session.Paste(Text.toStdString()));
}

// show() alone does nothing for a picker that is visible but covered by another window, so it is
// also raised and activated.
void TForm1::Tiles1Click() {
    if (Session.RomLoaded() != 1) return;
    Picker.show();
    Picker.raise();
    Picker.activateWindow();
}

// Refusals of editing commands go to the status line, so drawing is not interrupted by a box.
// Other outcomes leave the line alone.
void TForm1::ShowRefusal(const TSessionStatus& Status) {
    if (Status.Outcome == TSessionOutcome::Refused) ShowStatus(QtFileName(Status.Message));
}

void TForm1::CellsChanged(const TCellRect& Cells) {
    PaintBox1->update(PixelsOf(Cells));
    // Forced, because the cell is the one already shown: its position is the same but its contents
    // may have changed.
    if (StatusShowsCell && Cells.Contains(StatusCell)) ShowCellStatus(StatusCell, true);
}

void TForm1::StateChanged(TSessionChanges Changes) {
    if (Changes.Has(TSessionState::Selection)) {
        // The outline is drawn around the cells: the old one goes, the new one comes.
        PaintBox1->update(PixelsOf(OutlinedCells));
        // OutlinedCells remembers what was last outlined, since by now the session knows only the
        // new selection and the old outline has to be repainted too.
        OutlinedCells = Session.Selection().Bounds();
        PaintBox1->update(PixelsOf(OutlinedCells));
    }
    RefreshState();
}

// The area grows by one pixel on every side. With cells of 8 pixels, the cell in column 2, row 3
// gives x 16, y 24, 8 x 8, and then x 15, y 23, 10 x 10. An empty block gives an empty rectangle,
// for which update() repaints nothing.
QRect TForm1::PixelsOf(const TCellRect& Cells) const {
    if (Cells.Empty()) return {};
    const int Cell = CellPixels();
    return QRect(Cells.Col * Cell, Cells.Row * Cell, Cells.Width * Cell, Cells.Height * Cell)
        .adjusted(-1, -1, 1, 1);
}

// Searches the menu bar's whole tree of children by object name and gives nullptr when nothing
// matches, so the names asked for must be those in the menu table.
QAction* TForm1::MenuAction(const char* Name) const {
    return MainMenu1->findChild<QAction*>(QString::fromUtf8(Name));
}

// Reads everything afresh from the session and the zoom level instead of tracking single changes,
// so it can be called at any time and as often as needed. Anything new that depends on session
// state belongs here.
void TForm1::RefreshState() {
    const QString Caption = QString::fromUtf8(form1::Form.Caption);
    if (Session.RomLoaded() == 1) {
        // Qt replaces [*] in a title with its mark for unsaved changes, or with nothing, as
        // setWindowModified says.
        setWindowTitle(QtFileName(Session.RomShownName()) + QStringLiteral("[*] \u2014 ") +
                       Caption);
        setWindowModified(Session.Modified());
    } else {
        setWindowTitle(Caption);
    }
    Undo1->setEnabled(Session.CanUndo());
    Redo1->setEnabled(Session.CanRedo());
    const bool Loaded = Session.RomLoaded() == 1;
    const bool Selected = !Session.Selection().Empty();
    for (QAction* Action : {SelectAll1, Paste1, MirrorX1, MirrorY1, Tiles1})
        Action->setEnabled(Loaded);
    for (QAction* Action : {SelectNone1, Copy1, FillSelection1}) Action->setEnabled(Selected);
    for (size_t i = 0; i < EditTools.size(); ++i) {
        // setChecked does not emit triggered, so this does not call SetTool again.
        ToolActions[static_cast<qsizetype>(i)]->setChecked(EditTools[i].Tool == Session.Tool());
    }
    SaveRom1->setEnabled(Session.RomLoaded() == 1);
    SaveRomAs1->setEnabled(Session.RomLoaded() == 1);
    TilesFromState1->setEnabled(Session.RomLoaded() == 1);
    ZoomIn1->setEnabled(ZoomLevel + 1 < form1::ZoomLevelCount);
    ZoomOut1->setEnabled(ZoomLevel > 0);
}

TCellPosition TForm1::CellAt(QPoint Point) const {
    // Rounded down, so that the pixels left of or above the map give no cell of it.
    auto Floor = [](int Pixel, int Size) {
        // Plain division rounds towards zero and would put pixel -1 into cell 0. With Size 8,
        // pixels -1 and -8 both give -1 here, and -9 gives -1 - 8 / 8 = -2.
        return Pixel >= 0 ? Pixel / Size : -1 - (-1 - Pixel) / Size;
    };
    return {Floor(Point.x(), CellPixels()), Floor(Point.y(), CellPixels())};
}

void TForm1::ZoomIn1Click() { SetZoom(ZoomLevel + 1); }
void TForm1::ZoomOut1Click() { SetZoom(ZoomLevel - 1); }
void TForm1::ActualSize1Click() { SetZoom(form1::ActualSizeLevel); }

void TForm1::FitHeight1Click() {
    // The map area's height with the window as tall as the screen lets it be.
    const QRect Area = AvailableScreenArea(frameGeometry().topLeft());
    // The window's height less the viewport's is what frame, menus, tool bar and status line take.
    // With a screen area of 1040, a window of 700 and a viewport of 600, that is 100, leaving 940
    // for the map.
    const int Room = Area.height() - (frameGeometry().height() - Scroller->viewport()->height());
    int Level = 0;
    // Relies on the levels being sorted from smallest to largest: it stops at the first that does
    // not fit. Level 0 is taken even when the room is too small for it.
    while (Level + 1 < form1::ZoomLevelCount &&
           form1::ZoomLevels[Level + 1].Scaled(MapSurfaceHeight) <= Room) {
        ++Level;
    }
    // Comes before the frame is read below, because changing the zoom can move and resize the
    // window.
    SetZoom(Level);
    // As tall as the map at that zoom, within the screen.
    const QRect Outer = frameGeometry();
    const QRect Fitted =
        FitIntoArea(QRect(Outer.topLeft(), QSize(Outer.width(), Area.height())), Area);
    SetOuterGeometry(*this, Fitted.left(), Fitted.top(), Fitted.width(), Fitted.height());
}

void TForm1::FirstRow1Click() { VertScrollBar()->setValue(VertScrollBar()->minimum()); }
void TForm1::LastRow1Click() { VertScrollBar()->setValue(VertScrollBar()->maximum()); }

// One level per event, however many steps it carries. SetZoom wants its anchor in viewport pixels,
// so the point is converted from the paint box.
void TForm1::PaintBox1Wheel(int Steps, QPoint Point) {
    if (Steps == 0) return;
    SetZoom(ZoomLevel + (Steps > 0 ? 1 : -1), PaintBox1->mapTo(Scroller->viewport(), Point));
}

// Pointer is in viewport pixels, so mapping it into the paint box again gives the cell that lies
// under it now. Does nothing when the pointer is off the map area, and rewrites no text if the
// cell is still the same.
void TForm1::FollowPointer() {
    if (!Pointer || !Scroller->viewport()->rect().contains(*Pointer)) return;
    ShowCellStatus(CellAt(PaintBox1->mapFrom(Scroller->viewport(), *Pointer)), false);
}

void TForm1::Grid1Click() {
    // The action's check mark has already been flipped when triggered arrives, so it holds the new
    // state.
    GridShown = Grid1->isChecked();
    PaintBox1->update();
}

// Levels out of range are clamped, so zooming past either end does nothing. Anchor is the viewport
// point whose map pixel stays in place.
void TForm1::SetZoom(int Level, QPoint Anchor) {
    Level = std::clamp(Level, 0, form1::ZoomLevelCount - 1);
    if (Level == ZoomLevel) return;
    const form1::TZoomLevel Before = form1::ZoomLevels[ZoomLevel];
    const form1::TZoomLevel After = form1::ZoomLevels[Level];
    // The map pixel at the anchor stays there.
    const QPoint Scroll(HorzScrollBar()->value(), VertScrollBar()->value());
    // Worked out with the old level and the old scroll positions, before the resize below can
    // change them. From 1x to 2x with the vertical bar at 100 and the anchor at 60, the map pixel
    // is 160, and the bar later goes to 160 * 2 - 60 = 260.
    const QPoint MapPixel = (Scroll + Anchor) * Before.Divide / Before.Times;
    // Painting, WMGetMinMaxInfo and PlaceWindows all read ZoomLevel, so it is set before any of
    // them runs.
    ZoomLevel = Level;
    PaintBox1->resize(After.Scaled(MapSurfaceWidth), After.Scaled(MapSurfaceHeight));
    WMGetMinMaxInfo();
    if (After.Divide == 1 && Before.Divide > 1) {
        // Back from a zoom-out that shortened the window: its height as at the start.
        const QRect Outer = frameGeometry();
        const QRect Fitted =
            FitIntoArea(QRect(Outer.topLeft(), QSize(Outer.width(), form1::Form.Height)),
                        AvailableScreenArea(Outer.topLeft()));
        // Only ever makes the window taller; a height the user chose beyond the starting one is
        // kept.
        if (Fitted.height() > Outer.height())
            SetOuterGeometry(*this, Fitted.left(), Fitted.top(), Fitted.width(), Fitted.height());
    }
    // Set after the paint box has its new size, since a scroll bar clamps its value to a range
    // that follows from that size. Close to the map's edge the clamp wins and the anchored pixel
    // shifts.
    HorzScrollBar()->setValue(MapPixel.x() * After.Times / After.Divide - Anchor.x());
    VertScrollBar()->setValue(MapPixel.y() * After.Times / After.Divide - Anchor.y());
    PlaceWindows();
    PaintBox1->update();
    RefreshState();
    // The bars report only a value that really changed. If both stay where they were, the new zoom
    // can still have put another cell under the pointer.
    FollowPointer();
}

QString TForm1::StatusText() const { return StatusLine->text(); }

// Without Force, a cell already shown is skipped, so mouse moves within it cost nothing. A
// position off the map leaves the last text standing.
void TForm1::ShowCellStatus(TCellPosition Cell, bool Force) {
    if (Session.RomLoaded() != 1 || !IsMapCell(Cell)) return;
    if (!Force && Cell == StatusCell) return;
    SetStatusLine(QString::fromStdString(Session.DescribeCell(Cell)));
    StatusCell = Cell;
    StatusShowsCell = true;
}

// The scroll area moves PaintBox1 with its content, so the surface always goes to the paint
// box's own (0, 0) and a press inside it is a map pixel whatever the scroll positions are.
void TForm1::PaintBox1Paint(QPainter& Canvas) {
    const TSurface Map = Session.MapSurface().Pixels();
    const form1::TZoomLevel Level = form1::ZoomLevels[ZoomLevel];
    if (Level.Times == 1 && Level.Divide == 1) {
        PaintSurface(Canvas, Map);
    } else if (Level.Divide > 1 && Map.Pixels != nullptr) {
        PaintShrunk(Canvas, Map, Level.Divide);
    } else if (Map.Pixels != nullptr) {
        const int MapZoom = Level.Times;
        // Only the map pixels under the area to paint, each as a MapZoom x MapZoom block.
        QRect Dirty = Canvas.clipBoundingRect().toAlignedRect();
        // An empty clip rectangle is taken to mean that the whole box is to be painted.
        if (Dirty.isEmpty()) Dirty = PaintBox1->rect();
        // The 2 extra pixels cover blocks cut at either end. With a MapZoom of 3, a dirty strip
        // from x 5, 2 wide, touches blocks 1 and 2: 5 / 3 = 1 is the first and 2 / 3 + 2 = 2 the
        // count. The intersection then removes what runs past the map.
        const QRect Source = QRect(Dirty.left() / MapZoom, Dirty.top() / MapZoom,
                                   Dirty.width() / MapZoom + 2, Dirty.height() / MapZoom + 2)
                                 .intersected(QRect(0, 0, Map.Width, Map.Height));
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The target is made from the source rectangle, so it always starts and ends on whole
        // blocks and the scale is exactly MapZoom. What reaches beyond the dirty area is cut off
        // by the clip.
        Canvas.drawImage(QRect(Source.topLeft() * MapZoom, Source.size() * MapZoom), ImageOf(Map),
                         Source);
    }
    if (GridShown) {
        const int Step = CellPixels();
        Canvas.setPen(QColor(255, 255, 255, 96));
        const QRect Area = PaintBox1->rect();
        // Starts one step in, as the map's left and top borders need no line. Each line covers the
        // first pixel column or row of a cell.
        for (int x = Step; x < Area.width(); x += Step) Canvas.drawLine(x, 0, x, Area.height() - 1);
        for (int y = Step; y < Area.height(); y += Step) Canvas.drawLine(0, y, Area.width() - 1, y);
    }
    // Painted after map and grid, so that neither covers the outline.
    PaintSelection(Canvas, Canvas.clipBoundingRect().toAlignedRect());
    if (Session.RomLoaded() != 1) {
        Canvas.setPen(QColor(192, 192, 192));
        // Wrapped within the map's width at 1x, with a margin on each side.
        Canvas.drawText(QRect(8, 0, PaintBox1->width() - 16, 64),
                        Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(form1::Placeholder));
    }
}

// The outline runs along every edge between a selected cell and one that is not, so a selection
// of scattered cells (all of one tile) shows each of them.
void TForm1::PaintSelection(QPainter& Canvas, const QRect& Dirty) {
    const TCellSelection& Selection = Session.Selection();
    if (Selection.Empty()) return;
    const int Size = CellPixels();
    const QRect Area = Dirty.isEmpty() ? PaintBox1->rect() : Dirty;
    // Limits the loops to selected cells near the area being painted, so a large selection does
    // not slow down a small repaint. CellAt can give negative cells here; the intersection drops
    // them.
    const TCellRect Cells =
        Intersected(Selection.Bounds(), RectBetween(CellAt(Area.topLeft() - QPoint(1, 1)),
                                                    CellAt(Area.bottomRight() + QPoint(1, 1))));
    Canvas.setPen(QColor::fromRgb(SelectionColour));
    for (int Row = Cells.Row; Row < Cells.Row + Cells.Height; ++Row) {
        for (int Col = Cells.Col; Col < Cells.Col + Cells.Width; ++Col) {
            if (!Selection.Contains({Col, Row})) continue;
            const int X = Col * Size, Y = Row * Size;
            // The lines lie on the selected cell's own outer pixels, and their end points are
            // included, hence Size - 1: with Size 8, column 2 runs from X 16 to 23. Neighbours off
            // the map are asked about too, such as row -1.
            if (!Selection.Contains({Col, Row - 1})) Canvas.drawLine(X, Y, X + Size - 1, Y);
            if (!Selection.Contains({Col, Row + 1}))
                Canvas.drawLine(X, Y + Size - 1, X + Size - 1, Y + Size - 1);
            if (!Selection.Contains({Col - 1, Row})) Canvas.drawLine(X, Y, X, Y + Size - 1);
            if (!Selection.Contains({Col + 1, Row}))
                Canvas.drawLine(X + Size - 1, Y, X + Size - 1, Y + Size - 1);
        }
    }
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton Button, QPoint Point) {
    if (Session.RomLoaded() != 1) return;
    const TCellPosition Cell = CellAt(Point);
    // A press off the map sets no held flag, so the moves and the release that follow it start
    // nothing.
    if (!IsMapCell(Cell)) return;
    if (Button == Qt::LeftButton) {
        LeftHeld = true;
        ShowRefusal(Session.ToolPress(Cell, Picker.Paint2x2()));
        ShowCellStatus(Cell, true);
    } else if (Button == Qt::RightButton) {
        // Nothing is taken yet: the block runs from this cell to the one where the button is
        // released.
        StampHeld = true;
        StampFrom = Cell;
    } else if (Button == Qt::MiddleButton) {
        TakeStamp(Cell, Cell);
    }
}

// Middle clicks and right drags both end here. A right click released in its own cell has From
// equal to To and so works as a pick, like the middle button. If the session takes no stamp, the
// picker's controls stay as they are.
void TForm1::TakeStamp(TCellPosition From, TCellPosition To) {
    if (!Session.TakeStamp(From, To).Done()) return;
    // A pick: the picker's controls take the cell's entry.
    if (From == To) Picker.ShowPickedEntry(Session.CurrentEntry());
}

void TForm1::PaintBox1MouseMove(Qt::MouseButtons Buttons, QPoint Point) {
    // Kept in viewport pixels, which stay true while the map scrolls under the pointer.
    Pointer = PaintBox1->mapTo(Scroller->viewport(), Point);
    ShowCellStatus(CellAt(Point), false);
    // The right button came up somewhere else. The block is dropped rather than taken, as its end
    // is unknown.
    if (StampHeld && !(Buttons & Qt::RightButton)) StampHeld = false;
    if (!LeftHeld) return;
    if (!(Buttons & Qt::LeftButton)) {
        // The release went elsewhere (a window that took the pointer): the drag ends here.
        LeftHeld = false;
        Session.ToolRelease();
        return;
    }
    // Passed on for every move with the left button held, repeated cells and cells off the map
    // included.
    Session.ToolDrag(CellAt(Point), Picker.Paint2x2());
}

// LeftHeld is cleared before ToolRelease both here and in PaintBox1MouseMove, so each ToolPress is
// followed by at most one ToolRelease, whichever event notices the release first.
void TForm1::PaintBox1MouseUp(Qt::MouseButton Button, QPoint Point) {
    if (Button == Qt::RightButton && StampHeld) {
        StampHeld = false;
        // The button may come up outside the map, so the end cell is not checked here.
        TakeStamp(StampFrom, CellAt(Point));
        return;
    }
    if (Button != Qt::LeftButton || !LeftHeld) return;
    LeftHeld = false;
    Session.ToolRelease();
}

// Fills the background only when FormResize has asked for it, and clears the request at once.
// Other repaints leave the old pixels until the map is drawn over them, which avoids flicker.
// Returns whether it filled.
bool TForm1::WMEraseBkgnd(QPainter& Canvas, const QRect& ClientRect) {
    bool Erase = EraseOnce != 0;
    if (Erase) Canvas.fillRect(ClientRect, palette().window());
    EraseOnce = 0;
    return Erase;
}

// Sets the largest outer size for the current zoom. The width is also held to AllowedWidth, which
// PlaceWindows sets from the room it finds beside the picker. For a shrunk map the height is the
// map's plus everything around the viewport: a map of 512 in a window of 700 with a viewport of
// 600 gives 612.
void TForm1::WMGetMinMaxInfo() {
    const form1::TZoomLevel Level = form1::ZoomLevels[ZoomLevel];
    int MaxHeight = form1::OuterMaxHeight(Level);
    if (Level.Divide > 1) {
        // The whole map in view: its height, the menus, tool bar, status line and frame above
        // and below it.
        MaxHeight = Level.Scaled(MapSurfaceHeight) + frameGeometry().height() -
                    Scroller->viewport()->height();
    }
    SetOuterSizeLimits(*this, std::min(form1::OuterWidth(Level), AllowedWidth), MaxHeight);
}

// Asks for the main window at the full width of its zoom, beside the picker and within the screen,
// then applies the places that come back. Needed after any change to the size of either window's
// content.
void TForm1::PlaceWindows() {
    const QRect Outer = frameGeometry();
    const QRect Wanted(Outer.topLeft(),
                       QSize(form1::OuterWidth(form1::ZoomLevels[ZoomLevel]), Outer.height()));
    const TWindowPlaces Places =
        PlaceSideBySide(Wanted, Picker.frameGeometry(), AvailableScreenArea(Outer.topLeft()));
    // The new width limit has to be in force before the geometry is set, otherwise a limit from a
    // smaller zoom could hold the window back.
    AllowedWidth = Places.Main.width();
    WMGetMinMaxInfo();
    SetOuterGeometry(*this, Places.Main.left(), Places.Main.top(), Places.Main.width(),
                     Places.Main.height());
    // A picker that is already in the right place is left alone.
    if (Places.Picker.topLeft() != Picker.frameGeometry().topLeft()) {
        SetOuterGeometry(Picker, Places.Picker.left(), Places.Picker.top(), Places.Picker.width(),
                         Places.Picker.height());
    }
}

// Shows the top-left pixel of every Divide x Divide block, without averaging: at a Divide of 2,
// the shown pixel (3, 5) is map pixel (6, 10). Only the dirty part is built.
void TForm1::PaintShrunk(QPainter& Canvas, TSurface Map, int Divide) {
    QRect Dirty = Canvas.clipBoundingRect().toAlignedRect();
    if (Dirty.isEmpty()) Dirty = PaintBox1->rect();
    // Counts whole blocks only, so the multiplied positions below stay inside the map.
    Dirty = Dirty.intersected(QRect(0, 0, Map.Width / Divide, Map.Height / Divide));
    if (Dirty.isEmpty()) return;
    QImage Shown(Dirty.size(), QImage::Format_RGB32);
    for (int y = 0; y < Dirty.height(); ++y) {
        // Format_RGB32 holds one 32-bit value per pixel, so the row can be filled as uint32_t.
        auto* Line = reinterpret_cast<uint32_t*>(Shown.scanLine(y));
        const uint32_t* Source = &Map.At(0, (Dirty.top() + y) * Divide);
        for (int x = 0; x < Dirty.width(); ++x) Line[x] = Source[(Dirty.left() + x) * Divide];
    }
    Canvas.drawImage(Dirty.topLeft(), Shown);
}

// One forced erase, then the map over it, in one synchronous repaint of the client area.
void TForm1::FormResize() {
    EraseOnce = 1;
    Scroller->viewport()->repaint();
}

// The window manager may add its frame only once the window is shown, and the limits count that
// frame. They are therefore worked out again on every show, move and resize.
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
    // Starts as false, so the window stays open unless MayDiscardEdits has actually returned true.
    bool MayClose = false;
    RunHandler(this, [this, &MayClose] { MayClose = MayDiscardEdits(); });
    if (!MayClose) {
        Event->ignore();
        return;
    }
    QMainWindow::closeEvent(Event);
    // Not quit(): Qt's quit first asks every window to close, and the picker always refuses.
    if (Event->isAccepted()) QCoreApplication::exit(0);
}

}  // namespace vormel
