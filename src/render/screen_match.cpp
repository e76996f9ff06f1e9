#include "render/screen_match.h"

#include <algorithm>
#include <array>

namespace vormel {

namespace {

constexpr int AnchorLength = 16;
// A run the screenshot shows more often than this (waves, a wall of one brick) would vote for
// every place the pattern recurs and place nothing: it is no anchor.
constexpr size_t MaxAnchorRepeats = 16;
// The positions with the most votes that are counted pixel by pixel.
constexpr int CountedPositions = 8;
constexpr uint64_t HashMultiplier = 0x100000001B3ull;

constexpr int MapWidth = MapSurfaceWidth;
constexpr int MapHeight = MapSurfaceHeight;

struct TAnchor {
    uint64_t Hash = 0;
    int Row = 0;
    int Column = 0;
};

uint64_t MultiplierPower(int Exponent) {
    uint64_t Power = 1;
    for (int k = 0; k < Exponent; ++k) Power *= HashMultiplier;
    return Power;
}

// The hash of AnchorLength colours; the map's runs are hashed to the same values by rolling.
uint64_t HashRun(const TScreenColour* Run) {
    uint64_t Hash = 0;
    for (int k = 0; k < AnchorLength; ++k) Hash = Hash * HashMultiplier + Run[k];
    return Hash;
}

bool UsableAnchor(const TScreenColour* Run) {
    const bool Opaque =
        std::none_of(Run, Run + AnchorLength, [](TScreenColour C) { return C == NoScreenColour; });
    const bool OneColour =
        std::all_of(Run, Run + AnchorLength, [Run](TScreenColour C) { return C == Run[0]; });
    return Opaque && !OneColour;
}

// The anchors of Screen, sorted by hash, without the runs it repeats too often.
std::vector<TAnchor> CollectAnchors(const TScreenPicture& Screen) {
    std::vector<TAnchor> All;
    for (int Row = 0; Row < Screen.Height; ++Row) {
        for (int Column = 0; Column + AnchorLength <= Screen.Width; Column += AnchorLength) {
            const TScreenColour* Run = &Screen.Colours[static_cast<size_t>(Row) * Screen.Width +
                                                       static_cast<size_t>(Column)];
            if (UsableAnchor(Run)) All.push_back({HashRun(Run), Row, Column});
        }
    }
    std::sort(All.begin(), All.end(), [](const TAnchor& A, const TAnchor& B) {
        return A.Hash < B.Hash ||
               (A.Hash == B.Hash && (A.Row < B.Row || (A.Row == B.Row && A.Column < B.Column)));
    });
    std::vector<TAnchor> Kept;
    for (size_t First = 0; First < All.size();) {
        size_t End = First;
        while (End < All.size() && All[End].Hash == All[First].Hash) ++End;
        if (End - First <= MaxAnchorRepeats) Kept.insert(Kept.end(), &All[First], &All[End]);
        First = End;
    }
    return Kept;
}

// Open addressing from a hash to the run of anchors sorted under it.
class TAnchorIndex {
public:
    explicit TAnchorIndex(const std::vector<TAnchor>& Anchors) {
        size_t Size = 16;
        while (Size < 2 * Anchors.size()) Size *= 2;
        Slots.assign(Size, TSlot{});
        for (size_t First = 0; First < Anchors.size();) {
            size_t End = First;
            while (End < Anchors.size() && Anchors[End].Hash == Anchors[First].Hash) ++End;
            size_t At = SlotOf(Anchors[First].Hash);
            while (Slots[At].End != 0) At = (At + 1) & (Slots.size() - 1);
            Slots[At] = {Anchors[First].Hash, First, End};
            First = End;
        }
    }

    // The anchors under Hash as [First, End); an empty range when there are none.
    std::pair<size_t, size_t> Find(uint64_t Hash) const {
        for (size_t At = SlotOf(Hash); Slots[At].End != 0; At = (At + 1) & (Slots.size() - 1)) {
            if (Slots[At].Hash == Hash) return {Slots[At].First, Slots[At].End};
        }
        return {0, 0};
    }

private:
    struct TSlot {
        uint64_t Hash = 0;
        size_t First = 0;
        size_t End = 0;  // 0: an empty slot (every range holds at least one anchor)
    };
    size_t SlotOf(uint64_t Hash) const { return (Hash ^ (Hash >> 29)) & (Slots.size() - 1); }

    std::vector<TSlot> Slots;
};

bool RunEquals(const TScreenPicture& Screen, const TAnchor& Anchor,
               const std::vector<TScreenColour>& MapColours, int Row, int Column) {
    const TScreenColour* Run = &Screen.Colours[static_cast<size_t>(Anchor.Row) * Screen.Width +
                                               static_cast<size_t>(Anchor.Column)];
    const TScreenColour* MapRow = &MapColours[static_cast<size_t>(Row) * MapWidth];
    for (int k = 0; k < AnchorLength; ++k) {
        if (Run[k] != MapRow[(Column + k) % MapWidth]) return false;
    }
    return true;
}

// One vote per anchor for each map run equal to it: the position that puts the anchor there.
std::vector<uint32_t> CastVotes(const TScreenPicture& Screen,
                                const std::vector<TScreenColour>& MapColours,
                                const std::vector<TAnchor>& Anchors) {
    std::vector<uint32_t> Votes(static_cast<size_t>(MapWidth) * MapHeight, 0);
    const TAnchorIndex Index(Anchors);
    const uint64_t Leading = MultiplierPower(AnchorLength - 1);
    for (int Row = 0; Row < MapHeight; ++Row) {
        const TScreenColour* MapRow = &MapColours[static_cast<size_t>(Row) * MapWidth];
        uint64_t Hash = 0;
        for (int k = 0; k < AnchorLength; ++k) Hash = Hash * HashMultiplier + MapRow[k];
        for (int Column = 0; Column < MapWidth; ++Column) {
            const auto [First, End] = Index.Find(Hash);
            for (size_t a = First; a < End; ++a) {
                const TAnchor& Anchor = Anchors[a];
                const int Top = Row - Anchor.Row;
                if (Top < 0 || !RunEquals(Screen, Anchor, MapColours, Row, Column)) continue;
                const int Left = ((Column - Anchor.Column) % MapWidth + MapWidth) % MapWidth;
                ++Votes[static_cast<size_t>(Top) * MapWidth + static_cast<size_t>(Left)];
            }
            // Roll the run one pixel to the right, wrapping at the map's right edge.
            Hash = (Hash - Leading * MapRow[Column]) * HashMultiplier +
                   MapRow[(Column + AnchorLength) % MapWidth];
        }
    }
    return Votes;
}

}  // namespace

std::vector<TScreenColour> ScreenColoursOfMap(const TSurface& MapDrawing) {
    std::vector<TScreenColour> Colours(static_cast<size_t>(MapWidth) * MapHeight, NoScreenColour);
    for (int Y = 0; Y < std::min(MapDrawing.Height, MapHeight); ++Y) {
        for (int X = 0; X < std::min(MapDrawing.Width, MapWidth); ++X) {
            Colours[static_cast<size_t>(Y) * MapWidth + static_cast<size_t>(X)] =
                ScreenColourOf(MapDrawing.At(X, Y));
        }
    }
    return Colours;
}

uint64_t EqualPixelsAt(const TScreenPicture& Screen, const std::vector<TScreenColour>& MapColours,
                       int Row, int Column) {
    uint64_t Equal = 0;
    for (int Y = 0; Y < Screen.Height && Row + Y < MapHeight; ++Y) {
        const TScreenColour* Line = &Screen.Colours[static_cast<size_t>(Y) * Screen.Width];
        const TScreenColour* MapRow = &MapColours[static_cast<size_t>(Row + Y) * MapWidth];
        for (int X = 0; X < Screen.Width; ++X) {
            Equal += Line[X] == MapRow[(Column + X) % MapWidth];
        }
    }
    return Equal;
}

TScreenPlacement PlaceScreen(const TScreenPicture& Screen,
                             const std::vector<TScreenColour>& MapColours) {
    const std::vector<TAnchor> Anchors = CollectAnchors(Screen);
    const std::vector<uint32_t> Votes = CastVotes(Screen, MapColours, Anchors);
    // The positions with the most votes, most first (the earlier position of equal votes).
    std::array<std::pair<uint32_t, size_t>, CountedPositions> Leading{};
    for (size_t At = 0; At < Votes.size(); ++At) {
        if (Votes[At] <= Leading.back().first) continue;
        size_t Slot = Leading.size() - 1;
        while (Slot > 0 && Leading[Slot - 1].first < Votes[At]) {
            Leading[Slot] = Leading[Slot - 1];
            --Slot;
        }
        Leading[Slot] = {Votes[At], At};
    }
    TScreenPlacement Best;
    for (const auto& [VoteCount, At] : Leading) {
        if (VoteCount == 0) break;
        const int Row = static_cast<int>(At / MapWidth);
        const int Column = static_cast<int>(At % MapWidth);
        const uint64_t Equal = EqualPixelsAt(Screen, MapColours, Row, Column);
        const bool Earlier = Row < Best.Row || (Row == Best.Row && Column < Best.Column);
        if (!Best.Found || Equal > Best.EqualPixels || (Equal == Best.EqualPixels && Earlier)) {
            Best = {true, Row, Column, Equal};
        }
    }
    return Best;
}

}  // namespace vormel
