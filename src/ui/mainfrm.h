#pragma once
// The main window TForm1 (instance Form1): the File, Edit and View menus, the tool bar, the file
// dialogs and the scrolling map area PaintBox1 that shows the session's MapSurface with the
// selection's outline over it. A view over the editing session: the pointer's buttons go to the
// session's tools and stamps, its refusals are shown in the error box or the status line, and
// what the session tells its observers is repainted, exactly the cells that changed. Every menu
// shortcut works whichever of the editor's two windows is active.

#include <QMainWindow>
#include <cstdint>
#include <optional>

#include "session/edit_session.h"
#include "session/session_observer.h"
#include "ui/mainfrm_form.h"
#include "ui/platform/controls.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/file_watch.h"

class QAction;
class QMenu;
class QLabel;
class QMenuBar;
class QScrollBar;
class QToolBar;

namespace vormel {

class TForm2;

class TForm1 : public QMainWindow, private TSessionObserver {
    Q_OBJECT

public:
    // Builds the window from its form description and runs FormCreate. Session and Picker
    // outlive the window.
    TForm1(TEditSession& Session, TForm2& Picker, QWidget* Parent = nullptr);
    // Runs FormDestroy.
    ~TForm1() override;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* LoadRom1 = nullptr;
    QAction* OpenDemo1 = nullptr;
    QAction* TilesFromState1 = nullptr;
    QMenu* OpenRecent1 = nullptr;
    QAction* SaveRom1 = nullptr;
    QAction* SaveRomAs1 = nullptr;
    QAction* Quit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QMenu* Tool1 = nullptr;  // the tools, also on ToolBar1, in the session's order
    QList<QAction*> ToolActions;
    QAction* SelectAll1 = nullptr;
    QAction* SelectNone1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* FillSelection1 = nullptr;
    QAction* MirrorX1 = nullptr;
    QAction* MirrorY1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ActualSize1 = nullptr;
    QAction* FitHeight1 = nullptr;
    QAction* FirstRow1 = nullptr;
    QAction* LastRow1 = nullptr;
    QAction* Grid1 = nullptr;
    QAction* Tiles1 = nullptr;
    QMenu* TileZoom1 = nullptr;  // the picker's sheet at 1x to 4x
    QList<QAction*> TileZoomActions;
    QToolBar* ToolBar1 = nullptr;
    TFileDialog OpenDialog1;
    TFileDialog SaveAsDialog1;
    TFileDialog StateDialog1;
    TPaintBox* PaintBox1 = nullptr;

    // The window's automatic scrolling and its two bars.
    TScrollBox* ScrollBox() const { return Scroller; }
    QScrollBar* HorzScrollBar() const;
    QScrollBar* VertScrollBar() const;

    // File, Load Rom: after the question about unsaved edits, the chosen ROM and the graphics.bin
    // beside it (else the current folder's) are read and checked whole before anything changes,
    // so a refusal (shown in the error box) leaves the editor exactly as it was.
    void LoadRom1Click();
    // File, Open Demo: after the question about unsaved edits, the demo ROM and its graphics.bin
    // are written into "Vormel demo" in the user's documents (session/demo_folder.h: never over
    // a file of the user's) and loaded from there.
    void OpenDemo1Click();
    // File, Tiles From Save State: the tiles of the video memory in the chosen emulator's save
    // state replace the loaded ones at once (the map and the picker are drawn with them; the map
    // and its edits stay), then the offer to write them as graphics.bin beside the ROM, which
    // asks again before it replaces one that is there. A refusal changes nothing.
    void TilesFromState1Click();
    // File, Open Recent: the same load of a ROM of the list, without the dialog.
    void OpenRecentRom(const QString& FileName);
    // The ROMs of Open Recent, most recent first (kept with QSettings).
    QStringList RecentRoms() const;
    // The load of a ROM named on the command line: the ROM's folder becomes the current folder
    // (so graphics.bin is read from beside it), then LoadRom1Click without the dialog, its
    // errors shown in the error box as there.
    void OpenRomOnStart(const QString& FileName);
    void FormCreate();
    void FormDestroy();
    void PaintBox1Paint(QPainter& Canvas);
    // Left button: the session's tool (the stamp places the brush, 2 x 2 with "Paint 2 x 2", and
    // begins a stroke). Right button: the press begins a stamp, which the release takes from the
    // rectangle between the two cells; a click without a drag picks the cell into the picker, as
    // the middle button does. Ignored until the first completed load.
    void PaintBox1MouseDown(Qt::MouseButton Button, QPoint Point);
    // With the left button held, the tool's drag (a stroke, a rectangle select).
    void PaintBox1MouseMove(Qt::MouseButtons Buttons, QPoint Point);
    void PaintBox1MouseUp(Qt::MouseButton Button, QPoint Point);
    // Edit, Undo and Edit, Redo: one press or stroke each.
    void Undo1Click();
    void Redo1Click();
    // Edit, Copy: the selection becomes the brush and its text goes to the system clipboard.
    // Edit, Paste: the clipboard's block becomes the brush; other text is refused in the status
    // line.
    void Copy1Click();
    void Paste1Click();
    // View, Tiles: shows the picker and raises it.
    void Tiles1Click();
    // View: the map drawn at 1x to 4x in whole pixels, and the grid between the cells over it
    // (on the screen only, never in MapSurface).
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ActualSize1Click();
    void Grid1Click();
    // View, Fit Height: the largest zoom level that shows all 2,048 rows of pixels in the
    // window's height (the window as tall as the screen allows). View, First Row / Last Row
    // (Home, End): the map scrolled to its top or its bottom.
    void FitHeight1Click();
    void FirstRow1Click();
    void LastRow1Click();
    // Ctrl + wheel over the map: one zoom level in (away from the user) or out, the map pixel
    // under the pointer staying under it.
    void PaintBox1Wheel(int Steps, QPoint Point);
    // The zoom: each map pixel as Zoom() x Zoom() screen pixels; below 1x (ZoomDivisor() 2 or
    // 4) each screen pixel the map pixel at its top-left.
    int Zoom() const { return form1::ZoomLevels[ZoomLevel].Times; }
    int ZoomDivisor() const { return form1::ZoomLevels[ZoomLevel].Divide; }
    // What the status line says now.
    QString StatusText() const;
    // File, Save Rom (enabled once a ROM is loaded): the map goes into the loaded ROM at once, in
    // one safe step; a refusal or failure is shown in the error box and leaves the file as it
    // was. The map in memory and on screen is never changed. After another program changed the
    // file, only after the question.
    void SaveRom1Click();
    // File, Save Rom As: into a new file, the loaded ROM's bytes with the edited map, and that
    // file then is the loaded ROM; into an existing ROM other than the loaded one, the map only,
    // after the question whether to replace its map.
    void SaveRomAs1Click();
    // File, Quit: closes the main window, which asks about unsaved edits first.
    void Quit1Click();
    void FormResize();

    // The background erase: performed (client area in the window colour) only while EraseOnce is
    // set, which it clears. Returns whether it erased.
    bool WMEraseBkgnd(QPainter& Canvas, const QRect& ClientRect);
    // The size limits: always the form's width, at most PaintBox1's height + 8 tall.
    void WMGetMinMaxInfo();

    static constexpr QRgb SelectionColour = 0xFFFFFF00;

    uint8_t EraseOnce = 1;  // the next background erase is performed while this is non-zero

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    // Closing the main window ends the program, even while the picker, which cannot be
    // closed, is still open; with unsaved edits only after the question.
    void closeEvent(QCloseEvent* Event) override;

private:
    // What the session tells: the changed cells are repainted, and the state shown anew.
    void CellsChanged(const TCellRect& Cells) override;
    void StateChanged(TSessionChanges Changes) override;
    // The pixels of PaintBox1 that show Cells, with a margin for the outline drawn around them.
    QRect PixelsOf(const TCellRect& Cells) const;
    void PaintSelection(QPainter& Canvas, const QRect& Dirty);
    // Below 1x: each screen pixel of the area to paint is the map pixel at its top-left.
    void PaintShrunk(QPainter& Canvas, TSurface Map, int Divide);
    void BuildTools();
    // A right-button stamp, or the pick of a click.
    void TakeStamp(TCellPosition From, TCellPosition To);
    // A session command's refusal, if any, in the status line.
    void ShowRefusal(const TSessionStatus& Status);
    // The load itself, from step 2 on: the ROM file RomName (file system encoding) and
    // graphics.bin.
    void LoadRomFile(const std::string& RomName);
    // After another program may have written the loaded ROM: without unsaved edits, the question
    // whether to load it again; with them, the status line says so (the save asks before it
    // writes over the file).
    void LoadedRomChanged();
    // With unsaved edits, asks whether to save them: true when the work may go on (saved, or
    // discarded), false for Cancel or a failed save.
    bool MayDiscardEdits();
    // After tiles were taken from a save state: the question whether to write them as the
    // graphics.bin beside the ROM (saying so when it replaces one), and the write, said after
    // Took, what the status line said of the tiles.
    void OfferToWriteTiles(const QString& Took);
    // Saves into FileName, with the question when it is the loaded ROM and another program
    // changed it; the outcome in the status line or the error box. True when it was written.
    bool SaveInto(const std::string& FileName);
    void ShowStatus(const QString& Text);
    void SetStatusLine(const QString& Text);
    // The status line for the cell under the pointer. A message of a load or save stays until
    // the pointer reaches another cell (or Force).
    void ShowCellStatus(TCellPosition Cell, bool Force);
    // The zoom level Level (clamped to the levels), the map pixel shown at Anchor (a point of
    // the map area's viewport) staying there.
    void SetZoom(int Level, QPoint Anchor = QPoint(0, 0));
    int CellPixels() const { return form1::ZoomLevels[ZoomLevel].Scaled(8); }
    // The status line for the cell under the pointer, where the pointer is over the map after
    // the map moved under it.
    void FollowPointer();
    void RememberRecent(const std::string& RomName);
    void FillOpenRecent();
    // The size limits, and the outer size kept while the window manager's frame appears.
    void FollowFrame();
    // The two windows placed side by side within the screen (PlaceSideBySide), at the start
    // and whenever a zoom changed the size of either.
    void PlaceWindows();
    // The title (the loaded ROM's name and the modified marker) and which edits are possible,
    // after anything that may have changed them.
    void RefreshState();
    // The map cell under a point of PaintBox1; columns and rows outside the map for points
    // outside it.
    TCellPosition CellAt(QPoint Point) const;
    QAction* MenuAction(const char* Name) const;

    TEditSession& Session;
    TForm2& Picker;
    TScrollBox* Scroller = nullptr;
    QSize KnownFrame{0, 0};
    int ZoomLevel = form1::ActualSizeLevel;
    int AllowedWidth = 1 << 20;     // the most the screen leaves beside the picker
    std::optional<QPoint> Pointer;  // over the map area's viewport, as last seen
    bool GridShown = false;
    TCellPosition StatusCell{-1, -1};  // the cell the status line names, or last named
    bool StatusShowsCell = false;
    QLabel* StatusLine = nullptr;    // the status line's text, wrapped onto a second line if long
    bool LeftHeld = false;           // a left-button press on the map, not yet released
    bool StampHeld = false;          // a right-button press on the map, not yet released
    TCellPosition StampFrom{0, 0};   // that press's cell
    TCellRect OutlinedCells;         // the selection's bounds as last painted
    TFileWatch* RomWatch = nullptr;  // the loaded ROM's file
    bool AskingAboutChange = false;
};

}  // namespace vormel
