#pragma once
// How smoothly a set of tiles draws the map: the colour difference between neighbouring pixels
// across the edges of cells, relative to the difference across the edges of the same cells put
// side by side in a shuffled order. A game's tiles are drawn to join, so with the right tiles
// the map's cell edges are far smoother than those of shuffled cells; tiles taken from the wrong
// place join no better than shuffled ones. This is how the character base of a video memory dump
// is found without a debugger.
//
// (Measured against the pixels inside cells instead, tiles of the same frame, such as labels or
// letters on one background colour, would seem smoother than the map's own tiles: any order of
// them joins seamlessly. Against shuffled cells they score as the noise they are.)

#include <cstdint>

#include "render/surface.h"

namespace vormel {

struct TSmoothness {
    uint64_t EdgeDifference = 0;  // summed over the neighbouring pairs across cell edges
    uint64_t EdgePairs = 0;
    uint64_t ShuffledDifference = 0;  // the same for cells in a shuffled order
    uint64_t ShuffledPairs = 0;

    // Nothing tells these tiles from others: every cell is of one colour (the tiles the map uses
    // are blank, as in empty video memory, or of one colour each), or the cells' edges are all of
    // one colour, so that any order of them joins alike.
    bool Flat() const { return EdgePairs == 0 || ShuffledDifference == 0; }
    // The mean difference across the map's cell edges over that across shuffled cells' edges:
    // near 1 for the wrong tiles, the lower the smoother. Meaningful only when not Flat().
    double Score() const;
};

// Measures a drawing of the map (cells of 8 x 8 pixels from its top-left corner), horizontal and
// vertical neighbours alike. The difference of two pixels is the sum of the differences of their
// red, green and blue channels. An edge between two cells of one colour each says nothing about
// the tiles and is left out, in the map and among the shuffled cells.
TSmoothness MeasureSmoothness(const TSurface& Drawing);

}  // namespace vormel
