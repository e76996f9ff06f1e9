// What the session tells its views: after each command, the bounds of exactly the cells it
// changed and the parts of the state that are different now, and nothing for a command that
// changed nothing.
#include "session/session_observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "session_fixture.h"

namespace vormel {

// GoogleTest looks this up through the namespace of its argument, so it has to stand in vormel and
// not in the unnamed namespace below. A failed comparison then shows rectangles as numbers.
void PrintTo(const TCellRect& Rect, std::ostream* Out) {
    *Out << "{" << Rect.Col << ", " << Rect.Row << ", " << Rect.Width << " x " << Rect.Height
         << "}";
}

namespace {

using test::EditSessionTest;
using test::Entry;

constexpr TSessionState Title = TSessionState::Title;
constexpr TSessionState Modified = TSessionState::Modified;
constexpr TSessionState History = TSessionState::History;
constexpr TSessionState Brush = TSessionState::Brush;
constexpr TSessionState Tool = TSessionState::Tool;
constexpr TSessionState Selection = TSessionState::Selection;
// In a TEST_F body the plain name Loaded means the fixture's planes, so this flag goes by another
// name.
constexpr TSessionState NewMap = TSessionState::Loaded;

// One element per call, in order, so comparing the vectors also checks how many calls came. The
// order between cell calls and state calls is not kept.
struct TTold {
    std::vector<TCellRect> Cells;
    std::vector<TSessionChanges> States;
};

class TRecorder : public TSessionObserver {
public:
    TTold Told;
    void CellsChanged(const TCellRect& Cells) override { Told.Cells.push_back(Cells); }
    void StateChanged(TSessionChanges Changes) override { Told.States.push_back(Changes); }
};

class SessionObserverTest : public EditSessionTest {
protected:
    // Destroyed before the base fixture's Session, so TearDown has to take it off the session
    // first.
    TRecorder Recorder;
    // The recorder is added after the base has loaded the ROM, so that load is not recorded.
    void SetUp() override {
        EditSessionTest::SetUp();
        Session->AddObserver(Recorder);
    }
    void TearDown() override { Session->RemoveObserver(Recorder); }
    // What the observer is told of Command alone.
    TTold TellOf(const std::function<void(TEditSession&)>& Command) {
        // Drops what the setting up of a case was told, so that only Command's calls are left.
        Recorder.Told = {};
        Command(*Session);
        return Recorder.Told;
    }
};

void PlaceAt(TEditSession& S, TCellPosition Cell, bool Block2x2) {
    S.Place(Cell, Entry(0x155, 3), Block2x2);
}

// Three columns by two rows of differing cells: wide enough to be cut at the right edge, and
// changed by a mirror.
void WithBlockBrush(TEditSession& S) {
    S.SetBrush(TBrush(3, 2, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}));
}

// Two steps of history: undoing the second leaves the first, so the map stays modified and only
// History is told.
void PlaceTwo(TEditSession& S) {
    PlaceAt(S, {3, 4}, false);
    PlaceAt(S, {10, 20}, true);
}

TEST_F(SessionObserverTest, EachCommandTellsTheBoundsOfTheCellsItChangedAndTheStateOnce) {
    struct Case {
        const char* Name;
        std::function<void(TEditSession&)> Before;  // on the freshly loaded map, untold
        std::function<void(TEditSession&)> Command;
        std::vector<TCellRect> Cells;
        // A flag is expected where that part differs from before the command, whichever way it
        // went. Loading the same ROM again tells no Title, since the name stays.
        std::vector<TSessionChanges> States;
    };
    const auto Nothing = [](TEditSession&) {};
    const Case Cases[] = {
        {"a press",
         Nothing,
         [](TEditSession& S) {
             PlaceAt(S, {3, 4}, false);
         },
         {{3, 4, 1, 1}},
         {Modified | History | Brush}},
        {"a 2 x 2 block",
         Nothing,
         [](TEditSession& S) {
             PlaceAt(S, {12, 25}, true);
         },
         {{12, 25, 2, 2}},
         {Modified | History | Brush}},
        {"a block at the map's corner",
         Nothing,
         [](TEditSession& S) {
             // Column 31, row 255 is the map's last cell, so three of the block's four cells fall
             // outside and the bounds shrink to 1 x 1.
             PlaceAt(S, {31, 255}, true);
         },
         {{31, 255, 1, 1}},
         {Modified | History | Brush}},
        {"a second press",
         [](TEditSession& S) {
             PlaceAt(S, {3, 4}, false);
         },
         [](TEditSession& S) {
             // The same entry on a map already modified and undoable: a cell changes but no part
             // of the state does, so there is no state call at all.
             PlaceAt(S, {5, 9}, false);
         },
         {{5, 9, 1, 1}},
         {}},
        {"a press that changes nothing",
         [](TEditSession& S) {
             PlaceAt(S, {3, 4}, false);
         },
         [](TEditSession& S) {
             PlaceAt(S, {3, 4}, false);
         },
         {},
         {}},
        {"an undo", PlaceTwo, [](TEditSession& S) { S.Undo(); }, {{10, 20, 2, 2}}, {History}},
        {"undo to the loaded map",
         [](TEditSession& S) {
             // The only step is undone, so Modified is told here for turning false.
             PlaceAt(S, {3, 4}, false);
         },
         [](TEditSession& S) { S.Undo(); },
         {{3, 4, 1, 1}},
         {Modified | History}},
        {"a redo",
         [](TEditSession& S) {
             PlaceTwo(S);
             S.Undo();
         },
         [](TEditSession& S) { S.Redo(); },
         {{10, 20, 2, 2}},
         {History}},
        {"an undo with nothing to undo", Nothing, [](TEditSession& S) { S.Undo(); }, {}, {}},
        {"a pick",
         Nothing,
         [](TEditSession& S) {
             S.Pick({4, 4});
         },
         {},
         {}},
        {"another tile", Nothing, [](TEditSession& S) { S.SelectTile(3); }, {}, {Brush}},
        {"the same tile",
         Nothing,
         [](TEditSession& S) { S.SelectTile(InitialSelectedTile); },
         {},
         {}},
        {"a load",
         PlaceTwo,
         [](TEditSession& S) { S.Load(S.RomName()); },
         {WholeMap},
         {Modified | History | NewMap}},
        {"a refused load", Nothing, [](TEditSession& S) { S.Load(S.RomName() + ".none"); }, {}, {}},
        {"a save",
         PlaceTwo,
         [](TEditSession& S) { S.Save(S.RomName(), TChangedFile::Ask); },
         {},
         {Modified}},
        {"a save as",
         PlaceTwo,
         [](TEditSession& S) { S.SaveAs(S.RomName() + ".copy.smc"); },
         {},
         {Title | Modified}},
        {"a stamp past the right edge",
         WithBlockBrush,
         [](TEditSession& S) {
             // Columns 30 and 31 fit and column 32 does not, so the 3 x 2 brush changes 2 x 2
             // cells. Brush is not told, as it was set beforehand.
             S.Stamp({30, 0}, false);
         },
         {{30, 0, 2, 2}},
         {Modified | History}},
        {"a fill of the whole map",
         [](TEditSession& S) {
             // Equal bytes in every cell let the fill from {3, 3} reach the whole map. The fill
             // still tells Modified and History, so setting the cells this way must not have
             // counted as an edit.
             for (int k = 0; k < MapCells; ++k) S.SetCellBytes({k % 32, k / 32}, 1, 0);
         },
         [](TEditSession& S) {
             S.Fill({3, 3});
         },
         {WholeMap},
         {Modified | History}},
        {"Delete",
         [](TEditSession& S) {
             // Both corners belong to the selection: columns 2 to 4 and rows 2 to 3 give 3 x 2
             // cells.
             S.SelectRectangle({2, 2}, {4, 3});
         },
         [](TEditSession& S) { S.FillSelection(); },
         {{2, 2, 3, 2}},
         {Modified | History}},
        {"a mirror", WithBlockBrush, [](TEditSession& S) { S.MirrorBrushX(); }, {}, {Brush}},
        {"a stamp taken",
         Nothing,
         [](TEditSession& S) {
             S.TakeStamp({1, 1}, {2, 2});
         },
         {},
         {Brush}},
        {"a paste",
         Nothing,
         [](TEditSession& S) { S.Paste("vormel-cells 1 1\n0001\n"); },
         {},
         {Brush}},
        {"a paste while filling",
         [](TEditSession& S) { S.SetTool(TEditTool::Fill); },
         [](TEditSession& S) { S.Paste("vormel-cells 1 1\n0001\n"); },
         {},
         {Brush | Tool}},
        {"a refused paste",
         Nothing,
         [](TEditSession& S) { S.Paste("vormel-cells 1 1\n"); },
         {},
         {}},
        {"another tool", Nothing, [](TEditSession& S) { S.SetTool(TEditTool::Fill); }, {}, {Tool}},
        {"the same tool", Nothing, [](TEditSession& S) { S.SetTool(TEditTool::Stamp); }, {}, {}},
        {"a selection",
         Nothing,
         [](TEditSession& S) {
             S.SelectRectangle({1, 1}, {2, 2});
         },
         {},
         {Selection}},
        {"the same selection",
         [](TEditSession& S) {
             S.SelectRectangle({1, 1}, {2, 2});
         },
         [](TEditSession& S) {
             // The corners swapped name the same rectangle, so nothing differs.
             S.SelectRectangle({2, 2}, {1, 1});
         },
         {},
         {}},
        {"a copy",
         [](TEditSession& S) {
             S.SelectRectangle({1, 1}, {2, 2});
         },
         [](TEditSession& S) {
             // Text is not checked here; the case is about the copied cells becoming the brush as
             // well.
             std::string Text;
             S.Copy(Text);
         },
         {},
         {Brush}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // GoogleTest has already run SetUp once, so each pass first takes the recorder off the old
        // session, then replaces that session. SetUp writes map.smc anew before loading it, so the
        // save case leaves nothing behind for later ones. The last session keeps its recorder
        // until the final TearDown.
        TearDown();
        Session = std::make_unique<TEditSession>();
        SetUp();
        C.Before(*Session);
        const TTold Told = TellOf(C.Command);
        EXPECT_EQ(Told.Cells, C.Cells);
        EXPECT_EQ(Told.States, C.States);
    }
}

TEST_F(SessionObserverTest, AStrokeTellsTheCellsOfEachMoveAndTheStateWhenItChanges) {
    Session->BeginStroke();
    EXPECT_EQ(TellOf([](TEditSession& S) {
                  S.StrokeTo({2, 10}, Entry(40, 1), false);
              }).Cells,
              (std::vector<TCellRect>{{2, 10, 1, 1}}));
    // A fast move six columns and three rows further: the line's cells after the first, whose
    // first step is diagonal.
    const TTold Move = TellOf([](TEditSession& S) { S.StrokeTo({8, 13}, Entry(40, 1), false); });
    // From {2, 10} to {8, 13} the new cells span columns 3 to 8 and rows 11 to 13, hence 6 x 3.
    // Row 10 is missing because its only cell was told with the move before.
    EXPECT_EQ(Move.Cells, (std::vector<TCellRect>{{3, 11, 6, 3}}));
    EXPECT_TRUE(Move.States.empty());
    // History is told as the stroke ends, not with the move in its middle, and it is the only part
    // told then.
    EXPECT_EQ(TellOf([](TEditSession& S) { S.EndStroke(); }).States,
              (std::vector<TSessionChanges>{History}));
}

TEST_F(SessionObserverTest, ARemovedObserverIsToldNothing) {
    TRecorder Other;
    Session->AddObserver(Other);
    // TearDown removes Recorder once more, so RemoveObserver has to accept an observer that is no
    // longer registered.
    Session->RemoveObserver(Recorder);
    const TTold Told = TellOf([](TEditSession& S) { PlaceAt(S, {3, 4}, false); });
    EXPECT_TRUE(Told.Cells.empty());
    // Shows that the press was told to someone; without this, an empty Recorder would prove
    // little.
    EXPECT_EQ(Other.Told.Cells.size(), 1u);
    // Other ends with this body while the fixture's session lives on, so it has to be removed
    // here.
    Session->RemoveObserver(Other);
}

}  // namespace
}  // namespace vormel
