/*
 * Keeps finished steps in one list split at Done: undo walks back from it, redo forward. Between
 * BeginStep and EndStep, changes gather in Current, and PositionInStep gives each cell's index
 * there, or -1.
 */
#include "session/undo_history.h"

#include <algorithm>

namespace vormel {

void TUndoHistory::Clear() {
    Steps.clear();
    Done = 0;
    Mark = 0;
    Open = false;
    Current.clear();
    PositionInStep.clear();
}

void TUndoHistory::BeginStep() {
    if (Open) return;
    Open = true;
    Current.clear();
    if (PositionInStep.empty()) PositionInStep.assign(MapCells, -1);
}

void TUndoHistory::Record(int Cell, uint8_t OldLow, uint8_t OldHigh, uint8_t NewLow,
                          uint8_t NewHigh) {
    if (Cell < 0 || Cell >= MapCells) return;
    BeginStep();
    int32_t& Position = PositionInStep[static_cast<size_t>(Cell)];
    // A cell recorded twice in a step keeps its first old bytes and takes the latest new ones.
    if (Position >= 0) {
        TCellChange& Known = Current[static_cast<size_t>(Position)];
        Known.NewLow = NewLow;
        Known.NewHigh = NewHigh;
        return;
    }
    Position = static_cast<int32_t>(Current.size());
    Current.push_back({static_cast<uint16_t>(Cell), OldLow, OldHigh, NewLow, NewHigh});
}

void TUndoHistory::EndStep() {
    if (!Open) return;
    Open = false;
    // Must run before the erase below, which would lose the cells whose positions need resetting.
    for (const TCellChange& Change : Current) PositionInStep[Change.Cell] = -1;
    std::erase_if(Current, [](const TCellChange& Change) {
        return Change.OldLow == Change.NewLow && Change.OldHigh == Change.NewHigh;
    });
    // A step that changed nothing in the end leaves the redo steps in place.
    if (Current.empty()) return;
    Steps.resize(Done);
    // The marked state lay among the steps just removed: no undo or redo leads back to it.
    if (Mark > static_cast<int64_t>(Done)) Mark = -1;
    Current.shrink_to_fit();
    Steps.push_back(std::move(Current));
    Current = {};
    ++Done;
}

const TUndoStep* TUndoHistory::Undo() {
    if (!CanUndo()) return nullptr;
    // The pointer leads into Steps, so use it before the next EndStep or Clear.
    return &Steps[--Done];
}

const TUndoStep* TUndoHistory::Redo() {
    if (!CanRedo()) return nullptr;
    return &Steps[Done++];
}

}  // namespace vormel
