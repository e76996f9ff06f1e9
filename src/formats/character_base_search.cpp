/*
 * Finds which character base of a video memory dump holds a map's tiles, by drawing the map once
 * from every candidate base and comparing the drawings. There are two ways to judge them: how
 * smooth each drawing is, or how many pixels of a screenshot it matches. Each way is a pair of
 * calls: the first measures every base, the second ranks those measurements and either names one
 * base or explains why none can be named. Both measuring calls share one drawing loop, which
 * passes each finished drawing to a callback.
 */
#include "formats/character_base_search.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "formats/vram_dump.h"
#include "map/number_format.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"

namespace vormel {

namespace {

uint32_t NthBase(int N) { return static_cast<uint32_t>(N) * CharacterBaseStep; }

std::string BaseText(uint32_t Base) { return FormatHex(Base, 4); }

// Draws the map with the tiles from each base in turn and hands the drawing to Use.
template <typename TUse>
Status DrawAtEveryBase(std::span<const uint8_t> Dump, const TMapToDraw& Map,
                       const std::string& DumpName, TUse&& Use) {
    auto Store = std::make_unique<TTileStore>();
    // One pixel buffer serves all the bases, so a drawing handed to Use lasts only until the next
    // round draws over it. Use has to take what it needs before it returns.
    std::vector<uint32_t> Pixels(static_cast<size_t>(MapSurfaceWidth) * MapSurfaceHeight);
    const TSurface Drawing{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight};
    for (int N = 0; N < CharacterBaseCount; ++N) {
        Result<std::vector<uint8_t>> Tiles = TilesFromVram(Dump, NthBase(N), DumpName);
        // A base whose tiles cannot be taken from the dump ends the whole search. The callers then
        // return the failure and drop the measurements gathered so far.
        if (!Tiles) return Tiles.failure();
        std::copy(Tiles.value().begin(), Tiles.value().end(), Store->Bytes);
        // Made anew and zeroed in each round, so that nothing buffered from the previous base's
        // tiles carries over into this drawing.
        TTileBuffer TileBuffer{}, FlipBuffer{};
        TTileEntry CurrentEntry{};
        RenderMap({*Store, Map.Palette, TileBuffer, FlipBuffer}, Map.Planes, CurrentEntry, Drawing);
        Use(NthBase(N), Drawing);
    }
    return Ok{};
}

}  // namespace

Result<std::vector<TSmoothBase>> MeasureEveryBase(std::span<const uint8_t> Dump,
                                                  const TMapToDraw& Map,
                                                  const std::string& DumpName) {
    std::vector<TSmoothBase> Bases;
    Status Drawn = DrawAtEveryBase(Dump, Map, DumpName, [&](uint32_t Base, const TSurface& D) {
        // Entries are added in drawing order, so the list runs from the lowest base upwards.
        Bases.push_back({Base, MeasureSmoothness(D)});
    });
    if (!Drawn) return Drawn.failure();
    return Bases;
}

Result<uint32_t> ChooseSmoothestBase(const std::vector<TSmoothBase>& Bases,
                                     const std::string& DumpName) {
    std::vector<const TSmoothBase*> Candidates;
    for (const TSmoothBase& Base : Bases) {
        // Flat drawings are left out before the ranking, so one cannot win whatever its score is.
        if (!Base.Smoothness.Flat()) Candidates.push_back(&Base);
    }
    if (Candidates.empty()) {
        return Error{DumpName +
                     ": at every character base the tiles the map uses are blank or of one "
                     "colour (or all framed alike, so that any order of them joins), so the dump "
                     "does not show where the map's tiles lie (it was saved before they were "
                     "loaded, or it is no dump of the video memory)."};
    }
    // Lower scores are smoother and come first. The pointers refer into Bases, which stays
    // unchanged throughout.
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const TSmoothBase* A, const TSmoothBase* B) {
                         return A->Smoothness.Score() < B->Smoothness.Score();
                     });
    if (Candidates.size() >= 2) {
        const TSmoothBase& Best = *Candidates[0];
        const TSmoothBase& Next = *Candidates[1];
        // Multiplying the best score instead of dividing by it keeps a best score of 0 usable.
        // With a margin of 0.05, a best of 2.000 is refused beside a next of 2.090 but accepted
        // beside 2.110. The percentage in the message is fixed text, so it has to change together
        // with SmoothnessTieMargin.
        if (Next.Smoothness.Score() <= Best.Smoothness.Score() * (1.0 + SmoothnessTieMargin)) {
            return Error{DumpName + ": the best two character bases, " + BaseText(Best.Base) +
                         " (score " + FormatSmoothnessScore(Best.Smoothness) + ") and " +
                         BaseText(Next.Base) + " (score " + FormatSmoothnessScore(Next.Smoothness) +
                         "), draw the map within 5 % as smoothly, so the dump does not tell which "
                         "of them holds the map's tiles."};
        }
    }
    return Candidates[0]->Base;
}

Result<std::vector<TPlacedBase>> PlaceScreenAtEveryBase(std::span<const uint8_t> Dump,
                                                        const TMapToDraw& Map,
                                                        const TScreenPicture& Screen,
                                                        const std::string& DumpName) {
    std::vector<TPlacedBase> Bases;
    Status Drawn = DrawAtEveryBase(Dump, Map, DumpName, [&](uint32_t Base, const TSurface& D) {
        // The drawing is converted to screen colours first, so that the screenshot is compared
        // with colours of its own kind.
        Bases.push_back({Base, PlaceScreen(Screen, ScreenColoursOfMap(D))});
    });
    if (!Drawn) return Drawn.failure();
    return Bases;
}

Result<uint32_t> ChooseBestPlacedBase(const std::vector<TPlacedBase>& Bases,
                                      const TScreenPicture& Screen, const std::string& DumpName,
                                      const std::string& ScreenName) {
    std::vector<const TPlacedBase*> Found;
    for (const TPlacedBase& Base : Bases) {
        if (Base.Placement.Found) Found.push_back(&Base);
    }
    if (Found.empty()) {
        return Error{ScreenName + " shows no run of 16 pixels of the map as the tiles of " +
                     DumpName +
                     " draw it from any character base (it is no screenshot of this map at its "
                     "own size of one pixel per pixel, or it shows nothing but one colour)."};
    }
    // Most equal pixels first; bases with equal counts keep their order from Bases, so the tie
    // message names the lower one first.
    std::stable_sort(Found.begin(), Found.end(), [](const TPlacedBase* A, const TPlacedBase* B) {
        return A->Placement.EqualPixels > B->Placement.EqualPixels;
    });
    const TPlacedBase& Best = *Found[0];
    const uint64_t Pixels = static_cast<uint64_t>(Screen.Width) * Screen.Height;
    // Counts are compared exactly here, without a margin: one pixel more is enough to win. This
    // test comes before the share test, so two equal counts are reported as a tie even when both
    // are too low.
    if (Found.size() >= 2 && Found[1]->Placement.EqualPixels == Best.Placement.EqualPixels) {
        return Error{"The map drawn from character bases " + BaseText(Best.Base) + " and " +
                     BaseText(Found[1]->Base) + " of " + DumpName + " equals " + ScreenName +
                     " in the same " + FormatCount(Best.Placement.EqualPixels) +
                     " pixels, so the screenshot does not tell them apart."};
    }
    // The bound itself is accepted. With a share of 0.25, a screenshot of 256 by 224 has 57,344
    // pixels and needs at least 14,336 equal ones. The message spells the share out as a quarter,
    // so the two must change together.
    if (static_cast<double>(Best.Placement.EqualPixels) <
        LeastScreenShare * static_cast<double>(Pixels)) {
        return Error{ScreenName + " equals the map drawn from " + DumpName + " in at most " +
                     FormatShare(Best.Placement.EqualPixels, Pixels) +
                     " of its pixels (character base " + BaseText(Best.Base) + ", at row " +
                     std::to_string(Best.Placement.Row) + ", column " +
                     std::to_string(Best.Placement.Column) +
                     "), too few for a screenshot of this map: fewer than a quarter."};
    }
    return Best.Base;
}

std::string FormatSmoothnessScore(const TSmoothness& Smoothness) {
    char Text[32];
    // Rounded for display only: the choice compares unrounded scores, so two bases can print the
    // same score and still differ.
    std::snprintf(Text, sizeof Text, "%.3f", Smoothness.Score());
    return Text;
}

std::string FormatShare(uint64_t Part, uint64_t Whole) {
    char Text[32];
    // Rounded down, so that only every pixel makes 100.0 %.
    const uint64_t Tenths = Whole == 0 ? 0 : Part * 1000 / Whole;
    // Whole tenths of a percent are split into the digits around the point: 2 of 3 gives 666 and
    // prints as 66.6 %.
    std::snprintf(Text, sizeof Text, "%llu.%llu %%", static_cast<unsigned long long>(Tenths / 10),
                  static_cast<unsigned long long>(Tenths % 10));
    return Text;
}

}  // namespace vormel
