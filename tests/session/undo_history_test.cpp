/*
 * Runs recorded steps through a history and checks what undo, redo and the mark report afterwards.
 * Changes are recorded between BeginStep and EndStep, and a step counts only if something in it
 * differs at the end. The mark stands for the saved state: it stays with one point of the history
 * while undo and redo move past it.
 */
#include "session/undo_history.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(UndoHistory, ACellChangedTwiceInAStepKeepsItsFirstOldAndLastNewBytes) {
    TUndoHistory History;
    History.BeginStep();
    History.Record(5, 1, 2, 3, 4);
    History.Record(7, 9, 9, 8, 8);
    // Cell 5 goes 1,2 to 3,4 to 5,6, so both records merge into one entry, 1,2 to 5,6, in its
    // first place: two entries, not three.
    History.Record(5, 3, 4, 5, 6);
    History.EndStep();
    ASSERT_TRUE(History.CanUndo());
    const TUndoStep* Step = History.Undo();
    ASSERT_NE(Step, nullptr);
    ASSERT_EQ(Step->size(), 2u);
    EXPECT_EQ((*Step)[0].Cell, 5);
    EXPECT_EQ((*Step)[0].OldLow, 1);
    EXPECT_EQ((*Step)[0].OldHigh, 2);
    EXPECT_EQ((*Step)[0].NewLow, 5);
    EXPECT_EQ((*Step)[0].NewHigh, 6);
    EXPECT_FALSE(History.CanUndo());
    EXPECT_TRUE(History.CanRedo());
}

TEST(UndoHistory, AStepThatChangedNothingIsDropped) {
    TUndoHistory History;
    History.BeginStep();
    History.Record(5, 1, 2, 3, 4);
    History.Record(5, 3, 4, 1, 2);  // painted back as it was
    History.Record(6, 7, 7, 7, 7);  // the same entry over itself
    History.EndStep();
    EXPECT_FALSE(History.CanUndo());
    EXPECT_EQ(History.StepCount(), 0u);
    EXPECT_TRUE(History.AtMark());
}

TEST(UndoHistory, TheMarkFollowsUndoAndRedoAndIsLostWithTheStepsARedoWouldReach) {
    TUndoHistory History;
    auto Step = [&](int Cell) {
        History.BeginStep();
        History.Record(Cell, 0, 0, 1, 1);
        History.EndStep();
    };
    Step(1);
    EXPECT_FALSE(History.AtMark());
    History.Undo();
    EXPECT_TRUE(History.AtMark());
    History.Redo();
    History.SetMark();  // saved here
    Step(2);
    EXPECT_FALSE(History.AtMark());
    History.Undo();
    EXPECT_TRUE(History.AtMark());
    // This goes back before step 1, while the mark was set after it.
    History.Undo();
    EXPECT_FALSE(History.AtMark());
    // A new step replaces both steps after it, the saved state among them: no way back to it.
    Step(3);
    EXPECT_FALSE(History.CanRedo());
    History.Undo();
    EXPECT_FALSE(History.AtMark());
    EXPECT_FALSE(History.CanUndo());
}

}  // namespace
}  // namespace vormel
