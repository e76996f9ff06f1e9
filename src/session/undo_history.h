#pragma once
// The undo history of the map: each step holds only the cells it changed, with their bytes
// before and after, so thousands of steps of a few cells cost a few bytes each. A step is opened,
// filled cell by cell and closed; a cell changed twice in one step keeps its first old and its
// last new bytes, and a step that changed nothing is dropped. A mark remembers the step the map
// was loaded or last saved at, which tells whether the map differs from the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/tile_entry.h"

namespace vormel {

struct TCellChange {
    uint16_t Cell = 0;  // cell index 32 r + c
    uint8_t OldLow = 0, OldHigh = 0;
    uint8_t NewLow = 0, NewHigh = 0;
};

using TUndoStep = std::vector<TCellChange>;

class TUndoHistory {
public:
    // Forgets every step; the mark is at the (empty) start.
    void Clear();

    // Opening a step while one is open, or recording without one, is the caller's fault: Record
    // opens a step of its own then, so nothing is lost.
    void BeginStep();
    void Record(int Cell, uint8_t OldLow, uint8_t OldHigh, uint8_t NewLow, uint8_t NewHigh);
    // Closes the open step; a step whose cells all hold their old bytes again is dropped. A kept
    // step removes every step that could have been redone.
    void EndStep();
    bool StepOpen() const { return Open; }

    bool CanUndo() const { return !Open && Done > 0; }
    bool CanRedo() const { return !Open && Done < Steps.size(); }
    // The step to take back (apply its old bytes) or to do again (its new bytes); nullptr when
    // there is none. The history moves over it.
    const TUndoStep* Undo();
    const TUndoStep* Redo();

    // The map now is the file's map; AtMark() until a step is done or undone away from here.
    void SetMark() { Mark = static_cast<int64_t>(Done); }
    bool AtMark() const { return Mark == static_cast<int64_t>(Done) && (!Open || Current.empty()); }

    size_t StepCount() const { return Steps.size(); }

private:
    std::vector<TUndoStep> Steps;
    size_t Done = 0;    // steps [0, Done) are applied
    int64_t Mark = 0;   // -1 when the marked state can no longer be reached
    bool Open = false;  // the step being filled is Current, not yet in Steps
    TUndoStep Current;
    std::vector<int32_t> PositionInStep;  // per cell: its index in Current, or -1
};

}  // namespace vormel
