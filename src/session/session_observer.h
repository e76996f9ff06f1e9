#pragma once
// What a view of the editing session is told, so that it repaints exactly what changed instead
// of being refreshed by hand after every command. The session calls its observers after each
// change, synchronously, once the change is complete: a view may read the session from inside
// a call, but must not change it there.

#include <cstdint>

#include "session/cell_rect.h"

namespace vormel {

// The parts of the session's state besides the cells, as a set of flags.
enum class TSessionState : uint32_t {
    Title = 1,       // the loaded ROM's name (a load or a Save As)
    Modified = 2,    // Modified()
    History = 4,     // CanUndo() or CanRedo()
    Tool = 8,        // the chosen tool
    Brush = 16,      // the brush or the selected tile
    Selection = 32,  // the selected cells
    Loaded = 64,     // a load replaced the map, its tiles and palette
    Tiles = 128,     // the tiles alone were replaced (taken from a save state)
};

class TSessionChanges {
public:
    TSessionChanges() = default;
    TSessionChanges(TSessionState State) : Bits(static_cast<uint32_t>(State)) {}
    bool Has(TSessionState State) const { return (Bits & static_cast<uint32_t>(State)) != 0; }
    bool Any() const { return Bits != 0; }
    TSessionChanges& operator|=(TSessionChanges Other) {
        Bits |= Other.Bits;
        return *this;
    }
    friend TSessionChanges operator|(TSessionChanges A, TSessionChanges B) { return A |= B; }
    friend bool operator==(TSessionChanges, TSessionChanges) = default;

private:
    uint32_t Bits = 0;
};

inline TSessionChanges operator|(TSessionState A, TSessionState B) {
    return TSessionChanges(A) | TSessionChanges(B);
}

class TSessionObserver {
public:
    virtual ~TSessionObserver() = default;
    // The map's bytes and its drawn surface changed inside Cells, the bounds of the changed
    // cells (a load reports the whole map).
    virtual void CellsChanged(const TCellRect& Cells) = 0;
    // The parts of the state in Changes are different now.
    virtual void StateChanged(TSessionChanges Changes) = 0;
};

}  // namespace vormel
